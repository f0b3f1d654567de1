#include "system/held_folder.h"

#include <winternl.h>

#include <vector>

#include "common/utf.h"
#include "system/paths.h"

namespace qv {

namespace {

using NtCreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                          PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorCall = ULONG(NTAPI*)(NTSTATUS);

constexpr ULONG OPEN_EXISTING_ONLY = 1;  // FILE_OPEN
constexpr ULONG SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD FOLDER_ACCESS = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// ntdll is in every process from its start: nothing is looked up on a search path.
struct NativeCalls {
  NtCreateFileCall create = nullptr;
  StatusToErrorCall to_error = nullptr;
};

const NativeCalls& native() {
  static const NativeCalls calls = [] {
    NativeCalls found;
    if (HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll")) {
      found.create = reinterpret_cast<NtCreateFileCall>(
          reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtCreateFile")));
      found.to_error = reinterpret_cast<StatusToErrorCall>(
          reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlNtStatusToDosError")));
    }
    return found;
  }();
  return calls;
}

bool is_link_attributes(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return true;
  return (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Opens `name`, one part, beneath `folder`; a link there is opened itself.
Result<UniqueFile> open_beneath(HANDLE folder, std::wstring_view name, DWORD access, ULONG options) {
  const NativeCalls& calls = native();
  if (!calls.create || !calls.to_error) return std::unexpected(os_error(ERROR_PROC_NOT_FOUND));
  if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"\\/:") != std::wstring_view::npos)
    return std::unexpected(os_error(ERROR_INVALID_NAME));
  UNICODE_STRING text{};
  text.Buffer = const_cast<wchar_t*>(name.data());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = folder;
  attributes.ObjectName = &text;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  IO_STATUS_BLOCK io{};
  HANDLE opened = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      calls.create(&opened, access | SYNCHRONIZE, &attributes, &io, nullptr, 0, SHARE_ALL, OPEN_EXISTING_ONLY,
                   options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status < 0) return std::unexpected(os_error(calls.to_error(status)));
  return UniqueFile(opened);
}

std::vector<std::wstring> parts_of(std::string_view below) {
  std::vector<std::wstring> parts;
  const std::wstring wide = to_wide(below);
  std::size_t start = 0;
  while (start <= wide.size()) {
    const std::size_t end = wide.find_first_of(L"\\/", start);
    const std::wstring part =
        wide.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!part.empty()) parts.push_back(part);
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return parts;
}

// The object at `below`, each folder on its way a real folder opened beneath the one before.
Result<UniqueFile> open_below(HANDLE root, std::string_view below, DWORD access, ULONG options) {
  const std::vector<std::wstring> parts = parts_of(below);
  if (parts.empty()) return std::unexpected(os_error(ERROR_INVALID_NAME));
  UniqueFile step;
  HANDLE at = root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    Result<UniqueFile> next = open_beneath(at, parts[i], FOLDER_ACCESS, FILE_DIRECTORY_FILE);
    if (!next) return next;
    if (is_link_attributes(next->get())) return std::unexpected(os_error(ERROR_CANT_ACCESS_FILE));
    step = std::move(*next);
    at = step.get();
  }
  return open_beneath(at, parts.back(), access, options);
}

Status mark_for_deletion(HANDLE handle) {
  // Gone from its folder at once, even while others hold it open, where the file system can
  // (NTFS since Windows 10 1709); else once the last handle closes.
  FILE_DISPOSITION_INFO_EX at_once{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  constexpr auto DISPOSITION_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);  // FileDispositionInfoEx
  if (::SetFileInformationByHandle(handle, DISPOSITION_EX, &at_once, sizeof at_once)) return {};
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
    return std::unexpected(last_os_error());
  return {};
}

}  // namespace

Result<HeldFolder> HeldFolder::open(std::string_view path) {
  // Without DELETE: a handle with it open keeps Wine from removing the folder by its path.
  UniqueFile folder(::CreateFileW(to_wide(path).c_str(), FOLDER_ACCESS, SHARE_ALL, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) return std::unexpected(last_os_error());
  // Where opening follows a link anyway, the path still shows it.
  const DWORD by_path = ::GetFileAttributesW(to_wide(path).c_str());
  if (is_link_attributes(folder.get()) || by_path == INVALID_FILE_ATTRIBUTES ||
      (by_path & FILE_ATTRIBUTE_REPARSE_POINT) || !(by_path & FILE_ATTRIBUTE_DIRECTORY)) {
    return fail("it leads elsewhere");
  }
  HeldFolder held(std::move(folder));
  if (!held.still_at(path)) return fail("it leads elsewhere");
  return held;
}

bool HeldFolder::still_at(std::string_view path) const {
  const DWORD by_path = ::GetFileAttributesW(to_wide(path).c_str());
  if (by_path == INVALID_FILE_ATTRIBUTES || (by_path & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  const Result<bool> canonical = check_canonical_path(folder_.get(), path);
  return canonical && *canonical;
}

Status HeldFolder::delete_file(std::string_view below) const {
  Result<UniqueFile> file = open_below(
      folder_.get(), below, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_NON_DIRECTORY_FILE);
  if (!file) return forward(file);
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file->get(), FileBasicInfo, &basic, sizeof basic) ||
      !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    return mark_for_deletion(file->get());
  }
  // Deleted despite the bit, which stays on the file, where Windows can (1809 on); else the bit
  // is cleared for the delete and put back when the delete fails, so a file that stays (held,
  // or another hard link to it) stays read-only.
  FILE_DISPOSITION_INFO_EX despite{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                   FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  constexpr auto DISPOSITION_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);  // FileDispositionInfoEx
  if (::SetFileInformationByHandle(file->get(), DISPOSITION_EX, &despite, sizeof despite)) return {};
  FILE_BASIC_INFO cleared = basic;
  cleared.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (cleared.FileAttributes == 0) cleared.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  (void)::SetFileInformationByHandle(file->get(), FileBasicInfo, &cleared, sizeof cleared);
  Status marked = mark_for_deletion(file->get());
  if (!marked) (void)::SetFileInformationByHandle(file->get(), FileBasicInfo, &basic, sizeof basic);
  return marked;
}

Status HeldFolder::remove_folder(std::string_view below) const {
  Result<UniqueFile> folder =
      open_below(folder_.get(), below, DELETE | FILE_READ_ATTRIBUTES, FILE_DIRECTORY_FILE);
  if (!folder) return forward(folder);
  return mark_for_deletion(folder->get());
}

Status HeldFolder::rename_file(std::string_view below, std::string_view name) const {
  Result<UniqueFile> file =
      open_below(folder_.get(), below, DELETE | FILE_READ_ATTRIBUTES, FILE_NON_DIRECTORY_FILE);
  if (!file) return forward(file);
  const std::wstring wide = to_wide(name);
  if (wide.empty() || wide.find_first_of(L"\\/:") != std::wstring::npos)
    return std::unexpected(os_error(ERROR_INVALID_NAME));
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + wide.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = folder_.get();
  rename->FileNameLength = static_cast<DWORD>(wide.size() * sizeof(wchar_t));
  std::copy(wide.begin(), wide.end(), rename->FileName);
  if (!::SetFileInformationByHandle(file->get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
    return std::unexpected(last_os_error());
  return {};
}

Status HeldFolder::remove_itself(std::string_view path) {
  if (!still_at(path)) return fail("it is no longer where it was");
  folder_.reset();
  if (!::RemoveDirectoryW(to_wide(path).c_str())) return std::unexpected(last_os_error());
  return {};
}

}  // namespace qv
