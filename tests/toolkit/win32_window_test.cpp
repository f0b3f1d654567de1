// The Win32 adapter in a real window (under Wine and Xvfb in the Windows build).

#include "toolkit/win32_window.h"

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>
#include <vector>

#include "tools/snapshot/sample_window.h"

namespace qv::toolkit {
namespace {

using namespace std::chrono_literals;

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    sample = demo::SampleWindow::create();
    sample->body_text.set("A wrapping text below the button, long enough to need a second line here.");
    auto made = Win32WindowAdapter::create(sample, {"Toolkit test"});
    ASSERT_TRUE(made) << made.error().message;
    adapter = *made;
    adapter->destroyed.set_handler([this] { destroyed = true; });
    ASSERT_TRUE(adapter->show());
    SetForegroundWindow(adapter->hwnd());
    pump_until([&] { return adapter->frames() > 0; });
  }
  void TearDown() override {
    if (adapter && adapter->alive()) DestroyWindow(adapter->hwnd());
  }
  // Runs the loop until the condition holds (or a minute passes: a loaded machine is slow).
  template <class F>
  bool pump_until(F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < end) {
      auto timeout = loop.process_due();
      backend.wait(timeout ? std::min(*timeout, Duration{10}) : Duration{10});
    }
    return condition();
  }
  void pump_for(Duration time) {
    auto end = loop.now() + time;
    pump_until([&] { return loop.now() >= end; });
  }
  POINT client_point_of(std::uint32_t node) {
    auto rect = adapter->window().item_rect({sample, node});
    EXPECT_TRUE(rect);
    float s = adapter->scale_factor();
    return {static_cast<LONG>((rect->x + rect->width / 2) * s),
            static_cast<LONG>((rect->y + rect->height / 2) * s)};
  }

  EventLoop loop;
  Win32EventLoopBackend backend{loop};
  std::shared_ptr<demo::SampleWindow> sample;
  std::shared_ptr<Win32WindowAdapter> adapter;
  bool destroyed = false;
};

// The signal that the native window exists comes once, from the loop, after the first show.
TEST(Win32WindowFirstShown, IsSignalledOnceFromTheLoopAfterTheFirstShow) {
  EventLoop loop;
  Win32EventLoopBackend backend{loop};
  ASSERT_TRUE(backend.ready());
  auto made = Win32WindowAdapter::create(demo::SampleWindow::create(), {"First shown"});
  ASSERT_TRUE(made) << made.error().message;
  const std::shared_ptr<Win32WindowAdapter> adapter = *made;
  int shown = 0;
  adapter->first_shown.set_handler([&] { ++shown; });
  const auto pump = [&](int turns) {
    for (int i = 0; i < turns; ++i) {
      auto timeout = loop.process_due();
      backend.wait(timeout ? std::min(*timeout, Duration{10}) : Duration{10});
    }
  };
  ASSERT_TRUE(adapter->show_off_screen());
  EXPECT_EQ(shown, 0) << "not while the window is being shown";
  for (int i = 0; i < 500 && shown == 0; ++i) pump(1);
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(adapter->hide());
  ASSERT_TRUE(adapter->show());
  pump(20);
  EXPECT_EQ(shown, 1);
  DestroyWindow(adapter->hwnd());
}

TEST_F(Win32Window, ShowsItsPixelsOnTheScreen) {
  ASSERT_GT(adapter->frames(), 0);
  pump_for(200ms);
  RECT client;
  GetClientRect(adapter->hwnd(), &client);
  EXPECT_EQ(client.right, adapter->window().physical_width());
  POINT origin{0, 0};
  ClientToScreen(adapter->hwnd(), &origin);
  // A screenshot of the screen where the window is.
  HDC screen = GetDC(nullptr);
  POINT button = client_point_of(4);
  COLORREF background = GetPixel(screen, origin.x + 5, origin.y + 5);
  auto face_rect = adapter->window().item_rect({sample, 4});
  ASSERT_TRUE(face_rect);
  // The left border's column at the button's middle height.
  COLORREF face_edge = GetPixel(screen, origin.x + static_cast<int>(face_rect->x * adapter->scale_factor()),
                                origin.y + button.y);
  COLORREF face = GetPixel(screen, origin.x + button.x - 40, origin.y + button.y);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(background, RGB(0xF5, 0xF5, 0xF7));
  EXPECT_EQ(face, RGB(0xFF, 0xFF, 0xFF));
  EXPECT_LT(GetRValue(face_edge), 0xE0);  // the grey border, not the background
}

