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

TEST(PendingRenames, HowSourcesAreReadAndWhereTheListEnds) {
  const std::string folder = "C:\\Q";
  struct Case {
    std::u16string_view value;
    std::optional<std::u16string_view> pruned;  // none: left as it was
  };
  const Case cases[] = {
      // Leading "!", "*" and digits, then every leading "\??\", go before the comparison.
      {u"!*12\\??\\\\??\\C:\\Q\\a.exe\0\0\\??\\C:\\x\0\0"sv, u"\\??\\C:\\x\0\0\0"sv},
      // A rename into or out of the folder stays.
      {u"\\??\\C:\\Q\\a.exe\0\\??\\C:\\Q\\b.exe\0\0"sv, std::nullopt},
      // An empty source ends the list: what follows it is not looked at and not kept.
      {u"\\??\\C:\\Q\\a.exe\0\0\0\\??\\C:\\y\0\0"sv, u""sv},
      // Data that ends inside a source ends the list too.
      {u"\\??\\C:\\x\0\0\\??\\C:\\Q\\a.exe\0\0\\??\\C:\\Q\\c"sv, u"\\??\\C:\\x\0\0\0"sv},
  };
  for (const Case& c : cases) {
    const auto pruned = prune_pending_renames(c.value, folder, lower);
    ASSERT_EQ(pruned.has_value(), c.pruned.has_value()) << from_wide(as_wide(c.value));
    if (pruned) {
      EXPECT_EQ(*pruned, std::u16string(*c.pruned)) << from_wide(as_wide(c.value));
    }
  }
}

}  // namespace
}  // namespace qv
