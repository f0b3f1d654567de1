#include "ui/page_area.h"

#include <algorithm>

#include "toolkit/input_event.h"
#include "toolkit/layout.h"
#include "toolkit/window.h"
#include "ui/finish_page.h"
#include "ui/options_page.h"
#include "ui/progress_page.h"
#include "ui/setup_window.h"
#include "ui/start_page.h"
#include "ui/theme.h"
#include "ui/uninstall_confirm_page.h"

namespace qv::ui {

using namespace toolkit;

void style_scroll_view(ScrollView& view, const std::shared_ptr<Theme>& theme) {
  std::weak_ptr<Theme> weak = theme;
  auto pick = [weak](Color (*of)(const Theme&)) {
    return [weak, of] {
      auto t = weak.lock();
      return t ? of(*t) : colors::transparent;
    };
  };
  view.track_color.set_binding(pick([](const Theme& t) { return t.subtle_overlay.get(); }));
  view.handle_color.set_binding(pick([](const Theme& t) { return t.tertiary_text.get(); }));
  view.arrow_color.set_binding(pick([](const Theme& t) { return t.secondary_text.get(); }));
}

namespace {

template <class C>
constexpr void put_bars(std::span<TreeNode> nodes, std::uint32_t vertical_first,
                        std::uint32_t horizontal_first, std::uint32_t first_item) {
  const auto v = scroll_bar_nodes(2, vertical_first, first_item);
  const auto h = scroll_bar_nodes(3, horizontal_first, first_item + ScrollBar::NODE_COUNT);
  std::copy(v.begin(), v.end(), nodes.begin() + vertical_first);
  std::copy(h.begin(), h.end(), nodes.begin() + horizontal_first);
}

constexpr auto body_nodes = [] {
  std::array<TreeNode, 36> n{};
  n[0] = TreeNode::item(false, 3, 1, 0, 0);   // area
  n[1] = TreeNode::item(false, 1, 4, 0, 1);   // viewport
  n[2] = TreeNode::item(false, 1, 12, 0, 2);  // vertical bar
  n[3] = TreeNode::item(false, 1, 24, 0, 3);  // horizontal bar
  n[4] = TreeNode::item(false, 7, 5, 1, 4);   // content: the column
  for (std::uint32_t d = 0; d < PageBody::PAGE_COUNT; ++d) n[5 + d] = TreeNode::dynamic(d, 4);
  n[11] = TreeNode::item(false, 0, 12, 4, 5);  // filler
  put_bars<PageBody>(n, 12, 24, 6);
  return n;
}();
template <std::uint32_t K>
Item& body_item(Component& c) {
  auto& b = static_cast<PageBody&>(c);
  if constexpr (K == 0) return b.area;
  if constexpr (K == 1) return b.scroll.viewport;
  if constexpr (K == 2) return b.scroll.vertical_root;
  if constexpr (K == 3) return b.scroll.horizontal_root;
  if constexpr (K == 4) return b.content;
  if constexpr (K == 5) return b.filler;
}
constexpr auto body_items = [] {
  std::array<TreeItemEntry, 30> t{};
  t[0] = {ItemKind::EmptyItem, &body_item<0>};
  t[1] = {ItemKind::ScrollViewport, &body_item<1>};
  t[2] = {ItemKind::ClipArea, &body_item<2>};
  t[3] = {ItemKind::ClipArea, &body_item<3>};
  t[4] = {ItemKind::EmptyItem, &body_item<4>};
  t[5] = {ItemKind::EmptyItem, &body_item<5>};
  const auto v = scroll_bar_items<PageBody, &PageBody::scroll, true>();
  const auto h = scroll_bar_items<PageBody, &PageBody::scroll, false>();
  std::copy(v.begin(), v.end(), t.begin() + 6);
  std::copy(h.begin(), h.end(), t.begin() + 18);
  return t;
}();

constexpr auto license_nodes = [] {
  std::array<TreeNode, 33> n{};
  n[0] = TreeNode::item(false, 4, 1, 0, 0);   // focus area
  n[1] = TreeNode::item(false, 1, 5, 0, 1);   // viewport
  n[2] = TreeNode::item(false, 1, 9, 0, 2);   // vertical bar
  n[3] = TreeNode::item(false, 1, 21, 0, 3);  // horizontal bar
  n[4] = TreeNode::item(false, 1, 8, 0, 4);   // focus ring's clip
  n[5] = TreeNode::item(false, 1, 6, 1, 5);   // content
  n[6] = TreeNode::item(false, 1, 7, 5, 6);   // text block
  n[7] = TreeNode::item(true, 0, 8, 6, 7);    // text
  n[8] = TreeNode::item(false, 0, 9, 4, 8);   // focus ring
  put_bars<LicensePage>(n, 9, 21, 9);
  return n;
}();
template <std::uint32_t K>
Item& license_item(Component& c) {
  auto& l = static_cast<LicensePage&>(c);
  if constexpr (K == 0) return l.focus;
  if constexpr (K == 1) return l.scroll.viewport;
  if constexpr (K == 2) return l.scroll.vertical_root;
  if constexpr (K == 3) return l.scroll.horizontal_root;
  if constexpr (K == 4) return l.ring_clip;
  if constexpr (K == 5) return l.content;
  if constexpr (K == 6) return l.text.block;
  if constexpr (K == 7) return l.text.text;
  if constexpr (K == 8) return l.ring;
}
constexpr auto license_items = [] {
  std::array<TreeItemEntry, 33> t{};
  t[0] = {ItemKind::KeyFocusArea, &license_item<0>};
  t[1] = {ItemKind::ScrollViewport, &license_item<1>};
  t[2] = {ItemKind::ClipArea, &license_item<2>};
  t[3] = {ItemKind::ClipArea, &license_item<3>};
  t[4] = {ItemKind::ClipArea, &license_item<4>};
  t[5] = {ItemKind::EmptyItem, &license_item<5>};
  t[6] = {ItemKind::EmptyItem, &license_item<6>};
  t[7] = {ItemKind::Text, &license_item<7>};
  t[8] = {ItemKind::BorderedRectangle, &license_item<8>};
  const auto v = scroll_bar_items<LicensePage, &LicensePage::scroll, true>();
  const auto h = scroll_bar_items<LicensePage, &LicensePage::scroll, false>();
  std::copy(v.begin(), v.end(), t.begin() + 9);
  std::copy(h.begin(), h.end(), t.begin() + 21);
  return t;
}();

// Geometry of a scroll view's nodes: the viewport at `viewport`, the bars' roots at
// `viewport` + 1 and + 2, their parts from `parts`.
std::optional<ItemRect> scroll_geometry(const ScrollView& view, std::uint32_t index, std::uint32_t viewport,
                                        std::uint32_t parts) {
  if (index == viewport) return view.viewport_rect();
  if (index == viewport + 1) return view.bar_rect(true);
  if (index == viewport + 2) return view.bar_rect(false);
  if (index >= parts && index < parts + 2 * ScrollBar::NODE_COUNT) {
    const std::uint32_t k = index - parts;
    return view.part_rect(k < ScrollBar::NODE_COUNT, k % ScrollBar::NODE_COUNT);
  }
  return std::nullopt;
}

}  // namespace

// ---- PageBody ----

PageBody::PageBody() = default;
PageBody::~PageBody() = default;

void PageBody::init(const std::shared_ptr<SetupWindow>& root) {
  std::weak_ptr<SetupWindow> weak = root;
  auto on_start = [weak](bool removal) {
    return [weak, removal] {
      auto w = weak.lock();
      return w && page_is(w->page.get(), PageState::Start) && w->uninstalling.get() == removal;
    };
  };
  start_page.condition.set_binding(on_start(false));
  uninstall_page.condition.set_binding(on_start(true));
  start_page.set_factory([this, weak] {
    auto page = StartPage::create(weak.lock(), self_rc(), 5);
    page->placement = [this] { return page_rect(0); };
    page->width_source = [this] { return page_width(); };
    return page;
  });
  uninstall_page.set_factory([this, weak] {
    auto page = UninstallConfirmPage::create(weak.lock(), self_rc(), 6);
    page->placement = [this] { return page_rect(1); };
    page->width_source = [this] { return page_width(); };
    return page;
  });
  // The other pages, each made afresh on every visit.
  auto pages = [this, weak](auto& holder, PageState state, std::uint32_t dynamic_index, auto create) {
    holder.condition.set_binding([weak, state] {
      auto w = weak.lock();
      return w && page_is(w->page.get(), state);
    });
    holder.set_factory([this, weak, dynamic_index, create] {
      auto page = create(weak.lock(), self_rc(), 5 + dynamic_index);
      page->placement = [this, dynamic_index] { return page_rect(dynamic_index); };
      page->width_source = [this] { return page_width(); };
      return page;
    });
  };
  pages(options_page, PageState::Options, 2, &OptionsPage::create);
  pages(progress_page, PageState::Progress, 3, &ProgressPage::create);
  pages(finish_page, PageState::Done, 4, &FinishPage::create);
  pages(failure_page, PageState::Failed, 5, &FailurePage::create);

  style_scroll_view(scroll, root->theme());
  scroll.init();
  scroll.visible_width.set_binding(
      [this] { return std::max(visible_width ? visible_width() : placed().width, 50.0f); });
  scroll.visible_height.set_binding([this] { return placed().height; });
  scroll.content_width.set_binding(
      [this] { return std::max(scroll.visible_width.get(), column_h.get().min); });
  scroll.content_height.set_binding(
      [this] { return std::max(scroll.visible_height.get(), column_v.get().min); });
  // Each page reports its height for the width it gets (the content's less both insets).
  auto cells = [this](Orientation o) {
    BoxLayoutCells c;
    for (std::uint32_t d = 0; d < PAGE_COUNT; ++d) {
      (void)dynamic_holder(d)->range();
      Component* p = page(d);
      LayoutConstraints page_constraints;
      if (p) page_constraints = p->layout_constraints(o);
      c.add_optional(p ? &page_constraints : nullptr);
    }
    c.add({FLT_MAX, 100, 0, 0, 0, 1});
    return c;
  };
  column_h.set_binding([cells] { return cells(Orientation::Horizontal).info_ortho({INSET, INSET}); });
  column_v.set_binding([cells] { return cells(Orientation::Vertical).info(SPACING, {}); });
  column.set_binding([this, cells] {
    return cells(Orientation::Vertical)
        .solve({scroll.content_height.get(), SPACING, {}, LayoutAlignment::Stretch});
  });
}

Component* PageBody::page(std::uint32_t dynamic_index) {
  DynamicHolder* holder = dynamic_holder(dynamic_index);
  return holder ? holder->instance_at(0).get() : nullptr;
}

float PageBody::page_width() const { return std::max(0.0f, scroll.content_width.get() - 2 * INSET); }

ItemRect PageBody::page_rect(std::uint32_t dynamic_index) {
  // The slot's pair holds its first instance pair; the instance pairs follow the seven slots.
  const auto& c = column.get();
  if (dynamic_index >= c.size()) return {};
  const CellPlacement slot = c[dynamic_index];
  if (slot.size < 1) return {INSET, 0, page_width(), 0};
  const auto at = static_cast<std::size_t>(slot.position);
  const CellPlacement cell = at < c.size() ? c[at] : CellPlacement{};
  return {INSET, cell.position, page_width(), cell.size};
}

DynamicHolder* PageBody::dynamic_holder(std::uint32_t dynamic_index) {
  switch (dynamic_index) {
    case 0:
      return &start_page;
    case 1:
      return &uninstall_page;
    case 2:
      return &options_page;
    case 3:
      return &progress_page;
    case 4:
      return &finish_page;
    case 5:
      return &failure_page;
    default:
      return nullptr;
  }
}
bool PageBody::ensure_dynamic_children() {
  const bool changed = Component::ensure_dynamic_children();
  std::uint32_t shown = PAGE_COUNT;
  for (std::uint32_t d = 0; d < PAGE_COUNT && shown == PAGE_COUNT; ++d)
    if (page(d)) shown = d;
  // Each page starts at its top left, whatever the page before was scrolled to.
  if (shown != shown_page_) {
    shown_page_ = shown;
    scroll.viewport.viewport_x.set(0);
    scroll.viewport.viewport_y.set(0);
  }
  return changed;
}

std::span<const TreeNode> PageBody::node_array() const { return body_nodes; }
std::span<const TreeItemEntry> PageBody::item_array() const { return body_items; }
LayoutConstraints PageBody::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) return {FLT_MAX, 100, 50, 0, 0, 1};
  return {FLT_MAX, 100, 50, 0, column_v.get().preferred, 1};
}
ItemRect PageBody::item_geometry(std::uint32_t index) {
  if (index == 0) {
    const ItemRect r = placed();
    return {r.x, r.y, std::max(r.width, 50.0f), r.height};
  }
  if (auto r = scroll_geometry(scroll, index, 1, 12)) return *r;
  if (index == 4) {
    return {0, 0, scroll.content_width.get(), scroll.content_height.get()};
  }
  if (index == 11) {
    const auto& c = column.get();
    const CellPlacement f = c.size() > PAGE_COUNT ? c[PAGE_COUNT] : CellPlacement{};
    return {INSET, f.position, page_width(), f.size};
  }
  return {};
}

