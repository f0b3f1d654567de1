/*
 * Walks a component's static node table and gives the default answers for the operations a
 * component may override. Item nodes are handed to a visitor, while dynamic nodes pass the walk to
 * their holder, which carries it into the child instances. The walk covers one level at a time, so
 * a visitor that wants depth calls visit_children again, as walk_items does. Bad indices and
 * missing holders end in fatal instead of an error result.
 */
#include "toolkit/item_tree.h"

#include <atomic>

#include "common/fill.h"

namespace qv::toolkit {

namespace {
// Relaxed order is enough for this counter because ids only have to differ; they publish no other
// data.
std::atomic<std::uint64_t> next_component_id{1};
}

std::shared_ptr<WindowAdapter> WindowGlobals::window_adapter(bool create) {
  // A factory that returns null leaves adapter_ empty, so the next call with create tries again.
  if (!adapter_ && create && factory_) adapter_ = factory_();
  return adapter_;
}

Component::Component() : id_(next_component_id.fetch_add(1, std::memory_order_relaxed)) {}

std::uint64_t Component::visit_children(std::int64_t index, TraversalOrder order,
                                        const ItemVisitor& visitor) {
  // Holds the component for the whole walk, since a visitor may drop the last outside reference.
  // self_rc also makes a walk before initialisation fatal.
  std::shared_ptr<Component> keep = self_rc();
  std::span<const TreeNode> nodes = node_array();
  // A negative index keeps these values and visits just node 0, the root.
  std::uint32_t first = 0, count = 1;
  if (index >= 0) {
    if (static_cast<std::size_t>(index) >= nodes.size()) fatal(fill("invalid node index {}", index));
    const TreeNode& node = nodes[static_cast<std::size_t>(index)];
    if (!node.is_item()) return VISIT_CONTINUE;
    first = node.children_index;
    count = node.children_count;
  }
  for (std::uint32_t k = 0; k < count; ++k) {
    // With first 4 and count 3, the order is 4, 5, 6 forwards and 6, 5, 4 backwards.
    std::uint32_t i = order == TraversalOrder::FirstToLast ? first + k : first + count - 1 - k;
    const TreeNode& child = nodes[i];
    if (child.is_item()) {
      if (visitor(*this, i, get_item_ref(i)) != VISIT_CONTINUE) return i;
    } else {
      DynamicHolder* holder = dynamic_holder(child.dynamic_index);
      if (!holder) fatal(fill("invalid dyn_index {}", child.dynamic_index));
      // The holder's own stop value is dropped; the caller gets the index of the dynamic node in
      // this table.
      if (holder->visit(order, visitor) != VISIT_CONTINUE) return i;
    }
  }
  return VISIT_CONTINUE;
}

ItemRef Component::get_item_ref(std::uint32_t index) {
  std::span<const TreeNode> nodes = node_array();
  if (index >= nodes.size()) fatal(fill("invalid node index {}", index));
  const TreeNode& node = nodes[index];
  if (!node.is_item()) fatal("get_item_ref called on dynamic tree");
  std::span<const TreeItemEntry> items = item_array();
  if (node.item_array_index >= items.size()) fatal(fill("invalid item index {}", node.item_array_index));
  return ItemRef{&items[node.item_array_index].get(*this)};
}

DynamicHolder* Component::dynamic_holder(std::uint32_t dynamic_index) {
  fatal(fill("invalid dyn_index {}", dynamic_index));
}

IndexRange Component::subtree_range(std::uint32_t dynamic_index) {
  DynamicHolder* holder = dynamic_holder(dynamic_index);
  if (!holder) fatal(fill("invalid dyn_index {}", dynamic_index));
  return holder->range();
}

void Component::subtree(std::uint32_t dynamic_index, std::uint32_t instance, std::weak_ptr<Component>& slot) {
  DynamicHolder* holder = dynamic_holder(dynamic_index);
  if (!holder) fatal(fill("invalid dyn_index {}", dynamic_index));
  // An instance out of range leaves slot as it was, so callers should pass an empty one.
  if (auto child = holder->instance_at(instance)) slot = child;
}

void Component::parent_node(ItemWeak& slot) const {
  if (auto parent = parent_.lock()) slot = ItemWeak{parent, parent_node_};
}

bool Component::embed_tree(const std::shared_ptr<Component>&, std::uint32_t) {
  if (!parent_.expired()) fatal("embedding a component is not supported");
  return false;
}

LayoutConstraints Component::layout_constraints(Orientation) { return {}; }

bool Component::ensure_dynamic_children() {
  bool changed = false;
  for (std::uint32_t i = 0, n = dynamic_count(); i < n; ++i) {
    DynamicHolder* holder = dynamic_holder(i);
    if (!holder) fatal(fill("invalid dyn_index {}", i));
    // Every holder must be updated, so the loop goes on after the first change.
    if (holder->ensure()) changed = true;
  }
  return changed;
}

ItemRect Component::item_geometry(std::uint32_t) { return {}; }

ChildFrame child_frame(ItemRef item, const ItemRect& rect, const ItemRect& clip) {
  ChildFrame f{rect.x, rect.y, clip};
  switch (item.kind()) {
    case ItemKind::ClipArea:
      if (item.as<ClipAreaItem>().clip.get()) f.clip = intersect(clip, rect);
      break;
    case ItemKind::ScrollViewport:
      f.clip = intersect(clip, rect);
      // The offset moves the children but not the clip: rect.x 10 with viewport_x -30 puts them at
      // -20, while the clip still starts at 10 or further right.
      f.x += item.as<ScrollViewportItem>().viewport_x.get();
      f.y += item.as<ScrollViewportItem>().viewport_y.get();
      break;
    case ItemKind::Window:
      f.clip = intersect(clip, rect);
      break;
    default:
      break;
  }
  return f;
}
AccessibleRole Component::accessible_role(std::uint32_t) const { return AccessibleRole::None; }
bool Component::accessible_text(std::uint32_t, AccessibleTextKind, std::string&) { return false; }
void Component::accessibility_action(std::uint32_t, AccessibilityAction) {}
std::uint32_t Component::supported_accessibility_actions(std::uint32_t) const { return 0; }
bool Component::element_info(std::uint32_t, std::string&) { return false; }

void Component::window_of_tree(bool create, std::shared_ptr<WindowAdapter>& slot) {
  slot = globals_ ? globals_->window_adapter(create) : nullptr;
}

std::shared_ptr<Component> Component::self_rc() {
  // make_component sets the flag after init has run, so init itself must not call this or start a
  // walk.
  if (!initialised_) fatal("a component's self reference was used before its initialisation");
  std::shared_ptr<Component> self = weak_from_this().lock();
  if (!self) fatal("a component's self reference was used after it was gone");
  return self;
}

void walk_items(Component& component, const std::function<bool(Component&, std::uint32_t, ItemRef)>& visit) {
  std::function<std::uint64_t(Component&, std::uint32_t, ItemRef)> visitor;
  // Captures itself by reference to recurse, which holds because the walk ends before this
  // function returns. It passes c, not component, as node indexes the table of the component that
  // owns the item. A false from visit skips only that item's children; siblings still follow.
  visitor = [&](Component& c, std::uint32_t node, ItemRef item) -> std::uint64_t {
    if (visit(c, node, item)) c.visit_children(node, TraversalOrder::FirstToLast, visitor);
    return VISIT_CONTINUE;
  };
  component.visit_children(-1, TraversalOrder::FirstToLast, visitor);
}

}  // namespace qv::toolkit
