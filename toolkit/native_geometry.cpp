/*
 * Computes window rectangles, frame hits and tooltip corners in pixels. A logical size is scaled,
 * fitted between the current size and the room the work area leaves beside the frame, and the
 * resulting outer rectangle is centred or nudged back inside. Rectangle sums are carried in 64
 * bits and clamped when narrowed, so extreme coordinates saturate instead of wrapping. The one
 * piece of state is the run of fits, which remembers its starting window and its last answer.
 */
#include "toolkit/native_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::toolkit {

namespace {

constexpr std::int64_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t I32_MAX = std::numeric_limits<std::int32_t>::max();

// The range is checked before the cast, because converting an out-of-range double to an integer is
// undefined. A double holds both 32-bit limits exactly.
std::int32_t saturate(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(I32_MIN)) return static_cast<std::int32_t>(I32_MIN);
  if (value >= static_cast<double>(I32_MAX)) return static_cast<std::int32_t>(I32_MAX);
  return static_cast<std::int32_t>(value);
}

std::int32_t clamp_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp(value, I32_MIN, I32_MAX));
}

// A logical length in pixels: negative gives 0, too large the largest 32-bit value.
std::int64_t pixels_of(float length, float scale) {
  // The fraction is dropped: 100.5 at scale 1.25 is 125.625 and gives 125.
  const double value = static_cast<double>(length) * scale;
  if (std::isnan(value) || value <= 0) return 0;
  if (value >= 4294967295.0) return 4294967295;
  return static_cast<std::int64_t>(value);
}

// What fits across: the wanted size, never below the current one, never beyond the room; a
// result below 2 becomes 1. Signed throughout: a room smaller than the frame is no room.
std::int64_t fitted(std::int64_t wanted, std::int64_t current, std::int64_t room) {
  // The room is applied last and so beats the current size: wanted 500, current 600, room 550
  // gives 550.
  std::int64_t size = std::min(std::max(wanted, current), room);
  return size < 2 ? 1 : size;
}

// A window of a new outer size where it is, moved only as far as needed to lie inside the work
// area. None when nothing changes.
std::optional<PixelRect> kept_inside(const PixelRect& outer, std::int64_t outer_w, std::int64_t outer_h,
                                     const PixelRect& work) {
  // The min pulls the right edge in, then the max puts the left edge back. For a window wider than
  // the work area the left edge wins and the excess hangs out on the right.
  const std::int64_t left =
      std::max<std::int64_t>(work.left, std::min<std::int64_t>(work.right - outer_w, outer.left));
  const std::int64_t top =
      std::max<std::int64_t>(work.top, std::min<std::int64_t>(work.bottom - outer_h, outer.top));
  const PixelRect result{clamp_i32(left), clamp_i32(top), clamp_i32(left + outer_w),
                         clamp_i32(top + outer_h)};
  if (result == outer) return std::nullopt;
  return result;
}

}  // namespace

std::int32_t truncate_to_i32(float value) { return saturate(std::trunc(static_cast<double>(value))); }
std::int32_t round_to_i32(float value) { return saturate(std::round(static_cast<double>(value))); }

FrameHit caption_hit_test(std::int32_t x, std::int32_t y, std::int32_t right, bool maximized,
                          std::int32_t band, float scale, const CaptionMetrics& caption) {
  // A maximized window has no resize band; its top rows go on to the caption test.
  if (!maximized && y < band) {
    // The corners are twice as wide as the band is high: with band 8 and right 800, x below 16 is
    // top left and x from 784 on is top right. 64 bits keep the doubling from overflowing.
    if (std::int64_t{x} < 2 * std::int64_t{band}) return FrameHit::TopLeft;
    if (std::int64_t{x} >= std::int64_t{right} - 2 * std::int64_t{band}) return FrameHit::TopRight;
    return FrameHit::Top;
  }
  // Points over the buttons at the right end count as client area, like those below the caption. A
  // caption height of 32 at scale 1.5 covers y below 48.
  if (caption.caption_height * scale > static_cast<float>(y) &&
      static_cast<float>(right) - caption.buttons_width * scale > static_cast<float>(x))
    return FrameHit::Caption;
  return FrameHit::Client;
}

