// A DLL put beside the setup program under the name of a DLL it loads is never loaded: the
// setup imports KnownDLLs only and looks up the others in the system folder. Wine searches its
// builtin DLLs first; a native-first override makes it search as Windows does.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "common/utf.h"
#include "setup/registrations.h"
#include "tests/system/test_support.h"
#include "window_scenario.h"

namespace qv::test {
namespace {

// What the setup loads at run time, and what it imported before it did.
constexpr const char* PLANTED[] = {"zlib1",   "comctl32", "crypt32", "wintrust",        "dwmapi",
                                   "uxtheme", "newdev",   "propsys", "uiautomationcore"};

std::wstring from_environment(const char* name) {
  const char* unix_path = std::getenv(name);
  std::string path = std::string("Z:") + (unix_path ? unix_path : "");
  for (char& c : path) c = c == '/' ? '\\' : c;
  return to_wide(path);
}

// A folder holding a program and the planted DLLs beside it, and Wine told to look there first.
// Wine takes WINEDLLOVERRIDES from the environment its first process got, not from what a
// Windows parent hands down, so the same native-first override goes into the prefix's registry.
class PlantedFolder {
 public:
  PlantedFolder(const std::wstring& program, std::string_view name,
                std::vector<std::string> builtin_only = {})
      : folder_("planted") {
    program_ = to_wide(folder_ / name);
    EXPECT_TRUE(::CopyFileW(program.c_str(), program_.c_str(), FALSE));
    const std::wstring dll = from_environment("QV_PLANTED_DLL");
    EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\DllOverrides", 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &overrides_, nullptr),
              ERROR_SUCCESS);
    for (const char* name : PLANTED) {
      EXPECT_TRUE(::CopyFileW(dll.c_str(), to_wide(folder_ / (std::string(name) + ".dll")).c_str(), FALSE))
          << name;
      const bool builtin = std::ranges::find(builtin_only, name) != builtin_only.end();
      const std::wstring order = builtin ? L"builtin" : L"native,builtin";
      EXPECT_EQ(::RegSetValueExW(overrides_, to_wide(name).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(order.c_str()),
                                 static_cast<DWORD>((order.size() + 1) * sizeof(wchar_t))),
                ERROR_SUCCESS);
    }
  }
  ~PlantedFolder() {
    for (const char* name : PLANTED) ::RegDeleteValueW(overrides_, to_wide(name).c_str());
    ::RegCloseKey(overrides_);
  }

  const std::wstring& program() const { return program_; }

  // The planted DLLs that were loaded, as "name static" or "name dynamic".
  std::vector<std::string> loaded() const {
    std::vector<std::string> found;
    for (const char* name : PLANTED) {
      std::ifstream marker(std::filesystem::path(to_wide(folder_ / (std::string(name) + ".dll.loaded"))));
      std::string how;
      if (marker && std::getline(marker, how)) found.push_back(std::string(name) + " " + how);
    }
    return found;
  }

 private:
  ScratchFolder folder_;
  std::wstring program_;
  HKEY overrides_ = nullptr;
};

TEST(Planting, AQuietInstallLoadsNoneOfThem) {
  // Wine's own user32 imports zlib1 before any code of the program runs and loads uxtheme with
  // the first window (here COM's hidden one), both from the program's folder first; Windows'
  // DLLs do neither. Those two stay Wine's here: the setup imports no zlib1, and it looks up
  // uxtheme through the same loader as dwmapi, which the window case watches.
  PlantedFolder planted(setup_exe(), "QuolixRamDiskSetup.exe", {"zlib1", "uxtheme"});
  const test::Run run = run_program(planted.program(), L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const LogOnFailure shown(read_log());
  // The whole install ran: the signer check, the driver and the shortcuts loaded their DLLs.
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(read_uninstall_value("DisplayVersion"));
  EXPECT_EQ(planted.loaded(), std::vector<std::string>{});
}

// The same folder catches a program that imports those DLLs the usual way.
TEST(Planting, AProgramThatImportsThemLoadsEachOne) {
  PlantedFolder planted(from_environment("QV_IMPORTER_EXE"), "program.exe");
  const test::Run run = run_program(planted.program(), L"", 60000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  std::vector<std::string> each;
  for (const char* name : PLANTED) each.push_back(std::string(name) + " static");
  EXPECT_EQ(planted.loaded(), each);
}

// The window road loads more at run time: the frame's look (dwmapi), and UI Automation when a
// client asks the window. The window is closed as soon as it is on the screen.
TEST(Planting, TheWindowLoadsNoneOfThem) {
  PlantedFolder planted(setup_exe(), "QuolixRamDiskSetup.exe", {"zlib1", "uxtheme"});
  std::wstring command = L"\"" + planted.program() + L"\"";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
  ::CloseHandle(info.hThread);
  const SetupProcess setup{UniqueHandle(info.hProcess), info.dwProcessId};
  const HWND window = wait_for_window(setup);
  EXPECT_TRUE(window);
  if (window) {
    // Asking for the window's UI Automation root (object id -25) makes it load its UI Automation core.
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(-25), SMTO_ABORTIFHUNG, 5000, &answer);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  }
  if (!wait_exit(setup, 30000)) end_setup(setup);
  EXPECT_EQ(planted.loaded(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::test
