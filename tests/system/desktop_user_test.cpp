/*
 * Tests the search for the desktop user's token, work done under an impersonated token, and the
 * start of a program through the desktop shell. The token test uses real processes: a copy of this
 * test program named explorer.exe plays the impostor, told apart from the real shell by its image
 * path. The impersonation tests look at the calling thread's token during and after the work. Most
 * start tests pass in a shell that records its calls and returns a chosen HRESULT; the last one
 * passes none and goes through the default, under Wine only.
 */
#include "system/desktop_user.h"

#include <windows.h>

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

#include "common/utf.h"
#include "common/win32.h"
#include "system/paths.h"
#include "tests/common/holds_within.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::ScratchFolder;

// Full path of the process's program, or an empty string when the process cannot be opened or
// queried.
std::string image_of(DWORD process_id) {
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) return {};
  wchar_t buffer[1024] = {};
  // In: the room in the buffer, in characters. Out: the length without the terminator, which
  // bounds the view below. A path that does not fit fails the query and gives the empty string.
  DWORD size = 1024;
  const BOOL ok = ::QueryFullProcessImageNameW(process, 0, buffer, &size);
  ::CloseHandle(process);
  return ok ? qv::from_wide(std::wstring_view(buffer, size)) : std::string();
}

TEST(DesktopUserToken, OnlyTheWindowsFoldersExplorerIsTheShell) {
  ScratchFolder folder("fake-shell");
  const std::string fake = folder / "explorer.exe";
  ASSERT_TRUE(::CopyFileW(qv::to_wide(qv::test::own_program()).c_str(), qv::to_wide(fake).c_str(), FALSE));
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + qv::to_wide(fake) + L"\"";
  // Suspended, the copy never runs these tests a second time; it only lends its process id and
  // image path until it is terminated below.
  ASSERT_TRUE(::CreateProcessW(qv::to_wide(fake).c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, nullptr, &startup, &process));

  EXPECT_FALSE(qv::shell_token(process.dwProcessId));
  EXPECT_FALSE(qv::shell_token(::GetCurrentProcessId()));
  // The session's real shell, if one runs, is the only one that may give its token.
  bool real_shell = false;
  for (const qv::ProcessEntry& entry : qv::list_processes("explorer.exe")) {
    // The name alone is not enough: the shell must also belong to the active session and run from
    // the Windows folder, which the copy in the scratch folder does not.
    if (entry.session_id == qv::active_session_id() &&
        qv::paths_equal(qv::windows_folder() + "\\explorer.exe", image_of(entry.process_id))) {
      real_shell = true;
    }
  }
  EXPECT_EQ(qv::desktop_user_token().has_value(), real_shell);

  ::TerminateProcess(process.hProcess, 0);
  ::WaitForSingleObject(process.hProcess, 5000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
}

qv::UniqueToken own_token() {
  qv::UniqueToken token;
  ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY | TOKEN_IMPERSONATE | TOKEN_DUPLICATE, token.put());
  return token;
}

bool thread_impersonates() {
  HANDLE token = nullptr;
  // TRUE checks access against the process rather than the impersonated user. A thread that is not
  // impersonating has no token to open, so the call fails.
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) return false;
  ::CloseHandle(token);
  return true;
}

