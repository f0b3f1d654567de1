/*
 * Builds the wizard's first page: an introduction, a folder row and a driver row that are always
 * there, and ten rows that come and go with the window's state. StartPage::create binds
 * conditions, texts and widths to SetupWindow through a weak pointer and sets a factory for each
 * conditional row. The column turns the heights of the rows now present into cells, from which the
 * items are placed. The enums, node tables and item tables describe the same trees and must be
 * changed together. The user's choices go back through the window's callback or, for the licence,
 * its page property.
 */
#include "ui/start_page.h"

#include <array>
#include <string>
#include <utility>

#include "toolkit/animation.h"
#include "toolkit/path.h"
#include "toolkit/translation.h"
#include "ui/button_bar.h"
#include "ui/icons.h"
#include "ui/setup_window.h"
#include "ui/text_table.h"

namespace qv::ui {

using namespace toolkit;

// The argument is the problem plus one, as the window holds it. The default takes 4 and every
// other value, 0 included, but the row that shows this text exists only while the value is not 0.
const TranslatedText& startup_problem_text(int startup_problem) {
  switch (startup_problem) {
    case 1:
      return texts::startup_problem_not_administrator;
    case 2:
      return texts::startup_problem_old_windows;
    case 3:
      return texts::startup_problem_other_processor;
    default:
      return texts::startup_problem_no_payload;
  }
}

// Called inside the licence row's text binding with the window's updating flag, so the sentence
// changes when that flag does.
const TranslatedText& license_acceptance_text(bool updating) {
  return updating ? texts::license_acceptance_updating : texts::license_acceptance_installing;
}

namespace {

// A summary row's nodes, relative to the row.
enum SummaryNode : std::uint32_t {
  // The order is shared by three tables: summary_nodes and the folder and driver parts of
  // start_nodes. SummaryRow::geometry relies on it for all of them.
  SummaryRowNode,
  SummaryIconBoxNode,
  SummaryTextBlockNode,
  SummaryIconNode,
  SummaryTextNode,
};

// Single-colour outline drawings, recoloured with the accent when drawn.
Image outline(const char* commands) {
  // The path is drawn in a 20 x 20 box. Its black stroke is only a placeholder, since the row's
  // colorize binding supplies the visible colour.
  VectorPath p;
  p.commands = commands;
  p.stroke = Color::rgb(0);
  p.stroke_width = 1.4f;
  p.line_cap = LineCap::Round;
  return Image::vector(VectorImage{0, 0, 20, 20, {p}});
}
const Image& drive_icon() {
  // Built on the first call and kept for the life of the process, so later calls only return a
  // reference.
  static const Image image = outline(
      "M3 11L5.5 4.5H14.5L17 11M3 11H17V15A1.5 1.5 0 0 1 15.5 16.5H4.5A1.5 1.5 0 0 1 3 15ZM13.5 13.75H14");
  return image;
}
const Image& console_icon() {
  static const Image image = outline(
      "M4 3.5H16A1.5 1.5 0 0 1 17.5 5V15A1.5 1.5 0 0 1 16 16.5H4A1.5 1.5 0 0 1 2.5 15V5A1.5 1.5 0 0 1 4 3.5Z"
      "M6 8L8.5 10.25L6 12.5M10 12.5H14");
  return image;
}

// The binding holds the theme weakly, so it does not keep the theme alive. Once the theme is gone
// it falls back to the light secondary colour.
std::function<Color()> secondary_of(const std::shared_ptr<Theme>& theme) {
  return [wt = std::weak_ptr<Theme>(theme)] {
    auto t = wt.lock();
    return t ? secondary_color(*t) : colors::secondary_text.light;
  };
}

// Both helpers read properties inside a binding, which makes that binding follow them. When
// no_problem fails, && skips the other reads, and the change of startup_problem is what brings the
// evaluation back.
bool no_problem(SetupWindow& w) { return w.startup_problem.get() == 0; }
bool with_disks(SetupWindow& w) { return w.disk_count.get() >= 1; }

}  // namespace

// ---- SummaryRow ----

void SummaryRow::init(const std::shared_ptr<Theme>& theme) {
  // The row's own width is left to the user of the row, who binds it after this call; the text's
  // width follows it.
  text.init(theme);
  // Clamped at 0, because a row narrower than the icon column and the gap would otherwise give the
  // text a negative width.
  text.width.set_binding([this] { return std::max(0.0f, width.get() - ICON_COLUMN - SPACING); });
  icon.colorize.set_binding([wt = std::weak_ptr<Theme>(theme)] {
    auto t = wt.lock();
    return t ? t->accent.get() : colors::transparent;
  });
}

// Along the row the two cells and the gap add up. Across it they are combined without a gap, so
// the row is as high as its text needs and no lower than the icon.
LayoutConstraints SummaryRow::constraints(Orientation orientation) const {
  if (orientation == Orientation::Horizontal) {
    LayoutConstraints t = text.horizontal.get();
    t.stretch = 1;
    // Minimum and maximum of the icon's cell are both ICON_COLUMN, so that only the text takes up
    // spare width and the texts of successive rows start at the same x.
    std::vector<LayoutConstraints> cells{{ICON_COLUMN, 100, ICON_COLUMN, 0, ICON, 0}, t};
    return box_layout_info(cells, SPACING, {});
  }
  LayoutConstraints t = text.vertical.get();
  // Raising the minimum to the preferred height keeps the column from squeezing wrapped text below
  // the height of its lines.
  t.min = t.preferred;
  std::vector<LayoutConstraints> cells{{FLT_MAX, 100, ICON, 0, ICON, 0}, t};
  return box_layout_info_ortho(cells, {});
}

// Rectangles are relative to the parent node, not to the row: the icon's to the icon box and the
// text's to the text block. The row's own node gets an empty rectangle here, since whoever embeds
// the row places it.
ItemRect SummaryRow::geometry(std::uint32_t relative, float height) const {
  switch (relative) {
    case SummaryIconBoxNode:
      return {0, 0, ICON_COLUMN, std::max(height, ICON)};
    case SummaryTextBlockNode:
      return {ICON_COLUMN + SPACING, 0, text.width.get(), std::max(height, text.vertical.get().preferred)};
    case SummaryIconNode:
      // Centred across the icon column but kept at the top, so that beside a text of several lines
      // the icon stays level with the first.
      return {(ICON_COLUMN - ICON) / 2, 0, ICON, ICON};
    case SummaryTextNode:
      return {0, 0, text.width.get(), std::max(height, text.vertical.get().preferred)};
    default:
      return {};
  }
}

// ---- ConsoleNoticeRow ----

namespace {
// The numbers of an item node are its child count, the index of its first child, its parent and
// its entry in the item table. Node 2, for instance, has one child, node 4, and parent 0.
constexpr TreeNode summary_nodes[] = {
    TreeNode::item(false, 2, 1, 0, 0),  // 0 row
    TreeNode::item(true, 1, 3, 0, 1),   // 1 icon box
    TreeNode::item(false, 1, 4, 0, 2),  // 2 text block
    TreeNode::item(true, 0, 5, 1, 3),   // 3 icon
    TreeNode::item(true, 0, 5, 2, 4),   // 4 text
};
// These items sit inside the nested SummaryRow, beyond the reach of a plain pointer to a member of
// the component, so each has an accessor. The casts are unchecked: the table may be used with a
// ConsoleNoticeRow only.
Item& console_row(Component& c) { return static_cast<ConsoleNoticeRow&>(c).summary.row; }
Item& console_box(Component& c) { return static_cast<ConsoleNoticeRow&>(c).summary.icon_box; }
Item& console_block(Component& c) { return static_cast<ConsoleNoticeRow&>(c).summary.text.block; }
Item& console_image(Component& c) { return static_cast<ConsoleNoticeRow&>(c).summary.icon; }
Item& console_text(Component& c) { return static_cast<ConsoleNoticeRow&>(c).summary.text.text; }
// The order must follow the last argument of the entries in summary_nodes.
constexpr TreeItemEntry summary_items[] = {
    {ItemKind::EmptyItem, &console_row},   {ItemKind::EmptyItem, &console_box},
    {ItemKind::EmptyItem, &console_block}, {ItemKind::Image, &console_image},
    {ItemKind::Text, &console_text},
};
}  // namespace

std::span<const TreeNode> ConsoleNoticeRow::node_array() const { return summary_nodes; }
std::span<const TreeItemEntry> ConsoleNoticeRow::item_array() const { return summary_items; }
LayoutConstraints ConsoleNoticeRow::layout_constraints(Orientation orientation) {
  return summary.constraints(orientation);
}
// The page supplies the row's rectangle through placement; without one the row is empty. The parts
// only need its height, and as the row is node 0 here, index and relative index are the same.
ItemRect ConsoleNoticeRow::item_geometry(std::uint32_t index) {
  const ItemRect r = placement ? placement() : ItemRect{};
  if (index == SummaryRowNode) return r;
  return summary.geometry(index, r.height);
}
AccessibleRole ConsoleNoticeRow::accessible_role(std::uint32_t index) const {
  return index == SummaryIconNode   ? AccessibleRole::Image
         : index == SummaryTextNode ? AccessibleRole::Text
                                    : AccessibleRole::None;
}
// Returning false leaves result untouched. The label is read from the text property at the time of
// the call, so it follows a change of language.
bool ConsoleNoticeRow::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != SummaryTextNode || kind != AccessibleTextKind::Label) return false;
  result = summary.text.text.text.get().str();
  return true;
}

