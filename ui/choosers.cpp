/*
 * Implements a segmented chooser, one row of options of which one is current, and two components
 * that host it: one for scope, one for appearance. The options model drives a repeated
 * ChooserSegment per row; the segments' text measurements go into the chooser's row binding, and
 * each segment reads its own cell back from there. Clicks, arrow keys and accessibility actions
 * all go through choose(), which updates current and then reports the index. The chooser is not a
 * component itself: its host supplies the node table, calls init with the chooser's first node,
 * and forwards geometry and layout requests to it.
 */
#include "ui/choosers.h"

#include <cmath>

#include "common/fill.h"
#include "toolkit/input_event.h"
#include "ui/setup_window.h"
#include "ui/text_table.h"

namespace qv::ui {

using namespace toolkit;

namespace {
// Both entries are translucent, so the track tints whatever lies behind it: black at alpha 15/255,
// about 6%, or white at 31/255, about 12%.
constexpr ColorPair TRACK{Color::argb(0x0F000000), Color::argb(0x1FFFFFFF)};
constexpr ColorPair SELECTED_FACE{Color::rgb(0xFFFFFF), Color::rgb(0x323236)};
constexpr Color SELECTED_SHADOW = Color::argb(0x26000000);
constexpr float SEGMENT_RADIUS = 6, TRACK_RADIUS = 8;

// Brings merged or measured constraints into range: an infinite maximum becomes FLT_MAX, a
// negative minimum 0 and a stretch of 3 becomes 1. It does not compare minimum with maximum.
LayoutConstraints clamped(LayoutConstraints c) {
  c.max = std::min(c.max, FLT_MAX);
  c.max_percent = std::min(c.max_percent, 100.0f);
  c.min = std::max(c.min, 0.0f);
  c.min_percent = std::max(c.min_percent, 0.0f);
  c.preferred = std::max(c.preferred, 0.0f);
  c.stretch = std::min(c.stretch, 1.0f);
  return c;
}
}  // namespace

// tr runs for each text during the call, so the rows hold finished strings in the order of the
// span. That order defines the option indices, and each call makes a new model.
ModelRc<SharedString> translated_options(std::span<const TranslatedText* const> texts) {
  std::vector<SharedString> rows;
  for (const TranslatedText* t : texts) rows.emplace_back(tr(*t));
  return std::make_shared<VectorModel<SharedString>>(std::move(rows));
}

// ---- SegmentedChooser ----

void SegmentedChooser::init(Component& owner, std::uint32_t first_node) {
  // The handlers and bindings capture this chooser and the owner as raw pointers, so both must
  // outlive them. The theme is captured weakly, and each use must cope with lock() returning null.
  std::shared_ptr<Theme> theme = owner.globals()->global<Theme>();
  std::weak_ptr<Theme> wt = theme;
  layer.opacity.set(1);
  track.border_radius.set(TRACK_RADIUS);
  track.background.set_binding(scheme_color(wt, TRACK));
  focus.init(theme);
  focus.radius.set(TRACK_RADIUS);
  focus.area.key_pressed.set_handler([this](const KeyEvent& event) { return key(event); });
  segments.model.set_binding([this] { return options.get(); });
  Component* holder = &owner;
  // The host's table must list the chooser's nodes in a fixed order from first_node: layer, track,
  // focus area, segments, focus clip, ring frame, ring. The segments are therefore at offset 3,
  // which is node 3 in scope_nodes and node 2 + 3 = 5 in appearance_nodes.
  const std::uint32_t segments_node = first_node + 3;
  segments.set_factory([this, holder, segments_node, wt] {
    return make_component<ChooserSegment>(holder->globals(), [&](ChooserSegment& s) {
      s.set_parent(holder->self_rc(), segments_node);
      s.chooser = this;
      ChooserSegment* self = &s;
      // The outer rectangle stays transparent because the selected look is drawn by face, a later
      // sibling of the shadow root.
      s.segment.background.set(colors::transparent);
      s.segment.border_radius.set(SEGMENT_RADIUS);
      s.face.border_radius.set(SEGMENT_RADIUS);
      s.face.border_color.set(colors::transparent);
      s.face.background.set_binding([self, wt] {
        auto t = wt.lock();
        return t && self->is_selected() ? t->pick(SELECTED_FACE) : colors::transparent;
      });
      s.clip.clip.set(false);
      s.text.text.set_binding([self] { return self->model_data.get(); });
      s.text.font_size.set(13);
      // The selected text is heavier, so choosing another option can change the measured widths
      // and with them the cells in row.
      s.text.font_weight.set_binding([self] { return self->is_selected() ? 600 : 400; });
      s.text.color.set_binding([self, wt] {
        auto t = wt.lock();
        if (!t) return colors::text.light;
        return self->is_selected() ? primary_color(*t) : secondary_color(*t);
      });
      // The index is read at the time of the click, not when the segment is made.
      s.pointer.clicked.set_handler([self] { self->chooser->choose(self->index.get_untracked()); });
      // Node 3 is the dynamic node for the shadow's rings in segment_nodes.
      s.shadow.init(s, 3);
      // The shadow follows the width of the segment's cell, so it is resized when row is solved
      // again.
      s.shadow.width.set_binding([self] { return self->item_geometry(0).width; });
      s.shadow.height.set(SEGMENT_HEIGHT);
      s.shadow.radius.set(SEGMENT_RADIUS);
      s.shadow.blur.set(3);
      s.shadow.offset_y.set(1);
      s.shadow.color.set_binding(
          [self] { return self->is_selected() ? SELECTED_SHADOW : colors::transparent; });
    });
  });
  // Cells are measured from the segments' text alone and never from width or row, which keeps this
  // binding from depending on itself.
  row.set_binding([this] {
    const auto cells = segment_cells();
    return solve_box_layout({width.get(), SPACING, {PADDING, PADDING}, LayoutAlignment::Stretch}, cells);
  });
}

std::vector<LayoutConstraints> SegmentedChooser::segment_cells() const {
  std::vector<LayoutConstraints> cells;
  // This method is const but the holder's calls need mutable access, hence the cast. range() goes
  // first and its result is dropped; it is called for its effect on the repeated children before
  // they are counted.
  auto& holder = const_cast<RepeatedChildren<ChooserSegment, SharedString>&>(segments);
  (void)holder.range();
  for (std::size_t i = 0; i < holder.entry_count(); ++i)
    if (auto s = holder.instance(i)) cells.push_back(s->constraints(Orientation::Horizontal));
  return cells;
}

// A missing model counts as no options, which makes the right arrow a rejected key.
int SegmentedChooser::option_count() const {
  auto model = options.get_untracked();
  return model ? static_cast<int>(model->row_count()) : 0;
}

// current is set first, so a selected handler already sees the new value. The index is not
// range-checked, and choosing the current option again still calls selected.
void SegmentedChooser::choose(int index) {
  current.set(index);
  selected.call(index);
}

// The arrows stop at the ends and do not wrap. With three options and current at 2, Right tests 3
// < 3 and is rejected, as is Left at 0. With current at -1, Right picks option 0.
EventResult SegmentedChooser::key(const KeyEvent& event) {
  const int now = current.get_untracked();
  if (event.text == key::LeftArrow && now >= 1) {
    choose(now - 1);
    return EventResult::Accept;
  }
  if (event.text == key::RightArrow && now + 1 < option_count()) {
    choose(now + 1);
    return EventResult::Accept;
  }
  return EventResult::Reject;
}

// Horizontally the segments' widths, gaps and padding are combined. Vertically the segments supply
// the preferred size, but minimum and maximum are pinned to HEIGHT.
LayoutConstraints SegmentedChooser::constraints(Orientation orientation) const {
  if (orientation == Orientation::Horizontal)
    return clamped(box_layout_info(segment_cells(), SPACING, {PADDING, PADDING}));
  std::vector<LayoutConstraints> cells;
  auto& holder = const_cast<RepeatedChildren<ChooserSegment, SharedString>&>(segments);
  (void)holder.range();
  for (std::size_t i = 0; i < holder.entry_count(); ++i)
    if (auto s = holder.instance(i)) cells.push_back(s->constraints(Orientation::Vertical));
  LayoutConstraints c = box_layout_info_ortho(cells, {PADDING, PADDING});
  c.min = c.max = HEIGHT;
  return c;
}

// relative is the node index minus the first_node given to init. Only the layer uses y, as the
// nodes below it are placed relative to it. The segments and the focus clip, 3 and 4, get an empty
// rectangle.
ItemRect SegmentedChooser::geometry(std::uint32_t relative, float y) const {
  const float w = width.get();
  switch (relative) {
    case 0:
      return {0, y, w, HEIGHT};
    case 1:
    case 2:
    case 5:
      return {0, 0, w, HEIGHT};
    case 6:
      return FocusFrame::ring_rect(w, HEIGHT);
    default:
      return {};
  }
}

// ---- ChooserSegment ----

namespace {
// An unchecked cast, valid only for components that use segment_nodes.
ChooserSegment& seg(Component& c) { return static_cast<ChooserSegment&>(c); }
// The shadow root and its rings come before the face, while text and pointer area hang under the
// face's clip. The ring node is dynamic and has no item slot, so clip, node 4, is item 3.
constexpr TreeNode segment_nodes[] = {
    TreeNode::item(true, 2, 1, 0, 0),   // 0 segment
    TreeNode::item(false, 1, 3, 0, 1),  // 1 shadow root
    TreeNode::item(false, 1, 4, 0, 2),  // 2 face
    TreeNode::dynamic(0, 1),            // 3 shadow rings
    TreeNode::item(false, 2, 5, 2, 3),  // 4 clip
    TreeNode::item(true, 0, 7, 4, 4),   // 5 text
    TreeNode::item(false, 0, 7, 4, 5),  // 6 pointer area
};
constexpr TreeItemEntry segment_items[] = {
    {ItemKind::BorderedRectangle, &item_of<ChooserSegment, &ChooserSegment::segment>},
    {ItemKind::BorderedRectangle, [](Component& c) -> Item& { return seg(c).shadow.root; }},
    {ItemKind::BorderedRectangle, &item_of<ChooserSegment, &ChooserSegment::face>},
    {ItemKind::ClipArea, &item_of<ChooserSegment, &ChooserSegment::clip>},
    {ItemKind::PlainText, &item_of<ChooserSegment, &ChooserSegment::text>},
    {ItemKind::PointerArea, &item_of<ChooserSegment, &ChooserSegment::pointer>},
};
}  // namespace

// Comparing as doubles avoids mixing signed and unsigned values: index 0 against current -1
// differs by 1 and does not match. A current outside the options leaves no segment selected.
bool ChooserSegment::is_selected() const {
  return chooser && std::abs(static_cast<double>(index.get()) - chooser->current.get()) < 1e-6;
}

// SegmentedChooser calls this directly while building its cells; layout_constraints passes on the
// same answer.
LayoutConstraints ChooserSegment::constraints(Orientation orientation) {
  return clamped(measure_text(text, orientation));
}

std::span<const TreeNode> ChooserSegment::node_array() const { return segment_nodes; }
std::span<const TreeItemEntry> ChooserSegment::item_array() const { return segment_items; }
// The rings belong to the shadow member, so its layers are the segment's one dynamic child list.
DynamicHolder* ChooserSegment::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index != 0) fatal(fill("invalid dyn_index {}", dynamic_index));
  return &shadow.layers;
}
LayoutConstraints ChooserSegment::layout_constraints(Orientation orientation) {
  return constraints(orientation);
}

