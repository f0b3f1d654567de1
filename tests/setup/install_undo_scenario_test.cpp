// The real setup program and the stand-in product: a failed fresh install is undone.
#include "install_scenario.h"

namespace qv::test {
namespace {

TEST(InstallScenario, ServiceProgramFailingUndoesTheFreshInstall) {
  const MachineRecord before = record_machine();
  write_service_scenario(R"({"install": "no room for the service"})");
  remove_log();
  const test::Run run = run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  expect_in_order(log, {"  installing the driver\n", "  registering and starting the service\n",
                        "  failed: registering the RamDisk service: no room for the service; undoing\n"});
  std::cout << log;
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(log.find("\ninstalled"), std::string::npos);
  EXPECT_EQ(record_machine(), before);
}

}  // namespace
}  // namespace qv::test