// ---- LicensePage ----

void LicensePage::init(const std::shared_ptr<SetupWindow>& root) {
  const auto theme = root->theme();
  text.init(theme, FONT_SIZE);
  text.text.text.set_binding(weak_binding(root, [](SetupWindow& w) { return w.license_text.get(); }));
  text.width.set_binding([this] { return block_width.get(); });
  style_scroll_view(scroll, theme);
  scroll.init();
  scroll.visible_width.set_binding([this] { return placed().width; });
  scroll.visible_height.set_binding([this] { return placed().height; });
  auto grown = [](LayoutConstraints c, float by) {
    c.min += by;
    c.preferred += by;
    if (c.max < FLT_MAX - by) c.max += by;
    return c;
  };
  content_h.set_binding([this, grown] { return grown(text.horizontal.get(), 2 * INSET); });
  content_v.set_binding([this, grown] { return grown(text.vertical.get(), BOTTOM); });
  block_width.set_binding(
      [this] { return std::max(scroll.content_width.get() - 2 * INSET, text.horizontal.get().min); });
  scroll.content_width.set_binding(
      [this] { return std::max(scroll.visible_width.get(), content_h.get().min); });
  scroll.content_height.set_binding(
      [this] { return std::max(scroll.visible_height.get(), content_v.get().min); });
  focus.enabled.set(true);
  focus.focus_on_click.set(true);
  focus.focus_on_tab_navigation.set(true);
  focus.key_pressed.set_handler([this](const KeyEvent& event) { return key(event); });
  // The ring shows where the keys go while the page has the focus.
  ring_clip.clip.set_binding([this] { return !focus.has_focus.get(); });
  ring.border_width.set(2);
  ring.border_radius.set(8);
  ring.background.set(colors::transparent);
  ring.border_color.set_binding([weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    return t ? t->accent.get() : colors::transparent;
  });
}

