#include "setup/window/user_files.h"

namespace qv {

// The readers of the app's files come with the removal.
std::vector<std::string> read_folder_redirects() { return {}; }
std::optional<Chosen> read_chosen(std::string_view) { return std::nullopt; }

}  // namespace qv