// ---- LicenseNotice ----

namespace {
// The licence line's nodes, in the order of the table below.
enum LicenseNode : std::uint32_t {
  // The numbers are also indices into license_nodes, so a node inserted here shifts the child and
  // parent numbers in that table.
  LicenseColumnNode,
  SentenceNode,
  ButtonCellNode,
  SentenceTextNode,
  OpacityLayerNode,
  LinkButtonNode,
  FocusAreaNode,
  IconSlotNode,
  LabelNode,
  PointerAreaNode,
  FocusClipNode,
  RingFrameNode,
  RingNode,
};
// The icon slot is a dynamic node and has no entry in the item table. From the label on, the item
// index is therefore one less than the node index: label 8 uses item 7, ring 12 uses item 11.
constexpr TreeNode license_nodes[] = {
    TreeNode::item(false, 2, 1, 0, 0),     // 0 column
    TreeNode::item(false, 1, 3, 0, 1),     // 1 sentence
    TreeNode::item(false, 1, 4, 0, 2),     // 2 button's cell
    TreeNode::item(true, 0, 5, 1, 3),      // 3 sentence's text
    TreeNode::item(false, 1, 5, 2, 4),     // 4 opacity layer
    TreeNode::item(true, 4, 6, 4, 5),      // 5 button
    TreeNode::item(false, 1, 10, 5, 6),    // 6 focus area
    TreeNode::dynamic(0, 5),               // 7 icon slot
    TreeNode::item(true, 0, 10, 5, 7),     // 8 label
    TreeNode::item(false, 0, 10, 5, 8),    // 9 pointer area
    TreeNode::item(false, 1, 11, 6, 9),    // 10 focus clip
    TreeNode::item(false, 1, 12, 10, 10),  // 11 ring's frame
    TreeNode::item(false, 0, 13, 11, 11),  // 12 ring
};
// Accessors for items nested in the sentence and the focus frame; items that are direct members of
// LicenseNotice use item_of in the table instead.
Item& ln_sentence_block(Component& c) { return static_cast<LicenseNotice&>(c).sentence.block; }
Item& ln_sentence_text(Component& c) { return static_cast<LicenseNotice&>(c).sentence.text; }
Item& ln_focus(Component& c) { return static_cast<LicenseNotice&>(c).focus.area; }
Item& ln_clip(Component& c) { return static_cast<LicenseNotice&>(c).focus.clip; }
Item& ln_ring_frame(Component& c) { return static_cast<LicenseNotice&>(c).focus.ring_frame; }
Item& ln_ring(Component& c) { return static_cast<LicenseNotice&>(c).focus.ring; }
constexpr TreeItemEntry license_items[] = {
    {ItemKind::EmptyItem, &item_of<LicenseNotice, &LicenseNotice::column>},
    {ItemKind::EmptyItem, &ln_sentence_block},
    {ItemKind::EmptyItem, &item_of<LicenseNotice, &LicenseNotice::button_cell>},
    {ItemKind::Text, &ln_sentence_text},
    {ItemKind::OpacityLayer, &item_of<LicenseNotice, &LicenseNotice::layer>},
    {ItemKind::BorderedRectangle, &item_of<LicenseNotice, &LicenseNotice::button>},
    {ItemKind::KeyFocusArea, &ln_focus},
    {ItemKind::PlainText, &item_of<LicenseNotice, &LicenseNotice::label>},
    {ItemKind::PointerArea, &item_of<LicenseNotice, &LicenseNotice::pointer>},
    {ItemKind::ClipArea, &ln_clip},
    {ItemKind::EmptyItem, &ln_ring_frame},
    {ItemKind::BorderedRectangle, &ln_ring},
};
// Shared by the button's border and the focus frame, so that the ring keeps to the button's
// corners.
constexpr float LINK_RADIUS = 16;
constexpr Animation LINK_ANIMATION{120, 0, Easing::linear()};
}  // namespace

