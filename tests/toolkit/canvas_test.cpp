#include "toolkit/canvas.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "toolkit/path.h"

namespace qv::toolkit {
namespace {

struct Rgba {
  int r, g, b, a;
};
Rgba at(const Canvas& c, int x, int y) {
  std::uint32_t p = c.pixel(x, y);
  return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255),
          static_cast<int>(p >> 24)};
}
void expect_near(Rgba got, Rgba want, int tolerance, const char* where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
  EXPECT_NEAR(got.a, want.a, tolerance) << where;
}

constexpr Color red = Color::rgb(0xFF0000), blue = Color::rgb(0x0000FF), green = Color::rgb(0x00FF00),
                white = Color::rgb(0xFFFFFF);

TEST(Canvas, BorderedRoundedRectangleDrawsItsBorderInside) {
  Canvas c(40, 40);
  c.clear(white);
  c.fill_rounded_rect({10, 10, 20, 20}, 6, red, 2, blue);
  expect_near(at(c, 20, 20), {255, 0, 0, 255}, 0, "centre is the fill");
  expect_near(at(c, 10, 20), {0, 0, 255, 255}, 0, "left edge column is border");
  expect_near(at(c, 11, 20), {0, 0, 255, 255}, 0, "second column is border");
  expect_near(at(c, 12, 20), {255, 0, 0, 255}, 0, "third column is fill");
  expect_near(at(c, 9, 20), {255, 255, 255, 255}, 0, "outside stays");
  expect_near(at(c, 29, 20), {0, 0, 255, 255}, 0, "right edge column is border");
  expect_near(at(c, 30, 20), {255, 255, 255, 255}, 0, "outside on the right");
  expect_near(at(c, 10, 10), {255, 255, 255, 255}, 2, "the corner is cut off by the radius");
  // On the corner's arc the border is anti-aliased: neither the background nor solid blue.
  Rgba arc = at(c, 11, 12);
  EXPECT_GT(arc.b, 40);
  EXPECT_GT(arc.r, 40);
}

TEST(Canvas, FractionalBorderWidthAndRadius) {
  Canvas c(20, 20);
  c.clear(white);
  c.fill_rounded_rect({2, 2, 16, 16}, 0.5f, red, 1.5f, blue);
  expect_near(at(c, 2, 10), {0, 0, 255, 255}, 1, "first column is border");
  expect_near(at(c, 3, 10), {128, 0, 128, 255}, 3, "half border, half fill");
  expect_near(at(c, 4, 10), {255, 0, 0, 255}, 0, "fill");
}

TEST(Canvas, AntiAliasedEdgeOnAHalfPixel) {
  Canvas c(10, 4);
  c.fill_rect({0, 0, 4.5f, 4}, blue);
  expect_near(at(c, 3, 1), {0, 0, 255, 255}, 0, "inside");
  expect_near(at(c, 4, 1), {0, 0, 128, 128}, 1, "half covered, premultiplied");
  expect_near(at(c, 5, 1), {0, 0, 0, 0}, 0, "outside");
}

TEST(Canvas, OpacityLayerBlendsTheGroupOnce) {
  Canvas c(30, 10);
  c.clear(white);
  c.push_layer(0.5f);
  c.fill_rect({0, 0, 20, 10}, red);
  c.fill_rect({10, 0, 20, 10}, green);  // covers the red from x 10 to 20
  c.pop_layer();
  expect_near(at(c, 5, 5), {255, 127, 127, 255}, 2, "red alone at half");
  expect_near(at(c, 15, 5), {127, 255, 127, 255}, 2, "only green shows where they overlap");
  // Without a group the red would show through the green.
  Canvas plain(30, 10);
  plain.clear(white);
  plain.fill_rect({0, 0, 20, 10}, red.with_alpha(0.5f));
  plain.fill_rect({10, 0, 20, 10}, green.with_alpha(0.5f));
  EXPECT_LT(at(plain, 15, 5).g, 230);
}

TEST(Canvas, NestedClipsIntersectAndPopRestores) {
  Canvas c(40, 40);
  c.push_clip(RectF{0, 0, 20, 20});
  c.push_clip(RectF{10, 10, 30, 30});
  c.fill_rect({0, 0, 40, 40}, blue);
  EXPECT_EQ(c.pixel(15, 15), 0xFF0000FFu);
  EXPECT_EQ(c.pixel(25, 25), 0u);
  EXPECT_EQ(c.pixel(5, 5), 0u);
  c.pop_clip();
  c.fill_rect({0, 0, 40, 40}, red);
  EXPECT_EQ(c.pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(c.pixel(25, 25), 0u);
  c.pop_clip();
  EXPECT_EQ(c.clip(), (IntRect{0, 0, 40, 40}));
  c.push_clip(RectF{5, 5, 0, 0});  // a zero-sized clip hides everything
  c.fill_rect({0, 0, 40, 40}, green);
  EXPECT_EQ(c.pixel(5, 5), 0xFFFF0000u);
}

float covered_area(const Canvas& c) {
  float sum = 0;
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x) sum += (c.pixel(x, y) >> 24) / 255.0f;
  return sum;
}

TEST(Path, FillsOfTheSvgCommands) {
  struct Case {
    const char* commands;
    float area;
  };
  const Case cases[] = {
      {"M2 2 H18 V18 H2 Z", 256},
      {"m2 2 h16 v16 h-16 z", 256},
      {"M10 2 A8 8 0 1 0 10 18 A8 8 0 1 0 10 2 Z", 201.06f},  // a circle of radius 8
      {"M2 2 L18 2 L2 18 Z", 128},
      {"M2 18 C2 2 18 2 18 18 Z", 153.6f},  // cubic with both controls at the top: 3/5 of the box
      {"M2 18 Q10 2 18 18 Z", 85.33f},      // quadratic: 2/3 of its triangle
  };
  for (const Case& c : cases) {
    Canvas canvas(20, 20);
    auto lines = flatten_path(c.commands, {});
    ASSERT_TRUE(lines.has_value()) << c.commands;
    canvas.fill_polygon(fill_contours(*lines), blue);
    EXPECT_NEAR(covered_area(canvas), c.area, c.area * 0.02f) << c.commands;
  }
  EXPECT_FALSE(flatten_path("M 1", {}).has_value());
  EXPECT_FALSE(flatten_path("X 1 2", {}).has_value());
}

