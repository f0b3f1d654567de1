/*
 * Creates and removes the files, folders and links that tests work on, and hides the differences
 * between Windows and Wine. A scratch folder clears its path, creates it and empties it again at
 * the end through the same recursive removal. Under Wine, links are made and, where needed,
 * removed by Unix commands: a path is first translated to its Unix name, the command is started,
 * and the file system is then polled for the result. File and folder creation report no errors, so
 * a failure shows only in what the test checks next.
 */
#include "tests/system/test_support.h"

#include <windows.h>

#include <cstdlib>
#include <string>

#include "common/utf.h"
#include "tests/common/holds_within.h"

namespace qv::test {

namespace {

using UnixName = char*(CDECL*)(const wchar_t*);
// Null where kernel32 has no such export, as on Windows; unix_path checks for that before calling.
UnixName wine_unix_name() {
  return reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
}

// Removes what a test made without following links: test cleanup must not depend on the code
// under test.
void remove_all(const std::wstring& path) {
  // These are the attributes of a link itself, not of its target. A path that does not exist ends
  // here, so removing nothing is fine.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Must come before the directory check: a link to a folder carries both flags, and listing it
  // would delete the target's contents.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // RemoveDirectoryW handles links to folders, DeleteFileW links to files.
    if (!::RemoveDirectoryW(path.c_str()) && !::DeleteFileW(path.c_str()) && running_on_wine()) {
      // Wine follows a Unix link when removing it: ask the Unix side.
      const std::string name = unix_path(from_wide(path));
      if (!name.empty() && start_unix_command(L"/bin/rm -f \"" + to_wide(name) + L"\"")) {
        (void)holds_within([&] { return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; },
                           std::chrono::seconds(2), std::chrono::milliseconds(20));
      }
    }
    return;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        // Following "." or ".." would recurse without end or climb out of the folder.
        if (name != L"." && name != L"..") remove_all(path + L"\\" + name);
      } while (::FindNextFileW(find, &entry));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(path.c_str());
  } else {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
  }
}

}  // namespace

void remove_made(std::string_view path) { remove_all(to_wide(path)); }

// The name "signature" in process 412 gives "qv-signature-412" in the temporary folder. Two
// objects of the same name in one process share that path, and the second wipes the first one's
// contents.
ScratchFolder::ScratchFolder(std::string_view name) {
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, temp);
  std::string base = from_wide(temp);
  if (!base.empty() && base.back() == '\\') base.pop_back();
  path_ = base + "\\qv-" + std::string(name) + "-" + std::to_string(::GetCurrentProcessId());
  // Process ids are reused, so an earlier run that did not clean up may have left this folder
  // behind.
  remove_all(to_wide(path_));
  make_folder(path_);
}

ScratchFolder::~ScratchFolder() { remove_all(to_wide(path_)); }

bool running_on_wine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool exists(std::string_view path) {
  return ::GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void make_folder(std::string_view path) { ::CreateDirectoryW(to_wide(path).c_str(), nullptr); }

// Replaces an existing file. Share mode 0 keeps others from opening it until the handle is closed.
void write_file(std::string_view path, std::string_view text) {
  HANDLE file = ::CreateFileW(to_wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

std::string own_program() {
  wchar_t buffer[32768] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, buffer, 32768);
  return from_wide(std::wstring_view(buffer, length));
}

// The returned name lies on the process heap and is owned by the caller, so it is copied and then
// freed.
std::string unix_path(std::string_view path) {
  const UnixName unix_name = wine_unix_name();
  char* name = unix_name ? unix_name(to_wide(path).c_str()) : nullptr;
  if (!name) return {};
  std::string text = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return text;
}

// Takes the line by value because CreateProcessW may write to its buffer. True means only that the
// program started, not that it succeeded.
bool start_unix_command(std::wstring line) {
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
    return false;
  // A Unix child can leave these handles null.
  if (process.hProcess) ::CloseHandle(process.hProcess);
  if (process.hThread) ::CloseHandle(process.hThread);
  return true;
}

bool make_folder_link(std::string_view link, std::string_view target) {
  const std::wstring wide_link = to_wide(link);
  if (!running_on_wine()) {
    return ::CreateSymbolicLinkW(wide_link.c_str(), to_wide(target).c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  }
  const std::string unix_target = unix_path(target), unix_link = unix_path(link);
  if (unix_target.empty() || unix_link.empty()) return false;
  if (!start_unix_command(L"/bin/ln -s \"" + to_wide(unix_target) + L"\" \"" + to_wide(unix_link) + L"\""))
    return false;
  // A Unix child gives no handle to wait on: watch for the link instead.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  (void)holds_within(
      [&] { return (attributes = ::GetFileAttributesW(wide_link.c_str())) != INVALID_FILE_ATTRIBUTES; },
      std::chrono::seconds(5), std::chrono::milliseconds(20));
  // The first test is needed: INVALID_FILE_ATTRIBUTES has every bit set, so after a timeout the
  // reparse check alone would pass.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace qv::test