TEST(ActAsUser, ImpersonatesForTheWorkOnlyAndClosesTheToken) {
  qv::UniqueToken token = own_token();
  ASSERT_TRUE(token);
  // Kept before the move empties the token: the handle's number is needed at the end to show that
  // it was closed.
  const HANDLE raw = token.get();
  bool inside = false;
  const qv::Result<int> result = qv::act_as_user(std::move(token), [&]() -> qv::Result<int> {
    inside = thread_impersonates();
    return 42;
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 42);
  EXPECT_TRUE(inside);
  EXPECT_FALSE(thread_impersonates());
  DWORD flags = 0;
  EXPECT_FALSE(::GetHandleInformation(raw, &flags));
}

TEST(ActAsUser, AFailedImpersonationIsTheActingAsUserError) {
  // Stays false only if the work is skipped: run after a failed impersonation, it would act with
  // the process's own rights.
  bool ran = false;
  const qv::Status result = qv::act_as_user(qv::UniqueToken(), [&]() -> qv::Status {
    ran = true;
    return {};
  });
  ASSERT_FALSE(result);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(result.error().message.starts_with("Acting as the user: ")) << result.error().message;
  EXPECT_EQ(result.error().message, "Acting as the user: " + qv::os_error_text(result.error().os_code));
}

struct ShellCall {
  std::wstring program, arguments, folder, operation;
  int show;
};

class RecordingShell final : public qv::DesktopShell {
 public:
  HRESULT answer = S_OK;
  std::vector<ShellCall> calls;
  HRESULT shell_execute(const std::wstring& program, const std::wstring& arguments,
                        const std::wstring& folder, const std::wstring& operation, int show) override {
    calls.push_back({program, arguments, folder, operation, show});
    return answer;
  }
};

TEST(RunAsDesktopUser, HandsTheShellProgramArgumentsFolderAndMode) {
  const struct {
    const char* program;
    const char* arguments;
    int show;
    // The working folder expected from the program's path: its parent, where a drive root keeps
    // its backslash ("C:\\QuolixRamDisk.exe" gives "C:\\") and a bare file name gives an empty
    // folder.
    const wchar_t* folder;
  } cases[] = {
      {"C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe", "--background", qv::SHOW_NORMAL,
       L"C:\\Program Files\\Quolix RamDisk"},
      {"C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe", "", qv::SHOW_HIDDEN,
       L"C:\\Program Files\\Quolix RamDisk"},
      {"C:\\QuolixRamDisk.exe", "--settings \"a b\"", qv::SHOW_HIDDEN, L"C:\\"},
      {"QuolixRamDisk.exe", "", qv::SHOW_NORMAL, L""},
  };
  for (const auto& c : cases) {
    RecordingShell shell;
    ASSERT_TRUE(qv::run_as_desktop_user(c.program, c.arguments, c.show, shell)) << c.program;
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].program, qv::to_wide(c.program));
    EXPECT_EQ(shell.calls[0].arguments, qv::to_wide(c.arguments));
    EXPECT_EQ(shell.calls[0].folder, c.folder) << c.program;
    EXPECT_EQ(shell.calls[0].operation, L"open");
    EXPECT_EQ(shell.calls[0].show, c.show);
  }
}

TEST(RunAsDesktopUser, AShellFailureIsStartingTheAppWithTheComError) {
  RecordingShell shell;
  // E_ACCESSDENIED is 0x80070005, the code the message must end with.
  shell.answer = E_ACCESSDENIED;
  const qv::Status result = qv::run_as_desktop_user("C:\\x\\app.exe", "", qv::SHOW_NORMAL, shell);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().message.starts_with("starting the app: ")) << result.error().message;
  EXPECT_TRUE(result.error().message.ends_with(" (0x80070005)")) << result.error().message;
}

TEST(RunAsDesktopUser, TheShellStartsTheProgram) {
  if (!qv::test::running_on_wine()) GTEST_SKIP() << "the test would start a program on the desktop";
  ScratchFolder folder("desktop-start");
  const std::string marker = folder / "started.txt";
  const qv::Status result = qv::run_as_desktop_user(qv::system32_folder() + "\\cmd.exe",
                                                    "/c echo started>\"" + marker + "\"", qv::SHOW_HIDDEN);
  ASSERT_TRUE(result) << result.error().message;
  // A program started under load may take seconds to write it.
  EXPECT_TRUE(qv::test::holds_within([&] { return qv::test::exists(marker); }, std::chrono::seconds(60)));
  // The scratch folder goes once the program has closed the file it writes.
  EXPECT_TRUE(qv::test::holds_within(
      [&] {
        // Share mode 0 lets the open succeed only when no other handle to the file is in the way,
        // so cmd.exe must have closed it.
        const qv::UniqueFile file(
            ::CreateFileW(qv::to_wide(marker).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        return static_cast<bool>(file);
      },
      std::chrono::seconds(60)));
}

}  // namespace
