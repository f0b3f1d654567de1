#pragma once
// The window's pictures: one-colour glyphs on a 20 x 20 view box (the drawing recolours them)
// and the product's logo at its eleven pixel sizes.

#include <array>

#include "toolkit/image.h"

namespace qv::ui::icons {

const toolkit::Image& minimize();
const toolkit::Image& close();
const toolkit::Image& maximize();
const toolkit::Image& check_mark();
const toolkit::Image& error_mark();  // a circle with an exclamation mark
const toolkit::Image& arrow_left();
const toolkit::Image& info_mark();     // a lower-case i in a circle
const toolkit::Image& warning_mark();  // an exclamation mark in a rounded triangle
const toolkit::Image& chevron_down();
const toolkit::Image& open_folder();
// A square with an arrow leaving its upper right corner.
const toolkit::Image& external_link();

inline constexpr std::array<int, 11> LOGO_PIXEL_SIZES{16, 24, 32, 48, 64, 96, 128, 160, 192, 224, 256};

// The pixel size of the logo picture for a logical size at a scale factor: the first that is not
// smaller than the physical size, else the largest.
int logo_pixel_size(float logical_size, float scale_factor);
// The logo rendered at one of LOGO_PIXEL_SIZES (made once, then shared).
const toolkit::Image& logo(int pixel_size);

}  // namespace qv::ui::icons
