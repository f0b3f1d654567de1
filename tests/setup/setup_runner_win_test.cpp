// The runner of the scenario tests: a run past its limit shows where its threads wait.
#include <gmock/gmock.h>

#include "setup_runner.h"

namespace qv::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::wstring ping() { return L"C:\\windows\\system32\\ping.exe"; }

TEST(RunProgram, ARunPastItsLimitShowsWhereItsThreadsWait) {
  ::testing::internal::CaptureStdout();
  const test::Run run = run_program(ping(), L"-n 600 127.0.0.1", 1000);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(run.timed_out);
  EXPECT_THAT(shown, HasSubstr("the run passed its limit of 1000 ms; where its threads wait:\n"));
  EXPECT_THAT(shown, HasSubstr("Backtracing for thread"));
  EXPECT_THAT(shown, HasSubstr("ping.exe"));
  // Only the run's own threads: no other program of the prefix.
  EXPECT_THAT(shown, Not(HasSubstr("services.exe")));
}

TEST(RunProgram, ARunWithinItsLimitShowsNothing) {
  ::testing::internal::CaptureStdout();
  const test::Run run = run_program(ping(), L"-n 1 127.0.0.1", 60000);
  const std::string shown = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(run.timed_out);
  // What the program itself prints comes through; nothing of the runner's.
  EXPECT_THAT(shown, Not(HasSubstr("passed its limit")));
  EXPECT_THAT(shown, Not(HasSubstr("Backtracing")));
}

}  // namespace
}  // namespace qv::test
