#include "common/win32.h"

#include <gtest/gtest.h>

namespace {

TEST(OsError, MessageThenCode) {
  const std::string text = qv::os_error_text(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(text.ends_with(" (os error 5)")) << text;
  EXPECT_GT(text.size(), std::string(" (os error 5)").size());
  EXPECT_NE(text.front(), ' ');
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(qv::os_error(2).os_code, 2u);
}

// Some system messages run over lines (and translated ones more often than English ones).
TEST(OsError, AMessageOfSeveralLinesIsOneLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"Access is denied.\r\n", "Access is denied."},
      {"  The drive is not ready.\r\n\r\nInsert a disk.\r\n", "The drive is not ready. Insert a disk."},
      {"first \r\n  second\nthird", "first second third"},
      {"\r\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::one_line_message(c.text), c.line) << c.text;
}

TEST(OsError, ACodeWithoutAMessageIsNamedAlone) {
  // The customer bit: no system has a message for such a code.
  constexpr std::uint32_t code = 0x20001234;
  ASSERT_EQ(qv::system_message(code), "");
  EXPECT_EQ(qv::os_error_text(code), "(os error 536875572)");
  EXPECT_EQ(qv::os_error(code).context("installing the driver").message,
            "installing the driver: (os error 536875572)");
}

// The driver installer's codes are known by their hexadecimal form; every other code stays decimal.
TEST(OsError, DeviceInstallationCodesAreHexadecimal) {
  const struct {
    std::uint32_t code;
    const char* text;
  } cases[] = {
      {0xE0000203, "0xE0000203"},  // no driver selected
      {0xE000020B, "0xE000020B"}, {0xE0000000, "0xE0000000"}, {0xFFFFFFFF, "0xFFFFFFFF"},
      {0xC0000005, "3221225477"},  // two of the three bits only
      {0x80070005, "2147942405"}, {0x20001234, "536875572"},  {5, "5"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::os_error_code_text(c.code), c.text) << c.code;
  EXPECT_TRUE(qv::os_error_text(0xE0000203).ends_with("(os error 0xE0000203)"))
      << qv::os_error_text(0xE0000203);
}

TEST(UniqueHandle, ClosesOnce) {
  HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    qv::UniqueHandle owner(raw);
    qv::UniqueHandle moved(std::move(owner));
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move): the moved-from state
    EXPECT_FALSE(owner.valid());
    EXPECT_TRUE(moved.valid());
  }
  DWORD flags = 0;
  EXPECT_FALSE(::GetHandleInformation(raw, &flags));
}

}  // namespace
