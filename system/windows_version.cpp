#include "system/windows_version.h"

#ifdef _WIN32
#include "system/registry.h"
#endif

namespace qv {

std::uint32_t parse_build_number(std::string_view text) {
  const auto blank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 0xFFFFFFFFull) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

#ifdef _WIN32
std::uint32_t windows_build_number() {
  auto key = open_registry_key(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                               KEY_READ);
  if (!key) return 0;
  const auto text = read_registry_string(key->get(), "CurrentBuildNumber");
  if (!text) return 0;
  return parse_build_number(*text);
}
#endif

}  // namespace qv
