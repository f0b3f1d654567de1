#include "common/fill.h"

#include <gtest/gtest.h>

namespace {

TEST(Fill, HolesTakeArgumentsInOrder) {
  struct Case {
    std::string got;
    std::string want;
  };
  const Case cases[] = {
      {qv::fill("unknown option {}", "--bogus"), "unknown option --bogus"},
      {qv::fill("{}: --{} takes no value", "--quiet=yes", "quiet"), "--quiet=yes: --quiet takes no value"},
      {qv::fill("{} (os error {})", "Access denied.", 5u), "Access denied. (os error 5)"},
      // A hole without an argument stays; an argument is not scanned again.
      {qv::fill("{} and {}", "{}"), "{} and {}"},
      {qv::fill("no holes", "x"), "no holes"},
      {qv::fill("{", "x"), "{"},
      {qv::fill("{}{}", "a", "b"), "ab"},
      {qv::fill("{}", std::string("owned")), "owned"},
      {qv::fill("{}", -3), "-3"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
