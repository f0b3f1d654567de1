// The real setup program and the stand-in product: removals that meet problems on the way.
#include "uninstall_scenario.h"

namespace qv::test {
namespace {

// The find functions refuse a folder named with a trailing "\\": the folder goes all the same.
TEST(UninstallProblemScenario, AnInstallLocationWithATrailingBackslashIsDeletedAllTheSame) {
  install_quietly();
  write_service_scenario("{}");
  {
    auto key = open_registry_key(0, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "InstallLocation", install_folder() + "\\"));
  }
  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", 180000);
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
      run_setup(trusting_setup() ? L"--uninstall --quiet --remove-data" : L"--uninstall --quiet", 180000);
  held_data.reset();
  held_file.reset();
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  const std::string first =
      trusting_setup() ? "deleting " + service_data_folder() + ": " : "securing the service's folder: ";
  const std::string second = "\ndeleting " + install_folder() + ": ";
  const auto failed = log.find("  failed: " + first);
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_NE(log.find(second, failed), std::string::npos) << log;
  EXPECT_EQ(log.find("  uninstalled\n"), std::string::npos);
  expect_in_order(log, {"  forgot 0 entries of RAM disk volumes\n", "  failed: "});
  // Later steps ran all the same.
  EXPECT_FALSE(service_exists());
  EXPECT_EQ(product_devices(), 0);
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
  EXPECT_FALSE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
}

// An entry whose "InstallLocation" names the user's profile: nothing there is deleted.
TEST(UninstallProblemScenario, AnInstallLocationOfAUserProfileIsNotDeleted) {
  install_quietly();
  write_service_scenario("{}");
  const std::string profile = known_folder_path(FOLDERID_Profile).value();
  const std::string marker = join_path(profile, "keep.txt");
  std::ofstream(std::filesystem::path(to_wide(marker))) << "mine";
  {
    auto key = open_registry_key(0, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "InstallLocation", profile + "\\"));
  }

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  failed: not deleting " + profile + "\\: it is "});
  EXPECT_TRUE(exists(marker));
  EXPECT_FALSE(service_exists());
  EXPECT_EQ(product_devices(), 0);
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

// An entry whose "InstallLocation" names a folder of the users' own: the product's files are
// not there, and the user's file and the folder stay and are named.
TEST(UninstallProblemScenario, AnInstallLocationOfTheUsersDocumentsKeepsThem) {
  install_quietly();
  write_service_scenario("{}");
  const std::string documents = known_folder_path(FOLDERID_PublicDocuments).value();
  const std::string letter = join_path(documents, "letter.txt");
  std::ofstream(std::filesystem::path(to_wide(letter))) << "mine";
  {
    auto key = open_registry_key(0, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "InstallLocation", documents));
  }

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  const std::string kept = "not deleting what is not Quolix RamDisk's in " + documents + ": ";
  const auto failed = log.find("  failed: ");
  ASSERT_NE(failed, std::string::npos);
  const auto named = log.find(kept, failed);
  ASSERT_NE(named, std::string::npos);
  EXPECT_NE(log.substr(named, log.find('\n', named) - named).find("letter.txt"), std::string::npos);
  EXPECT_EQ(log.find("  uninstalled\n"), std::string::npos);
  EXPECT_EQ(read_text(letter), "mine");
  EXPECT_FALSE(service_exists());
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
  ::DeleteFileW(to_wide(letter).c_str());
}

// A file of the user's among the product's: the product's files and folders go, the user's
// file and the folders on its way stay, and the failure names the file.
TEST(UninstallProblemScenario, AUsersFileInTheInstallFolderStays) {
  install_quietly();
  write_service_scenario("{}");
  const std::string notes = join_path(install_folder(), "Policy\\my notes.txt");
  std::ofstream(std::filesystem::path(to_wide(notes))) << "mine";

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  failed: not deleting what is not Quolix RamDisk's in " + install_folder() +
                        ": Policy\\my notes.txt\n"});
  EXPECT_EQ(read_text(notes), "mine");
  for (const char* gone : {"QuolixRamDisk.exe", "QuolixRamDiskSetup.exe", "ramdisk-service.exe", "EULA.txt",
                           "Policy\\QuolixRamDisk.admx", "Policy\\de-DE"}) {
    EXPECT_FALSE(exists(join_path(install_folder(), gone))) << gone;
  }
  EXPECT_FALSE(service_exists());
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
  ::DeleteFileW(to_wide(notes).c_str());
  ::RemoveDirectoryW(to_wide(join_path(install_folder(), "Policy")).c_str());
  ::RemoveDirectoryW(to_wide(install_folder()).c_str());
}

// A reply that is not UTF-8 reaches the log with its bytes shown, never raw: the log, read
// back whole, is still UTF-8.
TEST(UninstallProblemScenario, AReplyThatIsNotUtf8LeavesTheLogUtf8) {
  install_quietly();
  write_service_scenario(R"({"replies":{"status":[34,255]}})");
  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", 180000);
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

}  // namespace
}  // namespace qv::test
