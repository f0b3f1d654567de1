#pragma once
// The options page of a fresh install: the folder, the shortcuts and for whom, the PATH entry,
// and whether and how the app starts with Windows. Every choice is a two-way link to the root.

#include <memory>

#include "toolkit/item_tree.h"
#include "ui/button_bar.h"
#include "ui/choosers.h"
#include "ui/page_area.h"
#include "ui/page_column.h"
#include "ui/rows.h"

namespace qv::ui {

class SetupWindow;

// Nodes: 0 the column, 1 "Folder", 2 the folder row, 3 the folder problem (dynamic 1),
// 4 "Shortcuts", 5 "In the Start menu" (dynamic 3), 6 "On the desktop" (dynamic 4), 7 the scope
// chooser (dynamic 2), 8 "Command line", 9 the PATH row (dynamic 5), 10 "Start with Windows",
// 11 "Open Quolix RamDisk" (dynamic 6), 12 the notification-area row (dynamic 7), 13 the path,
// 14 the "Change…" button (dynamic 0).
class OptionsPage final : public Page {
 public:
  // The column's cells.
  enum Cell : std::size_t {
    FolderHeading = 0,
    FolderRow,
    FolderProblem,
    ShortcutsHeading,
    StartMenu,
    Desktop,
    Scope,
    CommandLineHeading,
    Path,
    StartHeading,
    OpenApp,
    TrayOnly,
    CELL_COUNT
  };
  // The check rows' dynamic indices, in column order.
  static constexpr std::uint32_t FIRST_CHECK_ROW = 3, CHECK_ROW_COUNT = 5;

  toolkit::EmptyItem column_item;
  SectionHeading folder_heading, shortcuts_heading, command_line_heading, start_heading;
  toolkit::EmptyItem folder_row;
  toolkit::TextItem path;
  toolkit::ConditionalChild<ActionButton> change_button;                        // dynamic 0
  toolkit::ConditionalChild<NoticeRow> folder_problem;                          // dynamic 1
  toolkit::ConditionalChild<ScopeChooser> scope;                                // dynamic 2
  std::array<toolkit::ConditionalChild<CheckRow>, CHECK_ROW_COUNT> check_rows;  // dynamic 3 to 7
  PageColumn column;
  // The folder row's (path, button) cells.
  toolkit::Property<std::vector<toolkit::CellPlacement>> folder_cells;

  static constexpr float SPACING = 6, FOLDER_SPACING = 12;

  static std::shared_ptr<OptionsPage> create(const std::shared_ptr<SetupWindow>& root,
                                             const std::shared_ptr<toolkit::Component>& parent,
                                             std::uint32_t parent_node);

  // The check row of a cell (StartMenu, Desktop, Path, OpenApp, TrayOnly), when it exists.
  CheckRow* check_row(Cell cell) const;

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return FIRST_CHECK_ROW + CHECK_ROW_COUNT; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;

 private:
  toolkit::LayoutConstraints path_constraints(toolkit::Orientation orientation);
  toolkit::LayoutConstraints folder_row_constraints(toolkit::Orientation orientation);
  SectionHeading* heading_at(std::uint32_t node);
};

}  // namespace qv::ui
