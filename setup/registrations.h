#pragma once
// The product's entries in the registry.

#include <optional>
#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view UNINSTALL_KEY =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuolixRamDisk";

// A value of the Programs and Features entry; none when the key or value is missing or unreadable.
std::optional<std::string> read_uninstall_value(std::string_view name);

}  // namespace qv
