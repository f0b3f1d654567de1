/*
 * Shows the current language in a closed field and, on demand, a pop-up window above it that lists
 * the languages. The field holds the state, a model of rows and current_index; the pop-up reaches
 * it through a weak reference and changes the choice through the field's select(). open_list()
 * drops an earlier list, builds a LanguagePopup, scrolls it, shows it and moves the keyboard focus
 * into it; close_list() hides it and gives the focus back to the field. The component trees are
 * constant node tables whose numbers recur in the geometry, accessibility and focus code, so they
 * must change together.
 */
#include "ui/language_box.h"

#include <algorithm>

#include "toolkit/event_loop.h"
#include "toolkit/input_event.h"
#include "ui/icons.h"
#include "ui/rows.h"
#include "ui/theme.h"

namespace qv::ui {

using namespace toolkit;

namespace {

// Makes a binding that holds the theme weakly, so a colour does not keep the theme alive, and that
// turns transparent once the theme is gone. `of` is a plain function pointer, so it accepts only
// lambdas without captures.
std::function<Color()> theme_color(const std::shared_ptr<Theme>& theme, Color (*of)(const Theme&)) {
  return [weak = std::weak_ptr<Theme>(theme), of] {
    auto t = weak.lock();
    return t ? of(*t) : colors::transparent;
  };
}

// ---- Node tables ----

constexpr TreeNode combo_nodes[] = {
    TreeNode::item(false, 1, 1, 0, 0),  // 0 the field's layer
    TreeNode::item(true, 4, 2, 0, 1),   // 1 frame
    TreeNode::item(true, 0, 6, 1, 2),   // 2 current value
    TreeNode::item(true, 1, 6, 1, 3),   // 3 icon box
    TreeNode::item(false, 0, 6, 1, 4),  // 4 focus area
    TreeNode::item(false, 0, 6, 1, 5),  // 5 pointer area
    TreeNode::item(true, 0, 7, 3, 6),   // 6 chevron
};
// The last number of each node above is an index into this table, so the order of the entries
// matters. Node and item numbers agree here because this tree has no dynamic nodes.
constexpr TreeItemEntry combo_items[] = {
    {ItemKind::OpacityLayer, &item_of<LanguageComboBox, &LanguageComboBox::layer>},
    {ItemKind::BorderedRectangle, &item_of<LanguageComboBox, &LanguageComboBox::frame>},
    {ItemKind::Text, &item_of<LanguageComboBox, &LanguageComboBox::value>},
    {ItemKind::EmptyItem, &item_of<LanguageComboBox, &LanguageComboBox::icon_box>},
    {ItemKind::KeyFocusArea, &item_of<LanguageComboBox, &LanguageComboBox::focus>},
    {ItemKind::PointerArea, &item_of<LanguageComboBox, &LanguageComboBox::pointer>},
    {ItemKind::Image, &item_of<LanguageComboBox, &LanguageComboBox::chevron>},
};

// The row is the root and the other three are its direct children, so their rectangles are
// relative to the row.
constexpr TreeNode item_nodes[] = {
    TreeNode::item(true, 3, 1, 0, 0),   // 0 row
    TreeNode::item(false, 0, 4, 0, 1),  // 1 current mark
    TreeNode::item(true, 0, 4, 0, 2),   // 2 native name
    TreeNode::item(false, 0, 4, 0, 3),  // 3 pointer area
};
constexpr TreeItemEntry item_items[] = {
    {ItemKind::BorderedRectangle, &item_of<LanguagePopupItem, &LanguagePopupItem::row>},
    {ItemKind::BorderedRectangle, &item_of<LanguagePopupItem, &LanguagePopupItem::mark>},
    {ItemKind::Text, &item_of<LanguagePopupItem, &LanguagePopupItem::name>},
    {ItemKind::PointerArea, &item_of<LanguagePopupItem, &LanguagePopupItem::pointer>},
};

// Thirteen nodes of the pop-up itself come first, then twelve for each scroll bar: 13 + 12 + 12 =
// 37. Dynamic nodes have no item, so item numbers fall behind node numbers: by one after node 5
// (node 6 is item 5) and by two after node 12 (node 13 is item 11).
constexpr auto popup_nodes = [] {
  std::array<TreeNode, 37> n{};
  n[0] = TreeNode::item(false, 2, 1, 0, 0);      // window
  n[1] = TreeNode::item(false, 0, 3, 0, 1);      // focus area
  n[2] = TreeNode::item(false, 2, 3, 0, 2);      // container
  n[3] = TreeNode::item(false, 1, 5, 2, 3);      // shadow's root
  n[4] = TreeNode::item(false, 1, 6, 2, 4);      // frame
  n[5] = TreeNode::dynamic(1, 3);                // shadow's rings
  n[6] = TreeNode::item(false, 3, 7, 4, 5);      // frame's clip
  n[7] = TreeNode::item(false, 1, 10, 6, 6);     // viewport
  n[8] = TreeNode::item(false, 1, 13, 6, 7);     // vertical bar
  n[9] = TreeNode::item(false, 1, 25, 6, 8);     // horizontal bar
  n[10] = TreeNode::item(false, 1, 11, 7, 9);    // column
  n[11] = TreeNode::item(false, 1, 12, 10, 10);  // wheel's pointer area
  n[12] = TreeNode::dynamic(0, 11);              // rows
  // The arguments are the bar's root node, the first node of its parts and the first item of its
  // parts. They must match the places the two copies below and those in popup_items write to.
  const auto v = scroll_bar_nodes(8, 13, 11);
  const auto h = scroll_bar_nodes(9, 25, 11 + ScrollBar::NODE_COUNT);
  std::copy(v.begin(), v.end(), n.begin() + 13);
  std::copy(h.begin(), h.end(), n.begin() + 25);
  return n;
}();
// K is an item number, not a node number. The scroll view's items sit inside the member `scroll`,
// where a single pointer to a member of LanguagePopup cannot reach them, so each number is spelled
// out here.
template <std::uint32_t K>
Item& popup_item(Component& c) {
  auto& p = static_cast<LanguagePopup&>(c);
  if constexpr (K == 0) return p.window;
  if constexpr (K == 1) return p.focus;
  if constexpr (K == 2) return p.container;
  if constexpr (K == 3) return p.shadow_root;
  if constexpr (K == 4) return p.frame;
  if constexpr (K == 5) return p.clip;
  if constexpr (K == 6) return p.scroll.viewport;
  if constexpr (K == 7) return p.scroll.vertical_root;
  if constexpr (K == 8) return p.scroll.horizontal_root;
  if constexpr (K == 9) return p.column;
  if constexpr (K == 10) return p.wheel;
}
// Eleven items of the pop-up itself and twelve for each bar make 35, two fewer than the nodes
// because the two dynamic nodes have none.
constexpr auto popup_items = [] {
  std::array<TreeItemEntry, 35> t{};
  t[0] = {ItemKind::Window, &popup_item<0>};
  t[1] = {ItemKind::KeyFocusArea, &popup_item<1>};
  t[2] = {ItemKind::BorderedRectangle, &popup_item<2>};
  t[3] = {ItemKind::BorderedRectangle, &popup_item<3>};
  t[4] = {ItemKind::BorderedRectangle, &popup_item<4>};
  t[5] = {ItemKind::ClipArea, &popup_item<5>};
  t[6] = {ItemKind::ScrollViewport, &popup_item<6>};
  t[7] = {ItemKind::ClipArea, &popup_item<7>};
  t[8] = {ItemKind::ClipArea, &popup_item<8>};
  t[9] = {ItemKind::EmptyItem, &popup_item<9>};
  t[10] = {ItemKind::PointerArea, &popup_item<10>};
  const auto v = scroll_bar_items<LanguagePopup, &LanguagePopup::scroll, true>();
  const auto h = scroll_bar_items<LanguagePopup, &LanguagePopup::scroll, false>();
  std::copy(v.begin(), v.end(), t.begin() + 11);
  std::copy(h.begin(), h.end(), t.begin() + 11 + ScrollBar::NODE_COUNT);
  return t;
}();

}  // namespace

// ---- LanguageComboBox ----

void LanguageComboBox::init() {
  const auto theme = globals()->global<Theme>();
  frame.border_radius.set(8);
  frame.background.set_binding(theme_color(theme, [](const Theme& t) { return t.field_background.get(); }));
  frame.border_width.set_binding([this] { return focus.has_focus.get() ? 2.0f : 1.0f; });
  // The order of the tests is the priority: focus wins over hover, and hover over the resting
  // colour.
  frame.border_color.set_binding([this, weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    if (!t) return colors::transparent;
    if (focus.has_focus.get()) return t->accent.get();
    if (pointer.has_hover.get()) return with_alpha(t->accent.get(), 0.6f);
    return t->pressed_overlay.get();
  });
  // Model and index are both read before the early return, so the binding depends on both and is
  // worked out again when either changes, even after it gave an empty string. That is the result
  // without a model, with a negative index or for a row the model does not have.
  current_value.set_binding([this] {
    auto rows = model.get();
    const int i = current_index.get();
    if (!rows || i < 0) return SharedString();
    auto row = rows->row_data(static_cast<std::size_t>(i));
    return row ? row->native_name : SharedString();
  });
  value.text.set_binding([this] { return current_value.get(); });
  value.font_family.set_binding([this] { return font_of(current_index.get()); });
  value.font_size.set(13);
  value.vertical_alignment.set(TextVerticalAlignment::Center);
  value.overflow.set(TextOverflow::Elide);
  value.color.set_binding(theme_color(theme, [](const Theme& t) { return primary_color(t); }));
  chevron.source.set(icons::chevron_down());
  chevron.colorize.set_binding(theme_color(theme, [](const Theme& t) { return secondary_color(t); }));
  focus.focus_on_click.set(true);
  focus.focus_on_tab_navigation.set(true);
  focus.key_pressed.set_handler([this](const KeyEvent& event) { return key(event); });
  // A click, the default accessibility action and the expand action meet here, so all three open
  // the list in the same way.
  pointer.clicked.set_handler([this] { open_list(); });
  activated.set_handler([this] { open_list(); });
  expanded.set_handler([this] { open_list(); });
}

int LanguageComboBox::row_count() const {
  auto rows = model.get();
  return rows ? static_cast<int>(rows->row_count()) : 0;
}

// A row may name its own font, which is used for its native name both in the field and in the
// list. A row without one, or an index outside the model, gets the theme's font.
SharedString LanguageComboBox::font_of(int row) const {
  auto rows = model.get();
  if (rows && row >= 0)
    if (auto data = rows->row_data(static_cast<std::size_t>(row)); data && !data->font_family.empty())
      return data->font_family;
  auto theme = globals() ? globals()->global<Theme>() : nullptr;
  return theme ? theme->font_family.get() : SharedString();
}

// The one place that changes the choice, for the keys and for clicks in the list. An index out of
// range is ignored, so the arrows stop at the ends: Up on row 0 asks for -1 and nothing happens.
// `selected` is called only on a real change and after current_index is set, so its handler
// already reads the new value.
void LanguageComboBox::select(int index) {
  if (index < 0 || index >= row_count()) return;
  if (index == current_index.get_untracked()) return;
  current_index.set(index);
  selected.call(index);
}

// On the closed field the arrows change the language at once without opening the list. They are
// accepted even at the ends, where select() does nothing.
EventResult LanguageComboBox::key(const KeyEvent& event) {
  if (event.text == key::UpArrow || event.text == key::DownArrow) {
    select(current_index.get_untracked() + (event.text == key::UpArrow ? -1 : 1));
    return EventResult::Accept;
  }
  if (event.text == key::Return || event.text == key::Space) {
    open_list();
    return EventResult::Accept;
  }
  return EventResult::Reject;
}

// The same sum as LanguagePopup::content_height(), but capped. Up to the cap the list shows all of
// its rows; beyond it the rest is reached by scrolling.
float LanguageComboBox::list_height(int rows) {
  return std::min(static_cast<float>(rows) * ROW + 2 * LIST_PADDING, LIST_MAX_HEIGHT);
}

// The result shares ownership with the adapter while pointing at the window inside it, so holding
// the window keeps its adapter alive. Null when the field is in no window.
std::shared_ptr<Window> LanguageComboBox::main_window() const {
  std::shared_ptr<WindowAdapter> adapter;
  const_cast<LanguageComboBox*>(this)->window_of_tree(false, adapter);
  if (!adapter) return nullptr;
  return std::shared_ptr<Window>(adapter, &adapter->window());
}

// A list that is already open is closed first, so there is at most one. Each early return below
// leaves the field closed: list_ and list_window_ are set only after the pop-up has been shown.
void LanguageComboBox::open_list() {
  close_list();
  auto window = main_window();
  std::shared_ptr<WindowAdapter> adapter;
  window_of_tree(false, adapter);
  if (!window || !adapter) return;
  auto field = window->item_rect(ItemWeak{weak_from_this(), 0});
  if (!field) return;
  auto made = LanguagePopup::create(*this);
  const float height = made->height.get_untracked();
  // The list opens upwards, its bottom 4 above the field, the current row about 96 from its top.
  const float top = static_cast<float>(current_index.get_untracked()) * ROW + LIST_PADDING;
  // viewport_y is zero at the start of the list and negative further down. With a row top of 300,
  // a height of 400 and a content of 500, 96 - 300 gives -204, which the end of the content limits
  // to -100. A row top of 50 would give 46, and the inner min turns that into 0. It is set before
  // the pop-up is shown, so the list appears already scrolled.
  made->scroll.viewport.viewport_y.set(std::max(std::min(96 - top, 0.0f), height - made->content_height()));
  auto shown = adapter->show_popup(made, {field->x, field->y - LIST_GAP - height, WIDTH, height});
  if (!shown) return;
  list_ = made;
  list_window_ = shown;
  // The window may change its size or place while the list is open (a language chosen with
  // the arrow keys fits it anew): the list stays above its field.
  adapter->keep_popup_at(
      shown,
      [weak_window = std::weak_ptr<Window>(window), weak_field = std::weak_ptr<Component>(self_rc()),
       height]() -> std::optional<ItemRect> {
        // The callback holds the window and the field weakly, so following the field does not keep
        // either alive; it gives no place once one of them is gone. The height is the one from
        // opening time, so only the position follows.
        auto w = weak_window.lock();
        auto f = weak_field.lock();
        if (!w || !f) return std::nullopt;
        auto rect = w->item_rect(ItemWeak{f, 0});
        if (!rect) return std::nullopt;
        return ItemRect{rect->x, rect->y - LIST_GAP - height, WIDTH, height};
      });
  // The pop-up's adapter stores this handler and the field owns the adapter, so a strong reference
  // to the field here would make a cycle that never ends.
  std::weak_ptr<LanguageComboBox> weak = std::static_pointer_cast<LanguageComboBox>(self_rc());
  // `raw` is only compared, never dereferenced. The comparison makes a late dismissal of an
  // earlier pop-up leave a newer list open.
  shown->dismissed.set_handler([weak, raw = shown.get()] {
    auto self = weak.lock();
    if (self && self->list_window_.get() == raw) self->close_list();
  });
  // Node 1 is the pop-up's focus area, so from here on the keys go to LanguagePopup::key().
  shown->window().set_focus(ItemWeak{made, 1});
}

// May be called with no list open; then the focus stays where it is.
void LanguageComboBox::close_list() {
  if (!list_window_) {
    list_.reset();
    return;
  }
  // The pop-up may be handling the very event that closes it: it goes now and is let go of on
  // the loop's next turn.
  std::shared_ptr<WindowAdapter> closing = std::move(list_window_);
  // Both members are cleared before hide(), so a dismissal reported during it finds no matching
  // window and does not come back into this method.
  list_window_.reset();
  list_.reset();
  (void)closing->hide();
  // The empty lambda is there for its capture: its copy of the pointer keeps the adapter alive
  // until the loop has run it.
  if (auto* loop = EventLoop::current()) (void)loop->post([closing] {});
  // Node 4 is the field's focus area, so the arrow keys go on working after the list has closed.
  if (auto window = main_window()) window->set_focus(ItemWeak{weak_from_this(), 4});
}

std::span<const TreeNode> LanguageComboBox::node_array() const { return combo_nodes; }
std::span<const TreeItemEntry> LanguageComboBox::item_array() const { return combo_items; }
// WIDTH until a layout has placed the field; after that a narrower place shrinks it, but a wider
// one does not stretch it.
float LanguageComboBox::shown_width() const {
  if (!placement) return WIDTH;
  return std::clamp(placed().width, 0.0f, WIDTH);
}

LayoutConstraints LanguageComboBox::layout_constraints(Orientation orientation) {
  return LayoutConstraints::fixed(orientation == Orientation::Horizontal ? WIDTH : HEIGHT);
}
// Only node 0 uses the place given from outside; the others are relative to their parents. The
// text starts at 12 and ends 8 before the icon box, which ends 10 before the right edge. If ICON
// were 16, a width of 200 would put the text from 12 to 166 and the box at 174. The max calls keep
// very narrow fields from giving negative numbers.
ItemRect LanguageComboBox::item_geometry(std::uint32_t index) {
  switch (index) {
    case 0: {
      const ItemRect r = placed();
      return {r.x, r.y, shown_width(), HEIGHT};
    }
    case 1:
    case 4:
    case 5:
      return {0, 0, shown_width(), HEIGHT};
    case 2:
      return {12, 0, std::max(0.0f, shown_width() - 12 - 8 - ICON - 10), HEIGHT};
    case 3:
      return {std::max(0.0f, shown_width() - 10 - ICON), 0, ICON, HEIGHT};
    case 6:
      return {0, (HEIGHT - ICON) / 2, ICON, ICON};
    default:
      return {};
  }
}
AccessibleRole LanguageComboBox::accessible_role(std::uint32_t index) const {
  switch (index) {
    case 1:
      return AccessibleRole::Combobox;
    case 2:
      return AccessibleRole::Text;
    case 6:
      return AccessibleRole::Image;
    default:
      return AccessibleRole::None;
  }
}
// The frame reports the language as its value and the text item reports it as its label; for other
// pairs `result` is left untouched.
bool LanguageComboBox::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if ((index == 1 && kind == AccessibleTextKind::Value) ||
      (index == 2 && kind == AccessibleTextKind::Label)) {
    result = current_value.get().str();
    return true;
  }
  return false;
}
void LanguageComboBox::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  if (index != 1) return;
  if (action == AccessibilityAction::Default) activated.call();
  if (action == AccessibilityAction::Expand) expanded.call();
}
// These bits must name the same actions that accessibility_action() handles, on the same node.
std::uint32_t LanguageComboBox::supported_accessibility_actions(std::uint32_t index) const {
  return index == 1 ? action_bit(AccessibilityAction::Default) | action_bit(AccessibilityAction::Expand) : 0;
}

