/*
 * Keeps one component tree on screen and routes input to it. Painting goes through the renderer,
 * while hit testing, focus and accessibility work on a list that flatten makes from the tree, with
 * window-space rectangles, clips and parent indices. That list is used at once and then dropped;
 * between events focus_, hovered_ and grab_ hold weak references that resolve turns back into
 * items, since handlers may change the tree at any call. Pointer, key and accessibility input ends
 * with flush_change_handlers, after the item handlers have run.
 */
#include "toolkit/window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/scale_factor.h"

namespace qv::toolkit {

namespace {

// The left and top edges count as inside, the right and bottom ones do not, so two touching
// rectangles never both claim a point on their seam. With x 0 and width 10, 0 is inside and 10 is
// not; a rectangle without width or height contains nothing.
bool contains(const ItemRect& r, float x, float y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

}  // namespace

std::optional<float> scale_factor_from_environment() {
  const char* value = std::getenv("RAMDISK_SCALE_FACTOR");
  // An empty variable counts the same as an unset one.
  if (!value || !*value) return std::nullopt;
  return parse_scale_factor(value);
}

Window::Window(FontCollection& fonts) : renderer_(fonts) {}
Window::~Window() = default;

void Window::set_component(std::shared_ptr<Component> root) {
  root_ = std::move(root);
  // These refer to nodes of the previous tree and would mean nothing in the new one.
  focus_ = {};
  hovered_.clear();
  grab_ = {};
  renderer_.invalidate();
  if (root_) {
    EvaluationScope untracked(nullptr);
    // Dynamic children are brought up to date before the constraints are read, so that the
    // preferred size can take them into account.
    root_->ensure_dynamic_children();
    // A window without a usable size takes the root's preferred size. Otherwise it keeps its own,
    // and set_size runs again only to hand that size to the new root's window item.
    if (width_ <= 0 || height_ <= 0) {
      float w = root_->layout_constraints(Orientation::Horizontal).preferred;
      float h = root_->layout_constraints(Orientation::Vertical).preferred;
      set_size(w, h);
    } else {
      set_size(width_, height_);
    }
  }
}

void Window::set_size(float width, float height) {
  width_ = std::max(width, 0.0f);
  height_ = std::max(height, 0.0f);
  // The size is passed on only when node 0 is a window item; with another kind of root it is just
  // stored here.
  if (root_ && !root_->node_array().empty() && root_->node_array()[0].is_item()) {
    ItemRef root = root_->get_item_ref(0);
    if (root.kind() == ItemKind::Window) {
      root.as<WindowItem>().width.set(width_);
      root.as<WindowItem>().height.set(height_);
    }
  }
  renderer_.invalidate();
}

void Window::set_scale_factor(float scale) {
  // Written as a negated test so that NaN is refused along with zero and negative values.
  if (!(scale > 0)) return;
  scale_ = scale;
  // The scale is held in three places: scale_ for the arithmetic here, the property for bindings
  // that depend on it, and the renderer's own. They have to change together.
  scale_property_.set(scale);
  renderer_.set_scale_factor(scale);
}

// Rounds up so that a partly covered pixel still gets canvas. The small slack absorbs float error:
// a product of 150.0001 gives 150 and not 151, while 150.25 still gives 151.
int Window::physical_width() const { return static_cast<int>(std::ceil(width_ * scale_ - 1e-3f)); }
int Window::physical_height() const { return static_cast<int>(std::ceil(height_ * scale_ - 1e-3f)); }

LayoutConstraints Window::constraints(Orientation orientation) {
  if (!root_) return {};
  EvaluationScope untracked(nullptr);
  return root_->layout_constraints(orientation);
}

void Window::set_redraw_request(std::function<void()> request) { renderer_.set_on_dirty(std::move(request)); }

std::vector<IntRect> Window::render(Canvas& canvas, DisplayList* list) {
  if (!root_) return {};
  // Changes of size or scale do not touch the canvas themselves; it catches up here, at the next
  // paint. A resized canvas no longer holds the last frame, hence the invalidation.
  if (canvas.width() != physical_width() || canvas.height() != physical_height()) {
    canvas.resize(physical_width(), physical_height());
    renderer_.invalidate();
  }
  return renderer_.render(*root_, canvas, list);
}

// Lists the tree depth first, each parent before its children. Two rules follow that callers rely
// on: a parent's index is lower than its children's, and later entries lie on top, so hit tests
// walk the list backwards. The item pointers are raw and the components only weakly held, so a
// list must not be kept.
std::vector<Window::Flat> Window::flatten(bool ensure) {
  std::vector<Flat> flat;
  if (!root_) return flat;
  EvaluationScope untracked(nullptr);
  if (ensure) root_->ensure_dynamic_children();
  std::function<void(Component&, std::uint32_t, ItemRef, float, float, const ItemRect&, int)> add;
  add = [&](Component& c, std::uint32_t node, ItemRef item, float ox, float oy, const ItemRect& clip,
            int parent) {
    ItemRect g = c.item_geometry(node);
    // Item geometry is relative to the origin handed down: an item at 5,5 under an origin of 20,10
    // lands at 25,15.
    ItemRect rect{ox + g.x, oy + g.y, g.width, g.height};
    // Taken before push_back, so it is the index this entry is about to get; the children store it
    // as their parent.
    int self = static_cast<int>(flat.size());
    flat.push_back({c.weak_from_this(), node, item.item, rect, clip, parent});
    // The entry keeps the clip it inherited, while its children are placed and clipped by the
    // frame computed from it.
    const ChildFrame frame = child_frame(item, rect, clip);
    c.visit_children(node, TraversalOrder::FirstToLast, [&](Component& cc, std::uint32_t n, ItemRef i) {
      add(cc, n, i, frame.x, frame.y, frame.clip, self);
      return VISIT_CONTINUE;
    });
  };
  // Large enough to clip nothing at the top level.
  ItemRect everything{-1e9f, -1e9f, 2e9f, 2e9f};
  root_->visit_children(-1, TraversalOrder::FirstToLast, [&](Component& c, std::uint32_t n, ItemRef i) {
    add(c, n, i, 0, 0, everything, -1);
    return VISIT_CONTINUE;
  });
  return flat;
}

// The component handed back keeps the tree alive while the caller uses the raw item pointer. The
// node index is checked against the current array, but the item's kind is not: an old reference
// may find another item at its index, so code holding one tests the kind before casting.
bool Window::resolve(const ItemWeak& weak, std::shared_ptr<Component>& component, Item*& item) {
  component = weak.component.lock();
  if (!component) return false;
  auto nodes = component->node_array();
  if (weak.node >= nodes.size() || !nodes[weak.node].is_item()) return false;
  item = component->get_item_ref(weak.node).item;
  return true;
}

std::vector<Window::Hit> Window::items_at(float x, float y) {
  std::vector<Hit> hits;
  auto flat = flatten();
  for (auto it = flat.rbegin(); it != flat.rend(); ++it) {
    if (contains(it->rect, x, y) && contains(it->clip, x, y))
      hits.push_back({ItemWeak{it->component, it->node}, it->item->kind(), it->rect});
  }
  return hits;
}

// The rectangle is not cut by the clip, so an item scrolled out of view still has one.
std::optional<ItemRect> Window::item_rect(const ItemWeak& item) {
  for (const Flat& f : flatten())
    if (ItemWeak{f.component, f.node} == item) return f.rect;
  return std::nullopt;
}

std::vector<Window::AccessibleElement> Window::accessible_elements() {
  std::vector<AccessibleElement> elements;
  auto flat = flatten();
  // Maps each list entry to its element, or to its nearest accessible ancestor's element when it
  // is not accessible itself. Because parents come first, one pass is enough: for a group, a plain
  // layout in it and a button in that, the layout inherits 0 from the group, and the button
  // becomes element 1 with parent 0.
  std::vector<int> element_of(flat.size(), -1);
  EvaluationScope untracked(nullptr);
  for (std::size_t i = 0; i < flat.size(); ++i) {
    auto component = flat[i].component.lock();
    if (!component) continue;
    int parent = flat[i].parent;
    int parent_element = parent >= 0 ? element_of[parent] : -1;
    if (!component->node_array()[flat[i].node].is_accessible) {
      element_of[i] = parent_element;
      continue;
    }
    AccessibleElement e;
    e.item = {flat[i].component, flat[i].node};
    e.parent = parent_element;
    e.role = component->accessible_role(flat[i].node);
    e.rect = flat[i].rect;
    auto text = [&](AccessibleTextKind kind, std::optional<std::string>& out) {
      std::string value;
      // A text the component does not supply stays unset, which differs from an empty string.
      if (component->accessible_text(flat[i].node, kind, value)) out = std::move(value);
    };
    text(AccessibleTextKind::Label, e.label);
    text(AccessibleTextKind::Value, e.value);
    text(AccessibleTextKind::Checked, e.checked);
    text(AccessibleTextKind::Enabled, e.enabled);
    e.actions = component->supported_accessibility_actions(flat[i].node);
    element_of[i] = static_cast<int>(elements.size());
    elements.push_back(std::move(e));
  }
  return elements;
}

bool Window::accessibility_action(const ItemWeak& item, AccessibilityAction action) {
  auto component = item.component.lock();
  if (!component) return false;
  // Support is asked again at the time of the call, as it may have changed since the element was
  // listed.
  if (!(component->supported_accessibility_actions(item.node) & action_bit(action))) return false;
  component->accessibility_action(item.node, action);
  flush_change_handlers();
  return true;
}

// Works out the set of hovered areas and applies the difference to hovered_. Each enabled area
// under the point counts, not just the topmost, so nested areas are hovered together.
void Window::set_hover(const std::vector<Flat>& flat, float x, float y) {
  std::vector<ItemWeak> now;
  for (const Flat& f : flat) {
    if (f.item->kind() != ItemKind::PointerArea) continue;
    auto& area = static_cast<PointerAreaItem&>(*f.item);
    bool inside = contains(f.rect, x, y) && contains(f.clip, x, y) && area.enabled.get_untracked();
    ItemWeak weak{f.component, f.node};
    // The area holding the grab gets positions even when the pointer is outside it, so a drag can
    // be followed. Its coordinates may then be negative: pointer x 30 over an area at 40 gives
    // -10.
    if (grab_ == weak || inside) {
      area.mouse_x.set(x - f.rect.x);
      area.mouse_y.set(y - f.rect.y);
    }
    if (inside) now.push_back(weak);
  }
  // Areas that lost the pointer are told before the new ones. An old reference may no longer
  // resolve, or may name another kind of item by now.
  for (const ItemWeak& old : hovered_) {
    if (std::find(now.begin(), now.end(), old) != now.end()) continue;
    std::shared_ptr<Component> c;
    Item* item = nullptr;
    if (resolve(old, c, item) && item->kind() == ItemKind::PointerArea)
      static_cast<PointerAreaItem*>(item)->has_hover.set(false);
  }
  for (const ItemWeak& w : now) {
    std::shared_ptr<Component> c;
    Item* item = nullptr;
    if (resolve(w, c, item)) static_cast<PointerAreaItem*>(item)->has_hover.set(true);
  }
  hovered_ = std::move(now);
}

void Window::dispatch_pointer(const PointerEvent& event) {
  switch (event.kind) {
    case PointerEvent::Kind::Move: {
      set_hover(flatten(), event.x, event.y);
      break;
    }
    case PointerEvent::Kind::Leave: {
      // An empty list makes all areas lose hover. The grab stays, so a release outside the window
      // still reaches the pressed area.
      set_hover({}, -1e9f, -1e9f);
      break;
    }
    case PointerEvent::Kind::Press: {
      auto flat = flatten();
      // Hover and pointer position are brought up to date before the press is reported. For
      // buttons other than the left, this is all that happens.
      set_hover(flat, event.x, event.y);
      if (event.button != PointerButton::Left) break;
      // Focus and press are two separate searches from the topmost item down, so one click may
      // focus one item and press another. An area that does not take focus on click lets the
      // search go on below it.
      for (auto it = flat.rbegin(); it != flat.rend(); ++it) {
        if (!contains(it->rect, event.x, event.y) || !contains(it->clip, event.x, event.y)) continue;
        if (it->item->kind() == ItemKind::KeyFocusArea) {
          auto& area = static_cast<KeyFocusAreaItem&>(*it->item);
          if (area.enabled.get_untracked() && area.focus_on_click.get_untracked()) {
            set_focus({it->component, it->node}, FocusReason::PointerClick);
            break;
          }
        }
      }
      for (auto it = flat.rbegin(); it != flat.rend(); ++it) {
        if (it->item->kind() != ItemKind::PointerArea) continue;
        auto& area = static_cast<PointerAreaItem&>(*it->item);
        if (!area.enabled.get_untracked() || !contains(it->rect, event.x, event.y) ||
            !contains(it->clip, event.x, event.y))
          continue;
        grab_ = {it->component, it->node};
        area.pressed.set(true);
        break;
      }
      break;
    }
    case PointerEvent::Kind::Release: {
      if (event.button != PointerButton::Left && event.button != PointerButton::None) break;
      ItemWeak grabbed = grab_;
      // Cleared before the handlers run, so the hover update below no longer treats the area as
      // grabbed.
      grab_ = {};
      std::shared_ptr<Component> c;
      Item* item = nullptr;
      if (resolve(grabbed, c, item) && item->kind() == ItemKind::PointerArea) {
        auto& area = static_cast<PointerAreaItem&>(*item);
        area.pressed.set(false);
        // A click is a release over the area that took the press.
        auto flat = flatten();
        for (const Flat& f : flat) {
          if (!(ItemWeak{f.component, f.node} == grabbed)) continue;
          if (contains(f.rect, event.x, event.y) && contains(f.clip, event.x, event.y) &&
              area.enabled.get_untracked())
            area.clicked.call();
          break;
        }
      }
      // Flattened again because the click handler may have changed the tree.
      set_hover(flatten(), event.x, event.y);
      break;
    }
    case PointerEvent::Kind::Wheel: {
      auto flat = flatten();
      for (auto it = flat.rbegin(); it != flat.rend(); ++it) {
        if (!contains(it->rect, event.x, event.y) || !contains(it->clip, event.x, event.y)) continue;
        if (it->item->kind() == ItemKind::PointerArea) {
          auto& area = static_cast<PointerAreaItem&>(*it->item);
          // A pointer area that does not accept the event lets it pass to whatever lies beneath.
          if (area.enabled.get_untracked() && area.scrolled.call(event) == EventResult::Accept) break;
          continue;
        }
        if (it->item->kind() != ItemKind::ScrollViewport) continue;
        if (!contains(it->rect, event.x, event.y) || !contains(it->clip, event.x, event.y)) continue;
        auto& view = static_cast<ScrollViewportItem&>(*it->item);
        if (!view.interactive.get_untracked()) continue;
        // Offsets run from a negative minimum up to 0. A view 300 high over content 1000 high
        // allows -700 to 0, so scrolling by 100 from -650 stops at -700. Content smaller than the
        // view gives a minimum of 0 and cannot move.
        float min_y = std::min(0.0f, it->rect.height - view.viewport_height.get_untracked());
        float min_x = std::min(0.0f, it->rect.width - view.viewport_width.get_untracked());
        view.viewport_y.set(std::clamp(view.viewport_y.get_untracked() - event.wheel_dy, min_y, 0.0f));
        view.viewport_x.set(std::clamp(view.viewport_x.get_untracked() - event.wheel_dx, min_x, 0.0f));
        break;
      }
      break;
    }
  }
  flush_change_handlers();
}

std::vector<ItemWeak> Window::focus_chain() {
  // The focused item and the key focus areas around it, innermost first.
  std::vector<ItemWeak> chain;
  if (focus_.empty()) return chain;
  auto flat = flatten();
  int at = -1;
  for (std::size_t i = 0; i < flat.size(); ++i)
    if (ItemWeak{flat[i].component, flat[i].node} == focus_) at = static_cast<int>(i);
  // Follows the parent links outwards; a focused item that is not in the tree leaves the chain
  // empty.
  while (at >= 0) {
    if (flat[at].item->kind() == ItemKind::KeyFocusArea) chain.push_back({flat[at].component, flat[at].node});
    at = flat[at].parent;
  }
  return chain;
}

bool Window::dispatch_key(const KeyEvent& event) {
  bool taken = false;
  for (const ItemWeak& weak : focus_chain()) {
    std::shared_ptr<Component> c;
    Item* item = nullptr;
    // Resolved just before use, since a handler called earlier in this loop may have removed the
    // item.
    if (!resolve(weak, c, item)) continue;
    auto& area = static_cast<KeyFocusAreaItem&>(*item);
    if (!area.enabled.get_untracked()) continue;
    EventResult r =
        event.kind == KeyEvent::Kind::Press ? area.key_pressed.call(event) : area.key_released.call(event);
    if (r == EventResult::Accept) {
      taken = true;
      break;
    }
  }
  if (!taken && event.kind == KeyEvent::Kind::Press) {
    // Must come before the plain Tab branch, which does not look at shift.
    if (event.text == key::Backtab || (event.text == key::Tab && event.modifiers.shift)) {
      focus_previous();
      taken = true;
    } else if (event.text == key::Tab) {
      focus_next();
      taken = true;
    } else {
      taken = key_not_taken.call(event) == EventResult::Accept;
    }
  }
  flush_change_handlers();
  return taken;
}

void Window::set_focus(const ItemWeak& item, FocusReason reason) {
  if (item == focus_ && !focus_.empty()) return;
  std::shared_ptr<Component> c;
  Item* raw = nullptr;
  // Checked before the old focus is cleared, so an unsuitable target leaves the focus where it
  // was.
  if (!resolve(item, c, raw) || raw->kind() != ItemKind::KeyFocusArea) return;
  clear_focus(reason);
  focus_ = item;
  auto& area = static_cast<KeyFocusAreaItem&>(*raw);
  area.has_focus.set(true);
  area.focus_gained.call(reason);
  scroll_into_view(item);
}

void Window::scroll_into_view(const ItemWeak& item) {
  // A component may take the focus while the tree brings its children up to date.
  auto flat = flatten(false);
  int at = -1;
  for (std::size_t i = 0; i < flat.size(); ++i)
    if (ItemWeak{flat[i].component, flat[i].node} == item) at = static_cast<int>(i);
  if (at < 0) return;
  ItemRect r = flat[at].rect;
  // Each scroll view around the item, innermost first, moves as little as it must; the item
  // then sits where that view moved it for the views further out.
  for (int p = flat[at].parent; p >= 0; p = flat[p].parent) {
    if (flat[p].item->kind() != ItemKind::ScrollViewport) continue;
    auto& view = static_cast<ScrollViewportItem&>(*flat[p].item);
    const ItemRect v = flat[p].rect;
    const float old_x = view.viewport_x.get_untracked(), old_y = view.viewport_y.get_untracked();
    float x = old_x, y = old_y;
    // The far edge is brought in first and the near edge second, so an item larger than the view
    // shows its start. In a view from 0 to 100, an item at 120 to 150 moves by -50. One at 120 to
    // 300 moves by -200, then back by 80, and starts at 0.
    if (r.y + r.height > v.y + v.height) y -= r.y + r.height - (v.y + v.height);
    if (r.y + (y - old_y) < v.y) y += v.y - (r.y + (y - old_y));
    if (r.x + r.width > v.x + v.width) x -= r.x + r.width - (v.x + v.width);
    if (r.x + (x - old_x) < v.x) x += v.x - (r.x + (x - old_x));
    x = std::clamp(x, std::min(0.0f, v.width - view.viewport_width.get_untracked()), 0.0f);
    y = std::clamp(y, std::min(0.0f, v.height - view.viewport_height.get_untracked()), 0.0f);
    if (x != old_x) view.viewport_x.set(x);
    if (y != old_y) view.viewport_y.set(y);
    r.x += x - old_x;
    r.y += y - old_y;
  }
}

void Window::clear_focus(FocusReason reason) {
  ItemWeak old = focus_;
  // Emptied before focus_lost is called, so the handler already sees a window without focus.
  focus_ = {};
  std::shared_ptr<Component> c;
  Item* raw = nullptr;
  if (resolve(old, c, raw) && raw->kind() == ItemKind::KeyFocusArea) {
    auto& area = static_cast<KeyFocusAreaItem&>(*raw);
    area.has_focus.set(false);
    area.focus_lost.call(reason);
  }
}

namespace {
// A template because Flat is private to Window and cannot be named here. Tab order is simply tree
// order.
template <class Flats>
std::vector<ItemWeak> tab_stops(const Flats& flat) {
  std::vector<ItemWeak> stops;
  for (const auto& f : flat) {
    if (f.item->kind() != ItemKind::KeyFocusArea) continue;
    auto& area = static_cast<KeyFocusAreaItem&>(*f.item);
    if (area.enabled.get_untracked() && area.focus_on_tab_navigation.get_untracked())
      stops.push_back({f.component, f.node});
  }
  return stops;
}
}  // namespace

bool Window::focus_next() {
  auto stops = tab_stops(flatten());
  if (stops.empty()) return false;
  auto it = std::find(stops.begin(), stops.end(), focus_);
  // Wraps round from the last stop to the first, and also starts at the first when the focused
  // item is not a tab stop.
  ItemWeak next = (it == stops.end() || it + 1 == stops.end()) ? stops.front() : *(it + 1);
  set_focus(next, FocusReason::TabNavigation);
  return true;
}

bool Window::focus_previous() {
  auto stops = tab_stops(flatten());
  if (stops.empty()) return false;
  auto it = std::find(stops.begin(), stops.end(), focus_);
  // The mirror image: from the first stop, or from none, it goes to the last.
  ItemWeak previous = (it == stops.end() || it == stops.begin()) ? stops.back() : *(it - 1);
  set_focus(previous, FocusReason::TabNavigation);
  return true;
}

std::shared_ptr<WindowAdapter> WindowAdapter::show_popup(std::shared_ptr<Component>, const ItemRect&) {
  return nullptr;
}

void WindowAdapter::keep_popup_at(const std::shared_ptr<WindowAdapter>&,
                                  std::function<std::optional<ItemRect>()>) {}

bool Window::request_close() {
  // Without a handler nothing objects to closing.
  if (!close_requested.has_handler()) return true;
  return close_requested.call();
}

}  // namespace qv::toolkit
