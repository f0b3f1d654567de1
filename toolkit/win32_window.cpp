#ifdef _WIN32

#include "toolkit/win32_window.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "common/fill.h"
#include "common/utf.h"

namespace qv::toolkit {

namespace {

constexpr wchar_t CLASS_NAME[] = L"QvToolkitWindow";
constexpr UINT WM_QV_RENDER = WM_APP + 0x51;

Status register_class() {
  static bool registered = false;
  if (registered) return {};
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProcW(h, m, w, l); };
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = CLASS_NAME;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return std::unexpected(last_os_error().context("registering the window class"));
  registered = true;
  return {};
}

std::string text_of_key(WPARAM vk) {
  switch (vk) {
    case VK_TAB:
      return key::Tab;
    case VK_RETURN:
      return key::Return;
    case VK_ESCAPE:
      return key::Escape;
    case VK_BACK:
      return key::Backspace;
    case VK_DELETE:
      return key::Delete;
    case VK_UP:
      return key::UpArrow;
    case VK_DOWN:
      return key::DownArrow;
    case VK_LEFT:
      return key::LeftArrow;
    case VK_RIGHT:
      return key::RightArrow;
    case VK_HOME:
      return key::Home;
    case VK_END:
      return key::End;
    case VK_PRIOR:
      return key::PageUp;
    case VK_NEXT:
      return key::PageDown;
    default:
      return {};
  }
}

}  // namespace

Win32EventLoopBackend::Win32EventLoopBackend(EventLoop& loop)
    : loop_(loop), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  loop_.set_backend(this);
}

Win32EventLoopBackend::~Win32EventLoopBackend() { loop_.set_backend(nullptr); }

void Win32EventLoopBackend::wait(std::optional<Duration> timeout) {
  HANDLE handles[] = {event_.get()};
  DWORD ms = timeout ? static_cast<DWORD>(std::min<long long>(timeout->count(), INFINITE - 1)) : INFINITE;
  MsgWaitForMultipleObjectsEx(1, handles, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      loop_.quit();
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32EventLoopBackend::wake() { SetEvent(event_.get()); }

Win32WindowAdapter::Win32WindowAdapter() = default;

Win32WindowAdapter::~Win32WindowAdapter() {
  if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
  if (dc_ && old_bitmap_) SelectObject(dc_.get(), old_bitmap_);
}

Result<std::shared_ptr<Win32WindowAdapter>> Win32WindowAdapter::create(std::shared_ptr<Component> root,
                                                                       const Win32WindowOptions& options) {
  if (auto registered = register_class(); !registered) return std::unexpected(registered.error());
  // Per-monitor DPI for the windows of this thread; the program's manifest may say so already.
  SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  std::shared_ptr<Win32WindowAdapter> self(new Win32WindowAdapter());
  HWND hwnd = CreateWindowExW(options.ex_style, CLASS_NAME, to_wide(options.title).c_str(), options.style,
                              CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, options.owner, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return std::unexpected(last_os_error().context("creating the window"));
  self->hwnd_.reset(hwnd);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_procedure));

  std::optional<float> forced = scale_factor_from_environment();
  self->from_environment_ = forced.has_value();
  self->window_.set_scale_factor(forced.value_or(self->dpi_scale()));
  self->window_.set_redraw_request([raw = self.get()] { raw->request_redraw(); });
  if (root) {
    // The root's window item gives the native title when it has one.
    auto nodes = root->node_array();
    if (!nodes.empty() && nodes[0].is_item() && root->get_item_ref(0).kind() == ItemKind::Window) {
      auto& item = root->get_item_ref(0).as<WindowItem>();
      if (options.title.empty()) self->set_title(item.title.get_untracked().str());
      std::weak_ptr<Component> weak = root;
      self->title_.init(
          [weak] {
            auto strong = weak.lock();
            return strong ? strong->get_item_ref(0).as<WindowItem>().title.get() : SharedString();
          },
          [raw = self.get()](const SharedString& title) { raw->set_title(title.str()); });
    }
    self->window_.set_component(std::move(root));
  }
  self->uia_ = std::make_unique<UiaHost>(hwnd, self->window_);
  self->set_size(self->window_.width() > 0 ? self->window_.width() : 400,
                 self->window_.height() > 0 ? self->window_.height() : 300);
  return self;
}

float Win32WindowAdapter::dpi_scale() const {
  UINT dpi = hwnd_ ? GetDpiForWindow(hwnd_.get()) : 0;
  return dpi ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

void Win32WindowAdapter::apply_scale(float scale) {
  window_.set_scale_factor(scale);
  request_redraw();
}

void Win32WindowAdapter::set_size(float width, float height) {
  window_.set_size(width, height);
  if (!hwnd_) return;
  RECT r{0, 0, window_.physical_width(), window_.physical_height()};
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_.get(), GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE));
  AdjustWindowRectExForDpi(&r, style, FALSE, ex, static_cast<UINT>(std::lround(window_.scale_factor() * 96)));
  SetWindowPos(hwnd_.get(), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  request_redraw();
}

void Win32WindowAdapter::set_title(const std::string& title) {
  if (hwnd_) SetWindowTextW(hwnd_.get(), to_wide(title).c_str());
}

Status Win32WindowAdapter::show() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_SHOW);
  UpdateWindow(hwnd_.get());
  return {};
}

