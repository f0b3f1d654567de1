#pragma once
// The licence agreement that the licence page shows: a copy of the payload's EULA.txt (UTF-8),
// built into the program.

#include <string_view>

namespace qv::ui {

std::string_view built_in_license_text();

}  // namespace qv::ui
