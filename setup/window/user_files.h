#pragma once
// The app's per-user files as the window reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The users other than the signed-in one whose folders lead to RAM disks.
std::vector<std::string> read_folder_redirects();

// The app's language and appearance from the bytes of "App Settings.json".
struct Chosen {
  std::optional<std::string> language;
  std::optional<std::int32_t> appearance;
};
std::optional<Chosen> read_chosen(std::string_view bytes);

}  // namespace qv
