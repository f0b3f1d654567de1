#include "protocol/json_value.h"

#include <new>
#include <nlohmann/json.hpp>

#include "common/fill.h"
#include "common/utf.h"

namespace qv::protocol {
namespace {

using json = nlohmann::json;

constexpr std::size_t MAX_ACCOUNT_BYTES = 256;

// Builds JsonValue trees from nlohmann's tokens; it never lets the tokenizer build its own.
class Builder {
 public:
  explicit Builder(JsonValue& root) : root_(root) {}

  bool null() { return put(JsonValue{}); }
  bool boolean(bool b) {
    JsonValue v;
    v.kind = JsonValue::Kind::Bool;
    v.boolean = b;
    return put(std::move(v));
  }
  bool number_integer(json::number_integer_t n) {
    JsonValue v;
    if (n >= 0) {  // "-0"
      v.kind = JsonValue::Kind::Unsigned;
      v.number = static_cast<std::uint64_t>(n);
    } else {
      v.kind = JsonValue::Kind::Negative;
      v.text = std::to_string(n);
    }
    return put(std::move(v));
  }
  bool number_unsigned(json::number_unsigned_t n) {
    JsonValue v;
    v.kind = JsonValue::Kind::Unsigned;
    v.number = n;
    return put(std::move(v));
  }
  bool number_float(json::number_float_t, const std::string& raw) {
    JsonValue v;
    v.text = raw;
    if (raw.find_first_of(".eE") != std::string::npos) {
      v.kind = JsonValue::Kind::Fraction;
    } else {
      // Whole, but outside the 64-bit range the tokenizer keeps exactly.
      v.kind = raw.starts_with('-') ? JsonValue::Kind::Negative : JsonValue::Kind::BigInteger;
    }
    return put(std::move(v));
  }
  bool string(std::string& s) {
    JsonValue v;
    v.kind = JsonValue::Kind::String;
    v.text = std::move(s);
    return put(std::move(v));
  }
  bool binary(json::binary_t&) { return refuse("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(JsonValue::Kind::Object); }
  bool key(std::string& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(JsonValue::Kind::Array); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string_view what = ex.what();
    // "[json.exception.parse_error.101] parse error at ..." without the library's tag.
    if (what.starts_with("[json.exception.")) {
      if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    // The tokenizer repeats the bytes it last read, raw and up to a whole string token long.
    error_ = shorten_utf8(escape_invalid_utf8(what), MAX_ACCOUNT_BYTES);
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool refuse(std::string message) {
    error_ = std::move(message);
    return false;
  }

  JsonValue* place(JsonValue&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    JsonValue& top = *stack_.back();
    if (top.kind == JsonValue::Kind::Array) {
      top.items.push_back(std::move(v));
      return &top.items.back();
    }
    top.members.push_back(JsonMember{std::move(key_), std::move(v)});
    key_.clear();
    return &top.members.back().value;
  }
  bool put(JsonValue&& v) {
    place(std::move(v));
    return true;
  }
  bool open(JsonValue::Kind kind) {
    if (stack_.size() >= MAX_JSON_DEPTH) {
      return refuse(qv::fill("recursion limit exceeded: arrays and objects nest deeper than {} levels",
                             MAX_JSON_DEPTH));
    }
    JsonValue v;
    v.kind = kind;
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  JsonValue& root_;
  std::vector<JsonValue*> stack_;
  std::string key_;
  std::string error_;
};

}  // namespace

Result<JsonValue> parse_json(std::string_view text) {
  // The tokenizer would skip a byte-order mark and stop at a NUL byte as if the text ended there.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("a byte-order mark at the start of the message");
  if (auto nul = text.find('\0'); nul != std::string_view::npos) {
    return fail("a NUL byte at offset " + std::to_string(nul));
  }
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return fail("unexpected end of input: the message holds no value");
  }
  JsonValue root;
  Builder builder(root);
  try {
    if (!json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true, false)) {
      return fail(builder.error().empty() ? std::string("the JSON could not be read") : builder.error());
    }
  } catch (const std::bad_alloc&) {
    return fail("out of memory while reading the JSON");
  } catch (const std::exception& e) {
    return fail(shorten_utf8(escape_invalid_utf8(e.what()), MAX_ACCOUNT_BYTES));
  }
  return root;
}

std::string describe_json(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return value.boolean ? "boolean `true`" : "boolean `false`";
    case JsonValue::Kind::Unsigned:
      return "integer `" + std::to_string(value.number) + "`";
    case JsonValue::Kind::Negative:
    case JsonValue::Kind::BigInteger:
      return "integer `" + value.text + "`";
    case JsonValue::Kind::Fraction:
      return "floating point `" + value.text + "`";
    case JsonValue::Kind::String: {
      std::string shown = value.text.size() > 64 ? value.text.substr(0, 64) + "..." : value.text;
      return "string " + json(shown).dump(-1, ' ', false, json::error_handler_t::replace);
    }
    case JsonValue::Kind::Array:
      return "sequence";
    case JsonValue::Kind::Object:
      return "map";
  }
  return "value";
}

}  // namespace qv::protocol
