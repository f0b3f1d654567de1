#pragma once
// What assistive technology sees of a window: the nodes of the live item tree that are marked
// accessible, in tree order, with their roles, texts, bounds and actions. Nodes of absent
// children are simply not there. A platform bridge (UI Automation) serves this model; the
// watch tells it when texts, focus or the set of nodes changed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/item_tree.h"
#include "toolkit/window.h"

namespace qv::toolkit {

// Names one node across snapshots: the component's id and the node index.
struct AccessibleKey {
  std::uint64_t component = 0;
  std::uint32_t node = 0;
  friend bool operator==(const AccessibleKey&, const AccessibleKey&) = default;
};

struct AccessibleNode {
  AccessibleKey key;
  ItemWeak item;
  int parent = -1;  // index of the nearest accessible ancestor; -1: the window itself
  AccessibleRole role = AccessibleRole::None;
  std::optional<std::string> label, value, checked, enabled;
  std::uint32_t actions = 0;
  ItemRect bounds;         // logical window coordinates
  bool offscreen = false;  // clipped away by an ancestor (a scrolled page, the window's edge)
  ItemWeak focus_area;     // the key focus area that belongs to this node, if any
  bool focusable = false;  // that area takes focus now
  bool focused = false;

  bool is_enabled() const { return !enabled || *enabled != "false"; }
  bool is_checked() const { return checked && *checked == "true"; }
  bool supports(AccessibilityAction action) const { return (actions & action_bit(action)) != 0; }
  // Everything but the bounds, which follow layout and are not watched.
  bool same_content(const AccessibleNode& other) const;
};

struct AccessibilitySnapshot {
  std::vector<AccessibleNode> nodes;

  int index_of(const AccessibleKey& key) const;
  const AccessibleNode* find(const AccessibleKey& key) const;
  std::vector<int> children_of(int parent) const;
  int focused() const;
  // The innermost node whose bounds hold the point (logical window coordinates); -1: none.
  int node_at(float x, float y) const;
  bool operator==(const AccessibilitySnapshot& other) const;
};

// Walks the window's root as it is now. Reads of texts, conditions, models and focus are
// recorded as dependencies of the current evaluation (if any); geometry is not.
AccessibilitySnapshot accessibility_snapshot(Window& window);

// Runs an action on a node of the current tree; false when the node is gone or does not
// support the action.
bool run_accessibility_action(Window& window, const AccessibleKey& key, AccessibilityAction action);
// Gives keyboard focus to the node's key focus area; false when it has none that takes focus.
bool focus_accessible_node(Window& window, const AccessibleKey& key);

// What changed between two snapshots, in the order a bridge reports it.
struct AccessibilityChange {
  enum class Kind { Structure, Label, Value, Checked, Enabled, Focus };
  Kind kind;
  AccessibleKey key;  // Structure: the node whose children changed ({} for the window)
  std::optional<std::string> before, after;
};
std::vector<AccessibilityChange> accessibility_changes(const AccessibilitySnapshot& before,
                                                       const AccessibilitySnapshot& after);

// Follows the window's accessible tree: after each turn of the event loop in which something
// it read changed, it takes a new snapshot and hands the changes to `changed`.
class AccessibilityWatch final : public ChangeHandlerBase {
 public:
  using Handler = std::function<void(const AccessibilitySnapshot&, const std::vector<AccessibilityChange>&)>;
  AccessibilityWatch(Window& window, Handler changed);
  void run() override;
  const AccessibilitySnapshot& last() const { return last_; }
  // Something it read changed and the changes were not reported yet.
  bool pending() const { return queued_; }

 private:
  Window& window_;
  Handler changed_;
  AccessibilitySnapshot last_;
};

}  // namespace qv::toolkit
