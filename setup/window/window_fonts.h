#pragma once
// The fonts the window's languages are shown in, from the Windows Fonts folder.

#include <string>

#include "toolkit/font.h"

namespace qv {

// Adds each family the language table names from its files in `fonts_folder` (a collection's
// faces whose names give the family, each at its weight); answers how many faces were added.
// Only the default instance of a variable font is drawn: the Segoe UI Variable families take
// their heavier weights from Segoe UI's static files.
int add_language_fonts(toolkit::FontCollection& fonts, const std::string& fonts_folder);

}  // namespace qv