// Sets up everything but the line's width, the sentence's text, the placement and the click
// handler, which the page adds after this call. The bindings here read the width when they are
// evaluated, so that order works.
void LicenseNotice::init() {
  std::shared_ptr<Theme> theme = globals()->global<Theme>();
  std::weak_ptr<Theme> wt = theme;
  sentence.init(theme, 12, 0, secondary_of(theme));
  // Never narrower than the sentence's minimum: with a line of 300 and a minimum of 320 the
  // sentence takes 320 and sticks out rather than being laid out in too little room.
  sentence.width.set_binding([this] { return std::max(width.get(), sentence.horizontal.get().min); });
  // Called inside each colour binding, so that hover, press and theme changes are followed by all
  // three. A theme that is gone yields default colours.
  auto colors_now = [this, wt] {
    auto t = wt.lock();
    if (!t) return ButtonColors{};
    return button_colors(*t, {false, false, pointer.has_hover.get(), pointer.pressed.get()});
  };
  button.border_radius.set(LINK_RADIUS);
  button.border_width.set(1);
  // Background and border fade to a new colour, while the label's binding below has no animation
  // and switches at once.
  button.background.set_animated_binding([colors_now] { return colors_now().background; },
                                         [] { return LINK_ANIMATION; });
  button.border_color.set_animated_binding([colors_now] { return colors_now().border; },
                                           [] { return LINK_ANIMATION; });
  label.text.set_binding([] { return SharedString(tr(texts::license_link)); });
  label.font_size.set(13.5f);
  label.font_weight.set(500);
  label.vertical_alignment.set(TextVerticalAlignment::Center);
  label.color.set_binding([colors_now] { return colors_now().label; });
  // Pointer, keyboard and accessibility activation all end in the same clicked callback, so the
  // page needs a single handler.
  pointer.clicked.set_handler([this] { clicked.call(); });
  focus.init(theme);
  focus.radius.set(LINK_RADIUS);
  focus.clicked.set_handler([this] { clicked.call(); });
}

