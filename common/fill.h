#pragma once
// The "{}" hole filler of every message template: each "{}" takes the next argument in turn;
// a hole with no argument left stays as it is, and an argument is never scanned again.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qv {

namespace detail {
std::string fill_holes(std::string_view text, const std::string_view* args, std::size_t count);

inline std::string_view as_hole_text(std::string_view s, std::string&) { return s; }
inline std::string_view as_hole_text(const std::string& s, std::string&) { return s; }
inline std::string_view as_hole_text(const char* s, std::string&) { return s; }
template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string_view as_hole_text(T value, std::string& storage) {
  storage = std::to_string(value);
  return storage;
}
}  // namespace detail

// The parts with the separator between them.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// The text without the ASCII blanks (space, tab, line ends, form feed, vertical tab) around it.
std::string_view trim_blanks(std::string_view text);

template <class... Args>
std::string fill(std::string_view text, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return std::string(text);
  } else {
    std::string storage[sizeof...(Args)];
    std::size_t i = 0;
    std::string_view views[] = {detail::as_hole_text(args, storage[i++])...};
    return detail::fill_holes(text, views, sizeof...(Args));
  }
}

}  // namespace qv
