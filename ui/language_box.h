#pragma once
// The language chooser of the button bar: the closed field, the list it opens upwards in a
// pop-up window, and the list's rows, each language in its own font.

#include <memory>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/model.h"
#include "toolkit/scroll_view.h"
#include "toolkit/window.h"
#include "ui/page_area.h"
#include "ui/theme.h"

namespace qv::ui {

class LanguagePopup;

// The closed field, 170 x 36: the current language's native name and a chevron. Nodes: 0 the
// field's layer, 1 the frame, 2 the current value, 3 the icon box, 4 the focus area, 5 the
// pointer area, 6 the chevron.
class LanguageComboBox final : public PlacedComponent {
 public:
  toolkit::OpacityLayerItem layer;
  toolkit::BorderedRectangleItem frame;
  toolkit::TextItem value;
  toolkit::EmptyItem icon_box;
  toolkit::KeyFocusAreaItem focus;
  toolkit::PointerAreaItem pointer;
  toolkit::ImageItem chevron;

  toolkit::Property<toolkit::ModelRc<LanguageRow>> model;
  toolkit::Property<int> current_index{0};
  toolkit::Property<toolkit::SharedString> current_value;
  toolkit::Callback<void(int)> selected;
  // Invoked by the accessibility actions Default and Expand; both open the list.
  toolkit::Callback<void()> activated, expanded;

  static constexpr float WIDTH = 170, HEIGHT = 36, ROW = 32, LIST_PADDING = 4, LIST_MAX_HEIGHT = 272,
                         LIST_GAP = 4, ICON = 11;

  void init();
  int row_count() const;
  // The display font of a row: its own family, else the theme's.
  toolkit::SharedString font_of(int row) const;
  // Selects a row: nothing for an index outside the rows or equal to the current one.
  void select(int index);
  void open_list();
  void close_list();
  const std::shared_ptr<LanguagePopup>& list() const { return list_; }
  // The list's height for a number of rows.
  static float list_height(int rows);
  // Its own width, or less where the bar has less room for it.
  float shown_width() const;

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, toolkit::AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;

 private:
  std::shared_ptr<toolkit::Window> main_window() const;
  toolkit::EventResult key(const toolkit::KeyEvent& event);

  std::shared_ptr<LanguagePopup> list_;
  std::shared_ptr<toolkit::WindowAdapter> list_window_;
};

// One language of the open list. Nodes: 0 the row, 1 the current mark, 2 the native name, 3 the
// pointer area.
class LanguagePopupItem final : public toolkit::RepeatedComponent<LanguageRow> {
 public:
  toolkit::BorderedRectangleItem row;
  toolkit::BorderedRectangleItem mark;
  toolkit::TextItem name;
  toolkit::PointerAreaItem pointer;
  LanguagePopup* list = nullptr;

  void init(const std::shared_ptr<Theme>& theme);
  bool is_current() const;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, toolkit::AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;
};

// The open list, in a pop-up window of its own. Nodes: 0 the window, 1 the focus area, 2 the
// container, 3 the shadow's root, 4 the frame, 5 the shadow's rings (dynamic 1), 6 the frame's
// clip, 7 the viewport, 8 and 9 the scroll bars, 10 the column, 11 the wheel's pointer area,
// 12 the rows (dynamic 0), 13 to 24 and 25 to 36 the bars' parts.
class LanguagePopup final : public toolkit::Component {
 public:
  toolkit::WindowItem window;
  toolkit::KeyFocusAreaItem focus;
  toolkit::BorderedRectangleItem container;
  toolkit::BorderedRectangleItem shadow_root;
  toolkit::BorderedRectangleItem frame;
  toolkit::ClipAreaItem clip;
  toolkit::ScrollView scroll;
  toolkit::EmptyItem column;
  toolkit::PointerAreaItem wheel;
  toolkit::RepeatedChildren<LanguagePopupItem, LanguageRow> rows;
  // The rings of the list's shadow come with the shared soft shadow; the pop-up window ends at
  // the list's edge, so no ring would show outside it.
  toolkit::ConditionalChild<toolkit::Component> shadow_layers;
  std::weak_ptr<LanguageComboBox> field;

  toolkit::Property<float> width{LanguageComboBox::WIDTH}, height{0.0f};

  static std::shared_ptr<LanguagePopup> create(LanguageComboBox& field);
  float content_height() const;
  // Keeps the current row in view after the arrow keys moved it.
  void keep_current_in_view();
  toolkit::EventResult key(const toolkit::KeyEvent& event);
  toolkit::EventResult wheel_step(const toolkit::PointerEvent& event);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 2; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
};

}  // namespace qv::ui
