#include "common/system_library.h"

#include <string>

#include "common/fill.h"
#include "common/utf.h"
#include "common/win32.h"

namespace qv {

Result<HMODULE> system_library(const wchar_t* dll) {
  HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Windows 7 without its loader update (KB2533623) knows no LOAD_LIBRARY_SEARCH_ flag and
  // refuses the call as a whole.
  if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER) return system_library_by_path(dll);
  if (!module) return std::unexpected(last_os_error().context(fill("loading {}", from_wide(dll))));
  return module;
}

Result<HMODULE> system_library_by_path(const wchar_t* dll) {
  const auto failed = [&] {
    return std::unexpected(last_os_error().context(fill("loading {}", from_wide(dll))));
  };
  std::wstring path(MAX_PATH, L'\0');
  UINT length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
  if (length >= path.size()) {
    path.resize(length);
    length = ::GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
  }
  if (length == 0 || length >= path.size()) return failed();
  path.resize(length);
  path += L'\\';
  path += dll;
  // With a full path and the altered search order, the DLL's own imports are looked for in
  // the system folder, never in the folder the program was started from.
  HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return failed();
  return module;
}

Result<void*> system_procedure(const wchar_t* dll, const char* name) {
  const Result<HMODULE> module = system_library(dll);
  if (!module) return forward(module);
  void* found = reinterpret_cast<void*>(::GetProcAddress(*module, name));
  if (!found) return fail(fill("{} has no {}", from_wide(dll), name), ERROR_PROC_NOT_FOUND);
  return found;
}

}  // namespace qv
