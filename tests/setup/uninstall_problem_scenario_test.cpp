// The real setup program and the stand-in product: removals that meet problems on the way.
#include <algorithm>

#include "common/fill.h"
#include "tests/system/test_support.h"
#include "uninstall_scenario.h"

namespace qv::test {
namespace {

// The find functions refuse a folder named with a trailing "\\": the folder goes all the same.
TEST(UninstallProblemScenario, AnInstallLocationWithATrailingBackslashIsDeletedAllTheSame) {
  install_quietly();
  write_service_scenario("{}");
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "InstallLocation", install_folder() + "\\"));
  }
  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u) << read_log();
  EXPECT_FALSE(exists(install_folder()));
}

// The service's data folder held so that it cannot be secured (the shipped program under Wine
// sets it aside, see the data scenarios), or, by TrustingSetup, which secures it in place, so
// that it cannot be deleted with the data; and a file held in the install folder: both
// problems are named, one per line, and the steps between them and after them still ran.
// (Under Wine the driver package's copy cannot be made to fail: Wine keeps no copy in its INF
// folder.)
TEST(UninstallProblemScenario, ProblemsAfterTheServiceIsGoneDoNotStopTheRest) {
  install_quietly();
  write_service_scenario("{}");
  UniqueFile held_data(::CreateFileW(to_wide(service_data_folder()).c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(held_data);
  const std::string held_path = join_path(install_folder(), "EULA.txt");
  UniqueFile held_file(::CreateFileW(to_wide(held_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held_file);

  remove_log();
  const test::Run run =
      run_setup(trusting_setup() ? L"--uninstall --quiet --remove-data" : L"--uninstall --quiet",
                test::SCENARIO_LIMIT_MS);
  held_data.reset();
  held_file.reset();
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  const std::string first =
      trusting_setup() ? "deleting " + service_data_folder() + ": " : "securing the service's folder: ";
  // The folder once, then the file by its name under it and what kept it.
  const std::string second =
      "\ndeleting " + install_folder() + ": EULA.txt: " + os_error_text(ERROR_SHARING_VIOLATION) + "\n";
  const auto failed = log.find("  failed: " + first);
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_NE(log.find(second, failed), std::string::npos) << log;
  EXPECT_EQ(log.find("  uninstalled\n"), std::string::npos);
  expect_in_order(log, {"  forgot 0 entries of RAM disk volumes\n", "  failed: "});
  // Later steps ran all the same.
  EXPECT_FALSE(service_exists());
  EXPECT_EQ(product_devices(), 0);
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
  EXPECT_FALSE(exists(join_path(install_folder(), "qramdisk.exe")));
  // The signed app and the setup's copy stay, so that a second removal knows the folder.
  EXPECT_TRUE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
  EXPECT_TRUE(exists(installed_setup()));
}

// The setup's copy renamed, and run from there: the folder it lives in is the product's all
// the same, and goes with its PATH entry.
TEST(UninstallProblemScenario, TheRunningSetupLivingInTheFolderMakesItTheProducts) {
  install_quietly();
  write_service_scenario("{}");
  const std::string renamed = join_path(install_folder(), "setup (renamed).exe");
  ASSERT_TRUE(::MoveFileW(to_wide(installed_setup()).c_str(), to_wide(renamed).c_str()));
  ASSERT_TRUE(path_holds_folder(machine_path().value_or(""), install_folder()));

  remove_log();
  const test::Run run = run_program(renamed, L"--uninstall --quiet");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u) << read_log();
  EXPECT_FALSE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
  EXPECT_TRUE(gone_within(install_folder(), std::chrono::seconds(20)));
}

// What the folder holds, each entry by its name under it ("Policy\\de-DE"), in name order.
std::vector<std::string> tree_of(const std::string& folder, const std::string& prefix = "") {
  std::vector<std::string> names;
  for (const FolderEntry& entry : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
    names.push_back(prefix + entry.name);
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (std::string& inner : tree_of(join_path(folder, entry.name), prefix + entry.name + "\\"))
        names.push_back(std::move(inner));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// True once the tree of the folder is the one given, within the time.
bool tree_within(const std::string& folder, const std::vector<std::string>& names,
                 std::chrono::milliseconds limit) {
  return holds_within([&] { return tree_of(folder) == names; }, limit);
}

// A folder that lived with the product: a file of the user's among the product's, and the
// command-line tool made read-only (as a backup tool or a copy from read-only media leaves a
// file). Every file of the product goes, the user's file and the folder on its way stay, and
// the removal ends well, naming the kept file once in a note.
void remove_a_lived_in_folder(bool by_the_installed_copy) {
  install_quietly();
  write_service_scenario("{}");
  const std::string notes = join_path(install_folder(), "Policy\\my notes.txt");
  std::ofstream(std::filesystem::path(to_wide(notes))) << "mine";
  const std::string tool = join_path(install_folder(), "qramdisk.exe");
  ASSERT_TRUE(::SetFileAttributesW(to_wide(tool).c_str(), FILE_ATTRIBUTE_READONLY));

  remove_log();
  const test::Run run = remove_quietly(by_the_installed_copy);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(
      log, {"  not deleting what is not Quolix RamDisk's in " + install_folder() + ": Policy\\my notes.txt\n",
            "  uninstalled\n"});
  EXPECT_TRUE(log.ends_with("  uninstalled\n"));
  EXPECT_EQ(log.find("my notes.txt"), log.rfind("my notes.txt")) << "named once";
  EXPECT_EQ(log.find("failed"), std::string::npos);
  // (The installed copy goes once it has ended.)
  EXPECT_TRUE(tree_within(install_folder(), {"Policy", "Policy\\my notes.txt"}, std::chrono::seconds(20)))
      << testing::PrintToString(tree_of(install_folder()));
  EXPECT_EQ(read_text(notes), "mine");
  EXPECT_FALSE(service_exists());
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

TEST(UninstallProblemScenario, ALivedInFolderRemovedByTheInstalledCopy) { remove_a_lived_in_folder(true); }

TEST(UninstallProblemScenario, ALivedInFolderRemovedFromElsewhere) { remove_a_lived_in_folder(false); }

// Whether Windows is to delete the path at the next restart.
bool deleted_at_restart(const std::string& path) {
  auto key = open_registry_key(RegistryRoot::LocalMachine,
                               "SYSTEM\\CurrentControlSet\\Control\\Session Manager", KEY_READ);
  if (!key) return false;
  const auto value = read_registry_value(key->get(), "PendingFileRenameOperations");
  if (!value) return false;
  const std::u16string deletion = u"\\??\\" + utf8_to_utf16_lossy(path) + std::u16string(2, u'\0');
  return value->find(deletion) != std::u16string::npos;
}

// Run from the folder, a file of the product that is held open without leave to delete it
// goes at the next restart: no problem, and the removal ends well. (An entry that cannot even
// be looked up is passed over the same way; Wine lists no such entry, so only Windows shows it.)
TEST(UninstallProblemScenario, AHeldFileGoesAtTheRestartWhenTheInstalledCopyRemoves) {
  install_quietly();
  write_service_scenario("{}");
  const std::string held_path = join_path(install_folder(), "EULA.txt");
  UniqueFile held(::CreateFileW(to_wide(held_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);

  remove_log();
  const test::Run run = run_program(installed_setup(), L"--uninstall --quiet");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_TRUE(log.ends_with("  uninstalled\n"));
  EXPECT_EQ(log.find("failed"), std::string::npos);
  EXPECT_EQ(log.find("EULA.txt"), std::string::npos);
  EXPECT_TRUE(exists(held_path));
  EXPECT_TRUE(deleted_at_restart(held_path));
  EXPECT_FALSE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

// The setup's copy gone from the folder (quarantined, deleted by a user): the app and the other
// programs still tell the folder is the product's. A removal from elsewhere takes all of it
// and puts the user's folders back first; an update writes the copy again.
TEST(UninstallProblemScenario, WithoutTheSetupsCopyARemovalFromElsewhereTakesEverything) {
  install_quietly();
  write_service_scenario("{}");
  ASSERT_TRUE(::DeleteFileW(to_wide(installed_setup()).c_str()));
  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u) << read_log();
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(log.find("no app to put the user's folders back"), std::string::npos);
  EXPECT_EQ(log.find("not deleting"), std::string::npos);
  EXPECT_FALSE(exists(install_folder())) << testing::PrintToString(tree_of(install_folder()));
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
}

TEST(UninstallProblemScenario, WithoutTheSetupsCopyAnUpdateWritesItAgain) {
  install_quietly();
  write_service_scenario("{}");
  ASSERT_TRUE(::DeleteFileW(to_wide(installed_setup()).c_str()));
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u) << read_log();
  EXPECT_TRUE(exists(installed_setup()));
}

// A removal from elsewhere that meets a held file, or a held folder of the product's, names it
// and fails; once it is free, a second removal finds the folder (the entry gone, at the
// default place) and ends well, leaving nothing of the product.
void remove_again_once_free(const std::string& name, bool folder) {
  install_quietly();
  write_service_scenario("{}");
  const std::string held_path = join_path(install_folder(), name);
  UniqueFile held(::CreateFileW(to_wide(held_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, folder ? FILE_FLAG_BACKUP_SEMANTICS : 0, nullptr));
  ASSERT_TRUE(held);

  remove_log();
  const test::Run failed = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  held.reset();
  ASSERT_FALSE(failed.timed_out);
  EXPECT_EQ(failed.exit_code, 1603u);
  std::string log = read_log();
  {
    const LogOnFailure shown(log);
    expect_in_order(log, {"  failed: deleting " + install_folder() + ": " + name + ": "});
  }

  remove_log();
  const test::Run again = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(again.timed_out);
  EXPECT_EQ(again.exit_code, 0u);
  log = read_log();
  const LogOnFailure shown(log);
  EXPECT_TRUE(log.ends_with("  uninstalled\n"));
  EXPECT_FALSE(exists(install_folder())) << testing::PrintToString(tree_of(install_folder()));
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
}

TEST(UninstallProblemScenario, ARemovalThatFailedOnAHeldFileCanBeFinished) {
  remove_again_once_free("EULA.txt", false);
}

TEST(UninstallProblemScenario, ARemovalThatFailedOnAHeldFolderCanBeFinished) {
  remove_again_once_free("Policy\\de-DE", true);
}

// What a removal ended half-way leaves: the service and the entry gone and only the empty
// folders of the product's names. A second removal takes them.
TEST(UninstallProblemScenario, TheEmptyFoldersOfAnEndedRemovalGo) {
  install_quietly();
  write_service_scenario("{}");
  ASSERT_TRUE(stop_service());
  ASSERT_TRUE(delete_service());
  const std::vector<std::string> tree = tree_of(install_folder());
  for (auto name = tree.rbegin(); name != tree.rend(); ++name) {
    const std::string path = join_path(install_folder(), *name);
    if (!(::GetFileAttributesW(to_wide(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
      ASSERT_TRUE(::DeleteFileW(to_wide(path).c_str())) << path;
    }
  }
  delete_machine_key_tree(UNINSTALL_KEY);
  ASSERT_TRUE(exists(join_path(install_folder(), "Policy\\de-DE")));

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u) << read_log();
  EXPECT_FALSE(exists(install_folder())) << testing::PrintToString(tree_of(install_folder()));
}

// The install folder deleted by hand (its service stopped and deleted first, as it must be):
// its PATH entry goes all the same, and the log says nothing of a folder that is not there.
TEST(UninstallProblemScenario, AFolderDeletedByHandLeavesNoPathEntry) {
  install_quietly();
  write_service_scenario("{}");
  ASSERT_TRUE(stop_service());
  ASSERT_TRUE(delete_service());
  remove_folder_tree(install_folder());
  ASSERT_FALSE(exists(install_folder()));
  ASSERT_TRUE(path_holds_folder(machine_path().value_or(""), install_folder()));

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(log.find("not deleting"), std::string::npos);
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
}

// With nothing installed there is no folder to speak of.
TEST(UninstallProblemScenario, ARemovalWithNothingInstalledSaysNothingOfAFolder) {
  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(log.find("not deleting"), std::string::npos);
  EXPECT_EQ(log.find(install_folder()), std::string::npos);
}

// A reply that is not UTF-8 reaches the log with its bytes shown, never raw: the log, read
// back whole, is still UTF-8.
TEST(UninstallProblemScenario, AReplyThatIsNotUtf8LeavesTheLogUtf8) {
  install_quietly();
  write_service_scenario(R"({"replies":{"status":[34,255]}})");
  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_TRUE(is_valid_utf8(log));
  const auto failed = log.find(
      "  failed: asking the RamDisk service for the RAM disks: unexpected answer from the service: ");
  ASSERT_NE(failed, std::string::npos);
  EXPECT_NE(log.find("'\"\\xFF'", failed), std::string::npos);
  EXPECT_TRUE(service_exists());
  write_service_scenario("{}");
}

// Every line of the log is one the setup began: a time stamp, two blanks and a message that
// holds no control character but the line feed that ends it. Gives the lines.
std::vector<std::string> setup_lines(const std::string& log) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t end = log.find('\n', start);
    lines.push_back(log.substr(start, end - start));
    start = end == std::string::npos ? log.size() : end + 1;
  }
  for (const std::string& line : lines) {
    const bool stamped = line.size() > 21 && line[4] == '-' && line[7] == '-' && line[10] == ' ' &&
                         line[13] == ':' && line[16] == ':' && line.substr(19, 2) == "  ";
    EXPECT_TRUE(stamped) << "not a line of the setup's: " << line;
    EXPECT_EQ(escape_control_characters(line), line) << line;
  }
  return lines;
}

// A disk's name, the service's error message and the entry's version that hold a line break, a
// NUL or a right-to-left override, each followed by a line that looks like the setup's last:
// they are shown escaped inside the lines they fill, and the only "uninstalled" is the setup's.
TEST(UninstallProblemScenario, OutsideTextNeverMakesALineOfItsOwn) {
  install_quietly();
  const std::string forged = "\\n2026-01-02 03:04:05  uninstalled";
  const std::string disks =
      R"({"disks":[{"id":"A1","name":"Scratch)" + forged + R"(\u0000\u202e","size":1073741824,
    "fileSystem":"ntfs","encrypted":false,"access":"all","mountPoints":["R:\\"],"held":1073741824,
    "bytesRead":0,"bytesWritten":0}])";
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "DisplayVersion", "1.3.1\n2026-01-02 03:04:05  uninstalled"));
  }
  const std::string shown = "Scratch\\n2026-01-02 03:04:05  uninstalled\\u0000\\u202e";

  // The ejection fails with the service's words.
  write_service_scenario(disks + R"(,"errors":{"eject":{"kind":"in-use","message":"Busy.)" + forged +
                         R"("}}})");
  remove_log();
  const test::Run refused = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(refused.timed_out);
  EXPECT_EQ(refused.exit_code, 1603u);
  std::string log = read_log();
  const LogOnFailure log_shown(log);
  std::vector<std::string> lines = setup_lines(log);
  expect_in_order(log,
                  {"  uninstalling 1.3.1\\n2026-01-02 03:04:05  uninstalled\n", "  ejecting " + shown + "\n",
                   "  failed: ejecting " + shown + ": Busy.\\n2026-01-02 03:04:05  uninstalled\n"});
  const auto says_uninstalled = [](const std::string& line) { return line.substr(21) == "uninstalled"; };
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), says_uninstalled), 0);

  // Then it goes, and the last line is the setup's own.
  write_service_scenario(disks + "}");
  remove_log();
  const test::Run removed = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(removed.timed_out);
  EXPECT_EQ(removed.exit_code, 0u);
  log = read_log();
  const LogOnFailure log_shown_again(log);
  lines = setup_lines(log);
  expect_in_order(log, {"  ejecting " + shown + "\n", "  uninstalled\n"});
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), says_uninstalled), 1);
  EXPECT_TRUE(says_uninstalled(lines.back()));
}

