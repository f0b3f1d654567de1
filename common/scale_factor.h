#pragma once

#include <optional>
#include <string_view>

namespace qv {

// A scale factor text, as the scale-factor environment variable holds it: a number parsed
// completely, finite and above 0.
std::optional<float> parse_scale_factor(std::string_view text);

}  // namespace qv
