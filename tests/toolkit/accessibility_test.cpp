/*
 * Runs the accessibility layer on headless windows, without a screen reader. Snapshots turn the
 * component tree into a flat list of accessible nodes, whose keys then serve to run actions and
 * move the focus. A watch compares such states and passes on the differences once change handlers
 * are flushed, so each watch test changes something, flushes and only then looks at the collected
 * changes. A small hand-written scene supplies a child that can vanish and a clip area that can
 * shrink.
 */
#include "toolkit/accessibility.h"

#include <gtest/gtest.h>

#include "toolkit/headless_window.h"
#include "tools/snapshot/sample_window.h"

namespace qv::toolkit {
namespace {

using Kind = AccessibilityChange::Kind;

// A window whose only child is a conditional panel: a check box (node 1 of the panel) holding
// a key focus area, inside a clip area that is narrower than it.
class Panel final : public Component {
 public:
  RectangleItem box;
  KeyFocusAreaItem focus;
  Property<bool> checked{false};
  Property<SharedString> label{SharedString("Keep")};
  // Index 0 is the box and 1 the focus area inside it, in the order of items; the overrides below
  // rely on these numbers.
  static constexpr TreeNode nodes[] = {TreeNode::item(true, 1, 1, 0, 0), TreeNode::item(false, 0, 2, 0, 1)};
  static constexpr TreeItemEntry items[] = {
      {ItemKind::Rectangle, &item_of<Panel, &Panel::box>},
      {ItemKind::KeyFocusArea, &item_of<Panel, &Panel::focus>},
  };
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  // Positions are relative to the parent, so the focus area at 0, 0 covers the whole box.
  ItemRect item_geometry(std::uint32_t i) override {
    return i == 0 ? ItemRect{10, 20, 100, 30} : ItemRect{0, 0, 100, 30};
  }
  AccessibleRole accessible_role(std::uint32_t i) const override {
    return i == 0 ? AccessibleRole::Checkbox : AccessibleRole::None;
  }
  // False means that the item has no text of this kind, and out is then left alone.
  bool accessible_text(std::uint32_t i, AccessibleTextKind kind, std::string& out) override {
    if (i != 0) return false;
    if (kind == AccessibleTextKind::Label)
      out = label.get().str();
    else if (kind == AccessibleTextKind::Checked)
      out = checked.get() ? "true" : "false";
    else
      return false;
    return true;
  }
  // A set of bits, one for each action; the focus area offers none.
  std::uint32_t supported_accessibility_actions(std::uint32_t i) const override {
    return i == 0 ? action_bit(AccessibilityAction::Default) : 0;
  }
  void accessibility_action(std::uint32_t i, AccessibilityAction a) override {
    if (i == 0 && a == AccessibilityAction::Default) checked.set(!checked.get_untracked());
  }
};

class Scene final : public Component {
 public:
  WindowItem window;
  ClipAreaItem clip;
  ConditionalChild<Panel> panel;
  // The window holds the clip area, which holds dynamic child 0, the panel. That child has no
  // entry in items and is reached through dynamic_holder.
  static constexpr TreeNode nodes[] = {TreeNode::item(false, 1, 1, 0, 0), TreeNode::item(false, 1, 2, 0, 1),
                                       TreeNode::dynamic(0, 1)};
  static constexpr TreeItemEntry items[] = {
      {ItemKind::Window, &item_of<Scene, &Scene::window>},
      {ItemKind::ClipArea, &item_of<Scene, &Scene::clip>},
  };
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  std::uint32_t dynamic_count() const override { return 1; }
  DynamicHolder* dynamic_holder(std::uint32_t d) override { return d == 0 ? &panel : nullptr; }
  ItemRect item_geometry(std::uint32_t i) override {
    if (i == 0) return {0, 0, 400, 300};
    if (i == 1) return {0, 0, clip_width, 300};
    return {};
  }
  // A plain member, not a Property, so the test takes a new snapshot after changing it.
  float clip_width = 400;
  static std::shared_ptr<Scene> make() {
    auto globals = std::make_shared<WindowGlobals>();
    // The factory keeps its own reference to the globals, as it can run long after make() returns,
    // again for every panel shown anew.
    return make_component<Scene>(globals, [globals](Scene& s) {
      s.panel.condition.set(true);
      s.panel.set_factory([globals] { return make_component<Panel>(globals, [](Panel&) {}); });
    });
  }
};

TEST(AccessibilitySnapshot, ExposesTheAccessibleNodesWithTheirTextsAndNesting) {
  HeadlessWindowAdapter adapter(300, 200);
  auto sample = demo::SampleWindow::create();
  sample->body_text.set(SharedString("Body"));
  adapter.set_component(sample);
  AccessibilitySnapshot s = accessibility_snapshot(adapter.window());
  ASSERT_EQ(s.nodes.size(), 3u);
  EXPECT_EQ(s.nodes[0].role, AccessibleRole::Text);
  EXPECT_EQ(s.nodes[0].label, "Quolix toolkit");
  EXPECT_EQ(s.nodes[1].role, AccessibleRole::Button);
  EXPECT_EQ(s.nodes[1].label, "Press me");
  EXPECT_TRUE(s.nodes[1].supports(AccessibilityAction::Default));
  EXPECT_FALSE(s.nodes[1].supports(AccessibilityAction::Expand));
  EXPECT_EQ(s.nodes[2].label, "Body");
  // A parent of -1 marks a node with no accessible node above it.
  for (const AccessibleNode& n : s.nodes) EXPECT_EQ(n.parent, -1);
  // The key focus area inside the button box makes the button focusable.
  EXPECT_TRUE(s.nodes[1].focusable);
  EXPECT_FALSE(s.nodes[0].focusable);
  // One unit in from the button's top left corner must hit the button, index 1 in the list.
  EXPECT_EQ(s.node_at(s.nodes[1].bounds.x + 1, s.nodes[1].bounds.y + 1), 1);

  EXPECT_TRUE(run_accessibility_action(adapter.window(), s.nodes[1].key, AccessibilityAction::Default));
  EXPECT_EQ(sample->clicks.get(), 1);
  // Text has no default action, and the made-up key below belongs to no node; both are refused.
  EXPECT_FALSE(run_accessibility_action(adapter.window(), s.nodes[0].key, AccessibilityAction::Default));
  EXPECT_FALSE(run_accessibility_action(adapter.window(), {12345, 1}, AccessibilityAction::Default));

  EXPECT_TRUE(focus_accessible_node(adapter.window(), s.nodes[1].key));
  // The snapshot s keeps the state from when it was taken, so the focus shows only in a new one.
  EXPECT_EQ(accessibility_snapshot(adapter.window()).focused(), 1);
  EXPECT_FALSE(focus_accessible_node(adapter.window(), s.nodes[0].key));
}

TEST(AccessibilitySnapshot, AbsentChildrenAreNotThereAndClippedNodesAreOffscreen) {
  HeadlessWindowAdapter adapter(400, 300);
  auto scene = Scene::make();
  adapter.set_component(scene);
  AccessibilitySnapshot s = accessibility_snapshot(adapter.window());
  // Only the check box counts: the window, the clip area and the focus area add no nodes.
  ASSERT_EQ(s.nodes.size(), 1u);
  EXPECT_EQ(s.nodes[0].bounds, (ItemRect{10, 20, 100, 30}));
  // The box spans 10 to 110 across, inside the clip width of 400. At a width of 5 it would start
  // beyond the edge.
  EXPECT_FALSE(s.nodes[0].offscreen);
  scene->clip_width = 5;  // the panel lies right of the clip area now
  EXPECT_TRUE(accessibility_snapshot(adapter.window()).nodes[0].offscreen);
  scene->panel.condition.set(false);
  EXPECT_TRUE(accessibility_snapshot(adapter.window()).nodes.empty());
}

TEST(AccessibilityWatch, ReportsTextFocusAndStructureChangesAfterTheTurn) {
  HeadlessWindowAdapter adapter(400, 300);
  auto scene = Scene::make();
  adapter.set_component(scene);
  std::vector<AccessibilityChange> seen;
  // The callback writes to seen, which is declared first and so outlives the watch.
  AccessibilityWatch watch(adapter.window(), [&](const AccessibilitySnapshot&, const auto& changes) {
    seen.insert(seen.end(), changes.begin(), changes.end());
  });
  // The watch already holds a first snapshot, against which the next changes are compared.
  const AccessibleKey key = watch.last().nodes.at(0).key;

  scene->panel.instance()->checked.set(true);
  scene->panel.instance()->label.set(SharedString("Keep it"));
  EXPECT_TRUE(watch.pending());
  EXPECT_TRUE(seen.empty());  // nothing before the turn ends
  flush_change_handlers();
  ASSERT_EQ(seen.size(), 2u);
  // The label comes first although checked was set first: the reports do not follow the order of
  // the sets.
  EXPECT_EQ(seen[0].kind, Kind::Label);
  EXPECT_EQ(seen[0].before, "Keep");
  EXPECT_EQ(seen[0].after, "Keep it");
  EXPECT_EQ(seen[1].kind, Kind::Checked);
  EXPECT_EQ(seen[1].key, key);
  EXPECT_EQ(seen[1].after, "true");

  seen.clear();
  EXPECT_TRUE(focus_accessible_node(adapter.window(), key));
  flush_change_handlers();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, Kind::Focus);

  seen.clear();
  // The focused box goes away with its panel, yet one structure change is all that is reported,
  // with no focus change beside it.
  scene->panel.condition.set(false);
  flush_change_handlers();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, Kind::Structure);
  EXPECT_TRUE(watch.last().nodes.empty());

  // A value that changes and changes back within one turn reports nothing.
  seen.clear();
  // Showing the panel again is a structure change of its own. It is flushed and dropped first, so
  // that seen holds only what the two label changes cause. The new panel starts with the label
  // "Keep".
  scene->panel.condition.set(true);
  flush_change_handlers();
  seen.clear();
  scene->panel.instance()->label.set(SharedString("Other"));
  scene->panel.instance()->label.set(SharedString("Keep"));
  flush_change_handlers();
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace qv::toolkit
