#pragma once
// A setup window on the headless adapter, with an event loop on a clock the test moves.

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/event_loop.h"
#include "toolkit/headless_window.h"
#include "toolkit/translation.h"
#include "ui/setup_window.h"

namespace qv::ui::testing {

class SetupWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit::current_translation_index().set(0);
    ui_language().set_index(0);
    auto made = new_setup_window([this](std::shared_ptr<toolkit::Component> root) {
      adapter = std::make_shared<toolkit::HeadlessWindowAdapter>(width, height, scale);
      adapter->set_component(std::move(root));
      return Result<std::shared_ptr<toolkit::WindowAdapter>>(adapter);
    });
    ASSERT_TRUE(made.has_value());
    w = *made;
    w->this_version.set("1.3.1");
    w->resize_window.set_handler([this](float width_, float height_) {
      resizes.push_back({width_, height_});
    });
    settle();
  }
  void TearDown() override {
    if (w) w->drop_window();
    w.reset();
    adapter.reset();
    toolkit::current_translation_index().set(0);
    ui_language().set_index(0);
    // As the window started: English, in the first family there is.
    toolkit::default_fonts().set_language({});
    toolkit::default_fonts().set_default_family({});
  }
  // One turn of the loop and a frame: change handlers, timers and the children are up to date.
  void settle() {
    loop.process_due();
    adapter->render_frame();
    loop.process_due();
  }
  void advance(int ms) {
    clock->advance(toolkit::Duration{ms});
    settle();
  }
  // The bar's buttons present, left to right, with their texts.
  std::vector<std::string> bar_texts() {
    std::vector<std::string> out;
    for (std::size_t k = 0; k < BAR_BUTTON_COUNT; ++k)
      if (auto& b = w->button(static_cast<BarButton>(k))) out.push_back(b->text.get().str());
    return out;
  }
  // The centre of an item in window coordinates.
  toolkit::ItemRect rect_of(std::shared_ptr<toolkit::Component> component, std::uint32_t node) {
    auto r = adapter->window().item_rect(toolkit::ItemWeak{component, node});
    return r ? *r : toolkit::ItemRect{-1, -1, 0, 0};
  }

  float width = 560, height = 420, scale = 1;
  std::shared_ptr<toolkit::ManualClock> clock = std::make_shared<toolkit::ManualClock>();
  toolkit::EventLoop loop{clock};
  std::shared_ptr<toolkit::HeadlessWindowAdapter> adapter;
  std::shared_ptr<SetupWindow> w;
  struct Size {
    float width, height;
  };
  std::vector<Size> resizes;
};

}  // namespace qv::ui::testing
