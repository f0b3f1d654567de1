#include "system/held_folder.h"

#include <winternl.h>

#include <cstdint>
#include <vector>

#include "common/fill.h"
#include "common/setup_log.h"
#include "common/system_library.h"
#include "common/utf.h"
#include "common/win32.h"
#include "system/files_in_use.h"
#include "system/paths.h"

namespace qv {

namespace {

using NtCreateFileCall = NTSTATUS NTAPI(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                        PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorCall = ULONG NTAPI(NTSTATUS);

constexpr ULONG OPEN_EXISTING_ONLY = 1;  // FILE_OPEN
constexpr ULONG SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD FOLDER_ACCESS = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD DELETE_ACCESS = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;
// A name's length travels in 16 bits of bytes.
constexpr std::size_t LONGEST_NAME = 0x7FFF;

// Windows 10's delete that takes the name away at once, and 1809's that ignores the read-only
// bit; the headers declare the class only for a newer target than ours.
constexpr auto DISPOSITION_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);  // FileDispositionInfoEx

// ntdll is in every process from its start.
struct NativeCalls {
  NtCreateFileCall* create = nullptr;
  StatusToErrorCall* to_error = nullptr;
};

const NativeCalls& native() {
  static const NativeCalls calls = [] {
    NativeCalls found;
    const auto create = system_function<NtCreateFileCall>(L"ntdll.dll", "NtCreateFile");
    const auto to_error = system_function<StatusToErrorCall>(L"ntdll.dll", "RtlNtStatusToDosError");
    if (create && to_error) found = {*create, *to_error};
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
  // Cut to 16 bits, a longer name would be another one, or none: the held folder itself.
  if (name.size() > LONGEST_NAME) return std::unexpected(os_error(ERROR_FILENAME_EXCED_RANGE));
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
  if (::SetFileInformationByHandle(handle, DISPOSITION_EX, &at_once, sizeof at_once)) return {};
  FILE_DISPOSITION_INFO disposition{TRUE};
  if (!::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
    return std::unexpected(last_os_error());
  return {};
}

struct Listed {
  std::wstring name;
  DWORD attributes = 0;
  DWORD tag = 0;
  std::int64_t id = 0;
};

// What the held folder holds, read through its handle.
Result<std::vector<Listed>> list_held(HANDLE folder) {
  std::vector<Listed> entries;
  constexpr std::size_t LISTING_BYTES = std::size_t{64} * 1024;
  std::vector<std::uint64_t> buffer(LISTING_BYTES / sizeof(std::uint64_t));
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo) {
    if (!::GetFileInformationByHandleEx(folder, kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)))) {
      if (::GetLastError() == ERROR_NO_MORE_FILES) return entries;
      return std::unexpected(last_os_error());
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
      const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        // For a reparse point the extended attributes' size holds its tag.
        entries.push_back({std::wstring(name), info->FileAttributes,
                           (info->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? info->EaSize : 0,
                           info->FileId.QuadPart});
      }
      if (info->NextEntryOffset == 0) break;
      bytes += info->NextEntryOffset;
    }
  }
}

enum class Kind { Link, Folder, File };

Kind kind_of(DWORD attributes, DWORD tag) {
  if (is_link(attributes, tag)) return Kind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

struct FileId {
  DWORD volume = 0;
  std::int64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> id_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber,
                static_cast<std::int64_t>((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow)};
}

// The kind of what the handle is, when it is the entry listed with that file ID; none when it
// is something else (the entry was exchanged, or opening it followed a link).
std::optional<Kind> kind_if_listed(HANDLE handle, const Listed& entry) {
  const std::optional<FileId> id = id_of(handle);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!id || !::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
    return std::nullopt;
  const Kind kind = kind_of(tag.FileAttributes, tag.ReparseTag);
  if (id->index != entry.id || kind != kind_of(entry.attributes, entry.tag)) return std::nullopt;
  return kind;
}

Error exchanged() { return Error("it was exchanged for something else while it was being removed"); }

Result<UniqueFile> open_by_path(const std::string& path, DWORD access) {
  UniqueFile file(::CreateFileW(to_wide(path).c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::unexpected(last_os_error());
  return file;
}

class TreeWalk {
 public:
  explicit TreeWalk(Leftovers leftovers) : leftovers_(leftovers) {}

  // What is at the path, opened by it; the caller stands for what lies above it.
  void remove_at(const std::string& path) {
    const std::wstring wide = to_wide(path);
    Result<UniqueFile> top = open_by_path(path, FOLDER_ACCESS);
    if (!top) {
      const DWORD code = top.error().os_code;
      if (!is_not_found(code)) left(path, top.error(), code == ERROR_SHARING_VIOLATION);
      return;
    }
    // A link goes by its name, which removes the link itself; where opening follows a link
    // anyway, the path still shows it.
    const DWORD by_path = ::GetFileAttributesW(wide.c_str());
    if (is_link_attributes(top->get()) || by_path == INVALID_FILE_ATTRIBUTES ||
        (by_path & FILE_ATTRIBUTE_REPARSE_POINT)) {
      top->reset();
      if (!::RemoveDirectoryW(wide.c_str()) && !::DeleteFileW(wide.c_str())) {
        const DWORD code = ::GetLastError();
        if (!is_not_found(code)) left(path, os_error(code), false);
      }
      return;
    }
    const auto again = [&] { return open_by_path(path, DELETE_ACCESS); };
    if (!(by_path & FILE_ATTRIBUTE_DIRECTORY)) {
      remove_opened(top->get(), again, path, false, true);
      return;
    }
    remove_folder(top->get(), again, path);
  }

  std::vector<TreeLeftover> take() { return std::move(left_); }

 private:
  // Empties the held folder, then removes it through `for_deleting` (it is the same folder, asked
  // for DELETE only now: Wine refuses that while a file in it is open); true when something held
  // open stays in it.
  template <class Open>
  bool remove_folder(HANDLE folder, const Open& for_deleting, const std::string& path) {
    bool held = false;
    // A listing that cannot be made leaves the folder, whose removal then says why.
    if (Result<std::vector<Listed>> entries = list_held(folder)) {
      for (const Listed& entry : *entries)
        held |= remove_entry(folder, entry, join_path(path, from_wide(entry.name)));
    }
    return remove_opened(folder, for_deleting, path, held, false);
  }

  // Removes what `held` is through a handle `for_deleting` opens for DELETE, when that is the
  // very same; a file ignores its read-only bit. True when it stays because it is held open
  // (`holds_held`: something in it is).
  template <class Open>
  bool remove_opened(HANDLE held, const Open& for_deleting, const std::string& path, bool holds_held,
                     bool file) {
    Result<UniqueFile> deleting = for_deleting();
    if (!deleting) {
      const DWORD code = deleting.error().os_code;
      if (is_not_found(code)) return false;
      const bool stays_held = holds_held || code == ERROR_SHARING_VIOLATION;
      left(path, deleting.error(), stays_held);
      return stays_held;
    }
    if (id_of(deleting->get()) != id_of(held)) {
      left(path, exchanged(), false);
      return false;
    }
    const Status removed = file ? delete_opened(deleting->get(), path) : mark_for_deletion(deleting->get());
    if (removed) return false;
    // A file opened for deleting that refuses it is held: a running program, a mapped file.
    left(path, removed.error(), holds_held || file);
    return holds_held || file;
  }

  bool remove_entry(HANDLE parent, const Listed& entry, const std::string& path) {
    const Kind listed = kind_of(entry.attributes, entry.tag);
    const ULONG options = listed == Kind::Folder ? FILE_DIRECTORY_FILE
                          : listed == Kind::File ? FILE_NON_DIRECTORY_FILE
                                                 : 0;
    Result<UniqueFile> opened =
        open_beneath(parent, entry.name, listed == Kind::Folder ? FOLDER_ACCESS : DELETE_ACCESS, options);
    if (!opened) {
      const DWORD code = opened.error().os_code;
      if (is_not_found(code)) return false;
      const bool held = code == ERROR_SHARING_VIOLATION;
      left(path, opened.error(), held);
      return held;
    }
    if (!kind_if_listed(opened->get(), entry)) {
      left(path, exchanged(), false);
      return false;
    }
    if (listed == Kind::Folder) {
      return remove_folder(
          opened->get(),
          [&] { return open_beneath(parent, entry.name, DELETE | FILE_READ_ATTRIBUTES, options); }, path);
    }
    const Status removed =
        listed == Kind::File ? delete_opened(opened->get(), path) : mark_for_deletion(opened->get());
    if (removed) return false;
    left(path, removed.error(), true);
    return true;
  }

  void left(const std::string& path, Error cause, bool held) {
    left_.push_back({path, std::move(cause)});
    if (held && leftovers_ == Leftovers::GoAtRestart) delete_at_restart(path);
  }

  Leftovers leftovers_;
  std::vector<TreeLeftover> left_;
};

}  // namespace

Status delete_opened(HANDLE file, std::string_view shown) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
      !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    return mark_for_deletion(file);
  }
  // Deleted despite the bit, which stays on the file, where Windows can (1809 on); else the bit
  // is cleared for the delete and put back when the delete fails, so a file that stays (held,
  // or another hard link to it) stays read-only.
  FILE_DISPOSITION_INFO_EX despite{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                   FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  if (::SetFileInformationByHandle(file, DISPOSITION_EX, &despite, sizeof despite)) return {};
  FILE_BASIC_INFO cleared = basic;
  cleared.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (cleared.FileAttributes == 0) cleared.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  (void)::SetFileInformationByHandle(file, FileBasicInfo, &cleared, sizeof cleared);
  Status marked = mark_for_deletion(file);
  if (!marked && !::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) {
    write_log(fill("{} stays without its read-only attribute: {}", escape_control_characters(shown),
                   last_os_error().message));
  }
  return marked;
}

std::vector<TreeLeftover> remove_tree_beneath_handles(std::string_view folder, Leftovers leftovers) {
  TreeWalk walk(leftovers);
  walk.remove_at(std::string(folder));
  return walk.take();
}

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
  Result<UniqueFile> file = open_below(folder_.get(), below, DELETE_ACCESS, FILE_NON_DIRECTORY_FILE);
  if (!file) return forward(file);
  return delete_opened(file->get(), below);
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
