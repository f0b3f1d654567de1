#pragma once
// The progress page: the job's five steps, each with a dot (pending), a turning arc (running)
// or a check mark (done).

#include <memory>
#include <string>

#include "toolkit/item_tree.h"
#include "ui/page_area.h"
#include "ui/page_column.h"
#include "ui/rows.h"

namespace qv::ui {

class SetupWindow;
class ProgressStepRow;

// 0 pending, 1 running, 2 done, for row `index` at progress `step` (compared as numbers).
int progress_step_state(double step, double index);

// The arc at a time of the animation clock: three quarters of a circle of radius 8 in a 20 x 20
// view box, turning clockwise at 400 degrees a second.
std::string step_arc_path(std::int64_t ms);

// Nodes: 0 the square, 1 the arc.
class StepArcIndicator final : public toolkit::Component {
 public:
  toolkit::EmptyItem square;
  toolkit::PathItem arc;
  static constexpr float SIZE = 16;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
};

// Nodes: 0 the box, 1 the check mark.
class StepIconIndicator final : public toolkit::Component {
 public:
  toolkit::EmptyItem box;
  toolkit::ImageItem icon;
  static constexpr float SIZE = 14;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
};

// Node 0: the dot.
class StepDotIndicator final : public toolkit::Component {
 public:
  toolkit::BorderedRectangleItem dot;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
};

// One step. Nodes: 0 the row, 1 the indicator box, 2 the text, 3 to 5 the arc, check mark and
// dot (dynamic 0 to 2, one at a time).
class ProgressStepRow final : public toolkit::RepeatedComponent<toolkit::SharedString> {
 public:
  toolkit::EmptyItem row;
  toolkit::EmptyItem indicator_box;
  toolkit::PlainTextItem text;
  toolkit::ConditionalChild<StepArcIndicator> arc;
  toolkit::ConditionalChild<StepIconIndicator> check;
  toolkit::ConditionalChild<StepDotIndicator> dot;
  toolkit::Property<int> state{0};
  toolkit::Property<std::vector<toolkit::CellPlacement>> cells;
  std::function<float()> width_source;
  std::function<float()> y_source;

  static constexpr float HEIGHT = 26, BOX = 20, SPACING = 12;

  toolkit::LayoutConstraints constraints(toolkit::Orientation orientation);
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 3; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};

// Nodes: 0 the column, 1 the rows (repeated over the step texts).
class ProgressPage final : public Page {
 public:
  toolkit::EmptyItem column;
  toolkit::RepeatedChildren<ProgressStepRow, toolkit::SharedString> rows;
  toolkit::Property<std::vector<toolkit::CellPlacement>> positions;

  static constexpr float SPACING = 4;

  static std::shared_ptr<ProgressPage> create(const std::shared_ptr<SetupWindow>& root,
                                              const std::shared_ptr<toolkit::Component>& parent,
                                              std::uint32_t parent_node);
  std::shared_ptr<ProgressStepRow> row(std::size_t i) const { return rows.instance(i); }

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 1; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;

 private:
  std::vector<toolkit::LayoutConstraints> cells();
};

}  // namespace qv::ui
