#include "system/files_in_use.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>
#include <utility>

#include "common/fill.h"
#include "common/utf.h"
#include "common/win32.h"
#include "system/paths.h"

namespace qv {

namespace {

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The attributes of a process start that let the child inherit this one handle and no other
// inheritable handle the process may hold at that moment.
class InheritOnly {
 public:
  explicit InheritOnly(HANDLE& handle) {
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size / sizeof(std::uint64_t) + 1);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    list_ = list;
    if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle, sizeof handle,
                                     nullptr, nullptr)) {
      reset();
    }
  }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;
  ~InheritOnly() { reset(); }
  explicit operator bool() const { return list_ != nullptr; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  void reset() {
    if (list_) ::DeleteProcThreadAttributeList(std::exchange(list_, nullptr));
  }

  std::vector<std::uint64_t> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

bool delete_file_now(std::string_view path) {
  // A link is opened itself: what it leads to is never changed.
  UniqueFile file(::CreateFileW(to_wide(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return false;
  const Status deleted = delete_opened(file.get(), path);
  if (!deleted) ::SetLastError(deleted.error().os_code);
  return deleted.has_value();
}

Result<bool> remove_or_schedule(std::string_view path) {
  const std::wstring wide = to_wide(path);
  {
    UniqueFile through_links(::CreateFileW(wide.c_str(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!through_links) {
      const DWORD code = ::GetLastError();
      if (is_not_found(code)) return true;
      // Some files cannot be opened even for nothing (a paging file); their attributes tell.
      if (::GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const DWORD again = ::GetLastError();
        if (is_not_found(again)) return true;
        return fail(qv::fill("looking at {}: {}", path, os_error_text(code)), code);
      }
    }
  }
  if (delete_file_now(path)) return true;
  delete_at_restart(path);
  return false;
}

void delete_at_restart(std::string_view path) {
  const std::wstring wide = to_wide(path);
  ::MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

std::vector<TreeLeftover> remove_folder_tree(std::string_view folder, Leftovers leftovers) {
  return remove_tree_beneath_handles(folder, leftovers);
}

std::string leftover_text(std::string_view folder, const TreeLeftover& left) {
  if (left.path == folder) return left.cause.message;
  // The folder is named once, by the caller.
  return qv::fill("{}: {}", name_below(folder, left.path), left.cause.message);
}

Status clear_folder(std::string_view folder) {
  const std::vector<TreeLeftover> left = remove_folder_tree(folder);
  if (left.empty()) return {};
  return fail(qv::fill("clearing {}: {}", folder, leftover_text(folder, left.front())),
              left.front().cause.os_code);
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
  // The command first reads its input to the end: a pipe whose only writing end this process
  // holds, which Windows closes when the process ends, however long it lives and however it
  // ends. The pause after it lets the program's image be unmapped.
  UniqueHandle read_end, write_end;
  if (!::CreatePipe(read_end.put(), write_end.put(), nullptr, 0) ||
      !::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    return;
  }
  HANDLE inherited = read_end.get();
  const InheritOnly only(inherited);
  if (!only) return;
  const std::string system = system32_folder();
  const std::string command =
      qv::fill("set /p ended= >nul & \"{}\" -n 3 127.0.0.1 >nul & del /f /q \"{}\" & rmdir \"{}\"",
               join_path(system, "PING.EXE"), program, *parent);
  const std::wstring interpreter = to_wide(join_path(system, "cmd.exe"));
  std::wstring line = L"\"" + interpreter + L"\" " + to_wide(qv::fill("/d /c \"{}\"", command));
  const std::wstring folder = to_wide(system);
  for (const DWORD flags : {DWORD{CREATE_NO_WINDOW | CREATE_BREAKAWAY_FROM_JOB}, DWORD{CREATE_NO_WINDOW}}) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = read_end.get();
    startup.lpAttributeList = only.get();
    PROCESS_INFORMATION process{};
    std::wstring writable = line;
    if (::CreateProcessW(interpreter.c_str(), writable.data(), nullptr, nullptr, TRUE,
                         flags | EXTENDED_STARTUPINFO_PRESENT, nullptr, folder.c_str(), &startup.StartupInfo,
                         &process)) {
      UniqueHandle owned_process(process.hProcess);
      UniqueHandle owned_thread(process.hThread);
      // Kept open on purpose until the process ends: its closing is what the command waits for.
      static_cast<void>(write_end.release());
      return;
    }
  }
}

}  // namespace qv
