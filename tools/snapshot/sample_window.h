#pragma once
// A small sample component of the toolkit: a column with a heading, a bordered button that
// reacts to hover and click, and a wrapping text. The window tests and the snapshot tool show
// it; it also shows how a component is written against the item-tree model.

#include <memory>
#include <vector>

#include "toolkit/item_tree.h"
#include "toolkit/layout.h"

namespace qv::toolkit::demo {

class SampleWindow final : public Component {
 public:
  // Nodes: 0 window; 1 heading; 2 button box; 3 body text; 4 face; 5 pointer area;
  // 6 key focus area; 7 label (inside the face).
  WindowItem window;
  PlainTextItem heading;
  EmptyItem button_box;
  TextItem body;
  BorderedRectangleItem face;
  PointerAreaItem pointer;
  KeyFocusAreaItem focus;
  PlainTextItem label;

  Property<SharedString> heading_text{SharedString("Quolix toolkit")};
  Property<SharedString> button_text{SharedString("Press me")};
  Property<SharedString> body_text;
  Property<int> clicks{0};
  Callback<void()> clicked;

  static std::shared_ptr<SampleWindow> create(std::shared_ptr<WindowGlobals> globals = nullptr);

  std::span<const TreeNode> node_array() const override;
  std::span<const TreeItemEntry> item_array() const override;
  LayoutConstraints layout_constraints(Orientation orientation) override;
  ItemRect item_geometry(std::uint32_t index) override;
  AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;

  void activate();

 private:
  void init();
  Property<LayoutConstraints> heading_h_, heading_v_, body_h_, label_h_;
  Property<float> body_height_;
  Property<std::vector<CellPlacement>> column_;
};

}  // namespace qv::toolkit::demo
