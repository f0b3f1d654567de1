/*
 * Defines a small component as two constant tables plus property bindings that feed each other.
 * The public text properties flow into the items' text, from there into cached text measurements,
 * and on into the solved column that item geometry is read from. A press of the button, a key or
 * an accessibility action all end in the same activation method. The item indexes are shared by
 * the tables, the geometry and the accessibility switches, so a change to the tree must be carried
 * through all of them.
 */
#include "tools/snapshot/sample_window.h"

#include "toolkit/text.h"

namespace qv::toolkit::demo {

namespace {
// The arguments after the flag are child count, index of the first child, parent index and index
// into the item table. Children of one node must be contiguous: the button box has 3 children from
// 4, so nodes 4, 5 and 6, and the face has 1 child at 7. The flag is true for exactly the nodes
// that have an accessible role below.
constexpr TreeNode nodes[] = {
    TreeNode::item(false, 3, 1, 0, 0),  // 0 window
    TreeNode::item(true, 0, 4, 0, 1),   // 1 heading
    TreeNode::item(true, 3, 4, 0, 2),   // 2 button box
    TreeNode::item(true, 0, 7, 0, 3),   // 3 body
    TreeNode::item(false, 1, 7, 2, 4),  // 4 face
    TreeNode::item(false, 0, 8, 2, 5),  // 5 pointer area
    TreeNode::item(false, 0, 8, 2, 6),  // 6 key focus area
    TreeNode::item(false, 0, 8, 4, 7),  // 7 label
};
// The order must match the last argument of each node, since that number selects the entry here.
constexpr TreeItemEntry items[] = {
    {ItemKind::Window, &item_of<SampleWindow, &SampleWindow::window>},
    {ItemKind::PlainText, &item_of<SampleWindow, &SampleWindow::heading>},
    {ItemKind::EmptyItem, &item_of<SampleWindow, &SampleWindow::button_box>},
    {ItemKind::Text, &item_of<SampleWindow, &SampleWindow::body>},
    {ItemKind::BorderedRectangle, &item_of<SampleWindow, &SampleWindow::face>},
    {ItemKind::PointerArea, &item_of<SampleWindow, &SampleWindow::pointer>},
    {ItemKind::KeyFocusArea, &item_of<SampleWindow, &SampleWindow::focus>},
    {ItemKind::PlainText, &item_of<SampleWindow, &SampleWindow::label>},
};
constexpr float PADDING = 20, SPACING = 12, BUTTON_HEIGHT = 32;

TextStyle style_of(TextProperties& t) {
  TextStyle s;
  s.size = t.font_size.get();
  // An unset weight, 0 or less, is measured as the regular weight 400.
  s.font.weight = t.font_weight.get() > 0 ? t.font_weight.get() : 400;
  return s;
}
}  // namespace

std::span<const TreeNode> SampleWindow::node_array() const { return nodes; }
std::span<const TreeItemEntry> SampleWindow::item_array() const { return items; }

std::shared_ptr<SampleWindow> SampleWindow::create(std::shared_ptr<WindowGlobals> globals) {
  if (!globals) globals = std::make_shared<WindowGlobals>();
  return make_component<SampleWindow>(std::move(globals), [](SampleWindow& w) { w.init(); });
}

void SampleWindow::init() {
  // Bindings reach the component through `this`: they live in it and end with it.
  window.title.set_binding([this] { return heading_text.get(); });
  window.background.set(Color::rgb(0xF5F5F7));
  window.width.set(360);
  window.height.set(240);
  heading.text.set_binding([this] { return heading_text.get(); });
  heading.font_size.set(18);
  heading.font_weight.set(600);
  heading.color.set(Color::rgb(0x1D1D1F));
  body.text.set_binding([this] { return body_text.get(); });
  body.font_size.set(13);
  body.color.set(Color::rgb(0x6E6E73));
  body.wrap.set(TextWrap::WordWrap);
  label.text.set_binding([this] { return button_text.get(); });
  label.font_size.set(13.5f);
  label.font_weight.set(500);
  label.color.set(Color::rgb(0x1D1D1F));
  label.vertical_alignment.set(TextVerticalAlignment::Center);
  label.horizontal_alignment.set(TextHorizontalAlignment::Center);
  face.border_radius.set(16);
  face.border_width.set(1);
  // Pressed is tested before hover, so it wins when both hold.
  face.background.set_animated_binding(
      [this] {
        if (pointer.pressed.get()) return Color::rgb(0xC8C8CC);
        return pointer.has_hover.get() ? Color::rgb(0xE4E4E8) : Color::rgb(0xFFFFFF);
      },
      [] {
        return Animation{120, 0, Easing::linear()};
      });
  face.border_color.set_binding(
      [this] { return focus.has_focus.get() ? Color::rgb(0x0A64D8) : Color::rgb(0x8E8E93); });
  // A click activates the button without giving it the keyboard focus, so the blue border is left
  // to focus gained in other ways.
  focus.focus_on_click.set(false);
  pointer.clicked.set_handler([this] { activate(); });
  focus.key_pressed.set_handler([this](const KeyEvent& e) {
    if (e.text == key::Return || e.text == key::Space) {
      activate();
      return EventResult::Accept;
    }
    // Other keys are rejected so that this button does not claim them.
    return EventResult::Reject;
  });

  // The shaper is looked up when a binding is evaluated, not while the bindings are being set up.
  auto shaper = [] -> TextShaper& { return default_shaper(); };
  heading_h_.set_binding([this, shaper] {
    return text_constraints(shaper(), heading.text.get().view(), style_of(heading), Orientation::Horizontal,
                            0, TextWrap::NoWrap);
  });
  heading_v_.set_binding([this, shaper] {
    return text_constraints(shaper(), heading.text.get().view(), style_of(heading), Orientation::Vertical, 0,
                            TextWrap::NoWrap);
  });
  label_h_.set_binding([this, shaper] {
    return text_constraints(shaper(), label.text.get().view(), style_of(label), Orientation::Horizontal, 0,
                            TextWrap::NoWrap);
  });
  body_height_.set_binding([this, shaper] {
    // Clamped because a window narrower than both paddings would give a negative width: 360 leaves
    // 320, but 30 would leave -10 and becomes 0.
    float width = std::max(0.0f, window.width.get() - 2 * PADDING);
    return shaper().height_for_width(body.text.get().view(), style_of(body), width, TextWrap::WordWrap);
  });
  column_.set_binding([this] {
    LayoutConstraints head = heading_v_.get();
    LayoutConstraints button = LayoutConstraints::fixed(BUTTON_HEIGHT);
    LayoutConstraints text{FLT_MAX, 100, body_height_.get(), 0, body_height_.get(), 1};
    // Cell order fixes the lookup in item_geometry: cells 0, 1 and 2 are items 1, 2 and 3.
    std::vector<LayoutConstraints> cells{head, button, text};
    return solve_box_layout({window.height.get(), SPACING, {PADDING, PADDING}, LayoutAlignment::Start},
                            cells);
  });
}

// The vertical cells repeat those of column_, so the two must change together, or the reported
// height no longer fits the solved layout. That height also depends on the current window width,
// through the wrapped body text.
LayoutConstraints SampleWindow::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    // With a heading minimum of 150 and a label minimum of 60, the wider is max(150, 88), and the
    // paddings make it 190. The preferred width then stays 360.
    float min = std::max(heading_h_.get().min, label_h_.get().min + 28) + 2 * PADDING;
    return {FLT_MAX, 100, min, 0, std::max(min, 360.0f), 1};
  }
  std::vector<LayoutConstraints> cells{
      heading_v_.get(), LayoutConstraints::fixed(BUTTON_HEIGHT),
      LayoutConstraints{FLT_MAX, 100, body_height_.get(), 0, body_height_.get(), 1}};
  return box_layout_info(cells, SPACING, {PADDING, PADDING});
}

