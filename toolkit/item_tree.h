#pragma once
// The item-tree model: a component is an instance with a static node table, an item table and
// one holder per dynamic node (conditional or repeated children). The toolkit walks, lays out,
// draws and exposes a component only through the operations of Component.

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/items.h"
#include "toolkit/model.h"
#include "toolkit/property.h"

namespace qv::toolkit {

class Component;
class WindowAdapter;

struct TreeNode {
  enum class Tag : std::uint8_t { Item = 0, DynamicTree = 1 };
  Tag tag = Tag::Item;
  std::uint8_t is_accessible = 0;
  std::uint32_t children_count = 0;
  std::uint32_t children_index = 0;
  std::uint32_t parent_index = 0;
  std::uint32_t item_array_index = 0;
  std::uint32_t dynamic_index = 0;

  static constexpr TreeNode item(bool accessible, std::uint32_t children_count, std::uint32_t children_index,
                                 std::uint32_t parent_index, std::uint32_t item_array_index) {
    return {Tag::Item,
            static_cast<std::uint8_t>(accessible),
            children_count,
            children_index,
            parent_index,
            item_array_index,
            0};
  }
  static constexpr TreeNode dynamic(std::uint32_t dynamic_index, std::uint32_t parent_index) {
    return {Tag::DynamicTree, 0, 0, 0, parent_index, 0, dynamic_index};
  }
  bool is_item() const { return tag == Tag::Item; }
};

// One entry of a component's item table: the item's kind and where it lives in the component.
struct TreeItemEntry {
  ItemKind kind;
  Item& (*get)(Component&);
};

// A member of a component as an item-table accessor: TreeItemEntry{kind, &item_of<C, &C::m>}.
template <class C, auto Member>
Item& item_of(Component& component) {
  return static_cast<C&>(component).*Member;
}

struct ItemRef {
  Item* item = nullptr;
  ItemKind kind() const { return item->kind(); }
  template <class T>
  T& as() const {
    return static_cast<T&>(*item);
  }
};

enum class Orientation : std::uint8_t { Horizontal = 0, Vertical = 1 };

struct LayoutConstraints {
  float max = FLT_MAX;
  float max_percent = 100;
  float min = 0;
  float min_percent = 0;
  float preferred = 0;
  float stretch = 0;

  static constexpr LayoutConstraints unconstrained() { return {}; }
  static constexpr LayoutConstraints stretchable() { return {FLT_MAX, 100, 0, 0, 0, 1}; }
  static constexpr LayoutConstraints fixed(float size) { return {size, 100, size, 0, size, 0}; }
  friend bool operator==(const LayoutConstraints&, const LayoutConstraints&) = default;
};

struct ItemRect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ItemRect&, const ItemRect&) = default;
};