// ---- LanguagePopupItem ----

void LanguagePopupItem::init(const std::shared_ptr<Theme>& theme) {
  row.border_radius.set(6);
  row.background.set_binding([this, weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    return t && pointer.has_hover.get() ? t->subtle_overlay.get() : colors::transparent;
  });
  mark.border_radius.set(1.5f);
  // is_current() reads the field's index inside the binding, so the mark and the bold name move at
  // once when the arrows change the choice in the open list.
  mark.background.set_binding([this, weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    return t && is_current() ? t->accent.get() : colors::transparent;
  });
  name.text.set_binding([this] { return model_data.get().native_name; });
  name.font_family.set_binding([this] {
    auto field = list ? list->field.lock() : nullptr;
    return field ? field->font_of(index.get()) : SharedString();
  });
  name.font_size.set(13);
  name.font_weight.set_binding([this] { return is_current() ? 600 : 400; });
  name.vertical_alignment.set(TextVerticalAlignment::Center);
  name.color.set_binding(theme_color(theme, [](const Theme& t) { return primary_color(t); }));
  // select() comes before close_list(), which lets go of the list this row belongs to; nothing
  // after it may use the row. The local `field` keeps the field alive through both calls.
  pointer.clicked.set_handler([this] {
    auto field = list ? list->field.lock() : nullptr;
    if (!field) return;
    field->select(index.get_untracked());
    field->close_list();
  });
}

