// The real setup program and the stand-in product: a quiet fresh install.
#include "install_scenario.h"

#include <ctime>

namespace qv::test {
namespace {

TEST(InstallScenario, QuietFreshInstall) {
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  expect_in_order(log,
                  {"  installing 1.3.1\n", "  driver carried Some(\"1.3.1.0\"), installed None, runs false\n",
                   "  installing the driver\n", "  registering and starting the service\n",
                   "  setting startup=tray for the user signed in\n", "  installed\n"});
  const LogOnFailure shown(log);

  const std::string folder = install_folder();
  for (const char* file : {"QuolixRamDisk.exe", "ramdisk-service.exe", "qramdisk.exe",
                           "QuolixRamDiskSetup.exe", "EULA.txt", "Policy\\QuolixRamDisk.admx"}) {
    EXPECT_TRUE(exists(join_path(folder, file))) << file;
  }
  EXPECT_FALSE(exists(join_path(folder, "Driver")));
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  EXPECT_EQ(product_devices(), 1);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.3.1");
  EXPECT_NE(machine_path().value_or("").find(folder), std::string::npos);
  EXPECT_TRUE(exists(join_path(known_folder_path(FOLDERID_CommonPrograms).value(), "Quolix RamDisk.lnk")));
  EXPECT_TRUE(exists(join_path(known_folder_path(FOLDERID_PublicDesktop).value(), "Quolix RamDisk.lnk")));
}

// The install folder and the service's data folder are there and not trusted (the shipped
// program trusts no owner Wine reports), and someone made every name they would be set aside
// under in the next ten minutes: the install sets them aside under other names all the same.
TEST(InstallScenario, AsideNamesMadeAheadDoNotBlockTheInstall) {
  write_service_scenario("{}");
  const auto now = static_cast<std::uint64_t>(std::time(nullptr));
  for (const std::string& path : {install_folder(), service_data_folder()}) {
    ASSERT_TRUE(::CreateDirectoryW(to_wide(path).c_str(), nullptr)) << path;
    for (std::uint64_t second = now - 1; second <= now + 600; ++second) {
      const std::string taken = path + " (set aside, " + std::to_string(second) + ")";
      ASSERT_TRUE(::CreateDirectoryW(to_wide(taken).c_str(), nullptr)) << taken;
    }
  }
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  const std::string aside = "moved it aside to " + install_folder() + " (set aside, ";
  const auto at = log.find(aside);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(log.substr(log.find_first_not_of("0123456789", at + aside.size()), 4), ", 2)");
  EXPECT_NE(log.find("moved it aside to " + service_data_folder() + " (set aside, "), std::string::npos);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.3.1");
}

}  // namespace
}  // namespace qv::test