// Measured anew on every call, so the width fits the label in the current language: a label of 60
// with a padding of 12 would give 84. The const_cast is needed because measure_text takes a
// non-const item.
float LicenseNotice::button_width() const {
  const float p = measure_text(const_cast<PlainTextItem&>(label), Orientation::Horizontal).preferred;
  return p + 2 * BUTTON_PADDING;
}

std::span<const TreeNode> LicenseNotice::node_array() const { return license_nodes; }
std::span<const TreeItemEntry> LicenseNotice::item_array() const { return license_items; }

// The sentence stands above the button. Widths are therefore combined across the two cells, while
// heights are added with one gap between them.
LayoutConstraints LicenseNotice::layout_constraints(Orientation orientation) {
  const float b = button_width();
  if (orientation == Orientation::Horizontal) {
    std::vector<LayoutConstraints> cells{sentence.horizontal.get(), {FLT_MAX, 100, b, 0, b, 1}};
    return box_layout_info_ortho(cells, {});
  }
  LayoutConstraints s = sentence.vertical.get();
  // The sentence keeps the height of all its lines; the button's cell below has a fixed height,
  // with minimum, maximum and preferred size alike.
  s.min = s.preferred;
  std::vector<LayoutConstraints> cells{
      s, LayoutConstraints{BUTTON_HEIGHT, 100, BUTTON_HEIGHT, 0, BUTTON_HEIGHT, 1}};
  return box_layout_info(cells, SPACING, {});
}

// Each rectangle is relative to its parent node. The sentence's preferred height s decides where
// the button's cell starts, so a sentence that wraps onto another line moves the button down.
ItemRect LicenseNotice::item_geometry(std::uint32_t index) {
  const float s = sentence.vertical.get().preferred;
  const float b = button_width();
  switch (index) {
    case LicenseColumnNode: {
      const ItemRect r = placement ? placement() : ItemRect{};
      return r;
    }
    case SentenceNode:
      return {0, 0, sentence.width.get(), s};
    case ButtonCellNode:
      return {0, s + SPACING, width.get(), BUTTON_HEIGHT};
    case SentenceTextNode:
      return {0, 0, sentence.width.get(), s};
    // Opacity layer, button and the two input areas lie on top of each other from the cell's
    // origin, so that the whole button, padding included, takes clicks.
    case OpacityLayerNode:
    case LinkButtonNode:
    case FocusAreaNode:
    case PointerAreaNode:
      return {0, 0, b, BUTTON_HEIGHT};
    case LabelNode:
      // This is the measured label width again, b less both paddings, so the label has just the
      // room it needs.
      return {BUTTON_PADDING, 0, b - 2 * BUTTON_PADDING, BUTTON_HEIGHT};
    case FocusClipNode:  // empty: the clip hides the ring while the button has no focus
      return {0, 0, 0, 0};
    case RingFrameNode:
      return {0, 0, b, BUTTON_HEIGHT};
    case RingNode:
      // The ring's rectangle is computed by FocusFrame from the button's size and is relative to
      // the frame above, which has that same size.
      return FocusFrame::ring_rect(b, BUTTON_HEIGHT);
    default:
      return {};
  }
}

AccessibleRole LicenseNotice::accessible_role(std::uint32_t index) const {
  if (index == SentenceTextNode || index == LabelNode) return AccessibleRole::Text;
  if (index == LinkButtonNode) return AccessibleRole::Button;
  return AccessibleRole::None;
}
// The enabled state is answered before the label check, which would otherwise turn that request
// away.
bool LicenseNotice::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index == LinkButtonNode && kind == AccessibleTextKind::Enabled) {
    result = "true";  // the link is always usable
    return true;
  }
  if (kind != AccessibleTextKind::Label) return false;
  if (index == SentenceTextNode) {
    result = sentence.text.text.get().str();
    return true;
  }
  // The button has no text of its own, so it borrows the label's and is announced by what it
  // shows.
  if (index == LinkButtonNode || index == LabelNode) {
    result = label.text.get().str();
    return true;
  }
  return false;
}
void LicenseNotice::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  if (index == LinkButtonNode && action == AccessibilityAction::Default) clicked.call();
}
// Must agree with accessibility_action: only the button announces the default action, and only
// there is it carried out.
std::uint32_t LicenseNotice::supported_accessibility_actions(std::uint32_t index) const {
  return index == LinkButtonNode ? action_bit(AccessibilityAction::Default) : 0;
}

