/*
 * Keeps the current tooltip request in properties and mirrors it to the native callbacks, which
 * run after the state and its time stamp are set.
 */
#include "ui/tooltips.h"

#include "toolkit/animation.h"

namespace qv::ui {

std::int64_t tooltip_now() { return toolkit::animation_clock().start_time(); }

void Tooltips::publish(const toolkit::SharedString& request_text, const toolkit::ItemRect& anchor) {
  text.set(request_text);
  anchor_x.set(anchor.x);
  anchor_y.set(anchor.y);
  anchor_width.set(anchor.width);
  anchor_height.set(anchor.height);
  shown.set(true);
  touched_at.set(tooltip_now());
  show_tooltip.call(request_text, anchor.x, anchor.y, anchor.width, anchor.height);
}

void Tooltips::hide() {
  // A repeated hide stops here, so hidden_at keeps the first time.
  if (!shown.get_untracked()) return;
  shown.set(false);
  hidden_at.set(tooltip_now());
  hide_tooltip.call();
}

}  // namespace qv::ui
