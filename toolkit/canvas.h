#pragma once
// The software rasterizer: a premultiplied BGRA pixel buffer with anti-aliased rectangles,
// rounded and bordered rectangles, coverage masks (glyphs), filled polygons, scaled images,
// nested clip rectangles and opacity layers. Coordinates are physical pixels.

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/color.h"
#include "toolkit/image.h"

namespace qv::toolkit {

struct RectF {
  float x = 0, y = 0, width = 0, height = 0;
  float right() const { return x + width; }
  float bottom() const { return y + height; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

// Half-open pixel rectangle.
struct IntRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  IntRect intersect(const IntRect& o) const;
  IntRect unite(const IntRect& o) const;
  static IntRect covering(const RectF& r);  // the pixels a rectangle touches
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

struct PointF {
  float x = 0, y = 0;
};

// One closed outline of a polygon fill.
using Contour = std::vector<PointF>;

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* pixels() { return pixels_.data(); }
  const std::uint32_t* pixels() const { return pixels_.data(); }
  std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  void clear(Color color);
  void fill_rect(const RectF& rect, Color color);
  // Border drawn inside the rectangle; radius and width may be fractional.
  void fill_rounded_rect(const RectF& rect, float radius, Color fill, float border_width, Color border);
  // An 8-bit coverage mask placed with its top-left pixel at (x, y).
  void fill_mask(const std::uint8_t* mask, int mask_width, int mask_height, int stride, int x, int y,
                 Color color);
  // Non-zero fill of the contours.
  void fill_polygon(std::span<const Contour> contours, Color color);
  // The image scaled into `dest`; a non-transparent tint replaces its colours, keeping alpha.
  void draw_image(const RasterImage& image, const RectF& dest, Color tint);

  // Clips are intersected with the current one; pop restores it.
  void push_clip(const RectF& rect);
  void push_clip(const IntRect& rect);
  void pop_clip();
  IntRect clip() const { return clips_.empty() ? IntRect{0, 0, width_, height_} : clips_.back(); }

  // Drawing between push and pop lands in a layer that is then blended with one opacity.
  void push_layer(float opacity);
  void pop_layer();

 private:
  struct Target {
    std::uint32_t* pixels;
    int x0, y0, stride;
  };
  struct Layer {
    std::vector<std::uint32_t> pixels;
    IntRect bounds;
    float opacity;
  };
  Target target();
  std::uint32_t* row(int y);  // the current target's row of absolute y, indexed by absolute x
  void blend_span(std::uint32_t* dst, int count, std::uint32_t color);

  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
  std::vector<IntRect> clips_;
  std::vector<Layer> layers_;
  std::vector<float> accumulation_;
};

// Source-over of a premultiplied colour scaled by coverage (0..255).
std::uint32_t blend_pixel(std::uint32_t dst, std::uint32_t src, unsigned coverage);

}  // namespace qv::toolkit
