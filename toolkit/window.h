#pragma once
// A toolkit window: the root component, its size and scale factor, painting, pointer and key
// input with hover tracking and keyboard focus, and the close request. A window adapter (the
// platform's side: Win32 or headless) owns one and feeds it.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/error.h"
#include "toolkit/canvas.h"
#include "toolkit/input_event.h"
#include "toolkit/item_tree.h"
#include "toolkit/renderer.h"

namespace qv::toolkit {

class Window {
 public:
  explicit Window(FontCollection& fonts = default_fonts());
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void set_component(std::shared_ptr<Component> root);
  const std::shared_ptr<Component>& component() const { return root_; }

  // Logical size; the root's window item follows it.
  void set_size(float width, float height);
  float width() const { return width_; }
  float height() const { return height_; }
  void set_scale_factor(float scale);
  float scale_factor() const { return scale_; }
  // The scale factor as a dependency of the binding that reads it (it changes with the monitor).
  float tracked_scale_factor() const { return scale_property_.get(); }
  int physical_width() const;
  int physical_height() const;
  // The root's constraints (the platform window's minimum and preferred size).
  LayoutConstraints constraints(Orientation orientation);

  // Paints what changed into the canvas (resized to the physical size); answers the repainted
  // physical rectangles.
  std::vector<IntRect> render(Canvas& canvas, DisplayList* list = nullptr);
  bool needs_redraw() const { return renderer_.needs_frame(); }
  // Called when something drawn changed (the adapter schedules a paint).
  void set_redraw_request(std::function<void()> request);
  Renderer& renderer() { return renderer_; }

  // Input, in logical window coordinates.
  void dispatch_pointer(const PointerEvent& event);
  // Answers whether an item took the key (Tab navigation counts as taken).
  bool dispatch_key(const KeyEvent& event);
  // A key press that no focused item took and that is not Tab navigation: the window's own
  // keys (a dialog's Escape).
  Callback<EventResult(const KeyEvent&)> key_not_taken;

  void set_focus(const ItemWeak& item, FocusReason reason = FocusReason::Programmatic);
  void clear_focus(FocusReason reason = FocusReason::Programmatic);
  ItemWeak focus_item() const { return focus_; }
  bool focus_next();
  bool focus_previous();
  // Moves the scroll views around an item as little as needed to show it (focus does this).
  void scroll_into_view(const ItemWeak& item);

  // Answers false when the close request handler refuses.
  Callback<bool()> close_requested;
  bool request_close();

  // Items hit at a point, topmost first (tests, accessibility).
  struct Hit {
    ItemWeak item;
    ItemKind kind;
    ItemRect rect;  // window coordinates
  };
  std::vector<Hit> items_at(float x, float y);
  // The window rectangle of an item.
  std::optional<ItemRect> item_rect(const ItemWeak& item);

  // What assistive technology sees: the nodes marked accessible, in tree order, each with its
  // nearest accessible ancestor (-1 for none), role, texts and actions.
  struct AccessibleElement {
    ItemWeak item;
    int parent = -1;
    AccessibleRole role = AccessibleRole::None;
    ItemRect rect;
    std::optional<std::string> label, value, checked, enabled;
    std::uint32_t actions = 0;
  };
  std::vector<AccessibleElement> accessible_elements();
  // Runs an action of an element if it supports it; answers whether it did.
  bool accessibility_action(const ItemWeak& item, AccessibilityAction action);

 private:
  struct Flat {
    std::weak_ptr<Component> component;
    std::uint32_t node;
    Item* item;
    ItemRect rect;
    ItemRect clip;
    int parent;
  };
  // `ensure`: bring the dynamic children up to date first (not while they are being updated).
  std::vector<Flat> flatten(bool ensure = true);
  void set_hover(const std::vector<Flat>& flat, float x, float y);
  static bool resolve(const ItemWeak& weak, std::shared_ptr<Component>& component, Item*& item);
  std::vector<ItemWeak> focus_chain();

  std::shared_ptr<Component> root_;
  Renderer renderer_;
  float width_ = 0, height_ = 0, scale_ = 1;
  Property<float> scale_property_{1.0f};
  ItemWeak focus_;
  std::vector<ItemWeak> hovered_;
  ItemWeak grab_;
};

// The platform window around a toolkit window.
class WindowAdapter {
 public:
  virtual ~WindowAdapter() = default;
  virtual Window& window() = 0;
  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual void request_redraw() = 0;
  // Logical size.
  virtual void set_size(float width, float height) = 0;
  // Shows `root` (a component whose node 0 is a window item) in a pop-up window of this window,
  // over `rect` in this window's logical coordinates; the pop-up closes when its adapter is
  // dropped. Null when this adapter makes no pop-ups.
  virtual std::shared_ptr<WindowAdapter> show_popup(std::shared_ptr<Component> root, const ItemRect& rect);
  // Keeps an open pop-up of this window over the rectangle `place` answers (this window's
  // logical coordinates), asked again whenever this window moves or changes its size; no answer
  // leaves the pop-up where it is.
  virtual void keep_popup_at(const std::shared_ptr<WindowAdapter>& popup,
                             std::function<std::optional<ItemRect>()> place);
  // A pop-up's: the platform closed it (another window took the activation). The handler must
  // not drop the adapter before the current event has been handled.
  Callback<void()> dismissed;
};

// The scale factor from RAMDISK_SCALE_FACTOR when it holds a finite number above 0.
std::optional<float> scale_factor_from_environment();

}  // namespace qv::toolkit
