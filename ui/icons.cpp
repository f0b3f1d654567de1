/*
 * Builds the interface's pictures from path data written in the code. Two small helpers turn path
 * commands into a black outline or a black filled shape, and glyph() puts such paths on one square
 * view box. The glyph functions build their image on the first call and hand out a reference to
 * that same image afterwards. The logo takes another way: it is drawn from paths into a pixel
 * canvas once for each size asked for and kept in a map, with logo_pixel_size() choosing the size
 * to ask for.
 */
#include "ui/icons.h"

#include <map>

#include "toolkit/canvas.h"
#include "toolkit/path.h"

namespace qv::ui::icons {

namespace {

using toolkit::Color;
using toolkit::Image;
using toolkit::VectorImage;
using toolkit::VectorPath;

const Color INK = Color::rgb(0x000000);

// Round caps soften the open ends of lines such as the check mark. close() asks for butt caps
// instead, which end exactly at the given points.
VectorPath stroke(const char* commands, float width, toolkit::LineCap cap = toolkit::LineCap::Round) {
  VectorPath p;
  p.commands = commands;
  p.stroke = INK;
  p.stroke_width = width;
  p.line_cap = cap;
  return p;
}
VectorPath fill(const char* commands) {
  VectorPath p;
  p.commands = commands;
  p.fill = INK;
  return p;
}
Image glyph(std::vector<VectorPath> paths) {
  return Image::vector(VectorImage{0, 0, 20, 20, std::move(paths)});
}

}  // namespace

// The bar is one unit thick, from y 9.5 to 10.5, and so centred on the box's middle at 10.
const Image& minimize() {
  static const Image image = glyph({fill("M3 9.5H17V10.5H3Z")});
  return image;
}
const Image& close() {
  static const Image image =
      glyph({stroke("M3.5 3.5L16.5 16.5M16.5 3.5L3.5 16.5", 1.1f, toolkit::LineCap::Butt)});
  return image;
}
const Image& maximize() {
  static const Image image = glyph(
      {stroke("M5 3.5H15A1.5 1.5 0 0 1 16.5 5V15A1.5 1.5 0 0 1 15 16.5H5A1.5 1.5 0 0 1 3.5 15V5A1.5 1.5 0 0 "
              "1 5 3.5Z",
              1.0f)});
  return image;
}
const Image& open_folder() {
  static const Image image =
      glyph({stroke("M2.5 15.5V5A1.5 1.5 0 0 1 4 3.5H7.5L9.5 5.5H15A1.5 1.5 0 0 1 16.5 7V8.5"
                    "M2.5 15.5L5 9.5A1.5 1.5 0 0 1 6.4 8.5H17.5L15 14.5A1.5 1.5 0 0 1 13.6 15.5Z",
                    1.4f)});
  return image;
}
const Image& external_link() {
  // One filled path: the square open at its upper right corner, the shaft and the head.
  static const Image image =
      glyph({fill("M3 5H9V6.5H4.5V15.5H13.5V11H15V17H3Z"
                  "M8.2 10.7L14.2 4.7L15.3 5.8L9.3 11.8Z"
                  "M11 2.5H17.5V9Z")});
  return image;
}
const Image& check_mark() {
  static const Image image = glyph({stroke("M4 10.5L8.2 14.5L16 5.5", 2.4f)});
  return image;
}
// The ring ends at x 9.99 and not at 10 because an SVG arc whose two ends coincide is not drawn at
// all; Z closes the tiny gap. The dot gets round the same rule with two half circles, from 8.7 to
// 11.3 and back.
const Image& error_mark() {
  static const Image image =
      glyph({stroke("M10 1.8A8.2 8.2 0 1 1 9.99 1.8Z", 1.8f), stroke("M10 5.5V11", 2.2f),
             fill("M8.7 14.3A1.3 1.3 0 1 0 11.3 14.3A1.3 1.3 0 1 0 8.7 14.3Z")});
  return image;
}
const Image& arrow_left() {
  static const Image image = glyph({stroke("M16 10H4.5M9 5L4 10L9 15", 1.8f)});
  return image;
}
const Image& info_mark() {
  static const Image image =
      glyph({stroke("M10 1.8A8.2 8.2 0 1 1 9.99 1.8Z", 1.6f), stroke("M10 9V14.5", 1.8f),
             fill("M8.9 6A1.1 1.1 0 1 0 11.1 6A1.1 1.1 0 1 0 8.9 6Z")});
  return image;
}
const Image& warning_mark() {
  static const Image image =
      glyph({stroke("M8.5 3.2Q10 0.8 11.5 3.2L18.2 15Q19.4 17.5 16.6 17.5H3.4Q0.6 17.5 1.8 15Z", 1.6f),
             stroke("M10 7V11.5", 1.8f), fill("M8.9 14.3A1.1 1.1 0 1 0 11.1 14.3A1.1 1.1 0 1 0 8.9 14.3Z")});
  return image;
}
const Image& chevron_down() {
  static const Image image = glyph({stroke("M5 7.5L10 12.5L15 7.5", 1.6f)});
  return image;
}

// For example, 56 at a scale of 1.25 is 70 physical pixels, which gives 96; exactly 64 stays 64,
// and 300 falls through the loop to 256.
int logo_pixel_size(float logical_size, float scale_factor) {
  const float physical = logical_size * scale_factor;
  for (int size : LOGO_PIXEL_SIZES)
    if (physical <= static_cast<float>(size)) return size;
  return LOGO_PIXEL_SIZES.back();
}

// Inserting into a std::map does not move its other elements, so references handed out earlier
// stay valid when another size is added.
const Image& logo(int pixel_size) {
  static std::map<int, Image> made;
  auto found = made.find(pixel_size);
  if (found != made.end()) return found->second;
  // A rounded square in the accent blue holding a stylised memory chip.
  VectorImage art{0, 0, 64, 64, {}};
  VectorPath body;
  body.commands = "M14 2H50A12 12 0 0 1 62 14V50A12 12 0 0 1 50 62H14A12 12 0 0 1 2 50V14A12 12 0 0 1 14 2Z";
  body.fill = Color::rgb(0x3D59FF);
  art.paths.push_back(body);
  VectorPath chip;
  chip.commands = "M18 20H46A3 3 0 0 1 49 23V41A3 3 0 0 1 46 44H18A3 3 0 0 1 15 41V23A3 3 0 0 1 18 20Z";
  chip.fill = Color::rgb(0xFFFFFF);
  art.paths.push_back(chip);
  // The pins stop one unit short of the chip (y 19 against 20 above, 45 against 44 below), which
  // leaves a thin blue line between them.
  VectorPath pins;
  pins.commands =
      "M20 13H24V19H20ZM27 13H31V19H27ZM34 13H38V19H34ZM41 13H45V19H41Z"
      "M20 45H24V51H20ZM27 45H31V51H27ZM34 45H38V51H34ZM41 45H45V51H41Z";
  pins.fill = Color::rgb(0xFFFFFF);
  art.paths.push_back(pins);
  // Painted last and in the body's own blue, so that it looks cut out of the white chip.
  VectorPath bolt;
  bolt.commands = "M34 24L25 33H31L29 40L39 30H33Z";
  bolt.fill = Color::rgb(0x3D59FF);
  art.paths.push_back(bolt);

  toolkit::Canvas canvas(pixel_size, pixel_size);
  canvas.clear(Color{});
  const float s = static_cast<float>(pixel_size);
  toolkit::draw_vector_image(canvas, art, toolkit::RectF{0, 0, s, s}, Color{});
  toolkit::RasterImage raster;
  raster.width = raster.height = pixel_size;
  // The canvas ends with this call, so its pixel_size * pixel_size pixels are copied out. The cast
  // comes before the product, so that it is worked out in std::size_t.
  raster.pixels.assign(canvas.pixels(), canvas.pixels() + static_cast<std::size_t>(pixel_size) * pixel_size);
  return made.emplace(pixel_size, Image::raster(std::move(raster))).first->second;
}

}  // namespace qv::ui::icons
