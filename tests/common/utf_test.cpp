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

TEST(Utf, EscapeInvalidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain \xD0\x91 \xF0\x9F\x98\x80", "plain \xD0\x91 \xF0\x9F\x98\x80"},
      {"'\"\xFF'", "'\"\\xFF'"},
      {"\xC0\xAF", "\\xC0\\xAF"},           // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},  // surrogate
      {"a\xE2\x82", "a\\xE2\\x82"},         // cut short at the end
      {"\xE2\x82z", "\\xE2\\x82z"},         // cut short before ASCII
      {"\x80\x80", "\\x80\\x80"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(qv::escape_invalid_utf8(in), out);
    EXPECT_TRUE(qv::is_valid_utf8(qv::escape_invalid_utf8(in)));
  }
}

TEST(Utf, EscapeControlCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"Scratch\n2026-01-02 03:04:05  uninstalled", "Scratch\\n2026-01-02 03:04:05  uninstalled"},
      {std::string("a\0b", 3), "a\\u0000b"},
      {"\r\t\x1B\x7F", "\\r\\t\\u001b\\u007f"},
      {"\xC2\x85", "\\u0085"},  // NEL, a C1 control
      {"\xE2\x80\xAE"
       "abc",
       "\\u202eabc"},                                                 // right-to-left override
      {"\xE2\x81\xA6\xE2\x80\x8F\xD8\x9C", "\\u2066\\u200f\\u061c"},  // isolate, marks
      {"\xE2\x80\xA8", "\\u2028"},                                    // line separator
      // Paths, letters, joiners and bytes that are not UTF-8 are left as they are.
      {"C:\\Program Files\\\xD0\x91 \xE2\x80\x8D \xFF", "C:\\Program Files\\\xD0\x91 \xE2\x80\x8D \xFF"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(qv::escape_control_characters(in), out) << out;
  EXPECT_EQ(qv::escape_control_characters("a\nb\rc", true), "a\nb\\rc");
}

TEST(Utf, ShortenKeepsTheStartAndSaysWhatWasLeftOut) {
  EXPECT_EQ(qv::shorten_utf8("abcdef", 6), "abcdef");
  EXPECT_EQ(qv::shorten_utf8("abcdef", 4), "abcd... (2 more bytes left out)");
  // A limit inside a sequence cuts before it, never through it.
  EXPECT_EQ(qv::shorten_utf8("ab\xF0\x9F\x98\x80"
                             "cd",
                             5),
            "ab... (6 more bytes left out)");
  EXPECT_EQ(qv::shorten_utf8("ab\xF0\x9F\x98\x80"
                             "cd",
                             6),
            "ab\xF0\x9F\x98\x80... (2 more bytes left out)");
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
