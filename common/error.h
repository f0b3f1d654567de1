#pragma once
// Errors are values: an English, lower-case message and, for operating-system failures, the
// Windows error code it came from (0 otherwise).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

struct Error {
  std::string message;
  std::uint32_t os_code = 0;

  Error() = default;
  explicit Error(std::string text, std::uint32_t code = 0) : message(std::move(text)), os_code(code) {}

  // The same cause behind a step: "{step}: {cause}".
  [[nodiscard]] Error context(std::string_view step) const {
    Error wrapped{std::string(step) + ": " + message, os_code};
    return wrapped;
  }
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

// Success of an operation that gives nothing back.
using Status = std::expected<void, Error>;

inline std::unexpected<Error> fail(std::string message, std::uint32_t os_code = 0) {
  return std::unexpected(Error(std::move(message), os_code));
}

// Passes a failed result's error on, as it is or behind the caller's step ("{step}: {cause}"):
//   if (!key) return forward(key, "writing the PATH");
// Only for a result that holds an error.
template <class T, class E>
std::unexpected<E> forward(const std::expected<T, E>& failed) {
  return std::unexpected(failed.error());
}
template <class T>
std::unexpected<Error> forward(const Result<T>& failed, std::string_view step) {
  return std::unexpected(failed.error().context(step));
}

}  // namespace qv
