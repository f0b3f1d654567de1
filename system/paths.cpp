#include "system/paths.h"

#include <algorithm>

#include "common/fill.h"

#ifdef _WIN32
#include <knownfolders.h>

#include <cwchar>

#include "common/utf.h"
#endif

namespace qv {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_drive_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string join_parts(const PathParts& parts) {
  std::string out = parts.root;
  if (parts.absolute && !parts.root.starts_with("\\\\")) out += '\\';
  for (std::size_t i = 0; i < parts.names.size(); ++i) {
    if (i > 0 || (parts.absolute && parts.root.starts_with("\\\\"))) out += '\\';
    out += parts.names[i];
  }
  if (parts.absolute && !parts.root.starts_with("\\\\") && parts.names.empty()) return parts.root + "\\";
  return out;
}

// True when `a` is `b` or a folder above it.
bool leads_to(const PathParts& a, const PathParts& b, const SameName& same) {
  if (a.absolute != b.absolute || !same(a.root, b.root) || a.names.size() > b.names.size()) return false;
  for (std::size_t i = 0; i < a.names.size(); ++i) {
    if (!same(a.names[i], b.names[i])) return false;
  }
  return true;
}

}  // namespace

bool is_path_separator(char c) { return c == '\\' || c == '/'; }

std::string_view name_below(std::string_view folder, std::string_view path) {
  if (path.size() > folder.size() + 1 && path.starts_with(folder) && is_path_separator(path[folder.size()]))
    path.remove_prefix(folder.size() + 1);
  return path;
}

PathParts split_path(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  std::string path(text);
  std::replace(path.begin(), path.end(), '/', '\\');
  if (path.starts_with("\\\\?\\UNC\\")) {
    path = "\\\\" + path.substr(8);
  } else if (path.starts_with("\\\\?\\")) {
    path = path.substr(4);
  }
  PathParts parts;
  std::string_view rest = path;
  std::size_t share_names = 0;
  if (rest.starts_with("\\\\")) {
    rest.remove_prefix(2);
    parts.root = "\\\\";
    share_names = 2;
  } else if (rest.size() >= 2 && is_drive_letter(rest[0]) && rest[1] == ':') {
    parts.root = std::string(rest.substr(0, 2));
    rest.remove_prefix(2);
    parts.absolute = rest.starts_with('\\');
  }
  std::vector<std::string> names;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('\\');
    const std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    if (name == ".." && names.size() > share_names) {
      names.pop_back();
      continue;
    }
    if (name == ".." && share_names == 0 && parts.absolute) continue;  // no higher than the root
    names.push_back(std::string(name));
  }
  if (share_names) {
    // "\\server\share" is the root of a network path.
    if (names.size() < 2 || names[0] == ".." || names[1] == "..") {
      parts.names = std::move(names);
      parts.root.clear();
      return parts;
    }
    parts.root += names[0] + "\\" + names[1];
    parts.absolute = true;
    names.erase(names.begin(), names.begin() + 2);
  }
  parts.names = std::move(names);
  return parts;
}

std::string normalise_path(std::string_view path) { return join_parts(split_path(path)); }

bool path_is_within(std::string_view folder, std::string_view path, const SameName& same) {
  const PathParts above = split_path(folder);
  return above.absolute && leads_to(above, split_path(path), same);
}

std::optional<std::string> refuse_install_folder(std::string_view folder,
                                                 const std::vector<std::string>& kept, const SameName& same) {
  const PathParts parts = split_path(folder);
  if (!parts.absolute) return "it is not a full path";
  if (parts.names.empty()) return "it is the root of a drive";
  for (const std::string& other : kept) {
    const PathParts kept_parts = split_path(other);
    if (!kept_parts.absolute) continue;
    if (leads_to(parts, kept_parts, same)) {
      return fill(parts.names.size() == kept_parts.names.size() ? "it is {}" : "it holds {}",
                  join_parts(kept_parts));
    }
  }
  return std::nullopt;
}

std::optional<std::string> parent_folder(std::string_view path) {
  std::string_view trimmed = path;
  while (!trimmed.empty() && is_path_separator(trimmed.back())) trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.find_last_of("\\/");
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view parent = trimmed.substr(0, slash);
  if (parent.size() == 2 && parent[1] == ':') return std::string(trimmed.substr(0, slash + 1));
  if (parent.size() == 6 && parent.starts_with("\\\\?\\") && parent[5] == ':') {
    return std::string(trimmed.substr(0, slash + 1));
  }
  // "\\server" alone is no folder.
  if (parent.starts_with("\\\\") && parent.find_first_of("\\/", 2) == std::string_view::npos)
    return std::nullopt;
  if (parent.empty()) return std::nullopt;
  return std::string(parent);
}

#ifdef _WIN32

