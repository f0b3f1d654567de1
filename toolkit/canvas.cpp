/*
 * Draws anti-aliased shapes, masks, polygons and images into premultiplied 32-bit pixels, by
 * source-over blending except in clear(). A drawing call cuts its area to the current clip, then
 * asks row() for each line of pixels. row() leads to the innermost open layer, or to the canvas
 * buffer when there is none, so the same loops serve both. A layer is only as large as the clip at
 * push_layer, so clips pushed before it must stay until its pop_layer, which blends it into the
 * target beneath.
 */
#include "toolkit/canvas.h"

#include <algorithm>
#include <cmath>

namespace qv::toolkit {

namespace {

// Scales all four channels by a256 / 256, two at a time: the masks leave eight zero bits above
// each channel, and 255 * 256 still fits the sixteen. a256 runs from 0 to 256, where 256 changes
// nothing. Results round down: 255 at 128 gives 127.
inline std::uint32_t scale_pixel(std::uint32_t c, unsigned a256) {
  std::uint32_t rb = ((c & 0x00FF00FFu) * a256 >> 8) & 0x00FF00FFu;
  std::uint32_t ag = (((c >> 8) & 0x00FF00FFu) * a256) & 0xFF00FF00u;
  return rb | ag;
}

// The same with rounding, for filtering where small losses would add up.
inline std::uint32_t scale_pixel_rounded(std::uint32_t c, unsigned a256) {
  // Half a unit is added in each sixteen-bit lane; 255 * 256 + 128 = 65408 still fits, so no lane
  // carries into its neighbour. 255 at 128 gives 128 here.
  std::uint32_t rb = (((c & 0x00FF00FFu) * a256 + 0x00800080u) >> 8) & 0x00FF00FFu;
  std::uint32_t ag = (((c >> 8) & 0x00FF00FFu) * a256 + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

// Between two pixels by f / 256, channel by channel, so that no channel carries into the next.
inline std::uint32_t mix_pixels(std::uint32_t a, std::uint32_t b, unsigned f) {
  std::uint32_t out = 0;
  for (unsigned shift = 0; shift < 32; shift += 8) {
    const unsigned ca = (a >> shift) & 0xFFu, cb = (b >> shift) & 0xFFu;
    out |= ((ca * (256 - f) + cb * f + 128) >> 8) << shift;
  }
  return out;
}

// The source must be premultiplied, with no channel above its alpha, or the final sum would carry
// between channels. Adding alpha >> 7 stretches 0..255 to 0..256: an alpha of 128 counts as 129
// and keeps 127 / 256 of the destination.
inline std::uint32_t over(std::uint32_t dst, std::uint32_t src) {
  unsigned alpha = src >> 24;
  if (alpha == 255) return src;
  if (alpha == 0 && src == 0) return dst;
  return src + scale_pixel(dst, 256 - alpha - (alpha >> 7));
}

// An edge through the pixel's centre (distance 0) covers half of it; half a pixel inside is full,
// half a pixel outside is nothing.
inline float coverage_of(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

// Signed distance from p to a rounded rectangle given by centre, half size and radius.
inline float rounded_distance(float px, float py, float cx, float cy, float hx, float hy, float r) {
  // The point is folded into one quadrant and measured from the centre of the corner's circle.
  // With both values positive the circle decides, otherwise the nearer side does. For hx = 10, r =
  // 4 and a point 9 right of the centre on the middle line, qx is 3 and the result 3 - 4 = -1: one
  // pixel inside.
  float qx = std::fabs(px - cx) - hx + r;
  float qy = std::fabs(py - cy) - hy + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Kept in floats so that a mix of fill and border is rounded once, in pack, and not once for each
// colour.
struct FloatColor {
  float b, g, r, a;  // premultiplied, 0..255
  static FloatColor of(Color c) {
    float a = c.a;
    return {c.b * a / 255.0f, c.g * a / 255.0f, c.r * a / 255.0f, a};
  }
};

inline std::uint32_t pack(float b, float g, float r, float a) {
  auto q = [](float v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
  return (q(a) << 24) | (q(r) << 16) | (q(g) << 8) | q(b);
}

}  // namespace

std::uint32_t blend_pixel(std::uint32_t dst, std::uint32_t src, unsigned coverage) {
  if (coverage >= 255) return over(dst, src);
  // Coverage is stretched like alpha in over(): 128 becomes 129. A coverage of 0 gives an all-zero
  // source, which leaves the destination as it was.
  return over(dst, scale_pixel(src, coverage + (coverage >> 7)));
}

IntRect IntRect::intersect(const IntRect& o) const {
  IntRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  // Rectangles that do not meet give the one value {}, so that width and height of the result
  // never come out negative.
  if (r.empty()) return {};
  return r;
}

IntRect IntRect::unite(const IntRect& o) const {
  // An empty rectangle adds nothing; taking its corners into account would stretch the result to
  // wherever they happen to lie, such as the origin.
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

IntRect IntRect::covering(const RectF& r) {
  // Written as !(x > 0) so that NaN is refused as well as zero and negative sizes.
  if (!(r.width > 0) || !(r.height > 0) || !std::isfinite(r.x) || !std::isfinite(r.y) ||
      !std::isfinite(r.width) || !std::isfinite(r.height))
    return {};
  // The clamp comes before the cast, because converting a float beyond the range of int is
  // undefined. A span from 1.2 to 3.2 becomes pixels 1 up to, not including, 4.
  auto lo = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1e8f, 1e8f))); };
  auto hi = [](float v) { return static_cast<int>(std::ceil(std::clamp(v, -1e8f, 1e8f))); };
  return {lo(r.x), lo(r.y), hi(r.right()), hi(r.bottom())};
}

Canvas::Canvas(int width, int height) { resize(width, height); }

// Makes the buffer transparent and drops open clips and layers, whose bounds belong to the old
// size. Pops still to come for them then find empty stacks and do nothing.
void Canvas::resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  clips_.clear();
  layers_.clear();
}

std::uint32_t* Canvas::row(int y) {
  if (layers_.empty()) return pixels_.data() + static_cast<std::ptrdiff_t>(y) * width_;
  Layer& layer = layers_.back();
  // Taking off bounds.x0 lets callers index by absolute x: in a layer that spans x 10 to 20,
  // row(y)[10] is the first stored pixel. y has to lie inside the target.
  return layer.pixels.data() + static_cast<std::ptrdiff_t>(y - layer.bounds.y0) * layer.bounds.width() -
         layer.bounds.x0;
}

void Canvas::blend_span(std::uint32_t* dst, int count, std::uint32_t color) {
  unsigned alpha = color >> 24;
  if (alpha == 255) {
    std::fill(dst, dst + count, color);
  } else if (color != 0) {
    // The same blend as over(), with the destination's share worked out once for the whole span.
    unsigned inverse = 256 - alpha - (alpha >> 7);
    for (int i = 0; i < count; ++i) dst[i] = color + scale_pixel(dst[i], inverse);
  }
}

// Overwrites instead of blending, so a transparent colour erases, though only inside the clip and
// the current layer.
void Canvas::clear(Color color) {
  IntRect c = clip();
  std::uint32_t value = color.premultiplied();
  for (int y = c.y0; y < c.y1; ++y) {
    std::uint32_t* r = row(y);
    std::fill(r + c.x0, r + c.x1, value);
  }
}

void Canvas::fill_rect(const RectF& rect, Color color) { fill_rounded_rect(rect, 0, color, 0, {}); }

void Canvas::fill_rounded_rect(const RectF& rect, float radius, Color fill, float border_width,
                               Color border) {
  // Also refuses NaN and infinite rectangles, before the clamps below take their limits from its
  // size.
  if (IntRect::covering(rect).empty()) return;
  if (!std::isfinite(radius)) radius = 0;
  if (!std::isfinite(border_width)) border_width = 0;
  border_width = std::clamp(border_width, 0.0f, std::min(rect.width, rect.height) / 2);
  if (border.a == 0 && border_width > 0) {
    // An invisible border still takes its room: the fill stays inside it.
    RectF inner{rect.x + border_width, rect.y + border_width, rect.width - 2 * border_width,
                rect.height - 2 * border_width};
    // The inner call has no border, so it goes no deeper. If the border takes up the whole
    // rectangle, the inner one is empty and nothing is drawn.
    fill_rounded_rect(inner, std::max(radius - border_width, 0.0f), fill, 0, {});
    return;
  }
  if (fill.a == 0 && (border_width <= 0 || border.a == 0)) return;
  if (border_width > 0 && fill == border) border_width = 0;
  IntRect area = IntRect::covering(rect).intersect(clip());
  if (area.empty()) return;

  const float hx = rect.width / 2, hy = rect.height / 2;
  const float cx = rect.x + hx, cy = rect.y + hy;
  const float r = std::clamp(radius, 0.0f, std::min(hx, hy));
  const float bw = border_width;
  const float ihx = hx - bw, ihy = hy - bw;
  // The inner corner shares the outer one's centre, so its radius is smaller by the border: 8 with
  // a border of 2 gives 6. The max keeps the upper limit of the clamp from falling below the
  // lower.
  const float ir = std::clamp(r - bw, 0.0f, std::max(std::min(ihx, ihy), 0.0f));
  const FloatColor f = FloatColor::of(fill);
  const FloatColor b = FloatColor::of(border);
  const bool has_border = bw > 0;

  auto shade = [&](float px, float py) -> std::uint32_t {
    float outer = coverage_of(rounded_distance(px, py, cx, cy, hx, hy, r));
    if (outer <= 0) return 0;
    if (!has_border) return pack(f.b * outer, f.g * outer, f.r * outer, f.a * outer);
    float inner = (ihx > 0 && ihy > 0) ? coverage_of(rounded_distance(px, py, cx, cy, ihx, ihy, ir)) : 0.0f;
    // Keeps the ring from going negative. The two shares add up to outer: full outer coverage with
    // inner at 0.25 mixes three quarters border with one quarter fill.
    inner = std::min(inner, outer);
    float ring = outer - inner;
    return pack(b.b * ring + f.b * inner, b.g * ring + f.g * inner, b.r * ring + f.r * inner,
                b.a * ring + f.a * inner);
  };

  // Away from the left and right bands the shape does not change along a row: one value
  // serves the whole middle span.
  const float band = std::max(r, bw) + 1.0f;
  const int middle_x0 = std::max(area.x0, static_cast<int>(std::ceil(rect.x + band)));
  const int middle_x1 = std::min(area.x1, static_cast<int>(std::floor(rect.right() - band)));
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* dst = row(y);
    const float py = y + 0.5f;
    if (middle_x1 > middle_x0) {
      for (int x = area.x0; x < middle_x0; ++x) dst[x] = over(dst[x], shade(x + 0.5f, py));
      blend_span(dst + middle_x0, middle_x1 - middle_x0, shade(cx, py));
      for (int x = middle_x1; x < area.x1; ++x) dst[x] = over(dst[x], shade(x + 0.5f, py));
    } else {
      // The bands meet, or the clip leaves no middle, so each pixel is shaded by itself.
      for (int x = area.x0; x < area.x1; ++x) dst[x] = over(dst[x], shade(x + 0.5f, py));
    }
  }
}

void Canvas::fill_mask(const std::uint8_t* mask, int mask_width, int mask_height, int stride, int x, int y,
                       Color color) {
  IntRect area = IntRect{x, y, x + mask_width, y + mask_height}.intersect(clip());
  if (area.empty() || color.a == 0) return;
  const std::uint32_t src = color.premultiplied();
  for (int py = area.y0; py < area.y1; ++py) {
    std::uint32_t* dst = row(py);
    // Shifted left by x so that px indexes the mask directly. With x = -3 and a clip from 0,
    // reading starts at the mask's column 3.
    const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(py - y) * stride - x;
    for (int px = area.x0; px < area.x1; ++px) {
      unsigned c = m[px];
      if (c) dst[px] = blend_pixel(dst[px], src, c);
    }
  }
}

void Canvas::fill_polygon(std::span<const Contour> contours, Color color) {
  if (color.a == 0) return;
  // The limits start crossed, so the first point sets all four; if they are still crossed after
  // the loop, there were no points.
  float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
  for (const Contour& contour : contours)
    for (const PointF& p : contour) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // a broken outline draws nothing
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
  if (min_x > max_x) return;
  IntRect area = IntRect::covering({min_x, min_y, max_x - min_x, max_y - min_y}).intersect(clip());
  if (area.empty()) return;
  const int w = area.width(), h = area.height();
  // Two spare cells per row: an edge standing at x = w writes to cells w and w + 1.
  const int bw = w + 2;
  accumulation_.assign(static_cast<std::size_t>(bw) * h, 0.0f);
  float* acc = accumulation_.data();

  // Signed-area accumulation: each edge adds its coverage to the cells it crosses; a running
  // sum along each row then gives the coverage. Points left of the area count at its left
  // edge, which keeps the sum right.
  auto line = [&](PointF p0, PointF p1) {
    float x0 = std::clamp(p0.x - area.x0, 0.0f, static_cast<float>(w)), y0 = p0.y - area.y0;
    float x1 = std::clamp(p1.x - area.x0, 0.0f, static_cast<float>(w)), y1 = p1.y - area.y0;
    // A horizontal edge has no height and so changes no winding.
    if (y0 == y1) return;
    float dir = 1;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dir = -1;
    }
    const float dxdy = (x1 - x0) / (y1 - y0);
    float x = x0;
    // The part above the area is skipped by sliding x along the slope: from y = -2 with a slope of
    // 0.5, x moves by 1.
    if (y0 < 0) {
      x -= y0 * dxdy;
      y0 = 0;
    }
    const float end_y = std::min(y1, static_cast<float>(h));
    if (y0 >= end_y) return;
    for (int y = static_cast<int>(y0); y < h && y < end_y; ++y) {
      float* line_acc = acc + static_cast<std::ptrdiff_t>(y) * bw;
      float dy = std::min(static_cast<float>(y + 1), end_y) - std::max(static_cast<float>(y), y0);
      float xnext = x + dxdy * dy;
      float d = dy * dir;
      float xa = std::min(x, xnext), xb = std::max(x, xnext);
      float xa_floor = std::floor(xa);
      int xai = static_cast<int>(xa_floor);
      float xb_ceil = std::ceil(xb);
      int xbi = static_cast<int>(xb_ceil);
      // Within one column, the cell gets the area to the right of the edge and the next cell the
      // rest, so the running sum then reaches the full d. A downward vertical edge at 2.25 adds
      // 0.75 to cell 2 and 0.25 to cell 3.
      if (xbi <= xai + 1) {
        float xmf = 0.5f * (x + xnext) - xa_floor;
        line_acc[xai] += d - d * xmf;
        line_acc[xai + 1] += d * xmf;
      } else {
        // Across several columns, a0 and am are the triangles in the first and last column, and
        // the shares again add up to d. From x = 0.5 to 2.5 with d = 1 the cells get 0.0625,
        // 0.4375, 0.4375 and 0.0625, summing to 0.0625, 0.5, 0.9375 and 1.
        float s = 1.0f / (xb - xa);
        float xaf = xa - xa_floor;
        float a0 = 0.5f * s * (1 - xaf) * (1 - xaf);
        float xbf = xb - xb_ceil + 1;
        float am = 0.5f * s * xbf * xbf;
        line_acc[xai] += d * a0;
        if (xbi == xai + 2) {
          line_acc[xai + 1] += d * (1 - a0 - am);
        } else {
          float a1 = s * (1.5f - xaf);
          line_acc[xai + 1] += d * (a1 - a0);
          for (int xi = xai + 2; xi < xbi - 1; ++xi) line_acc[xi] += d * s;
          float a2 = a1 + static_cast<float>(xbi - xai - 3) * s;
          line_acc[xbi - 1] += d * (1 - a2 - am);
        }
        line_acc[xbi] += d * am;
      }
      x = xnext;
    }
  };
  for (const Contour& contour : contours) {
    if (contour.size() < 2) continue;
    // The modulo joins the last point to the first, so contours need not repeat their starting
    // point.
    for (std::size_t i = 0; i < contour.size(); ++i) line(contour[i], contour[(i + 1) % contour.size()]);
  }
  const std::uint32_t src = color.premultiplied();
  for (int y = 0; y < h; ++y) {
    float sum = 0;
    const float* line_acc = acc + static_cast<std::ptrdiff_t>(y) * bw;
    std::uint32_t* dst = row(area.y0 + y) + area.x0;
    for (int x = 0; x < w; ++x) {
      sum += line_acc[x];
      // The sum is the winding number. Two overlapping contours of one direction reach 2 and are
      // cut to 1; opposite directions cancel to 0 and leave a hole.
      float c = std::min(std::fabs(sum), 1.0f);
      if (c > 0.002f) dst[x] = blend_pixel(dst[x], src, static_cast<unsigned>(c * 255.0f + 0.5f));
    }
  }
}

