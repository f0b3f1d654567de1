/*
 * Builds the small controls the pages share: a focus ring that turns Space and Return into clicks,
 * wrapped texts that report their own size, a notice with a severity icon, a note and a labelled
 * switch. Properties carry the state: init methods install bindings on the theme, the texts and
 * the given rectangle, and the geometry methods read the results later. Sizes settle in one
 * direction: the widths a text could take, then the width it gets, then the height of its lines at
 * that width. Each component pairs a node table with an item table. The owner supplies a placement
 * function; until then the component takes its rectangle as empty.
 */
#include "ui/rows.h"

#include "toolkit/input_event.h"

namespace qv::ui {

// A size or weight of zero or below counts as not set and becomes 13 or 400, which is why callers
// may pass a weight of 0 for normal text. The family is left as TextStyle has it.
toolkit::TextStyle text_style(toolkit::TextProperties& text) {
  toolkit::TextStyle style;
  style.size = text.font_size.get() > 0 ? text.font_size.get() : 13;
  style.font.weight = text.font_weight.get() > 0 ? text.font_weight.get() : 400;
  return style;
}

// Reads the text, size and weight through get(), so a binding that measures with this function is
// evaluated again when one of them changes. The width matters where lines are wrapped and their
// height is wanted; TextBlock passes 0 when it asks for widths.
toolkit::LayoutConstraints measure_text(toolkit::TextProperties& text, toolkit::Orientation orientation,
                                        float width, toolkit::TextWrap wrap) {
  return toolkit::text_constraints(toolkit::default_shaper(), text.text.get().view(), text_style(text),
                                   orientation, width, wrap);
}

// The lambdas capture `this`, so the frame must stay at its address once init has run. They read
// enabled, radius and clicked when they are called, so the owner may set those after init, as
// CheckRow does.
void FocusFrame::init(const std::shared_ptr<Theme>& theme) {
  area.focus_on_click.set(false);
  area.focus_on_tab_navigation.set(true);
  area.enabled.set_binding([this] { return enabled.get(); });
  area.key_pressed.set_handler([this](const toolkit::KeyEvent& event) {
    // A disabled frame rejects both keys just as it rejects other keys, which leaves them for
    // someone else to handle.
    if (enabled.get_untracked() &&
        (event.text == toolkit::key::Space || event.text == toolkit::key::Return)) {
      clicked.call();
      return toolkit::EventResult::Accept;
    }
    return toolkit::EventResult::Reject;
  });
  // The clip hides the ring while the control has no focus.
  clip.clip.set_binding([this] { return !area.has_focus.get(); });
  ring.border_width.set(2);
  // The ring lies 3 px outside the control, so its corners need a radius larger by the same 3 to
  // run parallel to it: 8 becomes 11.
  ring.border_radius.set_binding([this] { return radius.get() + 3; });
  ring.background.set(colors::transparent);
  ring.border_color.set_binding([weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    return t ? t->accent.get() : colors::transparent;
  });
}

}  // namespace qv::ui

#include <algorithm>

#include "common/fill.h"
#include "ui/icons.h"

