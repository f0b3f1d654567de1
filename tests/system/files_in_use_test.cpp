// Run by restart-test.sh in a fresh copy of the Wine prefix: these tests schedule deletions for
// the next restart, which the script then simulates before the second phase.

#include "system/files_in_use.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>

#include "common/utf.h"
#include "common/win32.h"
#include "system/paths.h"
#include "system/registry.h"
#include "tests/common/holds_within.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::exists;
using qv::test::ScratchFolder;

constexpr const char* SESSION_MANAGER = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* RESTART_FOLDER = "C:\\qv-restart";

bool second_phase() { return std::getenv("QV_RESTART_PHASE") != nullptr; }

// The pending renames as (source, destination) pairs.
std::vector<std::pair<std::string, std::string>> pending_renames() {
  std::vector<std::pair<std::string, std::string>> pairs;
  auto key = qv::open_registry_key(qv::RegistryRoot::LocalMachine, SESSION_MANAGER, KEY_READ);
  if (!key) return pairs;
  const auto units = qv::read_registry_value(key->get(), "PendingFileRenameOperations");
  if (!units) return pairs;
  std::vector<std::string> items;
  std::u16string current;
  for (char16_t unit : *units) {
    if (unit == u'\0') {
      items.push_back(qv::utf16_to_utf8_lossy(current));
      current.clear();
    } else {
      current += unit;
    }
  }
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) pairs.emplace_back(items[i], items[i + 1]);
  return pairs;
}

bool scheduled_for_deletion(const std::string& path) {
  for (const auto& [source, destination] : pending_renames()) {
    if (qv::paths_equal(
            qv::strip_verbatim_prefix("\\\\?\\" + source.substr(source.starts_with("\\??\\") ? 4 : 0)),
            path) &&
        destination.empty()) {
      return true;
    }
  }
  return false;
}

// A file that another handle holds open without letting it be deleted.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) {
    qv::test::write_file(path, "held");
    handle_ = ::CreateFileW(qv::to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  }
  ~HeldFile() { release(); }
  void release() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

