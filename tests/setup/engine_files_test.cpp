// The portable parts of the engine's file and registry work: PATH text, aside names, the
// product folder and the recorded shortcut list.
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "common/utf.h"
#include "setup/install_files.h"
#include "setup/install_folder.h"
#include "setup/registrations.h"
#include "setup/shortcuts.h"
#include "setup/undo_journal.h"

namespace {

// Stands in for the ordinal, case-blind comparison of Windows for the ASCII names used here.
bool is_q(std::u16string_view piece) {
  return qv::equals_ignoring_ascii_case(qv::utf16_to_utf8_lossy(piece), "C:\\Q");
}

struct PathCase {
  std::u16string before;
  std::optional<std::u16string> after;  // none: the value is left as it is
};

TEST(MachinePath, AddingTheFolder) {
  const PathCase cases[] = {
      {u"", u"C:\\Q"},
      {u"C:\\A;C:\\B", u"C:\\A;C:\\B;C:\\Q"},
      {u"C:\\A;C:\\B;", u"C:\\A;C:\\B;C:\\Q"},  // no doubled ";"
      {u";", u";C:\\Q"},
      {u"C:\\A;;C:\\B", u"C:\\A;;C:\\B;C:\\Q"},  // empty entries stay
      {u"C:\\A;c:\\q;C:\\B", std::nullopt},      // there already, in other letter case
      {u"c:\\Q", std::nullopt},
      {u"C:\\Q\\sub;C:\\QQ", u"C:\\Q\\sub;C:\\QQ;C:\\Q"},  // whole entries are compared
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(qv::path_with_folder(c.before, u"C:\\Q", is_q), c.after) << qv::utf16_to_utf8_lossy(c.before);
  }
}

TEST(MachinePath, RemovingTheFolder) {
  const PathCase cases[] = {
      {u"C:\\A;C:\\Q;C:\\B", u"C:\\A;C:\\B"},
      {u"C:\\A;C:\\Q;", u"C:\\A;"},  // the trailing empty entry stays
      {u"C:\\Q", u""},
      {u"c:\\q;C:\\A;C:\\Q", u"C:\\A"},
      {u"C:\\A;;C:\\Q", u"C:\\A;"},
      {u"C:\\A;C:\\B", std::nullopt},  // not there: nothing is rewritten
      {u"C:\\Q\\sub", std::nullopt},
      {u"", std::nullopt},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(qv::path_without_folder(c.before, is_q), c.after) << qv::utf16_to_utf8_lossy(c.before);
  }
}

TEST(AsideNames, CandidatesInOrder) {
  EXPECT_EQ(qv::aside_candidate("C:\\Q\\a.exe", 1), "C:\\Q\\a.exe.old");
  EXPECT_EQ(qv::aside_candidate("C:\\Q\\a.exe", 2), "C:\\Q\\a.exe.old2");
  EXPECT_EQ(qv::aside_candidate("C:\\Q\\a.exe", 99), "C:\\Q\\a.exe.old99");

  EXPECT_EQ(qv::choose_aside_path("a", [](const std::string&) { return true; }), "a.old");
  EXPECT_EQ(qv::choose_aside_path("a", [](const std::string& c) { return c != "a.old"; }), "a.old2");

  // All taken: the 100th is used without being asked about.
  int asked = 0;
  EXPECT_EQ(qv::choose_aside_path("a",
                                  [&](const std::string& c) {
                                    ++asked;
                                    EXPECT_NE(c, "a.old100");
                                    return false;
                                  }),
            "a.old100");
  EXPECT_EQ(asked, 99);
}

TEST(ProductFolder, AppendedUnlessItIsThere) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\Apps", "D:\\Apps\\Quolix RamDisk"},
      {"D:\\Apps\\", "D:\\Apps\\Quolix RamDisk"},
      {"D:\\Apps\\quolix ramdisk", "D:\\Apps\\quolix ramdisk"},
      {"D:\\Apps\\QUOLIX RAMDISK\\", "D:\\Apps\\QUOLIX RAMDISK\\"},
      {"D:\\Apps\\Quolix RamDisk 2", "D:\\Apps\\Quolix RamDisk 2\\Quolix RamDisk"},
      {"D:\\", "D:\\Quolix RamDisk"},
      {"D:", "D:\\Quolix RamDisk"},
      {"\\\\server\\share", "\\\\server\\share\\Quolix RamDisk"},
  };
  for (const auto& [chosen, folder] : cases) EXPECT_EQ(qv::append_product_folder(chosen), folder) << chosen;
}

