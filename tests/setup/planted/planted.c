// A DLL put beside a program under the name of a system DLL. Loaded, it leaves "<its path>.loaded"
// beside itself, holding "static" when a module's import table loaded it and "dynamic" when a
// LoadLibrary call did; its exports stand for the functions a program imports from those DLLs
// and do nothing.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t path[MAX_PATH + 8];
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  lstrcpyW(path + length, L".loaded");
  HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (marker == INVALID_HANDLE_VALUE) return TRUE;
  // Windows passes a non-null reserved pointer to the DLLs it loads for an import table.
  const char* how = reserved ? "static" : "dynamic";
  DWORD written = 0;
  WriteFile(marker, how, lstrlenA(how), &written, NULL);
  CloseHandle(marker);
  return TRUE;
}

int planted_export(void) { return 0; }