Status Win32WindowAdapter::hide() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_HIDE);
  return {};
}

Status Win32WindowAdapter::show_without_activation() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_SHOWNOACTIVATE);
  return {};
}

void Win32WindowAdapter::set_position(int x, int y) {
  if (hwnd_) SetWindowPos(hwnd_.get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Status Win32WindowAdapter::minimize() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_MINIMIZE);
  return {};
}

Status Win32WindowAdapter::show_off_screen() {
  if (!hwnd_) return fail("the window is gone");
  RECT r;
  GetWindowRect(hwnd_.get(), &r);
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) + 100;
  int y = GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) + 100;
  SetWindowPos(hwnd_.get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_.get(), SW_SHOWNOACTIVATE);
  return {};
}

void Win32WindowAdapter::request_redraw() {
  if (!hwnd_ || render_posted_) return;
  render_posted_ = PostMessageW(hwnd_.get(), WM_QV_RENDER, 0, 0) != 0;
}

void Win32WindowAdapter::ensure_dib() {
  const int w = std::max(1, window_.physical_width()), h = std::max(1, window_.physical_height());
  if (dib_ && w == dib_width_ && h == dib_height_) return;
  if (!dc_) {
    HDC screen = GetDC(nullptr);
    dc_.reset(CreateCompatibleDC(screen));
    ReleaseDC(nullptr, screen);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down, like the canvas
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return;
  if (old_bitmap_) SelectObject(dc_.get(), old_bitmap_);
  old_bitmap_ = SelectObject(dc_.get(), bitmap);
  dib_.reset(bitmap);
  dib_bits_ = bits;
  dib_width_ = w;
  dib_height_ = h;
  window_.renderer().invalidate();
}

void Win32WindowAdapter::render_now() {
  render_posted_ = false;
  if (!hwnd_) return;
  ensure_dib();
  if (!dib_bits_) return;
  std::vector<IntRect> rects = window_.render(canvas_);
  auto* bits = static_cast<std::uint32_t*>(dib_bits_);
  for (const IntRect& r : rects) {
    IntRect area =
        r.intersect({0, 0, std::min(canvas_.width(), dib_width_), std::min(canvas_.height(), dib_height_)});
    for (int y = area.y0; y < area.y1; ++y) {
      const std::uint32_t* src = canvas_.pixels() + static_cast<std::ptrdiff_t>(y) * canvas_.width();
      std::copy(src + area.x0, src + area.x1, bits + static_cast<std::ptrdiff_t>(y) * dib_width_ + area.x0);
    }
    RECT dirty{area.x0, area.y0, area.x1, area.y1};
    InvalidateRect(hwnd_.get(), &dirty, FALSE);
  }
  if (!rects.empty()) ++frames_;
}

PointerEvent Win32WindowAdapter::pointer_at(PointerEvent::Kind kind, LPARAM lparam) const {
  const float s = window_.scale_factor();
  return {kind, static_cast<float>(GET_X_LPARAM(lparam)) / s, static_cast<float>(GET_Y_LPARAM(lparam)) / s};
}

KeyboardModifiers Win32WindowAdapter::modifiers() const {
  return {(GetKeyState(VK_SHIFT) & 0x8000) != 0, (GetKeyState(VK_CONTROL) & 0x8000) != 0,
          (GetKeyState(VK_MENU) & 0x8000) != 0,
          (GetKeyState(VK_LWIN) & 0x8000) != 0 || (GetKeyState(VK_RWIN) & 0x8000) != 0};
}

void Win32WindowAdapter::key(KeyEvent::Kind kind, const std::string& text) {
  KeyEvent event{kind, text, modifiers()};
  window_.dispatch_key(event);
}

LRESULT CALLBACK Win32WindowAdapter::window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32WindowAdapter*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (self->message_filter) {
    if (std::optional<LRESULT> answer = self->message_filter(hwnd, message, wparam, lparam)) return *answer;
  }
  return self->handle(message, wparam, lparam);
}