ItemRect ChooserSegment::item_geometry(std::uint32_t index) {
  CellPlacement cell;
  if (chooser) {
    const auto& row = chooser->row.get();
    // this->index is the segment's place among the options, while the plain index is the node
    // asked about. If row has no cell for the segment, the default cell is used.
    const auto i = static_cast<std::size_t>(this->index.get());
    if (i < row.size()) cell = row[i];
  }
  const float w = cell.size, h = SegmentedChooser::SEGMENT_HEIGHT;
  switch (index) {
    case 0:
      return {cell.position, SegmentedChooser::PADDING, w, h};
    case 1:
    case 2:
    case 4:
    case 6:
      return {0, 0, w, h};
    // The text is centred at its own size. In a cell 80 wide a text 50 wide starts at 15; in a
    // cell of 40 it would start at -5 and stick out equally on both sides.
    case 5: {
      const LayoutConstraints ch = measure_text(text, Orientation::Horizontal);
      const LayoutConstraints cv = measure_text(text, Orientation::Vertical);
      const float t = std::max(ch.min, ch.preferred), th = std::max(cv.min, cv.preferred);
      return {(w - t) / 2, (h - th) / 2, t, th};
    }
    default:
      return {};
  }
}

AccessibleRole ChooserSegment::accessible_role(std::uint32_t index) const {
  return index == 0 ? AccessibleRole::Button : index == 5 ? AccessibleRole::Text : AccessibleRole::None;
}
// The label is reported on the text node, while the button node reports whether it is checked.
// Enabled is a constant, since a segment has no disabled state here.
bool ChooserSegment::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index == 5 && kind == AccessibleTextKind::Label) {
    result = text.text.get().str();
    return true;
  }
  if (index != 0) return false;
  if (kind == AccessibleTextKind::Checked) {
    result = is_selected() ? "true" : "false";
    return true;
  }
  if (kind == AccessibleTextKind::Enabled) {
    result = "true";
    return true;
  }
  return false;
}
// This takes the same path as a pointer click, so current and the selected callback behave alike
// for both.
void ChooserSegment::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  if (index == 0 && action == AccessibilityAction::Default && chooser)
    chooser->choose(this->index.get_untracked());
}
std::uint32_t ChooserSegment::supported_accessibility_actions(std::uint32_t index) const {
  return index == 0 ? action_bit(AccessibilityAction::Default) : 0;
}