namespace qv::ui {

using namespace toolkit;

Color primary_color(const Theme& theme) { return theme.text.get(); }
Color secondary_color(const Theme& theme) { return theme.secondary_text.get(); }
// Theme and pair are captured by value, so the returned function can outlive the arguments. It
// locks the theme anew on each evaluation and does not keep it alive in between.
std::function<Color()> scheme_color(const std::weak_ptr<Theme>& theme, ColorPair pair) {
  return [theme, pair] {
    auto t = theme.lock();
    return t ? t->pick(pair) : colors::transparent;
  };
}

// Prepares the constraints a parent layout reads. `width` is not set here: the owner must bind it
// to the width the block will really get, or the height is measured for a width of 0. The block
// must not be moved afterwards, since the bindings hold `this`.
void TextBlock::init(const std::shared_ptr<Theme>& theme, float font_size, int font_weight,
                     std::function<Color()> color) {
  text.font_size.set(font_size);
  text.font_weight.set(font_weight);
  text.wrap.set(TextWrap::WordWrap);
  if (color) {
    text.color.set_binding(std::move(color));
  } else {
    text.color.set_binding([weak = std::weak_ptr<Theme>(theme)] {
      auto t = weak.lock();
      return t ? primary_color(*t) : colors::text.light;
    });
  }
  // Must not read `width`: owners derive that width from this property, so a dependency here would
  // close a loop. The min is left as measured, not raised to the preferred width, so a layout may
  // still narrow the text and let it wrap.
  horizontal.set_binding([this] {
    LayoutConstraints c = measure_text(text, Orientation::Horizontal, 0, TextWrap::WordWrap);
    c.max = std::min(c.max, FLT_MAX);
    c.max_percent = 100;
    c.min_percent = 0;
    c.stretch = std::min(c.stretch, 1.0f);
    return c;
  });
  // Follows `width`, so the same text asks for more height as its block gets narrower.
  vertical.set_binding([this] {
    LayoutConstraints c = measure_text(text, Orientation::Vertical, width.get(), TextWrap::WordWrap);
    c.max = std::min(c.max, FLT_MAX);
    c.max_percent = 100;
    // Stops a tight column from cutting lines off: if the wrapped lines prefer 51 and the measured
    // min is 17, the min becomes 51.
    c.min = std::max(c.min, c.preferred);
    c.min_percent = 0;
    c.stretch = std::min(c.stretch, 1.0f);
    return c;
  });
}

// ---- NoticeRow ----

namespace {
// After the flag, an entry holds the number of children, the index of the first child, the parent
// and the position in notice_items. Siblings must lie side by side: the row's 2 children from
// index 1 are nodes 1 and 2. Moving a node means renumbering this table, the item table and the
// cases in item_geometry and the accessibility methods.
constexpr TreeNode notice_nodes[] = {
    TreeNode::item(false, 2, 1, 0, 0),  // 0 row
    TreeNode::item(true, 1, 3, 0, 1),   // 1 icon box
    TreeNode::item(false, 1, 4, 0, 2),  // 2 text block
    TreeNode::item(true, 0, 5, 1, 3),   // 3 icon
    TreeNode::item(true, 0, 5, 2, 4),   // 4 text
};
// Items nested in a member, such as body.block, get a function of their own, while direct members
// go through item_of. The cast is unchecked and holds because the table is handed out by NoticeRow
// alone.
Item& notice_block(Component& c) { return static_cast<NoticeRow&>(c).body.block; }
Item& notice_text(Component& c) { return static_cast<NoticeRow&>(c).body.text; }
constexpr TreeItemEntry notice_items[] = {
    {ItemKind::EmptyItem, &item_of<NoticeRow, &NoticeRow::row>},
    {ItemKind::EmptyItem, &item_of<NoticeRow, &NoticeRow::icon_box>},
    {ItemKind::EmptyItem, &notice_block},
    {ItemKind::Image, &item_of<NoticeRow, &NoticeRow::icon>},
    {ItemKind::Text, &notice_text},
};
constexpr float NOTICE_ICON = 13, NOTICE_ICON_BOX = 16, NOTICE_SPACING = 8;
}  // namespace

// Any value other than 1 and 2 gets the information look. Each branch returns an icon address, so
// a Look has no null icon. At severity 2 the text takes the error colour too; at 1 just the icon
// is coloured.
NoticeRow::Look NoticeRow::look_for(int severity, const Theme& theme) {
  if (severity == 2) return {&icons::error_mark(), theme.error.get(), theme.error.get()};
  if (severity == 1) return {&icons::warning_mark(), theme.warning.get(), primary_color(theme)};
  return {&icons::info_mark(), secondary_color(theme), primary_color(theme)};
}

// Severity, text and placement are left to the caller. placement is a plain function and not a
// property, so assigning it wakes no binding: set it before the row is first laid out.
std::shared_ptr<NoticeRow> NoticeRow::create(const std::shared_ptr<Component>& parent,
                                             std::uint32_t parent_node) {
  return make_component<NoticeRow>(parent->globals(), [&](NoticeRow& r) {
    r.set_parent(parent, parent_node);
    r.init();
  });
}

void NoticeRow::init() {
  std::shared_ptr<Theme> theme = globals()->global<Theme>();
  std::weak_ptr<Theme> weak = theme;
  // Shared by the three bindings below, each of which takes one part of the result. Once the theme
  // is gone the colours are transparent, yet the icon pointer stays valid for the source binding,
  // which dereferences it unchecked.
  auto look = [this, weak]() -> Look {
    auto t = weak.lock();
    if (!t) return {&icons::info_mark(), colors::transparent, colors::transparent};
    return look_for(severity.get(), *t);
  };
  body.init(theme, 12.5f, 0, [look] { return look().text_color; });
  body.text.text.set_binding([this] { return text.get(); });
  // What the icon box and the gap leave: a row 300 wide gives 300 - 16 - 8 = 276. The clamp keeps
  // a row narrower than 24, or one without a placement, from giving a negative wrap width.
  body.width.set_binding([this] {
    const float w = placement ? placement().width : 0;
    return std::max(0.0f, w - NOTICE_ICON_BOX - NOTICE_SPACING);
  });
  icon.source.set_binding([look] { return *look().icon; });
  icon.colorize.set_binding([look] { return look().icon_color; });
}

// The horizontal answer must not depend on the row's width, but the vertical one does, through
// body.width. A parent therefore has to settle the width first and ask for the height afterwards.
LayoutConstraints NoticeRow::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    LayoutConstraints text_cell = body.horizontal.get();
    text_cell.stretch = 1;
    // Min and max are both 16, so the icon box keeps its width and the text, with a stretch of 1,
    // takes the rest.
    std::vector<LayoutConstraints> cells{{NOTICE_ICON_BOX, 100, NOTICE_ICON_BOX, 0, NOTICE_ICON, 0},
                                         text_cell};
    return box_layout_info(cells, NOTICE_SPACING, {});
  }
  LayoutConstraints text_cell = body.vertical.get();
  text_cell.min = text_cell.preferred;
  // The open maximum lets the icon's cell grow with the text, while its min of 13 keeps a low text
  // from cutting the icon.
  std::vector<LayoutConstraints> cells{{FLT_MAX, 100, NOTICE_ICON, 0, NOTICE_ICON, 0}, text_cell};
  return box_layout_info_ortho(cells, {});
}