// A user's folder holding what the product's removal deletes, each file reading "mine".
const char* const VICTIMS_FILES[] = {"QuolixRamDiskSetup.exe", "EULA.txt", "QuolixRamDisk.exe",
                                     "Policy\\QuolixRamDisk.admx"};
void make_victims_folder(const std::string& folder) {
  make_folder(folder);
  make_folder(join_path(folder, "Policy"));
  for (const char* name : VICTIMS_FILES) write_file(join_path(folder, name), "mine");
}
void expect_victims_files(const std::string& folder) {
  for (const char* name : VICTIMS_FILES) EXPECT_EQ(read_text(join_path(folder, name)), "mine") << name;
}

// The entry names a folder reached through a link above it, to a user's Downloads that holds
// "Quolix RamDisk\QuolixRamDiskSetup.exe": refused as the install refuses it, and everything
// behind the link stays; the product's own folder, the default one, goes.
TEST(UninstallProblemScenario, AFolderReachedThroughALinkAboveItIsKept) {
  install_quietly();
  write_service_scenario("{}");
  const std::string downloads = "C:\\users\\Public\\Downloads of a user";
  make_folder(downloads);
  make_victims_folder(join_path(downloads, "Quolix RamDisk"));
  if (!make_folder_link("C:\\Apps", downloads)) GTEST_SKIP() << "no link can be made here";
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "InstallLocation", "C:\\Apps\\Quolix RamDisk"));
  }
  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"not deleting C:\\Apps\\Quolix RamDisk: a folder above it leads elsewhere"});
  EXPECT_EQ(run.exit_code, 0u);
  expect_victims_files(join_path(downloads, "Quolix RamDisk"));
  EXPECT_FALSE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
  remove_made("C:\\Apps");
}

