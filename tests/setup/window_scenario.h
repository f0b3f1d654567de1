#pragma once
// The real setup program's window, driven from outside as a person would: clicks on the bar's
// last button and the caption's close button, keys, Alt+F4, and screenshots of what the window
// shows. Each step waits for what the window shows (the window in front, the page its page
// picture shows, a still picture), never for a time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install_scenario.h"
#include "system/processes.h"
#include "toolkit/canvas.h"
#include "toolkit/png.h"

namespace qv::test {

using namespace std::chrono_literals;

struct SetupProcess {
  UniqueHandle process;
  DWORD id = 0;
};

// The setup program, or the given copy of it, with the arguments.
inline SetupProcess start_setup(const std::wstring& arguments, const std::wstring& program = setup_exe()) {
  std::wstring command = L"\"" + program + L"\" " + arguments;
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

// A visible window of the process of that class: the setup's own, or a message box ("#32770").
inline HWND visible_window_of(DWORD process_id, const wchar_t* window_class = L"QvToolkitWindow") {
  struct Search {
    DWORD id;
    const wchar_t* window_class;
    HWND found;
  } search{process_id, window_class, nullptr};
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        wchar_t name[64] = {};
        ::GetClassNameW(hwnd, name, 64);
        if (owner == s->id && ::IsWindowVisible(hwnd) && std::wstring(name) == s->window_class) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The setup's window once it sits on the screen in front: it opens off-screen and cloaked, is
// moved in, and is uncloaked and brought to the front once its set-up is done.
inline HWND wait_for_window(const SetupProcess& setup, std::chrono::milliseconds limit = 60s) {
  const int screen_right = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  HWND found = nullptr;
  holds_within(
      [&] {
        if (HWND hwnd = visible_window_of(setup.id)) {
          RECT r{};
          ::GetWindowRect(hwnd, &r);
          if (r.left < screen_right && ::GetForegroundWindow() == hwnd) found = hwnd;
        }
        return found || wait_exit(setup, 0);
      },
      limit);
  return found;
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

// The window takes the posted messages in their order: the pointer is over the place before
// the button goes down.
inline void click_at(HWND hwnd, int x, int y) {
  POINT screen{x, y};
  ::ClientToScreen(hwnd, &screen);
  ::SetCursorPos(screen.x, screen.y);
  const LPARAM at = MAKELPARAM(x, y);
  ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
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

// Alt+F4 on a page that lets the window close: the run ends with 1602.
inline void close_with_alt_f4(const SetupProcess& setup, HWND hwnd) {
  press_alt_f4(hwnd);
  const auto code = wait_exit(setup, 20000);
  end_setup(setup);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 1602u);
}

// A key as the keyboard gives it; the window takes the keys in their order. Space comes as
// the character it types; the other keys as their key-down.
inline void press_key(HWND hwnd, WPARAM vk) {
  if (vk == VK_SPACE) {
    ::PostMessageW(hwnd, WM_CHAR, L' ', 1);
  } else {
    ::PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
  }
  ::PostMessageW(hwnd, WM_KEYUP, vk, (3u << 30) | 1);
}

inline void press_keys(HWND hwnd, WPARAM vk, int times) {
  for (int i = 0; i < times; ++i) press_key(hwnd, vk);
}

// Waits until the log holds `text`.
inline bool wait_for_log(const std::string& text, std::chrono::milliseconds limit = 120s) {
  return holds_within([&] { return read_log().find(text) != std::string::npos; }, limit);
}

// The stand-in app's starts so far, one line of arguments each (its app.log).
inline std::vector<std::string> app_starts() {
  const std::string log =
      join_path(join_path(known_folder_path(FOLDERID_ProgramData).value(), "Quolix Standin"), "app.log");
  std::vector<std::string> lines;
  std::ifstream in(std::filesystem::path(to_wide(log)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The stand-in app's processes now. The desktop shell has made the process when a start through
// it returns, so a start shows here before the setup that asked for it ends.
inline std::vector<std::uint32_t> app_processes() {
  std::vector<std::uint32_t> ids;
  for (const ProcessEntry& entry : list_processes("QuolixRamDisk.exe")) ids.push_back(entry.process_id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// What the window shows now, its client area.
inline toolkit::Canvas capture(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return {};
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
  return canvas;
}

// The pointer out of the way, at the window's left edge, where nothing shows a hover.
inline void move_pointer_aside(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  POINT rest{4, client.bottom / 2};
  ::ClientToScreen(hwnd, &rest);
  ::SetCursorPos(rest.x, rest.y);
  ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(4, client.bottom / 2));
}

// What the window shows now, into QV_SCREENS/<name>.png, to look at.
inline void screenshot(HWND hwnd, const std::string& name) {
  const char* folder = std::getenv("QV_SCREENS");
  if (!folder) return;
  const toolkit::Canvas canvas = capture(hwnd);
  if (canvas.width() <= 0) return;
  std::string dir = std::string("Z:") + folder;
  for (char& c : dir) c = c == '/' ? '\\' : c;
  ::CreateDirectoryW(to_wide(dir).c_str(), nullptr);
  (void)toolkit::write_png(canvas, dir + "\\" + name + ".png");
}

namespace detail {
inline std::uint32_t rgb_at(const toolkit::RgbaPicture& picture, int x, int y) {
  const unsigned char* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
  return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
inline std::uint32_t background_of(const toolkit::RgbaPicture& picture) {
  return rgb_at(picture, 4, picture.height / 2);
}
// The top row of the separator above the button bar (a row and a half at scale 1.5): found from
// the left edge, where only it crosses the background below the page.
inline int separator_row(const toolkit::RgbaPicture& picture) {
  const std::uint32_t background = background_of(picture);
  int y = picture.height - 1;
  while (y > 0 && rgb_at(picture, 4, y) == background) --y;
  while (y > 0 && rgb_at(picture, 4, y - 1) != background) --y;
  return y;
}
}  // namespace detail

// The rows of background colour between the page and the separator above the button bar.
inline int blank_rows_above_separator(const toolkit::RgbaPicture& picture) {
  const std::uint32_t background = detail::background_of(picture);
  int blank = 0;
  for (int y = detail::separator_row(picture) - 1; y > 0; --y, ++blank) {
    for (int x = 0; x < picture.width; ++x)
      if (detail::rgb_at(picture, x, y) != background) return blank;
  }
  return blank;
}

// Whether anything is drawn in the page's right inset (28 logical pixels) between the title bar
// and the separator above the button bar: a row cut at the page's edge, or a page wider than
// the window, reaches into it.
inline bool right_inset_is_blank(const toolkit::RgbaPicture& picture, float scale) {
  const std::uint32_t background = detail::background_of(picture);
  const int bottom = detail::separator_row(picture);
  for (int y = static_cast<int>(32 * scale); y < bottom; ++y)
    for (int x = picture.width - static_cast<int>(28 * scale) + 2; x < picture.width; ++x)
      if (detail::rgb_at(picture, x, y) != background) return false;
  return true;
}

// A page picture of docs/screens (QV_PAGE_PICTURES), drawn by the host build from the same
// fonts; the real window shows the same pixels, each colour within a step or two.
inline Result<toolkit::RgbaPicture> page_picture(const std::string& name) {
  const char* folder = std::getenv("QV_PAGE_PICTURES");
  if (!folder) return fail("QV_PAGE_PICTURES is not set");
  std::string path = std::string("Z:") + folder + "/" + name + ".png";
  for (char& c : path) c = c == '/' ? '\\' : c;
  return toolkit::read_png(path);
}

// The pixels of a rectangle that differ between two pictures by more than 2 in a colour.
inline int differing_pixels(const toolkit::RgbaPicture& a, const toolkit::RgbaPicture& b, int left, int top,
                            int width, int height) {
  if (left + width > std::min(a.width, b.width) || top + height > std::min(a.height, b.height)) return -1;
  int differing = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4,
                        j = (static_cast<std::size_t>(y) * b.width + x) * 4;
      for (int k = 0; k < 3; ++k) {
        if (std::abs(a.rgba[i + k] - b.rgba[j + k]) > 2) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

// What of a page picture tells its page: all of it; the header below the title bar (heading,
// version line, icon), where the window keeps the height of an earlier, taller page; only
// the header's icon with the badge over it, where the page's texts are the run's own (the done
// and failure pages); or the button bar with the separator above it, at the window's bottom
// (which buttons, which of them on, which has the focus), where the page keeps a taller height.
enum class Telling { Whole, Header, Badge, Bar };

// The bar rows of a picture against the same rows at the bottom of what is shown.
inline bool shows_bar(const toolkit::RgbaPicture& shown, const toolkit::RgbaPicture& picture) {
  const int top = detail::separator_row(picture), rows = picture.height - top;
  if (shown.width != picture.width || shown.height < rows || rows <= 0) return false;
  const int offset = shown.height - picture.height;
  for (int y = top; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y + offset) * shown.width + x) * 4,
                        j = (static_cast<std::size_t>(y) * picture.width + x) * 4;
      for (int k = 0; k < 3; ++k)
        if (std::abs(shown.rgba[i + k] - picture.rgba[j + k]) > 2) return false;
    }
  }
  return true;
}

inline bool shows_page(const toolkit::RgbaPicture& shown, const toolkit::RgbaPicture& picture,
                       Telling telling) {
  if (telling == Telling::Bar) return shows_bar(shown, picture);
  if (telling == Telling::Badge) return differing_pixels(shown, picture, 28, 60, 62, 60) == 0;
  if (telling == Telling::Header)
    return shown.width == picture.width && differing_pixels(shown, picture, 0, 32, picture.width, 104) == 0;
  return shown.width == picture.width && shown.height == picture.height &&
         differing_pixels(shown, picture, 0, 0, picture.width, picture.height) == 0;
}

// Waits until the window (at scale 1) shows the page of the picture `name`; false when the run
// ended first or the page did not come.
inline bool wait_for_page(const SetupProcess& setup, HWND hwnd, const std::string& name, Telling telling,
                          std::chrono::milliseconds limit = 180s) {
  const auto picture = page_picture(name);
  if (!picture) {
    ADD_FAILURE() << picture.error().message;
    return false;
  }
  move_pointer_aside(hwnd);
  bool shown = false;
  holds_within(
      [&] {
        shown = shows_page(toolkit::straight_rgba(capture(hwnd)), *picture, telling);
        return shown || wait_exit(setup, 0);
      },
      limit);
  return shown;
}

// The window's picture once `holds` is true of it, or its last one after `limit`: a window just
// shown or under load may not have drawn its page yet.
template <class Holds>
toolkit::RgbaPicture picture_once(HWND hwnd, Holds holds, std::chrono::milliseconds limit = 60s) {
  move_pointer_aside(hwnd);
  toolkit::RgbaPicture shown;
  holds_within(
      [&] {
        shown = toolkit::straight_rgba(capture(hwnd));
        return holds(shown);
      },
      limit);
  return shown;
}

// The window shows its page picture, at scale 1 all of it.
inline void expect_shows_its_picture(HWND hwnd, const std::string& name) {
  const auto picture = page_picture(name);
  ASSERT_TRUE(picture) << picture.error().message;
  const toolkit::RgbaPicture shown = picture_once(
      hwnd, [&](const toolkit::RgbaPicture& p) { return shows_page(p, *picture, Telling::Whole); });
  ASSERT_EQ(shown.width, picture->width);
  ASSERT_EQ(shown.height, picture->height);
  EXPECT_EQ(differing_pixels(shown, *picture, 0, 0, picture->width, picture->height), 0);
}

// The window's client area is as tall as the page picture of its state drawn at its scale (the
// root's preferred height), and shows the same space above the button bar, each within a pixel.
inline void expect_as_tall_as_its_picture(HWND hwnd, const std::string& picture_name) {
  const auto picture = page_picture(picture_name);
  ASSERT_TRUE(picture) << picture.error().message;
  const int blank = blank_rows_above_separator(*picture);
  const toolkit::RgbaPicture shown = picture_once(hwnd, [&](const toolkit::RgbaPicture& p) {
    return p.width == picture->width && std::abs(p.height - picture->height) <= 1 &&
           std::abs(blank_rows_above_separator(p) - blank) <= 1;
  });
  ASSERT_EQ(shown.width, picture->width);
  EXPECT_LE(std::abs(shown.height - picture->height), 1) << shown.height << " against " << picture->height;
  EXPECT_LE(std::abs(blank_rows_above_separator(shown) - blank), 1)
      << blank_rows_above_separator(shown) << " against " << blank;
}

}  // namespace qv::test
