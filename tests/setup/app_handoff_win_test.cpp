// The hand-off to the stand-in app under Wine: its events, its exit code and whose app it is.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/utf.h"
#include "common/win32.h"
#include "setup/app_handoff.h"
#include "setup/install_folder.h"
#include "system/paths.h"
#include "system/processes.h"
#include "tests/common/holds_within.h"

namespace qv {
namespace {

std::string app_build() {
  const char* unix_path = std::getenv("QV_APP_EXE");
  std::string path = std::string("Z:") + (unix_path ? unix_path : "");
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

UniqueHandle start(const std::string& program) {
  std::wstring command = L"\"" + to_wide(program) + L"\"";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    return {};
  }
  ::CloseHandle(info.hThread);
  // Until its events exist, a signal would find nothing to set.
  const std::wstring quit =
      to_wide("Session\\" + std::to_string(active_session_id()) + "\\QuolixRamDisk.App.Quit");
  (void)test::holds_within(
      [&] { return static_cast<bool>(UniqueHandle(::OpenEventW(SYNCHRONIZE, FALSE, quit.c_str()))); },
      std::chrono::seconds(5), std::chrono::milliseconds(50));
  return UniqueHandle(info.hProcess);
}

TEST(AppHandoff, NoAppRunning) {
  const ClosedApps closed = signal_running_app(AppSignal::Quit);
  EXPECT_TRUE(closed.sessions.empty());
  EXPECT_TRUE(closed.clean);
}

TEST(AppHandoff, AnEventSomeoneElseMadeIsRefused) {
  auto first = create_session_event("QuolixRamDisk.App.SettingsTaken");
  ASSERT_TRUE(first);
  EXPECT_FALSE(create_session_event("QuolixRamDisk.App.SettingsTaken"));
}

TEST(AppHandoff, OnlyTheAppOfTheInstallFolderIsTold) {
  // The same program name elsewhere is someone else's program.
  UniqueHandle stranger = start(app_build());
  ASSERT_TRUE(stranger);
  ClosedApps closed = signal_running_app(AppSignal::Quit);
  EXPECT_TRUE(closed.sessions.empty());
  EXPECT_EQ(::WaitForSingleObject(stranger.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::TerminateProcess(stranger.get(), 0);
  ::WaitForSingleObject(stranger.get(), 5000);

  const std::string folder = install_location();
  ::CreateDirectoryW(to_wide(folder).c_str(), nullptr);
  const std::string app = join_path(folder, "QuolixRamDisk.exe");
  ASSERT_TRUE(::CopyFileW(to_wide(app_build()).c_str(), to_wide(app).c_str(), FALSE));
  UniqueHandle ours = start(app);
  ASSERT_TRUE(ours);
  closed = signal_running_app(AppSignal::Quit);
  EXPECT_EQ(closed.sessions, std::vector<std::uint32_t>{active_session_id()});
  EXPECT_TRUE(closed.clean);
  DWORD code = 0;
  ::GetExitCodeProcess(ours.get(), &code);
  EXPECT_EQ(code, APP_HANDOFF_EXIT_CODE);
}

}  // namespace
}  // namespace qv
