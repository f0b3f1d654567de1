// The yardstick of the first-frame measure: a plain Win32 window about the setup window's size,
// centred on the primary monitor, painting a solid colour in WM_PAINT, and nothing else.
#include <windows.h>

namespace {

// Everything but painting and destruction goes to DefWindowProcW, which answers WM_CLOSE by
// destroying the window and so leads to WM_DESTROY and the end of the message loop.
LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
      HDC dc = ::BeginPaint(hwnd, &paint);
      HBRUSH brush = ::CreateSolidBrush(RGB(243, 243, 243));
      ::FillRect(dc, &paint.rcPaint, brush);
      ::DeleteObject(brush);
      ::EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, w, l);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSEXW wc{sizeof wc};
  wc.lpfnWndProc = window_procedure;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"BareWindow";
  ::RegisterClassExW(&wc);
  // This is the client area. Adjusting for the frame moves left and top below zero, so the outer
  // size has to be taken as differences.
  RECT frame{0, 0, 560, 480};
  ::AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centred in the work area, which leaves out the taskbar.
  HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"Bare window", WS_OVERLAPPEDWINDOW,
                                work.left + (work.right - work.left - width) / 2,
                                work.top + (work.bottom - work.top - height) / 2, width, height, nullptr,
                                nullptr, instance, nullptr);
  ::ShowWindow(hwnd, show);
  ::UpdateWindow(hwnd);
  MSG message;
  // GetMessageW answers 0 for WM_QUIT and -1 on failure; both end the loop.
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