// ---- StartPage ----

namespace {
// The conditional rows by dynamic index.
enum StartRow : std::uint32_t {
  // A row's value is its dynamic index, its offset among the column's nodes and its offset among
  // the cells. A new row needs a place here, a dynamic node in start_nodes and a case in
  // dynamic_holder, and the numbers after it in the table move.
  ConsoleRow,
  AppearanceRow,
  DriverReplacedRow,
  DisksEjectedRow,
  OtherDriverRow,
  DisksStayRow,
  FolderProblemRow,
  ServiceRow,
  LicenseRow,
  StartupProblemRow,
  START_ROW_COUNT,
};
// The page's nodes, in the order of the table below: one for each conditional row from
// FirstRowNode on.
enum StartNode : std::uint32_t {
  StartColumnNode,
  IntroductionNode,
  FolderRowNode,
  DriverRowNode,
  FirstRowNode,
  // With FirstRowNode at 4 and ten rows this is 14, the node right after the column's 13 children.
  IntroductionTextNode = FirstRowNode + START_ROW_COUNT,
  FolderIconBoxNode,  // the folder row's parts, in SummaryNode order
  FolderTextBlockNode,
  FolderIconNode,
  FolderTextNode,
  DriverIconBoxNode,  // the driver row's parts, in SummaryNode order
  DriverTextBlockNode,
  DriverIconNode,
  DriverTextNode,
};
// The cells of the column: one for each conditional row from FirstRowCell on.
enum StartCell : std::size_t { IntroductionCell, FolderCell, DriverCell, FirstRowCell };
// LicenseRow is 8, so its node is 4 + 8 = 12 and its cell 3 + 8 = 11. The two differ by one
// because the column itself is a node but not a cell.
constexpr std::uint32_t row_node(StartRow row) { return FirstRowNode + std::to_underlying(row); }
constexpr std::size_t row_cell(StartRow row) { return FirstRowCell + std::to_underlying(row); }

// Dynamic nodes name their dynamic index and parent and use no item entry. The ten of them make
// item indices lag from node 14 on: the introduction's text is node 14 but item 4.
constexpr TreeNode start_nodes[] = {
    TreeNode::item(false, 13, 1, 0, 0),   // 0 column
    TreeNode::item(false, 1, 14, 0, 1),   // 1 introduction
    TreeNode::item(false, 2, 15, 0, 2),   // 2 folder row
    TreeNode::item(false, 2, 19, 0, 3),   // 3 driver row
    TreeNode::dynamic(0, 0),              // 4 PATH line
    TreeNode::dynamic(1, 0),              // 5 appearance chooser
    TreeNode::dynamic(2, 0),              // 6 driver at restart
    TreeNode::dynamic(3, 0),              // 7 disks ejected
    TreeNode::dynamic(4, 0),              // 8 driver of another version
    TreeNode::dynamic(5, 0),              // 9 disks stay
    TreeNode::dynamic(6, 0),              // 10 folder problem
    TreeNode::dynamic(7, 0),              // 11 the service's answer
    TreeNode::dynamic(8, 0),              // 12 licence line
    TreeNode::dynamic(9, 0),              // 13 start-up problem
    TreeNode::item(true, 0, 23, 1, 4),    // 14 introduction's text
    TreeNode::item(true, 1, 17, 2, 5),    // 15 folder icon box
    TreeNode::item(false, 1, 18, 2, 6),   // 16 folder text block
    TreeNode::item(true, 0, 23, 15, 7),   // 17 folder icon
    TreeNode::item(true, 0, 23, 16, 8),   // 18 folder text
    TreeNode::item(true, 1, 21, 3, 9),    // 19 drive icon box
    TreeNode::item(false, 1, 22, 3, 10),  // 20 driver text block
    TreeNode::item(true, 0, 23, 19, 11),  // 21 drive icon
    TreeNode::item(true, 0, 23, 20, 12),  // 22 driver text
};
// An unchecked cast: start_items may be used with a StartPage only. Its entries are lambdas
// because most of the items lie within nested row structures.
StartPage& sp(Component& c) { return static_cast<StartPage&>(c); }
constexpr TreeItemEntry start_items[] = {
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).column_item; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).introduction.block; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).folder_row.row; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).driver_row.row; }},
    {ItemKind::Text, [](Component& c) -> Item& { return sp(c).introduction.text; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).folder_row.icon_box; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).folder_row.text.block; }},
    {ItemKind::Image, [](Component& c) -> Item& { return sp(c).folder_row.icon; }},
    {ItemKind::Text, [](Component& c) -> Item& { return sp(c).folder_row.text.text; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).driver_row.icon_box; }},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return sp(c).driver_row.text.block; }},
    {ItemKind::Image, [](Component& c) -> Item& { return sp(c).driver_row.icon; }},
    {ItemKind::Text, [](Component& c) -> Item& { return sp(c).driver_row.text.text; }},
};
// Three fixed cells and ten conditional ones make 13, the child count of the column's node.
constexpr std::size_t CELLS = FirstRowCell + std::to_underlying(START_ROW_COUNT);
}  // namespace