// The names setting a folder aside gives it, and nothing that only looks like one.
TEST(SetAsideName, ItsSeconds) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"Quolix RamDisk (set aside, 1700000000)", 1700000000},
      {"quolix ramdisk (Set Aside, 12)", 12},
      {"Quolix RamDisk (set aside, 1700000000, 3)", 1700000000},
      {"Quolix RamDisk (set aside, 1700000000, 0123456789abcdef)", 1700000000},
      {"Quolix RamDisk (set aside, )", std::nullopt},
      {"Quolix RamDisk (set aside, soon)", std::nullopt},
      {"Quolix RamDisk (set aside, 12, )", std::nullopt},
      {"Quolix RamDisk (set aside, 12, X)", std::nullopt},
      {"Quolix RamDisk (set aside, 12", std::nullopt},
      {"Quolix RamDisk 2 (set aside, 12)", std::nullopt},
      {"Quolix RamDisk (set aside, 99999999999999999999)", std::nullopt},
  };
  for (const auto& [name, seconds] : cases)
    EXPECT_EQ(qv::set_aside_seconds("Quolix RamDisk", name), seconds) << name;
}

TEST(ShortcutsList, SplitAtEveryNul) {
  using List = std::vector<std::string>;
  EXPECT_EQ(qv::split_shortcuts_list(std::u16string(u"a\0b\0\0", 5)), (List{"a", "b"}));
  EXPECT_EQ(qv::split_shortcuts_list(std::u16string(u"\0", 1)), List{});  // the empty list
  EXPECT_EQ(qv::split_shortcuts_list(u""), List{});
  EXPECT_EQ(qv::split_shortcuts_list(std::u16string(u"a\0\0b", 4)), (List{"a", "b"}));
  EXPECT_EQ(qv::split_shortcuts_list(u"no end"), List{"no end"});
  // An unpaired surrogate stays in the path as its own three bytes.
  EXPECT_EQ(qv::split_shortcuts_list(std::u16string{u'x', char16_t(0xD800), u'\0'}), List{"x\xED\xA0\x80"});
}

TEST(UndoJournal, OnlyTheLastRegisteredEntryLearnsOfThePathEntry) {
  qv::UndoJournal journal{qv::undo::Registered{"C:\\Old"}, qv::undo::FileWritten{"x"},
                          qv::undo::Registered{"C:\\Q"}, qv::undo::ShortcutsMade{"s"}};
  qv::note_added_to_path(journal);
  EXPECT_FALSE(std::get<qv::undo::Registered>(journal[0]).added_to_path);
  EXPECT_TRUE(std::get<qv::undo::Registered>(journal[2]).added_to_path);
}

// What one version knows of the folder's files and what earlier versions recorded: each name
// once, this version's first, in whatever letter case it was recorded.
TEST(RecordedNames, AddsOnlyWhatThisVersionLacks) {
  EXPECT_EQ(qv::with_recorded_names({"EULA.txt", "QuolixRamDisk.exe"},
                                    {"eula.TXT", "LICENSE-Icons-Old.txt", "LICENSE-Icons-Old.txt"}),
            (std::vector<std::string>{"EULA.txt", "QuolixRamDisk.exe", "LICENSE-Icons-Old.txt"}));
  EXPECT_EQ(qv::with_recorded_names({"EULA.txt"}, {}), std::vector<std::string>{"EULA.txt"});
}

}  // namespace