// ---- ScopeChooser ----

namespace {
ScopeChooser& sc(Component& c) { return static_cast<ScopeChooser&>(c); }
// The chooser starts at node 0, so node indices here equal the relative indices that
// SegmentedChooser::geometry expects.
constexpr TreeNode scope_nodes[] = {
    TreeNode::item(false, 1, 1, 0, 0),  // 0 opacity layer
    TreeNode::item(false, 2, 2, 0, 1),  // 1 track
    TreeNode::item(false, 1, 4, 1, 2),  // 2 focus area
    TreeNode::dynamic(0, 1),            // 3 segments
    TreeNode::item(false, 1, 5, 2, 3),  // 4 focus clip
    TreeNode::item(false, 1, 6, 4, 4),  // 5 ring frame
    TreeNode::item(false, 0, 7, 5, 5),  // 6 ring
};
constexpr TreeItemEntry scope_items[] = {
    {ItemKind::OpacityLayer, [](Component& c) -> Item& { return sc(c).chooser.layer; }},
    {ItemKind::BorderedRectangle, [](Component& c) -> Item& { return sc(c).chooser.track; }},
    {ItemKind::KeyFocusArea, [](Component& c) -> Item& { return sc(c).chooser.focus.area; }},
    {ItemKind::ClipArea, [](Component& c) -> Item& { return sc(c).chooser.focus.clip; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sc(c).chooser.focus.ring_frame; }},
    {ItemKind::BorderedRectangle, [](Component& c) -> Item& { return sc(c).chooser.focus.ring; }},
};
}  // namespace

