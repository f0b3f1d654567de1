#pragma once
// The machinery behind the records' field-descriptor tables. Each record has one table (see
// record_tables.h): debug name, JSON key and presence of every member, in declaration order.
// The reader and the debug printer both walk that table, so the two cannot drift apart.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "protocol/debug_text.h"
#include "protocol/json_value.h"
#include "protocol/records.h"

namespace qv::protocol::detail {

// What went wrong, and where: `path` is built outwards while the error travels up, such as
// "disks[0].held".
struct ReadError {
  std::string message;
  std::string path;

  std::string account() const { return path.empty() ? message : message + " at " + path; }
};
using ReadOutcome = std::expected<void, ReadError>;

inline std::unexpected<ReadError> read_error(std::string message) {
  return std::unexpected(ReadError{std::move(message), {}});
}
inline std::unexpected<ReadError> wrong_type(const JsonValue& v, std::string_view expected) {
  return read_error("invalid type: " + describe_json(v) + ", expected " + std::string(expected));
}
inline ReadError at_key(ReadError e, std::string_view key) {
  e.path = std::string(key) + (e.path.empty() || e.path.front() == '[' ? "" : ".") + e.path;
  return e;
}
inline ReadError at_index(ReadError e, std::size_t i) {
  e.path = "[" + std::to_string(i) + "]" + (e.path.empty() || e.path.front() == '[' ? "" : ".") + e.path;
  return e;
}

// Required: must be there (and not null). Optional: absent or null read as none. Default: absent
// reads as the member's initial value, null is refused.
enum class Presence : std::uint8_t { Required, Optional, Default };

template <class T>
struct Codec;

template <class R>
struct Field {
  std::string_view name;  // the debug text's name
  std::string_view key;   // the JSON key
  Presence presence;
  ReadOutcome (*read)(const JsonValue&, R&);
  void (*print)(std::string&, const R&);
};

template <auto M>
struct MemberOf;
template <class R, class T, T R::*M>
struct MemberOf<M> {
  using Record = R;
  using Type = T;
};

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

template <auto M>
constexpr Field<typename MemberOf<M>::Record> field(std::string_view name, std::string_view key,
                                                    Presence presence) {
  using R = typename MemberOf<M>::Record;
  using T = typename MemberOf<M>::Type;
  return Field<R>{
      name,
      key,
      presence,
      [](const JsonValue& v, R& r) -> ReadOutcome { return Codec<T>::read(v, r.*M); },
      [](std::string& out, const R& r) { Codec<T>::print(out, r.*M); },
  };
}
template <auto M>
constexpr auto required(std::string_view name, std::string_view key) {
  static_assert(!is_optional<typename MemberOf<M>::Type>);
  return field<M>(name, key, Presence::Required);
}
template <auto M>
constexpr auto optional(std::string_view name, std::string_view key) {
  static_assert(is_optional<typename MemberOf<M>::Type>);
  return field<M>(name, key, Presence::Optional);
}
template <auto M>
constexpr auto defaulted(std::string_view name, std::string_view key) {
  static_assert(!is_optional<typename MemberOf<M>::Type>);
  return field<M>(name, key, Presence::Default);
}

// Specialised for every record: `name`, `fields`, and for records with an array form the
// least element count (`min_elements`; the most is every member).
template <class R>
struct RecordTraits;

template <class R>
concept Record = requires { RecordTraits<R>::fields; };

template <class R>
concept HasArrayForm = Record<R> && requires { RecordTraits<R>::min_elements; };

template <Record R>
ReadOutcome read_field(const Field<R>& f, const JsonValue& v, R& out) {
  // null passes only into an optional member's codec; every other codec refuses it.
  if (auto r = f.read(v, out); !r) return std::unexpected(at_key(std::move(r.error()), f.key));
  return {};
}

// Object form, also used for the members of a reply kind that stand in the reply itself.
template <Record R>
ReadOutcome read_members(std::span<const JsonMember> members, R& out) {
  constexpr auto& fields = RecordTraits<R>::fields;
  std::array<bool, fields.size()> seen{};
  for (const JsonMember& m : members) {
    std::size_t i = 0;
    while (i < fields.size() && fields[i].key != m.key) ++i;
    if (i == fields.size()) continue;  // unknown keys are skipped whatever they hold
    if (seen[i]) return read_error("duplicate field `" + m.key + "`");
    seen[i] = true;
    if (auto r = read_field(fields[i], m.value, out); !r) return r;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!seen[i] && fields[i].presence == Presence::Required) {
      return read_error("missing field `" + std::string(fields[i].key) + "`");
    }
  }
  return {};
}

