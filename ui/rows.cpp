#include "ui/rows.h"

#include "toolkit/input_event.h"

namespace qv::ui {

toolkit::TextStyle text_style(toolkit::TextProperties& text) {
  toolkit::TextStyle style;
  style.size = text.font_size.get() > 0 ? text.font_size.get() : 13;
  style.font.weight = text.font_weight.get() > 0 ? text.font_weight.get() : 400;
  return style;
}

toolkit::LayoutConstraints measure_text(toolkit::TextProperties& text, toolkit::Orientation orientation,
                                        float width, toolkit::TextWrap wrap) {
  return toolkit::text_constraints(toolkit::default_shaper(), text.text.get().view(), text_style(text),
                                   orientation, width, wrap);
}

void FocusFrame::init(const std::shared_ptr<Theme>& theme) {
  area.focus_on_click.set(false);
  area.focus_on_tab_navigation.set(true);
  area.enabled.set_binding([this] { return enabled.get(); });
  area.key_pressed.set_handler([this](const toolkit::KeyEvent& event) {
    if (enabled.get_untracked() &&
        (event.text == toolkit::key::Space || event.text == toolkit::key::Return)) {
      clicked.call();
      return toolkit::EventResult::Accept;
    }
    return toolkit::EventResult::Reject;
  });
  // The clip hides the ring while the control has no focus.
  clip.clip.set_binding([this] { return !area.has_focus.get(); });
  ring.border_width.set(2);
  ring.border_radius.set_binding([this] { return radius.get() + 3; });
  ring.background.set(colors::transparent);
  ring.border_color.set_binding([weak = std::weak_ptr<Theme>(theme)] {
    auto t = weak.lock();
    return t ? t->accent.get() : colors::transparent;
  });
}

}  // namespace qv::ui
