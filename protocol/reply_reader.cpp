#include "protocol/reply_reader.h"

#include "protocol/record_tables.h"

namespace qv::protocol {
namespace detail {

std::optional<Character> single_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return std::nullopt;
  if (length == 1) return Character(lead);
  Character c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return c;
}

std::string one_of(std::span<const std::string_view> tags) {
  std::string out = "one of ";
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (i) out += ", ";
    out += '`';
    out += tags[i];
    out += '`';
  }
  return out;
}

ReadOutcome read_enum_tag(const JsonValue& v, std::string_view enum_name, std::string& tag,
                          const JsonValue*& payload) {
  payload = nullptr;
  if (v.kind == JsonValue::Kind::String) {
    tag = v.text;
    return {};
  }
  if (v.kind == JsonValue::Kind::Object) {
    if (v.members.size() != 1) {
      return read_error("invalid length " + std::to_string(v.members.size()) + ", expected enum " +
                        std::string(enum_name) + " as a map with one member");
    }
    tag = v.members[0].key;
    payload = &v.members[0].value;
    return {};
  }
  return wrong_type(v, "enum " + std::string(enum_name));
}

std::expected<std::size_t, ReadError> read_kind_tag(const JsonValue& v,
                                                    std::span<const std::string_view> tags) {
  if (v.kind == JsonValue::Kind::String) {
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] == v.text) return i;
    }
    return read_error("unknown variant `" + shown_outside_text(v.text) + "`, expected " + one_of(tags));
  }
  if (v.kind == JsonValue::Kind::Unsigned && v.number < tags.size())
    return static_cast<std::size_t>(v.number);
  if (v.kind == JsonValue::Kind::Unsigned || v.kind == JsonValue::Kind::Negative ||
      v.kind == JsonValue::Kind::BigInteger) {
    return read_error("invalid value: " + describe_json(v) + ", expected variant index 0 <= i < " +
                      std::to_string(tags.size()));
  }
  return wrong_type(v, "variant identifier");
}

}  // namespace detail

Result<Response> read_response(std::span<const JsonMember> members) {
  using namespace detail;
  const JsonValue* tag = nullptr;
  for (const JsonMember& m : members) {
    if (m.key != "response") continue;
    if (tag) return fail("duplicate field `response`");
    tag = &m.value;
  }
  if (!tag) return fail("missing field `response`");
  auto index = read_kind_tag(*tag, RESPONSE_TAGS);
  if (!index) return fail(at_key(std::move(index.error()), "response").account());
  Response response;
  if (auto r = read_alternative(*index, members, response.kind); !r) return fail(r.error().account());
  return response;
}

Result<Envelope> read_reply(std::string_view message) {
  using namespace detail;
  auto json = parse_json(message);
  if (!json) return forward(json);
  if (json->kind != JsonValue::Kind::Object)
    return fail(wrong_type(*json, "struct Envelope").error().account());
  Envelope envelope;
  bool has_version = false;
  std::vector<JsonMember> rest;
  rest.reserve(json->members.size());
  for (JsonMember& m : json->members) {
    if (m.key != "version") {
      rest.push_back(std::move(m));
      continue;
    }
    if (has_version) return fail("duplicate field `version`");
    has_version = true;
    if (auto r = Codec<std::uint32_t>::read(m.value, envelope.version); !r) {
      return fail(at_key(std::move(r.error()), "version").account());
    }
  }
  if (!has_version) return fail("missing field `version`");
  auto response = read_response(rest);
  if (!response) return forward(response);
  envelope.response = std::move(*response);
  return envelope;
}

Result<DiskSpec> read_disk_spec(const JsonValue& value) {
  DiskSpec spec;
  if (auto r = detail::Codec<DiskSpec>::read(value, spec); !r) return fail(r.error().account());
  return spec;
}

Result<ValidationIssue> read_validation_issue(const JsonValue& value) {
  ValidationIssue issue;
  if (auto r = detail::Codec<ValidationIssue>::read(value, issue); !r) return fail(r.error().account());
  return issue;
}

}  // namespace qv::protocol
