// The real setup program's window frame under Wine and Xvfb, handled as a user would: its right
// edge dragged with the mouse, a double-click on its title bar, its system menu from the keys.
#include "window_scenario.h"

namespace qv::test {
namespace {

class WindowFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    remove_log();
    write_service_scenario("{}");
  }
};

// Mouse input as the mouse gives it, at a point of the screen: the window under the pointer
// takes it.
void mouse_at(POINT at, DWORD button) {
  const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((at.x * 65536 + width / 2) / width);
  input.mi.dy = static_cast<LONG>((at.y * 65536 + height / 2) / height);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
  ::SendInput(1, &input, sizeof input);
}

GUITHREADINFO gui_of(HWND hwnd) {
  GUITHREADINFO info{sizeof info};
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hwnd, nullptr), &info)) info.flags = 0;
  return info;
}

bool sizing(HWND hwnd) { return (gui_of(hwnd).flags & GUI_INMOVESIZE) != 0; }

// Presses the mouse on the window's right edge, `down` of the way down, and moves it by `dx` in
// steps once the window sizes itself; the button stays down. Where it is let go. Two drags
// press at different heights: two presses at one place make a double-click.
std::optional<POINT> hold_right_edge_moved(HWND hwnd, int dx, double down) {
  RECT outer{};
  ::GetWindowRect(hwnd, &outer);
  POINT at{outer.right - 2, outer.top + static_cast<LONG>((outer.bottom - outer.top) * down)};
  mouse_at(at, 0);
  mouse_at(at, MOUSEEVENTF_LEFTDOWN);
  if (!holds_within([&] { return sizing(hwnd); }, 60s)) return std::nullopt;
  for (int step = 1; step <= 8; ++step) mouse_at({at.x + dx * step / 8, at.y}, 0);
  return POINT{at.x + dx, at.y};
}

// Lets the mouse go; true once the window has ended its sizing.
bool let_go(HWND hwnd, POINT at) {
  mouse_at(at, MOUSEEVENTF_LEFTUP);
  return holds_within([&] { return !sizing(hwnd); }, 60s);
}

int client_width(HWND hwnd) {
  RECT client{};
  ::GetClientRect(hwnd, &client);
  return client.right;
}

// The bar's right end (its last `width` columns, all its rows) shows the same pixels as the
// picture's: the buttons there are whole.
bool bar_end_as_in(const toolkit::RgbaPicture& shown, const toolkit::RgbaPicture& picture, int width) {
  constexpr int BAR_HEIGHT = 68;
  if (shown.width < width || shown.height < BAR_HEIGHT) return false;
  for (int y = 0; y < BAR_HEIGHT; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(shown.height - BAR_HEIGHT + y) * shown.width +
                             (shown.width - width + x)) *
                            4;
      const std::size_t j = (static_cast<std::size_t>(picture.height - BAR_HEIGHT + y) * picture.width +
                             (picture.width - width + x)) *
                            4;
      for (int k = 0; k < 3; ++k)
        if (std::abs(shown.rgba[i + k] - picture.rgba[j + k]) > 2) return false;
    }
  }
  return true;
}

