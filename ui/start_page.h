#pragma once
// The start page: what the setup puts where, what happens to the driver and the RAM disks there
// now, a folder problem, the licence line, or why the setup cannot go on.

#include <memory>

#include "toolkit/item_tree.h"
#include "ui/choosers.h"
#include "ui/page_area.h"
#include "ui/page_column.h"
#include "ui/rows.h"
#include "ui/texts.h"

namespace qv::ui {

class SetupWindow;

// The text of a start-up problem (1 to 3; any other value has the text of 4).
const TranslatedText& startup_problem_text(int startup_problem);
// The licence sentence: its own wording for an update.
const TranslatedText& license_acceptance_text(bool updating);

// An icon in a 20 px column beside a wrapped text that starts 32 px in; the icon stays at the
// top. Inlined; nodes relative: 0 the row, 1 the icon box, 2 the text block, 3 the icon, 4 the
// text.
struct SummaryRow {
  toolkit::EmptyItem row;
  toolkit::EmptyItem icon_box;
  toolkit::ImageItem icon;
  TextBlock text;
  toolkit::Property<float> width{0.0f};

  static constexpr float ICON_COLUMN = 20, ICON = 16, SPACING = 12;

  void init(const std::shared_ptr<Theme>& theme);
  toolkit::LayoutConstraints constraints(toolkit::Orientation orientation) const;
  // Geometry of a relative node 1 to 4 for a row of that height.
  toolkit::ItemRect geometry(std::uint32_t relative, float height) const;
};

// The PATH line: a summary row as a tree of its own.
class ConsoleNoticeRow final : public toolkit::Component {
 public:
  SummaryRow summary;
  std::function<toolkit::ItemRect()> placement;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};

// The licence line: the acceptance sentence and, 8 px below it, the link button at its natural
// width. Nodes: 0 the column, 1 the sentence, 2 the button's cell, 3 the sentence's text, 4 the
// opacity layer, 5 the button, 6 the focus area, 7 the (never made) icon slot, 8 the label,
// 9 the pointer area, 10 the focus clip, 11 the ring's frame, 12 the ring.
class LicenseNotice final : public toolkit::Component {
 public:
  toolkit::EmptyItem column;
  TextBlock sentence;
  toolkit::EmptyItem button_cell;
  toolkit::OpacityLayerItem layer;
  toolkit::BorderedRectangleItem button;
  FocusFrame focus;
  toolkit::PlainTextItem label;
  toolkit::PointerAreaItem pointer;
  // The button never has an icon, so its slot stays empty.
  toolkit::ConditionalChild<toolkit::Component> icon_slot;
  toolkit::Callback<void()> clicked;
  std::function<toolkit::ItemRect()> placement;
  toolkit::Property<float> width{0.0f};

  static constexpr float SPACING = 8, BUTTON_HEIGHT = 32, BUTTON_PADDING = 14;

  void init();
  float button_width() const;
  std::uint32_t dynamic_count() const override { return 1; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override {
    return dynamic_index == 0 ? &icon_slot : nullptr;
  }
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, toolkit::AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;
};

// Rows by cell: 1 introduction, 2 folder, 3 driver and service, 4 PATH, 5 appearance chooser,
// 6 driver at restart, 7 disks ejected, 8 driver of another version, 9 disks stay, 10 folder
// problem, 11 the service's answer, 12 licence line, 13 start-up problem. Nodes: 0 the column,
// 1 the introduction, 2 and 3 the summary rows, 4 to 13 the conditional rows (dynamic 0 to 9),
// 14 the introduction's text, 15 to 18 and 19 to 22 the summary rows' parts.
class StartPage final : public Page {
 public:
  toolkit::EmptyItem column_item;
  TextBlock introduction;
  SummaryRow folder_row, driver_row;
  toolkit::ConditionalChild<ConsoleNoticeRow> console_row;          // dynamic 0
  toolkit::ConditionalChild<AppearanceChooser> appearance_chooser;  // dynamic 1
  toolkit::ConditionalChild<NoticeRow> driver_replaced_notice;      // dynamic 2
  toolkit::ConditionalChild<NoticeRow> disks_ejected_notice;        // dynamic 3
  toolkit::ConditionalChild<NoticeRow> other_driver_notice;         // dynamic 4
  toolkit::ConditionalChild<NoticeRow> disks_stay_notice;           // dynamic 5
  toolkit::ConditionalChild<NoticeRow> folder_problem_notice;       // dynamic 6
  toolkit::ConditionalChild<NoticeRow> service_notice;              // dynamic 7
  toolkit::ConditionalChild<LicenseNotice> license_notice;          // dynamic 8
  toolkit::ConditionalChild<NoticeRow> startup_problem_notice;      // dynamic 9
  PageColumn column;

  static constexpr float SPACING = 14;

  static std::shared_ptr<StartPage> create(const std::shared_ptr<SetupWindow>& root,
                                           const std::shared_ptr<toolkit::Component>& parent,
                                           std::uint32_t parent_node);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 10; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;

  // The conditional row of a dynamic index, when it exists.
  toolkit::Component* row(std::uint32_t dynamic_index);
};

}  // namespace qv::ui
