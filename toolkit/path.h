#pragma once
// Vector paths: SVG path data flattened into polylines, filled or stroked as polygons.

#include <optional>
#include <string_view>
#include <vector>

#include "toolkit/canvas.h"
#include "toolkit/image.h"

namespace qv::toolkit {

struct Polyline {
  std::vector<PointF> points;
  bool closed = false;
};

struct PathTransform {
  float scale_x = 1, scale_y = 1, dx = 0, dy = 0;
  PointF apply(PointF p) const { return {p.x * scale_x + dx, p.y * scale_y + dy}; }
};

// Parses SVG path data (M L H V C S Q T A Z, absolute and relative) and flattens the curves
// finely enough for the transform's scale. None for malformed data.
std::optional<std::vector<Polyline>> flatten_path(std::string_view commands, const PathTransform& transform);

// Fits a view box into a rectangle, keeping its aspect ratio, centred.
PathTransform fit_view_box(float view_x, float view_y, float view_width, float view_height,
                           const RectF& into);

// The outline of a stroke of the given width as contours of one orientation (their union is
// the stroke under a non-zero fill). Joins are round.
std::vector<Contour> stroke_polylines(const std::vector<Polyline>& lines, float width, LineCap cap);
std::vector<Contour> fill_contours(const std::vector<Polyline>& lines);

// Draws a vector image fitted into `dest`; a non-transparent tint replaces every colour.
void draw_vector_image(Canvas& canvas, const VectorImage& image, const RectF& dest, Color tint);

}  // namespace qv::toolkit