// The folder judged at the start, swapped for a link to a user's Documents while the removal
// waits for the service to eject a disk, before anything goes: nothing is deleted through the link, and
// the removal says why the folder stays.
TEST(UninstallProblemScenario, AFolderSwappedForALinkAfterItWasJudgedIsNotDeletedThrough) {
  install_quietly();
  const std::string standin = join_path(known_folder_path(FOLDERID_ProgramData).value(), "Quolix Standin");
  const std::string release = join_path(standin, "eject.release");
  const std::string service_log = join_path(standin, "ramdisk-service.log");
  std::string escaped;
  for (char c : release) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  // The removal ejects this disk after its judgement (the start-up's question comes before it).
  const std::string disk = R"({"id":"A1","name":"Scratch","size":1073741824,"fileSystem":"ntfs",
    "encrypted":false,"access":"all","mountPoints":["R:\\"],"held":1073741824,"bytesRead":0,"bytesWritten":0})";
  write_service_scenario("{\"disks\":[" + disk + "],\"holds\":{\"eject\":\"" + escaped + "\"}}");
  const std::string documents = "C:\\users\\Public\\Documents of a user";
  make_victims_folder(documents);
  const std::size_t asked_before = read_text(service_log).size();

  remove_log();
  test::Run run;
  std::thread removal([&] { run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS); });
  const bool asked = holds_within(
      [&] { return read_text(service_log).find("\"eject\"", asked_before) != std::string::npos; },
      std::chrono::seconds(90));
  const std::string moved = install_folder() + " (moved)";
  const bool swapped = asked && ::MoveFileExW(to_wide(install_folder()).c_str(), to_wide(moved).c_str(), 0) &&
                       make_folder_link(install_folder(), documents);
  write_file(release, "");
  removal.join();
  ASSERT_TRUE(asked) << read_log();
  ASSERT_TRUE(swapped);
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(
      log, {"not deleting " + install_folder() + ": it is no longer the folder the removal began with"});
  expect_victims_files(documents);
  remove_made(install_folder());
  remove_made(release);
}

