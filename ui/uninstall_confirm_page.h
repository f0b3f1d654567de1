#pragma once
// The removal confirmation page: what a removal takes away, its warnings and the choice to
// delete the saved data too.

#include <memory>

#include "toolkit/item_tree.h"
#include "ui/page_area.h"
#include "ui/page_column.h"
#include "ui/rows.h"

namespace qv::ui {

class SetupWindow;

// Nodes: 0 the column, 1 the paragraph, 2 the eject notice (dynamic 0), 3 the folders warning
// (dynamic 1), 4 the service's answer (dynamic 2), 5 the delete-data row (dynamic 3), 6 the
// paragraph's text.
class UninstallConfirmPage final : public Page {
 public:
  toolkit::EmptyItem column_item;
  TextBlock paragraph;
  toolkit::ConditionalChild<NoticeRow> eject_notice;
  toolkit::ConditionalChild<NoticeRow> folders_warning;
  toolkit::ConditionalChild<NoticeRow> service_notice;
  toolkit::ConditionalChild<CheckRow> delete_data_row;
  PageColumn column;

  static constexpr float SPACING = 16;

  static std::shared_ptr<UninstallConfirmPage> create(const std::shared_ptr<SetupWindow>& root,
                                                      const std::shared_ptr<toolkit::Component>& parent,
                                                      std::uint32_t parent_node);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 4; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};

}  // namespace qv::ui
