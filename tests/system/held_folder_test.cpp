// A folder held open from its judgement: what goes through it goes from that folder, wherever
// its path leads later.
#include "system/held_folder.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "common/utf.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::exists;
using qv::test::make_folder;
using qv::test::ScratchFolder;
using qv::test::write_file;

std::string read_all(const std::string& path) {
  std::ifstream in(std::filesystem::path(qv::to_wide(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HeldFolder, RemovesWhatIsBeneathIt) {
  ScratchFolder scratch("held");
  const std::string f = scratch / "Quolix RamDisk";
  make_folder(f);
  make_folder(f + "\\Policy");
  write_file(f + "\\EULA.txt", "x");
  write_file(f + "\\Policy\\QuolixRamDisk.admx", "x");
  write_file(f + "\\qramdisk.exe", "x");
  ASSERT_TRUE(::SetFileAttributesW(qv::to_wide(f + "\\qramdisk.exe").c_str(), FILE_ATTRIBUTE_READONLY));
  write_file(f + "\\QuolixRamDiskSetup.exe", "x");
  const std::string left =
      qv::test::running_on_wine() ? "QuolixRamDiskSetup.exe" : "QuolixRamDiskSetup.exe.7.removing";
  {
    auto held = qv::HeldFolder::open(f);
    ASSERT_TRUE(held) << held.error().message;
    EXPECT_TRUE(held->still_at(f));
    EXPECT_TRUE(held->delete_file("EULA.txt"));
    EXPECT_TRUE(held->delete_file("qramdisk.exe")) << "read-only";
    const qv::Status missing = held->delete_file("EULA.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().os_code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(held->remove_folder("Policy")) << "not empty";
    EXPECT_FALSE(held->delete_file("Policy")) << "a folder is no file";
    EXPECT_TRUE(held->delete_file("Policy\\QuolixRamDisk.admx"));
    EXPECT_TRUE(held->remove_folder("Policy"));
    EXPECT_FALSE(held->delete_file("..\\held-outside.txt"));
    // Wine refuses a rename beneath a folder handle (invalid parameter); Windows makes it.
    if (!qv::test::running_on_wine()) {
      const qv::Status renamed = held->rename_file("QuolixRamDiskSetup.exe", left);
      EXPECT_TRUE(renamed) << renamed.error().message;
      EXPECT_TRUE(exists(f + "\\" + left));
    }
    EXPECT_FALSE(held->remove_itself(f)) << "not empty";
  }
  {
    auto held = qv::HeldFolder::open(f);
    ASSERT_TRUE(held) << held.error().message;
    EXPECT_TRUE(held->delete_file(left));
    EXPECT_TRUE(held->remove_itself(f));
  }
  EXPECT_FALSE(exists(f + "\\EULA.txt"));
  EXPECT_FALSE(exists(f + "\\qramdisk.exe"));
  EXPECT_FALSE(exists(f + "\\Policy"));
  EXPECT_FALSE(exists(f));
}

// The folder renamed and a link to a user's folder put at its path after it was opened: the
// path no longer leads to it, and a deletion goes from the held folder, never through the link.
// (Under Wine the link is a Unix symbolic link.)
TEST(HeldFolder, ALinkPutInItsPlaceLeadsNothingAstray) {
  ScratchFolder scratch("held-swap");
  const std::string f = scratch / "Quolix RamDisk", moved = scratch / "moved", users = scratch / "Documents";
  make_folder(f);
  make_folder(users);
  write_file(f + "\\EULA.txt", "product");
  write_file(users + "\\EULA.txt", "mine");
  auto held = qv::HeldFolder::open(f);
  ASSERT_TRUE(held) << held.error().message;
  ASSERT_TRUE(::MoveFileExW(qv::to_wide(f).c_str(), qv::to_wide(moved).c_str(), 0));
  if (!qv::test::make_folder_link(f, users)) GTEST_SKIP() << "no link can be made here";
  EXPECT_FALSE(held->still_at(f));
  EXPECT_FALSE(held->remove_itself(f));
  EXPECT_TRUE(held->delete_file("EULA.txt"));
  EXPECT_EQ(read_all(users + "\\EULA.txt"), "mine");
  // Wine deletes a file by the name it was opened by, and only while that name still leads to
  // it: the held folder's file stays there too. Windows deletes it from the held folder.
  if (!qv::test::running_on_wine()) {
    EXPECT_FALSE(exists(moved + "\\EULA.txt"));
  }
  // A link at the path is not held at all.
  const auto at_link = qv::HeldFolder::open(f);
  ASSERT_FALSE(at_link);
  EXPECT_EQ(at_link.error().message, "it leads elsewhere");
  // While it leads somewhere: Wine cannot see a link whose target is gone.
  qv::test::remove_made(f);
}

// A name's length travels in 16 bits: a longer one would wrap to a short name ("b" of
// "b" and 32,768 more) or to none at all, the folder it is opened beneath, and act on that.
TEST(HeldFolder, ANameTooLongToPassIsRefusedNotCutShort) {
  ScratchFolder scratch("held-long");
  const std::string f = scratch / "Quolix RamDisk";
  make_folder(f);
  make_folder(f + "\\a");
  write_file(f + "\\a\\b", "x");
  make_folder(f + "\\e");
  auto held = qv::HeldFolder::open(f);
  ASSERT_TRUE(held) << held.error().message;
  const std::string past = std::string(0x8000, 'x');
  const struct {
    const char* what;
    bool file;
    std::string below;
  } cases[] = {
      {"a file's name wraps to another", true, "a\\b" + past},
      {"a folder's name wraps to another", false, "e" + past},
      {"a name wraps to none", false, "e\\" + past},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const qv::Status removed = c.file ? held->delete_file(c.below) : held->remove_folder(c.below);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().os_code, static_cast<std::uint32_t>(ERROR_FILENAME_EXCED_RANGE));
  }
  EXPECT_TRUE(exists(f + "\\a\\b"));
  EXPECT_TRUE(exists(f + "\\e"));
}

TEST(HeldFolder, AMissingFolderIsTheOsError) {
  ScratchFolder scratch("held-missing");
  const auto held = qv::HeldFolder::open(scratch / "missing");
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().os_code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
