#pragma once
// The headless window adapter: a fixed size and scale factor, frames painted on request into
// a canvas, input injected by the caller. For tests and the snapshot tool.

#include <memory>
#include <utility>
#include <vector>

#include "toolkit/window.h"

namespace qv::toolkit {

class HeadlessWindowAdapter final : public WindowAdapter {
 public:
  HeadlessWindowAdapter(float width, float height, float scale_factor = 1,
                        FontCollection& fonts = default_fonts());
  Window& window() override { return window_; }
  Status show() override;
  Status hide() override;
  void request_redraw() override { redraw_requested_ = true; }
  // Also places the kept pop-ups anew.
  void set_size(float width, float height) override;
  std::shared_ptr<WindowAdapter> show_popup(std::shared_ptr<Component> root, const ItemRect& rect) override;
  void keep_popup_at(const std::shared_ptr<WindowAdapter>& popup,
                     std::function<std::optional<ItemRect>()> place) override;
  struct Popup {
    std::shared_ptr<HeadlessWindowAdapter> adapter;
    ItemRect rect;  // in this window
  };
  // The pop-ups still open, oldest first.
  std::vector<Popup> popups();
  // This window's frame with the open pop-ups drawn over it.
  Canvas composed_frame();
  bool visible() const { return visible_; }
  bool redraw_requested() const { return redraw_requested_; }

  void set_component(std::shared_ptr<Component> root);
  // Paints what changed since the last frame.
  const Canvas& render_frame(DisplayList* list = nullptr);
  const std::vector<IntRect>& last_repaint() const { return last_repaint_; }
  const Canvas& canvas() const { return canvas_; }

  void move_pointer(float x, float y);
  void click(float x, float y);
  void leave();
  void wheel(float x, float y, float dy);
  bool key(const std::string& text, KeyboardModifiers modifiers = {});

 private:
  Window window_;
  Canvas canvas_;
  std::vector<IntRect> last_repaint_;
  bool visible_ = false;
  bool redraw_requested_ = true;
  struct OpenPopup {
    std::weak_ptr<HeadlessWindowAdapter> adapter;
    ItemRect rect;
    std::function<std::optional<ItemRect>()> place;
  };
  std::vector<OpenPopup> popups_;
};

}  // namespace qv::toolkit