TEST(NameBeforeAside, Table) {
  const struct {
    const char* name;
    std::optional<std::string> before;
  } cases[] = {
      {"QuolixRamDisk.exe.old", "QuolixRamDisk.exe"},
      {"QuolixRamDisk.exe.old12", "QuolixRamDisk.exe"},
      {"QuolixRamDiskSetup.exe.4242.removing", "QuolixRamDiskSetup.exe"},
      {"QuolixRamDiskSetup.exe.removing", "QuolixRamDiskSetup.exe"},
      {"notes.removing", "notes"},
      {"a.b.removing", "a.b"},
      {"a.12x.removing", "a.12x"},
      {".removing", ""},
      {"x.old.old3", "x.old"},
      {"x.old.txt", std::nullopt},
      {"x.olds", std::nullopt},
      {"x.OLD", std::nullopt},
      {"x.REMOVING", std::nullopt},
      {"x.exe", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::name_before_aside(c.name), c.before) << c.name;
}

TEST(RemoveOrSchedule, NothingThereIsRemovedAndNothingIsScheduled) {
  if (second_phase()) GTEST_SKIP();
  ScratchFolder folder("remove-missing");
  for (const std::string& path : {folder / "missing.txt", folder / "missing-folder\\file.txt"}) {
    const auto removed = qv::remove_or_schedule(path);
    ASSERT_TRUE(removed) << removed.error().message;
    EXPECT_TRUE(*removed);
    EXPECT_FALSE(scheduled_for_deletion(path));
  }
  qv::test::write_file(folder / "free.txt", "x");
  EXPECT_EQ(qv::remove_or_schedule(folder / "free.txt"), true);
  EXPECT_FALSE(exists(folder / "free.txt"));
  // Read-only is no reason to wait.
  qv::test::write_file(folder / "read-only.txt", "x");
  ASSERT_TRUE(::SetFileAttributesW(qv::to_wide(folder / "read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(qv::remove_or_schedule(folder / "read-only.txt"), true);
  EXPECT_FALSE(exists(folder / "read-only.txt"));
  EXPECT_FALSE(scheduled_for_deletion(folder / "read-only.txt"));
}

bool read_only(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(qv::to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// The read-only bit belongs to the file, not to one of its names: a delete that fails leaves it,
// and so does one that removes a name while another hard link stays.
TEST(DeleteFileNow, AReadOnlyFileThatStaysKeepsTheBit) {
  if (second_phase()) GTEST_SKIP();
  ScratchFolder folder("delete-read-only");
  qv::test::make_folder(folder / "tree");
  const std::string held_path = folder / "tree\\held.txt";
  HeldFile held(held_path);
  ASSERT_TRUE(held.held());
  ASSERT_TRUE(::SetFileAttributesW(qv::to_wide(held_path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(qv::delete_file_now(held_path));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(read_only(held_path));
  EXPECT_EQ(qv::remove_folder_tree(folder / "tree", qv::Leftovers::Stay).size(), 2u);
  EXPECT_TRUE(read_only(held_path)) << "after a tree removal that left it";
  held.release();

  const std::string first = folder / "first.txt", second = folder / "second.txt";
  qv::test::write_file(first, "linked");
  ASSERT_TRUE(::CreateHardLinkW(qv::to_wide(second).c_str(), qv::to_wide(first).c_str(), nullptr));
  ASSERT_TRUE(::SetFileAttributesW(qv::to_wide(first).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(qv::delete_file_now(first));
  EXPECT_FALSE(exists(first));
  // Wine has no delete that ignores the bit, so the other name loses it there, as on Windows
  // before 1809.
  if (!qv::test::running_on_wine()) {
    EXPECT_TRUE(read_only(second));
  }
  ::SetFileAttributesW(qv::to_wide(held_path).c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW(qv::to_wide(second).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(RemoveOrSchedule, AFailedLookupIsAnErrorNotARemoval) {
  if (second_phase()) GTEST_SKIP();
  ScratchFolder folder("remove-bad");
  const auto removed = qv::remove_or_schedule(folder / "bad\x01name?.txt");
  ASSERT_FALSE(removed);
  EXPECT_TRUE(removed.error().message.starts_with("looking at ")) << removed.error().message;
  EXPECT_NE(removed.error().os_code, 0u);
}

TEST(RemoveOrSchedule, AHeldFileWaitsForTheRestart) {
  if (second_phase()) GTEST_SKIP();
  qv::test::make_folder(RESTART_FOLDER);
  const std::string path = std::string(RESTART_FOLDER) + "\\held.txt";
  HeldFile held(path);
  ASSERT_TRUE(held.held());
  const auto removed = qv::remove_or_schedule(path);
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_FALSE(*removed);
  EXPECT_TRUE(scheduled_for_deletion(path));
  held.release();
  EXPECT_TRUE(exists(path));
}

TEST(RemoveOrSchedule, AfterTheRestartTheHeldFileIsGone) {
  if (!second_phase()) GTEST_SKIP();
  EXPECT_FALSE(exists(std::string(RESTART_FOLDER) + "\\held.txt"));
  EXPECT_FALSE(scheduled_for_deletion(std::string(RESTART_FOLDER) + "\\held.txt"));
}

TEST(RemoveFolderTree, RemovesTheTreeButNeverWhatALinkLeadsTo) {
  if (second_phase()) GTEST_SKIP();
  ScratchFolder outside("tree-outside");
  qv::test::write_file(outside / "keep.txt", "precious");
  qv::test::make_folder(outside / "sub");
  qv::test::write_file(outside / "sub\\keep2.txt", "precious");

  ScratchFolder folder("tree");
  const std::string tree = folder / "tree";
  qv::test::make_folder(tree);
  qv::test::make_folder(tree + "\\a");
  qv::test::make_folder(tree + "\\a\\b");
  qv::test::write_file(tree + "\\a\\b\\c.txt", "c");
  qv::test::write_file(tree + "\\top.txt", "t");
  ASSERT_TRUE(qv::test::make_folder_link(tree + "\\a\\link", outside.path()));

  qv::remove_folder_tree(tree);
  EXPECT_TRUE(exists(outside / "keep.txt"));
  EXPECT_TRUE(exists(outside / "sub\\keep2.txt"));
  EXPECT_FALSE(exists(tree + "\\a\\b\\c.txt"));
  EXPECT_FALSE(exists(tree + "\\top.txt"));
  // Wine cannot remove a Unix link to a folder (it follows it): there the link, and so its
  // folders, wait for the restart.
  if (!qv::test::running_on_wine()) {
    EXPECT_FALSE(exists(tree));
  }
}

TEST(RemoveFolderTree, ALinkGivenItselfIsRemovedNotFollowed) {
  if (second_phase()) GTEST_SKIP();
  ScratchFolder outside("tree-link-outside");
  qv::test::write_file(outside / "keep.txt", "precious");
  ScratchFolder folder("tree-link");
  ASSERT_TRUE(qv::test::make_folder_link(folder / "link", outside.path()));
  qv::remove_folder_tree(folder / "link");
  EXPECT_TRUE(exists(outside / "keep.txt"));
}

TEST(RemoveFolderTree, HeldFilesAndTheirFoldersWaitForTheRestart) {
  if (second_phase()) GTEST_SKIP();
  const std::string tree = std::string(RESTART_FOLDER) + "\\tree";
  qv::test::make_folder(RESTART_FOLDER);
  qv::test::make_folder(tree);
  qv::test::make_folder(tree + "\\inner");
  qv::test::write_file(tree + "\\free.txt", "f");
  HeldFile held(tree + "\\inner\\held.txt");
  ASSERT_TRUE(held.held());
  const std::vector<qv::TreeLeftover> left = qv::remove_folder_tree(tree);
  EXPECT_FALSE(exists(tree + "\\free.txt"));
  // What stayed, children first, each with its own cause.
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].path, tree + "\\inner\\held.txt");
  EXPECT_EQ(left[0].cause.os_code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(left[1].path, tree + "\\inner");
  EXPECT_EQ(left[2].path, tree);
  EXPECT_EQ(left[2].cause.os_code, static_cast<std::uint32_t>(ERROR_DIR_NOT_EMPTY));
  EXPECT_EQ(qv::leftover_text(tree, left[0]), "inner\\held.txt: " + left[0].cause.message);
  EXPECT_EQ(qv::leftover_text(tree, left[2]), left[2].cause.message);
  EXPECT_TRUE(scheduled_for_deletion(tree + "\\inner\\held.txt"));
  EXPECT_TRUE(scheduled_for_deletion(tree + "\\inner"));
  EXPECT_TRUE(scheduled_for_deletion(tree));
  // Children before their folders, so that the restart can remove them in order.
  const auto pending = pending_renames();
  std::vector<std::string> order;
  for (const auto& [source, destination] : pending) order.push_back(source);
  const auto position = [&](const std::string& path) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (qv::paths_equal(order[i].substr(4), path)) return i;
    }
    return order.size();
  };
  EXPECT_LT(position(tree + "\\inner\\held.txt"), position(tree + "\\inner"));
  EXPECT_LT(position(tree + "\\inner"), position(tree));
}

TEST(RemoveFolderTree, WhatStaysIsOnlyReportedWhenItMayNotWaitForTheRestart) {
  if (second_phase()) GTEST_SKIP();
  ScratchFolder folder("tree-stays");
  const std::string tree = folder / "tree";
  qv::test::make_folder(tree);
  const std::string read_only = tree + "\\read-only.txt";
  qv::test::write_file(read_only, "r");
  ASSERT_TRUE(::SetFileAttributesW(qv::to_wide(read_only).c_str(), FILE_ATTRIBUTE_READONLY));
  HeldFile held(tree + "\\held.txt");
  ASSERT_TRUE(held.held());
  const std::vector<qv::TreeLeftover> left = qv::remove_folder_tree(tree, qv::Leftovers::Stay);
  EXPECT_FALSE(exists(read_only));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].path, tree + "\\held.txt");
  EXPECT_FALSE(scheduled_for_deletion(tree + "\\held.txt"));
  EXPECT_FALSE(scheduled_for_deletion(tree));
  held.release();
  EXPECT_TRUE(qv::remove_folder_tree(tree, qv::Leftovers::Stay).empty());
  EXPECT_FALSE(exists(tree));
  EXPECT_TRUE(qv::remove_folder_tree(tree, qv::Leftovers::Stay).empty()) << "nothing there is nothing left";
}

// The text of a folder that cannot be cleared says what stayed and why, whatever the cause.
TEST(ClearFolder, TheFailureNamesWhatStayedAndItsRealCause) {
  if (second_phase()) GTEST_SKIP();
  const struct {
    const char* what;
    DWORD share;
    bool held_file_named;
    DWORD code;
  } cases[] = {
      // The file itself cannot go.
      {"held without deleting", FILE_SHARE_READ, true, ERROR_SHARING_VIOLATION},
      // The file goes once its holder lets go: until then its folder is not empty.
      {"held with deleting", FILE_SHARE_READ | FILE_SHARE_DELETE, false, ERROR_DIR_NOT_EMPTY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder("clearing");
    const std::string tree = folder / "Driver Install";
    const std::string held = tree + "\\held.sys";
    qv::test::make_folder(tree);
    qv::test::write_file(held, "held");
    HANDLE holder =
        ::CreateFileW(qv::to_wide(held).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const qv::Status cleared = qv::clear_folder(tree);
    ::CloseHandle(holder);
    ASSERT_FALSE(cleared);
    const std::string cause = qv::os_error_text(c.code);
    EXPECT_EQ(cleared.error().message,
              "clearing " + tree + ": " + (c.held_file_named ? "held.sys: " + cause : cause));
    EXPECT_EQ(cleared.error().os_code, c.code);
    EXPECT_TRUE(qv::clear_folder(tree)) << "nothing held, nothing stays";
  }
}

TEST(RemoveFolderTree, AfterTheRestartTheTreeIsGone) {
  if (!second_phase()) GTEST_SKIP();
  EXPECT_FALSE(exists(std::string(RESTART_FOLDER) + "\\tree"));
}

constexpr const wchar_t* CHILD_ASKED = L"QvSelfRemovalAsked";
constexpr const wchar_t* CHILD_MAY_END = L"QvSelfRemovalMayEnd";

// The program that removes itself: this test program, copied, run with the child's filter. With
// QV_SELF_REMOVAL_LIVES set it says when it has asked, then lives on until it is told to end.
TEST(DeleteSelfAfterExit, Child) {
  if (!std::getenv("QV_SELF_REMOVAL_CHILD")) GTEST_SKIP();
  qv::delete_self_after_exit(qv::test::own_program());
  if (!std::getenv("QV_SELF_REMOVAL_LIVES")) return;
  qv::UniqueHandle asked(::OpenEventW(EVENT_MODIFY_STATE, FALSE, CHILD_ASKED));
  qv::UniqueHandle may_end(::OpenEventW(SYNCHRONIZE, FALSE, CHILD_MAY_END));
  ASSERT_TRUE(asked && may_end);
  ::SetEvent(asked.get());
  ::WaitForSingleObject(may_end.get(), 120000);
}

// This test program copied to `program` and started as the child.
qv::UniqueHandle start_self_removing_child(const std::string& program, bool lives) {
  qv::test::make_folder(RESTART_FOLDER);
  qv::test::make_folder(program.substr(0, program.find_last_of('\\')));
  if (!::CopyFileW(qv::to_wide(qv::test::own_program()).c_str(), qv::to_wide(program).c_str(), FALSE))
    return {};
  ::SetEnvironmentVariableW(L"QV_SELF_REMOVAL_CHILD", L"1");
  ::SetEnvironmentVariableW(L"QV_SELF_REMOVAL_LIVES", lives ? L"1" : nullptr);
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + qv::to_wide(program) + L"\" --gtest_filter=DeleteSelfAfterExit.Child";
  const BOOL started = ::CreateProcessW(qv::to_wide(program).c_str(), line.data(), nullptr, nullptr, FALSE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  ::SetEnvironmentVariableW(L"QV_SELF_REMOVAL_CHILD", nullptr);
  ::SetEnvironmentVariableW(L"QV_SELF_REMOVAL_LIVES", nullptr);
  if (!started) return {};
  ::CloseHandle(process.hThread);
  return qv::UniqueHandle(process.hProcess);
}

// True once nothing is at any of the paths, false when something still is at the limit.
bool gone_within(std::initializer_list<std::string> paths, std::chrono::milliseconds limit) {
  return qv::test::holds_within(
      [&] {
        return std::none_of(paths.begin(), paths.end(), [](const std::string& path) { return exists(path); });
      },
      limit);
}

TEST(DeleteSelfAfterExit, TheProgramAndItsFolderGoAfterItEnds) {
  if (second_phase()) GTEST_SKIP();
  const std::string folder = std::string(RESTART_FOLDER) + "\\self";
  const std::string program = folder + "\\QuolixRamDiskSetup.exe";
  const qv::UniqueHandle process = start_self_removing_child(program, false);
  ASSERT_TRUE(process);
  ASSERT_EQ(::WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
  // The program and its folder are scheduled at once, and the command removes them soon after.
  EXPECT_TRUE(scheduled_for_deletion(program));
  EXPECT_TRUE(scheduled_for_deletion(folder));
  EXPECT_TRUE(qv::test::holds_within([&] { return !exists(folder); }, std::chrono::seconds(15)));
  EXPECT_FALSE(exists(program));
  EXPECT_FALSE(exists(folder));
}

// The program lives on after asking, as a window left open on its last page does: the command
// waits for its end however long that takes, and only then removes it.
TEST(DeleteSelfAfterExit, TheCommandWaitsForTheProgramToEnd) {
  if (second_phase()) GTEST_SKIP();
  const std::string folder = std::string(RESTART_FOLDER) + "\\lives";
  const std::string program = folder + "\\QuolixRamDiskSetup.exe";
  qv::UniqueHandle asked(::CreateEventW(nullptr, TRUE, FALSE, CHILD_ASKED));
  qv::UniqueHandle may_end(::CreateEventW(nullptr, TRUE, FALSE, CHILD_MAY_END));
  ASSERT_TRUE(asked && may_end);
  const qv::UniqueHandle process = start_self_removing_child(program, true);
  ASSERT_TRUE(process);
  ASSERT_EQ(::WaitForSingleObject(asked.get(), 30000), WAIT_OBJECT_0);
  // Well past the pause the command makes before it deletes: the running program stays.
  EXPECT_FALSE(gone_within({program}, std::chrono::seconds(6)));
  ::SetEvent(may_end.get());
  ASSERT_EQ(::WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
  EXPECT_TRUE(gone_within({program, folder}, std::chrono::seconds(10)));
}

TEST(DeleteSelfAfterExit, PathsTheCommandInterpreterWouldChangeOnlyWaitForTheRestart) {
  if (second_phase()) GTEST_SKIP();
  qv::test::make_folder(RESTART_FOLDER);
  // Through cmd, "%QV_OTHER%" would name the folder "victim" and delete its program.
  const std::string victim = std::string(RESTART_FOLDER) + "\\victim";
  qv::test::make_folder(victim);
  qv::test::write_file(victim + "\\setup.exe", "someone else's");
  ::SetEnvironmentVariableW(L"QV_OTHER", L"victim");
  std::vector<std::string> programs;
  for (const char* name : {"%QV_OTHER%", "100%done", "say \"hi\""}) {
    const std::string folder = std::string(RESTART_FOLDER) + "\\" + name;
    qv::test::make_folder(folder);
    programs.push_back(folder + "\\setup.exe");
    qv::test::write_file(programs.back(), "not run");
    qv::delete_self_after_exit(programs.back());
  }
  ::Sleep(3500);
  ::SetEnvironmentVariableW(L"QV_OTHER", nullptr);
  EXPECT_TRUE(exists(victim + "\\setup.exe"));
  for (const std::string& program : programs) {
    // A quote cannot be in a Windows name: that folder never existed and nothing is scheduled.
    if (program.find('"') != std::string::npos) continue;
    EXPECT_TRUE(scheduled_for_deletion(program)) << program;
    EXPECT_TRUE(exists(program)) << program;
  }

  const auto before = pending_renames().size();
  qv::delete_self_after_exit("setup.exe");
  EXPECT_EQ(pending_renames().size(), before);
}

}  // namespace
