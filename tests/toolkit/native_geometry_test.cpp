#include "toolkit/native_geometry.h"

#include <gtest/gtest.h>

namespace qv::toolkit {
namespace {

struct HitCase {
  std::int32_t x, y, right;
  bool maximized;
  float scale;
  FrameHit expected;
};

TEST(CaptionHitTest, BandsAndBoundariesAtScaleOneAndTwo) {
  // A band of 8 pixels; the caption 32 high with 92 of caption buttons at its right end.
  const CaptionMetrics caption{32, 92};
  const HitCase cases[] = {
      // The top resize band, restored: corners two bands wide.
      {0, 3, 800, false, 1, FrameHit::TopLeft},
      {15, 3, 800, false, 1, FrameHit::TopLeft},
      {16, 3, 800, false, 1, FrameHit::Top},
      {783, 3, 800, false, 1, FrameHit::Top},
      {784, 3, 800, false, 1, FrameHit::TopRight},
      {10, 7, 800, false, 1, FrameHit::TopLeft},
      {10, 8, 800, false, 1, FrameHit::Caption},  // below the band
      // Maximized: no resize band, the same point drags.
      {15, 3, 800, true, 1, FrameHit::Caption},
      {784, 3, 800, true, 1, FrameHit::Client},  // under the caption buttons
      // The caption's bottom and the caption buttons' left edge, scale 1.
      {100, 31, 800, false, 1, FrameHit::Caption},
      {100, 32, 800, false, 1, FrameHit::Client},
      {707, 20, 800, false, 1, FrameHit::Caption},
      {708, 20, 800, false, 1, FrameHit::Client},
      // Scale 2: 64 high, 184 of buttons.
      {1015, 20, 1200, false, 2, FrameHit::Caption},
      {1016, 20, 1200, false, 2, FrameHit::Client},
      {100, 63, 1200, false, 2, FrameHit::Caption},
      {100, 64, 1200, false, 2, FrameHit::Client},
      {1016, 20, 1200, true, 2, FrameHit::Client},
  };
  for (const HitCase& c : cases) {
    EXPECT_EQ(caption_hit_test(c.x, c.y, c.right, c.maximized, 8, c.scale, caption), c.expected)
        << c.x << "," << c.y << " right " << c.right << " maximized " << c.maximized << " scale " << c.scale;
  }
}

TEST(PixelConversions, TruncateAndRoundSaturate) {
  EXPECT_EQ(truncate_to_i32(12.9f), 12);
  EXPECT_EQ(truncate_to_i32(-12.9f), -12);
  EXPECT_EQ(truncate_to_i32(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(truncate_to_i32(1e20f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(truncate_to_i32(-1e20f), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(round_to_i32(12.5f), 13);
  EXPECT_EQ(round_to_i32(std::numeric_limits<float>::infinity()), std::numeric_limits<std::int32_t>::max());
}

// A window of 560 x 360 client pixels with a frame of 16 x 39, on a work area of 1920 x 1040.
constexpr PixelRect WORK{0, 0, 1920, 1040};
constexpr PixelRect OUTER{100, 100, 100 + 576, 100 + 399};

TEST(FitInWorkArea, GrowsButNeverShrinksBelowTheCurrentSize) {
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, 500, 300), std::nullopt);
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, 560, 360), std::nullopt);
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, 600, 420), (PixelRect{100, 100, 716, 559}));
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 2, 560, 360), (PixelRect{100, 100, 1236, 859}));
}

TEST(FitRun, EachSizeIsFittedFromTheWindowBeforeTheRun) {
  struct Step {
    float width, height;
    PixelRect expected;
  };
  // Walking 560 -> 700 (a wide language) -> 600: the window ends 600 wide, not 700; back to
  // 500 it is the window it was before the run.
  const Step steps[] = {
      {700, 360, {100, 100, 816, 499}},
      {600, 400, {100, 100, 716, 539}},
      {500, 300, OUTER},
      {560, 5000, {100, 0, 676, 1040}},
  };
  FitRun run;
  PixelRect outer = OUTER;
  for (const Step& step : steps) {
    const auto fitted =
        run.fit(outer, static_cast<std::int32_t>(outer.width() - 16),
                static_cast<std::int32_t>(outer.height() - 39), WORK, 1, step.width, step.height);
    outer = fitted.value_or(outer);
    EXPECT_EQ(outer, step.expected) << step.width;
  }
  // Moved by the user (not where the run left it): a new run starts from there.
  const PixelRect moved{300, 50, 300 + 576, 50 + 399};
  EXPECT_EQ(run.fit(moved, 560, 360, WORK, 1, 500, 300), std::nullopt);
  EXPECT_EQ(run.fit(moved, 560, 360, WORK, 1, 620, 360), (PixelRect{300, 50, 936, 449}));
}

