/*
 * Builds a push button as a component tree whose look, layout and input are property bindings.
 * Hover, press, and the enabled, primary and destructive flags feed button_colors, and its result
 * colours the face, label and icon. Layout runs one way: row_h and row_v measure the content,
 * width takes the parent's placement or the measured width, and row places icon and label inside
 * that width. Pointer clicks, clicks from the focus frame and the default accessibility action all
 * end in activate(). The icon is a child component that reads its position back from the button's
 * row.
 */
#include "ui/button_bar.h"

#include <algorithm>
#include <array>

#include "common/fill.h"

namespace qv::ui {

using namespace toolkit;

ButtonColors button_colors(const Theme& theme, ButtonState s) {
  const Color accent = theme.accent.get(), error = theme.error.get();
  const Color base = s.destructive ? error : accent;
  ButtonColors c;
  if (s.primary) {
    // Pressed wins over hovered here and darkens by 0.15 even when the pointer is no longer over
    // the button.
    c.background = darkened(base, s.pressed ? 0.15f : s.hovered ? 0.07f : 0.0f);
    c.border = s.hovered ? with_alpha(base, 0.35f) : colors::transparent;
    c.label = colors::white;
    c.icon = colors::white;
    return c;
  }
  const Color rest = theme.subtle_overlay.get();
  // Without primary, pressed counts only together with hovered; pressed alone leaves the resting
  // overlay.
  c.background = s.hovered ? with_alpha(base, s.pressed ? 0.24f : 0.13f) : rest;
  c.border = s.hovered ? with_alpha(base, 0.35f) : colors::transparent;
  if (s.destructive) {
    c.label = error;
    c.icon = s.hovered ? error : theme.secondary_text.get();
  } else {
    c.label = s.hovered ? accent : theme.text.get();
    c.icon = s.hovered ? accent : theme.secondary_text.get();
  }
  return c;
}

// The names must stay in the order of BarButton, because the enum value is the index. A value
// outside the enum's range makes at() throw instead of reading past the array.
std::string_view bar_button_name(BarButton which) {
  static constexpr std::array<std::string_view, BAR_BUTTON_COUNT> names{
      "OptionsButton", "RemoveButton",         "LeadingCancelButton", "BackButton",
      "PrimaryButton", "TrailingCancelButton", "CloseButton"};
  return names.at(static_cast<std::size_t>(which));
}

// ---- ButtonIcon ----

namespace {
// After the first flag, each entry gives the child count, the index of the first child, the parent
// and the slot in the item table.
constexpr TreeNode icon_nodes[] = {
    TreeNode::item(true, 1, 1, 0, 0),  // 0 box
    TreeNode::item(true, 0, 2, 0, 1),  // 1 image
};
constexpr TreeItemEntry icon_items[] = {
    {ItemKind::EmptyItem, &item_of<ButtonIcon, &ButtonIcon::box>},
    {ItemKind::Image, &item_of<ButtonIcon, &ButtonIcon::image>},
};
}  // namespace

std::span<const TreeNode> ButtonIcon::node_array() const { return icon_nodes; }
std::span<const TreeItemEntry> ButtonIcon::item_array() const { return icon_items; }
// The same answer serves both directions: 13 as minimum and preferred size, no upper bound and no
// stretch.
LayoutConstraints ButtonIcon::layout_constraints(Orientation) {
  return {FLT_MAX, 100, BUTTON_ICON_SIZE, 0, BUTTON_ICON_SIZE, 0};
}
// The box takes its place from slot 0 of the parent button's row, and is empty if the parent is
// not an ActionButton or the row has no cells. The image is centred in that box: with a box 13
// wide it sits at x 0 and y (32 - 13) / 2 = 9.5.
ItemRect ButtonIcon::item_geometry(std::uint32_t index) {
  auto button = std::dynamic_pointer_cast<ActionButton>(parent());
  if (index == 0) {
    if (!button) return {};
    const auto& row = button->row.get();
    return row.empty() ? ItemRect{} : ItemRect{row[0].position, 0, row[0].size, BUTTON_HEIGHT};
  }
  if (index == 1) {
    const float box_width = item_geometry(0).width;
    return {(box_width - BUTTON_ICON_SIZE) / 2, (BUTTON_HEIGHT - BUTTON_ICON_SIZE) / 2, BUTTON_ICON_SIZE,
            BUTTON_ICON_SIZE};
  }
  return {};
}
AccessibleRole ButtonIcon::accessible_role(std::uint32_t index) const {
  return index == 1 ? AccessibleRole::Image : AccessibleRole::None;
}

// ---- ActionButton ----

namespace {
// The focus items sit inside the button's FocusFrame member, so they get accessors of their own.
// The casts are unchecked, so this table may serve only ActionButton trees.
Item& focus_area(Component& c) { return static_cast<ActionButton&>(c).focus.area; }
Item& focus_clip(Component& c) { return static_cast<ActionButton&>(c).focus.clip; }
Item& ring_frame(Component& c) { return static_cast<ActionButton&>(c).focus.ring_frame; }
Item& ring(Component& c) { return static_cast<ActionButton&>(c).focus.ring; }

// Children of a node are stored side by side: the face has 4 starting at 2, which are nodes 2 to
// 5. Moving a node means updating child and parent indices here, the switch in item_geometry and
// the node number used for the icon's parent.
constexpr TreeNode button_nodes[] = {
    TreeNode::item(false, 1, 1, 0, 0),  // 0 opacity layer
    TreeNode::item(true, 4, 2, 0, 1),   // 1 face
    TreeNode::item(false, 1, 6, 1, 2),  // 2 focus area
    TreeNode::dynamic(0, 1),            // 3 icon
    TreeNode::item(true, 0, 6, 1, 3),   // 4 label
    TreeNode::item(false, 0, 6, 1, 4),  // 5 pointer area
    TreeNode::item(false, 1, 7, 2, 5),  // 6 focus clip
    TreeNode::item(false, 1, 8, 6, 6),  // 7 ring frame
    TreeNode::item(false, 0, 9, 7, 7),  // 8 focus ring
};
// The dynamic icon node has no entry, so from node 4 on the item slot is one less than the node
// index: the label is node 4 but item 3.
constexpr TreeItemEntry button_items[] = {
    {ItemKind::OpacityLayer, &item_of<ActionButton, &ActionButton::layer>},
    {ItemKind::BorderedRectangle, &item_of<ActionButton, &ActionButton::face>},
    {ItemKind::KeyFocusArea, &focus_area},
    {ItemKind::PlainText, &item_of<ActionButton, &ActionButton::label>},
    {ItemKind::PointerArea, &item_of<ActionButton, &ActionButton::pointer>},
    {ItemKind::ClipArea, &focus_clip},
    {ItemKind::EmptyItem, &ring_frame},
    {ItemKind::BorderedRectangle, &ring},
};
constexpr Animation FACE_ANIMATION{120, 0, Easing::linear()};
}  // namespace

std::span<const TreeNode> ActionButton::node_array() const { return button_nodes; }
std::span<const TreeItemEntry> ActionButton::item_array() const { return button_items; }

DynamicHolder* ActionButton::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index != 0) fatal(fill("invalid dyn_index {}", dynamic_index));
  return &icon_child;
}