EventResult LicensePage::key(const KeyEvent& event) {
  const float v = scroll.visible_height.get_untracked();
  const float t = std::min(v - scroll.content_height.get_untracked(), 0.0f);
  float e = 0;
  if (event.text == key::UpArrow) e = LINE;
  if (event.text == key::DownArrow) e = -LINE;
  if (event.text == key::PageUp) e = v;
  if (event.text == key::PageDown) e = -v;
  if (event.text == key::Home) e = -t;
  if (event.text == key::End) e = t;
  if (e == 0) return EventResult::Reject;
  const float offset = scroll.viewport.viewport_y.get_untracked();
  scroll.viewport.viewport_y.set(std::max(t, std::min(offset + e, 0.0f)));
  return EventResult::Accept;
}

bool LicensePage::ensure_dynamic_children() {
  // The page takes the keyboard focus once it is in the tree, so that its keys work at once.
  if (!focused_once_) {
    focused_once_ = true;
    std::shared_ptr<WindowAdapter> adapter;
    window_of_tree(false, adapter);
    if (adapter) adapter->window().set_focus(ItemWeak{weak_from_this(), 0});
  }
  return false;
}

std::span<const TreeNode> LicensePage::node_array() const { return license_nodes; }
std::span<const TreeItemEntry> LicensePage::item_array() const { return license_items; }
LayoutConstraints LicensePage::layout_constraints(Orientation) { return LayoutConstraints::stretchable(); }
ItemRect LicensePage::item_geometry(std::uint32_t index) {
  if (index == 0) return placed();
  if (auto r = scroll_geometry(scroll, index, 1, 9)) return *r;
  const LayoutConstraints v = text.vertical.get();
  const float height = std::clamp(scroll.content_height.get() - BOTTOM, v.min, std::max(v.min, v.max));
  switch (index) {
    case 4:
      return {};
    case 5:
      return {0, 0, scroll.content_width.get(), scroll.content_height.get()};
    case 6:
      return {INSET, 0, block_width.get(), height};
    case 7:
      return {0, 0, block_width.get(), height};
    case 8:
      return ring_rect();
    default:
      return {};
  }
}
ItemRect LicensePage::ring_rect() {
  // Around the visible part of the text, clear of the scroll bar and the bar below the page;
  // the top edge sits above the first line, in the header's margin.
  const ItemRect view = scroll.viewport_rect();
  const float x = INSET - RING_GAP;
  const float width = std::min(block_width.get() + 2 * RING_GAP, view.width - x - 2);
  return {x, -RING_GAP, std::max(width, 0.0f), std::max(view.height + RING_GAP - 4, 0.0f)};
}
AccessibleRole LicensePage::accessible_role(std::uint32_t index) const {
  return index == 7 ? AccessibleRole::Text : AccessibleRole::None;
}
bool LicensePage::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 7 || kind != AccessibleTextKind::Label) return false;
  result = text.text.text.get().str();
  return true;
}

}  // namespace qv::ui
