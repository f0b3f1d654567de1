#pragma once
// Paths taken apart and compared by their names; on Windows also the folders the setup works
// in, the program's own path, path comparison as Windows compares names, handles of a file
// itself rather than of what a link points to, and the test that a path leads where it says.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>

#include "common/win32.h"
#endif

namespace qv {

// A path taken apart: its root ("C:" or "\\server\share", empty for a relative path) and the
// names below it.
struct PathParts {
  std::string root;
  bool absolute = false;
  std::vector<std::string> names;
};

// Without white space around it, with "/" as "\", without a "\\?\" prefix, repeated separators
// and "." components, and with ".." taken back (never above a root).
PathParts split_path(std::string_view text);

// Two names (path components) that Windows takes for the same.
using SameName = std::function<bool(std::string_view, std::string_view)>;

// The path with "/" as "\", without a "\\?\" prefix, white space around it, repeated or trailing
// separators and "." components, and with ".." taken back; a drive root keeps its "\" ("C:\").
std::string normalise_path(std::string_view path);

// True when `folder`'s components are a leading run of `path`'s (both normalised first).
bool path_is_within(std::string_view folder, std::string_view path, const SameName& same);

// Why the install folder must not be deleted: it is not a full path, or it is a drive root, or
// one of `kept` (the Windows, Program Files and ProgramData folders and the user profiles), or a
// folder holding one of them. None when it may go.
std::optional<std::string> refuse_install_folder(std::string_view folder,
                                                 const std::vector<std::string>& kept, const SameName& same);

// The folder above (trailing separators aside), or none for the root of a drive or share and
// for a name without a folder part; "C:\x" has the parent "C:\", not the drive-relative "C:".
std::optional<std::string> parent_folder(std::string_view path);

// "\" or "/".
bool is_path_separator(char c);

// The part of `path` below `folder` ("Policy\x.admx"), or `path` itself when it does not lie
// below `folder` as written.
std::string_view name_below(std::string_view folder, std::string_view path);

#ifdef _WIN32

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

// Two names (path components) as Windows compares them: ordinal, letter case ignored.
bool names_equal(std::string_view a, std::string_view b);

// The one spelling of a path: its full form (GetFullPathNameW, which also drops the trailing
// dots and blanks Windows drops), without a "\\?\" prefix, with the long names of the part of it
// that exists (past MAX_PATH too) and the rest as given. A path whose full form cannot be had
// stays as it is, and so does a "\\?\" path that would mean another without its prefix (a
// volume by its GUID, a device, "\\?\C:\a.", which names "a.", not "a").
std::string long_path(std::string_view path);

// True when `folder` is `path` or a folder above it, both in their long forms.
bool long_path_within(std::string_view folder, std::string_view path);

// The first braced text, as a GUID in the Windows in-memory layout; none when those first
// braces hold anything else.
std::optional<std::array<std::uint8_t, 16>> find_braced_guid(std::string_view text);

// Tells top-level windows that the environment changed; a hung window costs at most 5 s.
void broadcast_environment_change();

// "{folder}\{name}".
std::string join_path(std::string_view folder, std::string_view name);

// Creates the folder and every missing folder above it, the highest first, and tells `made` of
// each one it made (a failed creation leaves nothing to repair); a loop, not a call per part,
// however many parts the path has. A file in the way fails with its OS error.
Status create_folders(std::string_view folder, const std::function<void(const std::string&)>& made = {});

// A reparse point that may lead elsewhere: a name surrogate (junction, symbolic link), or one
// whose tag the file system does not tell (Wine reports its links with tag 0, which is no valid
// tag).
bool is_link(std::uint32_t attributes, std::uint32_t tag);

// The full path of this process's program, however long, in its long form. Started from a path
// past MAX_PATH, Windows gives it as "\\?\C:\..."; it comes back without the prefix, longer than
// MAX_PATH, and so is never within an install folder, whose paths all fit.
Result<std::string> own_program_path();

#endif

}  // namespace qv