template <Record R>
std::string record_expectation() {
  return "struct " + std::string(RecordTraits<R>::name);
}

template <HasArrayForm R>
ReadOutcome read_elements(const std::vector<JsonValue>& items, R& out) {
  constexpr auto& fields = RecordTraits<R>::fields;
  static_assert(
      [] {
        for (std::size_t i = RecordTraits<R>::min_elements; i < fields.size(); ++i) {
          if (fields[i].presence == Presence::Required) return false;
        }
        return true;
      }(),
      "only members with a default or none may be left off the end of the array form");
  if (items.size() < RecordTraits<R>::min_elements || items.size() > fields.size()) {
    return read_error("invalid length " + std::to_string(items.size()) + ", expected " +
                      record_expectation<R>() + " with " + std::to_string(fields.size()) + " elements");
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An element is named by its member, which says more than its position.
    if (auto r = read_field(fields[i], items[i], out); !r) return r;
  }
  return {};
}

template <Record R>
void print_record(std::string& out, const R& r) {
  constexpr auto& fields = RecordTraits<R>::fields;
  out += RecordTraits<R>::name;
  if constexpr (fields.size() > 0) {
    out += " { ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i) out += ", ";
      out += fields[i].name;
      out += ": ";
      fields[i].print(out, r);
    }
    out += " }";
  }
}

template <Record R>
struct Codec<R> {
  static ReadOutcome read(const JsonValue& v, R& out) {
    out = R{};
    if (v.kind == JsonValue::Kind::Object) return read_members(v.members, out);
    if constexpr (HasArrayForm<R>) {
      if (v.kind == JsonValue::Kind::Array) return read_elements(v.items, out);
    }
    return wrong_type(v, record_expectation<R>());
  }
  static void print(std::string& out, const R& r) { print_record(out, r); }
};

// ---- plain values ----

template <>
struct Codec<bool> {
  static ReadOutcome read(const JsonValue& v, bool& out) {
    if (v.kind != JsonValue::Kind::Bool) return wrong_type(v, "a boolean");
    out = v.boolean;
    return {};
  }
  static void print(std::string& out, bool b) { out += b ? "true" : "false"; }
};

template <class N>
  requires(std::same_as<N, std::uint32_t> || std::same_as<N, std::uint64_t>)
struct Codec<N> {
  static constexpr std::string_view width = sizeof(N) == 4 ? "u32" : "u64";
  static ReadOutcome read(const JsonValue& v, N& out) {
    switch (v.kind) {
      case JsonValue::Kind::Unsigned:
        if (v.number > std::numeric_limits<N>::max()) break;
        out = static_cast<N>(v.number);
        return {};
      case JsonValue::Kind::Negative:
      case JsonValue::Kind::BigInteger:
        break;
      default:
        return wrong_type(v, width);
    }
    return read_error("invalid value: " + describe_json(v) + ", expected " + std::string(width));
  }
  static void print(std::string& out, N n) { out += std::to_string(n); }
};

template <>
struct Codec<ByteCount> {
  static ReadOutcome read(const JsonValue& v, ByteCount& out) {
    return Codec<std::uint64_t>::read(v, out.bytes);
  }
  static void print(std::string& out, ByteCount n) {
    out += "ByteCount(";
    out += std::to_string(n.bytes);
    out += ')';
  }
};

template <>
struct Codec<std::string> {
  static ReadOutcome read(const JsonValue& v, std::string& out) {
    if (v.kind != JsonValue::Kind::String) return wrong_type(v, "a string");
    out = v.text;
    return {};
  }
  static void print(std::string& out, const std::string& s) { append_debug_string(out, s); }
};

// The text's one code point, or none when it holds fewer or more. The reader has checked UTF-8.
std::optional<Character> single_code_point(std::string_view text);

template <>
struct Codec<Character> {
  static ReadOutcome read(const JsonValue& v, Character& out) {
    if (v.kind != JsonValue::Kind::String) return wrong_type(v, "a character");
    auto c = single_code_point(v.text);
    if (!c) return read_error("invalid value: " + describe_json(v) + ", expected a character");
    out = *c;
    return {};
  }
  static void print(std::string& out, Character c) { append_debug_character(out, c); }
};