ItemRect SampleWindow::item_geometry(std::uint32_t index) {
  const float w = window.width.get();
  auto column = [this](std::size_t i) { return column_.get().at(i); };
  // The 28 added to the label's width must match the one in layout_constraints, or the button
  // could outgrow the minimum width computed there.
  const float button_width = label_h_.get().preferred + 28;
  switch (index) {
    case 0:
      return {0, 0, w, window.height.get()};
    case 1:
      return {PADDING, column(0).position, w - 2 * PADDING, column(0).size};
    case 2:
      return {PADDING, column(1).position, button_width, BUTTON_HEIGHT};
    case 3:
      return {PADDING, column(2).position, w - 2 * PADDING, column(2).size};
    case 4:
    case 5:
    case 6:
    case 7:
      // Positions are relative to the parent, so the face, both input areas and the label all
      // cover the button box from its own origin.
      return {0, 0, button_width, BUTTON_HEIGHT};
    default:
      return {};
  }
}

AccessibleRole SampleWindow::accessible_role(std::uint32_t index) const {
  switch (index) {
    case 1:
    case 3:
      return AccessibleRole::Text;
    case 2:
      return AccessibleRole::Button;
    default:
      return AccessibleRole::None;
  }
}

bool SampleWindow::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  // On false, result is left untouched.
  if (kind != AccessibleTextKind::Label) return false;
  switch (index) {
    case 1:
      result = heading_text.get().str();
      return true;
    case 2:
      // The box speaks for the button; the label inside the face has no role, so the text is
      // exposed once.
      result = button_text.get().str();
      return true;
    case 3:
      result = body_text.get().str();
      return true;
    default:
      return false;
  }
}

void SampleWindow::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  // Must accept the same item and action that supported_accessibility_actions announces.
  if (index == 2 && action == AccessibilityAction::Default) activate();
}

std::uint32_t SampleWindow::supported_accessibility_actions(std::uint32_t index) const {
  return index == 2 ? action_bit(AccessibilityAction::Default) : 0;
}

void SampleWindow::activate() {
  // The count is raised before the callback runs, so a handler already sees the new value. The
  // untracked read keeps a caller's binding from depending on the property being written.
  clicks.set(clicks.get_untracked() + 1);
  clicked.call();
}

}  // namespace qv::toolkit::demo
