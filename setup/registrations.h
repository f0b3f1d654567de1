#pragma once
// The product's entries in the registry: the Programs and Features entry, the AppID of the app
// and the command-line tool, the URL scheme and the install folder in the machine PATH.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "setup/undo_journal.h"

namespace qv {

inline constexpr std::string_view UNINSTALL_KEY =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuolixRamDisk";
inline constexpr std::string_view ENVIRONMENT_KEY =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr std::string_view APP_ID = "{5C49F225-ED5A-4EB9-86CD-5464FE010536}";
inline constexpr std::string_view APP_ID_SDDL = "O:BAG:BAD:(A;;0x3;;;PS)(A;;0x3;;;SY)";
inline constexpr std::string_view URL_SCHEME_KEY = "SOFTWARE\\Classes\\quolix-ramdisk";
inline constexpr std::string_view ABOUT_URL = "https://quolix.example/ramdisk";
inline constexpr std::string_view HELP_URL = "https://quolix.example/ramdisk/help";
// The names of the files that the installs of every version wrote into the install folder, as
// they name them: the removal deletes them too, though its own version may not ship them.
inline constexpr std::string_view INSTALLED_FILES_VALUE = "InstalledFiles";

// What the install writes into the Programs and Features entry.
struct UninstallEntry {
  std::string folder;
  std::string setup_copy;
  std::string version;
  std::vector<std::string> shortcuts;
  std::optional<std::string> language;
  std::uint32_t estimated_size = 0;  // KiB
  std::vector<std::string> files;    // under the folder, "/" between folders
};

// The PATH text with the folder added as one more entry, or none when an entry already is the
// folder (`is_folder` decides). No ";" is doubled and an empty text takes the folder alone.
std::optional<std::u16string> path_with_folder(std::u16string_view text, std::u16string_view folder,
                                               const std::function<bool(std::u16string_view)>& is_folder);

// The PATH text without the entries that are the folder, every other entry (empty ones too)
// kept; none when no entry is the folder.
std::optional<std::u16string> path_without_folder(std::u16string_view text,
                                                  const std::function<bool(std::u16string_view)>& is_folder);

#ifdef _WIN32

// A value of the Programs and Features entry; none when the key or value is missing or unreadable.
std::optional<std::string> read_uninstall_value(std::string_view name);

// The names the entry records in `INSTALLED_FILES_VALUE`; empty without one.
std::vector<std::string> recorded_install_files();

// "writing the entry in Programs and Features: {}"; the values already written stay.
Status write_uninstall_entry(const UninstallEntry& entry);

// "making the AppID's permissions: {}" or "writing the AppID: {}".
Status register_app_id();

// "writing the app's links: {}".
Status register_url_protocol(std::string_view app);

// Puts the folder into the machine PATH unless an entry already is it, and then marks the
// journal's `Registered` entry, so that the undo takes out only what this install put in.
// "writing the PATH: {}": only a missing value reads as empty; a value that cannot be read
// fails the step and nothing is written.
Status add_to_machine_path(std::string_view folder, UndoJournal& journal);

// Whether a PATH text holds the folder as one of its ";"-separated entries (as Windows compares
// paths), and whether the machine PATH does (false when it cannot be read).
bool path_holds_folder(std::string_view path, std::string_view folder);
bool machine_path_holds(const std::string& folder);

// Takes the entries that are the folder out of the machine PATH; failures are ignored.
void remove_from_machine_path(std::string_view folder);

// RegDeleteTreeW under HKEY_LOCAL_MACHINE; a missing key is no failure, any other is logged.
void delete_machine_key_tree(std::string_view key);

// Takes away the shortcuts, the Programs and Features entry, the PATH entry (unless
// `remove_from_path` is false: an install that found the entry there undoes nothing of it), the
// AppIDs and the URL scheme. Never fails: failures are logged or ignored.
void remove_registration(std::string_view folder, bool remove_from_path = true);

#endif

}  // namespace qv
