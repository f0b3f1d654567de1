/*
 * Drives the toolkit's keyboard focus, pointer, scrolling, accessibility, close request and scale
 * factor code without a window on screen. A test builds a component, hands it to the headless
 * adapter and sends it events; the outcome is read back from item properties, handler logs and
 * return values. Two of the components are written by hand as a node array and an item array that
 * refer to each other by index, so an item's number has to agree between the arrays, item_geometry
 * and the tests. State carries over from step to step within a test, so the order of calls
 * matters.
 */
#include <gtest/gtest.h>

#include "toolkit/headless_window.h"
#include "tools/snapshot/sample_window.h"

namespace qv::toolkit {
namespace {

// Four key focus areas in a row: 1 and 2 are tab stops, 3 is disabled, 4 takes focus only by
// a click; 5 is a tab stop nested in 1 (so keys bubble from 5 to 1).
class FocusScene final : public Component {
 public:
  WindowItem window;
  KeyFocusAreaItem a, b, c, d, inner;
  // Both handlers write here before they decide, so rejected keys are logged too and the order
  // shows the way a key went.
  std::vector<std::string> log;
  // After the flag come the child count, the first child's index, the parent's index and the
  // item's index. Node 0 has 4 children from index 1 on, and node 1 has one child at 5. Children
  // of one parent must stand next to each other, so the nested area comes last.
  static constexpr TreeNode nodes[] = {
      TreeNode::item(false, 4, 1, 0, 0), TreeNode::item(false, 1, 5, 0, 1), TreeNode::item(false, 0, 6, 0, 2),
      TreeNode::item(false, 0, 6, 0, 3), TreeNode::item(false, 0, 6, 0, 4), TreeNode::item(false, 0, 6, 1, 5),
  };
  static constexpr TreeItemEntry items[] = {
      {ItemKind::Window, &item_of<FocusScene, &FocusScene::window>},
      {ItemKind::KeyFocusArea, &item_of<FocusScene, &FocusScene::a>},
      {ItemKind::KeyFocusArea, &item_of<FocusScene, &FocusScene::b>},
      {ItemKind::KeyFocusArea, &item_of<FocusScene, &FocusScene::c>},
      {ItemKind::KeyFocusArea, &item_of<FocusScene, &FocusScene::d>},
      {ItemKind::KeyFocusArea, &item_of<FocusScene, &FocusScene::inner>},
  };
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  // Positions are relative to the parent. Areas 1 to 4 are 100 wide side by side: index 4 gives x
  // = (4 - 1) * 100 = 300. The nested area covers only the top left 50 x 50 of its parent.
  ItemRect item_geometry(std::uint32_t i) override {
    if (i == 0) return {0, 0, 400, 100};
    if (i == 5) return {0, 0, 50, 50};
    return {static_cast<float>(i - 1) * 100, 0, 100, 100};
  }
  static std::shared_ptr<FocusScene> make() {
    // The handlers hold a plain reference to the scene. They are stored in its own items, so a
    // shared pointer here would make the scene own itself and never be freed.
    return make_component<FocusScene>(std::make_shared<WindowGlobals>(), [](FocusScene& s) {
      s.c.enabled.set(false);
      s.d.focus_on_tab_navigation.set(false);
      s.a.focus_on_click.set(false);
      s.inner.key_pressed.set_handler([&s](const KeyEvent& e) {
        s.log.push_back("inner " + e.text);
        return e.text == "x" ? EventResult::Accept : EventResult::Reject;
      });
      s.a.key_pressed.set_handler([&s](const KeyEvent& e) {
        s.log.push_back("a " + e.text);
        return e.text == "y" ? EventResult::Accept : EventResult::Reject;
      });
    });
  }
};

TEST(Focus, TabAndShiftTabVisitTheTabStopsInTreeOrderAndWrap) {
  HeadlessWindowAdapter adapter(400, 100);
  auto scene = FocusScene::make();
  adapter.set_component(scene);
  // Turns the window's weak focus reference into the address of the scene's member, so that tests
  // can compare it with &scene->a and the like; null means nothing has focus.
  auto focused = [&]() -> KeyFocusAreaItem* {
    ItemWeak f = adapter.window().focus_item();
    if (f.empty()) return nullptr;
    return &scene->get_item_ref(f.node).as<KeyFocusAreaItem>();
  };
  EXPECT_EQ(focused(), nullptr);
  adapter.key(key::Tab);
  EXPECT_EQ(focused(), &scene->a);
  EXPECT_TRUE(scene->a.has_focus.get());
  adapter.key(key::Tab);
  EXPECT_EQ(focused(), &scene->inner);  // depth first: a's child before b
  EXPECT_FALSE(scene->a.has_focus.get());
  adapter.key(key::Tab);
  EXPECT_EQ(focused(), &scene->b);
  adapter.key(key::Tab);  // c is disabled, d is not a tab stop: wraps to a
  EXPECT_EQ(focused(), &scene->a);
  // Backwards from the first tab stop wraps to the last one, which is b, since d and c are passed
  // over in this direction too.
  adapter.key(key::Tab, {.shift = true});
  EXPECT_EQ(focused(), &scene->b);
  adapter.key(key::Backtab);
  EXPECT_EQ(focused(), &scene->inner);

  adapter.window().set_focus({scene, 4});  // programmatic focus
  EXPECT_EQ(focused(), &scene->d);
  adapter.click(350, 50);  // d again: nothing changes
  // At y = 80 the click lands below the nested area, which ends at 50, and so hits a itself.
  adapter.click(50, 80);   // a does not take focus from a click
  EXPECT_EQ(focused(), &scene->d);
  adapter.click(150, 50);
  EXPECT_EQ(focused(), &scene->b);
}

TEST(Focus, KeysBubbleUntilTakenAndReturnIsANewline) {
  HeadlessWindowAdapter adapter(400, 100);
  auto scene = FocusScene::make();
  adapter.set_component(scene);
  adapter.window().set_focus({scene, 5});
  // "x" stops at inner, "y" is rejected there and taken by a, and "z" is rejected by both, so
  // key() returns false for it alone.
  EXPECT_TRUE(adapter.key("x"));
  EXPECT_TRUE(adapter.key("y"));
  EXPECT_FALSE(adapter.key("z"));
  EXPECT_EQ(scene->log, (std::vector<std::string>{"inner x", "inner y", "a y", "inner z", "a z"}));
  scene->log.clear();
  adapter.key(key::Return);
  EXPECT_EQ(scene->log.front(), "inner \n");
}

TEST(Pointer, HoverPressAndClickReachTheButton) {
  HeadlessWindowAdapter adapter(360, 240);
  auto sample = demo::SampleWindow::create();
  sample->body_text.set("Some words that wrap over more than one line in a narrow window.");
  adapter.set_component(sample);
  adapter.render_frame();
  auto button = adapter.window().item_rect({sample, 5});
  ASSERT_TRUE(button);
  // The centre is worked out from the laid-out rectangle, so the test holds when the sample's
  // layout shifts, as long as the button stays item 5.
  float cx = button->x + button->width / 2, cy = button->y + button->height / 2;
  int callbacks = 0;
  sample->clicked.set_handler([&] { ++callbacks; });

  adapter.move_pointer(cx, cy);
  EXPECT_TRUE(sample->pointer.has_hover.get());
  // Press and release are sent separately because the release has to happen at another place than
  // the press.
  adapter.window().dispatch_pointer({PointerEvent::Kind::Press, cx, cy, PointerButton::Left});
  EXPECT_TRUE(sample->pointer.pressed.get());
  // Released outside: no click.
  adapter.window().dispatch_pointer({PointerEvent::Kind::Release, 1, 1, PointerButton::Left});
  EXPECT_FALSE(sample->pointer.pressed.get());
  EXPECT_FALSE(sample->pointer.has_hover.get());
  EXPECT_EQ(callbacks, 0);
  adapter.click(cx, cy);
  EXPECT_EQ(callbacks, 1);
  // Both counters stand at 1 after one complete click, so the press released outside counted in
  // neither.
  EXPECT_EQ(sample->clicks.get(), 1);
  adapter.leave();
  EXPECT_FALSE(sample->pointer.has_hover.get());
  // Disabled: neither hover nor click.
  sample->pointer.enabled.set(false);
  adapter.click(cx, cy);
  EXPECT_FALSE(sample->pointer.has_hover.get());
  EXPECT_EQ(callbacks, 1);
}

// A viewport of 100 x 100 over content 300 high.
class ScrollScene final : public Component {
 public:
  WindowItem window;
  ScrollViewportItem view;
  RectangleItem content;
  static constexpr TreeNode nodes[] = {TreeNode::item(false, 1, 1, 0, 0), TreeNode::item(false, 1, 2, 0, 1),
                                       TreeNode::item(false, 0, 3, 1, 2)};
  static constexpr TreeItemEntry items[] = {
      {ItemKind::Window, &item_of<ScrollScene, &ScrollScene::window>},
      {ItemKind::ScrollViewport, &item_of<ScrollScene, &ScrollScene::view>},
      {ItemKind::Rectangle, &item_of<ScrollScene, &ScrollScene::content>}};
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  // The content's rectangle is relative to the viewport, which itself starts at (50, 50) in the
  // window.
  ItemRect item_geometry(std::uint32_t i) override {
    if (i == 0) return {0, 0, 200, 200};
    if (i == 1) return {50, 50, 100, 100};
    return {0, 0, 100, 300};
  }
};

TEST(Pointer, WheelScrollsTheViewportWithinItsContent) {
  HeadlessWindowAdapter adapter(200, 200);
  auto scene = make_component<ScrollScene>(std::make_shared<WindowGlobals>(), [](ScrollScene& s) {
    // These are the dimensions of the scrolled content, not of the visible part. With 300 of
    // content in 100 of view, viewport_y can run from 100 - 300 = -200 to 0.
    s.view.viewport_width.set(100);
    s.view.viewport_height.set(300);
  });
  adapter.set_component(scene);
  adapter.wheel(10, 10, 50);  // outside the viewport
  EXPECT_EQ(scene->view.viewport_y.get(), 0);
  // A positive wheel distance makes viewport_y smaller: 0 - 150 = -150. The next turn would reach
  // -300 and stops at -200; turning back by 500 would reach 300 and stops at 0.
  adapter.wheel(100, 100, 150);
  EXPECT_EQ(scene->view.viewport_y.get(), -150);
  adapter.wheel(100, 100, 150);  // no further than the content's end
  EXPECT_EQ(scene->view.viewport_y.get(), -200);
  adapter.wheel(100, 100, -500);
  EXPECT_EQ(scene->view.viewport_y.get(), 0);
  // The content moves with the viewport; outside the viewport nothing of it is hit.
  scene->view.viewport_y.set(-100);
  auto rect = adapter.window().item_rect({scene, 2});
  ASSERT_TRUE(rect);
  // The viewport's own y of 50 plus the scroll offset of -100 puts the content's top at -50.
  EXPECT_EQ(rect->y, -50);
  // The content now spans y from -50 to 250, so (100, 40) lies within its rectangle; it is not hit
  // because the viewport starts only at y = 50.
  EXPECT_TRUE(adapter.window().items_at(100, 40).size() == 1);  // the window only
}

TEST(Accessibility, ElementsWithRolesTextsAndActions) {
  HeadlessWindowAdapter adapter(360, 240);
  auto sample = demo::SampleWindow::create();
  sample->body_text.set("Body");
  adapter.set_component(sample);
  auto elements = adapter.window().accessible_elements();
  ASSERT_EQ(elements.size(), 3u);  // heading, button, body
  EXPECT_EQ(elements[0].role, AccessibleRole::Text);
  EXPECT_EQ(elements[0].label, "Quolix toolkit");
  EXPECT_EQ(elements[1].role, AccessibleRole::Button);
  EXPECT_EQ(elements[1].label, "Press me");
  EXPECT_FALSE(elements[1].checked.has_value());
  // Compared for equality, so the button must offer the default action and no other; that is why
  // Expand is refused below.
  EXPECT_EQ(elements[1].actions, action_bit(AccessibilityAction::Default));
  EXPECT_EQ(elements[2].label, "Body");
  EXPECT_EQ(elements[1].parent, -1);
  EXPECT_TRUE(adapter.window().accessibility_action(elements[1].item, AccessibilityAction::Default));
  EXPECT_EQ(sample->clicks.get(), 1);
  EXPECT_FALSE(adapter.window().accessibility_action(elements[1].item, AccessibilityAction::Expand));
  EXPECT_FALSE(adapter.window().accessibility_action(elements[0].item, AccessibilityAction::Default));
  EXPECT_EQ(sample->clicks.get(), 1);
}

TEST(Window, CloseRequestMayBeRefused) {
  HeadlessWindowAdapter adapter(100, 100);
  adapter.set_component(demo::SampleWindow::create());
  EXPECT_TRUE(adapter.window().request_close());
  bool busy = true;
  // The handler's result decides: true lets the window close, false refuses. It reads busy by
  // reference, so the change below takes effect without setting a new handler.
  adapter.window().close_requested.set_handler([&] { return !busy; });
  EXPECT_FALSE(adapter.window().request_close());
  busy = false;
  EXPECT_TRUE(adapter.window().request_close());
}

TEST(Window, ScaleFactorFromTheEnvironment) {
  struct Case {
    const char* value = nullptr;
    std::optional<float> expected;
  };
  // The whole text has to be a finite number above zero: "1.5x" is turned down rather than read as
  // 1.5. The accepted values are exact as floats, so comparing for equality is sound.
  const Case cases[] = {{"1.5", 1.5f},         {"2", 2.0f},          {"", std::nullopt},
                        {"abc", std::nullopt}, {"0", std::nullopt},  {"1.5x", std::nullopt},
                        {"100", 100.0f},       {"-1", std::nullopt}, {"inf", std::nullopt}};
  for (const Case& c : cases) {
#ifdef _WIN32
    _putenv_s("RAMDISK_SCALE_FACTOR", c.value);
#else
    setenv("RAMDISK_SCALE_FACTOR", c.value, 1);
#endif
    EXPECT_EQ(scale_factor_from_environment(), c.expected) << c.value;
  }
#ifdef _WIN32
  // The environment belongs to the whole process, so the variable is cleared here, or tests that
  // run later would see the last case's value.
  _putenv_s("RAMDISK_SCALE_FACTOR", "");
#else
  unsetenv("RAMDISK_SCALE_FACTOR");
#endif
  EXPECT_EQ(scale_factor_from_environment(), std::nullopt);
}

}  // namespace
}  // namespace qv::toolkit
