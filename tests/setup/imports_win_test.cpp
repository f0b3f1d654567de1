// Windows looks for an imported DLL in the program's own folder before the system folder unless
// the DLL is one of its KnownDLLs, and a setup is started from a Downloads folder: a shipped
// program imports KnownDLLs only, and comctl32 through its manifest's side-by-side dependency.
// It imports nothing newer than Windows 7 SP1, where it has to start to say that it needs a newer
// Windows. And what the loader reads of the setup's manifest.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "common/utf.h"
#include "pe_imports.h"

namespace qv::test {
namespace {

// KnownDLLs of every Windows 10 (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs).
constexpr std::string_view KNOWN_DLLS[] = {
    "advapi32.dll", "combase.dll", "comdlg32.dll", "gdi32.dll",   "imm32.dll",  "kernel32.dll",
    "msvcrt.dll",   "ole32.dll",   "oleaut32.dll", "psapi.dll",   "rpcrt4.dll", "sechost.dll",
    "setupapi.dll", "shcore.dll",  "shell32.dll",  "shlwapi.dll", "user32.dll", "ws2_32.dll",
};
// Resolved through the activation context of the manifest's dependency, from WinSxS.
constexpr std::string_view SIDE_BY_SIDE = "comctl32.dll";

// Windows 7 SP1 is the oldest Windows the setup has to start on: there it ends with the text that
// it needs a newer one. A DLL or a function it lacks in an import table makes the loader refuse
// the program before its first line, with a box that waits for a click and no log line.
// The KnownDLLs above that Windows 7 SP1 has no file of.
constexpr std::string_view NEWER_THAN_WINDOWS_7_DLLS[] = {
    "combase.dll",  // Windows 8
    "shcore.dll",   // Windows 8.1
};

struct NewerFunction {
  std::string_view dll, name, page;
};
// Functions of those DLLs that Windows 7 SP1 lacks: Windows 8 or later by the "Minimum supported
// client" of Microsoft's page, or declared by MinGW-w64's headers only for _WIN32_WINNT above
// 0x0601.
#define QV_PAGE(header, name) \
  "https://learn.microsoft.com/en-us/windows/win32/api/" header "/nf-" header "-" name
constexpr NewerFunction NEWER_THAN_WINDOWS_7_FUNCTIONS[] = {
    // Windows 10 1607
    {"user32.dll", "AdjustWindowRectExForDpi", QV_PAGE("winuser", "adjustwindowrectexfordpi")},
    {"user32.dll", "AreDpiAwarenessContextsEqual", QV_PAGE("winuser", "aredpiawarenesscontextsequal")},
    {"user32.dll", "EnableNonClientDpiScaling", QV_PAGE("winuser", "enablenonclientdpiscaling")},
    {"user32.dll", "GetAwarenessFromDpiAwarenessContext",
     QV_PAGE("winuser", "getawarenessfromdpiawarenesscontext")},
    {"user32.dll", "GetDpiForSystem", QV_PAGE("winuser", "getdpiforsystem")},
    {"user32.dll", "GetDpiForWindow", QV_PAGE("winuser", "getdpiforwindow")},
    {"user32.dll", "GetSystemMetricsForDpi", QV_PAGE("winuser", "getsystemmetricsfordpi")},
    {"user32.dll", "GetThreadDpiAwarenessContext", QV_PAGE("winuser", "getthreaddpiawarenesscontext")},
    {"user32.dll", "GetWindowDpiAwarenessContext", QV_PAGE("winuser", "getwindowdpiawarenesscontext")},
    {"user32.dll", "SetThreadDpiAwarenessContext", QV_PAGE("winuser", "setthreaddpiawarenesscontext")},
    {"user32.dll", "SystemParametersInfoForDpi", QV_PAGE("winuser", "systemparametersinfofordpi")},
    {"kernel32.dll", "SetThreadDescription", QV_PAGE("processthreadsapi", "setthreaddescription")},
    // Windows 10 1703, 1709 and Windows 11
    {"user32.dll", "SetProcessDpiAwarenessContext", QV_PAGE("winuser", "setprocessdpiawarenesscontext")},
    {"kernel32.dll", "IsWow64Process2", QV_PAGE("wow64apiset", "iswow64process2")},
    {"kernel32.dll", "GetTempPath2W", QV_PAGE("fileapi", "gettemppath2w")},
    // Windows 8.1
    {"shcore.dll", "GetDpiForMonitor", QV_PAGE("shellscalingapi", "getdpiformonitor")},
    {"shcore.dll", "SetProcessDpiAwareness", QV_PAGE("shellscalingapi", "setprocessdpiawareness")},
    // Windows 8 (the DLL directories: Windows 7 only with the update KB2533623)
    {"kernel32.dll", "GetSystemTimePreciseAsFileTime",
     QV_PAGE("sysinfoapi", "getsystemtimepreciseasfiletime")},
    {"kernel32.dll", "SetDefaultDllDirectories", QV_PAGE("libloaderapi", "setdefaultdlldirectories")},
    {"kernel32.dll", "AddDllDirectory", QV_PAGE("libloaderapi", "adddlldirectory")},
    {"kernel32.dll", "RemoveDllDirectory", QV_PAGE("libloaderapi", "removedlldirectory")},
    {"kernel32.dll", "CreateFile2", QV_PAGE("fileapi", "createfile2")},
    {"kernel32.dll", "WaitOnAddress", QV_PAGE("synchapi", "waitonaddress")},
    {"kernel32.dll", "WakeByAddressAll", QV_PAGE("synchapi", "wakebyaddressall")},
    {"kernel32.dll", "WakeByAddressSingle", QV_PAGE("synchapi", "wakebyaddresssingle")},
    {"ole32.dll", "CoIncrementMTAUsage", QV_PAGE("combaseapi", "coincrementmtausage")},
};
#undef QV_PAGE

std::string lower(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

std::vector<std::string> outside_allowed(const std::vector<std::string>& dlls) {
  std::vector<std::string> outside;
  for (const std::string& dll : dlls) {
    const std::string name = lower(dll);
    if (name != SIDE_BY_SIDE && std::ranges::find(KNOWN_DLLS, name) == std::end(KNOWN_DLLS))
      outside.push_back(dll);
  }
  return outside;
}

// A Unix path from the environment as Wine shows it on Z:.
std::string windows_path(const char* unix_path) {
  std::string path = std::string("Z:") + (unix_path ? unix_path : "");
  std::ranges::replace(path, '/', '\\');
  return path;
}

std::vector<std::string> shipped_programs() {
  std::vector<std::string> programs;
  const char* listed = std::getenv("QV_SHIPPED_PROGRAMS");
  const std::string list = listed ? listed : "";
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t end = std::min(list.find('|', start), list.size());
    programs.push_back(windows_path(list.substr(start, end - start).c_str()));
    start = end + 1;
  }
  return programs;
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(std::filesystem::path(to_wide(path)), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The manifest the loader reads: resource 1 of type RT_MANIFEST.
std::string manifest_of(const std::string& path) {
  HMODULE image = ::LoadLibraryExW(to_wide(path).c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!image) return {};
  std::string text;
  if (HRSRC found = ::FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    if (HGLOBAL loaded = ::LoadResource(image, found)) {
      text.assign(static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(image, found));
    }
  }
  ::FreeLibrary(image);
  return text;
}

TEST(Imports, ShippedProgramsImportOnlyKnownDlls) {
  const std::vector<std::string> programs = shipped_programs();
  ASSERT_FALSE(programs.empty());
  for (const std::string& program : programs) {
    const auto dlls = imported_dlls(read_bytes(program));
    ASSERT_TRUE(dlls) << program << ": " << dlls.error();
    EXPECT_TRUE(std::ranges::find(*dlls, "KERNEL32.dll") != dlls->end()) << program;
    for (const std::string& dll : outside_allowed(*dlls)) {
      ADD_FAILURE() << program << " imports " << dll << ", which Windows looks for beside the program first";
    }
    const bool side_by_side =
        std::ranges::any_of(*dlls, [](const std::string& d) { return lower(d) == SIDE_BY_SIDE; });
    if (side_by_side) {
      const std::string manifest = manifest_of(program);
      EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
                std::string::npos)
          << program << " imports comctl32.dll without the manifest's dependency that takes it from WinSxS:\n"
          << manifest;
    }
  }
}

TEST(Imports, ShippedProgramsImportNothingWindows7Lacks) {
  const std::vector<std::string> programs = shipped_programs();
  ASSERT_FALSE(programs.empty());
  for (const std::string& program : programs) {
    const auto dlls = imported_functions(read_bytes(program));
    ASSERT_TRUE(dlls) << program << ": " << dlls.error();
    std::size_t functions = 0;
    for (const ImportedDll& dll : *dlls) {
      functions += dll.functions.size();
      if (std::ranges::find(NEWER_THAN_WINDOWS_7_DLLS, lower(dll.name)) !=
          std::end(NEWER_THAN_WINDOWS_7_DLLS))
        ADD_FAILURE() << program << " imports " << dll.name << ", which Windows 7 SP1 has not";
      for (const std::string& function : dll.functions) {
        for (const NewerFunction& newer : NEWER_THAN_WINDOWS_7_FUNCTIONS) {
          if (function == newer.name) {
            ADD_FAILURE() << program << " imports " << function << " from " << dll.name
                          << ", which Windows 7 SP1 has not (" << newer.page << ")";
          }
        }
      }
    }
    // The reader found the functions at all: every program takes some from kernel32.
    EXPECT_GT(functions, 20u) << program;
  }
}

// The DPI awareness the loader takes from the setup's manifest, read through the activation
// context it makes of it: per-monitor V2, else per-monitor (all that Windows 10 1607 and Server
// 2016 know; a list with no value Windows knows leaves the program unaware, its window stretched).
TEST(Manifest, TheSetupIsPerMonitorAwareWithV2FirstAndV1AfterIt) {
  const std::wstring setup = to_wide(windows_path(std::getenv("QV_SETUP_EXE")));
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = setup.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  const HANDLE context = ::CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << ::GetLastError();
  const auto setting = [&](const wchar_t* space, const wchar_t* name) {
    wchar_t value[64] = {};
    SIZE_T written = 0;
    const BOOL read = ::QueryActCtxSettingsW(0, context, space, name, value, std::size(value), &written);
    EXPECT_TRUE(read) << from_wide(name) << ": " << ::GetLastError();
    return from_wide(value);
  };
  EXPECT_EQ(setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            "PerMonitorV2, PerMonitor");
  ::ReleaseActCtx(context);
}

// The check sees a DLL outside the list: the planting test's importer links the usual way.
TEST(Imports, AProgramLinkedTheUsualWayIsCaught) {
  const auto dlls = imported_dlls(read_bytes(windows_path(std::getenv("QV_IMPORTER_EXE"))));
  ASSERT_TRUE(dlls) << dlls.error();
  std::vector<std::string> outside;
  for (const std::string& dll : outside_allowed(*dlls)) outside.push_back(lower(dll));
  std::ranges::sort(outside);
  EXPECT_EQ(outside,
            (std::vector<std::string>{"crypt32.dll", "dwmapi.dll", "newdev.dll", "propsys.dll",
                                      "uiautomationcore.dll", "uxtheme.dll", "wintrust.dll", "zlib1.dll"}));
}

TEST(Imports, DamagedImagesGiveAnErrorNotACrash) {
  const std::vector<std::uint8_t> whole = read_bytes(windows_path(std::getenv("QV_IMPORTER_EXE")));
  ASSERT_GT(whole.size(), 0x1000u);
  std::uint32_t pe_at = 0, headers_size = 0;
  std::memcpy(&pe_at, whole.data() + 0x3C, 4);
  std::memcpy(&headers_size, whole.data() + pe_at + 24 + 60, 4);
  const auto changed = [&](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = whole;
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string error;
  } cases[] = {
      {"empty", {}, "no MZ header"},
      {"a text file", {'M', 'Z', 'x'}, "no MZ header"},
      {"PE header beyond the end", changed(0x3C, 0x7FFFFFF0), "no PE header"},
      {"headers only", {whole.begin(), whole.begin() + headers_size}, "import table outside the file"},
      {"huge directory count", changed(pe_at + 24 + 108, 0xFFFFFFFF), "cut-off data directories"},
      {"import table moved off every section", changed(pe_at + 24 + 112 + 8, 0x7FFF0000),
       "import table outside the file"},
  };
  for (const auto& c : cases) {
    const auto dlls = imported_dlls(c.bytes);
    ASSERT_FALSE(dlls) << c.what;
    EXPECT_EQ(dlls.error(), c.error) << c.what;
  }
}

}  // namespace
}  // namespace qv::test
