#include "ui/progress_page.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "common/fill.h"
#include "toolkit/animation.h"
#include "ui/icons.h"
#include "ui/page_column.h"
#include "ui/setup_window.h"

namespace qv::ui {

using namespace toolkit;

namespace {
constexpr ColorPair DOT{Color::argb(0x4D3C3C43), Color::argb(0x4DEBEBF5)};
constexpr ColorPair PENDING_TEXT{Color::argb(0x993C3C43), Color::argb(0x99EBEBF5)};
constexpr ColorPair TEXT{Color::rgb(0x1D1D1F), Color::rgb(0xF5F5F7)};
constexpr ColorPair DONE{Color::rgb(0x22A33A), Color::rgb(0x4CD964)};
constexpr float DOT_SIZE = 7;
}  // namespace

int progress_step_state(double step, double index) {
  if (step > index) return 2;
  if (std::abs(index - step) < 0.000001) return 1;
  return 0;
}

std::string step_arc_path(std::int64_t ms) {
  const double a = std::fmod(static_cast<double>(ms) / 2.5, 360.0);
  const double to_radians = std::numbers::pi / 180;
  const double sx = 10 + 8 * std::cos(a * to_radians), sy = 10 + 8 * std::sin(a * to_radians);
  const double ex = 10 + 8 * std::cos((a + 270) * to_radians), ey = 10 + 8 * std::sin((a + 270) * to_radians);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "M%.4f %.4f A8 8 0 1 1 %.4f %.4f", sx, sy, ex, ey);
  return buffer;
}

// ---- The indicators ----

namespace {
constexpr TreeNode arc_nodes[] = {TreeNode::item(false, 1, 1, 0, 0), TreeNode::item(false, 0, 2, 0, 1)};
constexpr TreeItemEntry arc_items[] = {
    {ItemKind::EmptyItem, &item_of<StepArcIndicator, &StepArcIndicator::square>},
    {ItemKind::Path, &item_of<StepArcIndicator, &StepArcIndicator::arc>},
};
constexpr TreeNode icon_nodes[] = {TreeNode::item(true, 1, 1, 0, 0), TreeNode::item(true, 0, 2, 0, 1)};
constexpr TreeItemEntry icon_items[] = {
    {ItemKind::EmptyItem, &item_of<StepIconIndicator, &StepIconIndicator::box>},
    {ItemKind::Image, &item_of<StepIconIndicator, &StepIconIndicator::icon>},
};
constexpr TreeNode dot_nodes[] = {TreeNode::item(false, 0, 1, 0, 0)};
constexpr TreeItemEntry dot_items[] = {
    {ItemKind::BorderedRectangle, &item_of<StepDotIndicator, &StepDotIndicator::dot>}};
}  // namespace

std::span<const TreeNode> StepArcIndicator::node_array() const { return arc_nodes; }
std::span<const TreeItemEntry> StepArcIndicator::item_array() const { return arc_items; }
LayoutConstraints StepArcIndicator::layout_constraints(Orientation) {
  return LayoutConstraints::stretchable();
}
ItemRect StepArcIndicator::item_geometry(std::uint32_t index) {
  if (index == 0)
    return {(ProgressStepRow::BOX - SIZE) / 2, (ProgressStepRow::HEIGHT - SIZE) / 2, SIZE, SIZE};
  if (index == 1) return {0, 0, SIZE, SIZE};
  return {};
}

std::span<const TreeNode> StepIconIndicator::node_array() const { return icon_nodes; }
std::span<const TreeItemEntry> StepIconIndicator::item_array() const { return icon_items; }
LayoutConstraints StepIconIndicator::layout_constraints(Orientation) {
  return LayoutConstraints::stretchable();
}
ItemRect StepIconIndicator::item_geometry(std::uint32_t index) {
  if (index == 0)
    return {(ProgressStepRow::BOX - SIZE) / 2, (ProgressStepRow::HEIGHT - SIZE) / 2, SIZE, SIZE};
  if (index == 1) return {0, 0, SIZE, SIZE};
  return {};
}
AccessibleRole StepIconIndicator::accessible_role(std::uint32_t index) const {
  return index == 1 ? AccessibleRole::Image : AccessibleRole::None;
}

