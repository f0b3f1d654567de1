/*
 * Turns one light-or-dark flag and an accent number into the colours the widgets read. The
 * constructor ties the paired colours to pick(), which reads Theme::dark; attach() then ties that
 * flag to a StylePalette, so a scheme change there carries through to them. Before attach() the
 * flag is false and the light values apply.
 */
#include "ui/theme.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

StylePalette::StylePalette() {
  // Until the window sets a scheme, the palette is dark when the system is.
  dark.set_binding([this] {
    // A scheme that is set wins: Light gives false even while system_scheme is Dark.
    const int scheme = color_scheme.get();
    return scheme == Dark || (scheme == NotSet && system_scheme.get() == Dark);
  });
}

ColorPair accent_for_kind(int kind) {
  switch (kind) {
    case 1:
      return {Color::rgb(0x0F9999), Color::rgb(0x2BC4C4)};
    case 2:
      return {Color::rgb(0xFF591F), Color::rgb(0xFF733D)};
    case 3:
      return {Color::rgb(0x3B3B40), Color::rgb(0x8F8F99)};
    default:
      return {Color::rgb(0x3D59FF), Color::rgb(0x6B85FF)};
  }
}

Theme::Theme() {
  bind(error, colors::error);
  bind(hover_overlay, colors::hover_overlay);
  bind(pressed_overlay, colors::pressed_overlay);
  bind(subtle_overlay, colors::subtle_overlay);
  bind(control_background, colors::control_background);
  bind(secondary_text, colors::secondary_text);
  bind(raised_background, colors::raised_background);
  bind(success, colors::success);
  bind(field_background, colors::field_background);
  bind(tertiary_text, colors::tertiary_text);
  bind(text, colors::text);
  bind(warning, colors::warning);
  bind(window_background, colors::window_background);
  accent.set_binding([this] { return pick(accent_for_kind(accent_kind.get())); });
}

void Theme::attach(const std::shared_ptr<StylePalette>& palette) {
  // The weak pointer keeps the theme from extending the palette's life.
  dark.set_binding([weak = std::weak_ptr<StylePalette>(palette)] {
    auto strong = weak.lock();
    return strong && strong->color_scheme.get() == StylePalette::Dark;
  });
}

void Theme::bind(toolkit::Property<Color>& member, ColorPair pair) {
  member.set_binding([this, pair] { return pick(pair); });
}

Color with_alpha(Color color, float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  // The clamp holds the product within 0 to 255, so the cast cannot wrap; 0.5 gives 127.5, stored
  // as 128.
  color.a = static_cast<std::uint8_t>(std::lround(alpha * 255));
  return color;
}

Color darkened(Color color, float f) {
  // Past this test the factor never exceeds 1, so no channel can overflow; f = 0.25 gives 0.8,
  // which takes 200 to 160.
  if (f <= 0) return color;
  // Dividing the HSV value scales every channel alike: hue and saturation stay.
  const float factor = 1.0f / (1.0f + f);
  auto scale = [&](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(c * factor)); };
  return {scale(color.r), scale(color.g), scale(color.b), color.a};
}

}  // namespace qv::ui
