#pragma once
// The app's shortcuts in the Start menu and on the desktop, for every user or for the signed-in
// user alone, each with the product's AppUserModelID. Their full paths are recorded in the
// Programs and Features entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "setup/undo_journal.h"

#ifdef _WIN32
#include "common/win32.h"
#endif

namespace qv {

inline constexpr std::string_view SHORTCUT_FILE_NAME = "Quolix RamDisk.lnk";
inline constexpr std::string_view SHORTCUT_DESCRIPTION = "RAM disks: fast drives in memory";
inline constexpr std::string_view APP_USER_MODEL_ID = "Quolix.RamDisk";

// A REG_MULTI_SZ value as paths: split at every NUL, empty pieces skipped, unpaired surrogates
// kept as they are.
std::vector<std::string> split_shortcuts_list(std::u16string_view units);

#ifdef _WIN32

struct ShortcutPlaces {
  std::optional<UniqueToken> token;  // the signed-in user's, for shortcuts of that user alone
  std::vector<std::string> paths;    // Start menu first, then desktop
};

ShortcutPlaces shortcut_paths(bool start_menu, bool desktop, bool for_me);

// Makes the chosen shortcuts (as the signed-in user when they are that user's), journalling
// each one that was not there before. Gives every path, made or overwritten.
Result<std::vector<std::string>> create_shortcuts_as_user(bool start_menu, bool desktop, bool for_me,
                                                          std::string_view app, UndoJournal& journal);

// "making {}: {}" (the folder) or "making the shortcut {}: {}" with the COM error.
Status create_shell_link(std::string_view app, std::string_view link);

// Deletes the files named "Quolix RamDisk.lnk" among the paths: as the signed-in user where
// that works, else as this account where the path leads nowhere else. Failures are ignored.
void remove_shortcuts_as_user(const std::vector<std::string>& paths);

// The recorded list; the all-users Start-menu shortcut alone for an installation older than
// the list; empty when the product is not installed.
std::vector<std::string> update_shortcuts_list();

#endif

}  // namespace qv