bool LanguagePopupItem::is_current() const {
  auto field = list ? list->field.lock() : nullptr;
  return field && field->current_index.get() == index.get();
}

std::span<const TreeNode> LanguagePopupItem::node_array() const { return item_nodes; }
std::span<const TreeItemEntry> LanguagePopupItem::item_array() const { return item_items; }
LayoutConstraints LanguagePopupItem::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) return LayoutConstraints::stretchable();
  return {LanguageComboBox::ROW, 100, LanguageComboBox::ROW, 0, 0, 1};
}
// Rows place themselves from their index instead of being laid out, so this sum must stay in step
// with content_height() and keep_current_in_view(). Row 2, for example, starts at LIST_PADDING + 2
// * ROW.
ItemRect LanguagePopupItem::item_geometry(std::uint32_t index_) {
  const float w = list ? list->width.get() : LanguageComboBox::WIDTH, row_height = LanguageComboBox::ROW;
  switch (index_) {
    case 0:
      return {4, LanguageComboBox::LIST_PADDING + static_cast<float>(index.get()) * row_height, w - 8,
              row_height};
    case 1:
      return {2, 9, 3, 14};
    case 2: {
      // The text's height depends on its font, so it is measured and then centred: 18 in a row of
      // 32 would start at 7. The width w - 24 leaves 4 free at the right of a row that is w - 8
      // wide.
      const LayoutConstraints v = measure_text(name, Orientation::Vertical);
      const float h = std::max(v.min, v.preferred);
      return {12, (row_height - h) / 2, w - 24, h};
    }
    case 3:
      return {0, 0, w - 8, row_height};
    default:
      return {};
  }
}
AccessibleRole LanguagePopupItem::accessible_role(std::uint32_t index_) const {
  return index_ == 0 ? AccessibleRole::ListItem : index_ == 2 ? AccessibleRole::Text : AccessibleRole::None;
}
bool LanguagePopupItem::accessible_text(std::uint32_t index_, AccessibleTextKind kind, std::string& result) {
  if ((index_ != 0 && index_ != 2) || kind != AccessibleTextKind::Label) return false;
  result = name.text.get().str();
  return true;
}
// Goes through the click handler, so choosing a row this way also selects it and closes the list.
void LanguagePopupItem::accessibility_action(std::uint32_t index_, AccessibilityAction action) {
  if (index_ == 0 && action == AccessibilityAction::Default) pointer.clicked.call();
}
std::uint32_t LanguagePopupItem::supported_accessibility_actions(std::uint32_t index_) const {
  return index_ == 0 ? action_bit(AccessibilityAction::Default) : 0;
}

