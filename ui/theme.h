#pragma once
// The window's colours and fonts: the style palette's colour scheme decides light or dark, and
// every colour of Theme follows it.

#include <memory>

#include "toolkit/color.h"
#include "toolkit/property.h"
#include "toolkit/shared_string.h"

namespace qv::ui {

using toolkit::Color;

// The toolkit's style palette, as the standard widgets read it.
struct StylePalette {
  enum Scheme : int { NotSet = 0, Dark = 1, Light = 2 };
  // The window system's scheme (the same values), which the palette follows until it is set.
  toolkit::Property<int> system_scheme{NotSet};
  toolkit::Property<int> color_scheme{NotSet};
  toolkit::Property<bool> dark{false};

  StylePalette();
};

// A light and a dark value of one colour.
struct ColorPair {
  Color light, dark;
};

class Theme {
 public:
  Theme();
  // Follows the palette's colour scheme from now on; a palette that is gone counts as light.
  void attach(const std::shared_ptr<StylePalette>& palette);

  toolkit::Property<int> accent_kind{0};
  toolkit::Property<bool> dark{false};
  toolkit::Property<toolkit::SharedString> font_family{toolkit::SharedString("Segoe UI")};
  toolkit::Property<toolkit::SharedString> light_font_family{toolkit::SharedString("Segoe UI")};
  toolkit::Property<float> font_size{14.0f};
  toolkit::Property<float> corner_radius{8.0f};
  toolkit::Property<float> caption_button_width{46.0f};

  toolkit::Property<Color> slate{Color::rgb(0x8C9EB8)};
  toolkit::Property<Color> deep_slate{Color::rgb(0x6B7385)};
  toolkit::Property<Color> error, hover_overlay, pressed_overlay, subtle_overlay, control_background, accent,
      secondary_text, raised_background, success, field_background, tertiary_text, text, warning,
      window_background;

  // The value of a pair in the current scheme (a dependency of the binding that asks).
  Color pick(const ColorPair& pair) const { return dark.get() ? pair.dark : pair.light; }

 private:
  void bind(toolkit::Property<Color>& member, ColorPair pair);
};

namespace colors {
inline constexpr ColorPair error{Color::rgb(0xD92D20), Color::rgb(0xFF6961)};
inline constexpr ColorPair hover_overlay{Color::argb(0x14000000), Color::argb(0x17FFFFFF)};
inline constexpr ColorPair pressed_overlay{Color::argb(0x29000000), Color::argb(0x2EFFFFFF)};
inline constexpr ColorPair subtle_overlay{Color::argb(0x0F000000), Color::argb(0x1FFFFFFF)};
inline constexpr ColorPair control_background{Color::rgb(0xFFFFFF), Color::rgb(0x323236)};
inline constexpr ColorPair secondary_text{Color::argb(0x993C3C43), Color::argb(0x99EBEBF5)};
inline constexpr ColorPair raised_background{Color::rgb(0xF5F5F7), Color::rgb(0x2C2C2E)};
inline constexpr ColorPair success{Color::rgb(0x22A33A), Color::rgb(0x4CD964)};
inline constexpr ColorPair field_background{Color::rgb(0xFFFFFF), Color::rgb(0x29292C)};
inline constexpr ColorPair tertiary_text{Color::argb(0x4D3C3C43), Color::argb(0x4DEBEBF5)};
inline constexpr ColorPair text{Color::rgb(0x1D1D1F), Color::rgb(0xF5F5F7)};
inline constexpr ColorPair warning{Color::rgb(0xE07800), Color::rgb(0xFFA83D)};
inline constexpr ColorPair window_background{Color::rgb(0xF5F5F7), Color::rgb(0x1C1C1E)};
inline constexpr Color white = Color::rgb(0xFFFFFF);
inline constexpr Color transparent = Color::argb(0x00000000);
inline constexpr Color close_red = Color::rgb(0xC42B1C);
inline constexpr Color close_red_pressed = Color::argb(0xCCC42B1C);
}  // namespace colors

// The accent by Theme.accent_kind: 1 teal, 2 orange, 3 graphite, any other value blue.
ColorPair accent_for_kind(int kind);

// A colour with its alpha replaced by `alpha` (0 to 1, clamped).
Color with_alpha(Color color, float alpha);
// A colour whose HSV value is divided by 1 + f; hue, saturation and alpha stay.
Color darkened(Color color, float f);

}  // namespace qv::ui
