#include <windows.h>

#include "setup/startup.h"

extern "C" int WinMainCRTStartup();

// The program's entry point, ahead of the C runtime's start-up: from here on a DLL loaded by
// name, by us or by what COM, the shell and the common controls load, comes from the system
// folder only, never from the folder the setup was started from (a Downloads folder). Windows 10
// always has the call; should it fail, the run goes on as Windows would have it.
extern "C" int qv_setup_entry() {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return WinMainCRTStartup();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { qv::setup_main(); }