// ---- LanguagePopup ----

std::shared_ptr<LanguagePopup> LanguagePopup::create(LanguageComboBox& field) {
  // The pop-up keeps only a weak link to its field in `field`, while the field owns the pop-up
  // through list_. The bindings below may capture `p` by reference because they are stored in the
  // pop-up's own members.
  auto owner = std::static_pointer_cast<LanguageComboBox>(field.self_rc());
  return make_component<LanguagePopup>(field.globals(), [&](LanguagePopup& p) {
    p.set_parent(owner, 0);
    p.field = owner;
    const auto theme = p.globals()->global<Theme>();
    // The row count is read once, so the window keeps this height for as long as it is open;
    // content_height() counts the rows anew.
    const int n = field.row_count();
    p.width.set(LanguageComboBox::WIDTH);
    p.height.set(LanguageComboBox::list_height(n));
    p.window.width.set(p.width.get_untracked());
    p.window.height.set(p.height.get_untracked());
    p.window.background.set_binding(
        theme_color(theme, [](const Theme& t) { return t.window_background.get(); }));
    p.window.default_font_family.set_binding([weak = std::weak_ptr<Theme>(theme)] {
      return weak.lock() ? weak.lock()->font_family.get() : SharedString();
    });
    p.container.border_radius.set(8);
    p.shadow_root.border_radius.set(8);
    p.frame.border_radius.set(8);
    p.frame.border_width.set(1);
    p.frame.background.set_binding(
        theme_color(theme, [](const Theme& t) { return t.control_background.get(); }));
    p.frame.border_color.set_binding(
        theme_color(theme, [](const Theme& t) { return t.pressed_overlay.get(); }));
    p.clip.clip.set(false);
    style_scroll_view(p.scroll, theme);
    // No track under the bar, so that the frame's border and round corners stay whole.
    p.scroll.track_color.set(colors::transparent);
    p.scroll.init();
    p.scroll.visible_width.set_binding([&p] { return p.width.get(); });
    p.scroll.visible_height.set_binding([&p] { return p.height.get(); });
    p.scroll.content_width.set_binding([&p] { return p.width.get(); });
    p.scroll.content_height.set_binding([&p] { return p.content_height(); });
    p.focus.focus_on_click.set(true);
    p.focus.focus_on_tab_navigation.set(true);
    p.focus.key_pressed.set_handler([&p](const KeyEvent& event) { return p.key(event); });
    p.wheel.scrolled.set_handler([&p](const PointerEvent& event) { return p.wheel_step(event); });
    // The rows come from the field's own model, so a row's index here is the same number as the
    // field's current_index.
    p.rows.model.set_binding([weak = std::weak_ptr<LanguageComboBox>(owner)] {
      auto f = weak.lock();
      return f ? f->model.get() : ModelRc<LanguageRow>();
    });
    p.rows.set_factory([&p, theme] {
      return make_component<LanguagePopupItem>(p.globals(), [&](LanguagePopupItem& item) {
        // Node 12 is the dynamic node that stands for the rows in popup_nodes.
        item.set_parent(p.self_rc(), 12);
        item.list = &p;
        item.init(theme);
      });
    });
  });
}