namespace {

std::string known_or(const KNOWNFOLDERID& id, std::string_view fallback) {
  std::optional<std::string> folder = known_folder_path(id);
  return folder ? *std::move(folder) : std::string(fallback);
}

std::string decode(const wchar_t* units, std::size_t room) {
  return from_wide(std::wstring_view(units, ::wcsnlen(units, room)));
}

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view without_trailing_backslashes(std::string_view text) {
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  return text;
}

bool same_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first{}, second{};
  return ::GetFileInformationByHandle(a, &first) && ::GetFileInformationByHandle(b, &second) &&
         first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::wstring absolute_form(const std::wstring& path) {
  if (path.empty() || path.starts_with(L"\\\\?\\") || path.find(L'\0') != std::wstring::npos) return path;
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

// A "\\?\" path means its text exactly. Without the prefix it means the same only when it is on
// a drive letter or a share and Windows would change none of its parts: no "." or "..", no
// empty part, no "/", no part ending in a dot or a blank (which Windows drops). Any other
// (a volume by its GUID, a device, "C:\a.") is kept as given.
bool means_the_same_unprefixed(std::string_view verbatim) {
  const std::string stripped = strip_verbatim_prefix(verbatim);
  std::size_t start = 0;
  if (stripped.size() >= 3 && stripped[1] == ':' && stripped[2] == '\\' &&
      ((stripped[0] >= 'A' && stripped[0] <= 'Z') || (stripped[0] >= 'a' && stripped[0] <= 'z'))) {
    start = 3;
  } else if (verbatim.substr(4).starts_with("UNC\\")) {
    start = 2;
  } else {
    return false;
  }
  if (stripped.find('/') != std::string::npos) return false;
  std::string_view rest = std::string_view(stripped).substr(start);
  if (rest.ends_with('\\')) rest.remove_suffix(1);
  if (rest.empty()) return start == 3;
  for (std::size_t at = 0;;) {
    const std::size_t slash = rest.find('\\', at);
    const std::string_view part = rest.substr(at, slash == std::string_view::npos ? slash : slash - at);
    if (part.empty() || part == "." || part == ".." || part.back() == '.' || part.back() == ' ') return false;
    if (slash == std::string_view::npos) return true;
    at = slash + 1;
  }
}

// Past MAX_PATH a program that does not opt into longer paths reaches a file only by its
// "\\?\" form, which a full path takes when it means the same with it.
std::wstring reachable(const std::wstring& full) {
  if (full.size() < MAX_PATH) return full;
  std::wstring verbatim = L"\\\\?\\" + full;
  return means_the_same_unprefixed(from_wide(verbatim)) ? verbatim : full;
}

std::optional<std::wstring> long_name_of(const std::wstring& path) {
  const std::wstring asked = reachable(path);
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetLongPathNameW(asked.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      if (asked.size() != path.size() && buffer.starts_with(L"\\\\?\\")) buffer.erase(0, 4);
      return buffer;
    }
    buffer.assign(length, L'\0');
  }
}

// Where the names below the root begin: after "C:\" or "\\server\share\".
std::size_t names_start(const std::wstring& full) {
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return 3;
  if (!full.starts_with(L"\\\\")) return full.size();
  const std::size_t server_end = full.find(L'\\', 2);
  if (server_end == std::wstring::npos) return full.size();
  const std::size_t share_end = full.find(L'\\', server_end + 1);
  return share_end == std::wstring::npos ? full.size() : share_end + 1;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> known_folder_path(const KNOWNFOLDERID& id, HANDLE token) {
  UniqueCoTaskString text;
  const HRESULT result = ::SHGetKnownFolderPath(id, 0, token, text.put());
  if (result != S_OK || !text) return std::nullopt;
  return from_wide(text.get());
}

std::string windows_folder() { return known_or(FOLDERID_Windows, "C:\\Windows"); }
std::string system32_folder() { return known_or(FOLDERID_System, "C:\\Windows\\System32"); }
std::string program_files_folder() { return known_or(FOLDERID_ProgramFiles, "C:\\Program Files"); }
std::string service_data_folder() {
  return join_path(known_or(FOLDERID_ProgramData, "C:\\ProgramData"), "Quolix RamDisk");
}

std::string join_path(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '\\' && joined.back() != '/') joined += '\\';
  joined += name;
  return joined;
}

Status create_folders(std::string_view folder, const std::function<void(const std::string&)>& made) {
  const auto is_folder = [](const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  };
  std::vector<std::string> missing;
  for (std::optional<std::string> at(folder); at && !is_folder(to_wide(*at)); at = parent_folder(*at))
    missing.push_back(*at);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::wstring wide = to_wide(*it);
    if (::CreateDirectoryW(wide.c_str(), nullptr)) {
      if (made) made(*it);
      continue;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_ALREADY_EXISTS && is_folder(wide)) continue;
    return std::unexpected(os_error(code));
  }
  return {};
}

