// The scenario runner on the real setup program held past the run's limit by a stand-in service
// that takes the update's "status" request and answers it an hour later: what the runner shows
// of a run that hangs.
#include <gmock/gmock.h>

#include "uninstall_scenario.h"

namespace qv::test {
namespace {

using ::testing::HasSubstr;

// The heads of the debugger's blocks, "Backtracing for thread {} in process {} ({program}):",
// whose program's path holds the name.
int stacks_of(const std::string& shown, const std::string& name) {
  int found = 0;
  for (std::size_t at = shown.find("Backtracing for thread"); at != std::string::npos;
       at = shown.find("Backtracing for thread", at + 1)) {
    if (shown.substr(at, shown.find('\n', at) - at).find(name) != std::string::npos) ++found;
  }
  return found;
}

TEST(SetupRunner, AnUpdatePastItsLimitShowsTheSetupLogAndTheStacksOfTheSetupAndTheService) {
  install_quietly();
  write_service_scenario(R"({"delays":{"status":3600000}})");
  remove_log();
  // Well inside the setup's own minute for the answer.
  ::testing::internal::CaptureStdout();
  const test::Run run = run_setup(L"--quiet", 30000);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  write_service_scenario("{}");
  EXPECT_TRUE(run.timed_out);
  // The process was ended at the limit: its log is what it had written by then.
  const std::string log = read_log();
  EXPECT_FALSE(log.empty());
  EXPECT_THAT(shown, HasSubstr("the setup log at the limit:\n" + log + "(end of the setup log)\n"));
  EXPECT_GE(stacks_of(shown, "QuolixRamDiskSetup.exe"), 1);
  EXPECT_GE(stacks_of(shown, "ramdisk-service.exe"), 1);
  std::cout << shown;
}

}  // namespace
}  // namespace qv::test