float LanguagePopup::content_height() const {
  auto f = field.lock();
  const int n = f ? f->row_count() : 0;
  return static_cast<float>(n) * LanguageComboBox::ROW + 2 * LanguageComboBox::LIST_PADDING;
}

// Scrolls by the least amount that shows the whole current row. Its top is visible when viewport_y
// is at least -b, its bottom when it is at most h - b - ROW. If ROW were 30, a row at b = 290 in a
// list 300 high would move viewport_y from 0 to -20, and a row at 50 would move it from -100 to
// -50. A row already in view leaves it unchanged.
void LanguagePopup::keep_current_in_view() {
  auto f = field.lock();
  if (!f) return;
  const float b = static_cast<float>(f->current_index.get_untracked()) * LanguageComboBox::ROW +
                  LanguageComboBox::LIST_PADDING;
  const float h = height.get_untracked(), position = scroll.viewport.viewport_y.get_untracked();
  scroll.viewport.viewport_y.set(std::max(-b, std::min(position, h - b - LanguageComboBox::ROW)));
}

// The arrows have already applied the choice through select(), so Return, Space and Escape alike
// only close the list, and Escape keeps the language reached. Other keys are rejected.
EventResult LanguagePopup::key(const KeyEvent& event) {
  auto f = field.lock();
  if (!f) return EventResult::Reject;
  if (event.text == key::UpArrow || event.text == key::DownArrow) {
    f->select(f->current_index.get_untracked() + (event.text == key::UpArrow ? -1 : 1));
    keep_current_in_view();
    return EventResult::Accept;
  }
  if (event.text == key::Return || event.text == key::Space || event.text == key::Escape) {
    f->close_list();
    return EventResult::Accept;
  }
  return EventResult::Reject;
}

