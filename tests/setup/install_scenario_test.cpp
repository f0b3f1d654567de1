// The real setup program and the stand-in product: a quiet fresh install.
#include "install_scenario.h"

namespace qv::test {
namespace {

TEST(InstallScenario, QuietFreshInstall) {
  remove_log();
  const test::Run run = run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  expect_in_order(log,
                  {"  installing 1.3.1\n", "  driver carried Some(\"1.3.1.0\"), installed None, runs false\n",
                   "  installing the driver\n", "  registering and starting the service\n",
                   "  setting startup=tray for the user signed in\n", "  installed\n"});
  std::cout << log;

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

}  // namespace
}  // namespace qv::test