float NoticeRow::row_height() const { return placement ? placement().height : 0; }

// Rectangles are relative to the parent node, not to the window: the text starts at 0 inside its
// block, and the block carries the offset of 16 + 8 = 24.
ItemRect NoticeRow::item_geometry(std::uint32_t index) {
  const float h = row_height();
  switch (index) {
    case 0: {
      const ItemRect r = placement ? placement() : ItemRect{};
      return {0, r.y, r.width, r.height};
    }
    case 1:
      return {0, 0, NOTICE_ICON_BOX, std::max(h, NOTICE_ICON)};
    case 2:
    case 4: {
      const float w = body.width.get();
      // Uses the wrapped height when the row is lower than its text, for instance before a
      // placement is set.
      const float block = std::max(h, body.vertical.get().preferred);
      return {index == 2 ? NOTICE_ICON_BOX + NOTICE_SPACING : 0, 0, w, block};
    }
    case 3:
      // Centres the icon across its box, (16 - 13) / 2 = 1.5 from the left, and keeps it at the
      // top beside the first line.
      return {(NOTICE_ICON_BOX - NOTICE_ICON) / 2, 0, NOTICE_ICON, NOTICE_ICON};
    default:
      return {};
  }
}

std::span<const TreeNode> NoticeRow::node_array() const { return notice_nodes; }
std::span<const TreeItemEntry> NoticeRow::item_array() const { return notice_items; }
AccessibleRole NoticeRow::accessible_role(std::uint32_t index) const {
  return index == 3 ? AccessibleRole::Image : index == 4 ? AccessibleRole::Text : AccessibleRole::None;
}
// On false `result` is left untouched, so the caller must look at the return value first.
bool NoticeRow::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 4 || kind != AccessibleTextKind::Label) return false;
  result = text.get().str();
  return true;
}

// ---- NoteText, SectionHeading ----

void NoteText::init(const std::shared_ptr<Theme>& theme) {
  // Hides the base method and is not virtual: calling init through a TextBlock reference would
  // give size 13 and the primary colour instead.
  TextBlock::init(theme, 12, 0, [weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    return t ? secondary_color(*t) : colors::secondary_text.light;
  });
}

LayoutConstraints NoteText::cell() const {
  LayoutConstraints c = vertical.get();
  c.min = c.preferred;
  return c;
}

void SectionHeading::init(const std::shared_ptr<Theme>& theme) {
  text.font_size.set(13);
  text.font_weight.set(600);
  text.color.set_binding([weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    return t ? primary_color(*t) : colors::text.light;
  });
}

