#pragma once
// The arithmetic of the native window's frame: which part of the window a point is (the top
// resize band, the caption that drags the window, or client area), how a window grows into its
// monitor's work area, and where a tracking tooltip goes. Plain numbers, so that it is tested
// without a window.

#include <cstdint>
#include <optional>

namespace qv::toolkit {

struct PixelRect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int64_t width() const { return std::int64_t{right} - left; }
  std::int64_t height() const { return std::int64_t{bottom} - top; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The hit-test answers, with the values Windows gives them.
enum class FrameHit : int { Client = 1, Caption = 2, Top = 12, TopLeft = 13, TopRight = 14 };

struct CaptionMetrics {
  float caption_height = 0;  // logical
  float buttons_width = 0;   // logical, at the caption's right end
};

// A point in client coordinates of a window whose client area reaches its top edge. `band` is
// the resize band's height in pixels (frame plus padded border); `right` the client area's
// right edge.
FrameHit caption_hit_test(std::int32_t x, std::int32_t y, std::int32_t right, bool maximized,
                          std::int32_t band, float scale, const CaptionMetrics& caption);

// A float turned into a signed 32-bit pixel count: truncated, not-a-number 0, saturating.
std::int32_t truncate_to_i32(float value);
// Rounded to the nearest, with the same limits.
std::int32_t round_to_i32(float value);

// The new outer rectangle of a window asked to hold a logical size: it grows to fit but never
// below its current client size unless the work area forces it, stays inside the work area, and
// is centred there when it had to shrink. Once its width changes, its height is the one asked
// for, taller or shorter. None when nothing changes.
std::optional<PixelRect> fit_in_work_area(const PixelRect& outer, std::int32_t client_width,
                                          std::int32_t client_height, const PixelRect& work, float scale,
                                          float width, float height);

// A window sized anew for each of a run of contents, as the languages a user walks through
// with the arrow keys: each size is fitted from the window as it stood before the run, so that
// a content passed over leaves no trace. A window that is no longer where the last fit left it
// (the user or another road moved or sized it) starts a new run.
class FitRun {
 public:
  // The new outer rectangle for `width` x `height` (logical); none when nothing changes.
  std::optional<PixelRect> fit(const PixelRect& outer, std::int32_t client_width, std::int32_t client_height,
                               const PixelRect& work, float scale, float width, float height);

 private:
  struct Start {
    PixelRect outer;
    std::int32_t client_width = 0, client_height = 0;
  };
  std::optional<Start> start_;
  std::optional<PixelRect> left_;
};

// The new outer rectangle of a window whose client area is to be `height` (logical) high,
// taller or shorter, within the work area's height; the width stays, and the window moves only
// as far as needed to lie inside the work area. None when nothing changes.
std::optional<PixelRect> fit_height_in_work_area(const PixelRect& outer, std::int32_t client_height,
                                                 const PixelRect& work, float scale, float height);

// The top-left corner of a tooltip bubble for an item (screen pixels): centred under the item,
// or above it when there is no room below, inside the work area, and within the range a
// tracking tooltip's position can carry (16 bits each way).
struct PixelPoint {
  std::int32_t x = 0, y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};
PixelPoint place_tooltip(const PixelRect& item, std::int32_t bubble_width, std::int32_t bubble_height,
                         const PixelRect& work, std::int32_t gap);

}  // namespace qv::toolkit
