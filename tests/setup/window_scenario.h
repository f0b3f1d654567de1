#pragma once
// The real setup program's window, driven from outside as a person would: clicks on the bar's
// last button and the caption's close button, keys, Alt+F4, and screenshots of what the window
// shows.
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "install_scenario.h"
#include "toolkit/canvas.h"
#include "toolkit/png.h"

namespace qv::test {

using namespace std::chrono_literals;

struct SetupProcess {
  UniqueHandle process;
  DWORD id = 0;
};

inline SetupProcess start_setup(const std::wstring& arguments) {
  std::wstring command = L"\"" + setup_exe() + L"\" " + arguments;
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
    return {};
  ::CloseHandle(info.hThread);
  return {UniqueHandle(info.hProcess), info.dwProcessId};
}

// The exit code once the process ended within the time, else none.
inline std::optional<std::uint32_t> wait_exit(const SetupProcess& setup, DWORD timeout_ms) {
  if (::WaitForSingleObject(setup.process.get(), timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(setup.process.get(), &code);
  return code;
}

inline void end_setup(const SetupProcess& setup) {
  if (!wait_exit(setup, 0)) ::TerminateProcess(setup.process.get(), 1);
}

inline HWND visible_window_of(DWORD process_id) {
  struct Search {
    DWORD id;
    HWND found;
  } search{process_id, nullptr};
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        wchar_t name[64] = {};
        ::GetClassNameW(hwnd, name, 64);
        if (owner == s->id && ::IsWindowVisible(hwnd) && std::wstring(name) == L"QvToolkitWindow") {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The setup's window once it sits on the screen (it opens off-screen and is moved in).
inline HWND wait_for_window(const SetupProcess& setup, std::chrono::milliseconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  const int screen_right = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  while (std::chrono::steady_clock::now() < end) {
    if (HWND hwnd = visible_window_of(setup.id)) {
      RECT r{};
      ::GetWindowRect(hwnd, &r);
      if (r.left < screen_right) {
        std::this_thread::sleep_for(500ms);  // uncloaked and painted
        return hwnd;
      }
    }
    if (wait_exit(setup, 0)) return nullptr;
    std::this_thread::sleep_for(50ms);
  }
  return nullptr;
}

// The window sits in the middle of its monitor's work area, as tall as it is shown (within a
// pixel of rounding).
inline void expect_centred(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  MONITORINFO monitor{sizeof monitor};
  ASSERT_TRUE(::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
  const RECT& work = monitor.rcWork;
  EXPECT_LE(std::abs((r.top - work.top) - (work.bottom - r.bottom)), 1)
      << "top " << r.top << ", bottom " << r.bottom << " in " << work.top << " to " << work.bottom;
  EXPECT_LE(std::abs((r.left - work.left) - (work.right - r.right)), 1);
}

inline float scale_of(HWND hwnd) {
  const UINT dpi = ::GetDpiForWindow(hwnd);
  return dpi ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

inline void click_at(HWND hwnd, int x, int y) {
  POINT screen{x, y};
  ::ClientToScreen(hwnd, &screen);
  ::SetCursorPos(screen.x, screen.y);
  const LPARAM at = MAKELPARAM(x, y);
  ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  std::this_thread::sleep_for(50ms);
  ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

// The last button of the bar at the window's bottom: Install, Update, Remove on the first page,
// Done or Close at the end.
inline void click_last_bar_button(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const float s = scale_of(hwnd);
  click_at(hwnd, client.right - static_cast<int>(38 * s), client.bottom - static_cast<int>(33 * s));
}

inline void click_caption_close(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const float s = scale_of(hwnd);
  click_at(hwnd, client.right - static_cast<int>(23 * s), static_cast<int>(16 * s));
}

inline void press_alt_f4(HWND hwnd) {
  ::PostMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, (1 << 29) | 1);
  ::PostMessageW(hwnd, WM_SYSKEYUP, VK_F4, (1 << 29) | (3u << 30) | 1);
}

// A key as the keyboard gives it, with a pause after it as a person makes. Space comes as the
// character it types; the other keys as their key-down.
inline void press_key(HWND hwnd, WPARAM vk) {
  if (vk == VK_SPACE) {
    ::PostMessageW(hwnd, WM_CHAR, L' ', 1);
  } else {
    ::PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
  }
  ::PostMessageW(hwnd, WM_KEYUP, vk, (3u << 30) | 1);
  std::this_thread::sleep_for(300ms);
}

inline void press_keys(HWND hwnd, WPARAM vk, int times) {
  for (int i = 0; i < times; ++i) press_key(hwnd, vk);
}

// Waits until the log holds `text`.
inline bool wait_for_log(const std::string& text, std::chrono::milliseconds limit = 120s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (read_log().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// What the window shows now, into QV_SCREENS/<name>.png.
inline void screenshot(HWND hwnd, const std::string& name) {
  const char* folder = std::getenv("QV_SCREENS");
  if (!folder) return;
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  // The pointer out of the way, where nothing shows a hover.
  POINT rest{4, h / 2};
  ::ClientToScreen(hwnd, &rest);
  ::SetCursorPos(rest.x, rest.y);
  ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, h / 2));
  std::this_thread::sleep_for(400ms);
  HDC source = ::GetDC(hwnd);
  HDC memory = ::CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY);
  toolkit::Canvas canvas(w, h);
  const auto* from = static_cast<const std::uint32_t*>(bits);
  for (int i = 0; i < w * h; ++i) canvas.pixels()[i] = from[i] | 0xFF000000u;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(hwnd, source);
  std::string dir = std::string("Z:") + folder;
  for (char& c : dir) c = c == '/' ? '\\' : c;
  ::CreateDirectoryW(to_wide(dir).c_str(), nullptr);
  (void)toolkit::write_png(canvas, dir + "\\" + name + ".png");
}

}  // namespace qv::test