// init runs before setup, so setup finds the default bindings in place and can assign which
// properties differ, as well as placement and clicked.
std::shared_ptr<ActionButton> ActionButton::create(const std::shared_ptr<Component>& parent,
                                                   std::uint32_t parent_node, BarButton which,
                                                   const std::function<void(ActionButton&)>& setup) {
  return make_component<ActionButton>(parent->globals(), [&](ActionButton& b) {
    b.set_parent(parent, parent_node);
    b.which = which;
    b.init();
    setup(b);
  });
}

// Without globals or a theme this returns value-initialised colours instead of failing, so the
// bindings can still be evaluated.
ButtonColors ActionButton::current_colors() const {
  auto theme = globals() ? globals()->global<Theme>() : nullptr;
  if (!theme) return {};
  return button_colors(*theme, {primary.get(), destructive.get(), hovered.get(), pressed.get()});
}

void ActionButton::init() {
  std::shared_ptr<Theme> theme = globals()->global<Theme>();
  // Hover is masked by enabled, so a disabled button never takes the hover colours.
  hovered.set_binding([this] { return pointer.has_hover.get() && enabled.get(); });
  pressed.set_binding([this] { return pointer.pressed.get(); });
  layer.opacity.set_binding([this] { return enabled.get() ? 1.0f : DISABLED_OPACITY; });
  face.border_radius.set(BUTTON_RADIUS);
  face.border_width.set_binding([this] { return primary.get() ? 0.0f : 1.0f; });
  // Only the face's background and border fade; label and icon colours switch at once.
  face.background.set_animated_binding([this] { return current_colors().background; },
                                       [] { return FACE_ANIMATION; });
  face.border_color.set_animated_binding([this] { return current_colors().border; },
                                         [] { return FACE_ANIMATION; });
  label.text.set_binding([this] { return text.get(); });
  label.font_size.set(13.5f);
  label.font_weight.set_binding([this] { return primary.get() ? 600 : 500; });
  label.color.set_binding([this] { return current_colors().label; });
  label.vertical_alignment.set(TextVerticalAlignment::Center);
  label.horizontal_alignment.set(TextHorizontalAlignment::Left);
  pointer.enabled.set_binding([this] { return enabled.get(); });
  pointer.clicked.set_handler([this] { activate(); });
  focus.init(theme);
  focus.enabled.set_binding([this] { return enabled.get(); });
  focus.radius.set(BUTTON_RADIUS);
  focus.clicked.set_handler([this] { activate(); });

  // An image with no natural width counts as no icon, and then no ButtonIcon is wanted.
  icon_child.condition.set_binding([this] { return icon.get().natural_width() != 0; });
  // The child's bindings capture the raw button pointer and not self. A shared pointer held there
  // would let the child keep alive the button that owns it.
  icon_child.set_factory([this] {
    auto self = self_rc();
    return make_component<ButtonIcon>(globals(), [&](ButtonIcon& i) {
      // This is node 3, the icon's dynamic node in button_nodes.
      i.set_parent(self, 1 + 2);
      i.image.source.set_binding([this] { return icon.get(); });
      i.image.colorize.set_binding([this] { return current_colors().icon; });
    });
  });

  // The range() call comes before instance(), and its result is dropped: it is there for its
  // effect on the conditional child. Keep that order in all three layout bindings. With an icon
  // and a label 60 wide the preferred width is 13 + 7 + 60 = 80.
  row_h.set_binding([this] {
    BoxLayoutCells cells;
    LayoutConstraints icon_cell = LayoutConstraints::fixed(BUTTON_ICON_SIZE);
    (void)icon_child.range();
    cells.add_optional(icon_child.instance() ? &icon_cell : nullptr);
    LayoutConstraints text_cell = measure_text(label, Orientation::Horizontal);
    // Lifting the label's maximum lets a parent make the button wider than its content.
    text_cell.max = FLT_MAX;
    cells.add(text_cell);
    return cells.info(BUTTON_ICON_SPACING, {});
  });
  row_v.set_binding([this] {
    BoxLayoutCells cells;
    LayoutConstraints icon_cell{FLT_MAX, 100, BUTTON_ICON_SIZE, 0, BUTTON_ICON_SIZE, 0};
    (void)icon_child.range();
    cells.add_optional(icon_child.instance() ? &icon_cell : nullptr);
    cells.add(measure_text(label, Orientation::Vertical));
    return cells.info_ortho({});
  });
  // Continuing the example, an unplaced button is 80 + 28 = 108 wide. row_h must not read width,
  // or the two bindings would depend on each other.
  width.set_binding(
      [this] { return placement ? placement().width : row_h.get().preferred + BUTTON_CONTENT_PADDING; });
  // The content is centred in the full width, which is what turns the padding into equal margins:
  // at 108 wide the icon starts at 14 and the label at 14 + 13 + 7 = 34.
  row.set_binding([this] {
    BoxLayoutCells cells;
    LayoutConstraints icon_cell = LayoutConstraints::fixed(BUTTON_ICON_SIZE);
    (void)icon_child.range();
    const bool has_icon = icon_child.instance() != nullptr;
    cells.add_optional(has_icon ? &icon_cell : nullptr);
    cells.add(measure_text(label, Orientation::Horizontal));
    auto placed = cells.solve({width.get(), BUTTON_ICON_SPACING, {}, LayoutAlignment::Center});
    // Slot 0 is the icon's group; slot 1 the label. The icon's own pair follows the slots.
    std::vector<CellPlacement> out;
    // The result has two entries with or without an icon, so the label is at index 1 for
    // item_geometry and a missing icon leaves an empty cell at index 0.
    out.push_back(has_icon && placed.size() > 2 ? placed[2] : CellPlacement{});
    out.push_back(placed.at(1));
    return out;
  });
}

