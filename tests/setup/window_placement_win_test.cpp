// The window's first placement on monitors of other DPIs than the one it was made on (Wine has
// one DPI for all monitors: the monitors here are the test's own answers).
#include <gtest/gtest.h>

#include "setup/window/window_placement.h"
#include "system/languages.h"
#include "toolkit/event_loop.h"

namespace qv {
namespace {

struct FakeMonitor {
  RECT area, work;
  UINT dpi;
};
// The primary monitor at 96 DPI, and a second one right of it at 192.
const FakeMonitor MONITORS[] = {
    {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96},
    {{1920, 0, 1920 + 3840, 2160}, {1920, 0, 1920 + 3840, 2080}, 192},
};
std::size_t under_cursor = 0;

HMONITOR WINAPI fake_monitor_from_point(POINT, DWORD) {
  return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(under_cursor + 1));
}
const FakeMonitor& fake(HMONITOR monitor) { return MONITORS[reinterpret_cast<std::uintptr_t>(monitor) - 1]; }
BOOL WINAPI fake_monitor_info(HMONITOR monitor, LPMONITORINFO info) {
  info->rcMonitor = fake(monitor).area;
  info->rcWork = fake(monitor).work;
  info->dwFlags = &fake(monitor) == &MONITORS[0] ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}
UINT fake_monitor_dpi(HMONITOR monitor) { return fake(monitor).dpi; }

struct Placed {
  SIZE client;  // on the monitor under the cursor, once the window is there
  WindowSetUp setup;
};

// A new window made on the primary monitor, placed for the monitor under the cursor, then moved
// there as Windows moves it: the size of the window at the new DPI is what the window answers,
// or by default the window's size scaled linearly.
Placed place_on(std::size_t monitor) {
  toolkit::EventLoop loop;
  toolkit::Win32EventLoopBackend backend{loop};
  std::shared_ptr<toolkit::Win32WindowAdapter> adapter;
  auto made = ui::new_setup_window(
      [&](std::shared_ptr<toolkit::Component> root) -> Result<std::shared_ptr<toolkit::WindowAdapter>> {
        auto created = toolkit::Win32WindowAdapter::create(std::move(root), {"Placement"});
        if (!created) return forward(created);
        adapter = *created;
        return std::shared_ptr<toolkit::WindowAdapter>(adapter);
      });
  EXPECT_TRUE(made) << made.error().message;
  if (!made) return {};
  const std::shared_ptr<ui::SetupWindow> w = *made;
  w->this_version.set("1.3.1");
  under_cursor = monitor;
  const WindowSetUp setup =
      place_window(*w, *adapter, {&fake_monitor_from_point, &fake_monitor_info, &fake_monitor_dpi});
  const HWND hwnd = adapter->hwnd();
  const UINT made_at = ::GetDpiForWindow(hwnd), target = MONITORS[monitor].dpi;
  RECT outer{}, client{};
  ::GetWindowRect(hwnd, &outer);
  ::GetClientRect(hwnd, &client);
  Placed placed{{client.right, client.bottom}, setup};
  if (target != made_at) {
    const SIZE linear{MulDiv(outer.right - outer.left, static_cast<int>(target), static_cast<int>(made_at)),
                      MulDiv(outer.bottom - outer.top, static_cast<int>(target), static_cast<int>(made_at))};
    SIZE size = linear;
    if (!::SendMessageW(hwnd, WM_GETDPISCALEDSIZE, target, reinterpret_cast<LPARAM>(&size))) size = linear;
    RECT frame{0, 0, 0, 0};
    ::AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE)), target);
    placed.client = {size.cx - (frame.right - frame.left), size.cy - (frame.bottom - frame.top)};
  }
  ::DestroyWindow(hwnd);
  w->drop_window();
  return placed;
}

TEST(WindowPlacement, OnAMonitorOfTwiceTheDpiTheWindowIsTwiceAsLarge) {
  if (fixed_scale_factor()) GTEST_SKIP() << "the scale factor is fixed by the environment";
  ASSERT_EQ(::GetDpiForSystem(), 96u) << "the window is made on the primary monitor at 96 DPI";
  const Placed first = place_on(0);
  const Placed second = place_on(1);
  EXPECT_EQ(first.client.cx, 560);
  EXPECT_EQ(second.client.cx, 2 * first.client.cx);
  EXPECT_LE(std::abs(second.client.cy - 2 * first.client.cy), 1)
      << second.client.cy << " against " << first.client.cy;
  // Centred in the second monitor's work area, for the frame it has there.
  RECT frame{0, 0, 100, 100};
  ::AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, 192);
  const RECT& work = MONITORS[1].work;
  EXPECT_EQ(second.setup.x,
            work.left + (work.right - work.left - (frame.right - frame.left - 100) - second.client.cx) / 2);
  EXPECT_GE(second.setup.y, work.top);
}

}  // namespace
}  // namespace qv