// The overlap of two rectangles; empty (at the later corner) when they do not meet.
inline ItemRect intersect(const ItemRect& a, const ItemRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

// Where an item's children stand and what clips them: a clipping clip area, a scroll viewport
// (which also moves them by its offset) and a window cut the clip to the item.
struct ChildFrame {
  float x = 0, y = 0;
  ItemRect clip;
};
ChildFrame child_frame(ItemRef item, const ItemRect& rect, const ItemRect& clip);

enum class AccessibleRole : std::uint8_t {
  None = 0,
  Button = 1,
  Checkbox = 2,
  Combobox = 3,
  Image = 5,
  Text = 12,
  ListItem = 18,
};

enum class AccessibleTextKind : std::uint8_t { Checked = 1, Enabled = 4, Label = 12, Value = 17 };

enum class AccessibilityAction : std::uint8_t { Default = 0, Expand = 3 };
constexpr std::uint32_t action_bit(AccessibilityAction action) { return 1u << static_cast<unsigned>(action); }

enum class TraversalOrder : std::uint8_t { FirstToLast = 0, LastToFirst = 1 };

// The answer of a walk: CONTINUE, or the index at which the visitor stopped.
inline constexpr std::uint64_t VISIT_CONTINUE = std::numeric_limits<std::uint64_t>::max();
inline constexpr std::uint32_t NOT_REPEATED = std::numeric_limits<std::uint32_t>::max();

using ItemVisitor = std::function<std::uint64_t(Component&, std::uint32_t node, ItemRef)>;

struct IndexRange {
  std::uint32_t start = 0, end = 0;
  friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

// A reference to one item of a living component.
struct ItemWeak {
  std::weak_ptr<Component> component;
  std::uint32_t node = 0;
  bool empty() const { return component.expired(); }
  bool operator==(const ItemWeak& other) const {
    return node == other.node && !component.owner_before(other.component) &&
           !other.component.owner_before(component);
  }
};

// What every component of one window shares: the window adapter (made on first use) and the
// user interface's own globals, one instance of each type.
class WindowGlobals {
 public:
  using AdapterFactory = std::function<std::shared_ptr<WindowAdapter>()>;
  void set_adapter_factory(AdapterFactory factory) { factory_ = std::move(factory); }
  void set_adapter(std::shared_ptr<WindowAdapter> adapter) { adapter_ = std::move(adapter); }
  // With `create`, gets or makes the adapter (null when it cannot be made).
  std::shared_ptr<WindowAdapter> window_adapter(bool create);

  template <class G>
  std::shared_ptr<G> global() {
    auto& slot = globals_[std::type_index(typeid(G))];
    if (!slot) slot = std::make_shared<G>();
    return std::static_pointer_cast<G>(slot);
  }

 private:
  AdapterFactory factory_;
  std::shared_ptr<WindowAdapter> adapter_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> globals_;
};

// Marks a holder busy while it updates itself.
struct BusyGuard {
  bool& flag;
  explicit BusyGuard(bool& f) : flag(f) { flag = true; }
  ~BusyGuard() { flag = false; }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
};

// Counts the walks that are reading a holder.
struct ReadGuard {
  int& count;
  explicit ReadGuard(int& c) : count(c) { ++count; }
  ~ReadGuard() { --count; }
  ReadGuard(const ReadGuard&) = delete;
  ReadGuard& operator=(const ReadGuard&) = delete;
};

// The holder of one dynamic node.
class DynamicHolder {
 public:
  virtual ~DynamicHolder() = default;
  // Registers the holder as a dependency of the current evaluation.
  virtual IndexRange range() = 0;
  virtual std::shared_ptr<Component> instance_at(std::uint32_t index) = 0;
  virtual std::uint64_t visit(TraversalOrder order, const ItemVisitor& visitor) = 0;
  // Creates, updates or drops instances; true when an instance was created or dropped here or
  // below.
  virtual bool ensure() = 0;
  virtual void clear() = 0;
};

class Component : public std::enable_shared_from_this<Component> {
 public:
  Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // 0
  std::uint64_t visit_children(std::int64_t index, TraversalOrder order, const ItemVisitor& visitor);
  // 1
  ItemRef get_item_ref(std::uint32_t index);
  // 2
  IndexRange subtree_range(std::uint32_t dynamic_index);
  // 3
  void subtree(std::uint32_t dynamic_index, std::uint32_t instance, std::weak_ptr<Component>& slot);
  // 4
  virtual std::span<const TreeNode> node_array() const = 0;
  virtual std::span<const TreeItemEntry> item_array() const = 0;
  // 5: (parent component, node index of the dynamic node that holds this one); root: empty.
  void parent_node(ItemWeak& slot) const;
  // 6
  virtual bool embed_tree(const std::shared_ptr<Component>& parent, std::uint32_t node);
  // 7
  virtual std::uint32_t index_in_repeater() const { return NOT_REPEATED; }
  // 8
  virtual LayoutConstraints layout_constraints(Orientation orientation);
  // 9
  virtual bool ensure_dynamic_children();
  // 10
  virtual ItemRect item_geometry(std::uint32_t index);
  // 11
  virtual AccessibleRole accessible_role(std::uint32_t index) const;
  // 12
  virtual bool accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result);
  // 13
  virtual void accessibility_action(std::uint32_t index, AccessibilityAction action);
  // 14
  virtual std::uint32_t supported_accessibility_actions(std::uint32_t index) const;
  // 15
  virtual bool element_info(std::uint32_t index, std::string& result);
  // 16
  void window_of_tree(bool create, std::shared_ptr<WindowAdapter>& slot);
  // 17 and 18 are the destructor and the release of the shared block.

  // The holder of a dynamic index (an inline sub-component's range forwards to its holders);
  // the default has none.
  virtual std::uint32_t dynamic_count() const { return 0; }
  virtual DynamicHolder* dynamic_holder(std::uint32_t dynamic_index);

  // Initialisation: the shared globals and the parent link come first, the self reference and
  // the initialised flag last.
  void set_globals(std::shared_ptr<WindowGlobals> globals) { globals_ = std::move(globals); }
  void set_parent(const std::shared_ptr<Component>& parent, std::uint32_t parent_node) {
    parent_ = parent;
    parent_node_ = parent_node;
  }
  void mark_initialised() { initialised_ = true; }
  bool initialised() const { return initialised_; }
  // A strong reference to this component; a programming error before initialisation.
  std::shared_ptr<Component> self_rc();
  std::shared_ptr<Component> parent() const { return parent_.lock(); }
  const std::shared_ptr<WindowGlobals>& globals() const { return globals_; }
  std::uint64_t id() const { return id_; }

 private:
  std::shared_ptr<WindowGlobals> globals_;
  std::weak_ptr<Component> parent_;
  std::uint32_t parent_node_ = 0;
  bool initialised_ = false;
  std::uint64_t id_;
};

// Makes a component: creates the shared block, then `init` sets globals, parent, values and
// bindings; the self reference and initialised flag come last.
template <class C, class Init>
std::shared_ptr<C> make_component(std::shared_ptr<WindowGlobals> globals, Init&& init) {
  auto component = std::make_shared<C>();
  component->set_globals(std::move(globals));
  init(*component);
  component->mark_initialised();
  return component;
}

// At most one child instance, present while the condition holds.
template <class Child>
class ConditionalChild final : public DynamicHolder {
 public:
  Property<bool> condition{false};

  // Makes and initialises the child (globals, parent link, its values and bindings).
  void set_factory(std::function<std::shared_ptr<Child>()> factory) { factory_ = std::move(factory); }
  const std::shared_ptr<Child>& instance() const { return instance_; }

  IndexRange range() override {
    tracker_.track();
    return instance_ ? IndexRange{0, 1} : IndexRange{0, 0};
  }
  std::shared_ptr<Component> instance_at(std::uint32_t index) override {
    return index == 0 ? std::shared_ptr<Component>(instance_) : nullptr;
  }
  std::uint64_t visit(TraversalOrder order, const ItemVisitor& visitor) override {
    (void)condition.get();
    tracker_.track();
    if (!instance_) return VISIT_CONTINUE;
    ReadGuard guard{reading_};
    std::shared_ptr<Child> keep = instance_;
    return keep->visit_children(-1, order, visitor) == VISIT_CONTINUE ? VISIT_CONTINUE : 0;
  }
  bool ensure() override {
    if (busy_ || reading_ > 0) fatal("a holder was changed while it was being read");
    BusyGuard busy{busy_};
    bool wanted = [&] {
      EvaluationScope untracked(nullptr);
      return condition.get();
    }();
    if (wanted && !instance_) {
      if (!factory_) fatal("a conditional child has no factory");
      instance_ = factory_();
      tracker_.notify();
      instance_->ensure_dynamic_children();
      return true;
    }
    if (wanted) return instance_->ensure_dynamic_children();
    if (instance_) {
      auto dropped = std::move(instance_);
      instance_.reset();
      tracker_.notify();
      dropped.reset();
      return true;
    }
    return false;
  }
  void clear() override {
    if (instance_) {
      instance_.reset();
      tracker_.notify();
    }
  }

 private:
  std::function<std::shared_ptr<Child>()> factory_;
  std::shared_ptr<Child> instance_;
  Source tracker_;
  bool busy_ = false;
  int reading_ = 0;
};

// The base of a component that a repeated holder makes: its index and its row's data.
template <class Data>
class RepeatedComponent : public Component {
 public:
  Property<int> index{0};
  Property<Data> model_data;
  std::uint32_t index_in_repeater() const override {
    return static_cast<std::uint32_t>(index.get_untracked());
  }
};

// One instance per model row.
template <class Child, class Data>
class RepeatedChildren final : public DynamicHolder, public ModelPeer {
 public:
  Property<ModelRc<Data>> model;
  std::uint32_t offset = 0;

  RepeatedChildren() = default;
  ~RepeatedChildren() override {
    if (current_) current_->notify().detach(this);
  }
  void set_factory(std::function<std::shared_ptr<Child>()> factory) { factory_ = std::move(factory); }

  std::size_t entry_count() const { return entries_.size(); }
  std::shared_ptr<Child> instance(std::size_t entry) const {
    return entry < entries_.size() ? entries_[entry].instance : nullptr;
  }

  IndexRange range() override {
    (void)model.get();
    tracker_.track();
    return {offset, offset + static_cast<std::uint32_t>(entries_.size())};
  }
  std::shared_ptr<Component> instance_at(std::uint32_t index) override {
    if (index < offset || index - offset >= entries_.size()) return nullptr;
    return entries_[index - offset].instance;
  }
  std::uint64_t visit(TraversalOrder order, const ItemVisitor& visitor) override {
    (void)model.get();
    tracker_.track();
    ReadGuard guard{reading_};
    const std::size_t n = entries_.size();
    for (std::size_t k = 0; k < n; ++k) {
      std::size_t i = order == TraversalOrder::FirstToLast ? k : n - 1 - k;
      if (i >= entries_.size() || !entries_[i].instance) continue;
      if (entries_[i].instance->visit_children(-1, order, visitor) != VISIT_CONTINUE) return i;
    }
    return VISIT_CONTINUE;
  }
  bool ensure() override {
    if (busy_ || reading_ > 0) fatal("a holder was changed while it was being read");
    BusyGuard busy{busy_};
    EvaluationScope untracked(nullptr);
    bool changed = dropped_;
    dropped_ = false;
    ModelRc<Data> now = model.get();
    if (now != current_) {
      if (current_) current_->notify().detach(this);
      current_ = now;
      if (current_) current_->notify().attach(this);
      if (!entries_.empty()) changed = true;
      entries_.clear();
      needs_update_ = true;
    }
    if (needs_update_) {
      needs_update_ = false;
      std::size_t count = current_ ? current_->row_count() : 0;
      if (count < entries_.size()) changed = true;
      entries_.resize(count);
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (!entry.needs_update) continue;
        if (!entry.instance) {
          if (!factory_) fatal("a repeated child has no factory");
          entry.instance = factory_();
          changed = true;
        }
        entry.instance->index.set(static_cast<int>(offset + i));
        std::optional<Data> row = current_ ? current_->row_data(i) : std::nullopt;
        entry.instance->model_data.set(row ? std::move(*row) : Data{});
        entry.instance->ensure_dynamic_children();
        entry.needs_update = false;
      }
    }
    for (Entry& entry : entries_)
      if (entry.instance && entry.instance->ensure_dynamic_children()) changed = true;
    if (changed) tracker_.notify();
    return changed;
  }
  void clear() override {
    entries_.clear();
    tracker_.notify();
  }

  // ModelPeer
  void row_changed(std::size_t row) override {
    if (reading_ > 0) fatal("a holder was changed while it was being read");
    if (row < entries_.size()) entries_[row].needs_update = true;
    dirty();
  }
  void rows_added(std::size_t first, std::size_t count) override {
    if (reading_ > 0) fatal("a holder was changed while it was being read");
    if (first > entries_.size()) first = entries_.size();
    entries_.insert(entries_.begin() + first, count, Entry{});
    for (std::size_t i = first; i < entries_.size(); ++i) entries_[i].needs_update = true;
    dirty();
  }
  void rows_removed(std::size_t first, std::size_t count) override {
    if (reading_ > 0) fatal("a holder was changed while it was being read");
    if (first < entries_.size()) {
      std::size_t last = std::min(entries_.size(), first + count);
      entries_.erase(entries_.begin() + first, entries_.begin() + last);
      dropped_ = dropped_ || last > first;
      for (std::size_t i = first; i < entries_.size(); ++i) entries_[i].needs_update = true;
    }
    dirty();
  }
  void reset() override {
    if (reading_ > 0) fatal("a holder was changed while it was being read");
    dropped_ = dropped_ || !entries_.empty();
    entries_.clear();
    dirty();
  }

 private:
  struct Entry {
    bool needs_update = true;
    std::shared_ptr<Child> instance;
  };
  void dirty() {
    needs_update_ = true;
    tracker_.notify();
  }

  std::function<std::shared_ptr<Child>()> factory_;
  std::vector<Entry> entries_;
  ModelRc<Data> current_;
  bool needs_update_ = true;
  bool dropped_ = false;
  Source tracker_;
  bool busy_ = false;
  int reading_ = 0;
};

// A weak handle of a component that another thread may carry; it resolves only on the thread
// that made it, and is empty there once the component is gone.
template <class C>
class ThreadBoundWeak {
 public:
  ThreadBoundWeak() = default;
  explicit ThreadBoundWeak(const std::shared_ptr<C>& component)
      : component_(component), thread_(std::this_thread::get_id()) {}
  std::shared_ptr<C> upgrade() const {
    if (std::this_thread::get_id() != thread_) return nullptr;
    return component_.lock();
  }
  std::thread::id thread() const { return thread_; }

 private:
  std::weak_ptr<C> component_;
  std::thread::id thread_;
};

// Walks the item tree: calls `visit` for every item of `component` and, through dynamic nodes,
// of its child components, depth first and first to last; `visit` answers whether to enter the
// item's children.
void walk_items(Component& component, const std::function<bool(Component&, std::uint32_t, ItemRef)>& visit);

}  // namespace qv::toolkit