// Dragged 160 pixels inwards, the window stops at its button bar's width in its language, with
// the Install button whole, and its height fits its page again (no blank band above the
// separator); dragged outwards again, the page wraps less and the window is shorter.
TEST_F(WindowFrame, DraggingTheRightEdgeKeepsTheButtonsWholeAndTheHeightFitting) {
  struct Case {
    const wchar_t* arguments;
    const char* picture;
    int bar_width;  // the button bar's own width in the language
    int bar_end;    // columns at the bar's right end that hold the Install button and its inset
  };
  const Case cases[] = {{L"", "pages-start-light-en", 490, 200},
                        {L"--language=de", "pages-start-light-de", 560, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const auto picture = page_picture(c.picture);
    ASSERT_TRUE(picture) << picture.error().message;
    const int blank = blank_rows_above_separator(*picture);
    SetupProcess setup = start_setup(c.arguments);
    HWND hwnd = wait_for_window(setup);
    ASSERT_NE(hwnd, nullptr) << read_log();
    ASSERT_TRUE(wait_for_page(setup, hwnd, c.picture, Telling::Whole, 60s)) << read_log();
    if (scale_of(hwnd) != 1) GTEST_SKIP() << "the pictures are drawn at scale 1";
    const int before = client_width(hwnd);
    // The narrowest the window lets itself be sized: its bar's width, in client pixels.
    MINMAXINFO limits{};
    ::SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT outer{};
    ::GetWindowRect(hwnd, &outer);
    EXPECT_GE(limits.ptMinTrackSize.x - ((outer.right - outer.left) - before), c.bar_width);

    const std::optional<POINT> held = hold_right_edge_moved(hwnd, -160, 0.5);
    ASSERT_TRUE(held) << "the window did not take the drag";
    // While the edge is held inwards: as narrow as the window goes, the buttons whole. (The
    // pointer stays where it is: moving it would size the window.)
    toolkit::RgbaPicture while_held;
    holds_within(
        [&] {
          while_held = toolkit::straight_rgba(capture(hwnd));
          return while_held.width <= std::max(before - 160, c.bar_width) &&
                 bar_end_as_in(while_held, *picture, c.bar_end);
        },
        60s);
    EXPECT_GE(while_held.width, c.bar_width) << "while the edge is held";
    EXPECT_TRUE(bar_end_as_in(while_held, *picture, c.bar_end)) << "the Install button is cut while held";
    ASSERT_TRUE(let_go(hwnd, *held));
    const toolkit::RgbaPicture narrow = picture_once(hwnd, [&](const toolkit::RgbaPicture& p) {
      return p.width <= std::max(before - 160, c.bar_width) &&
             std::abs(blank_rows_above_separator(p) - blank) <= 1 && bar_end_as_in(p, *picture, c.bar_end);
    });
    EXPECT_GE(narrow.width, c.bar_width);
    EXPECT_LE(narrow.width, std::max(before - 160, c.bar_width));
    EXPECT_TRUE(bar_end_as_in(narrow, *picture, c.bar_end)) << "the Install button is cut";
    EXPECT_LE(std::abs(blank_rows_above_separator(narrow) - blank), 1)
        << blank_rows_above_separator(narrow) << " blank rows against " << blank;

    const std::optional<POINT> outwards = hold_right_edge_moved(hwnd, 160, 0.3);
    ASSERT_TRUE(outwards) << "the window did not take the drag";
    ASSERT_TRUE(let_go(hwnd, *outwards));
    const toolkit::RgbaPicture wide = picture_once(hwnd, [&](const toolkit::RgbaPicture& p) {
      return p.width > narrow.width && std::abs(blank_rows_above_separator(p) - blank) <= 1;
    });
    EXPECT_GT(wide.width, narrow.width);
    EXPECT_LE(wide.height, narrow.height);
    EXPECT_LE(std::abs(blank_rows_above_separator(wide) - blank), 1)
        << blank_rows_above_separator(wide) << " blank rows against " << blank;

    close_with_alt_f4(setup, hwnd);
  }
}

// Windows' "Make text bigger" at its largest, for the setups started from now on.
void set_text_scale(DWORD percent) {
  HKEY raw = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  const UniqueKey key(raw);
  ASSERT_EQ(::RegSetValueExW(key.get(), L"TextScaleFactor", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&percent), sizeof percent),
            ERROR_SUCCESS);
}

// The whole window, caption and frame, inside its monitor's work area.
bool on_the_screen(HWND hwnd) {
  RECT r{};
  MONITORINFO monitor{sizeof monitor};
  if (!::GetWindowRect(hwnd, &r) ||
      !::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor))
    return false;
  const RECT& work = monitor.rcWork;
  return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

// The window has drawn something else than `before` and stays still.
toolkit::RgbaPicture picture_after(HWND hwnd, const toolkit::RgbaPicture& before) {
  toolkit::RgbaPicture last;
  return picture_once(hwnd, [&](const toolkit::RgbaPicture& p) {
    const bool changed = p.width != before.width || p.height != before.height || p.rgba != before.rgba;
    const bool still = changed && p.width == last.width && p.height == last.height && p.rgba == last.rgba;
    last = p;
    return still;
  });
}

// The screenshots of the large-text pages on the small screens; none on other screens.
std::optional<std::string> large_text_name(std::string_view page, std::string_view screen) {
  static constexpr std::string_view NAMES[] = {
      "window-large-text-start-800x600",    "window-large-text-options-800x600",
      "window-large-text-license-800x600",  "window-large-text-removal-800x600",
      "window-large-text-start-1024x600",   "window-large-text-options-1024x600",
      "window-large-text-license-1024x600", "window-large-text-removal-1024x600",
      "window-large-text-start-1366x768",   "window-large-text-options-1366x768",
      "window-large-text-license-1366x768", "window-large-text-removal-1366x768",
  };
  const std::string wanted = "window-large-text-" + std::string(page) + "-" + std::string(screen);
  for (std::string_view name : NAMES)
    if (name == wanted) return wanted;
  return std::nullopt;
}