LRESULT Win32WindowAdapter::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_.get();
  if (uia_) {
    if (std::optional<LRESULT> answer = uia_->handle(message, wparam, lparam)) return *answer;
  }
  switch (message) {
    case WM_QV_RENDER:
      render_now();
      return 0;
    case WM_PAINT: {
      if (window_.needs_redraw() || !dib_) render_now();
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc_ && dib_) {
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, dc_.get(), r.left, r.top, SRCCOPY);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE: {
      if (wparam == SIZE_MINIMIZED) return 0;
      const float s = window_.scale_factor();
      float w = LOWORD(lparam) / s, h = HIWORD(lparam) / s;
      if (std::fabs(w - window_.width()) > 0.01f || std::fabs(h - window_.height()) > 0.01f) {
        window_.set_size(w, h);
        request_redraw();
      }
      return 0;
    }
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      const float s = window_.scale_factor();
      float min_w = window_.constraints(Orientation::Horizontal).min;
      float min_h = window_.constraints(Orientation::Vertical).min;
      RECT r{0, 0, static_cast<LONG>(std::ceil(min_w * s)), static_cast<LONG>(std::ceil(min_h * s))};
      DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
      DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
      AdjustWindowRectExForDpi(&r, style, FALSE, ex, static_cast<UINT>(std::lround(s * 96)));
      info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, r.right - r.left);
      info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, r.bottom - r.top);
      return 0;
    }
    case WM_DPICHANGED: {
      if (!from_environment_) apply_scale(HIWORD(wparam) / 96.0f);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
        tracking_leave_ = TrackMouseEvent(&track) != 0;
      }
      window_.dispatch_pointer(pointer_at(PointerEvent::Kind::Move, lparam));
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      window_.dispatch_pointer({PointerEvent::Kind::Leave});
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      SetCapture(hwnd);
      PointerEvent e = pointer_at(PointerEvent::Kind::Press, lparam);
      e.button = message == WM_LBUTTONDOWN   ? PointerButton::Left
                 : message == WM_RBUTTONDOWN ? PointerButton::Right
                                             : PointerButton::Middle;
      window_.dispatch_pointer(e);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      if (GetCapture() == hwnd) ReleaseCapture();
      PointerEvent e = pointer_at(PointerEvent::Kind::Release, lparam);
      e.button = message == WM_LBUTTONUP   ? PointerButton::Left
                 : message == WM_RBUTTONUP ? PointerButton::Right
                                           : PointerButton::Middle;
      window_.dispatch_pointer(e);
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ScreenToClient(hwnd, &p);
      const float s = window_.scale_factor();
      PointerEvent e{PointerEvent::Kind::Wheel, p.x / s, p.y / s};
      // One notch is three lines of about 16 logical pixels.
      float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA;
      if (message == WM_MOUSEWHEEL)
        e.wheel_dy = -notches * 48;
      else
        e.wheel_dx = notches * 48;
      window_.dispatch_pointer(e);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      std::string text = text_of_key(wparam);
      if (!text.empty()) {
        key(KeyEvent::Kind::Press, text);
        return 0;
      }
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      std::string text = text_of_key(wparam);
      if (wparam == VK_SPACE) text = key::Space;
      if (!text.empty()) {
        key(KeyEvent::Kind::Release, text);
        return 0;
      }
      break;
    }
    case WM_CHAR: {
      wchar_t c = static_cast<wchar_t>(wparam);
      if (c < 0x20 || c == 0x7F) return 0;  // control keys came with WM_KEYDOWN
      if (c >= 0xD800 && c < 0xDC00) {
        high_surrogate_ = c;
        return 0;
      }
      std::wstring units;
      if (c >= 0xDC00 && c < 0xE000) {
        if (!high_surrogate_) return 0;
        units = {high_surrogate_, c};
      } else {
        units = {c};
      }
      high_surrogate_ = 0;
      key(KeyEvent::Kind::Press, from_wide(units));
      return 0;
    }
    case WM_CLOSE:
      if (window_.request_close()) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      (void)hwnd_.release();  // being destroyed already
      uia_.reset();
      destroyed.call();
      // The root's globals may hold this adapter: letting go of the root ends that cycle.
      window_.set_component(nullptr);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qv::toolkit

#endif
