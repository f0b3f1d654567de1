#pragma once
// The Windows folders the setup works in, path comparison as Windows compares names, handles
// of a file itself rather than of what a link points to, and the test that a path leads where
// it says.

#include <windows.h>

#include <shlobj.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/win32.h"

namespace qv {

// The known folder (of `token`'s user when given), or none when Windows cannot say.
std::optional<std::string> known_folder_path(const KNOWNFOLDERID& id, HANDLE token = nullptr);

// These never fail: each falls back to its fixed path.
std::string windows_folder();
std::string system32_folder();
std::string program_files_folder();
std::string service_data_folder();

// "\\?\C:\x" -> "C:\x", "\\?\UNC\srv\s" -> "\\srv\s"; anything else unchanged.
std::string strip_verbatim_prefix(std::string_view text);

// `text` is trimmed of white space; trailing "\" go on both sides; case is ignored as Windows
// ignores it in names.
bool paths_equal(std::string_view text, std::string_view path);

// Opens the file or folder itself: a link or junction is opened, never followed.
Result<UniqueFile> open_for_metadata(std::string_view path, DWORD access);

// True when the final name of the handle is the long form of `path` (nothing above it leads
// elsewhere); "{} is another file" when that final name opens a different object.
Result<bool> check_canonical_path(HANDLE handle, std::string_view path);

// False also when anything fails.
bool is_canonical_path(std::string_view path);

// The first braced text, as a GUID in the Windows in-memory layout; none when those first
// braces hold anything else.
std::optional<std::array<std::uint8_t, 16>> find_braced_guid(std::string_view text);

// Tells top-level windows that the environment changed; a hung window costs at most 5 s.
void broadcast_environment_change();

// "{folder}\{name}".
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace qv
