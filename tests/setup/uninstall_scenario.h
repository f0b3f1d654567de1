#pragma once
// What the removal scenarios share: installing first, running the setup's installed copy,
// the stand-in app, and the user's own files of the app.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "install_scenario.h"

namespace qv::test {

inline std::string installed_setup() { return join_path(install_folder(), "QuolixRamDiskSetup.exe"); }

inline Run run_program(const std::string& program, const std::wstring& arguments,
                       DWORD timeout_ms = SCENARIO_LIMIT_MS) {
  return run_program(to_wide(program), arguments, timeout_ms);
}

// A quiet fresh install by the built setup program.
inline void install_quietly() {
  remove_log();
  const Run run = run_setup(L"--quiet", SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  ASSERT_EQ(run.exit_code, 0u) << read_log();
}

// A quiet removal by the installed copy, or by the built setup program from elsewhere.
inline Run remove_quietly(bool by_the_installed_copy) {
  return by_the_installed_copy ? run_program(installed_setup(), L"--uninstall --quiet")
                               : run_setup(L"--uninstall --quiet", SCENARIO_LIMIT_MS);
}

// True once nothing is at the path, within the time.
inline bool gone_within(const std::string& path, std::chrono::milliseconds limit) {
  return holds_within([&] { return !exists(path); }, limit);
}

// The installed app, started as the user would; it runs until told to quit.
inline UniqueHandle start_installed_app() {
  const std::string app = join_path(install_folder(), "QuolixRamDisk.exe");
  std::wstring command = L"\"" + to_wide(app) + L"\"";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    return UniqueHandle();
  }
  UniqueHandle thread(info.hThread);
  return UniqueHandle(info.hProcess);
}

// True once the started app listens: its events exist in this session, within a minute.
inline bool app_listens(HANDLE app) {
  DWORD session = 0;
  ::ProcessIdToSessionId(::GetProcessId(app), &session);
  const std::wstring name = L"Session\\" + std::to_wstring(session) + L"\\QuolixRamDisk.App.Uninstall";
  return holds_within(
      [&] {
        UniqueHandle event(::OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
        return static_cast<bool>(event);
      },
      std::chrono::minutes(1));
}

inline void write_app_scenario(const std::string& json) {
  const std::string folder = join_path(known_folder_path(FOLDERID_ProgramData).value(), "Quolix Standin");
  ::CreateDirectoryW(to_wide(folder).c_str(), nullptr);
  std::ofstream(std::filesystem::path(to_wide(join_path(folder, "app.json")))) << json;
}

// The signed-in user's own folder of the app, and a file in it.
inline std::string user_app_folder() {
  return join_path(known_folder_path(FOLDERID_LocalAppData).value(), "Quolix RamDisk");
}

inline void write_user_app_file(const std::string& name, const std::string& text) {
  ::CreateDirectoryW(to_wide(user_app_folder()).c_str(), nullptr);
  std::ofstream(std::filesystem::path(to_wide(join_path(user_app_folder(), name))), std::ios::binary) << text;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(std::filesystem::path(to_wide(path)), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names of what is in the folder, in name order.
inline std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : list_folder(folder).value_or(std::vector<FolderEntry>{}))
    names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// The machine as a test compares it before the install and after the removal.
using MachineBefore = PrefixRecord;
inline MachineBefore record_before() { return record_prefix(); }

// What a removal leaves besides `AROUND_THE_PRODUCT`:
// - the deletion of the running setup's aside copy at the next restart, asked for in case its
//   deletion after the end fails (the file is gone by then);
// - Wine's own record of the desktop files it made for the shortcuts, which it keeps.
inline constexpr std::string_view AFTER_A_REMOVAL[] = {
    "HKLM\\SYSTEM\\*\\Session Manager > PendingFileRenameOperations",
    "HKU\\*\\Software\\Wine\\MenuFiles*",
};

// The machine equals the record, apart from what may differ around the product (the service's
// data folder, kept on purpose unless the data goes too, see `THE_SERVICE_DATA_FOLDER`), what
// a removal leaves, and `also`.
inline void expect_as_before(const MachineBefore& before, std::span<const std::string_view> also = {}) {
  std::vector<std::string_view> allowed(std::begin(AFTER_A_REMOVAL), std::end(AFTER_A_REMOVAL));
  allowed.insert(allowed.end(), also.begin(), also.end());
  EXPECT_EQ(changed_but_the_data_folder(before, allowed), "");
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
  EXPECT_FALSE(service_exists());
  EXPECT_FALSE(exists(install_folder()));
}

}  // namespace qv::test
