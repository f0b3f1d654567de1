/*
 * Drives a Window with no platform behind it: callers inject pointer and key events, ask for
 * frames and read them from a canvas the adapter owns. A redraw request only raises a flag, which
 * the next render_frame lowers. Pop-ups are further adapters of this class, held weakly, so the
 * caller must keep the pointer show_popup returns for the pop-up to stay open.
 */
#include "toolkit/headless_window.h"

namespace qv::toolkit {

HeadlessWindowAdapter::HeadlessWindowAdapter(float width, float height, float scale_factor,
                                             FontCollection& fonts)
    : window_(fonts) {
  window_.set_scale_factor(scale_factor);
  window_.set_size(width, height);
  window_.set_redraw_request([this] { redraw_requested_ = true; });
}

Status HeadlessWindowAdapter::show() {
  visible_ = true;
  return {};
}

Status HeadlessWindowAdapter::hide() {
  visible_ = false;
  return {};
}

void HeadlessWindowAdapter::set_component(std::shared_ptr<Component> root) {
  // Read before the component changes and applied again after it, so a window with a positive size
  // keeps that size.
  float w = window_.width(), h = window_.height();
  window_.set_component(std::move(root));
  if (w > 0 && h > 0) window_.set_size(w, h);
  redraw_requested_ = true;
}

const Canvas& HeadlessWindowAdapter::render_frame(DisplayList* list) {
  // Lowered before painting, so that a request raised while the frame is painted survives for the
  // next one.
  redraw_requested_ = false;
  last_repaint_ = window_.render(canvas_, list);
  return canvas_;
}

std::shared_ptr<WindowAdapter> HeadlessWindowAdapter::show_popup(std::shared_ptr<Component> root,
                                                                 const ItemRect& rect) {
  auto popup = std::make_shared<HeadlessWindowAdapter>(rect.width, rect.height, window_.scale_factor());
  popup->set_component(std::move(root));
  popup->set_size(rect.width, rect.height);
  (void)popup->show();
  popups_.push_back({popup, rect, {}});
  return popup;
}

void HeadlessWindowAdapter::set_size(float width, float height) {
  // The window takes its size first, so that the place functions answer for the new one. Without
  // an answer a pop-up keeps its old rectangle.
  window_.set_size(width, height);
  for (OpenPopup& p : popups_) {
    if (!p.place || p.adapter.expired()) continue;
    if (const std::optional<ItemRect> rect = p.place()) {
      p.rect = *rect;
      p.adapter.lock()->set_size(rect->width, rect->height);
    }
  }
}

void HeadlessWindowAdapter::keep_popup_at(const std::shared_ptr<WindowAdapter>& popup,
                                          std::function<std::optional<ItemRect>()> place) {
  for (OpenPopup& p : popups_) {
    if (p.adapter.lock() == popup) {
      p.place = std::move(place);
      return;
    }
  }
}

std::vector<HeadlessWindowAdapter::Popup> HeadlessWindowAdapter::popups() {
  std::erase_if(popups_, [](const OpenPopup& p) { return p.adapter.expired(); });
  std::vector<Popup> out;
  for (const OpenPopup& p : popups_)
    if (auto adapter = p.adapter.lock()) out.push_back({adapter, p.rect});
  return out;
}

Canvas HeadlessWindowAdapter::composed_frame() {
  // A copy, so the pop-ups never get into this window's own canvas.
  Canvas out = render_frame();
  for (Popup& p : popups()) {
    const Canvas& c = p.adapter->render_frame();
    RasterImage picture{
        c.width(), c.height(),
        std::vector<std::uint32_t>(c.pixels(), c.pixels() + std::ptrdiff_t{c.width()} * c.height())};
    const float s = window_.scale_factor();
    // Only the position is scaled, the canvas size being in pixels already: at scale 2 a pop-up at
    // 10, 20 lands on pixel 20, 40.
    out.draw_image(picture, {p.rect.x * s, p.rect.y * s, c.width() * 1.0f, c.height() * 1.0f},
                   Color::argb(0));
  }
  return out;
}

void HeadlessWindowAdapter::move_pointer(float x, float y) {
  window_.dispatch_pointer({PointerEvent::Kind::Move, x, y});
}

void HeadlessWindowAdapter::click(float x, float y) {
  window_.dispatch_pointer({PointerEvent::Kind::Move, x, y});
  window_.dispatch_pointer({PointerEvent::Kind::Press, x, y, PointerButton::Left});
  window_.dispatch_pointer({PointerEvent::Kind::Release, x, y, PointerButton::Left});
}

void HeadlessWindowAdapter::leave() { window_.dispatch_pointer({PointerEvent::Kind::Leave}); }

void HeadlessWindowAdapter::wheel(float x, float y, float dy) {
  PointerEvent e{PointerEvent::Kind::Wheel, x, y};
  e.wheel_dy = dy;
  window_.dispatch_pointer(e);
}

bool HeadlessWindowAdapter::key(const std::string& text, KeyboardModifiers modifiers) {
  KeyEvent press{KeyEvent::Kind::Press, text, modifiers};
  // The answer is that of the press alone; the release is sent whether or not the press was taken.
  bool taken = window_.dispatch_key(press);
  KeyEvent release{KeyEvent::Kind::Release, text, modifiers};
  window_.dispatch_key(release);
  return taken;
}

}  // namespace qv::toolkit
