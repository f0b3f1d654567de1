#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace {

using qv::fixed_text;
using qv::parse_float;
using qv::shortest_float_text;

std::string library_shortest(float value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string library_fixed(double value, int decimals) {
  char text[512];
  return std::string(text,
                     std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr);
}

float float_of_bits(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(NumberText, ShortestFloatTextPicksTheShorterForm) {
  struct Case {
    float value;
    const char* want;
  };
  const Case cases[] = {
      {2.25f, "2.25"},
      {3.0f, "3"},
      {1.1f, "1.1"},
      {100.0f, "100"},              // fixed wins the tie against 1e+02
      {1e10f, "1e+10"},             // 11 digits fixed
      {123456790.0f, "123456792"},  // a whole number prints exact
      {9.028231e10f, "90282311680"},
      {0.0001f, "1e-04"},  // shorter than 0.0001
      {0.001f, "0.001"},
      {1.5e-7f, "1.5e-07"},
      {-2.5f, "-2.5"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::infinity(), "inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_float_text(c.value), c.want) << c.want;
}

TEST(NumberText, ShortestFloatTextMatchesTheLibraryAcrossFloats) {
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    const float value = float_of_bits(static_cast<std::uint32_t>(random()));
    if (std::isnan(value)) continue;
    ASSERT_EQ(shortest_float_text(value), library_shortest(value)) << library_shortest(value);
  }
  // Text scale factors: hundredths times the common monitor scales.
  for (int percent = 100; percent <= 225; ++percent) {
    for (float dpi : {96.0f, 120.0f, 144.0f, 168.0f, 192.0f}) {
      const float value = static_cast<float>(percent) / 100.0f * dpi / 96.0f;
      ASSERT_EQ(shortest_float_text(value), library_shortest(value));
    }
  }
}

TEST(NumberText, FixedTextRoundsTheExactValueTiesToEven) {
  struct Case {
    double value;
    int decimals;
    const char* want;
  };
  const Case cases[] = {
      {1.25, 1, "1.2"},                            // an exact tie goes to the even digit
      {1.75, 1, "1.8"},         {1.35, 1, "1.4"},  // 1.350000000000000088... is above the tie
      {0.125, 2, "0.12"},       {2.5, 0, "2"},    {3.5, 0, "4"},
      {2.675, 2, "2.67"},  // 2.67499999999999982...
      {1023.999, 2, "1024.00"}, {0.0, 2, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixed_text(c.value, c.decimals), c.want) << c.want;

  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> any(0.0, 2000.0);
  for (int i = 0; i < 20000; ++i) {
    const double value = i % 2 ? any(random) : std::ldexp(static_cast<double>(random() % 4096), -10);
    const int decimals = static_cast<int>(random() % 4);
    ASSERT_EQ(fixed_text(value, decimals), library_fixed(value, decimals)) << value;
  }
}

TEST(NumberText, ParseFloatTakesOnlyAPlainDecimalNumber) {
  struct Case {
    const char* text;
    std::optional<float> want;
  };
  const Case cases[] = {
      {"1", 1.0f},
      {"2.25", 2.25f},
      {"1.", 1.0f},
      {".5", 0.5f},
      {"007.50", 7.5f},
      {"1e2", 100.0f},
      {"1E+2", 100.0f},
      {"25e-1", 2.5f},
      {"0", 0.0f},
      {"1e-40", 1e-40f},  // below the normal range, still a float
      {"", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e50", std::nullopt},   // too large for a float
      {"1e-50", std::nullopt},  // too small to be anything but zero
  };
  for (const auto& c : cases) EXPECT_EQ(parse_float(c.text), c.want) << '"' << c.text << '"';
}

TEST(NumberText, ParseFloatReadsBackTheShortestText) {
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) {
    const float value = std::fabs(float_of_bits(static_cast<std::uint32_t>(random())));
    if (!std::isfinite(value) || value == 0) continue;
    const std::string text = library_shortest(value);
    ASSERT_EQ(parse_float(text), value) << text;
  }
}

}  // namespace