TEST_F(Win32Window, AClickThroughTheWindowReachesTheButton) {
  int clicks = 0;
  sample->clicked.set_handler([&] { ++clicks; });
  POINT p = client_point_of(5);
  LPARAM at = MAKELPARAM(p.x, p.y);
  PostMessageW(adapter->hwnd(), WM_MOUSEMOVE, 0, at);
  ASSERT_TRUE(pump_until([&] { return sample->pointer.has_hover.get(); }));
  int before = adapter->frames();
  pump_until([&] { return adapter->frames() > before; });  // the hover colour is painted
  PostMessageW(adapter->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(adapter->hwnd(), WM_LBUTTONUP, 0, at);
  EXPECT_TRUE(pump_until([&] { return clicks == 1; }));
  EXPECT_EQ(sample->clicks.get(), 1);
  // Keyboard: Tab focuses the button, Return activates it.
  PostMessageW(adapter->hwnd(), WM_KEYDOWN, VK_TAB, 0);
  PostMessageW(adapter->hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_TRUE(pump_until([&] { return clicks == 2; }));
  EXPECT_TRUE(sample->focus.has_focus.get());
}

TEST_F(Win32Window, ClosingIsRefusedWhileAFlagIsSet) {
  bool busy = true;
  adapter->window().close_requested.set_handler([&] { return !busy; });
  SendMessageW(adapter->hwnd(), WM_CLOSE, 0, 0);
  pump_for(50ms);
  EXPECT_TRUE(IsWindow(adapter->hwnd()));
  EXPECT_FALSE(destroyed);
  busy = false;
  HWND hwnd = adapter->hwnd();
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(adapter->alive());
}

TEST_F(Win32Window, MinimumSizeFollowsTheRootsConstraints) {
  MINMAXINFO info{};
  SendMessageW(adapter->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  float min_w = adapter->window().constraints(Orientation::Horizontal).min * adapter->scale_factor();
  EXPECT_GE(info.ptMinTrackSize.x, static_cast<LONG>(min_w));
  ASSERT_TRUE(adapter->hide());
  EXPECT_FALSE(IsWindowVisible(adapter->hwnd()));
  ASSERT_TRUE(adapter->show_off_screen());
  RECT r;
  GetWindowRect(adapter->hwnd(), &r);
  EXPECT_GE(r.left, GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN));
}

TEST_F(Win32Window, FollowsDpiChangesAndTheTitle) {
  RECT r;
  GetWindowRect(adapter->hwnd(), &r);
  SendMessageW(adapter->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(adapter->scale_factor(), 1.5f);
  sample->heading_text.set("Renamed");
  pump_for(20ms);
  wchar_t title[64] = {};
  GetWindowTextW(adapter->hwnd(), title, 64);
  EXPECT_STREQ(title, L"Renamed");
}

// The thread's DPI awareness before the window is made: V2 where Windows has it; where it
// refuses V2 (Windows 10 before 1703), per-monitor V1, and the window scales itself all the same.
std::vector<DPI_AWARENESS_CONTEXT> asked_awareness;
bool refuse_v2 = false;

DPI_AWARENESS_CONTEXT WINAPI set_awareness_before_1703(DPI_AWARENESS_CONTEXT context) {
  asked_awareness.push_back(context);
  if (refuse_v2 && context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) return nullptr;
  return ::SetThreadDpiAwarenessContext(context);
}

// The windows whose frame was asked to scale, and whether each was being made then (no window
// procedure but the class's has seen it yet: its adapter is not set).
struct ScalingAsked {
  HWND hwnd;
  bool while_made;
};
std::vector<ScalingAsked> scaling_asked;

BOOL WINAPI record_non_client_scaling(HWND hwnd) {
  scaling_asked.push_back({hwnd, ::GetWindowLongPtrW(hwnd, GWLP_USERDATA) == 0});
  return ::EnableNonClientDpiScaling(hwnd);
}

TEST(Win32Dpi, TheWindowIsPerMonitorAwareWithOrWithoutV2AndFollowsDpiChanges) {
  const struct {
    bool refuse_v2;
    std::vector<DPI_AWARENESS_CONTEXT> asked;
    DPI_AWARENESS_CONTEXT window;
    bool frame_scaling_asked;  // V2 scales the frame by itself
  } cases[] = {
      {false,
       {DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2},
       DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2,
       false},
      {true,
       {DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE},
       DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE,
       true},
  };
  const DPI_AWARENESS_CONTEXT before = ::GetThreadDpiAwarenessContext();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refuse_v2 ? "V2 refused" : "V2 taken");
    if (!c.refuse_v2 && !::IsValidDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
      std::cout << "This system refuses V2, as Wine 8 does: only the road without it runs.\n";
      continue;
    }
    asked_awareness.clear();
    scaling_asked.clear();
    refuse_v2 = c.refuse_v2;
    Win32WindowOptions options{"DPI awareness"};
    options.set_thread_dpi_awareness = &set_awareness_before_1703;
    options.enable_non_client_dpi_scaling = &record_non_client_scaling;
    auto made = Win32WindowAdapter::create(demo::SampleWindow::create(), options);
    ASSERT_TRUE(made) << made.error().message;
    const HWND hwnd = (*made)->hwnd();
    EXPECT_EQ(asked_awareness, c.asked);
    // Under V1 Windows scales the frame only of a window that asks while it is being made.
    if (c.frame_scaling_asked) {
      ASSERT_EQ(scaling_asked.size(), 1u);
      EXPECT_EQ(scaling_asked[0].hwnd, hwnd);
      EXPECT_TRUE(scaling_asked[0].while_made);
    } else {
      EXPECT_TRUE(scaling_asked.empty());
    }
    EXPECT_TRUE(::AreDpiAwarenessContextsEqual(::GetWindowDpiAwarenessContext(hwnd), c.window));
    EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(::GetWindowDpiAwarenessContext(hwnd)),
              DPI_AWARENESS_PER_MONITOR_AWARE);
    // Moved to a monitor at 150 %: the scale follows and the window takes the rectangle offered.
    RECT offered{40, 30, 40 + 900, 30 + 700};
    ::SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&offered));
    EXPECT_EQ((*made)->scale_factor(), 1.5f);
    RECT now{};
    ::GetWindowRect(hwnd, &now);
    EXPECT_TRUE(::EqualRect(&now, &offered))
        << now.left << "," << now.top << " " << now.right - now.left << "x" << now.bottom - now.top;
    ::DestroyWindow(hwnd);
  }
  refuse_v2 = false;
  ::SetThreadDpiAwarenessContext(before);
}

