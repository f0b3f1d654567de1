#include "setup/install_folder.h"

#include <algorithm>

#include "common/utf.h"
#include "system/paths.h"

#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "common/win32.h"
#include "setup/payload.h"
#include "setup/registrations.h"
#include "system/files_in_use.h"
#include "system/profiles.h"
#include "system/registry.h"
#include "system/secure_folder.h"
#include "system/signer.h"
#include "system/volumes.h"
#endif

namespace qv {

std::string_view folder_problem_reason(FolderProblem problem) {
  switch (problem) {
    case FolderProblem::NotLocalNtfs:
      return "it is not on a local NTFS or ReFS drive, or its place is not there";
    case FolderProblem::NotEmpty:
      return "other files are in it";
    case FolderProblem::LeadsElsewhere:
      return "its place leads elsewhere, through a link or a volume mounted in a folder";
    case FolderProblem::HoldsSemicolon:
      return "its path holds \";\", which separates the folders in the PATH";
    case FolderProblem::ServiceData:
      return "it is, holds or lies inside the service's data folder";
    case FolderProblem::HoldsPercent:
      return "its path holds \"%\", which Windows takes for part of an environment variable";
    case FolderProblem::TooLong:
      return "its path is too long: the paths of the files in it would pass the length Windows allows";
    case FolderProblem::EndsInSpace:
      return "a folder name in its path ends in a space, which Windows does not always keep";
    case FolderProblem::OthersCanChange:
      return "others than the administrators can rename, delete or change the access of a folder above it";
    case FolderProblem::AboveUnreadable:
      return "a folder above it cannot be read to tell who else may change it";
  }
  return "";
}

std::string append_product_folder(std::string_view folder) {
  std::string_view trimmed = folder;
  while (!trimmed.empty() && is_path_separator(trimmed.back())) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.find_last_of("\\/");
  const std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // "D:" and "D:\" have no last component.
  const bool drive_only = slash == std::string_view::npos && last.size() == 2 && last[1] == ':';
  if (!last.empty() && !drive_only && equals_ignoring_ascii_case(last, PRODUCT_FOLDER_NAME)) {
    return std::string(folder);
  }
  std::string joined(folder);
  if (!joined.empty() && !is_path_separator(joined.back())) joined += '\\';
  joined += PRODUCT_FOLDER_NAME;
  return joined;
}

std::vector<std::string> with_recorded_names(std::vector<std::string> own,
                                             const std::vector<std::string>& recorded) {
  for (const std::string& name : recorded) {
    if (std::none_of(own.begin(), own.end(),
                     [&](const std::string& known) { return equals_ignoring_ascii_case(known, name); }))
      own.push_back(name);
  }
  return own;
}

std::optional<std::uint64_t> set_aside_seconds(std::string_view folder_name, std::string_view name) {
  const std::string head = std::string(folder_name) + " (set aside, ";
  if (name.size() <= head.size() + 1 || !name.ends_with(')') ||
      !equals_ignoring_ascii_case(name.substr(0, head.size()), head))
    return std::nullopt;
  const std::string_view rest = name.substr(head.size(), name.size() - head.size() - 1);
  const std::size_t comma = rest.find(", ");
  const std::string_view seconds = rest.substr(0, comma);
  if (seconds.empty() || seconds.size() > 19 ||
      !std::all_of(seconds.begin(), seconds.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  if (comma != std::string_view::npos) {
    const std::string_view tail = rest.substr(comma + 2);
    if (tail.empty() || !std::all_of(tail.begin(), tail.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      return std::nullopt;
  }
  std::uint64_t value = 0;
  for (char c : seconds) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

#ifdef _WIN32

namespace {

constexpr auto NOT_LOCAL = FolderProblem::NotLocalNtfs;
constexpr auto NOT_EMPTY = FolderProblem::NotEmpty;
constexpr auto LEADS_ELSEWHERE = FolderProblem::LeadsElsewhere;

// More UTF-16 units than any path Windows takes, even in the "\\?\" form: never handed to the
// path functions, which are not made for it.
bool longer_than_any_path(std::string_view path) {
  constexpr std::size_t LONGEST_PATH = 32767;
  return path.size() > LONGEST_PATH && to_wide(path).size() > LONGEST_PATH;
}

bool has_dot_component(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = path.find_first_of("\\/", start);
    const std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (part == "." || part == "..") return true;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return false;
}

// A name followed by a separator whose last character is a blank.
bool has_name_ending_in_space(std::string_view path) {
  for (std::size_t at = path.find_first_of("\\/"); at != std::string_view::npos;
       at = path.find_first_of("\\/", at + 1)) {
    if (at > 0 && path[at - 1] == ' ') return true;
  }
  return false;
}

// The parent exists through links, is a folder, and what it leads to is no link itself.
bool is_plain_parent(std::string_view parent) {
  UniqueFile handle(::CreateFileW(to_wide(parent).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return false;
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info)) return false;
  if (!(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  return !((info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           IsReparseTagNameSurrogate(info.ReparseTag));
}

bool on_local_acl_volume(std::string_view parent) {
  const std::optional<std::string> volume = volume_path_name(parent);
  if (!volume) return false;
  const std::wstring root = to_wide(*volume);
  if (::GetDriveTypeW(root.c_str()) != DRIVE_FIXED) return false;
  DWORD flags = 0;
  if (!::GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) return false;
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// The service keeps programs that run as SYSTEM in its data folder: the install folder (in its
// long form) may be neither that folder, nor inside it, nor around it.
bool meets_service_data(std::string_view folder) {
  const std::string data = long_path(service_data_folder());
  return path_is_within(folder, data, names_equal) || path_is_within(data, folder, names_equal);
}

// Every path the install makes in the folder, and the removal's aside name of its own copy
// (".4294967295.removing" at the longest), must fit in the MAX_PATH that this program, which
// does not opt into longer paths, is held to.
bool is_too_long(std::string_view folder, const std::vector<std::string>& expected) {
  constexpr std::size_t ASIDE_ENDING = 20;
  std::size_t longest = 0;
  for (const std::string& name : expected) longest = std::max(longest, to_wide(name).size());
  return to_wide(folder).size() + 1 + longest + ASIDE_ENDING > MAX_PATH - 1;
}

// A file that Windows runs: only programs carry a signature to tell whose they are.
bool is_program_name(std::string_view name) {
  constexpr std::string_view ENDING = ".exe";
  return name.size() > ENDING.size() &&
         equals_ignoring_ascii_case(name.substr(name.size() - ENDING.size()), ENDING);
}

bool is_expected(std::string_view full_name, const std::vector<std::string>& expected) {
  for (const std::string& name : expected) {
    if (equals_ignoring_ascii_case(full_name, name)) return true;
  }
  return false;
}

bool on_the_way(std::string_view prefix, const std::vector<std::string>& expected) {
  for (const std::string& name : expected) {
    if (name.size() >= prefix.size() &&
        equals_ignoring_ascii_case(std::string_view(name).substr(0, prefix.size()), prefix)) {
      return true;
    }
  }
  return false;
}

// Adds the entries of the listing to `contents`; false once it stopped at something else.
bool sort_into(FolderContents& contents, std::string_view folder, const std::vector<FolderEntry>& listing,
               std::string_view prefix, const std::vector<std::string>& expected, bool stop_at_other) {
  for (const FolderEntry& entry : listing) {
    const std::string path = join_path(folder, entry.name);
    bool product = false;
    if (is_link(entry.attributes, entry.reparse_tag)) {
      // Never followed, and never the product's.
    } else if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      const std::optional<std::string> before = name_before_aside(entry.name);
      product = is_expected(std::string(prefix) + (before ? *before : entry.name), expected);
      if (product) contents.product_files.push_back(path);
    } else {
      const std::string sub_prefix = std::string(prefix) + entry.name + "/";
      const std::optional<std::vector<FolderEntry>> sub_listing =
          on_the_way(sub_prefix, expected) ? list_folder(path) : std::nullopt;
      if (sub_listing) {
        if (!sort_into(contents, path, *sub_listing, sub_prefix, expected, stop_at_other)) return false;
        contents.product_folders.push_back(path);
        product = true;
      }
    }
    if (!product) {
      contents.others.push_back(path);
      if (stop_at_other) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<FolderEntry>> list_folder(std::string_view folder) {
  const std::wstring pattern = to_wide(join_path(folder, "*"));
  WIN32_FIND_DATAW found{};
  UniqueFind find(
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (!find) return std::nullopt;
  std::vector<FolderEntry> entries;
  do {
    const std::wstring_view name(found.cFileName, ::wcsnlen(found.cFileName, MAX_PATH));
    if (name == L"." || name == L"..") continue;
    entries.push_back({utf16_to_utf8_lossy(as_u16(name)), found.dwFileAttributes, found.dwReserved0});
  } while (::FindNextFileW(find.get(), &found));
  return entries;
}

FolderContents sort_folder_contents(std::string_view folder, const std::vector<FolderEntry>& listing,
                                    std::string_view prefix, const std::vector<std::string>& expected,
                                    bool stop_at_other) {
  FolderContents contents;
  sort_into(contents, folder, listing, prefix, expected, stop_at_other);
  return contents;
}

bool walk_folder_contents(std::string_view folder, const std::vector<FolderEntry>& listing,
                          std::string_view prefix, const std::vector<std::string>& expected) {
  return sort_folder_contents(folder, listing, prefix, expected, true).others.empty();
}

bool taken_as_windows_makes_them(std::string_view folder) {
  return path_is_within(folder, long_path(program_files_folder()), names_equal);
}

std::optional<FolderProblem> check_install_folder(std::string_view typed,
                                                  const std::vector<std::string>& expected) {
  return check_install_folder(typed, expected, file_system_security_report());
}

std::optional<FolderProblem> check_install_folder(std::string_view typed,
                                                  const std::vector<std::string>& expected,
                                                  FolderSecurityReport& report) {
  if (!split_path(typed).absolute) return NOT_LOCAL;
  if (has_dot_component(typed)) return NOT_LOCAL;
  // Windows drops a blank at a name's end only at the path's end: "C:\X \Y" has a folder "X "
  // that Explorer cannot handle and that "C:\X " does not name.
  if (has_name_ending_in_space(typed)) return FolderProblem::EndsInSpace;
  // Judged in the one spelling the install records.
  const std::string folder = long_path(typed);
  // Left in its "\\?\" form (a volume by its GUID, a device, a name Windows would read otherwise
  // without the prefix) or a device path: not on a drive letter.
  if (folder.starts_with("\\\\?\\") || folder.starts_with("\\\\.\\")) return NOT_LOCAL;
  // PATH entries are separated by ";": such a folder could never be one entry.
  if (folder.find(';') != std::string::npos) return FolderProblem::HoldsSemicolon;
  // The service's path is registered as an expandable value and the removal of the setup's own
  // copy runs through cmd: both would read a "%" as the start of a variable.
  if (folder.find('%') != std::string::npos) return FolderProblem::HoldsPercent;
  if (is_too_long(folder, expected)) return FolderProblem::TooLong;
  const std::optional<std::string> parent = parent_folder(folder);
  if (!parent) return NOT_LOCAL;
  if (meets_service_data(folder)) return FolderProblem::ServiceData;
  if (!is_plain_parent(*parent)) return NOT_LOCAL;
  if (!on_local_acl_volume(*parent)) return NOT_LOCAL;
  if (is_ram_disk_path(*parent)) return NOT_LOCAL;
  if (!is_canonical_path(*parent)) return LEADS_ELSEWHERE;
  // The service runs what is in the folder as SYSTEM: whoever can put another folder in the place
  // of one above it chooses what runs.
  const Result<std::optional<FolderOpenToOthers>> open_above =
      folder_above_open_to_others(folder, taken_as_windows_makes_them, report);
  if (!open_above) return FolderProblem::AboveUnreadable;
  if (*open_above) return FolderProblem::OthersCanChange;

  WIN32_FILE_ATTRIBUTE_DATA data{};
  const std::wstring wide = to_wide(folder);
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    if (is_not_found(::GetLastError())) return std::nullopt;
    return NOT_LOCAL;
  }
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return NOT_EMPTY;
  }
  const std::optional<std::vector<FolderEntry>> listing = list_folder(folder);
  if (!listing) return NOT_LOCAL;
  if (walk_folder_contents(folder, *listing, "", expected)) return std::nullopt;
  return NOT_EMPTY;
}

std::string default_install_folder(const std::optional<std::string>& folder) {
  if (folder) return append_product_folder(*folder);
  return join_path(program_files_folder(), PRODUCT_FOLDER_NAME);
}

std::string install_location() {
  const std::optional<std::string> location = read_uninstall_value("InstallLocation");
  // A relative text would be taken from the current folder, and one longer than any path is
  // none: either stays as written, for the refusals to see.
  if (location && !location->empty())
    return split_path(*location).absolute && !longer_than_any_path(*location) ? long_path(*location)
                                                                              : *location;
  return join_path(program_files_folder(), PRODUCT_FOLDER_NAME);
}

std::vector<std::string> kept_folders() {
  std::vector<std::string> kept = {windows_folder(), program_files_folder()};
  for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesX64, &FOLDERID_ProgramData,
                                  &FOLDERID_UserProfiles}) {
    if (auto folder = known_folder_path(*id)) kept.push_back(*folder);
  }
  std::vector<std::string> subkeys;
  if (auto key = open_registry_key(RegistryRoot::LocalMachine, PROFILE_LIST_KEY, KEY_READ))
    subkeys = enum_registry_subkeys(key->get());
  for (const UserProfile& profile : user_profiles(std::move(subkeys))) kept.push_back(profile.folder);
  for (std::string& folder : kept) folder = long_path(folder);
  return kept;
}

std::optional<std::string> refuse_install_location(std::string_view folder) {
  // Never made full from the current folder.
  if (!split_path(folder).absolute) return std::string("it is not a full path");
  if (longer_than_any_path(folder)) return std::string("it is longer than any path");
  const std::string long_folder = long_path(folder);
  if (auto refused = refuse_install_folder(long_folder, kept_folders(), names_equal)) return refused;
  // The entry itself (the find functions refuse a trailing "\"), never what a link leads to.
  WIN32_FIND_DATAW found{};
  const UniqueFind find(::FindFirstFileExW(to_wide(normalise_path(long_folder)).c_str(), FindExInfoBasic,
                                           &found, FindExSearchNameMatch, nullptr, 0));
  if (find && is_link(found.dwFileAttributes, found.dwReserved0)) return std::string("it leads elsewhere");
  // As the install refuses it: through a link above it the folder is another's.
  for (std::optional<std::string> at = normalise_path(long_folder); at; at = parent_folder(*at)) {
    if (::GetFileAttributesW(to_wide(*at).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
    if (!is_canonical_path(*at)) return std::string("a folder above it leads elsewhere");
    break;
  }
  return std::nullopt;
}

namespace {

// Who signed the running program, read once: its file does not change while it runs, and the
// payload it carries is not hashed for it (the running code is trusted by running).
const std::optional<FileSignature>& own_signature() {
  static const std::optional<FileSignature> own = []() -> std::optional<FileSignature> {
    const Result<std::string> path = own_program_path();
    if (!path) return std::nullopt;
    Result<std::optional<FileSignature>> signature = embedded_signature(*path);
    if (!signature) return std::nullopt;
    return std::move(*signature);
  }();
  return own;
}

}  // namespace

std::optional<std::string> products_program_in(std::string_view folder,
                                               const std::vector<std::string>& expected,
                                               SetupCopy setup_copy) {
  const std::optional<FileSignature>& own = own_signature();
  if (!own) return std::nullopt;
  const std::string base = normalise_path(long_path(folder));
  for (const std::string& name : expected) {
    // Only a name right in the folder: a recorded one may lead anywhere.
    if (!is_program_name(name) || name.find_first_of("\\/:") != std::string::npos ||
        (setup_copy == SetupCopy::DoesNotCount && equals_ignoring_ascii_case(name, SETUP_FILE_NAME)))
      continue;
    const std::string program = join_path(base, name);
    WIN32_FIND_DATAW found{};
    const UniqueFind find(::FindFirstFileExW(to_wide(program).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0));
    if (!find || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        is_link(found.dwFileAttributes, found.dwReserved0))
      continue;
    const Result<std::optional<FileSignature>> signature = file_signature(program);
    if (signature && signed_alike(*signature, own)) return program;
  }
  return std::nullopt;
}

bool is_products_folder(std::string_view folder, const std::vector<std::string>& expected,
                        SetupCopy setup_copy) {
  if (refuse_install_location(folder)) return false;
  if (products_program_in(folder, expected, setup_copy)) return true;
  const std::string base = normalise_path(long_path(folder));
  const std::optional<std::vector<FolderEntry>> listing = list_folder(base);
  if (!listing) return false;
  const FolderContents contents = sort_folder_contents(base, *listing, "", expected, true);
  return contents.others.empty() && contents.product_files.empty() && !contents.product_folders.empty();
}

bool only_administrators_can_change(std::string_view folder) {
  return only_administrators_can_change(folder, file_system_security_report());
}

bool only_administrators_can_change(std::string_view folder, FolderSecurityReport& report) {
  const std::string base = normalise_path(long_path(folder));
  // The entry itself, where opening follows a link anyway.
  WIN32_FIND_DATAW found{};
  const UniqueFind find(
      ::FindFirstFileExW(to_wide(base).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (!find || is_link(found.dwFileAttributes, found.dwReserved0)) return false;
  Result<UniqueFile> handle = open_for_metadata(base, READ_CONTROL | FILE_READ_ATTRIBUTES);
  if (!handle) return false;
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle->get(), FileAttributeTagInfo, &info, sizeof info) ||
      !(info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return false;
  const Result<bool> open = check_folder_owner(handle->get(), SECURE_FOLDER_EXTRA_RIGHTS, report);
  if (!open || *open) return false;
  const Result<std::optional<FolderOpenToOthers>> above =
      folder_above_open_to_others(base, taken_as_windows_makes_them, report);
  return above && !*above;
}

std::optional<std::string> put_back_set_aside_copy(std::string_view folder,
                                                   const std::vector<std::string>& expected) {
  if (refuse_install_location(folder)) return std::nullopt;
  const std::string base = normalise_path(long_path(folder));
  // A signed program of the product's still there: the folder is as it should be. (Empty folders
  // on the way to its files are what the update may have begun to write.)
  if (products_program_in(base, expected, SetupCopy::Counts)) return std::nullopt;
  const std::optional<std::string> parent = parent_folder(base);
  if (!parent) return std::nullopt;
  const std::string name(name_below(*parent, base));
  // What is at the folder's path may hold nothing but what the update was writing.
  WIN32_FIND_DATAW found{};
  const UniqueFind probe(
      ::FindFirstFileExW(to_wide(base).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  const bool at_path = static_cast<bool>(probe);
  FolderContents left;
  if (at_path) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        is_link(found.dwFileAttributes, found.dwReserved0))
      return std::nullopt;
    const std::optional<std::vector<FolderEntry>> listing = list_folder(base);
    if (!listing) return std::nullopt;
    left = sort_folder_contents(base, *listing, "", expected, true);
    if (!left.others.empty()) return std::nullopt;
  }
  const std::optional<std::vector<FolderEntry>> beside = list_folder(*parent);
  if (!beside) return std::nullopt;
  // The newest copy that is the product's: an update sets the folder aside just before it writes.
  std::optional<std::pair<std::uint64_t, std::string>> newest;
  for (const FolderEntry& entry : *beside) {
    if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY) || is_link(entry.attributes, entry.reparse_tag))
      continue;
    const std::optional<std::uint64_t> seconds = set_aside_seconds(name, entry.name);
    if (!seconds) continue;
    const std::string copy = join_path(*parent, entry.name);
    if (newest && newest->first > *seconds) continue;
    if (!products_program_in(copy, expected, SetupCopy::Counts)) continue;
    if (!newest || newest->first < *seconds || entry.name > name_below(*parent, newest->second))
      newest.emplace(*seconds, copy);
  }
  if (!newest) return std::nullopt;
  if (at_path) {
    for (const std::string& file : left.product_files) ::DeleteFileW(to_wide(file).c_str());
    for (const std::string& sub : left.product_folders) ::RemoveDirectoryW(to_wide(sub).c_str());
    if (!::RemoveDirectoryW(to_wide(base).c_str())) return std::nullopt;
  }
  if (!::MoveFileExW(to_wide(newest->second).c_str(), to_wide(base).c_str(), 0)) return std::nullopt;
  return newest->second;
}

#endif

}  // namespace qv
