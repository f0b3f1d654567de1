#pragma once
// Pruning PendingFileRenameOperations: deletions that an earlier uninstall scheduled inside the
// install folder would take this install's files at the restart; aside copies must still go.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The value without the deletions in the folder (aside copies kept); none when nothing is
// dropped or the value is malformed. An empty result means no pair is left. `lower` gives a
// text in Unicode lower case.
std::optional<std::u16string> prune_pending_renames(
    std::u16string_view value, std::string_view install_folder,
    const std::function<std::string(std::string_view)>& lower);

}  // namespace qv