TEST(Path, StrokeAndViewBoxFitting) {
  Canvas canvas(40, 20);
  // A 10 x 5 view box fitted into 40 x 20 is scaled by 4; a horizontal line of width 1 becomes
  // 4 pixels high and 32 long (butt caps).
  PathTransform t = fit_view_box(0, 0, 10, 5, {0, 0, 40, 20});
  EXPECT_FLOAT_EQ(t.scale_x, 4);
  auto lines = flatten_path("M1 2.5 H9", t);
  ASSERT_TRUE(lines);
  canvas.fill_polygon(stroke_polylines(*lines, 1 * t.scale_x, LineCap::Butt), red);
  EXPECT_NEAR(covered_area(canvas), 128, 3);
  Canvas round(40, 20);
  round.fill_polygon(stroke_polylines(*lines, 4, LineCap::Round), red);
  EXPECT_NEAR(covered_area(round), 128 + 12.57f, 3);  // plus two half discs
}

TEST(Path, ArcFlagsWithoutSeparators) {
  auto lines = flatten_path("M0 0a5 5 0 015 5", {});
  ASSERT_TRUE(lines);
  const PointF end = lines->front().points.back();
  EXPECT_NEAR(end.x, 5, 1e-3);
  EXPECT_NEAR(end.y, 5, 1e-3);
}

TEST(Canvas, ScaledImageAndTint) {
  RasterImage image{2, 1, {0xFFFF0000u, 0x800000FFu >> 0}};
  image.pixels[1] = Color::rgb(0x0000FF).with_alpha(0.5f).premultiplied();
  Canvas c(8, 4);
  c.draw_image(image, {0, 0, 8, 4}, {});
  expect_near(at(c, 0, 0), {255, 0, 0, 255}, 0, "left keeps red");
  expect_near(at(c, 7, 3), {0, 0, 128, 128}, 1, "right keeps half blue");
  Canvas tinted(8, 4);
  tinted.draw_image(image, {0, 0, 8, 4}, green);
  expect_near(at(tinted, 0, 0), {0, 255, 0, 255}, 0, "tint replaces the colour");
  expect_near(at(tinted, 7, 3), {0, 128, 0, 128}, 1, "tint keeps the alpha");
}

TEST(Canvas, FilteringAnOpaqueWhiteImageStaysOpaqueWhite) {
  // Halfway between two full channels rounds up to 256 if the channels are mixed as one word.
  RasterImage image{2, 2, std::vector<std::uint32_t>(4, 0xFFFFFFFFu)};
  Canvas c(3, 3);  // the middle pixel samples exactly halfway
  c.clear(Color::rgb(0x000000));
  c.draw_image(image, {0, 0, 3, 3}, {});
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) ASSERT_EQ(c.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST(Image, SmallSvgDocuments) {
  auto image = Image::from_svg(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20" fill="none"
      stroke="currentColor" stroke-width="1.5" stroke-linecap="round"><circle cx="10" cy="10" r="7"/>
      <path d="M10 6v5"/><rect x="9" y="13" width="2" height="2" rx="1" fill="#000" stroke="none"/></svg>)");
  ASSERT_TRUE(image);
  const VectorImage* v = image->as_vector();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->view_width, 20);
  ASSERT_EQ(v->paths.size(), 3u);
  EXPECT_EQ(v->paths[0].fill, Color{});  // fill="none" inherited
  EXPECT_EQ(v->paths[0].stroke, Color::rgb(0));
  EXPECT_EQ(v->paths[1].line_cap, LineCap::Round);
  EXPECT_EQ(v->paths[2].fill, Color::rgb(0));
  EXPECT_FALSE(Image::from_svg("<svg><path d='M0 0'/></svg>"));
  Canvas c(40, 40);
  draw_vector_image(c, *v, {0, 0, 40, 40}, blue);
  EXPECT_EQ(at(c, 14, 20).a, 0);    // the ring is hollow
  EXPECT_EQ(at(c, 20, 6).b, 255);   // on the ring (radius 14 at scale 2)
  EXPECT_EQ(at(c, 20, 28).b, 255);  // the dot
}

}  // namespace
}  // namespace qv::toolkit

namespace qv::toolkit {
namespace {

TEST(Canvas, BrokenGeometryDrawsNothing) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  Canvas c(10, 10);
  c.fill_rounded_rect({nan, 0, 5, 5}, 2, Color::rgb(0xFF0000), 1, Color::rgb(0));
  c.fill_rounded_rect({0, 0, inf, 5}, 2, Color::rgb(0xFF0000), 1, Color::rgb(0));
  c.fill_rounded_rect({0, 0, -5, 5}, 2, Color::rgb(0xFF0000), 1, Color::rgb(0));
  Contour broken{{0, 0}, {nan, 5}, {5, 5}};
  c.fill_polygon(std::span<const Contour>(&broken, 1), Color::rgb(0xFF0000));
  c.push_clip(RectF{nan, 0, 5, 5});
  c.fill_rect({0, 0, 10, 10}, Color::rgb(0xFF0000));
  c.pop_clip();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(c.pixel(x, y), 0u);
}

}  // namespace
}  // namespace qv::toolkit
