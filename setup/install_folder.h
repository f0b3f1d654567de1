#pragma once

#include <optional>
#include <string>

namespace qv {

// The folder a fresh install proposes: the product folder inside the given one, or under
// Program Files.
std::string default_install_folder(const std::optional<std::string>& folder);

}  // namespace qv