EventResult LanguagePopup::wheel_step(const PointerEvent& event) {
  // A step of 60 moves three rows.
  const float moved = event.wheel_dy * 3 * LanguageComboBox::ROW / 60;
  // The min keeps the lower bound from rising above the upper bound 0, which std::clamp requires.
  // When the whole list fits, both bounds are 0 and the wheel moves nothing, though the event is
  // still accepted.
  const float lowest = std::min(0.0f, height.get_untracked() - content_height());
  scroll.viewport.viewport_y.set(
      std::clamp(scroll.viewport.viewport_y.get_untracked() - moved, lowest, 0.0f));
  return EventResult::Accept;
}

// The index is the first number given to TreeNode::dynamic in popup_nodes: 0 for the rows, 1 for
// the shadow's rings.
DynamicHolder* LanguagePopup::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index == 0) return &rows;
  if (dynamic_index == 1) return &shadow_layers;
  return nullptr;
}
std::span<const TreeNode> LanguagePopup::node_array() const { return popup_nodes; }
std::span<const TreeItemEntry> LanguagePopup::item_array() const { return popup_items; }
LayoutConstraints LanguagePopup::layout_constraints(Orientation orientation) {
  return LayoutConstraints::fixed(orientation == Orientation::Horizontal ? width.get() : height.get());
}
ItemRect LanguagePopup::item_geometry(std::uint32_t index) {
  const float w = width.get(), h = height.get();
  switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
      return {0, 0, w, h};
    // The column and the wheel's area are as tall as the whole content and not just the visible
    // part, so the wheel's area lies under every row when the list is scrolled.
    case 10:
    case 11:
      return {0, 0, scroll.visible_width.get(), content_height()};
    default:
      break;
  }
  if (index == 7) return scroll.viewport_rect();
  if (index == 8) return scroll.bar_rect(true);
  if (index == 9) return scroll.bar_rect(false);
  // The first twelve part nodes belong to the vertical bar and the rest to the horizontal one.
  // Node 27 gives k = 14, which is part 2 of the horizontal bar.
  if (index >= 13 && index < 37) {
    const std::uint32_t k = index - 13;
    return scroll.part_rect(k < ScrollBar::NODE_COUNT, k % ScrollBar::NODE_COUNT);
  }
  return {};
}

}  // namespace qv::ui
