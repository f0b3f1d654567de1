#include "protocol/json_value.h"

#include <gtest/gtest.h>

#include "common/utf.h"

namespace qv::protocol {
namespace {

std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(ParseJson, KeepsMembersInOrderWithTheirDuplicates) {
  auto v = parse_json(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(v) << v.error().message;
  ASSERT_EQ(v->members.size(), 3u);
  EXPECT_EQ(v->members[0].key, "b");
  EXPECT_EQ(v->members[1].key, "a");
  EXPECT_EQ(v->members[2].value.number, 3u);
}

TEST(ParseJson, ClassifiesNumbersWithoutLoss) {
  struct Case {
    const char* text;
    JsonValue::Kind kind;
  };
  const Case cases[] = {
      {"0", JsonValue::Kind::Unsigned},
      {"-0", JsonValue::Kind::Unsigned},
      {"18446744073709551615", JsonValue::Kind::Unsigned},
      {"18446744073709551616", JsonValue::Kind::BigInteger},
      {"-1", JsonValue::Kind::Negative},
      {"-99999999999999999999", JsonValue::Kind::Negative},
      {"1.0", JsonValue::Kind::Fraction},
      {"1e3", JsonValue::Kind::Fraction},
  };
  for (const Case& c : cases) {
    auto v = parse_json(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->kind, c.kind) << c.text;
  }
  EXPECT_EQ(parse_json("18446744073709551615")->number, 18446744073709551615u);
  EXPECT_EQ(parse_json("18446744073709551616")->text, "18446744073709551616");
}

TEST(ParseJson, DepthLimit) {
  EXPECT_TRUE(parse_json(nested(127)));
  EXPECT_FALSE(parse_json(nested(128)));
  // The limit holds wherever the nesting is, also in a member no record reads.
  EXPECT_TRUE(parse_json(R"({"skip":)" + nested(126) + "}"));
  auto deep = parse_json(R"({"skip":)" + nested(127) + "}");
  ASSERT_FALSE(deep);
  EXPECT_NE(deep.error().message.find("recursion limit"), std::string::npos);
}

TEST(ParseJson, RefusesWhatIsNotStrictJson) {
  const char* refused[] = {
      "",
      "   ",
      "\xEF\xBB\xBF{}",  // byte-order mark
      "{} x",            // trailing text
      "{}{}",
      "{\"a\":1,}",
      "[1,]",
      "{\"a\":\"\x01\"}",          // raw control character
      "{\"a\":\"\xC3\"}",          // cut UTF-8
      "{\"a\":\"\xED\xA0\x80\"}",  // surrogate in UTF-8
      "{\"a\":\"\\ud800\"}",       // lone high surrogate
      "{\"a\":\"\\udc00\"}",       // lone low surrogate
      "{\"a\":NaN}",
      "/*c*/{}",
      "{'a':1}",
  };
  for (const char* text : refused) EXPECT_FALSE(parse_json(text)) << text;
  // The tokenizer would stop at a NUL byte and take what came before.
  EXPECT_FALSE(parse_json(std::string_view("{}\0x", 4)));
  EXPECT_FALSE(parse_json(std::string_view("{\"a\":\"\0\"}", 9)));
}

TEST(ParseJson, AcceptsBlanksAroundAndDecodesEscapes) {
  auto v = parse_json(" \t\r\n{\"a\":\"\\u00e9\\ud83d\\ude00\\u0000\"} \n");
  ASSERT_TRUE(v) << v.error().message;
  EXPECT_EQ(v->members[0].value.text, std::string("\xC3\xA9\xF0\x9F\x98\x80\0", 7));
}

TEST(ParseJson, AccountsShowBadBytesEscapedAndStayShort) {
  const std::string long_string = "{\"a\":\"" + std::string(1 << 20, 'x') + "\xFF\"}";
  const std::string cases[] = {"\"\xFF", "{\"a\":\"\xC3\"}", "{\"\xFE\":1}", long_string};
  for (const std::string& text : cases) {
    auto v = parse_json(text);
    ASSERT_FALSE(v);
    const std::string& account = v.error().message;
    EXPECT_TRUE(is_valid_utf8(account)) << account;
    EXPECT_LT(account.size(), 400u) << account.substr(0, 400);
  }
  auto bad_byte = parse_json("\"\xFF");
  ASSERT_FALSE(bad_byte);
  EXPECT_NE(bad_byte.error().message.find("'\"\\xFF'"), std::string::npos) << bad_byte.error().message;
}

TEST(ParseJson, EmptyInputIsAnUnexpectedEnd) {
  auto v = parse_json("");
  ASSERT_FALSE(v);
  EXPECT_NE(v.error().message.find("end of input"), std::string::npos);
}

}  // namespace
}  // namespace qv::protocol
