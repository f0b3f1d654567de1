/*
 * Computes the look and layout of the window's header: logo, heading, version line and the result
 * badge on the logo. The badge is a component of its own, while Header has no tree and answers for
 * nodes 24 to 30 of its user. Header::init sets up a chain of bindings that must exist before
 * geometry is asked for: text widths feed the row, the row gives the heading's width, that gives
 * its height, and the height feeds the column. Header::constraints solves the same cells
 * separately, for the preferred width, so its height does not depend on the current size.
 */
#include "ui/header.h"

#include <algorithm>

#include "ui/icons.h"
#include "ui/rows.h"

namespace qv::ui {

using namespace toolkit;

namespace {
// A plain chain of disc, mark box and mark, each the only child of the one before.
constexpr TreeNode badge_nodes[] = {
    TreeNode::item(false, 1, 1, 0, 0),  // 0 disc
    TreeNode::item(true, 1, 2, 0, 1),   // 1 mark box
    TreeNode::item(true, 0, 3, 1, 2),   // 2 mark
};
constexpr TreeItemEntry badge_items[] = {
    {ItemKind::BorderedRectangle, &item_of<HeaderBadge, &HeaderBadge::disc>},
    {ItemKind::EmptyItem, &item_of<HeaderBadge, &HeaderBadge::mark_box>},
    {ItemKind::Image, &item_of<HeaderBadge, &HeaderBadge::mark>},
};
constexpr float BADGE_SIZE = 22, MARK_SIZE = 12;
// The node that the badge hangs on. Header::geometry has no case for 27, so this number and that
// gap belong together.
constexpr std::uint32_t BADGE_NODE_IN_ROOT = 27;
}  // namespace

std::shared_ptr<HeaderBadge> HeaderBadge::create(const std::shared_ptr<Component>& parent,
                                                 std::function<bool()> done_binding) {
  return make_component<HeaderBadge>(parent->globals(), [&](HeaderBadge& b) {
    b.set_parent(parent, BADGE_NODE_IN_ROOT);
    b.done.set_binding(std::move(done_binding));
    std::weak_ptr<Theme> theme = b.globals()->global<Theme>();
    // Half the size as radius, 11 for 22, turns the square into a circle.
    b.disc.border_radius.set(BADGE_SIZE / 2);
    b.disc.border_width.set(2);
    // Painted in the window's background colour, the border looks like a gap between the disc and
    // what lies under it.
    b.disc.border_color.set_binding([theme] {
      auto t = theme.lock();
      return t ? t->window_background.get() : colors::window_background.light;
    });
    // Colour and mark both read done, so they change together: success with the check mark, error
    // with the error mark. The captured reference is to the badge that owns the binding.
    b.disc.background.set_binding([&b, theme] {
      auto t = theme.lock();
      if (!t) return colors::transparent;
      return b.done.get() ? t->success.get() : t->error.get();
    });
    b.mark.colorize.set(colors::white);
    b.mark.source.set_binding([&b] { return b.done.get() ? icons::check_mark() : icons::error_mark(); });
  });
}

std::span<const TreeNode> HeaderBadge::node_array() const { return badge_nodes; }
std::span<const TreeItemEntry> HeaderBadge::item_array() const { return badge_items; }
// Reports the mark's size of 12 as minimum and preferred size in both directions; the disc's 22
// plays no part here, as item_geometry places it at fixed numbers.
LayoutConstraints HeaderBadge::layout_constraints(Orientation) {
  return {FLT_MAX, 100, MARK_SIZE, 0, MARK_SIZE, 0};
}
ItemRect HeaderBadge::item_geometry(std::uint32_t index) {
  switch (index) {
    case 0:
      return {38, 36, BADGE_SIZE, BADGE_SIZE};
    case 1:
      // (22 - 12) / 2 = 5 on each side centres the box in the disc; the mark then fills the box
      // from 0, 0.
      return {(BADGE_SIZE - MARK_SIZE) / 2, (BADGE_SIZE - MARK_SIZE) / 2, MARK_SIZE, MARK_SIZE};
    case 2:
      return {0, 0, MARK_SIZE, MARK_SIZE};
    default:
      return {};
  }
}
AccessibleRole HeaderBadge::accessible_role(std::uint32_t index) const {
  return index == 2 ? AccessibleRole::Image : AccessibleRole::None;
}

// ---- Header ----

void Header::init(const std::shared_ptr<Theme>& theme) {
  std::weak_ptr<Theme> weak_theme = theme;
  // Reads the scale factor inside the binding, so a change of scale picks a logo of fitting pixel
  // size again.
  product_icon.source.set_binding(
      [this] { return icons::logo(icons::logo_pixel_size(HEADER_ICON_SIZE, scale_factor.get())); });
  heading.font_size.set(22);
  heading.font_weight.set(600);
  heading.wrap.set(TextWrap::WordWrap);
  heading.color.set_binding([weak_theme] {
    auto t = weak_theme.lock();
    return t ? t->text.get() : colors::text.light;
  });
  version_line.font_size.set(12);
  version_line.color.set_binding([weak_theme] {
    auto t = weak_theme.lock();
    return t ? t->secondary_text.get() : colors::secondary_text.light;
  });

  heading_h.set_binding(
      [this] { return measure_text(heading, Orientation::Horizontal, 0, TextWrap::WordWrap); });
  version_h.set_binding([this] { return measure_text(version_line, Orientation::Horizontal); });
  // Shares the header's width between the fixed icon and the text column: cell 0 is the icon, cell
  // 1 the texts.
  row.set_binding([this] {
    BoxLayoutCells cells;
    cells.add(LayoutConstraints::fixed(HEADER_ICON_SIZE));
    cells.add(text_column_h());
    return cells.solve(
        {width.get(), HEADER_SPACING, {HEADER_PADDING_SIDE, HEADER_PADDING_SIDE}, LayoutAlignment::Stretch});
  });
  // The heading's box may be wider than its cell: with a cell of 200 and a heading minimum of 230
  // it is 230.
  heading_box_width.set_binding([this] { return std::max(row.get().at(1).size, heading_h.get().min); });
  // Must measure at the box width, not the cell width, or the line breaks counted here would
  // differ from those in the box.
  heading_box_height.set_binding([this] {
    return default_shaper().height_for_width(heading.text.get().view(), text_style(heading),
                                             heading_box_width.get(), TextWrap::WordWrap);
  });
  column.set_binding([this] {
    const float version_height = measure_text(version_line, Orientation::Vertical).preferred;
    std::vector<LayoutConstraints> cells{LayoutConstraints::fixed(heading_box_height.get()),
                                         LayoutConstraints::fixed(version_height)};
    // The paddings are taken off here, so the positions in the column count from below the top
    // padding. The clamp covers a header lower than its paddings.
    const float room = std::max(0.0f, height.get() - HEADER_PADDING_TOP - HEADER_PADDING_BOTTOM);
    // Heading and version line are centred as one block in that room.
    return solve_box_layout({room, HEADER_TEXT_SPACING, {}, LayoutAlignment::Center}, cells);
  });
}

// Used by both the row binding and constraints(), so that the placed row and the reported size
// rest on the same cell.
LayoutConstraints Header::text_column_h() const {
  // The column is as wide as the wider of its two texts needs; it takes the row's free width.
  std::vector<LayoutConstraints> cells{heading_h.get(), version_h.get()};
  LayoutConstraints c = box_layout_info_ortho(cells, {});
  c.stretch = 1;
  return c;
}

// The same rule as the heading box bindings, but for a width given by the caller, so it can be
// asked about a width the header does not have at present.
float Header::heading_height_for(float column_width) const {
  const float w = std::max(column_width, heading_h.get().min);
  auto& text = const_cast<TextItem&>(heading);
  return default_shaper().height_for_width(text.text.get().view(), text_style(text), w, TextWrap::WordWrap);
}

// Across, the icon, spacing, text column and side paddings add up. Down, the width must be settled
// first, because the heading's height depends on where it wraps.
LayoutConstraints Header::constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    std::vector<LayoutConstraints> cells{LayoutConstraints::fixed(HEADER_ICON_SIZE), text_column_h()};
    return box_layout_info(cells, HEADER_SPACING, {HEADER_PADDING_SIDE, HEADER_PADDING_SIDE});
  }
  // Solved for the frame's preferred width: the text column's width there gives the heading's
  // height.
  std::vector<LayoutConstraints> row_cells{LayoutConstraints::fixed(HEADER_ICON_SIZE), text_column_h()};
  // Uses layout_width, not width; the cells and paddings must stay equal to those of the row
  // binding.
  auto placed = solve_box_layout({layout_width.get(),
                                  HEADER_SPACING,
                                  {HEADER_PADDING_SIDE, HEADER_PADDING_SIDE},
                                  LayoutAlignment::Stretch},
                                 row_cells);
  const float heading_height = heading_height_for(placed.at(1).size);
  const float version_height = measure_text(version_line, Orientation::Vertical).preferred;
  std::vector<LayoutConstraints> column_cells{LayoutConstraints::fixed(heading_height),
                                              LayoutConstraints::fixed(version_height)};
  LayoutConstraints text = box_layout_info(column_cells, HEADER_TEXT_SPACING, {});
  LayoutConstraints icon{HEADER_ICON_SIZE, 100, HEADER_ICON_SIZE, 0, HEADER_ICON_SIZE, 0};
  std::vector<LayoutConstraints> across{icon, text};
  // Icon and texts stand side by side, so the taller one sets the height, with the top and bottom
  // paddings added once.
  return box_layout_info_ortho(across, {HEADER_PADDING_TOP, HEADER_PADDING_BOTTOM});
}

// Needs the bindings from init. Only nodes 24 and 25 include the paddings; 28 and 29 are placed
// within the text column, 26 and 30 at the origin of their boxes.
ItemRect Header::geometry(std::uint32_t node) const {
  const auto& h = row.get();
  switch (node) {
    case 24:
      return {h.at(0).position, HEADER_PADDING_TOP, HEADER_ICON_SIZE, HEADER_ICON_SIZE};
    case 25:
      return {h.at(1).position, HEADER_PADDING_TOP, h.at(1).size,
              std::max(0.0f, height.get() - HEADER_PADDING_TOP - HEADER_PADDING_BOTTOM)};
    case 26:
      return {0, 0, HEADER_ICON_SIZE, HEADER_ICON_SIZE};
    case 28:
      // Takes the heading's own width, which can exceed the column's; the version line below keeps
      // to the cell's width.
      return {0, column.get().at(0).position, heading_box_width.get(), column.get().at(0).size};
    case 29:
      return {0, column.get().at(1).position, h.at(1).size, column.get().at(1).size};
    case 30:
      return {0, 0, heading_box_width.get(), heading_box_height.get()};
    default:
      return {};
  }
}

}  // namespace qv::ui
