// Setup programs whose driver part is damaged: the driver step fails in step 2 and the fresh
// install is undone.
#include "install_scenario.h"

namespace qv::test {
namespace {

// The driver INF offers nothing for the product's device.
TEST(InstallScenario, DriverFailingUndoesTheFreshInstall) {
  write_service_scenario("{}");
  const PrefixRecord before = record_prefix();
  remove_log();
  const test::Run run = run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  installing the driver\n", "  failed: installing the driver: "});
  EXPECT_EQ(log.find("registering and starting the service"), std::string::npos);
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(changed_since(before), "");
}

// A driver file that cannot be written after the first ones were: the half-written
// "Driver Install" goes with the rest.
TEST(InstallScenario, DriverFilesFailingHalfWayUndoesTheFreshInstall) {
  write_service_scenario("{}");
  const PrefixRecord before = record_prefix();
  remove_log();
  const test::Run run =
      run_program(program_from_environment("QV_UNWRITABLE_DRIVER_SETUP_EXE"), L"--quiet", 180000);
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

}  // namespace
}  // namespace qv::test
