#pragma once
// The DLLs a Windows program names in its import tables (the ordinary and the delay-load one),
// and the functions it takes from each, read from the file itself, as the loader would read them.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace qv::test {

// The DLL names in table order, delay-loaded ones after the others; an error text for a file
// that is not a well-formed PE image.
std::expected<std::vector<std::string>, std::string> imported_dlls(std::span<const std::uint8_t> image);

struct ImportedDll {
  std::string name;
  // By name, or "#" and the ordinal.
  std::vector<std::string> functions;
};

// The same DLLs, each with the functions imported from it.
std::expected<std::vector<ImportedDll>, std::string> imported_functions(std::span<const std::uint8_t> image);

}  // namespace qv::test