std::string strip_verbatim_prefix(std::string_view text) {
  if (!text.starts_with("\\\\?\\")) return std::string(text);
  const std::string_view rest = text.substr(4);
  if (rest.starts_with("UNC\\")) return "\\\\" + std::string(rest.substr(4));
  return std::string(rest);
}

bool paths_equal(std::string_view text, std::string_view path) {
  while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
  const std::wstring a = to_wide(without_trailing_backslashes(text));
  const std::wstring b = to_wide(without_trailing_backslashes(path));
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

Result<UniqueFile> open_for_metadata(std::string_view path, DWORD access) {
  const std::wstring wide = to_wide(path);
  UniqueFile handle(
      ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!handle) return std::unexpected(last_os_error());
  return handle;
}

Result<bool> check_canonical_path(HANDLE handle, std::string_view path) {
  std::vector<wchar_t> buffer(1024);
  DWORD length = 0;
  for (;;) {
    length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) return std::unexpected(last_os_error());
    if (length < buffer.size()) break;
    buffer.assign(length + 1, L'\0');
  }
  const std::string final_name = strip_verbatim_prefix(decode(buffer.data(), length));

  {
    Result<UniqueFile> again = open_for_metadata(final_name, FILE_READ_ATTRIBUTES);
    if (!again) return forward(again);
    if (!same_file(handle, again->get())) return fail(qv::fill("{} is another file", final_name));
  }

  const std::wstring absolute = absolute_form(to_wide(path));
  std::wstring long_form = absolute;
  wchar_t long_buffer[1024] = {};
  const DWORD long_length = ::GetLongPathNameW(absolute.c_str(), long_buffer, 1024);
  if (long_length > 0 && long_length < 1024) long_form.assign(long_buffer, long_length);
  return paths_equal(final_name, strip_verbatim_prefix(from_wide(long_form)));
}

bool is_canonical_path(std::string_view path) {
  const std::wstring wide = to_wide(path);
  UniqueFile handle(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return false;
  const Result<bool> canonical = check_canonical_path(handle.get(), path);
  return canonical && *canonical;
}

bool names_equal(std::string_view a, std::string_view b) {
  const std::wstring wa = to_wide(a), wb = to_wide(b);
  return ::CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

std::string long_path(std::string_view path) {
  if (path.starts_with("\\\\?\\") && !means_the_same_unprefixed(path)) return std::string(path);
  const std::wstring full = absolute_form(to_wide(strip_verbatim_prefix(path)));
  if (const std::optional<std::wstring> whole = long_name_of(full)) return from_wide(*whole);
  // Walked down from the root, one look per part, until the first part that is not there yet.
  std::size_t existing = 0;
  for (std::size_t start = names_start(full); start < full.size();) {
    const std::size_t slash = full.find(L'\\', start);
    const std::size_t end = slash == std::wstring::npos ? full.size() : slash;
    if (::GetFileAttributesW(reachable(full.substr(0, end)).c_str()) == INVALID_FILE_ATTRIBUTES) break;
    existing = end;
    start = end + 1;
  }
  if (existing == 0) return from_wide(full);
  const std::optional<std::wstring> above = long_name_of(full.substr(0, existing));
  if (!above) return from_wide(full);
  return from_wide(*above + full.substr(existing));
}

bool long_path_within(std::string_view folder, std::string_view path) {
  return path_is_within(long_path(folder), long_path(path), names_equal);
}

std::optional<std::array<std::uint8_t, 16>> find_braced_guid(std::string_view text) {
  const std::size_t open = text.find('{');
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('}', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  std::string digits;
  for (char c : text.substr(open + 1, close - open - 1)) {
    if (c != '-') digits += c;
  }
  if (digits.size() != 32) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 16; ++i) {
    const int high = hex_value(digits[2 * i]);
    const int low = hex_value(digits[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  std::swap(bytes[0], bytes[3]);
  std::swap(bytes[1], bytes[2]);
  std::swap(bytes[4], bytes[5]);
  std::swap(bytes[6], bytes[7]);
  return bytes;
}

bool is_link(std::uint32_t attributes, std::uint32_t tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (IsReparseTagNameSurrogate(tag) || tag == 0);
}

Result<std::string> own_program_path() {
  // The name is cut short, without an error on older systems, when it does not fit.
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::unexpected(last_os_error());
    // As it was started, perhaps by a short name: compared with folders in its long form.
    if (length < buffer.size()) return long_path(from_wide(std::wstring_view(buffer.data(), length)));
    if (buffer.size() >= 65536) return std::unexpected(os_error(ERROR_INSUFFICIENT_BUFFER));
    buffer.resize(buffer.size() * 2);
  }
}

void broadcast_environment_change() {
  DWORD_PTR ignored = 0;
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 5000, &ignored);
}

#endif

}  // namespace qv