// Everything is wired inside the make_component callback. The bindings and factories belong to the
// page's own members, so they may hold it as a raw pointer, whereas the window is held weakly so
// that the page does not keep it alive.
std::shared_ptr<StartPage> StartPage::create(const std::shared_ptr<SetupWindow>& root,
                                             const std::shared_ptr<Component>& parent,
                                             std::uint32_t parent_node) {
  return make_component<StartPage>(parent->globals(), [&](StartPage& p) {
    p.set_parent(parent, parent_node);
    std::shared_ptr<Theme> theme = p.globals()->global<Theme>();
    std::weak_ptr<SetupWindow> weak = root;
    StartPage* self = &p;

    p.introduction.init(theme, 12, 0, secondary_of(theme));
    p.introduction.text.text.set_binding([] { return SharedString(tr(texts::start_introduction)); });
    // Like the licence sentence, the introduction may become wider than the page when its minimum
    // demands it.
    p.introduction.width.set_binding(
        [self] { return std::max(self->width(), self->introduction.horizontal.get().min); });

    for (SummaryRow* row : {&p.folder_row, &p.driver_row}) {
      row->init(theme);
      row->width.set_binding([self] { return self->width(); });
    }
    p.folder_row.icon.source.set(icons::open_folder());
    p.folder_row.text.text.text.set_binding(on_root(weak, [](SetupWindow& w) {
      // The copy must stay alive until tr returns, because args only holds a view of its
      // characters.
      const std::string folder = w.folder.get().str();
      const std::array<std::string_view, 1> args{folder};
      return SharedString(tr(texts::start_folder_summary, args));
    }));
    p.driver_row.icon.source.set(drive_icon());
    p.driver_row.text.text.text.set_binding([] { return SharedString(tr(texts::start_driver_summary)); });

    // Unlike most conditional rows this one does not ask for no_problem, so it can stand beside a
    // start-up problem.
    p.console_row.condition.set_binding(on_root(weak, [](SetupWindow& w) { return w.add_to_path.get(); }));
    // The factory gives the row its parent and node first, then its contents, and last the
    // placement, which looks up the cell when asked and so follows the rows above as they come and
    // go.
    p.console_row.set_factory([self, theme] {
      return make_component<ConsoleNoticeRow>(self->globals(), [&](ConsoleNoticeRow& r) {
        r.set_parent(self->self_rc(), row_node(ConsoleRow));
        r.summary.init(theme);
        r.summary.width.set_binding([self] { return self->width(); });
        r.summary.icon.source.set(console_icon());
        r.summary.text.text.text.set_binding([] { return SharedString(tr(texts::console_notice)); });
        r.placement = [self] { return self->column.rect(row_cell(ConsoleRow), self->width()); };
      });
    });

    p.appearance_chooser.condition.set_binding(on_root(weak, no_problem));
    p.appearance_chooser.set_factory([self, weak] {
      return make_component<AppearanceChooser>(self->globals(), [&](AppearanceChooser& c) {
        c.set_parent(self->self_rc(), row_node(AppearanceRow));
        c.init();
        // The link ties the shown choice to the window's appearance property. A selection is
        // passed on through choose_appearance, so acting on it is left to the window's logic.
        if (auto w = weak.lock()) c.chooser.current.link(w->appearance);
        c.chooser.selected.set_handler([weak](int index) {
          if (auto w = weak.lock()) w->choose_appearance.call(index);
        });
        c.chooser.width.set_binding([self] { return self->width(); });
        c.placement = [self] { return self->column.rect(row_cell(AppearanceRow), self->width()); };
      });
    });

    // Shared wiring for the notices with a fixed severity. The condition is moved since it is
    // bound once, but the text is copied into the factory and from there into each row made, as a
    // row may be made again whenever its condition comes back.
    auto notice = [self](ConditionalChild<NoticeRow>& holder, StartRow row, int severity,
                         std::function<bool()> condition, std::function<SharedString()> text) {
      holder.condition.set_binding(std::move(condition));
      holder.set_factory([self, row, severity, text] {
        return column_notice(*self, self->column, row_node(row), row_cell(row), severity, text);
      });
    };
    // The returned lambda refers to the text instead of copying it, so the argument must outlive
    // the page, as the entries in texts do.
    auto fixed_text = [](const TranslatedText& t) { return [&t] { return SharedString(tr(t)); }; };
    // The installed driver's kind picks one of three disk notices, so they exclude each other.
    // With 3 disks, kind 1 shows this one, kind 2 disks_ejected_notice and kind 0
    // disks_stay_notice; with no disks none of them appears.
    notice(p.driver_replaced_notice, DriverReplacedRow, 0,
           on_root(weak,
                   [](SetupWindow& w) {
                     return no_problem(w) && with_disks(w) && w.installed_driver_kind.get() == 1;
                   }),
           fixed_text(texts::driver_replaced_notice));
    notice(p.disks_ejected_notice, DisksEjectedRow, 1,
           on_root(weak,
                   [](SetupWindow& w) {
                     return no_problem(w) && with_disks(w) && w.installed_driver_kind.get() == 2;
                   }),
           on_root(weak, [](SetupWindow& w) {
             // The plural form depends on both the language and the number of disks, and since
             // both are read here the text follows either.
             return SharedString(lookup_plural(texts::update_eject_notice, current_translation_index().get(),
                                               w.disk_count.get()));
           }));
    // Needs no disks, only a driver of kind 2 with other_driver set. With disks present it appears
    // together with the notice on ejected disks.
    notice(p.other_driver_notice, OtherDriverRow, 1,
           on_root(weak,
                   [](SetupWindow& w) {
                     return no_problem(w) && w.other_driver.get() && w.installed_driver_kind.get() == 2;
                   }),
           fixed_text(texts::other_driver_notice));
    notice(p.disks_stay_notice, DisksStayRow, 0,
           on_root(weak,
                   [](SetupWindow& w) {
                     return no_problem(w) && with_disks(w) && w.installed_driver_kind.get() == 0;
                   }),
           fixed_text(texts::disks_stay_notice));
    // A folder problem counts only while the folder can be chosen; otherwise the user could do
    // nothing about it on this page.
    notice(p.folder_problem_notice, FolderProblemRow, 2,
           on_root(weak,
                   [](SetupWindow& w) {
                     return no_problem(w) && w.folder_choosable.get() && w.folder_problem.get() != 0;
                   }),
           on_root(weak, [](SetupWindow& w) { return w.folder_problem_text.get(); }));
    // Condition and text use the same lookup, so the row exists exactly when there is something to
    // say.
    p.service_notice.condition.set_binding(on_root(weak, [](SetupWindow& w) {
      return no_problem(w) &&
             service_notice_text(static_cast<ServiceNotice>(w.service_notice.get())) != nullptr;
    }));
    // Does not use the helper above, because here the severity can change while the row stays:
    // going from Asking to NoInstall updates text and severity in the same row.
    p.service_notice.set_factory([self, weak] {
      auto row = column_notice(*self, self->column, row_node(ServiceRow), row_cell(ServiceRow), 0,
                               on_root(weak, [](SetupWindow& w) {
                                 const TranslatedText* text =
                                     service_notice_text(static_cast<ServiceNotice>(w.service_notice.get()));
                                 // The empty string covers a null lookup, should the text be
                                 // evaluated for a notice that has just gone back to None.
                                 return SharedString(text ? tr(*text) : std::string());
                               }));
      // Replaces the 0 passed to column_notice as a starting value.
      row->severity.set_binding(on_root(weak, [](SetupWindow& w) {
        return service_notice_severity(static_cast<ServiceNotice>(w.service_notice.get()));
      }));
      return row;
    });
    // The exact opposite of no_problem: when this row appears, the appearance chooser, the licence
    // line and the other notices go, while the introduction and both summary rows stay.
    notice(p.startup_problem_notice, StartupProblemRow, 2,
           on_root(weak, [](SetupWindow& w) { return !no_problem(w); }), on_root(weak, [](SetupWindow& w) {
             return SharedString(tr(startup_problem_text(w.startup_problem.get())));
           }));

    p.license_notice.condition.set_binding(on_root(weak, no_problem));
    p.license_notice.set_factory([self, weak] {
      return make_component<LicenseNotice>(self->globals(), [&](LicenseNotice& n) {
        n.set_parent(self->self_rc(), row_node(LicenseRow));
        n.init();
        // Set after init, whose sentence binding reads this width and follows it.
        n.width.set_binding([self] { return self->width(); });
        n.sentence.text.text.set_binding(on_root(weak, [](SetupWindow& w) {
          return SharedString(tr(license_acceptance_text(w.updating.get())));
        }));
        n.placement = [self] { return self->column.rect(row_cell(LicenseRow), self->width()); };
        // Opening the licence is a mere change of page, so the handler sets the property directly
        // without asking the logic. If the window is gone, the click does nothing.
        n.clicked.set_handler([weak] {
          if (auto w = weak.lock()) w->page.set(static_cast<int>(PageState::License));
        });
      });
    });

    // The first function collects the height limits of every cell and the second gives the height
    // to share out. Both read live values, so the column can follow rows that appear, wrap or
    // vanish.
    p.column.init(
        SPACING,
        [self] {
          PageColumn::Slots s(CELLS);
          s[IntroductionCell] = self->introduction.vertical.get();
          s[FolderCell] = self->folder_row.constraints(Orientation::Vertical);
          s[DriverCell] = self->driver_row.constraints(Orientation::Vertical);
          for (std::uint32_t d = 0; d < START_ROW_COUNT; ++d) {
            DynamicHolder* holder = self->dynamic_holder(d);
            (void)holder->range();
            // A row whose condition is false has no instance, and its slot stays as it was
            // constructed.
            if (auto child = holder->instance_at(0))
              s[FirstRowCell + d] = child->layout_constraints(Orientation::Vertical);
          }
          return s;
        },
        [self] { return self->placed().height; });
  });
}