void Canvas::draw_image(const RasterImage& image, const RectF& dest, Color tint) {
  if (image.width <= 0 || image.height <= 0 || !(dest.width > 0) || !(dest.height > 0)) return;
  IntRect area = IntRect::covering(dest).intersect(clip());
  if (area.empty()) return;
  const float sx = image.width / dest.width, sy = image.height / dest.height;
  const bool tinted = tint.a != 0;
  const std::uint32_t tint_pixel = tint.premultiplied();
  auto at = [&](int x, int y) {
    // Clamping repeats the border pixels, since the filter reaches one pixel beyond the image on
    // each side.
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
  };
  for (int y = area.y0; y < area.y1; ++y) {
    std::uint32_t* dst = row(y);
    // The halves line up pixel centres. At scale 1 with dest.y = 10, row 12 gives v = 2 exactly
    // and stays sharp; at double size the first row gives -0.25, so y0 is -1 and fy 192.
    float v = (y + 0.5f - dest.y) * sy - 0.5f;
    int y0 = static_cast<int>(std::floor(v));
    unsigned fy = static_cast<unsigned>((v - y0) * 256);
    for (int x = area.x0; x < area.x1; ++x) {
      float u = (x + 0.5f - dest.x) * sx - 0.5f;
      int x0 = static_cast<int>(std::floor(u));
      unsigned fx = static_cast<unsigned>((u - x0) * 256);
      // Bilinear filtering of premultiplied pixels.
      std::uint32_t top = mix_pixels(at(x0, y0), at(x0 + 1, y0), fx);
      std::uint32_t bottom = mix_pixels(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
      std::uint32_t p = mix_pixels(top, bottom, fy);
      // Only the image's alpha counts here; it is stretched to 256 at full opacity, which leaves
      // the tint unchanged.
      if (tinted) p = scale_pixel_rounded(tint_pixel, (p >> 24) + ((p >> 24) >> 7));
      dst[x] = over(dst[x], p);
    }
  }
}

void Canvas::push_clip(const RectF& rect) {
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y)) {
    // An empty clip is pushed instead of none, so that the caller's pop_clip still matches its
    // push.
    push_clip(IntRect{});
    return;
  }
  // A clip snaps to whole pixels: the pixels whose centres lie inside.
  auto snap = [](float v) { return static_cast<int>(std::floor(std::clamp(v, -1e8f, 1e8f) + 0.5f)); };
  IntRect r{snap(rect.x), snap(rect.y), snap(rect.right()), snap(rect.bottom())};
  if (!(rect.width > 0) || !(rect.height > 0)) r = {};
  push_clip(r);
}