std::span<const TreeNode> StepDotIndicator::node_array() const { return dot_nodes; }
std::span<const TreeItemEntry> StepDotIndicator::item_array() const { return dot_items; }
LayoutConstraints StepDotIndicator::layout_constraints(Orientation) {
  return LayoutConstraints::stretchable();
}
ItemRect StepDotIndicator::item_geometry(std::uint32_t index) {
  if (index != 0) return {};
  return {(ProgressStepRow::BOX - DOT_SIZE) / 2, (ProgressStepRow::HEIGHT - DOT_SIZE) / 2, DOT_SIZE,
          DOT_SIZE};
}

// ---- ProgressStepRow ----

namespace {
constexpr TreeNode row_nodes[] = {
    TreeNode::item(false, 2, 1, 0, 0),  // 0 row
    TreeNode::item(false, 3, 3, 0, 1),  // 1 indicator box
    TreeNode::item(true, 0, 6, 0, 2),   // 2 text
    TreeNode::dynamic(0, 1),            // 3 arc
    TreeNode::dynamic(1, 1),            // 4 check mark
    TreeNode::dynamic(2, 1),            // 5 dot
};
constexpr TreeItemEntry row_items[] = {
    {ItemKind::EmptyItem, &item_of<ProgressStepRow, &ProgressStepRow::row>},
    {ItemKind::EmptyItem, &item_of<ProgressStepRow, &ProgressStepRow::indicator_box>},
    {ItemKind::PlainText, &item_of<ProgressStepRow, &ProgressStepRow::text>},
};
}  // namespace

LayoutConstraints ProgressStepRow::constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    LayoutConstraints t = measure_text(text, orientation);
    t.stretch = 1;
    std::vector<LayoutConstraints> cells{{BOX, 100, BOX, 0, 0, 1}, t};
    return box_layout_info(cells, SPACING, {});
  }
  std::vector<LayoutConstraints> cells{LayoutConstraints::stretchable(), measure_text(text, orientation)};
  LayoutConstraints c = box_layout_info_ortho(cells, {});
  c.min = c.max = HEIGHT;
  return c;
}

std::span<const TreeNode> ProgressStepRow::node_array() const { return row_nodes; }
std::span<const TreeItemEntry> ProgressStepRow::item_array() const { return row_items; }
DynamicHolder* ProgressStepRow::dynamic_holder(std::uint32_t dynamic_index) {
  switch (dynamic_index) {
    case 0:
      return &arc;
    case 1:
      return &check;
    case 2:
      return &dot;
    default:
      fatal(fill("invalid dyn_index {}", dynamic_index));
  }
}
LayoutConstraints ProgressStepRow::layout_constraints(Orientation orientation) {
  return constraints(orientation);
}
ItemRect ProgressStepRow::item_geometry(std::uint32_t index) {
  const auto& c = cells.get();
  switch (index) {
    case 0:
      return {0, y_source ? y_source() : 0, width_source ? width_source() : 0, HEIGHT};
    case 1:
      return {c.empty() ? 0 : c[0].position, 0, BOX, HEIGHT};
    case 2:
      return c.size() < 2 ? ItemRect{} : ItemRect{c[1].position, 0, c[1].size, HEIGHT};
    default:
      return {};
  }
}
AccessibleRole ProgressStepRow::accessible_role(std::uint32_t index) const {
  return index == 2 ? AccessibleRole::Text : AccessibleRole::None;
}
bool ProgressStepRow::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 2 || kind != AccessibleTextKind::Label) return false;
  result = model_data.get().str();
  return true;
}

// ---- ProgressPage ----

namespace {
constexpr TreeNode page_nodes[] = {TreeNode::item(false, 1, 1, 0, 0), TreeNode::dynamic(0, 0)};
constexpr TreeItemEntry page_items[] = {{ItemKind::EmptyItem, &item_of<ProgressPage, &ProgressPage::column>}};
}  // namespace

