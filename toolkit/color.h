#pragma once
// Colours (8-bit RGBA, straight alpha) and the premultiplied BGRA pixels of the canvas.

#include <cstdint>

namespace qv::toolkit {

struct Color {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  static constexpr Color rgb(std::uint32_t rrggbb) {
    return {static_cast<std::uint8_t>(rrggbb >> 16), static_cast<std::uint8_t>(rrggbb >> 8),
            static_cast<std::uint8_t>(rrggbb), 0xFF};
  }
  static constexpr Color argb(std::uint32_t aarrggbb) {
    return {static_cast<std::uint8_t>(aarrggbb >> 16), static_cast<std::uint8_t>(aarrggbb >> 8),
            static_cast<std::uint8_t>(aarrggbb), static_cast<std::uint8_t>(aarrggbb >> 24)};
  }
  constexpr Color with_alpha(float factor) const {
    float v = a * factor;
    return {r, g, b, static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v + 0.5f)};
  }
  // Premultiplied 0xAARRGGBB, the pixel format of the canvas (B, G, R, A in memory).
  constexpr std::uint32_t premultiplied() const {
    auto mul = [&](std::uint8_t c) -> std::uint32_t { return (c * a + 127) / 255; };
    return (std::uint32_t{a} << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
  }
  constexpr bool transparent() const { return a == 0; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

// What fills an area; a solid colour is the only kind the window needs.
struct Brush {
  Color color;
  constexpr Brush() = default;
  constexpr Brush(Color c) : color(c) {}  // NOLINT(google-explicit-constructor)
  friend constexpr bool operator==(const Brush&, const Brush&) = default;
};

}  // namespace qv::toolkit
