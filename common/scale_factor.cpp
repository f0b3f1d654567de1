#include "common/scale_factor.h"

#include <cmath>

#include "common/number_text.h"

namespace qv {

std::optional<float> parse_scale_factor(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  const std::optional<float> parsed = parse_float(text);
  if (!parsed) return std::nullopt;
  const float value = *parsed;
  // A scale of zero, below zero, infinite or not a number would break every measure.
  if (!std::isfinite(value) || value <= 0) return std::nullopt;
  return value;
}

}  // namespace qv
