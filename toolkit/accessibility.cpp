/*
 * Flattens a window's live item tree into a vector of accessible nodes, and compares two such
 * vectors to tell what changed. Nodes name their parents by index, which holds within one snapshot
 * only, while an AccessibleKey finds the same node in another. Actions and focus requests look
 * their key up in a fresh snapshot before they touch the window. The watch keeps the last snapshot
 * as the base for its next comparison.
 */
#include "toolkit/accessibility.h"

#include <memory>

#include "toolkit/text.h"

namespace qv::toolkit {

namespace {

// The right and bottom edges are outside: with x = 10 and width = 5, 10 is inside and 15 is not,
// so adjoining rectangles never share a point.
bool contains(const ItemRect& r, float x, float y) {
  return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Copies the weak item out, so the result outlives a temporary snapshot. An unknown key leaves
// `item` untouched.
bool resolve(const AccessibleKey& key, const AccessibilitySnapshot& snapshot, ItemWeak& item) {
  const AccessibleNode* node = snapshot.find(key);
  if (!node) return false;
  item = node->item;
  return !item.empty();
}

// Appends each node before visiting its children, so a parent's index is always lower than its
// children's. The backward searches in focused() and node_at() rely on this order.
struct Walk {
  AccessibilitySnapshot snapshot;

  // `element`: the nearest accessible ancestor's index.
  void add(Component& c, std::uint32_t node, ItemRef item, float ox, float oy, const ItemRect& clip,
           int element) {
    ItemRect g;
    ChildFrame frame;
    {
      // Only the geometry is read untracked. The scope must end before the texts below are read,
      // or a watch would not record them.
      EvaluationScope untracked(nullptr);
      g = c.item_geometry(node);
      frame = child_frame(item, {ox + g.x, oy + g.y, g.width, g.height}, clip);
    }
    const ItemRect rect{ox + g.x, oy + g.y, g.width, g.height};
    // An item that is not accessible passes its ancestor's index on, so its accessible descendants
    // attach to that ancestor.
    int self = element;
    if (c.node_array()[node].is_accessible) {
      AccessibleNode n;
      n.key = {c.id(), node};
      n.item = {c.weak_from_this(), node};
      n.parent = element;
      n.role = c.accessible_role(node);
      // Break marks only steer line breaks: assistive technology never hears them.
      auto text = [&](AccessibleTextKind kind, std::optional<std::string>& out) {
        std::string value;
        // A text the component does not supply stays nullopt, which is distinct from an empty
        // string.
        if (c.accessible_text(node, kind, value)) out = strip_break_marks(value);
      };
      text(AccessibleTextKind::Label, n.label);
      text(AccessibleTextKind::Value, n.value);
      text(AccessibleTextKind::Checked, n.checked);
      text(AccessibleTextKind::Enabled, n.enabled);
      n.actions = c.supported_accessibility_actions(node);
      // The bounds stay unclipped; the clip only decides `offscreen`.
      n.bounds = rect;
      const ItemRect seen = intersect(clip, rect);
      n.offscreen = seen.width <= 0 || seen.height <= 0;
      self = static_cast<int>(snapshot.nodes.size());
      snapshot.nodes.push_back(std::move(n));
    } else if (item.kind() == ItemKind::KeyFocusArea && element >= 0) {
      // The focus area lends its state to the nearest accessible ancestor. This reference is valid
      // only until the next push_back, so it must not be used after the children are visited.
      AccessibleNode& owner = snapshot.nodes[static_cast<std::size_t>(element)];
      auto& area = item.as<KeyFocusAreaItem>();
      // The first area in tree order becomes the node's focus area, but focus in a later one still
      // marks the node focused.
      if (owner.focus_area.empty()) {
        owner.focus_area = {c.weak_from_this(), node};
        owner.focusable =
            area.enabled.get() && (area.focus_on_tab_navigation.get() || area.focus_on_click.get());
      }
      if (area.has_focus.get()) owner.focused = true;
    }
    c.visit_children(node, TraversalOrder::FirstToLast, [&](Component& cc, std::uint32_t n, ItemRef i) {
      add(cc, n, i, frame.x, frame.y, frame.clip, self);
      return VISIT_CONTINUE;
    });
  }
};

}  // namespace

bool AccessibleNode::same_content(const AccessibleNode& o) const {
  return key == o.key && parent == o.parent && role == o.role && label == o.label && value == o.value &&
         checked == o.checked && enabled == o.enabled && actions == o.actions && focusable == o.focusable &&
         focused == o.focused && offscreen == o.offscreen;
}

int AccessibilitySnapshot::index_of(const AccessibleKey& key) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].key == key) return static_cast<int>(i);
  return -1;
}

const AccessibleNode* AccessibilitySnapshot::find(const AccessibleKey& key) const {
  int i = index_of(key);
  return i < 0 ? nullptr : &nodes[static_cast<std::size_t>(i)];
}

// Direct children only, in tree order; -1 gives the top-level nodes.
std::vector<int> AccessibilitySnapshot::children_of(int parent) const {
  std::vector<int> out;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].parent == parent) out.push_back(static_cast<int>(i));
  return out;
}

// Searches from the end, so if several nodes are marked focused, a descendant wins over its
// ancestor.
int AccessibilitySnapshot::focused() const {
  for (std::size_t i = nodes.size(); i-- > 0;)
    if (nodes[i].focused) return static_cast<int>(i);
  return -1;
}

int AccessibilitySnapshot::node_at(float x, float y) const {
  // Later nodes are drawn above earlier ones and children come after their parents.
  for (std::size_t i = nodes.size(); i-- > 0;)
    if (!nodes[i].offscreen && contains(nodes[i].bounds, x, y)) return static_cast<int>(i);
  return -1;
}