// Text at 225 % on the screen the test runs on (also 800x600, 1024x600 and 1366x768): the whole
// window lies on the screen on the start, options, licence and removal pages, and the mouse
// reaches Install at the bar's right end.
TEST_F(WindowFrame, LargeTextKeepsTheWindowOnTheScreen) {
  set_text_scale(225);
  const std::string screen =
      std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(::GetSystemMetrics(SM_CYSCREEN));
  SCOPED_TRACE(screen);
  struct Case {
    int tabs;  // then Space, when not 0
    const char* page;
  };
  // The options page is four Tabs and Space away, the licence page two, as at any text size;
  // both before the install, which the start page's Install makes.
  for (const Case& c : {Case{4, "options"}, Case{2, "license"}, Case{0, "start"}}) {
    SCOPED_TRACE(c.page);
    SetupProcess setup = start_setup(L"");
    HWND hwnd = wait_for_window(setup);
    ASSERT_NE(hwnd, nullptr) << read_log();
    toolkit::RgbaPicture shown =
        picture_once(hwnd, [](const toolkit::RgbaPicture& p) { return p.width > 0; });
    if (c.tabs) {
      press_keys(hwnd, VK_TAB, c.tabs);
      press_key(hwnd, VK_SPACE);
      shown = picture_after(hwnd, shown);
    }
    EXPECT_TRUE(holds_within([&] { return on_the_screen(hwnd); }, 30s));
    if (auto name = large_text_name(c.page, screen)) screenshot(hwnd, *name);
    if (c.tabs) {
      close_with_alt_f4(setup, hwnd);
      continue;
    }
    // The click lands on the bar's last button, Install, which starts the install: where
    // click_last_bar_button clicks, at the window's scale factor (the text's times the DPI's).
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const float s = 2.25f * scale_of(hwnd);
    click_at(hwnd, client.right - static_cast<int>(38 * s), client.bottom - static_cast<int>(33 * s));
    EXPECT_TRUE(wait_for_log("installing 1.3.1", 60s)) << read_log();
    ASSERT_TRUE(wait_for_log("  installed\n", 180s)) << read_log();
    // The log has the end before the done page shows, where the window may still refuse to
    // close: the run is over either way.
    press_alt_f4(hwnd);
    (void)wait_exit(setup, 30000);
    end_setup(setup);
  }
  remove_log();
  SetupProcess setup = start_setup(L"--uninstall");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  EXPECT_TRUE(holds_within([&] { return on_the_screen(hwnd); }, 30s));
  (void)picture_once(hwnd, [](const toolkit::RgbaPicture& p) { return p.width > 0; });
  if (auto name = large_text_name("removal", screen)) screenshot(hwnd, *name);
  close_with_alt_f4(setup, hwnd);
}

bool in_menu(HWND hwnd) {
  return (gui_of(hwnd).flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

// The window has no Maximize button: a double-click on its title bar, and Alt+Space then X (the
// system menu's Maximize), leave it as it was.
TEST_F(WindowFrame, NothingMaximizesTheWindow) {
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-start-light-en", Telling::Header, 60s)) << read_log();
  RECT before{};
  ::GetWindowRect(hwnd, &before);
  const auto expect_as_before = [&](const char* what) {
    RECT now{};
    ::GetWindowRect(hwnd, &now);
    EXPECT_FALSE(::IsZoomed(hwnd)) << what;
    EXPECT_TRUE(::EqualRect(&now, &before))
        << what << ": " << now.right - now.left << "x" << now.bottom - now.top;
  };

  // What Windows sends after two clicks on the title bar; answered once the window has acted.
  POINT caption{100, 16};
  ::ClientToScreen(hwnd, &caption);
  ::SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(caption.x, caption.y));
  expect_as_before("a double-click on the title bar");

  ::PostMessageW(hwnd, WM_SYSCHAR, L' ', (KF_ALTDOWN << 16) | 1);
  ASSERT_TRUE(holds_within([&] { return in_menu(hwnd); }, 60s)) << "no system menu";
  // X chooses nothing; the first Escape closes the menu, the second leaves the menu mode.
  ::PostMessageW(hwnd, WM_CHAR, L'x', 1);
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
  ::PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(holds_within([&] { return !in_menu(hwnd) || wait_exit(setup, 0); }, 60s));
  expect_as_before("Alt+Space, then X");

  // Another program may maximize any window: this one goes back to its own size.
  ::ShowWindow(hwnd, SW_MAXIMIZE);
  EXPECT_TRUE(holds_within(
      [&] {
        RECT now{};
        ::GetWindowRect(hwnd, &now);
        return !::IsZoomed(hwnd) && ::EqualRect(&now, &before);
      },
      60s));
  expect_as_before("another program's ShowWindow with SW_MAXIMIZE");

  close_with_alt_f4(setup, hwnd);
}

}  // namespace
}  // namespace qv::test
