#pragma once
// The DLLs a Windows program names in its import tables (the ordinary and the delay-load one),
// read from the file itself, as the loader would read them.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace qv::test {

// The DLL names in table order, delay-loaded ones after the others; an error text for a file
// that is not a well-formed PE image.
std::expected<std::vector<std::string>, std::string> imported_dlls(std::span<const std::uint8_t> image);

}  // namespace qv::test
