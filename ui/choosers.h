#pragma once
// The segmented chooser (a row of options on a track, one raised as selected) and its two uses:
// the appearance chooser of the start page and the shortcut scope chooser of the options page.

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/layout.h"
#include "toolkit/model.h"
#include "ui/page_area.h"
#include "ui/rows.h"
#include "ui/soft_shadow.h"
#include "ui/texts.h"

namespace qv::ui {

class ChooserSegment;

// Inlined into its user. Nodes, relative: 0 opacity layer, 1 track, 2 focus area, 3 the
// segments (repeated), 4 focus clip, 5 ring frame, 6 ring.
struct SegmentedChooser {
  toolkit::OpacityLayerItem layer;
  toolkit::BorderedRectangleItem track;
  FocusFrame focus;
  toolkit::RepeatedChildren<ChooserSegment, toolkit::SharedString> segments;

  toolkit::Property<toolkit::ModelRc<toolkit::SharedString>> options;
  toolkit::Property<int> current{0};
  toolkit::Callback<void(int)> selected;
  toolkit::Property<float> width{0.0f};
  // The segments' (x, width) over the track.
  toolkit::Property<std::vector<toolkit::CellPlacement>> row;

  static constexpr float HEIGHT = 32, SEGMENT_HEIGHT = 26, PADDING = 3, SPACING = 2;

  // `owner` holds the chooser; `first_node` is the node of its opacity layer there.
  void init(toolkit::Component& owner, std::uint32_t first_node);
  // A user's choice: the index becomes current, then `selected` hears of it.
  void choose(int index);
  int option_count() const;
  // Left and Right move the selection; a key that moves nothing goes on.
  toolkit::EventResult key(const toolkit::KeyEvent& event);
  // The segment row's constraints (the control's height is fixed at 32 by its users).
  toolkit::LayoutConstraints constraints(toolkit::Orientation orientation) const;
  // Geometry of relative node 0 to 6 for the control at `y` in its parent.
  toolkit::ItemRect geometry(std::uint32_t relative, float y) const;
  std::vector<toolkit::LayoutConstraints> segment_cells() const;
};

// One option of a segmented chooser. Nodes: 0 the segment, 1 the shadow's root, 2 the face,
// 3 the shadow's rings (repeated), 4 clip, 5 the text, 6 the pointer area.
class ChooserSegment final : public toolkit::RepeatedComponent<toolkit::SharedString> {
 public:
  toolkit::BorderedRectangleItem segment;
  SoftShadow shadow;
  toolkit::BorderedRectangleItem face;
  toolkit::ClipAreaItem clip;
  toolkit::PlainTextItem text;
  toolkit::PointerAreaItem pointer;
  SegmentedChooser* chooser = nullptr;

  bool is_selected() const;
  toolkit::LayoutConstraints constraints(toolkit::Orientation orientation);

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
};

// The shortcut scope: "For all users", "Only for me". Nodes: the chooser's 0 to 6.
class ScopeChooser final : public PlacedComponent {
 public:
  SegmentedChooser chooser;

  void init();
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 1; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
};

// The heading "Appearance" over the chooser "Like Windows", "Light", "Dark". Nodes: 0 the
// column, 1 the heading, 2 to 8 the chooser's 0 to 6.
class AppearanceChooser final : public PlacedComponent {
 public:
  toolkit::EmptyItem column;
  SectionHeading heading;
  SegmentedChooser chooser;

  static constexpr float SPACING = 6;

  void init();
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 1; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};

// The options of a chooser as a model of translated texts, looked up in the current language
// (so it is made afresh when the language changes).
toolkit::ModelRc<toolkit::SharedString> translated_options(std::span<const TranslatedText* const> texts);

}  // namespace qv::ui
