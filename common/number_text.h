#pragma once
// Number texts without the C++ library's floating-point conversions, whose tables and locale
// machinery would more than double the size of the setup program. The C runtime's own
// conversions (correctly rounded on both platforms) do the digits.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The shortest decimal text that reads back as the same float, in fixed or exponent form,
// whichever is shorter (fixed on a tie): 2.25, 3, 1e+10, 1.5e-07. As std::to_chars gives it.
std::string shortest_float_text(float value);

// The value with exactly `decimals` digits after the point, rounded to nearest from the
// double's exact value, ties to even: 1.25 with 1 decimal is "1.2".
std::string fixed_text(double value, int decimals);

// A decimal number that fills the whole text: digits with an optional point and fraction, an
// optional exponent; no sign, no blanks, no hexadecimal, no "inf" or "nan". None for anything
// else and for a value out of the float's range.
std::optional<float> parse_float(std::string_view text);

}  // namespace qv
