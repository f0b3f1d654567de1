#pragma once
// Functions of the DLLs that are not on Windows' KnownDLLs list. Windows looks for any other
// imported DLL in the program's own folder first, and a setup is started from a Downloads
// folder: so those DLLs are never imported but looked up at run time, in the system folder only.

#include <windows.h>

#include <type_traits>

#include "common/error.h"

namespace qv {

// The system folder's copy of a DLL, with no other folder searched; it stays loaded for the
// process. An OS error when it is not there.
Result<HMODULE> system_library(const wchar_t* dll);

// The same by the system folder's full path, the DLL's own imports looked for from there: what
// system_library falls back to where Windows refuses the flag that names the system folder.
Result<HMODULE> system_library_by_path(const wchar_t* dll);

// An exported function of a system DLL, untyped; "{dll} has no {name}" when it is missing.
Result<void*> system_procedure(const wchar_t* dll, const char* name);

// An exported function of a system DLL, typed as its declaration. Callers keep it in a static:
//   static const auto verify = system_function<decltype(::WinVerifyTrust)>(L"wintrust.dll",
//   "WinVerifyTrust");
template <class Function>
  requires std::is_function_v<Function>
Result<Function*> system_function(const wchar_t* dll, const char* name) {
  const Result<void*> found = system_procedure(dll, name);
  if (!found) return forward(found);
  return reinterpret_cast<Function*>(*found);
}

}  // namespace qv
