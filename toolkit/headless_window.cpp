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
  float w = window_.width(), h = window_.height();
  window_.set_component(std::move(root));
  if (w > 0 && h > 0) window_.set_size(w, h);
  redraw_requested_ = true;
}

const Canvas& HeadlessWindowAdapter::render_frame(DisplayList* list) {
  redraw_requested_ = false;
  last_repaint_ = window_.render(canvas_, list);
  return canvas_;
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
  bool taken = window_.dispatch_key(press);
  KeyEvent release{KeyEvent::Kind::Release, text, modifiers};
  window_.dispatch_key(release);
  return taken;
}

}  // namespace qv::toolkit
