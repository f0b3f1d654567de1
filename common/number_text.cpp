#include "common/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qv {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string shortest_float_text(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  // The fewest significant digits that read back as the value; 9 always do.
  char text[32];
  int digits = 1;
  for (; digits < 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
  // text is [-]d[.ddd]e(+|-)dd
  std::string_view all(text);
  const bool negative = all.front() == '-';
  if (negative) all.remove_prefix(1);
  const std::size_t e = all.find('e');
  std::string mantissa;
  for (char c : all.substr(0, e))
    if (c != '.') mantissa.push_back(c);
  const int exponent = std::atoi(std::string(all.substr(e + 1)).c_str());

  std::string fixed;
  if (exponent >= 0) {
    if (exponent + 1 >= digits) {
      // A whole number: of the texts this long, its own exact digits are the nearest.
      char whole[48];
      std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(negative ? -value : value));
      fixed = whole;
    } else {
      fixed = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
              mantissa.substr(static_cast<std::size_t>(exponent) + 1);
    }
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  }
  std::string scientific = mantissa.substr(0, 1);
  if (digits > 1) scientific += "." + mantissa.substr(1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  scientific += exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  std::string& chosen = scientific.size() < fixed.size() ? scientific : fixed;
  return negative ? "-" + chosen : chosen;
}

std::string fixed_text(double value, int decimals) {
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

std::optional<float> parse_float(std::string_view text) {
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t first = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == first) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  const std::string copy(text);
  errno = 0;
  const float value = std::strtof(copy.c_str(), nullptr);
  // Out of range either way: too large, or too small to be anything but zero.
  if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::nullopt;
  return value;
}

}  // namespace qv