// Measured without wrapping, so the height is that of the unwrapped text whatever width the
// heading gets.
LayoutConstraints SectionHeading::constraints(Orientation orientation) {
  return measure_text(text, orientation);
}

// ---- NoteTree, CheckRowMark ----

namespace {
constexpr TreeNode note_nodes[] = {TreeNode::item(false, 1, 1, 0, 0), TreeNode::item(true, 0, 2, 0, 1)};
Item& note_block(Component& c) { return static_cast<NoteTree&>(c).note.block; }
Item& note_text(Component& c) { return static_cast<NoteTree&>(c).note.text; }
constexpr TreeItemEntry note_items[] = {{ItemKind::EmptyItem, &note_block}, {ItemKind::Text, &note_text}};
constexpr TreeNode mark_nodes[] = {TreeNode::item(true, 1, 1, 0, 0), TreeNode::item(true, 0, 2, 0, 1)};
constexpr TreeItemEntry mark_items[] = {
    {ItemKind::EmptyItem, &item_of<CheckRowMark, &CheckRowMark::box>},
    {ItemKind::Image, &item_of<CheckRowMark, &CheckRowMark::image>},
};
}  // namespace

std::span<const TreeNode> NoteTree::node_array() const { return note_nodes; }
std::span<const TreeItemEntry> NoteTree::item_array() const { return note_items; }
// There is no init here: whoever makes the component must call note.init, bind its text and width
// and set placement, as the factory in CheckRow::init does.
LayoutConstraints NoteTree::layout_constraints(Orientation orientation) {
  return orientation == Orientation::Horizontal ? note.horizontal.get() : note.cell();
}
ItemRect NoteTree::item_geometry(std::uint32_t index) {
  const ItemRect r = placement ? placement() : ItemRect{};
  if (index == 0) return r;
  // Node 0 already carries the offset from the placement, so the text starts at 0 inside it;
  // adding r.x and r.y again would shift it twice.
  if (index == 1) return {0, 0, r.width, r.height};
  return {};
}
AccessibleRole NoteTree::accessible_role(std::uint32_t index) const {
  return index == 1 ? AccessibleRole::Text : AccessibleRole::None;
}
bool NoteTree::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 1 || kind != AccessibleTextKind::Label) return false;
  result = note.text.text.get().str();
  return true;
}
std::span<const TreeNode> CheckRowMark::node_array() const { return mark_nodes; }
std::span<const TreeItemEntry> CheckRowMark::item_array() const { return mark_items; }

// ---- CheckRow ----

