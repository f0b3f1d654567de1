// Writing the install folder for real under Wine: the stand-in payload, files held open, a
// running app, and the setup's own copy.
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

#include "common/utf.h"
#include "common/win32.h"
#include "setup/install_files.h"
#include "setup/payload.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::ScratchFolder;

// Runs the payload writing against real files and checks two results together: what is on disk and
// what the undo journal recorded. Each test makes its own scratch folder and journal, calls
// write_payload_file or fill_install_folder, then compares the entries, whose order matters, and
// reads the files back. Handles opened with chosen sharing flags decide whether an existing file
// can be renamed or deleted, and so which aside name it gets. The parsed payload is the one piece
// of state shared between tests.
std::string read_file(const std::string& path) {
  HANDLE file = ::CreateFileW(qv::to_wide(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              0, nullptr);
  // Every failure to open gives this text, not only an absent file, so a comparison with expected
  // contents fails with a readable value.
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  qv::UniqueFile owned(file);
  std::string text;
  // Read in pieces: a successful read of zero bytes marks the end, so a 70,000-byte file takes
  // reads of 65,536 and 4,464 bytes and then an empty one.
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// A view, not a copy: the text must outlive each use of the span. Literals do; other text needs a
// named variable that lives past the call.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The stand-in payload the build packed (QV_PAYLOAD_BIN, a Unix path seen on Z:).
const qv::Payload& stand_in_payload() {
  // Parsed once, on the first call. If that fails, the failure is recorded in the test that called
  // first, and later callers get the same empty payload.
  static const qv::Payload payload = [] {
    // The variable is tested first because a std::string must not be built from a null pointer.
    std::string path =
        std::string("Z:") + (std::getenv("QV_PAYLOAD_BIN") ? std::getenv("QV_PAYLOAD_BIN") : "");
    // "/build/p.bin" thus becomes "Z:\build\p.bin".
    for (char& c : path) c = c == '/' ? '\\' : c;
    const std::string text = read_file(path);
    const std::vector<std::uint8_t> archive(text.begin(), text.end());
    auto read = qv::read_payload_archive(archive, "x64");
    EXPECT_TRUE(read) << (read ? "" : read.error());
    return read ? std::move(*read) : qv::Payload();
  }();
  return payload;
}

// The hold lasts only as long as the returned object: reset() or the end of its scope closes the
// handle. Without FILE_SHARE_DELETE in `share`, others can neither rename nor delete the file
// meanwhile.
qv::UniqueFile open_held(const std::string& path, DWORD share) {
  return qv::UniqueFile(
      ::CreateFileW(qv::to_wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

qv::UniqueFile open_own_program() {
  return qv::UniqueFile(::CreateFileW(qv::to_wide(qv::test::own_program()).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
}

TEST(WritingTheInstallFolder, StandInPayloadIntoANewFolder) {
  ScratchFolder scratch("fill");
  const std::string folder = scratch / "Quolix RamDisk";
  const auto files = stand_in_payload().files();
  ASSERT_FALSE(files.empty());

  qv::UndoJournal journal;
  // Makes the folder and its journal entry before the fill, so entry 0 is checked here and the
  // comparison further down starts at entry 1.
  ASSERT_TRUE(qv::secure_install_folder(folder, journal));
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(std::get<qv::undo::FolderCreated>(journal[0]).folder, folder);
  qv::UniqueFile setup = open_own_program();
  ASSERT_TRUE(setup);
  auto written = qv::fill_install_folder(files, folder, setup.get(), qv::test::own_program(), journal);
  ASSERT_TRUE(written) << written.error().message;

  // Every file journalled before it is written, each folder on its way once it is made (to be
  // removed by the undo when emptied).
  std::uint64_t expected_bytes = 0;
  std::vector<std::string> expected_journal, made;
  for (const qv::PayloadFile& file : files) {
    // Files under "Driver/" are in the payload but must not land in the install folder, and they
    // count neither towards the bytes nor the journal.
    if (file.name.starts_with("Driver/")) {
      EXPECT_FALSE(qv::test::exists(folder + "\\" + file.name)) << file.name;
      continue;
    }
    expected_bytes += file.contents.size();
    // Visits each parent folder, outermost first: "Policy/de-DE/QuolixRamDisk.adml" gives
    // "Policy", then "Policy/de-DE". The paths are compared as text, so the payload's "/" is kept
    // in them.
    for (std::size_t slash = file.name.find('/'); slash != std::string::npos;
         slash = file.name.find('/', slash + 1)) {
      const std::string sub = folder + "\\" + file.name.substr(0, slash);
      // A folder is journalled only for the first file that needs it.
      if (std::find(made.begin(), made.end(), sub) != made.end()) continue;
      made.push_back(sub);
      expected_journal.push_back("emptied folder " + sub);
    }
    const std::string path = folder + "\\" + file.name;
    expected_journal.push_back("file " + path);
    EXPECT_EQ(read_file(path), std::string(file.contents.begin(), file.contents.end())) << file.name;
  }
  // The setup's own copy comes last in the journal, and its size is not part of the returned byte
  // count.
  expected_journal.push_back("file " + folder + "\\QuolixRamDiskSetup.exe");
  EXPECT_EQ(*written, expected_bytes);
  // Without a subfolder in the payload, the folder entries above would go untested.
  EXPECT_FALSE(made.empty());

  std::vector<std::string> journalled;
  for (std::size_t i = 1; i < journal.size(); ++i) {
    if (const auto* entry = std::get_if<qv::undo::FileWritten>(&journal[i])) {
      journalled.push_back("file " + entry->path);
    } else if (const auto* entry = std::get_if<qv::undo::FolderCreated>(&journal[i])) {
      journalled.push_back((entry->only_when_empty ? "emptied folder " : "folder ") + entry->folder);
    } else {
      // An entry of any other kind becomes a text that matches nothing expected, so the comparison
      // fails and shows the variant's index.
      journalled.push_back("kind " + std::to_string(journal[i].index()));
    }
  }
  EXPECT_EQ(journalled, expected_journal);
  EXPECT_TRUE(qv::test::exists(folder + "\\Policy\\de-DE\\QuolixRamDisk.adml"));
  EXPECT_EQ(read_file(folder + "\\QuolixRamDiskSetup.exe"), read_file(qv::test::own_program()));
}

// Three writes to one path, with the earlier contents moving to ".old", then ".old2", then ".old"
// again, depending on which copies are held.
TEST(WritingTheInstallFolder, FilesHeldOpenAreMovedAside) {
  ScratchFolder scratch("aside");
  const std::string path = scratch / "QuolixRamDisk.exe";
  qv::test::write_file(path, "old");
  // Held as a running program is: it may be renamed but not written.
  qv::UniqueFile held = open_held(path, FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_TRUE(held);

  qv::UndoJournal journal;
  ASSERT_TRUE(qv::write_payload_file(path, bytes_of("new"), journal));
  ASSERT_EQ(journal.size(), 1u);
  const auto* replaced = std::get_if<qv::undo::FileReplaced>(&journal[0]);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->path, path);
  EXPECT_EQ(replaced->aside, path + ".old");
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(read_file(path + ".old"), "old");

  // The ".old" copy is held too, so that it cannot be deleted: the next name is taken.
  qv::UniqueFile held_old = open_held(path + ".old", FILE_SHARE_READ);
  ASSERT_TRUE(held_old);
  // A handle follows its file through a rename, so `held` now belongs to ".old", and the new file
  // at the path needs a hold of its own.
  qv::UniqueFile held_new = open_held(path, FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_TRUE(held_new);
  const auto newer = qv::write_payload_file(path, bytes_of("newer"), journal);
  ASSERT_TRUE(newer) << newer.error().message;
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(std::get<qv::undo::FileReplaced>(journal[1]).aside, path + ".old2");
  EXPECT_EQ(read_file(path), "newer");
  EXPECT_EQ(read_file(path + ".old2"), "new");
  EXPECT_EQ(read_file(path + ".old"), "old");

  // A left-over copy that nothing holds is deleted and its name used again.
  held.reset();
  // Both `held` and `held_old` refer to the file now named ".old"; with either still open, that
  // name could not be counted on to come free.
  held_old.reset();
  held_new.reset();
  // Nothing is held now, yet the existing file is still moved aside rather than overwritten.
  ASSERT_TRUE(qv::write_payload_file(path, bytes_of("newest"), journal));
  EXPECT_EQ(std::get<qv::undo::FileReplaced>(journal[2]).aside, path + ".old");
  EXPECT_EQ(read_file(path + ".old"), "newer");
}

// An earlier update's copy still held, with delete sharing, by a program that ran from it: its
// deletion "works" but only marks it, and the name stays taken until that program lets go.
TEST(WritingTheInstallFolder, AnAsideCopyPendingDeletionIsNotFree) {
  ScratchFolder scratch("pending");
  const std::string path = scratch / "qramdisk.exe";
  qv::test::write_file(path, "old");
  qv::test::write_file(path + ".old", "older");
  // Delete sharing is what lets the deletion call succeed here; with read sharing alone it would
  // be refused, which is the case tested above.
  qv::UniqueFile held_old = open_held(path + ".old", FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_TRUE(held_old);

  qv::UndoJournal journal;
  const auto written = qv::write_payload_file(path, bytes_of("new"), journal);
  ASSERT_TRUE(written) << written.error().message;
  ASSERT_EQ(journal.size(), 1u);
  // The name must be judged by whether it is really free, not by whether deleting it reported
  // success.
  EXPECT_EQ(std::get<qv::undo::FileReplaced>(journal[0]).aside, path + ".old2");
  EXPECT_EQ(read_file(path), "new");
  EXPECT_EQ(read_file(path + ".old2"), "old");
}

TEST(WritingTheInstallFolder, TheRunningAppIsMovedAside) {
  ScratchFolder scratch("running");
  const std::string app = scratch / "QuolixRamDisk.exe";
  qv::UndoJournal journal;
  for (const qv::PayloadFile& file : stand_in_payload().files()) {
    if (file.name == "QuolixRamDisk.exe") {
      ASSERT_TRUE(qv::write_payload_file(app, file.contents, journal));
    }
  }
  // Also catches a payload without the app, since the loop would then have written nothing.
  ASSERT_EQ(journal.size(), 1u);

  // CreateProcessW may change the command line, so it needs a writable buffer. The quotes keep a
  // path with spaces in one piece.
  std::wstring line = L"\"" + qv::to_wide(app) + L"\"";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  qv::UniqueHandle process(info.hProcess), thread(info.hThread);
  ::WaitForInputIdle(process.get(), 5000);
  // A zero wait only asks whether the process still runs. This is an EXPECT because an ASSERT
  // would leave the test before the process is ended.
  EXPECT_EQ(::WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
      << "the app ended by itself";

  const auto status = qv::write_payload_file(app, bytes_of("the next version"), journal);
  ::TerminateProcess(process.get(), 0);
  ::WaitForSingleObject(process.get(), 5000);
  // Checked only after the process has ended, so that a failed write does not leave the app
  // running.
  ASSERT_TRUE(status) << status.error().message;
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(std::get<qv::undo::FileReplaced>(journal[1]).aside, app + ".old");
  EXPECT_EQ(read_file(app), "the next version");
}

TEST(WritingTheInstallFolder, MissingFoldersAreMadeAndFailuresNamed) {
  ScratchFolder scratch("folders");
  qv::UndoJournal journal;
  // Mixed separators on purpose: both divide folders, while the file's journal entry keeps the
  // path exactly as given.
  const std::string deep = scratch / "a\\b/c.txt";
  ASSERT_TRUE(qv::write_payload_file(deep, bytes_of("x"), journal));
  EXPECT_EQ(read_file(scratch / "a\\b\\c.txt"), "x");
  // The two folders made, outermost first, then the file.
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(std::get<qv::undo::FolderCreated>(journal[0]).folder, scratch / "a");
  EXPECT_EQ(std::get<qv::undo::FolderCreated>(journal[1]).folder, scratch / "a\\b");
  EXPECT_EQ(std::get<qv::undo::FileWritten>(journal[2]).path, deep);

  // A file where a folder must go: the bare system text, nothing journalled.
  qv::test::write_file(scratch / "file", "");
  const auto blocked = qv::write_payload_file(scratch / "file\\x.txt", bytes_of("x"), journal);
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().message.find("(os error "), std::string::npos) << blocked.error().message;
  // A failure to make the folder comes without the "writing <path>: " prefix that a failed file
  // creation carries.
  EXPECT_EQ(blocked.error().message.find("writing"), std::string::npos) << blocked.error().message;
  EXPECT_EQ(journal.size(), 3u);
}

TEST(WritingTheInstallFolder, ALinkLeadingNowhereIsNotTakenForNothing) {
  ScratchFolder scratch("dangling");
  const std::string link = scratch / "QuolixRamDisk.exe";
  qv::test::make_folder(scratch / "gone");
  if (!qv::test::make_folder_link(link, scratch / "gone")) GTEST_SKIP() << "no link can be made here";
  // The target is removed only after the link is made, which leaves a link that exists but leads
  // nowhere.
  ASSERT_TRUE(::RemoveDirectoryW(qv::to_wide(scratch / "gone").c_str()));
  qv::UndoJournal journal;
  const auto written = qv::write_payload_file(link, bytes_of("x"), journal);
  ASSERT_FALSE(written);
  EXPECT_TRUE(written.error().message.starts_with("writing " + link + ": ")) << written.error().message;
  // Writing through the link would have created something at its target.
  EXPECT_FALSE(qv::test::exists(scratch / "gone"));
  // Wine shows no attributes for a link that leads nowhere, so it passes for nothing there and
  // is journalled; only the creation, which never follows it, fails. Windows sees the link.
  if (!qv::test::running_on_wine()) {
    EXPECT_TRUE(journal.empty());
  }
}

TEST(WritingTheInstallFolder, TheSetupRunningFromTheFolderMakesNoCopy) {
  ScratchFolder scratch("self");
  const std::string copy = scratch / "QuolixRamDiskSetup.exe";
  ASSERT_TRUE(::CopyFileW(qv::to_wide(qv::test::own_program()).c_str(), qv::to_wide(copy).c_str(), FALSE));
  // This handle and the path passed to the fill both name the file already standing where the copy
  // would go.
  qv::UniqueFile setup(::CreateFileW(qv::to_wide(copy).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(setup);
  qv::UndoJournal journal;
  const std::string text = "policy";
  const qv::PayloadFile files[] = {{"EULA.txt", bytes_of(text)}};
  const auto written = qv::fill_install_folder(files, scratch.path(), setup.get(), copy, journal);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(*written, text.size());
  // The folder already exists and no copy is made, so the one payload file is the only entry.
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(std::get<qv::undo::FileWritten>(journal[0]).path, scratch / "EULA.txt");
  EXPECT_FALSE(qv::test::exists(copy + ".old"));
}

TEST(WritingTheInstallFolder, FailuresNameTheirCause) {
  ScratchFolder scratch("failures");
  const std::string path = scratch / "QuolixRamDisk.exe";
  qv::test::write_file(path, "old");
  // Held without delete sharing: it cannot even be renamed.
  qv::UniqueFile locked = open_held(path, FILE_SHARE_READ);
  ASSERT_TRUE(locked);
  qv::UndoJournal journal;
  const auto replaced = qv::write_payload_file(path, bytes_of("new"), journal);
  ASSERT_FALSE(replaced);
  EXPECT_TRUE(replaced.error().message.starts_with("replacing " + path + ": ")) << replaced.error().message;
  // The same journal serves the second half, whose count of two relies on this failed replacement
  // having added nothing.
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(read_file(path), "old");

  // A setup program that cannot be read, after the payload went in.
  qv::UniqueFile unreadable(::CreateFileW(qv::to_wide(qv::test::own_program()).c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
  // Opening for attributes alone succeeds but gives no right to read the contents, so the failure
  // comes inside the fill.
  ASSERT_TRUE(unreadable);
  const std::string text = "x";
  const qv::PayloadFile files[] = {{"EULA.txt", bytes_of(text)}};
  const auto filled =
      qv::fill_install_folder(files, scratch / "folder", unreadable.get(), qv::test::own_program(), journal);
  ASSERT_FALSE(filled);
  EXPECT_TRUE(filled.error().message.starts_with("reading the installer: ")) << filled.error().message;
  // The folder made for the payload and its file, nothing for the copy.
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(std::get<qv::undo::FolderCreated>(journal[0]).folder, scratch / "folder");
  EXPECT_EQ(std::get<qv::undo::FileWritten>(journal[1]).path, scratch / "folder\\EULA.txt");
  EXPECT_FALSE(qv::test::exists(scratch / "folder\\QuolixRamDiskSetup.exe"));
}

}  // namespace
