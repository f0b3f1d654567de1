#include "common/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, RoundTripAndRefusals) {
  EXPECT_EQ(qv::utf8_to_utf16("Беларуская 日本語 😀").value(), u"Беларуская 日本語 😀");
  EXPECT_EQ(qv::utf16_to_utf8(u"zh 繁體 😀").value(), "zh 繁體 😀");
  const char* invalid[] = {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xFF"};
  for (const char* s : invalid) {
    EXPECT_FALSE(qv::is_valid_utf8(s)) << s;
    EXPECT_FALSE(qv::utf8_to_utf16(s).has_value());
  }
  EXPECT_TRUE(qv::is_valid_utf8(""));
}

TEST(Utf, LonelySurrogatesBecomeReplacement) {
  const char16_t lone_high[] = {u'a', 0xD800, u'b', 0};
  EXPECT_EQ(qv::utf16_to_utf8_lossy(lone_high),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_FALSE(qv::utf16_to_utf8(lone_high).has_value());
  const char16_t lone_low_at_end[] = {u'a', 0xDC00, 0};
  EXPECT_EQ(qv::utf16_to_utf8_lossy(lone_low_at_end), "a\xEF\xBF\xBD");
}

TEST(Utf, AsciiCase) {
  EXPECT_EQ(qv::ascii_lower("QuIeT-Ä"), "quiet-Ä");
  EXPECT_TRUE(qv::equals_ignoring_ascii_case("TRAY", "tray"));
  EXPECT_FALSE(qv::equals_ignoring_ascii_case("tray", "trays"));
}

}  // namespace

namespace {

TEST(Utf, Wtf8KeepsLoneSurrogatesInvalid) {
  const char16_t lone[] = {u'-', u'-', 0xDC01, 0};
  const std::string wtf8 = qv::utf16_to_wtf8(lone);
  EXPECT_FALSE(qv::is_valid_utf8(wtf8));
  EXPECT_EQ(qv::utf16_to_wtf8(u"ok 😀"), "ok 😀");
}

}  // namespace
