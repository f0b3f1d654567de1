// The running driver reports RAM disks of its own, or a list that cannot be read, while the
// service reports none: replacing the driver now could lose disks, so the update stops after
// the service was stopped, and is undone.
#include "install_scenario.h"

namespace qv::test {
namespace {

TEST(DriverDisksScenario, DisksOnlyTheDriverKnowsStopTheUpdate) {
  write_service_scenario("{}");
  ASSERT_EQ(run_setup(L"--quiet", test::SCENARIO_LIMIT_MS).exit_code, 0u);
  ASSERT_TRUE(set_installed_driver_version("1.3.0.0"));
  const std::pair<DWORD, std::string> cases[] = {
      {1, "a RAM disk was made while installing; eject it and try again"},
      {2, "the running driver's list of RAM disks cannot be read; replacing the driver now could lose them"},
  };
  for (const auto& [mode, error] : cases) {
    SCOPED_TRACE(mode);
    set_driver_disks(mode);
    const PrefixRecord before = record_prefix();
    remove_log();
    const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
    ASSERT_FALSE(run.timed_out) << read_log();
    EXPECT_EQ(run.exit_code, 1603u);
    const std::string log = read_log();
    const LogOnFailure shown(log);
    expect_in_order(log, {"  driver carried Some(\"1.3.1.0\"), installed Some(\"1.3.0.0\"), runs true\n",
                          "  stopping the service\n", "  failed: " + error + "; undoing\n"});
    EXPECT_EQ(log.find("installing the driver"), std::string::npos);
    EXPECT_EQ(log.find("undoing: "), std::string::npos);
    EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
    EXPECT_EQ(changed_but_the_data_folder(before), "");
  }
  set_driver_disks(0);
}

}  // namespace
}  // namespace qv::test
