#pragma once
// The pages after a job: done (what is left to do or to know, and whether to open the app) and
// failed (the error, whether everything was undone, and the log).

#include <memory>

#include "toolkit/item_tree.h"
#include "ui/button_bar.h"
#include "ui/page_area.h"
#include "ui/page_column.h"
#include "ui/rows.h"

namespace qv::ui {

class SetupWindow;

// Nodes: 0 the column, 1 to 5 its five conditional children (dynamic 0 to 4): the restart
// warning, the driver-at-restart notice, the Start-menu note, the kept-settings note and the
// open-app row.
class FinishPage final : public Page {
 public:
  toolkit::EmptyItem column_item;
  toolkit::ConditionalChild<NoticeRow> restart_notice;
  toolkit::ConditionalChild<NoticeRow> driver_notice;
  toolkit::ConditionalChild<NoteTree> start_menu_note;
  toolkit::ConditionalChild<NoteTree> kept_settings_note;
  toolkit::ConditionalChild<CheckRow> open_app_row;
  PageColumn column;

  static constexpr float SPACING = 16;

  static std::shared_ptr<FinishPage> create(const std::shared_ptr<SetupWindow>& root,
                                            const std::shared_ptr<toolkit::Component>& parent,
                                            std::uint32_t parent_node);
  // The child of a dynamic index, when it exists.
  toolkit::Component* child(std::uint32_t dynamic_index);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 5; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
};

// Nodes: 0 the column, 1 the error notice, 2 the undone note (dynamic 0), 3 the button's row,
// 4 to 7 the notice's icon box, text block, icon and text, 8 the "Show the Log" button
// (dynamic 1).
class FailurePage final : public Page {
 public:
  toolkit::EmptyItem column_item;
  toolkit::EmptyItem notice_row;
  toolkit::EmptyItem notice_icon_box;
  toolkit::ImageItem notice_icon;
  TextBlock notice_text;
  toolkit::EmptyItem button_row;
  toolkit::ConditionalChild<NoteTree> undone_note;
  toolkit::ConditionalChild<ActionButton> log_button;
  PageColumn column;

  static constexpr float SPACING = 14;

  static std::shared_ptr<FailurePage> create(const std::shared_ptr<SetupWindow>& root,
                                             const std::shared_ptr<toolkit::Component>& parent,
                                             std::uint32_t parent_node);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 2; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;

 private:
  toolkit::LayoutConstraints notice_constraints(toolkit::Orientation orientation);
};

}  // namespace qv::ui