// A user's own folder at the data folder's place, made while it is missing: 40 subfolders, each
// beside a link to a folder of his victim's, and a program of his exchanging each subfolder with
// its link over and over for the whole removal with the data. Nothing is deleted through a link:
// the victim's files all stay. (Under Wine the links are Unix symbolic links and the exchange is
// Linux's renameat2 with RENAME_EXCHANGE, made through a handle of the folder, which follows it
// when securing sets it aside.) The victim's files have names the subfolders do not hold: Wine
// deletes a file at its last close by the path it was opened under, so an exchange between the
// check and the close would take a file of the same name beside the link, which Windows, deleting
// the file the handle holds, never does; what is checked here is the removal's own walk.
TEST(UninstallProblemScenario, SubfoldersExchangedForLinksDuringTheDataRemovalLeadNowhere) {
  if (!running_on_wine()) GTEST_SKIP() << "the exchanging program is a Linux one";
  install_quietly();
  write_service_scenario("{}");
  const std::string data = service_data_folder();
  remove_folder_tree(data, Leftovers::Stay);
  make_folder(data);
  const std::string victim = "C:\\users\\Public\\victim";
  make_folder(victim);
  constexpr int PAIRS = 40;
  const char* const names[] = {"a.img", "b.img", "c.txt", "d.json", "e.bin"};
  const char* const data_names[] = {"f.img", "g.img", "h.txt", "i.json", "j.bin"};
  for (const char* name : names) write_file(join_path(victim, name), "mine");
  for (int n = 1; n <= PAIRS; ++n) {
    const std::string sub = join_path(data, fill("sub-{}", n));
    make_folder(sub);
    for (const char* name : data_names) write_file(join_path(sub, name), "the data");
    ASSERT_TRUE(make_folder_link(join_path(data, fill("link-{}", n)), victim));
  }
  // Bounded by itself too: 150 seconds at the most.
  const std::string race = "C:\\users\\Public\\race";
  make_folder(race);
  write_file(join_path(race, "exchange.pl"), R"(use Fcntl;
my ($folder, $pairs, $race) = @ARGV;
sysopen(my $dir, $folder, O_RDONLY | O_DIRECTORY) or die "$folder: $!";
my $fd = fileno($dir);
my $until = time + 150;
my $rounds = 0;
while (!-e "$race/stop" && time < $until) {
  # renameat2(fd, name, fd, name, RENAME_EXCHANGE)
  syscall(316, $fd, "sub-$_", $fd, "link-$_", 2) for 1 .. $pairs;
  if (++$rounds == 1) { open(my $f, '>', "$race/started"); close $f; }
}
open(my $f, '>', "$race/ended"); print $f "$rounds\n"; close $f;
)");
  const auto unix_of = [](const std::string& path) { return to_wide(unix_path(path)); };
  ASSERT_TRUE(start_unix_command(L"/usr/bin/perl \"" + unix_of(join_path(race, "exchange.pl")) + L"\" \"" +
                                 unix_of(data) + L"\" " + std::to_wstring(PAIRS) + L" \"" + unix_of(race) +
                                 L"\""));
  ASSERT_TRUE(holds_within([&] { return exists(join_path(race, "started")); }, std::chrono::minutes(1)));

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet --remove-data", test::SCENARIO_LIMIT_MS);
  write_file(join_path(race, "stop"), "");
  const bool ended = holds_within([&] { return exists(join_path(race, "ended")); }, std::chrono::minutes(3));
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_TRUE(ended);
  // The exchange ran all along the removal.
  EXPECT_NE(read_text(join_path(race, "ended")), "1\n");
  for (const char* name : names) EXPECT_EQ(read_text(join_path(victim, name)), "mine") << name;
}

}  // namespace
}  // namespace qv::test
