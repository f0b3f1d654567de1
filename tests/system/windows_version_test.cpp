/*
 * Checks with a table which texts count as a build number; 0 is the answer for the rest.
 */
#include "system/windows_version.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsVersion, BuildNumbers) {
  struct Case {
    std::string_view text;
    std::uint32_t want;
  };
  // 4294967295 is the largest 32-bit value, and one more must give 0 instead of wrapping. Outer
  // blanks and a single plus sign are accepted.
  const Case cases[] = {
      {"19045", 19045},
      {"  19045 \t", 19045},
      {"+19045", 19045},
      {"19045a", 0},
      {"-19045", 0},
      {"", 0},
      {"+", 0},
      {"-", 0},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {"99999999999999999999", 0},
      {"1 9045", 0},
      {"++1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::parse_build_number(c.text), c.want) << c.text;
}

}  // namespace
