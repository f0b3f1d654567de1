#pragma once
// The language chooser of the button bar: the closed field and the list it opens.

#include <memory>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/model.h"
#include "ui/page_area.h"

namespace qv::ui {

// The language combo box, 170 x 36: the current language's native name and a chevron.
class LanguageComboBox final : public PlacedComponent {
 public:
  toolkit::BorderedRectangleItem face;  // 0
  toolkit::PlainTextItem current;       // 1
  toolkit::ImageItem chevron;           // 2
  toolkit::PointerAreaItem pointer;     // 3

  toolkit::Property<toolkit::ModelRc<LanguageRow>> model;
  toolkit::Property<int> current_index{0};
  toolkit::Callback<void(int)> selected;

  static constexpr float WIDTH = 170, HEIGHT = 36;

  void init();
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};

}  // namespace qv::ui