std::optional<PixelRect> fit_in_work_area(const PixelRect& outer, std::int32_t client_width,
                                          std::int32_t client_height, const PixelRect& work, float scale,
                                          float width, float height) {
  // What the frame adds around the client area; it is taken to stay the same at the new size.
  const std::int64_t frame_w = outer.width() - client_width, frame_h = outer.height() - client_height;
  const std::int64_t w = fitted(pixels_of(width, scale), client_width, work.width() - frame_w);
  // Where the width changes, the page wraps anew: the height is what it asks for there, also
  // when that is less than now.
  const std::int64_t h =
      fitted(pixels_of(height, scale), w != client_width ? 0 : client_height, work.height() - frame_h);
  const std::int64_t outer_w = w + frame_w, outer_h = h + frame_h;
  // A smaller width, or a smaller height at the same width, can only come from the work area, so
  // the window is centred. A height that fell along with a width change may just be the one asked
  // for and does not count.
  if (w < client_width || (w == client_width && h < client_height)) {
    const std::int64_t left = work.left + (work.width() - outer_w) / 2;
    const std::int64_t top = work.top + (work.height() - outer_h) / 2;
    const PixelRect result{clamp_i32(left), clamp_i32(top), clamp_i32(left + outer_w),
                           clamp_i32(top + outer_h)};
    if (result == outer) return std::nullopt;
    return result;
  }
  return kept_inside(outer, outer_w, outer_h, work);
}

std::optional<PixelRect> FitRun::fit(const PixelRect& outer, std::int32_t client_width,
                                     std::int32_t client_height, const PixelRect& work, float scale,
                                     float width, float height) {
  // While the window is where the last fit left it, the stored start is kept, so fits do not pile
  // up: from a client width of 400, contents of 600 and then 500 give 600 and then 500, not 600
  // twice.
  if (!start_ || !left_ || *left_ != outer) start_ = Start{outer, client_width, client_height};
  // No answer means that the starting rectangle already fits, so the window returns to it.
  const PixelRect result =
      fit_in_work_area(start_->outer, start_->client_width, start_->client_height, work, scale, width, height)
          .value_or(start_->outer);
  // Stored even when nothing moves, as the next call compares against it. The caller has to apply
  // the returned rectangle exactly, or the next call begins a new run.
  left_ = result;
  if (result == outer) return std::nullopt;
  return result;
}

std::optional<PixelRect> fit_height_in_work_area(const PixelRect& outer, std::int32_t client_height,
                                                 const PixelRect& work, float scale, float height) {
  const std::int64_t frame_h = outer.height() - client_height;
  // A current size of 0 removes the lower bound, which lets the height shrink as well as grow.
  const std::int64_t h = fitted(pixels_of(height, scale), 0, work.height() - frame_h);
  return kept_inside(outer, outer.width(), h + frame_h, work);
}

PixelPoint place_tooltip(const PixelRect& item, std::int32_t bubble_width, std::int32_t bubble_height,
                         const PixelRect& work, std::int32_t gap) {
  // An item from 100 to 200 with a bubble 60 wide gives x = 120.
  std::int64_t x = (std::int64_t{item.left} + item.right - bubble_width) / 2;
  x = std::max<std::int64_t>(std::min<std::int64_t>(x, std::int64_t{work.right} - bubble_width), work.left);
  std::int64_t y = std::int64_t{item.bottom} + gap;
  // Item 680 to 700, gap 4, bubble height 30, work area ending at 720: 734 is too low, so the
  // bubble goes above at 646. If that is above the work area too, the next line settles for its
  // top edge.
  if (y + bubble_height > work.bottom) y = std::int64_t{item.top} - gap - bubble_height;
  y = std::max<std::int64_t>(y, work.top);
  // TTM_TRACKPOSITION carries each coordinate in 16 bits.
  constexpr std::int64_t LOW = std::numeric_limits<std::int16_t>::min(),
                         HIGH = std::numeric_limits<std::int16_t>::max();
  return {static_cast<std::int32_t>(std::clamp(x, LOW, HIGH)),
          static_cast<std::int32_t>(std::clamp(y, LOW, HIGH))};
}

}  // namespace qv::toolkit