// The cases must match the dynamic indices in start_nodes. An index out of range gives null; the
// loops over START_ROW_COUNT use the result unchecked because each of their indices has a case.
DynamicHolder* StartPage::dynamic_holder(std::uint32_t dynamic_index) {
  switch (dynamic_index) {
    case ConsoleRow:
      return &console_row;
    case AppearanceRow:
      return &appearance_chooser;
    case DriverReplacedRow:
      return &driver_replaced_notice;
    case DisksEjectedRow:
      return &disks_ejected_notice;
    case OtherDriverRow:
      return &other_driver_notice;
    case DisksStayRow:
      return &disks_stay_notice;
    case FolderProblemRow:
      return &folder_problem_notice;
    case ServiceRow:
      return &service_notice;
    case LicenseRow:
      return &license_notice;
    case StartupProblemRow:
      return &startup_problem_notice;
    default:
      return nullptr;
  }
}

// Null both for an unknown index and for a row that is not shown now. The pointer does not own the
// row and must not be kept, since the row goes when its condition turns false.
Component* StartPage::row(std::uint32_t dynamic_index) {
  DynamicHolder* holder = dynamic_holder(dynamic_index);
  return holder ? holder->instance_at(0).get() : nullptr;
}

std::span<const TreeNode> StartPage::node_array() const { return start_nodes; }
std::span<const TreeItemEntry> StartPage::item_array() const { return start_items; }

