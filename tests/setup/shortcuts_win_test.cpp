// Shortcuts made, read back and removed in the test's own Wine prefix.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include "common/utf.h"
#include "setup/registrations.h"
#include "setup/shortcuts.h"
#include "system/com.h"
#include "system/paths.h"
#include "system/registry.h"
#include "tests/system/test_support.h"

namespace {

struct LinkContents {
  std::string target, folder, description;
};

std::optional<LinkContents> read_link(const std::string& path) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  qv::ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())))
    return std::nullopt;
  qv::ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.put_void()))) return std::nullopt;
  if (FAILED(file->Load(qv::to_wide(path).c_str(), STGM_READ))) return std::nullopt;
  wchar_t buffer[MAX_PATH] = {};
  LinkContents contents;
  link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH);
  contents.target = qv::from_wide(buffer);
  buffer[0] = 0;
  link->GetWorkingDirectory(buffer, MAX_PATH);
  contents.folder = qv::from_wide(buffer);
  buffer[0] = 0;
  link->GetDescription(buffer, MAX_PATH);
  contents.description = qv::from_wide(buffer);
  return contents;
}

std::string all_users(const KNOWNFOLDERID& id) {
  return qv::join_path(*qv::known_folder_path(id), "Quolix RamDisk.lnk");
}

class Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override { clean(); }
  void TearDown() override { clean(); }
  static void clean() {
    for (const KNOWNFOLDERID* id : {&FOLDERID_CommonPrograms, &FOLDERID_PublicDesktop}) {
      ::DeleteFileW(qv::to_wide(all_users(*id)).c_str());
    }
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, qv::to_wide(qv::UNINSTALL_KEY).c_str());
  }
};

TEST_F(Shortcuts, EveryUsersShortcutsAreMadeAndJournalledOnce) {
  qv::test::ScratchFolder scratch("shortcuts");
  const std::string app = scratch / "QuolixRamDisk.exe";
  qv::test::write_file(app, "stand-in");
  const std::vector<std::string> places = {all_users(FOLDERID_CommonPrograms),
                                           all_users(FOLDERID_PublicDesktop)};

  qv::UndoJournal journal;
  auto made = qv::create_shortcuts_as_user(true, true, false, app, journal);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, places);
  ASSERT_EQ(journal.size(), 2u);
  for (std::size_t i = 0; i < places.size(); ++i) {
    EXPECT_EQ(std::get<qv::undo::ShortcutsMade>(journal[i]).path, places[i]);
    const auto contents = read_link(places[i]);
    ASSERT_TRUE(contents) << places[i];
    EXPECT_TRUE(qv::paths_equal(contents->target, app)) << contents->target;
    EXPECT_TRUE(qv::paths_equal(contents->folder, scratch.path())) << contents->folder;
    EXPECT_EQ(contents->description, "RAM disks: fast drives in memory");
  }

  // Made again over the ones there: overwritten, not journalled, so an undo would leave them.
  qv::UndoJournal again;
  made = qv::create_shortcuts_as_user(true, true, false, app, again);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(*made, places);
  EXPECT_TRUE(again.empty());

  qv::remove_shortcuts_as_user(places);
  for (const std::string& place : places) EXPECT_FALSE(qv::test::exists(place)) << place;
}

TEST_F(Shortcuts, NeitherPlaceChosen) {
  qv::UndoJournal journal;
  auto made = qv::create_shortcuts_as_user(false, false, false, "C:\\Q\\QuolixRamDisk.exe", journal);
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->empty());
  EXPECT_TRUE(journal.empty());
}

TEST_F(Shortcuts, OnlyFilesOfTheShortcutsNameAreRemoved) {
  qv::test::ScratchFolder scratch("removal");
  const std::string other = scratch / "notes.lnk";
  // In a folder of its own: the file system would take either name for the other.
  qv::test::make_folder(scratch / "upper");
  const std::string upper = scratch / "upper\\QUOLIX RAMDISK.LNK";
  const std::string ours = scratch / "Quolix RamDisk.lnk";
  qv::test::write_file(other, "x");
  qv::test::write_file(upper, "x");
  qv::test::write_file(ours, "x");
  qv::remove_shortcuts_as_user({other, upper, ours});
  EXPECT_TRUE(qv::test::exists(other));
  EXPECT_TRUE(qv::test::exists(upper)) << "the name is compared with its letter case";
  EXPECT_FALSE(qv::test::exists(ours));
}

TEST_F(Shortcuts, RecordedList) {
  EXPECT_TRUE(qv::update_shortcuts_list().empty());  // not installed

  auto key = qv::create_machine_key(qv::UNINSTALL_KEY);
  ASSERT_TRUE(key);
  ASSERT_TRUE(qv::set_registry_string(key->get(), "DisplayVersion", "1.2.0"));
  // Installed before the list was recorded: the all-users Start-menu shortcut alone.
  EXPECT_EQ(qv::update_shortcuts_list(), std::vector<std::string>{all_users(FOLDERID_CommonPrograms)});

  ASSERT_TRUE(qv::set_shortcuts_value(key->get(), {}));
  EXPECT_TRUE(qv::update_shortcuts_list().empty());
  ASSERT_TRUE(
      qv::set_shortcuts_value(key->get(), {"C:\\a\\Quolix RamDisk.lnk", "C:\\b\\Quolix RamDisk.lnk"}));
  EXPECT_EQ(qv::update_shortcuts_list(),
            (std::vector<std::string>{"C:\\a\\Quolix RamDisk.lnk", "C:\\b\\Quolix RamDisk.lnk"}));
}

TEST_F(Shortcuts, ForMeGoesToTheSignedInUsersFoldersOrToEveryUsers) {
  qv::test::ScratchFolder scratch("for-me");
  const std::string app = scratch / "QuolixRamDisk.exe";
  qv::UndoJournal journal;
  auto made = qv::create_shortcuts_as_user(true, false, true, app, journal);
  ASSERT_TRUE(made) << made.error().message;
  ASSERT_EQ(made->size(), 1u);
  const std::string per_user = qv::join_path(*qv::known_folder_path(FOLDERID_Programs), "Quolix RamDisk.lnk");
  // Wine runs a shell (explorer.exe) of its own in the session, as the same account.
  EXPECT_TRUE((*made)[0] == per_user || (*made)[0] == all_users(FOLDERID_CommonPrograms)) << (*made)[0];
  EXPECT_TRUE(qv::test::exists((*made)[0]));
  EXPECT_EQ(journal.size(), 1u);
  qv::remove_shortcuts_as_user(*made);
  EXPECT_FALSE(qv::test::exists((*made)[0]));
}

}  // namespace
