#pragma once
// A reply's JSON, buffered as written: object members keep their order and their duplicates,
// numbers keep what they were (so no integer is ever rounded through a double). The record
// readers apply the protocol's rules on top of this.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace qv::protocol {

// Deeper arrays and objects are refused; the outermost value is level 1.
inline constexpr std::size_t MAX_JSON_DEPTH = 127;

struct JsonMember;

struct JsonValue {
  enum class Kind : std::uint8_t {
    Null,
    Bool,
    Unsigned,    // a whole number 0 to 2^64-1 in `number`
    Negative,    // a whole negative number; `text` holds its digits
    BigInteger,  // a whole number above 2^64-1; `text` holds its digits
    Fraction,    // a number with a fraction or an exponent; `text` holds it as written
    String,
    Array,
    Object,
  };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::uint64_t number = 0;
  std::string text;  // a string's decoded UTF-8, or a number as written
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// Strict: exactly one JSON value, blanks around it allowed; no byte-order mark, no NUL byte,
// valid UTF-8 without lone surrogates, depth at most MAX_JSON_DEPTH. The error's message is the
// account of what was wrong.
Result<JsonValue> parse_json(std::string_view text);

// "a string \"x\"", "integer `5`", "sequence", ... for accounts of a wrong value.
std::string describe_json(const JsonValue& value);

}  // namespace qv::protocol
