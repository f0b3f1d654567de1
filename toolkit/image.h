#pragma once
// Images: a raster picture (premultiplied BGRA) or a vector picture (paths on a view box).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/color.h"

namespace qv::toolkit {

struct RasterImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied 0xAARRGGBB, row after row
};

enum class LineCap { Butt, Round, Square };

struct VectorPath {
  std::string commands;  // SVG path data
  std::optional<Color> fill;
  std::optional<Color> stroke;
  float stroke_width = 1;
  LineCap line_cap = LineCap::Butt;
};

struct VectorImage {
  float view_x = 0, view_y = 0, view_width = 0, view_height = 0;
  std::vector<VectorPath> paths;
};

class Image {
 public:
  Image() = default;
  static Image raster(RasterImage image) {
    Image result;
    result.raster_ = std::make_shared<const RasterImage>(std::move(image));
    return result;
  }
  static Image vector(VectorImage image) {
    Image result;
    result.vector_ = std::make_shared<const VectorImage>(std::move(image));
    return result;
  }
  // A small SVG document: <svg viewBox> with <path>, <circle>, <rect> and <line> elements and
  // their fill, stroke, stroke-width and stroke-linecap attributes. None when it has no view box.
  static std::optional<Image> from_svg(std::string_view document);

  const RasterImage* as_raster() const { return raster_.get(); }
  const VectorImage* as_vector() const { return vector_.get(); }
  bool empty() const { return !raster_ && !vector_; }
  // The natural size in logical pixels.
  float natural_width() const;
  float natural_height() const;

  friend bool operator==(const Image& a, const Image& b) {
    return a.raster_ == b.raster_ && a.vector_ == b.vector_;
  }

 private:
  std::shared_ptr<const RasterImage> raster_;
  std::shared_ptr<const VectorImage> vector_;
};

}  // namespace qv::toolkit
