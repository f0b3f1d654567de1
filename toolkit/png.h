#pragma once
// PNG files of a canvas (snapshots for people to look at).

#include <string>

#include "common/error.h"
#include "toolkit/canvas.h"

namespace qv::toolkit {

// Writes the canvas as an RGBA PNG (straight alpha).
Status write_png(const Canvas& canvas, const std::string& path);

}  // namespace qv::toolkit