TEST(FitInWorkArea, OnceTheWidthChangesTheHeightIsTheOneAskedFor) {
  // Wider: the page wraps less, so it may ask for less height than the window has.
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, 600, 300), (PixelRect{100, 100, 716, 439}));
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, 600, 500), (PixelRect{100, 100, 716, 639}));
  // More than the work area holds: its height less the frame, moved in.
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, 600, 5000), (PixelRect{100, 0, 716, 1040}));
}

TEST(FitHeightInWorkArea, TallerOrShorterKeepingTheWidth) {
  const struct {
    const char* what;
    PixelRect outer;
    float scale, height;
    std::optional<PixelRect> expected;
  } cases[] = {
      {"shorter", OUTER, 1, 300, PixelRect{100, 100, 676, 439}},
      {"taller", OUTER, 1, 420, PixelRect{100, 100, 676, 559}},
      {"as it is", OUTER, 1, 360, std::nullopt},
      {"at 1.5", OUTER, 1.5f, 300, PixelRect{100, 100, 676, 589}},
      {"past the bottom: moved up", {100, 900, 676, 1299}, 1, 400, PixelRect{100, 601, 676, 1040}},
      {"taller than the work area", OUTER, 1, 5000, PixelRect{100, 0, 676, 1040}},
      {"not a number", OUTER, 1, std::numeric_limits<float>::quiet_NaN(), PixelRect{100, 100, 676, 140}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fit_height_in_work_area(c.outer, 360, WORK, c.scale, c.height), c.expected) << c.what;
}

TEST(FitInWorkArea, StaysInsideTheWorkArea) {
  // Grown past the right and bottom edges: moved back in, not resized.
  const PixelRect near_corner{1800, 900, 1800 + 576, 900 + 399};
  EXPECT_EQ(fit_in_work_area(near_corner, 560, 360, WORK, 1, 560, 400), (PixelRect{1344, 601, 1920, 1040}));
  // A work area of a monitor left of the primary one.
  const PixelRect left_work{-1280, 0, 0, 1000};
  const PixelRect off{-1400, 50, -1400 + 576, 50 + 399};
  EXPECT_EQ(fit_in_work_area(off, 560, 360, left_work, 1, 560, 360), (PixelRect{-1280, 50, -704, 449}));
}

TEST(FitInWorkArea, ShrinksToTheWorkAreaAndCentres) {
  const PixelRect small{0, 0, 800, 600};
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, small, 1, 2000, 2000), (PixelRect{0, 0, 800, 600}));
  const PixelRect narrow{10, 20, 410, 1020};
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, narrow, 1, 560, 360), (PixelRect{10, 320, 410, 719}));
}

TEST(FitInWorkArea, AWorkAreaSmallerThanTheFrameLeavesOnePixel) {
  // Compared unsigned, "work less frame" would wrap around to a huge room and the window would
  // keep its size far outside the work area.
  const PixelRect tiny{0, 0, 10, 20};
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, tiny, 1, 560, 360), (PixelRect{-3, -10, 14, 30}));
}

TEST(FitInWorkArea, NegativeAndHugeLengths) {
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, -50, std::numeric_limits<float>::quiet_NaN()),
            std::nullopt);
  EXPECT_EQ(fit_in_work_area(OUTER, 560, 360, WORK, 1, 1e30f, 360), (PixelRect{0, 100, 1920, 499}));
}

struct TipCase {
  const char* what;
  PixelRect item;
  PixelRect work;
  PixelPoint expected;
};

TEST(PlaceTooltip, BelowAboveAndInsideTheWorkArea) {
  // A bubble of 100 x 30 with a gap of 6.
  const PixelRect unlimited{-1'073'741'824, -1'073'741'824, 1'073'741'823, 1'073'741'823};
  const TipCase cases[] = {
      {"centred below", {500, 100, 540, 132}, WORK, {470, 138}},
      {"near the bottom: above", {500, 1000, 540, 1032}, WORK, {470, 964}},
      {"near the right edge", {1900, 100, 1920, 132}, WORK, {1820, 138}},
      {"near the left edge", {0, 100, 20, 132}, WORK, {0, 138}},
      {"no room above either", {500, 0, 540, 1030}, {0, 0, 1920, 1040}, {470, 0}},
      {"a monitor left of the primary one", {-600, 100, -560, 132}, {-1280, 0, 0, 1000}, {-630, 138}},
      {"beyond what 16 bits carry", {70000, 70000, 70040, 70032}, unlimited, {32767, 32767}},
      {"far to the left", {-70000, -70000, -69960, -69968}, unlimited, {-32768, -32768}},
  };
  for (const TipCase& c : cases) EXPECT_EQ(place_tooltip(c.item, 100, 30, c.work, 6), c.expected) << c.what;
}

}  // namespace
}  // namespace qv::toolkit
