#pragma once
// The window's one tooltip: what is asked for, where, and since when; the native side shows and
// hides it through the two callbacks.

#include <cstdint>

#include "toolkit/item_tree.h"
#include "toolkit/property.h"
#include "toolkit/shared_string.h"

namespace qv::ui {

// Animation time, in milliseconds, of "now" for the tooltip's time stamps.
std::int64_t tooltip_now();

class Tooltips {
 public:
  // One hour before the clock's origin: the first tooltip never counts as hidden a moment ago.
  static constexpr std::int64_t NEVER_HIDDEN = -3'600'000;

  toolkit::Property<int> generation{0};
  toolkit::Property<toolkit::SharedString> text;
  toolkit::Property<float> anchor_x{0.0f}, anchor_y{0.0f}, anchor_width{0.0f}, anchor_height{0.0f};
  toolkit::Property<bool> shown{false};
  toolkit::Property<std::int64_t> touched_at{0};
  toolkit::Property<std::int64_t> hidden_at{NEVER_HIDDEN};
  toolkit::Callback<void()> hide_tooltip;
  toolkit::Callback<void(toolkit::SharedString, float, float, float, float)> show_tooltip;

  // Publishes a request: the text and the item's window rectangle, shown now.
  void publish(const toolkit::SharedString& request_text, const toolkit::ItemRect& anchor);
  // The dismiss step: hides a shown tooltip and records when; nothing when none is shown.
  void hide();
  // Keeps a shown tooltip alive.
  void touch() { touched_at.set(tooltip_now()); }
};

}  // namespace qv::ui