// Compares position by position, so the same nodes in another order are unequal.
bool AccessibilitySnapshot::operator==(const AccessibilitySnapshot& other) const {
  if (nodes.size() != other.nodes.size()) return false;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (!nodes[i].same_content(other.nodes[i])) return false;
  return true;
}

AccessibilitySnapshot accessibility_snapshot(Window& window) {
  Walk walk;
  // A copy: the tree stays alive for the walk whatever the window does meanwhile.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  const std::shared_ptr<Component> root = window.component();
  if (!root) return {};
  {
    EvaluationScope untracked(nullptr);
    root->ensure_dynamic_children();
  }
  // Spans -1e9 to 1e9 both ways, so the walk starts practically unclipped and tighter clips come
  // from child_frame.
  const ItemRect everything{-1e9f, -1e9f, 2e9f, 2e9f};
  root->visit_children(-1, TraversalOrder::FirstToLast, [&](Component& c, std::uint32_t n, ItemRef i) {
    walk.add(c, n, i, 0, 0, everything, -1);
    return VISIT_CONTINUE;
  });
  // A member of a local is not moved implicitly on return; without std::move all nodes would be
  // copied.
  return std::move(walk.snapshot);
}

bool run_accessibility_action(Window& window, const AccessibleKey& key, AccessibilityAction action) {
  ItemWeak item;
  {
    EvaluationScope untracked(nullptr);
    if (!resolve(key, accessibility_snapshot(window), item)) return false;
  }
  return window.accessibility_action(item, action);
}

bool focus_accessible_node(Window& window, const AccessibleKey& key) {
  EvaluationScope untracked(nullptr);
  AccessibilitySnapshot snapshot = accessibility_snapshot(window);
  const AccessibleNode* node = snapshot.find(key);
  if (!node || !node->focusable) return false;
  window.set_focus(node->focus_area);
  // Change handlers run before the check, so the result is false if one of them moved the focus
  // elsewhere.
  flush_change_handlers();
  return window.focus_item() == node->focus_area;
}

// Reports the window's own structure first, then the nodes in the order of `after`, and focus
// last. A removed node shows up only as a Structure change of its parent, if that survives.
std::vector<AccessibilityChange> accessibility_changes(const AccessibilitySnapshot& before,
                                                       const AccessibilitySnapshot& after) {
  using Kind = AccessibilityChange::Kind;
  std::vector<AccessibilityChange> changes;
  // The set of children of a node (or of the window) changed: one structure change for the
  // nearest parent that still exists.
  auto child_keys = [](const AccessibilitySnapshot& s, int parent) {
    // Keys are compared because indices shift when nodes come or go. Their order counts, so
    // swapped siblings are a change too.
    std::vector<AccessibleKey> keys;
    for (int i : s.children_of(parent)) keys.push_back(s.nodes[static_cast<std::size_t>(i)].key);
    return keys;
  };
  if (child_keys(before, -1) != child_keys(after, -1)) changes.push_back({Kind::Structure, {}, {}, {}});
  for (std::size_t i = 0; i < after.nodes.size(); ++i) {
    const AccessibleNode& now = after.nodes[i];
    int was = before.index_of(now.key);
    // A new node has no old texts to compare; its parent's Structure change covers it. If A gains
    // a child C, only A is reported.
    if (was < 0) continue;
    const AccessibleNode& old = before.nodes[static_cast<std::size_t>(was)];
    if (child_keys(before, was) != child_keys(after, static_cast<int>(i)))
      changes.push_back({Kind::Structure, now.key, {}, {}});
    if (old.label != now.label) changes.push_back({Kind::Label, now.key, old.label, now.label});
    if (old.value != now.value) changes.push_back({Kind::Value, now.key, old.value, now.value});
    if (old.checked != now.checked) changes.push_back({Kind::Checked, now.key, old.checked, now.checked});
    if (old.enabled != now.enabled) changes.push_back({Kind::Enabled, now.key, old.enabled, now.enabled});
  }
  const int f0 = before.focused(), f1 = after.focused();
  const std::optional<AccessibleKey> k0 =
      f0 < 0 ? std::nullopt : std::optional(before.nodes[static_cast<std::size_t>(f0)].key);
  const std::optional<AccessibleKey> k1 =
      f1 < 0 ? std::nullopt : std::optional(after.nodes[static_cast<std::size_t>(f1)].key);
  // Focus that leaves every node is not reported, only its arrival at a different one.
  if (k1 && k0 != k1) changes.push_back({Kind::Focus, *k1, {}, {}});
  return changes;
}

AccessibilityWatch::AccessibilityWatch(Window& window, Handler changed)
    : window_(window), changed_(std::move(changed)) {
  // The first snapshot is taken under this handler's scope to record what it reads; without that,
  // no later change would trigger run().
  EvaluationScope scope(this);
  last_ = accessibility_snapshot(window_);
}

void AccessibilityWatch::run() {
  queued_ = false;
  // Old dependencies are dropped so that only what this walk reads can trigger the next run.
  clear_dependencies();
  AccessibilitySnapshot now = [&] {
    EvaluationScope scope(this);
    return accessibility_snapshot(window_);
  }();
  std::vector<AccessibilityChange> changes = accessibility_changes(last_, now);
  // Stored after the comparison but before the callback, so last() already gives the new snapshot
  // inside the handler. The callback runs outside the scope above, so that scope does not record
  // its reads.
  last_ = std::move(now);
  if (!changes.empty() && changed_) changed_(last_, changes);
}

}  // namespace qv::toolkit
