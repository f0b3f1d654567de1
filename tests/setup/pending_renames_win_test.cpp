#include <gtest/gtest.h>

#include "common/utf.h"
#include "setup/pending_renames.h"

using namespace std::string_view_literals;
namespace qv {
namespace {

std::u16string units(std::u16string_view text) { return std::u16string(text); }

std::string lower(std::string_view text) { return ascii_lower(text); }

TEST(PendingRenames, DropsDeletionsInTheFolderButKeepsAsideCopies) {
  const std::u16string value = units(
      u"\\??\\C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe\0\0"
      u"\\??\\C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe.old2\0\0"
      u"\\??\\C:\\Program Files\\Quolix RamDisk Extra\\x.exe\0\0"
      u"*1\\??\\C:\\PROGRAM FILES\\QUOLIX RAMDISK\0\0"
      u"\\??\\C:\\a.txt\0\\??\\C:\\Program Files\\Quolix RamDisk\\b.txt\0\0"sv);
  const auto pruned = prune_pending_renames(value, "C:\\Program Files\\Quolix RamDisk", lower);
  ASSERT_TRUE(pruned);
  EXPECT_EQ(*pruned, units(u"\\??\\C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe.old2\0\0"
                           u"\\??\\C:\\Program Files\\Quolix RamDisk Extra\\x.exe\0\0"
                           u"\\??\\C:\\a.txt\0\\??\\C:\\Program Files\\Quolix RamDisk\\b.txt\0\0"sv));
}

TEST(PendingRenames, LeavesTheValueAloneWhenNothingGoesOrItIsMalformed) {
  const std::string folder = "C:\\Q";
  EXPECT_FALSE(prune_pending_renames(u"\\??\\C:\\other\0\0\0"sv, folder, lower));
  // The last destination has no NUL.
  EXPECT_FALSE(prune_pending_renames(u"\\??\\C:\\Q\\a.exe\0\0\\??\\C:\\x\0dest"sv, folder, lower));
  // Everything goes: an empty value, deleted by the caller.
  const auto all = prune_pending_renames(u"\\??\\C:\\Q\\a.exe\0\0\0"sv, folder, lower);
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->empty());
}

}  // namespace
}  // namespace qv
