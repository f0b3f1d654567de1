#include "setup/install_folder.h"

#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>

#include "common/win32.h"
#include "setup/registrations.h"
#include "system/files_in_use.h"
#include "system/paths.h"
#include "system/volumes.h"
#endif

namespace qv {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string_view folder_problem_reason(FolderProblem problem) {
  switch (problem) {
    case FolderProblem::NotLocalNtfs:
      return "it is not on a local NTFS or ReFS drive, or its place is not there";
    case FolderProblem::NotEmpty:
      return "other files are in it";
    case FolderProblem::LeadsElsewhere:
      return "its place leads elsewhere, through a link or a volume mounted in a folder";
  }
  return "";
}

std::string append_product_folder(std::string_view folder) {
  std::string_view trimmed = folder;
  while (!trimmed.empty() && is_separator(trimmed.back())) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.find_last_of("\\/");
  const std::string_view last = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  // "D:" and "D:\" have no last component.
  const bool drive_only = slash == std::string_view::npos && last.size() == 2 && last[1] == ':';
  if (!last.empty() && !drive_only && equals_ignoring_ascii_case(last, PRODUCT_FOLDER_NAME)) {
    return std::string(folder);
  }
  std::string joined(folder);
  if (!joined.empty() && !is_separator(joined.back())) joined += '\\';
  joined += PRODUCT_FOLDER_NAME;
  return joined;
}

#ifdef _WIN32

namespace {

constexpr auto NOT_LOCAL = FolderProblem::NotLocalNtfs;
constexpr auto NOT_EMPTY = FolderProblem::NotEmpty;
constexpr auto LEADS_ELSEWHERE = FolderProblem::LeadsElsewhere;

bool not_there(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// "C:\..." or "\\server\share\..." (and the "\\?\" forms).
bool is_absolute(std::string_view path) {
  if (path.size() >= 3 && path[1] == ':' && is_separator(path[2])) {
    const char drive = ascii_lower(path[0]);
    return drive >= 'a' && drive <= 'z';
  }
  return path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]);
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

bool walk_folder_contents(std::string_view folder, const std::vector<FolderEntry>& listing,
                          std::string_view prefix, const std::vector<std::string>& expected) {
  for (const FolderEntry& entry : listing) {
    if (is_link(entry.attributes, entry.reparse_tag)) return false;
    if (!(entry.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      const std::optional<std::string> before = name_before_aside(entry.name);
      const std::string full = std::string(prefix) + (before ? *before : entry.name);
      if (!is_expected(full, expected)) return false;
      continue;
    }
    const std::string sub_prefix = std::string(prefix) + entry.name + "/";
    if (!on_the_way(sub_prefix, expected)) return false;
    const std::string sub_folder = join_path(folder, entry.name);
    const std::optional<std::vector<FolderEntry>> sub_listing = list_folder(sub_folder);
    if (!sub_listing || !walk_folder_contents(sub_folder, *sub_listing, sub_prefix, expected)) return false;
  }
  return true;
}

std::optional<FolderProblem> check_install_folder(std::string_view folder,
                                                  const std::vector<std::string>& expected) {
  if (!is_absolute(folder)) return NOT_LOCAL;
  if (has_dot_component(folder)) return NOT_LOCAL;
  // PATH entries are separated by ";": such a folder could never be one entry.
  if (folder.find(';') != std::string_view::npos) return NOT_LOCAL;
  const std::optional<std::string> parent = parent_folder(folder);
  if (!parent) return NOT_LOCAL;
  if (!is_plain_parent(*parent)) return NOT_LOCAL;
  if (!on_local_acl_volume(*parent)) return NOT_LOCAL;
  if (is_ram_disk_path(*parent)) return NOT_LOCAL;
  if (!is_canonical_path(*parent)) return LEADS_ELSEWHERE;

  WIN32_FILE_ATTRIBUTE_DATA data{};
  const std::wstring wide = to_wide(folder);
  if (!::GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    if (not_there(::GetLastError())) return std::nullopt;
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
  if (location && !location->empty()) return *location;
  return join_path(program_files_folder(), PRODUCT_FOLDER_NAME);
}

#endif

}  // namespace qv