// Windows asks a V2 window for its size at a new DPI before it moves there: the client keeps
// its logical size at the new scale, whatever size linear scaling of the window would give.
TEST_F(Win32Window, AtAnotherDpiTheClientKeepsItsLogicalSize) {
  if (scale_factor_from_environment()) GTEST_SKIP() << "the scale factor is fixed by the environment";
  adapter->use_own_caption({32, 92}, std::nullopt, nullptr);
  const float width = std::round(adapter->window().width()) + 20,
              height = std::round(adapter->window().height()) + 10;
  adapter->set_size(width, height);
  for (const UINT dpi : {192u, 144u, 96u}) {
    SCOPED_TRACE(dpi);
    SIZE size{};
    ASSERT_TRUE(SendMessageW(adapter->hwnd(), WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&size)));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
    // Its own caption: no caption and no top border.
    // Rounded up, as the window rounds its logical size into pixels.
    EXPECT_EQ(size.cx - (frame.right - frame.left),
              static_cast<LONG>(std::ceil(width * dpi / 96.0f - 1e-3f)));
    EXPECT_EQ(size.cy - frame.bottom, static_cast<LONG>(std::ceil(height * dpi / 96.0f - 1e-3f)));
  }
}

// A fixed scale factor of 1.5 and per-monitor V1: the frame the adapter counts with is the one
// DefWindowProc gives the window, so the client area is the size asked for, with the system
// caption and with its own.
TEST(Win32Dpi, TheFrameIsDefWindowProcsAtAFixedScaleUnderV1) {
  EventLoop loop;
  Win32EventLoopBackend backend{loop};
  const DPI_AWARENESS_CONTEXT before = ::GetThreadDpiAwarenessContext();
  refuse_v2 = true;
  _putenv_s("RAMDISK_SCALE_FACTOR", "1.5");
  Win32WindowOptions options{"Fixed scale"};
  options.set_thread_dpi_awareness = &set_awareness_before_1703;
  auto made = Win32WindowAdapter::create(demo::SampleWindow::create(), options);
  _putenv_s("RAMDISK_SCALE_FACTOR", "");
  refuse_v2 = false;
  ASSERT_TRUE(made) << made.error().message;
  const std::shared_ptr<Win32WindowAdapter> adapter = *made;
  ASSERT_EQ(adapter->scale_factor(), 1.5f);
  const auto borders = [&] {
    RECT outer{}, client{};
    GetWindowRect(adapter->hwnd(), &outer);
    GetClientRect(adapter->hwnd(), &client);
    return SIZE{(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
  };
  for (const bool own_caption : {false, true}) {
    SCOPED_TRACE(own_caption ? "its own caption" : "the system caption");
    if (own_caption) adapter->use_own_caption({32, 92}, 1.5f, nullptr);
    const float width = std::round(adapter->window().width()) + 20,
                height = std::round(adapter->window().height()) + 10;
    adapter->set_size(width, height);
    RECT client{};
    GetClientRect(adapter->hwnd(), &client);
    EXPECT_EQ(client.right, static_cast<LONG>(std::ceil(width * 1.5f - 1e-3f)));
    EXPECT_EQ(client.bottom, static_cast<LONG>(std::ceil(height * 1.5f - 1e-3f)));
    MINMAXINFO info{};
    SendMessageW(adapter->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    const float min_w = adapter->window().constraints(Orientation::Horizontal).min * 1.5f;
    const float min_h = adapter->window().constraints(Orientation::Vertical).min * 1.5f;
    EXPECT_EQ(info.ptMinTrackSize.x, static_cast<LONG>(std::ceil(min_w)) + borders().cx);
    EXPECT_EQ(info.ptMinTrackSize.y, static_cast<LONG>(std::ceil(min_h)) + borders().cy);
  }
  ::DestroyWindow(adapter->hwnd());
  ::SetThreadDpiAwarenessContext(before);
}

// A window made without a Maximize button: neither a double-click on its caption, nor the
// system menu (Alt+Space, then X), nor the command itself maximizes it, and the menu offers
// no Maximize.
TEST(Win32Frame, WithoutAMaximizeButtonNothingMaximizesIt) {
  EventLoop loop;
  Win32EventLoopBackend backend{loop};
  Win32WindowOptions options{"No maximize", WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX};
  auto made = Win32WindowAdapter::create(demo::SampleWindow::create(), options);
  ASSERT_TRUE(made) << made.error().message;
  const std::shared_ptr<Win32WindowAdapter> adapter = *made;
  const HWND hwnd = adapter->hwnd();
  ASSERT_TRUE(adapter->show());
  SetForegroundWindow(hwnd);
  adapter->use_own_caption({32, 92}, std::nullopt, nullptr);
  RECT before{};
  GetWindowRect(hwnd, &before);
  EXPECT_EQ(GetMenuState(GetSystemMenu(hwnd, FALSE), SC_MAXIMIZE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_NE(GetMenuState(GetSystemMenu(hwnd, FALSE), SC_SIZE, MF_BYCOMMAND), static_cast<UINT>(-1));

  const auto expect_as_before = [&](const char* what) {
    RECT now{};
    GetWindowRect(hwnd, &now);
    EXPECT_FALSE(IsZoomed(hwnd)) << what;
    EXPECT_TRUE(EqualRect(&now, &before))
        << what << ": " << now.right - now.left << "x" << now.bottom - now.top;
  };
  POINT caption{100, 16};
  ClientToScreen(hwnd, &caption);
  SendMessageW(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(caption.x, caption.y));
  expect_as_before("a double-click on the caption");
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  expect_as_before("the command");
  // The system menu runs its own loop, which takes the keys waiting in the queue; when X chose
  // nothing, the first Escape closes the menu and the second ends the menu mode.
  PostMessageW(hwnd, WM_SYSCHAR, L' ', KF_ALTDOWN << 16);
  PostMessageW(hwnd, WM_CHAR, L'x', 0);
  PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  bool posted_seen = false;
  PostMessageW(hwnd, WM_NULL, 0, 0);
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!posted_seen && std::chrono::steady_clock::now() < end) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    posted_seen = msg.message == WM_NULL && msg.hwnd == hwnd;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_TRUE(posted_seen);
  expect_as_before("Alt+Space, then X");
  // Another program may maximize any window; this one goes back to its size.
  ShowWindow(hwnd, SW_MAXIMIZE);
  const auto restored_by = std::chrono::steady_clock::now() + 60s;
  while (IsZoomed(hwnd) && std::chrono::steady_clock::now() < restored_by) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  expect_as_before("ShowWindow with SW_MAXIMIZE");
  ::DestroyWindow(hwnd);
}

// A root whose minimum is larger than the screen (large text on a small one): the minimum track
// size stops at the work area, so the window can be given a size that lies on the screen.
TEST(Win32Scale, TheMinimumSizeStopsAtTheWorkArea) {
  EventLoop loop;
  Win32EventLoopBackend backend{loop};
  _putenv_s("RAMDISK_SCALE_FACTOR", "40");
  auto made = Win32WindowAdapter::create(demo::SampleWindow::create());
  _putenv_s("RAMDISK_SCALE_FACTOR", "");
  ASSERT_TRUE(made);
  const std::shared_ptr<Win32WindowAdapter> adapter = *made;
  const float s = adapter->scale_factor();
  MONITORINFO monitor{sizeof monitor};
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(adapter->hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
  const LONG work_width = monitor.rcWork.right - monitor.rcWork.left,
             work_height = monitor.rcWork.bottom - monitor.rcWork.top;
  ASSERT_GT(adapter->window().constraints(Orientation::Horizontal).min * s, work_width);
  ASSERT_GT(adapter->window().constraints(Orientation::Vertical).min * s, work_height);
  MINMAXINFO info{};
  SendMessageW(adapter->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, work_width);
  EXPECT_EQ(info.ptMinTrackSize.y, work_height);
  SetWindowPos(adapter->hwnd(), nullptr, monitor.rcWork.left, monitor.rcWork.top, work_width, work_height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  RECT r{};
  GetWindowRect(adapter->hwnd(), &r);
  EXPECT_EQ(r.right - r.left, work_width);
  EXPECT_EQ(r.bottom - r.top, work_height);
  DestroyWindow(adapter->hwnd());
}

TEST_F(Win32Window, ClosuresFromAWorkerReachTheRunningMessageLoopInOrder) {
  std::vector<int> seen;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(EventLoop::post_to_main([&seen, i] { seen.push_back(i); }));
    // The last one changes the window, as a job's result would, and ends the loop.
    ASSERT_TRUE(EventLoop::post_to_main([this] {
      sample->heading_text.set("Finished");
      loop.quit();
    }));
  });
  loop.run();
  worker.join();
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(sample->heading_text.get().view(), "Finished");
}

TEST_F(Win32Window, PopUpOwnedByTheWindowShowsWithoutTakingTheFocus) {
  auto popup = Win32WindowAdapter::create(
      demo::SampleWindow::create(), {"", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, adapter->hwnd()});
  ASSERT_TRUE(popup);
  EXPECT_EQ(GetWindow((*popup)->hwnd(), GW_OWNER), adapter->hwnd());
  (*popup)->set_position(40, 60);
  ASSERT_TRUE((*popup)->show_without_activation());
  pump_until([&] { return (*popup)->frames() > 0; });
  RECT r;
  GetWindowRect((*popup)->hwnd(), &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 60);
  EXPECT_TRUE(IsWindowVisible((*popup)->hwnd()));
  EXPECT_NE(GetActiveWindow(), (*popup)->hwnd());
  DestroyWindow((*popup)->hwnd());
}

TEST(Win32Scale, TheEnvironmentVariableSetsTheScaleFactor) {
  _putenv_s("RAMDISK_SCALE_FACTOR", "2");
  auto made = Win32WindowAdapter::create(demo::SampleWindow::create());
  _putenv_s("RAMDISK_SCALE_FACTOR", "");
  ASSERT_TRUE(made);
  EXPECT_EQ((*made)->scale_factor(), 2.0f);
  RECT client;
  GetClientRect((*made)->hwnd(), &client);
  EXPECT_EQ(client.right, (*made)->window().physical_width());
  EXPECT_EQ(client.right, static_cast<LONG>((*made)->window().width() * 2));
}

// ---- The native frame ----

TEST_F(Win32Window, TheOwnCaptionReachesTheTopAndAnswersHitTests) {
  RECT before{}, outer{}, window_before{};
  GetClientRect(adapter->hwnd(), &before);
  GetWindowRect(adapter->hwnd(), &window_before);
  int shown = 0;
  adapter->use_own_caption({32, 92}, 1.0f, [&] { ++shown; });
  // The system caption is client area now, and the window lost its height: the client area
  // keeps the size it had, from the window's top edge down to its bottom border.
  GetClientRect(adapter->hwnd(), &outer);
  EXPECT_EQ(outer.right, before.right);
  EXPECT_EQ(outer.bottom, before.bottom);
  RECT window{};
  GetWindowRect(adapter->hwnd(), &window);
  POINT origin{0, 0};
  ClientToScreen(adapter->hwnd(), &origin);
  EXPECT_EQ(origin.y, window.top);
  EXPECT_EQ(window.top, window_before.top);
  EXPECT_LT(window.bottom - window.top, window_before.bottom - window_before.top);
  // Sizes asked for afterwards are client sizes in the window's own frame too.
  adapter->set_client_size(before.right + 20, before.bottom + 10);
  GetClientRect(adapter->hwnd(), &outer);
  EXPECT_EQ(outer.right, before.right + 20);
  EXPECT_EQ(outer.bottom, before.bottom + 10);
  MINMAXINFO info{};
  SendMessageW(adapter->hwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  GetWindowRect(adapter->hwnd(), &window);
  const float min_h = adapter->window().constraints(Orientation::Vertical).min * adapter->scale_factor();
  EXPECT_EQ(info.ptMinTrackSize.y - static_cast<LONG>(std::ceil(min_h)),
            (window.bottom - window.top) - outer.bottom);
  auto hit = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(adapter->hwnd(), &p);
    return SendMessageW(adapter->hwnd(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  };
  const int band = GetSystemMetricsForDpi(SM_CYFRAME, adapter->dpi()) +
                   GetSystemMetricsForDpi(SM_CXPADDEDBORDER, adapter->dpi());
  const int right = outer.right;
  EXPECT_EQ(hit(2 * band + 10, band / 2), HTTOP);
  EXPECT_EQ(hit(1, band / 2), HTTOPLEFT);
  EXPECT_EQ(hit(right - 1, band / 2), HTTOPRIGHT);
  EXPECT_EQ(hit(100, band + 2), HTCAPTION);
  EXPECT_EQ(hit(right - 50, band + 2), HTCLIENT);  // a caption button
  EXPECT_EQ(hit(100, 40), HTCLIENT);

  // Restoring from minimized tells the window it is shown again.
  pump_for(50ms);
  const int before_restore = shown;
  ShowWindow(adapter->hwnd(), SW_MINIMIZE);
  pump_for(50ms);
  ShowWindow(adapter->hwnd(), SW_RESTORE);
  EXPECT_TRUE(pump_until([&] { return shown > before_restore; }));
}

TEST_F(Win32Window, FitsIntoTheMonitorWithoutShrinking) {
  RECT client{};
  GetClientRect(adapter->hwnd(), &client);
  adapter->fit_in_monitor(10, 10);
  RECT same{};
  GetClientRect(adapter->hwnd(), &same);
  EXPECT_EQ(same.right, client.right);
  EXPECT_EQ(same.bottom, client.bottom);
  const float s = adapter->scale_factor();
  adapter->fit_in_monitor(client.right / s + 40, client.bottom / s + 30);
  GetClientRect(adapter->hwnd(), &same);
  EXPECT_EQ(same.right, client.right + static_cast<LONG>(40 * s));
  EXPECT_EQ(same.bottom, client.bottom + static_cast<LONG>(30 * s));
  // More than the screen holds: the work area less the frame, inside the work area.
  adapter->fit_in_monitor(100000, 100000);
  RECT outer{};
  GetWindowRect(adapter->hwnd(), &outer);
  MONITORINFO monitor{sizeof monitor};
  GetMonitorInfoW(MonitorFromWindow(adapter->hwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_EQ(outer.left, monitor.rcWork.left);
  EXPECT_EQ(outer.right, monitor.rcWork.right);
  EXPECT_EQ(outer.top, monitor.rcWork.top);
  EXPECT_EQ(outer.bottom, monitor.rcWork.bottom);
}

TEST_F(Win32Window, CloakIconsAndDarkTitleBarDoNotDisturbTheWindow) {
  adapter->set_cloaked(true);
  adapter->set_dark_title_bar(true);
  adapter->set_icons(1);  // a test program has no icon resource: skipped
  adapter->set_cloaked(false);
  EXPECT_TRUE(IsWindowVisible(adapter->hwnd()));
  EXPECT_EQ(SendMessageW(adapter->hwnd(), WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(Win32Window, DisablingTheWindowHidesItsTooltipAndTellsTheListeners) {
  int told = 0;
  native_tooltips::add_listener(adapter->hwnd(), [&] { ++told; });
  SetForegroundWindow(adapter->hwnd());
  pump_for(50ms);
  POINT inside{20, 20};
  ClientToScreen(adapter->hwnd(), &inside);
  SetCursorPos(inside.x, inside.y);
  native_tooltips::show(adapter->hwnd(), "A tip", 0, 0, 200, 100, adapter->scale_factor(), false);
  HWND tip = FindWindowW(TOOLTIPS_CLASSW, nullptr);
  EXPECT_NE(tip, nullptr);
  EnableWindow(adapter->hwnd(), FALSE);
  EXPECT_TRUE(pump_until([&] { return told > 0; }));
  EnableWindow(adapter->hwnd(), TRUE);
  EXPECT_EQ(native_tooltips::hide(), std::nullopt);  // hidden already
  // A menu loop does the same.
  const int before = told;
  SendMessageW(adapter->hwnd(), WM_ENTERMENULOOP, FALSE, 0);
  EXPECT_TRUE(pump_until([&] { return told > before; }));
}

}  // namespace
}  // namespace qv::toolkit
