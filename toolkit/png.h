#pragma once
// PNG files of a canvas (snapshots for people to look at, and the pictures tests compare).

#include <string>
#include <vector>

#include "common/error.h"
#include "toolkit/canvas.h"

namespace qv::toolkit {

// Pixels as a PNG file holds them: rows of R, G, B, A bytes, alpha not premultiplied.
struct RgbaPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
};

RgbaPicture straight_rgba(const Canvas& canvas);

// Writes the canvas as an RGBA PNG (straight alpha).
Status write_png(const Canvas& canvas, const std::string& path);
Status write_png(const RgbaPicture& picture, const std::string& path);
Result<RgbaPicture> read_png(const std::string& path);

}  // namespace qv::toolkit