// The stack holds finished intersections, so clip() reads only the top and a pop needs no
// recalculation.
void Canvas::push_clip(const IntRect& rect) { clips_.push_back(rect.intersect(clip())); }

void Canvas::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
}

void Canvas::push_layer(float opacity) {
  IntRect bounds = clip();
  Layer layer;
  layer.bounds = bounds;
  layer.opacity = std::clamp(opacity, 0.0f, 1.0f);
  layer.pixels.assign(static_cast<std::size_t>(bounds.width()) * std::max(bounds.height(), 0), 0);
  layers_.push_back(std::move(layer));
}

void Canvas::pop_layer() {
  if (layers_.empty()) return;
  // The layer leaves the stack before the loop, so that row() below answers with the target
  // beneath it.
  Layer layer = std::move(layers_.back());
  layers_.pop_back();
  if (layer.bounds.empty()) return;
  // Opacity 0.5 becomes 128 and 1 becomes 256, which skips the scaling.
  const unsigned a256 = static_cast<unsigned>(layer.opacity * 256.0f + 0.5f);
  const int w = layer.bounds.width();
  for (int y = layer.bounds.y0; y < layer.bounds.y1; ++y) {
    std::uint32_t* dst = row(y);
    const std::uint32_t* src = layer.pixels.data() + static_cast<std::ptrdiff_t>(y - layer.bounds.y0) * w;
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = src[x];
      if (p == 0) continue;
      dst[layer.bounds.x0 + x] = over(dst[layer.bounds.x0 + x], a256 >= 256 ? p : scale_pixel(p, a256));
    }
  }
}

}  // namespace qv::toolkit
