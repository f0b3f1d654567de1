#include "system/files_in_use.h"

#include <windows.h>

#include <cwchar>

#include "common/fill.h"
#include "common/utf.h"
#include "system/owners.h"
#include "system/paths.h"

namespace qv {

namespace {

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool not_there(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// A reparse point that may lead elsewhere: a name surrogate (junction, symbolic link), or one
// whose tag the file system does not tell (tag 0 is no valid tag).
bool is_link(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (IsReparseTagNameSurrogate(tag) || tag == 0);
}

// The parent folder of a path, or none when it has no folder part.
std::optional<std::string> parent_folder(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view parent = path.substr(0, slash);
  // "C:\x" has the parent "C:\", not the drive-relative "C:".
  if (parent.size() == 2 && parent[1] == ':') return std::string(path.substr(0, slash + 1));
  if (parent.empty()) return std::nullopt;
  return std::string(parent);
}

void remove_link(const std::wstring& link, std::string_view path) {
  if (::RemoveDirectoryW(link.c_str()) || ::DeleteFileW(link.c_str())) return;
  delete_at_restart(path);
}

void remove_tree_entries(std::string_view folder) {
  const std::wstring pattern = to_wide(join_path(folder, "*"));
  WIN32_FIND_DATAW entry{};
  UniqueFind find(
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
  if (!find) return;
  do {
    const std::wstring_view name(entry.cFileName, ::wcsnlen(entry.cFileName, MAX_PATH));
    if (name == L"." || name == L"..") continue;
    const std::string child = join_path(folder, from_wide(name));
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        is_link(entry.dwFileAttributes, entry.dwReserved0)) {
      remove_folder_tree(child);
    } else {
      (void)remove_or_schedule(child);
    }
  } while (::FindNextFileW(find.get(), &entry));
}

}  // namespace

Result<bool> remove_or_schedule(std::string_view path) {
  const std::wstring wide = to_wide(path);
  {
    UniqueFile through_links(::CreateFileW(wide.c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!through_links) {
      const DWORD code = ::GetLastError();
      if (not_there(code)) return true;
      // Some files cannot be opened even for nothing (a paging file); their attributes tell.
      if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD again = ::GetLastError();
        if (not_there(again)) return true;
        return fail(qv::fill("looking at {}: {}", path, os_error_text(code)), code);
      }
    }
  }
  if (::DeleteFileW(wide.c_str())) return true;
  delete_at_restart(path);
  return false;
}

void delete_at_restart(std::string_view path) {
  const std::wstring wide = to_wide(path);
  ::MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

void remove_folder_tree(std::string_view folder) {
  const std::wstring wide = to_wide(folder);
  WIN32_FIND_DATAW self{};
  {
    UniqueFind find(
        ::FindFirstFileExW(wide.c_str(), FindExInfoBasic, &self, FindExSearchNameMatch, nullptr, 0));
    if (!find) {
      const DWORD attributes = ::GetFileAttributesW(wide.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (not_there(::GetLastError())) return;
      } else {
        self.dwFileAttributes = attributes;
      }
    }
  }
  if (is_link(self.dwFileAttributes, self.dwReserved0)) {
    remove_link(wide, folder);
    return;
  }
  // Everything that can go now goes now; the rest, children before their folder, waits for the
  // restart in that order.
  remove_tree_entries(folder);
  if (!::RemoveDirectoryW(wide.c_str())) delete_at_restart(folder);
}

std::optional<std::string> name_before_aside(std::string_view name) {
  constexpr std::string_view removing = ".removing";
  if (name.ends_with(removing)) {
    const std::string_view base = name.substr(0, name.size() - removing.size());
    const std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos && all_digits(base.substr(dot + 1)))
      return std::string(base.substr(0, dot));
    return std::string(base);
  }
  const std::size_t old = name.rfind(".old");
  if (old != std::string_view::npos && all_digits(name.substr(old + 4)))
    return std::string(name.substr(0, old));
  return std::nullopt;
}

void remove_self_or_schedule(std::string_view path) {
  delete_at_restart(path);
  if (const std::optional<std::string> parent = parent_folder(path)) delete_at_restart(*parent);
}

void delete_self_after_exit(std::string_view program) {
  const std::optional<std::string> parent = parent_folder(program);
  if (!parent) return;
  remove_self_or_schedule(program);
  // cmd expands %NAME% even inside quotes and has no escape for a quote: such paths wait for
  // the restart alone.
  if (program.find_first_of("%\"") != std::string_view::npos ||
      parent->find_first_of("%\"") != std::string_view::npos) {
    return;
  }
  const std::string system = system32_folder();
  const std::string command = qv::fill("\"{}\" -n 3 127.0.0.1 >nul & del /f /q \"{}\" & rmdir \"{}\"",
                                       join_path(system, "PING.EXE"), program, *parent);
  const std::wstring interpreter = to_wide(join_path(system, "cmd.exe"));
  std::wstring line = L"\"" + interpreter + L"\" " + to_wide(qv::fill("/d /c \"{}\"", command));
  const std::wstring folder = to_wide(system);
  for (const DWORD flags : {DWORD{CREATE_NO_WINDOW | CREATE_BREAKAWAY_FROM_JOB}, DWORD{CREATE_NO_WINDOW}}) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring writable = line;
    if (::CreateProcessW(interpreter.c_str(), writable.data(), nullptr, nullptr, FALSE, flags, nullptr,
                         folder.c_str(), &startup, &process)) {
      UniqueHandle owned_process(process.hProcess);
      UniqueHandle owned_thread(process.hThread);
      return;
    }
  }
}

}  // namespace qv