namespace {
Item& check_focus_area(Component& c) { return static_cast<CheckRow&>(c).focus.area; }
Item& check_focus_clip(Component& c) { return static_cast<CheckRow&>(c).focus.clip; }
Item& check_ring_frame(Component& c) { return static_cast<CheckRow&>(c).focus.ring_frame; }
Item& check_ring(Component& c) { return static_cast<CheckRow&>(c).focus.ring; }
Item& check_label_block(Component& c) { return static_cast<CheckRow&>(c).label_block.block; }
Item& check_label_text(Component& c) { return static_cast<CheckRow&>(c).label_block.text; }

// Same layout as notice_nodes, with dynamic entries giving the holder's index and the parent.
// Those have no item, so node and item numbers part after node 6: the label column is node 8 but
// item 7. Label, note and track sit under the opacity layer, while the focus ring hangs from the
// focus area and does not fade with them.
constexpr TreeNode check_nodes[] = {
    TreeNode::item(true, 3, 1, 0, 0),     // 0 row
    TreeNode::item(false, 1, 4, 0, 1),    // 1 focus area
    TreeNode::item(false, 3, 7, 0, 2),    // 2 opacity layer
    TreeNode::item(false, 0, 4, 0, 3),    // 3 pointer area
    TreeNode::item(false, 1, 5, 1, 4),    // 4 focus clip
    TreeNode::item(false, 1, 6, 4, 5),    // 5 ring frame
    TreeNode::item(false, 0, 7, 5, 6),    // 6 ring
    TreeNode::dynamic(0, 2),              // 7 mark slot
    TreeNode::item(false, 2, 10, 2, 7),   // 8 label column
    TreeNode::item(false, 1, 13, 2, 8),   // 9 track
    TreeNode::item(false, 1, 12, 8, 9),   // 10 label block
    TreeNode::dynamic(1, 8),              // 11 note
    TreeNode::item(true, 0, 13, 10, 10),  // 12 label text
    TreeNode::item(false, 0, 14, 9, 11),  // 13 knob
};
constexpr TreeItemEntry check_items[] = {
    {ItemKind::EmptyItem, &item_of<CheckRow, &CheckRow::row>},
    {ItemKind::KeyFocusArea, &check_focus_area},
    {ItemKind::OpacityLayer, &item_of<CheckRow, &CheckRow::layer>},
    {ItemKind::PointerArea, &item_of<CheckRow, &CheckRow::pointer>},
    {ItemKind::ClipArea, &check_focus_clip},
    {ItemKind::EmptyItem, &check_ring_frame},
    {ItemKind::BorderedRectangle, &check_ring},
    {ItemKind::EmptyItem, &item_of<CheckRow, &CheckRow::column>},
    {ItemKind::BorderedRectangle, &item_of<CheckRow, &CheckRow::track>},
    {ItemKind::EmptyItem, &check_label_block},
    {ItemKind::Text, &check_label_text},
    {ItemKind::BorderedRectangle, &item_of<CheckRow, &CheckRow::knob>},
};
constexpr float TRACK_WIDTH = 40, TRACK_HEIGHT = 20, ROW_SPACING = 12, COLUMN_SPACING = 2;
constexpr Animation KNOB_ANIMATION{150, 0, Easing::cubic_bezier(0, 0, 0.58f, 1)};
constexpr Animation TRACK_ANIMATION{120, 0, Easing::linear()};
}  // namespace

std::span<const TreeNode> CheckRow::node_array() const { return check_nodes; }
std::span<const TreeItemEntry> CheckRow::item_array() const { return check_items; }

DynamicHolder* CheckRow::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index == 0) return &mark;
  if (dynamic_index == 1) return &note_child;
  // The function returns nothing after this call and so relies on fatal not coming back. Valid
  // indexes are below dynamic_count(), which is 2.
  fatal(fill("invalid dyn_index {}", dynamic_index));
}

std::shared_ptr<CheckRow> CheckRow::create(const std::shared_ptr<Component>& parent,
                                           std::uint32_t parent_node) {
  return make_component<CheckRow>(parent->globals(), [&](CheckRow& r) {
    r.set_parent(parent, parent_node);
    r.init();
  });
}

// Pointer, keyboard and accessibility actions all end here. The test is needed because an
// accessibility action arrives without passing the pointer area or focus frame, which have their
// own enabled flags.
void CheckRow::toggle() {
  if (!enabled.get_untracked()) return;
  checked.set(!checked.get_untracked());
}