// The check matters most for accessibility_action, which calls this without looking at enabled
// itself.
void ActionButton::activate() {
  if (!enabled.get_untracked()) return;
  clicked.call();
}

// Horizontally the minimum equals the preferred width, so the label is not asked to shrink.
// Vertically minimum and maximum are both 32, whatever the content measures.
LayoutConstraints ActionButton::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    const LayoutConstraints h = row_h.get();
    return {std::min(h.max, FLT_MAX),
            std::min(h.max_percent, 100.0f),
            h.preferred + BUTTON_CONTENT_PADDING,
            std::max(h.min_percent, 0.0f),
            h.preferred + BUTTON_CONTENT_PADDING,
            std::min(h.stretch, 1.0f)};
  }
  const LayoutConstraints v = row_v.get();
  return {BUTTON_HEIGHT,
          std::min(v.max_percent, 100.0f),
          BUTTON_HEIGHT,
          std::max(v.min_percent, 0.0f),
          std::max(v.preferred, 0.0f),
          std::min(v.stretch, 1.0f)};
}

// Only node 0 carries the position given by the parent; the rest are relative to it. The height is
// forced to 32 even if placement returns another one. The icon node falls to the default, since
// ButtonIcon answers for its own geometry.
ItemRect ActionButton::item_geometry(std::uint32_t index) {
  const float w = width.get();
  switch (index) {
    case 0: {
      ItemRect r = placement ? placement() : ItemRect{0, 0, w, BUTTON_HEIGHT};
      r.height = BUTTON_HEIGHT;
      return r;
    }
    case 1:
    case 2:
    case 5:
    case 7:
      return {0, 0, w, BUTTON_HEIGHT};
    case 4:
      return {row.get().at(1).position, 0, row.get().at(1).size, BUTTON_HEIGHT};
    case 6:
      return {0, 0, 0, 0};
    case 8:
      return FocusFrame::ring_rect(w, BUTTON_HEIGHT);
    default:
      return {};
  }
}

AccessibleRole ActionButton::accessible_role(std::uint32_t index) const {
  if (index == 1) return AccessibleRole::Button;
  if (index == 4) return AccessibleRole::Text;
  return AccessibleRole::None;
}

// Face and label report the same text, but only the face, which has the button role, reports
// whether it is enabled.
bool ActionButton::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if ((index == 1 || index == 4) && kind == AccessibleTextKind::Label) {
    result = text.get().str();
    return true;
  }
  if (index == 1 && kind == AccessibleTextKind::Enabled) {
    result = enabled.get() ? "true" : "false";
    return true;
  }
  return false;
}

void ActionButton::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  if (index == 1 && action == AccessibilityAction::Default) activate();
}

std::uint32_t ActionButton::supported_accessibility_actions(std::uint32_t index) const {
  return index == 1 ? action_bit(AccessibilityAction::Default) : 0;
}

}  // namespace qv::ui