// The order of the texts fixes the meaning of current: 0 is all users, 1 is only me.
void ScopeChooser::init() {
  chooser.init(*this, 0);
  chooser.options.set_binding([] {
    static constexpr const TranslatedText* texts[] = {&texts::scope_all_users, &texts::scope_only_me};
    return translated_options(texts);
  });
}
std::span<const TreeNode> ScopeChooser::node_array() const { return scope_nodes; }
std::span<const TreeItemEntry> ScopeChooser::item_array() const { return scope_items; }
DynamicHolder* ScopeChooser::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index != 0) fatal(fill("invalid dyn_index {}", dynamic_index));
  return &chooser.segments;
}
LayoutConstraints ScopeChooser::layout_constraints(Orientation orientation) {
  return chooser.constraints(orientation);
}
// Only the position of placed() is used. The width comes from chooser.width and the height from
// the chooser, so a width given in placed() alone would have no effect.
ItemRect ScopeChooser::item_geometry(std::uint32_t index) {
  const ItemRect r = placed();
  ItemRect g = chooser.geometry(index, r.y);
  if (index == 0) g.x = r.x;
  return g;
}

// ---- AppearanceChooser ----

namespace {
AppearanceChooser& ac(Component& c) { return static_cast<AppearanceChooser&>(c); }
// Nodes 0 and 1 are the column and its heading; the chooser's seven nodes follow from node 2 in
// the order its init relies on.
constexpr TreeNode appearance_nodes[] = {
    TreeNode::item(false, 2, 1, 0, 0),  // 0 column
    TreeNode::item(true, 0, 3, 0, 1),   // 1 heading
    TreeNode::item(false, 1, 3, 0, 2),  // 2 opacity layer
    TreeNode::item(false, 2, 4, 2, 3),  // 3 track
    TreeNode::item(false, 1, 6, 3, 4),  // 4 focus area
    TreeNode::dynamic(0, 3),            // 5 segments
    TreeNode::item(false, 1, 7, 4, 5),  // 6 focus clip
    TreeNode::item(false, 1, 8, 6, 6),  // 7 ring frame
    TreeNode::item(false, 0, 9, 7, 7),  // 8 ring
};
constexpr TreeItemEntry appearance_items[] = {
    {ItemKind::EmptyItem, &item_of<AppearanceChooser, &AppearanceChooser::column>},
    {ItemKind::PlainText, [](Component& c) -> Item& { return ac(c).heading.text; }},
    {ItemKind::OpacityLayer, [](Component& c) -> Item& { return ac(c).chooser.layer; }},
    {ItemKind::BorderedRectangle, [](Component& c) -> Item& { return ac(c).chooser.track; }},
    {ItemKind::KeyFocusArea, [](Component& c) -> Item& { return ac(c).chooser.focus.area; }},
    {ItemKind::ClipArea, [](Component& c) -> Item& { return ac(c).chooser.focus.clip; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return ac(c).chooser.focus.ring_frame; }},
    {ItemKind::BorderedRectangle, [](Component& c) -> Item& { return ac(c).chooser.focus.ring; }},
};
}  // namespace

