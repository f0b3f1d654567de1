// The real setup program against a stand-in service that takes the "status" request and does
// not answer it for an hour: no job waits for it longer than the client's limit.
#include <gmock/gmock.h>

#include "uninstall_scenario.h"

namespace qv::test {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;

constexpr char SILENT_STATUS[] = R"({"delays":{"status":3600000}})";
constexpr char NOT_ANSWERED[] = "  the RamDisk service did not answer \"status\" within 60 s\n";
// The pre-check and the job each wait for their answer; the rest is the job itself.
constexpr DWORD EIGHT_MINUTES = 8 * 60 * 1000;

std::string last_line(std::string log) {
  while (log.ends_with('\n')) log.pop_back();
  const std::size_t start = log.rfind('\n');
  return start == std::string::npos ? log : log.substr(start + 1);
}

bool ends_a_removal(const std::string& line) {
  return line.ends_with("  uninstalled") || line.find("  failed: ") != std::string::npos;
}

// The removal's own copy removes itself after it has ended; a removal from elsewhere follows.
void remove_within(DWORD limit, bool service_silent) {
  remove_log();
  const test::Run run = exists(installed_setup())
                            ? run_program(installed_setup(), L"--uninstall --quiet", limit)
                            : run_setup(L"--uninstall --quiet", limit);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_FALSE(run.timed_out);
  EXPECT_THAT(run.exit_code, AnyOf(0u, 3010u, 1603u));
  EXPECT_TRUE(ends_a_removal(last_line(log))) << last_line(log);
  if (service_silent) {
    EXPECT_THAT(log, HasSubstr(NOT_ANSWERED));
    expect_in_order(log, {"  uninstalling 1.3.1\n", NOT_ANSWERED, "  uninstalled\n"});
  } else {
    EXPECT_EQ(log.find("did not answer"), std::string::npos);
  }
  EXPECT_FALSE(service_exists());
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

TEST(SilentService, ARemovalStopsItThroughTheServiceManagerAndRemovesTheProduct) {
  install_quietly();
  write_service_scenario(SILENT_STATUS);
  remove_within(EIGHT_MINUTES, true);
  // Nothing of the first service holds the next run up.
  install_quietly();
  write_service_scenario("{}");
  remove_within(180000, false);
}

TEST(SilentService, AnUpdateEndsWithItsErrorAndChangesNothing) {
  install_quietly();
  const PrefixRecord before = record_prefix();
  write_service_scenario(SILENT_STATUS);
  remove_log();
  const test::Run run = run_setup(L"--quiet", EIGHT_MINUTES);
  const std::string log = read_log();
  {
    const LogOnFailure shown(log);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1603u);
    expect_in_order(log,
                    {"  installing 1.3.1\n", NOT_ANSWERED,
                     "  failed: asking the RamDisk service for the RAM disks: talking to the service: no "
                     "answer within 60 s; undoing\n"});
    EXPECT_EQ(changed_since(before), "");
    EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  }
  // The service still holds its answer back; the product can be removed all the same.
  remove_within(EIGHT_MINUTES, true);
}

}  // namespace
}  // namespace qv::test
