// The real setup program and the stand-in product: a failed fresh install is undone.
#include "install_scenario.h"

namespace qv::test {
namespace {

TEST(InstallScenario, ServiceProgramFailingUndoesTheFreshInstall) {
  const MachineRecord before = record_machine();
  const PrefixRecord prefix_before = record_prefix();
  write_service_scenario(R"({"install": "no room for the service"})");
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  expect_in_order(log, {"  installing the driver\n", "  registering and starting the service\n",
                        "  failed: registering the RamDisk service: no room for the service; undoing\n"});
  const LogOnFailure shown(log);
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(log.find("\ninstalled"), std::string::npos);
  EXPECT_EQ(record_machine(), before);
  EXPECT_EQ(changed_since(prefix_before), "");
}

// A folder where the Start-menu shortcut goes makes step 4 fail after the PATH went in.
TEST(InstallScenario, ShortcutFailingUndoesTheRegistrationsToo) {
  write_service_scenario("{}");
  const PrefixRecord prefix_before = record_prefix();
  const std::string in_the_way =
      join_path(known_folder_path(FOLDERID_CommonPrograms).value(), "Quolix RamDisk.lnk");
  ASSERT_TRUE(::CreateDirectoryW(to_wide(in_the_way).c_str(), nullptr));
  const MachineRecord before = record_machine();
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ::RemoveDirectoryW(to_wide(in_the_way).c_str());
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  registering and starting the service\n", "  failed: making the shortcut "});
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(record_machine(), before);
  EXPECT_EQ(changed_since(prefix_before), "");
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

// Folders the check refuses: the job fails before it writes anything.
TEST(InstallScenario, ARefusedFolderFailsBeforeAnythingIsWritten) {
  write_service_scenario("{}");
  const std::string program_data = known_folder_path(FOLDERID_ProgramData).value();
  const std::string semicolon = join_path(program_files_folder(), "a;b");
  ASSERT_TRUE(::CreateDirectoryW(to_wide(semicolon).c_str(), nullptr));
  const std::pair<std::string, std::string> cases[] = {
      {program_data, "it is, holds or lies inside the service's data folder"},
      {semicolon, "its path holds \";\", which separates the folders in the PATH"},
  };
  for (const auto& [folder, reason] : cases) {
    SCOPED_TRACE(folder);
    const PrefixRecord before = record_prefix();
    remove_log();
    const test::Run run =
        run_setup(L"--quiet --folder=\"" + to_wide(folder) + L"\"", test::SCENARIO_LIMIT_MS);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1603u);
    const std::string log = read_log();
    const LogOnFailure shown(log);
    expect_in_order(log, {"  failed: RamDisk cannot go in " + join_path(folder, "Quolix RamDisk") + ": " +
                          reason + "; undoing\n"});
    EXPECT_EQ(changed_since(before), "");
  }
  ::RemoveDirectoryW(to_wide(semicolon).c_str());
}

// Each folder typed is refused with its reason, the run ends with 1603 and the prefix is as it
// was. `folder` is the install folder the typed one makes.
void expect_refused(const std::string& typed, const std::string& folder, const std::string& reason) {
  SCOPED_TRACE(typed.substr(0, 80));
  const PrefixRecord before = record_prefix();
  remove_log();
  const test::Run run = run_setup(L"--quiet \"--folder=" + to_wide(typed) + L"\"", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log.substr(0, 2000) + "\n");
  expect_in_order(log, {"  installing 1.3.1\n",
                        "  failed: RamDisk cannot go in " + folder + ": " + reason + "; undoing\n"});
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(changed_since(before), "");
}

// A folder of 6,500 parts was walked by one call per part, which overflowed the stack; a folder
// whose files would not fit in the length Windows allows a path is refused as too long.
TEST(InstallScenario, AFolderTooLongIsRefusedBeforeAnythingIsWritten) {
  write_service_scenario("{}");
  const std::string too_long =
      "its path is too long: the paths of the files in it would pass the length Windows allows";
  std::string parts = "C:";
  for (int i = 0; i < 6500; ++i) parts += "\\a";
  expect_refused(parts, parts + "\\Quolix RamDisk", too_long);
  // The longest name the stand-in product installs, "Policy\\uk-UA\\QuolixRamDisk.adml", has 31
  // characters; with a separator and the removal's aside ending of up to 20 a folder of 207 fits.
  const std::string parent = "C:\\" + std::string(208 - 3 - 15, 'x');
  ASSERT_TRUE(::CreateDirectoryW(to_wide(parent).c_str(), nullptr));
  expect_refused(parent, parent + "\\Quolix RamDisk", too_long);
  ::RemoveDirectoryW(to_wide(parent).c_str());
}

// A folder made by a user under the drive's root (Wine names the Unix user as its owner): he
// could rename it while the service is stopped and put his own program where the service runs
// it as SYSTEM. Refused before anything is written; the default folder, under Program Files as
// Windows makes it, is not.
TEST(InstallScenario, AFolderAUserCanSwapIsRefusedBeforeAnythingIsWritten) {
  write_service_scenario("{}");
  ASSERT_TRUE(::CreateDirectoryW(L"C:\\Apps", nullptr));
  expect_refused(
      "C:\\Apps", "C:\\Apps\\Quolix RamDisk",
      "others than the administrators can rename, delete or change the access of a folder above it");
  ::RemoveDirectoryW(L"C:\\Apps");
}

// The service's path is registered as an expandable value and the removal of the setup's copy
// runs through cmd: a "%" would be read as a variable by both.
TEST(InstallScenario, AFolderWithAPercentIsRefusedBeforeAnythingIsWritten) {
  write_service_scenario("{}");
  const std::string percent = "its path holds \"%\", which Windows takes for part of an environment variable";
  for (const std::string parent : {"C:\\x%OS%y", "C:\\x%NOSUCHVAR%y"}) {
    ASSERT_TRUE(::CreateDirectoryW(to_wide(parent).c_str(), nullptr));
    expect_refused(parent, parent + "\\Quolix RamDisk", percent);
    ::RemoveDirectoryW(to_wide(parent).c_str());
  }
}

}  // namespace
}  // namespace qv::test
