#pragma once
// Whole-file reads and writes by UTF-8 path, straight through the system's file calls: no C++
// streams (their locale machinery is most of a static C++ library's size).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {

// The file's bytes; none when it cannot be opened or read, or is not a regular file.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path);

// Whether the path names a regular file (not a folder).
bool is_regular_file(const std::string& path);

// Creates or replaces the file with the bytes; false when that fails.
bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace qv
