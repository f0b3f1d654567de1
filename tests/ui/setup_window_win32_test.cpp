// The root in a real window (under Wine and Xvfb in the Windows build).

#include <windows.h>

#include <windowsx.h>

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

#include "toolkit/event_loop.h"
#include "toolkit/win32_window.h"
#include "ui/setup_window.h"

namespace qv::ui {
namespace {

using namespace std::chrono_literals;
using toolkit::Duration;

class SetupWindowWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = new_setup_window(
        [this](std::shared_ptr<toolkit::Component> root) -> Result<std::shared_ptr<toolkit::WindowAdapter>> {
          auto created = toolkit::Win32WindowAdapter::create(std::move(root), {"Quolix RamDisk Setup"});
          if (!created) return forward(created);
          adapter = *created;
          return adapter;
        });
    ASSERT_TRUE(made) << made.error().message;
    w = *made;
    w->this_version.set("1.3.1");
    w->minimize_window.set_handler([this] { (void)adapter->minimize(); });
    w->request_close.set_handler([this] { ++close_requests; });
    w->tooltips()->show_tooltip.set_handler(
        [this](toolkit::SharedString text, float, float, float, float) { tooltips.push_back(text.str()); });
    ASSERT_TRUE(adapter->show());
    SetForegroundWindow(adapter->hwnd());
    pump_until([&] { return adapter->frames() > 0; });
  }
  void TearDown() override {
    if (adapter && adapter->alive()) DestroyWindow(adapter->hwnd());
    if (w) w->drop_window();
  }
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
  LPARAM point_of(std::uint32_t node) {
    auto rect = adapter->window().item_rect({w, node});
    EXPECT_TRUE(rect);
    const float s = adapter->scale_factor();
    return MAKELPARAM(static_cast<int>((rect->x + rect->width / 2) * s),
                      static_cast<int>((rect->y + rect->height / 2) * s));
  }
  void click(std::uint32_t node) {
    const LPARAM at = point_of(node);
    PostMessageW(adapter->hwnd(), WM_MOUSEMOVE, 0, at);
    PostMessageW(adapter->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(adapter->hwnd(), WM_LBUTTONUP, 0, at);
  }

  toolkit::EventLoop loop;
  toolkit::Win32EventLoopBackend backend{loop};
  std::shared_ptr<toolkit::Win32WindowAdapter> adapter;
  std::shared_ptr<SetupWindow> w;
  int close_requests = 0;
  std::vector<std::string> tooltips;
};

TEST_F(SetupWindowWin32, ShowsAtItsPreferredSize) {
  RECT client;
  GetClientRect(adapter->hwnd(), &client);
  const float s = adapter->scale_factor();
  EXPECT_EQ(client.right, static_cast<LONG>(560 * s));
  EXPECT_EQ(client.bottom, static_cast<LONG>(360 * s));
  EXPECT_NE(w->button(BarButton::Primary), nullptr);
}

TEST_F(SetupWindowWin32, CaptionButtonsMinimiseAndAskToClose) {
  click(15);
  EXPECT_TRUE(pump_until([&] { return close_requests == 1; }));
  EXPECT_TRUE(adapter->alive());  // asking is all the button does
  click(13);
  EXPECT_TRUE(pump_until([&] { return IsIconic(adapter->hwnd()) != 0; }));
}

TEST_F(SetupWindowWin32, TheMinimizeTooltipComesAfterHovering) {
  // The real cursor goes there too, or the window hears at once that the pointer left.
  const LPARAM at = point_of(13);
  POINT screen{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  ClientToScreen(adapter->hwnd(), &screen);
  SetCursorPos(screen.x, screen.y);
  PostMessageW(adapter->hwnd(), WM_MOUSEMOVE, 0, at);
  pump_for(300ms);
  EXPECT_TRUE(tooltips.empty());
  EXPECT_TRUE(pump_until([&] { return !tooltips.empty(); }));
  ASSERT_FALSE(tooltips.empty());
  EXPECT_EQ(tooltips.front(), "Minimize");
}

TEST_F(SetupWindowWin32, TheLogosFollowADpiChange) {
  if (toolkit::scale_factor_from_environment())
    GTEST_SKIP() << "the scale factor is fixed by the environment";
  RECT r;
  GetWindowRect(adapter->hwnd(), &r);
  SendMessageW(adapter->hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&r));
  EXPECT_TRUE(pump_until([&] { return w->title_bar.logo.source.get().natural_width() == 24; }));
  EXPECT_EQ(w->header.product_icon.source.get().natural_width(), 96);
}

TEST_F(SetupWindowWin32, TheLanguageListIsAPopUpWindowAboveTheField) {
  w->languages.set(language_rows({}));
  w->choose_language.set_handler([this](int index) { w->language_index.set(index); });
  auto& box = w->language_box.instance();
  ASSERT_TRUE(box);
  auto field = adapter->window().item_rect({box, 0});
  ASSERT_TRUE(field);
  const float s = adapter->scale_factor();
  const LPARAM at = MAKELPARAM(static_cast<int>((field->x + 20) * s), static_cast<int>((field->y + 10) * s));
  PostMessageW(adapter->hwnd(), WM_MOUSEMOVE, 0, at);
  PostMessageW(adapter->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(adapter->hwnd(), WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(pump_until([&] { return box->list() && GetActiveWindow() != adapter->hwnd(); }));
  HWND list = GetActiveWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(GetWindow(list, GW_OWNER), adapter->hwnd());
  // 170 x 272, its bottom 4 above the field.
  RECT r, main;
  GetWindowRect(list, &r);
  GetWindowRect(adapter->hwnd(), &main);
  POINT field_top{static_cast<LONG>(field->x * s), static_cast<LONG>(field->y * s)};
  ClientToScreen(adapter->hwnd(), &field_top);
  EXPECT_EQ(r.right - r.left, static_cast<LONG>(std::lround(170 * s)));
  EXPECT_EQ(r.bottom - r.top, static_cast<LONG>(std::lround(272 * s)));
  EXPECT_EQ(r.left, field_top.x);
  EXPECT_EQ(r.bottom, field_top.y - static_cast<LONG>(std::lround(4 * s)));
  // Its keys: Down chooses the next language at once, Escape closes it.
  PostMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(pump_until([&] { return w->language_index.get() == 1; }));
  PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(pump_until([&] { return !box->list() && !IsWindow(list); }));
  EXPECT_EQ(w->language_index.get(), 1);
}

}  // namespace
}  // namespace qv::ui