// The layout bindings form a chain without a loop: the texts' horizontal constraints feed
// row_cells, that gives the text widths, those give the wrapped heights, and these feed
// column_cells and the rectangles. A new binding must not read a later link from an earlier one.
void CheckRow::init() {
  std::shared_ptr<Theme> theme = globals()->global<Theme>();
  std::weak_ptr<Theme> weak = theme;
  auto secondary = [weak] {
    auto t = weak.lock();
    return t ? secondary_color(*t) : colors::secondary_text.light;
  };
  layer.opacity.set_binding([this] { return enabled.get() ? 1.0f : 0.45f; });
  pointer.enabled.set_binding([this] { return enabled.get(); });
  pointer.clicked.set_handler([this] { toggle(); });
  focus.init(theme);
  focus.enabled.set_binding([this] { return enabled.get(); });
  focus.radius.set(8);
  focus.clicked.set_handler([this] { toggle(); });
  label_block.init(theme, 14, 0);
  label_block.text.text.set_binding([this] { return label.get(); });

  track.border_radius.set(TRACK_HEIGHT / 2);
  // Colour fades in and out, whereas the border below switches at once. Without a theme the track
  // stays transparent even when checked.
  track.background.set_animated_binding(
      [this, weak] {
        auto t = weak.lock();
        return checked.get() && t ? t->accent.get() : colors::transparent;
      },
      [] { return TRACK_ANIMATION; });
  track.border_width.set_binding([this] { return checked.get() ? 0.0f : 1.5f; });
  track.border_color.set_binding(secondary);
  knob_size.set_animated_binding([this] { return checked.get() ? 14.0f : 12.0f; },
                                 [] { return KNOB_ANIMATION; });
  // The knob keeps equal margins at the end and above: checked it starts at 40 - 14 - 3 = 23,
  // leaving 3 on the right and (20 - 14) / 2 = 3 above; unchecked it has 4 on the left and (20 -
  // 12) / 2 = 4 above. Size and position share one animation so that they move in step.
  knob_x.set_animated_binding([this] { return checked.get() ? TRACK_WIDTH - 14 - 3 : 4.0f; },
                              [] { return KNOB_ANIMATION; });
  // Bound to the animated size, so the knob stays round while it grows from 12 to 14.
  knob.border_radius.set_binding([this] { return knob_size.get() / 2; });
  knob.background.set_binding([this, secondary] { return checked.get() ? colors::white : secondary(); });

  mark.condition.set(false);
  // An empty note removes the child altogether, and with it its cell and the gap of 2, so the
  // label is centred alone.
  note_child.condition.set_binding([this] { return !note.get().empty(); });
  note_child.set_factory([this, theme] {
    auto self = self_rc();
    return make_component<CheckRowNote>(globals(), [&](CheckRowNote& n) {
      // Node 11 of check_nodes, the slot of the note.
      n.set_parent(self, 1 + 10);
      n.note.init(theme);
      n.note.text.text.set_binding([this] { return note.get(); });
      n.note.width.set_binding([this] { return note_width(); });
      n.placement = [this] { return note_rect(); };
    });
  });

  // Solves the row from left to right: at a width of 400 without indent the track's 40 and the gap
  // of 12 leave 348 for the label column, if its own limits allow that, and the track starts at
  // 360.
  row_cells.set_binding([this] {
    LayoutConstraints col = column_h();
    col.stretch = 1;
    std::vector<LayoutConstraints> cells{col, {TRACK_WIDTH, 100, TRACK_WIDTH, 0, 0, 1}};
    return solve_box_layout({width(), ROW_SPACING, {indent.get(), 0}, LayoutAlignment::Stretch}, cells);
  });
  // In a column narrower than the label's min the label keeps that min and runs past the column
  // rather than being wrapped tighter.
  label_block.width.set_binding(
      [this] { return std::max(row_cells.get().at(0).size, label_block.horizontal.get().min); });
  // Places label and note as one centred group: at a height of 56, with a label of 19 and a note
  // of 16, the group is 37 high, so the label starts at 9.5 and the note at 9.5 + 19 + 2 = 30.5.
  column_cells.set_binding([this] {
    std::vector<LayoutConstraints> cells{LayoutConstraints::fixed(label_block.vertical.get().preferred)};
    (void)note_child.range();
    if (auto n = note_child.instance())
      cells.push_back(LayoutConstraints::fixed(n->note.vertical.get().preferred));
    return solve_box_layout({height(), COLUMN_SPACING, {}, LayoutAlignment::Center}, cells);
  });
}

// Label and note stand one above the other, so their widths are combined across the column and not
// added up.
LayoutConstraints CheckRow::column_h() const {
  std::vector<LayoutConstraints> cells{label_block.horizontal.get()};
  // The cast lets this const method call range() on the holder.
  auto& holder = const_cast<ConditionalChild<CheckRowNote>&>(note_child);
  (void)holder.range();
  if (auto n = holder.instance()) cells.push_back(n->note.horizontal.get());
  return box_layout_info_ortho(cells, {});
}

float CheckRow::note_width() const {
  auto n = note_child.instance();
  return std::max(row_cells.get().at(0).size, n ? n->note.horizontal.get().min : 0.0f);
}

ItemRect CheckRow::note_rect() const {
  const auto& cells = column_cells.get();
  // One cell means that there is no note, so there is no second entry to read.
  if (cells.size() < 2) return {};
  return {0, cells[1].position, note_width(), cells[1].size};
}

