#pragma once
// The window's push button (a pill 32 high with a label and an optional icon) and the seven
// buttons of the button bar as trees of their own.

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/layout.h"
#include "ui/rows.h"
#include "ui/theme.h"

namespace qv::ui {

inline constexpr float BUTTON_HEIGHT = 32;
inline constexpr float BUTTON_RADIUS = 16;
inline constexpr float BUTTON_CONTENT_PADDING = 28;  // 14 on each side
inline constexpr float BUTTON_ICON_SIZE = 13;
inline constexpr float BUTTON_ICON_SPACING = 7;
inline constexpr float DISABLED_OPACITY = 0.45f;

// The four looks' colours for one state of a button.
struct ButtonColors {
  Color background, border, label, icon;
  friend bool operator==(const ButtonColors&, const ButtonColors&) = default;
};
struct ButtonState {
  bool primary = false, destructive = false, hovered = false, pressed = false;
};
ButtonColors button_colors(const Theme& theme, ButtonState state);

class ActionButton;

// The icon before a button's label, a tree of two nodes: 0 the box, 1 the image.
class ButtonIcon final : public toolkit::Component {
 public:
  toolkit::EmptyItem box;
  toolkit::ImageItem image;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
};

// Which bar button a tree is; the order is the bar's, left to right, and the root's dynamic
// indices 4 to 10.
enum class BarButton : std::uint8_t {
  Options = 0,
  Remove,
  LeadingCancel,
  Back,
  Primary,
  TrailingCancel,
  Close,
};
inline constexpr std::size_t BAR_BUTTON_COUNT = 7;
std::string_view bar_button_name(BarButton which);  // "OptionsButton", ...

// A bar button's tree. Nodes: 0 opacity layer, 1 face, 2 focus area, 3 the icon (dynamic 0),
// 4 label, 5 pointer area, 6 focus clip, 7 ring frame, 8 focus ring.
class ActionButton final : public toolkit::Component {
 public:
  toolkit::OpacityLayerItem layer;
  toolkit::BorderedRectangleItem face;
  FocusFrame focus;
  toolkit::PlainTextItem label;
  toolkit::PointerAreaItem pointer;
  toolkit::ConditionalChild<ButtonIcon> icon_child;

  toolkit::Property<toolkit::SharedString> text;
  toolkit::Property<toolkit::Image> icon;
  toolkit::Property<bool> enabled{true};
  toolkit::Property<bool> primary{false};
  toolkit::Property<bool> destructive{false};
  toolkit::Callback<void()> clicked;

  BarButton which = BarButton::Options;
  // Where the parent placed the button: (x, y) of its root and its width.
  std::function<toolkit::ItemRect()> placement;

  toolkit::Property<bool> hovered, pressed;
  toolkit::Property<toolkit::LayoutConstraints> row_h, row_v;
  toolkit::Property<std::vector<toolkit::CellPlacement>> row;
  toolkit::Property<float> width{0.0f};

  // Makes a bar button under `parent` at `parent_node`; `setup` sets its properties.
  static std::shared_ptr<ActionButton> create(const std::shared_ptr<toolkit::Component>& parent,
                                              std::uint32_t parent_node, BarButton which,
                                              const std::function<void(ActionButton&)>& setup);
  // A button of a page (not of the bar).
  static std::shared_ptr<ActionButton> create(const std::shared_ptr<toolkit::Component>& parent,
                                              std::uint32_t parent_node,
                                              const std::function<void(ActionButton&)>& setup) {
    return create(parent, parent_node, BarButton::Options, setup);
  }
  void activate();
  ButtonColors current_colors() const;

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 1; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, toolkit::AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;

 private:
  void init();
};

}  // namespace qv::ui
