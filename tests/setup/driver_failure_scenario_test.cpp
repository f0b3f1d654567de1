// A setup program whose driver INF offers nothing for the product's device: installing the driver fails in
// step 2 and the fresh install is undone.
#include "install_scenario.h"

namespace qv::test {
namespace {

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

}  // namespace
}  // namespace qv::test
