// Setup programs whose driver part is damaged: the driver step fails in step 2 and the install
// or update is undone.
#include "install_scenario.h"

namespace qv::test {
namespace {

// Runs the setup whose driver INF offers nothing for the product's device: the driver step
// fails and the machine is left as it was.
void expect_the_failed_driver_undone(const PrefixRecord& before) {
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  installing the driver\n", "  failed: installing the driver: "});
  EXPECT_EQ(log.find("registering and starting the service"), std::string::npos);
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  // The device's own keys and its driver's are compared here too.
  EXPECT_EQ(changed_since(before), "");
}

TEST(InstallScenario, DriverFailingUndoesTheFreshInstall) {
  write_service_scenario("{}");
  expect_the_failed_driver_undone(record_prefix());
}

// A driver file that cannot be written after the first ones were: the half-written
// "Driver Install" goes with the rest.
TEST(InstallScenario, DriverFilesFailingHalfWayUndoesTheFreshInstall) {
  write_service_scenario("{}");
  const PrefixRecord before = record_prefix();
  remove_log();
  const test::Run run = run_program(program_from_environment("QV_UNWRITABLE_DRIVER_SETUP_EXE"), L"--quiet",
                                    test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  const std::string driver_install = join_path(service_data_folder(), "Driver Install");
  expect_in_order(log, {"  failed: writing the driver to " + driver_install + ": "});
  EXPECT_EQ(log.find("installing the driver\n"), std::string::npos);
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(changed_since(before), "");
}

// What an earlier install left: its adapter, whose driver key holds no "DriverVersion" (as Wine
// leaves every one) and no longer names an INF, and its package copy in the INF folder (Wine
// keeps none of its own, so the test puts one there as Windows keeps it). The driver install
// fails; its undo takes away only what it added.
TEST(InstallScenario, DriverFailingOnAnUpdateLeavesTheDriverOfBefore) {
  write_service_scenario("{}");
  remove_log();
  const test::Run first =
      run_program(program_from_environment("QV_SHIPPED_SETUP_EXE"), L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(first.timed_out);
  ASSERT_EQ(first.exit_code, 0u) << read_log();
  ASSERT_EQ(product_devices(), 1);
  // Its driver lost: the driver key no longer names an INF.
  ASSERT_TRUE(
      change_driver_key([](HKEY key) { return ::RegDeleteValueW(key, L"InfPath") == ERROR_SUCCESS; }));
  const std::string inf_folder = join_path(windows_folder(), "INF");
  if (driver_package_copies() == 0) {
    ASSERT_TRUE(::CopyFileW(to_wide(join_path(inf_folder, "qvramdisk.inf")).c_str(),
                            to_wide(join_path(inf_folder, "oem41.inf")).c_str(), TRUE));
  }
  ASSERT_EQ(driver_package_copies(), 1);
  expect_the_failed_driver_undone(record_prefix());
  EXPECT_EQ(product_devices(), 1);
  EXPECT_EQ(driver_package_copies(), 1);
}

}  // namespace
}  // namespace qv::test