// Height comes from the column, which already knows its cells. Width is worked out here across the
// three fixed cells and whichever conditional rows exist, without spacing, because the cells lie
// below one another.
LayoutConstraints StartPage::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Vertical) return column.vertical();
  std::vector<LayoutConstraints> cells{introduction.horizontal.get(), folder_row.constraints(orientation),
                                       driver_row.constraints(orientation)};
  for (std::uint32_t d = 0; d < START_ROW_COUNT; ++d)
    if (auto child = dynamic_holder(d)->instance_at(0))
      cells.push_back(child->layout_constraints(orientation));
  return box_layout_info_ortho(cells, {});
}

// Items directly in the column take their y and height from its cells; deeper ones are relative to
// their own parent, which is why the introduction's text starts at 0 again.
ItemRect StartPage::item_geometry(std::uint32_t index) {
  const float w = width();
  switch (index) {
    case StartColumnNode:
      column.refresh();
      return placed();
    case IntroductionNode: {
      const auto c = column.cell(IntroductionCell);
      return {0, c.position, introduction.width.get(), c.size};
    }
    case FolderRowNode:
    case DriverRowNode: {
      const auto c = column.cell(index == FolderRowNode ? FolderCell : DriverCell);
      return {0, c.position, w, c.size};
    }
    case IntroductionTextNode:
      return {0, 0, introduction.width.get(), column.cell(IntroductionCell).size};
    default:
      // Turns a page node into the row's own numbering: FolderIconNode is 17, so 17 - 15 = 2 is
      // added to SummaryIconBoxNode, 1, which gives 3, the SummaryIconNode.
      if (index >= FolderIconBoxNode && index <= FolderTextNode)
        return folder_row.geometry(SummaryIconBoxNode + (index - FolderIconBoxNode),
                                   column.cell(FolderCell).size);
      // The same shift for the driver row, counted from node 19: its text is node 22 and becomes 1
      // + 3 = 4, the SummaryTextNode.
      if (index >= DriverIconBoxNode && index <= DriverTextNode)
        return driver_row.geometry(SummaryIconBoxNode + (index - DriverIconBoxNode),
                                   column.cell(DriverCell).size);
      // The dynamic nodes 4 to 13 also end here with an empty rectangle, since the page has no
      // items of its own for them.
      return {};
  }
}

// Covers only the page's own nodes; a conditional row is a component of its own and answers for
// its parts.
AccessibleRole StartPage::accessible_role(std::uint32_t index) const {
  if (index == IntroductionTextNode || index == FolderTextNode || index == DriverTextNode)
    return AccessibleRole::Text;
  if (index == FolderIconNode || index == DriverIconNode) return AccessibleRole::Image;
  return AccessibleRole::None;
}
// Only the three texts have a label. The icons report the image role but get none, and for them
// false is returned with result unchanged.
bool StartPage::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (kind != AccessibleTextKind::Label) return false;
  if (index == IntroductionTextNode)
    result = introduction.text.text.get().str();
  else if (index == FolderTextNode)
    result = folder_row.text.text.text.get().str();
  else if (index == DriverTextNode)
    result = driver_row.text.text.text.get().str();
  else
    return false;
  return true;
}

}  // namespace qv::ui