LayoutConstraints CheckRow::layout_constraints(Orientation orientation) {
  // Raises min to preferred, which suits heights alone: applied to the width it would forbid
  // narrowing the row below its unwrapped label. The horizontal branch therefore repeats the other
  // limits without that step.
  auto cap = [](LayoutConstraints c) {
    c.max = std::min(c.max, FLT_MAX);
    c.max_percent = std::min(c.max_percent, 100.0f);
    c.min = std::max(c.min, c.preferred);
    c.min_percent = std::max(c.min_percent, 0.0f);
    c.preferred = std::max(c.preferred, 0.0f);
    c.stretch = std::min(c.stretch, 1.0f);
    return c;
  };
  if (orientation == Orientation::Horizontal) {
    LayoutConstraints col = column_h();
    col.stretch = 1;
    std::vector<LayoutConstraints> cells{col, {TRACK_WIDTH, 100, TRACK_WIDTH, 0, 0, 1}};
    LayoutConstraints c = box_layout_info(cells, ROW_SPACING, {indent.get(), 0});
    c.max = std::min(c.max, FLT_MAX);
    c.max_percent = std::min(c.max_percent, 100.0f);
    c.min_percent = std::max(c.min_percent, 0.0f);
    c.stretch = std::min(c.stretch, 1.0f);
    return c;
  }
  std::vector<LayoutConstraints> column{LayoutConstraints::fixed(label_block.vertical.get().preferred)};
  (void)note_child.range();
  if (auto n = note_child.instance())
    column.push_back(LayoutConstraints::fixed(n->note.vertical.get().preferred));
  // The row is as high as the taller of text column and track: 19 + 2 + 16 = 37 outweighs the
  // track's 20.
  std::vector<LayoutConstraints> across{box_layout_info(column, COLUMN_SPACING, {}),
                                        {TRACK_HEIGHT, 100, TRACK_HEIGHT, 0, 0, 1}};
  return cap(box_layout_info_ortho(across, {}));
}

ItemRect CheckRow::item_geometry(std::uint32_t index) {
  const float w = width(), h = height();
  switch (index) {
    case 0: {
      const ItemRect r = placement ? placement() : ItemRect{};
      return {0, r.y, r.width, r.height};
    }
    case 1:
    case 2:
    case 3:
    case 5:
      return {0, 0, w, h};
    case 4:
      // An empty clip hides the whole ring while it clips. With focus the clipping is off, and the
      // ring shows although it lies outside this rectangle.
      return {};
    case 6:
      return FocusFrame::ring_rect(w, h);
    case 8: {
      const CellPlacement c = row_cells.get().at(0);
      return {c.position, 0, c.size, h};
    }
    case 9:
      // Centred in the row: at a height of 56 the track starts at 18.
      return {row_cells.get().at(1).position, (h - TRACK_HEIGHT) / 2, TRACK_WIDTH, TRACK_HEIGHT};
    case 10:
    case 12: {
      const CellPlacement c = column_cells.get().at(0);
      // The block carries the offset within the column, so the text inside it starts at 0.
      return {0, index == 10 ? c.position : 0, label_block.width.get(), c.size};
    }
    case 13: {
      const float size = knob_size.get();
      // Relative to the track, and following the animated values, so the knob is drawn at its
      // in-between positions.
      return {knob_x.get(), (TRACK_HEIGHT - size) / 2, size, size};
    }
    default:
      // The dynamic slots 7 and 11 end here as well; the note gets its place from its own
      // placement function.
      return {};
  }
}

AccessibleRole CheckRow::accessible_role(std::uint32_t index) const {
  return index == 0 ? AccessibleRole::Checkbox : index == 12 ? AccessibleRole::Text : AccessibleRole::None;
}

// The label is given for both the row and its text node, so the checkbox has a name of its own.
// States are passed as the words "true" and "false".
bool CheckRow::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index == 12 && kind == AccessibleTextKind::Label) {
    result = label.get().str();
    return true;
  }
  if (index != 0) return false;
  switch (kind) {
    case AccessibleTextKind::Checked:
      result = checked.get() ? "true" : "false";
      return true;
    case AccessibleTextKind::Enabled:
      result = enabled.get() ? "true" : "false";
      return true;
    case AccessibleTextKind::Label:
      result = label.get().str();
      return true;
    default:
      return false;
  }
}

void CheckRow::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  if (index == 0 && action == AccessibilityAction::Default) toggle();
}

// Reported for a disabled row too; toggle then ignores the action.
std::uint32_t CheckRow::supported_accessibility_actions(std::uint32_t index) const {
  return index == 0 ? action_bit(AccessibilityAction::Default) : 0;
}

}  // namespace qv::ui
