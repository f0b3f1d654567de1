// The real setup program against a stand-in service that is slow to answer, or never answers:
// no job waits for it longer than the client's limit, a forced eject is given the time its disk
// needs to be saved, and a removal that cannot ask the service keeps the disks the driver holds.
#include <chrono>
#include <gmock/gmock.h>

#include "uninstall_scenario.h"

namespace qv::test {
namespace {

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

// A RAM disk as the service lists it.
std::string disk_json(const std::string& id, const std::string& name, std::uint64_t size) {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","size":)" + std::to_string(size) +
         R"(,"fileSystem":"ntfs","encrypted":false,"access":"all","mountPoints":[],"held":)" +
         std::to_string(size) + R"(,"bytesRead":0,"bytesWritten":0})";
}

// The removal's own copy removes itself after it has ended; a removal from elsewhere follows.
test::Run remove_quietly_within(DWORD limit) {
  remove_log();
  return exists(installed_setup()) ? run_program(installed_setup(), L"--uninstall --quiet", limit)
                                   : run_setup(L"--uninstall --quiet", limit);
}

void remove_within(DWORD limit, bool service_silent) {
  const test::Run run = remove_quietly_within(limit);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(last_line(log).ends_with("  uninstalled")) << last_line(log);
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
  remove_within(test::SCENARIO_LIMIT_MS, false);
}

// The driver still holds a disk that the silent service could not be asked to save: the removal
// stops before the service, the driver or the entry goes.
TEST(SilentService, ARemovalKeepsTheProductWhileTheDriverHoldsADisk) {
  install_quietly();
  set_driver_disks(1);
  write_service_scenario(R"({"delays":{"status":70000}})");
  const MachineRecord before = record_machine();
  const test::Run run = remove_quietly_within(EIGHT_MINUTES);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  expect_in_order(log, {"  uninstalling 1.3.1\n", NOT_ANSWERED,
                        "  failed: the RamDisk service did not answer, and a RAM disk is still there; eject "
                        "it and uninstall again\n"});
  EXPECT_EQ(record_machine(), before);
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  set_driver_disks(0);
}

// Saving a 1 GiB disk takes the service 75 s, longer than any other request may take.
TEST(SilentService, AForcedEjectIsGivenTheTimeItsDiskTakesToSave) {
  install_quietly();
  write_service_scenario(R"({"disks":[)" + disk_json("A1", "Scratch", 1073741824) +
                         R"(],"delays":{"eject":75000}})");
  const test::Run run = remove_quietly_within(EIGHT_MINUTES);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  expect_in_order(
      log, {"  ejecting Scratch\n", "  waiting up to 114 s for the service to save and eject Scratch\n",
            "  uninstalled\n"});
  EXPECT_EQ(log.find("did not answer"), std::string::npos);
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

// The first eject left unanswered ends the removal: the disks after it are not asked for, each
// of which would wait out a limit of its own.
TEST(SilentService, AnUnansweredEjectEndsTheRemovalAtTheFirstDisk) {
  install_quietly();
  write_service_scenario(R"({"disks":[)" + disk_json("A1", "Alpha", 1048576) + "," +
                         disk_json("B2", "Beta", 1048576) + "," + disk_json("C3", "Gamma", 1048576) +
                         R"(],"delays":{"eject":3600000}})");
  const auto start = std::chrono::steady_clock::now();
  const test::Run run = remove_quietly_within(EIGHT_MINUTES);
  const auto took = std::chrono::steady_clock::now() - start;
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  expect_in_order(log, {"  ejecting Alpha\n", "  the RamDisk service did not answer \"eject\" within 61 s\n",
                        "  failed: ejecting Alpha: talking to the service: no answer within 61 s\n"});
  EXPECT_EQ(log.find("ejecting Beta"), std::string::npos);
  // One limit of 61 s, not three (183 s).
  EXPECT_LT(took, std::chrono::seconds(150));
  EXPECT_TRUE(read_uninstall_value("DisplayVersion"));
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