std::shared_ptr<ProgressPage> ProgressPage::create(const std::shared_ptr<SetupWindow>& root,
                                                   const std::shared_ptr<Component>& parent,
                                                   std::uint32_t parent_node) {
  return make_component<ProgressPage>(parent->globals(), [&](ProgressPage& p) {
    p.set_parent(parent, parent_node);
    std::weak_ptr<Theme> wt = p.globals()->global<Theme>();
    std::weak_ptr<SetupWindow> weak = root;
    ProgressPage* self = &p;
    p.rows.model.set_binding(on_root(weak, [](SetupWindow& w) { return w.progress_step_texts.get(); }));
    p.rows.set_factory([self, weak, wt] {
      return make_component<ProgressStepRow>(self->globals(), [&](ProgressStepRow& r) {
        r.set_parent(self->self_rc(), 1);
        ProgressStepRow* row = &r;
        r.state.set_binding(on_root(weak, [row](SetupWindow& w) {
          return progress_step_state(w.progress_step.get(), row->index.get());
        }));
        r.width_source = [self] { return self->width(); };
        r.y_source = [self, row] {
          const auto& pos = self->positions.get();
          const auto i = static_cast<std::size_t>(row->index.get());
          return i < pos.size() ? pos[i].position : 0.0f;
        };
        r.text.text.set_binding([row] { return row->model_data.get(); });
        r.text.font_size.set(13);
        r.text.font_weight.set_binding([row] { return row->state.get() == 1 ? 600 : 400; });
        r.text.vertical_alignment.set(TextVerticalAlignment::Center);
        r.text.color.set_binding([row, wt] {
          auto t = wt.lock();
          if (!t) return colors::text.light;
          return t->pick(row->state.get() == 0 ? PENDING_TEXT : TEXT);
        });
        // The box keeps 20 and the text takes the rest from x 32, however long it is.
        r.cells.set_binding([row] {
          const float w = row->width_source ? row->width_source() : 0;
          constexpr float box = ProgressStepRow::BOX, gap = ProgressStepRow::SPACING;
          return std::vector<CellPlacement>{{0, box}, {box + gap, std::max(0.0f, w - box - gap)}};
        });
        r.arc.condition.set_binding([row] { return row->state.get() == 1; });
        r.arc.set_factory([row, wt] {
          return make_component<StepArcIndicator>(row->globals(), [&](StepArcIndicator& a) {
            a.set_parent(row->self_rc(), 3);
            a.arc.commands.set_binding([] { return SharedString(step_arc_path(animation_clock().now())); });
            a.arc.view_width.set(20);
            a.arc.view_height.set(20);
            a.arc.fill.set(colors::transparent);
            a.arc.stroke_width.set(2);
            a.arc.stroke.set_binding([wt] {
              auto t = wt.lock();
              return t ? t->accent.get() : colors::transparent;
            });
          });
        });
        r.check.condition.set_binding([row] { return row->state.get() == 2; });
        r.check.set_factory([row, wt] {
          return make_component<StepIconIndicator>(row->globals(), [&](StepIconIndicator& i) {
            i.set_parent(row->self_rc(), 4);
            i.icon.source.set(icons::check_mark());
            i.icon.colorize.set_binding(scheme_color(wt, DONE));
          });
        });
        r.dot.condition.set_binding([row] { return row->state.get() == 0; });
        r.dot.set_factory([row, wt] {
          return make_component<StepDotIndicator>(row->globals(), [&](StepDotIndicator& d) {
            d.set_parent(row->self_rc(), 5);
            d.dot.border_radius.set(3.5f);
            d.dot.background.set_binding(scheme_color(wt, DOT));
          });
        });
      });
    });
    p.positions.set_binding([self] {
      return solve_box_layout({self->placed().height, SPACING, {}, LayoutAlignment::Start}, self->cells());
    });
  });
}

std::vector<LayoutConstraints> ProgressPage::cells() {
  std::vector<LayoutConstraints> out;
  (void)rows.range();
  for (std::size_t i = 0; i < rows.entry_count(); ++i)
    if (auto r = rows.instance(i)) out.push_back(r->constraints(Orientation::Vertical));
  return out;
}

std::span<const TreeNode> ProgressPage::node_array() const { return page_nodes; }
std::span<const TreeItemEntry> ProgressPage::item_array() const { return page_items; }
DynamicHolder* ProgressPage::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index != 0) fatal(fill("invalid dyn_index {}", dynamic_index));
  return &rows;
}
LayoutConstraints ProgressPage::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Vertical) return box_layout_info(cells(), SPACING, {});
  std::vector<LayoutConstraints> across;
  (void)rows.range();
  for (std::size_t i = 0; i < rows.entry_count(); ++i)
    if (auto r = rows.instance(i)) across.push_back(r->constraints(Orientation::Horizontal));
  return box_layout_info_ortho(across, {});
}
ItemRect ProgressPage::item_geometry(std::uint32_t index) { return index == 0 ? placed() : ItemRect{}; }

}  // namespace qv::ui