template <class T>
struct Codec<std::optional<T>> {
  static ReadOutcome read(const JsonValue& v, std::optional<T>& out) {
    if (v.kind == JsonValue::Kind::Null) {
      out.reset();
      return {};
    }
    out.emplace();
    return Codec<T>::read(v, *out);
  }
  static void print(std::string& out, const std::optional<T>& o) {
    if (!o) {
      out += "None";
      return;
    }
    out += "Some(";
    Codec<T>::print(out, *o);
    out += ')';
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static ReadOutcome read(const JsonValue& v, std::vector<T>& out) {
    if (v.kind != JsonValue::Kind::Array) return wrong_type(v, "a sequence");
    out.clear();
    out.reserve(v.items.size());
    for (std::size_t i = 0; i < v.items.size(); ++i) {
      out.emplace_back();
      if (auto r = Codec<T>::read(v.items[i], out.back()); !r)
        return std::unexpected(at_index(std::move(r.error()), i));
    }
    return {};
  }
  static void print(std::string& out, const std::vector<T>& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ", ";
      Codec<T>::print(out, list[i]);
    }
    out += ']';
  }
};

template <>
struct Codec<ByteCountMap> {
  static ReadOutcome read(const JsonValue& v, ByteCountMap& out) {
    if (v.kind != JsonValue::Kind::Object) return wrong_type(v, "a map");
    out.clear();
    for (const JsonMember& m : v.members) {
      ByteCount n;
      if (auto r = Codec<ByteCount>::read(m.value, n); !r)
        return std::unexpected(at_key(std::move(r.error()), shown_outside_text(m.key)));
      out.insert_or_assign(m.key, n);
    }
    return {};
  }
  static void print(std::string& out, const ByteCountMap& map) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : map) {
      if (!first) out += ", ";
      first = false;
      append_debug_string(out, key);
      out += ": ";
      Codec<ByteCount>::print(out, value);
    }
    out += '}';
  }
};

// ---- enums: a tag string, or an object with one member whose key is the tag ----

template <class E>
struct EnumTraits;  // name, tags, names (in declaration order)

std::string one_of(std::span<const std::string_view> tags);

// Gives the tag an enum value names, checking the one-member object form; `payload` is set to
// the member's value for that form.
ReadOutcome read_enum_tag(const JsonValue& v, std::string_view enum_name, std::string& tag,
                          const JsonValue*& payload);

template <class E>
  requires requires { EnumTraits<E>::tags; }
struct Codec<E> {
  static ReadOutcome read(const JsonValue& v, E& out) {
    constexpr auto& tags = EnumTraits<E>::tags;
    std::string tag;
    const JsonValue* payload = nullptr;
    if (auto r = read_enum_tag(v, EnumTraits<E>::name, tag, payload); !r) return r;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] != tag) continue;
      if (payload && !(payload->kind == JsonValue::Kind::Null ||
                       (payload->kind == JsonValue::Kind::Object && payload->members.empty()))) {
        return wrong_type(*payload, "unit variant");
      }
      out = static_cast<E>(i);
      return {};
    }
    return read_error("unknown variant `" + shown_outside_text(tag) + "`, expected " + one_of(tags));
  }
  static void print(std::string& out, E e) { out += EnumTraits<E>::names[static_cast<std::size_t>(e)]; }
};

// ---- tagged kinds (replies, validation issues) ----

// Reads a kind's tag: one of `tags`, or its index as a whole number.
std::expected<std::size_t, ReadError> read_kind_tag(const JsonValue& v,
                                                    std::span<const std::string_view> tags);

template <class V, class F, std::size_t... I>
void with_alternative(std::size_t index, F&& f, std::index_sequence<I...>) {
  ((index == I ? (f(std::in_place_index<I>), 0) : 0), ...);
}

// How a kind's members are read from the object they stand in, and printed.
template <class Alt>
struct KindCodec {
  static ReadOutcome read(std::span<const JsonMember> members, Alt& out) {
    return read_members(members, out);
  }
  static void print(std::string& out, const Alt& alt) { print_record(out, alt); }
};

// Makes the variant hold alternative `index` and reads it from the members.
template <class V>
ReadOutcome read_alternative(std::size_t index, std::span<const JsonMember> members, V& out) {
  ReadOutcome result;
  with_alternative<V>(
      index,
      [&]<std::size_t I>(std::in_place_index_t<I>) {
        auto& alt = out.template emplace<I>();
        result = KindCodec<std::remove_reference_t<decltype(alt)>>::read(members, alt);
      },
      std::make_index_sequence<std::variant_size_v<V>>{});
  return result;
}

template <class V>
void print_alternative(std::string& out, const V& v) {
  std::visit([&](const auto& alt) { KindCodec<std::remove_cvref_t<decltype(alt)>>::print(out, alt); }, v);
}

}  // namespace qv::protocol::detail
