#include "common/scale_factor.h"

#include <charconv>
#include <cmath>

namespace qv {

std::optional<float> parse_scale_factor(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // A scale of zero, below zero, infinite or not a number would break every measure.
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace qv