void AppearanceChooser::init() {
  heading.init(globals()->global<Theme>());
  heading.text.text.set_binding([] { return SharedString(tr(texts::appearance_heading)); });
  // The 2 must match the opacity layer's position in appearance_nodes and the offset subtracted in
  // item_geometry.
  chooser.init(*this, 2);
  chooser.options.set_binding([] {
    static constexpr const TranslatedText* texts[] = {&texts::appearance_system, &texts::appearance_light,
                                                      &texts::appearance_dark};
    return translated_options(texts);
  });
}
std::span<const TreeNode> AppearanceChooser::node_array() const { return appearance_nodes; }
std::span<const TreeItemEntry> AppearanceChooser::item_array() const { return appearance_items; }
DynamicHolder* AppearanceChooser::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index != 0) fatal(fill("invalid dyn_index {}", dynamic_index));
  return &chooser.segments;
}
// The column is as wide as its two parts need side by side in the cross direction, so those are
// merged, not added. Its height is the heading, one SPACING and the chooser's fixed HEIGHT.
LayoutConstraints AppearanceChooser::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    std::vector<LayoutConstraints> cells{heading.constraints(orientation), chooser.constraints(orientation)};
    return box_layout_info_ortho(cells, {});
  }
  std::vector<LayoutConstraints> cells{heading.constraints(orientation),
                                       LayoutConstraints::fixed(SegmentedChooser::HEIGHT)};
  return box_layout_info(cells, SPACING, {});
}
// The chooser's y repeats the sum in layout_constraints, heading height plus SPACING, so the two
// must change together. Node 2 becomes relative 0 and takes that y; node 8 becomes relative 6, the
// focus ring.
ItemRect AppearanceChooser::item_geometry(std::uint32_t index) {
  const float w = chooser.width.get();
  const float heading_height = heading.constraints(Orientation::Vertical).preferred;
  switch (index) {
    case 0:
      return placed();
    case 1:
      return {0, 0, w, heading_height};
    default:
      return index >= 2 && index <= 8 ? chooser.geometry(index - 2, heading_height + SPACING) : ItemRect{};
  }
}
// Only the heading is described here, as each segment is a component that reports its own role and
// state.
AccessibleRole AppearanceChooser::accessible_role(std::uint32_t index) const {
  return index == 1 ? AccessibleRole::Text : AccessibleRole::None;
}
bool AppearanceChooser::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 1 || kind != AccessibleTextKind::Label) return false;
  result = heading.text.text.get().str();
  return true;
}

}  // namespace qv::ui
