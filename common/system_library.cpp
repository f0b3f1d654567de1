#include "common/system_library.h"

#include "common/fill.h"
#include "common/utf.h"
#include "common/win32.h"

namespace qv {

Result<HMODULE> system_library(const wchar_t* dll) {
  HMODULE module = ::LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return std::unexpected(last_os_error().context(fill("loading {}", from_wide(dll))));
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
