// The real setup program and the stand-in app: a removal while the app runs.
#include "setup/app_settings.h"
#include "uninstall_scenario.h"

namespace qv::test {
namespace {

const std::string ONE_REDIRECT =
    R"({"redirects":[{"diskId":"A1","target":{"kind":"known","value":"npm"},"root":"R:\\","onDisk":"R:\\npm"}]})";

TEST(UninstallAppScenario, TheRunningAppPutsTheFoldersBackAndQuits) {
  install_quietly();
  write_service_scenario("{}");
  write_app_scenario("{}");
  write_user_app_file("Folder Redirects.json", ONE_REDIRECT);
  UniqueHandle app = start_installed_app();
  ASSERT_TRUE(app);
  // The removal starts only once the app listens, so that a missed signal cannot be put down to an
  // app still starting.
  ASSERT_TRUE(app_listens(app.get()));

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  // The setup logs these words when it has to end the app itself, so their absence shows that the
  // app quit when asked.
  EXPECT_EQ(log.find("did not quit"), std::string::npos);
  expect_in_order(log, {"  uninstalling 1.3.1\n", "  uninstalled\n"});
  // A wait of 0 ms only looks: the app must have ended before the setup returned. The exit code
  // below is final only after that.
  ASSERT_EQ(::WaitForSingleObject(app.get(), 0), WAIT_OBJECT_0) << "the app still runs";
  DWORD code = 0;
  ASSERT_TRUE(::GetExitCodeProcess(app.get(), &code));
  EXPECT_EQ(code, 21060u);
  const auto redirects = read_redirects(read_text(join_path(user_app_folder(), "Folder Redirects.json")));
  ASSERT_TRUE(redirects) << redirects.error().message;
  // The file began with one redirect, so an empty list means that it was undone.
  EXPECT_TRUE(redirects->redirects.empty());
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

// It is ended after 30 seconds, and nothing of the product is removed.
TEST(UninstallAppScenario, AnAppThatDoesNotAnswerStopsTheRemoval) {
  install_quietly();
  write_service_scenario("{}");
  write_app_scenario(R"({"ignore_signals": true})");
  UniqueHandle app = start_installed_app();
  ASSERT_TRUE(app);
  ASSERT_TRUE(app_listens(app.get()));

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  // Put back before the first ASSERT, which leaves the test at once on failure and would keep the
  // app deaf for later tests.
  write_app_scenario("{}");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  // The open handle keeps the ended process's id readable, so the log line can be matched exactly.
  expect_in_order(
      log, {"  uninstalling 1.3.1\n",
            "  the app (process " + std::to_string(::GetProcessId(app.get())) + ") did not quit; ending it\n",
            "  failed: some folders moved onto RAM disks could not be put back; put them back in the app, "
            "then uninstall again\n"});
  EXPECT_EQ(::WaitForSingleObject(app.get(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.3.1");
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  EXPECT_TRUE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
}

}  // namespace
}  // namespace qv::test
