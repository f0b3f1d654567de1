#include <windows.h>

#include "setup/startup.h"

extern "C" int WinMainCRTStartup();

// The program's entry point, ahead of the C runtime's start-up: from here on a DLL loaded by
// name, by us or by what COM, the shell and the common controls load, comes from the system
// folder only, never from the folder the setup was started from (a Downloads folder). The call
// is looked up, not imported: Windows 7 without its loader update lacks it, and the program has
// to start there to say it needs a newer Windows (it loads no DLL by name before it ends). kernel32
// is in every process, so finding it loads nothing. Should the call fail, the run goes on as
// Windows would have it.
extern "C" int qv_setup_entry() {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const auto set_default_dll_directories =
      reinterpret_cast<SetDefaultDllDirectoriesFunction>(reinterpret_cast<void*>(
          ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (set_default_dll_directories) set_default_dll_directories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return WinMainCRTStartup();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { qv::setup_main(); }
