// The real setup program's window over an installed stand-in product: an update started with
// --update that runs and ends by itself, and removals from --uninstall.
#include "window_scenario.h"

namespace qv::test {
namespace {

void install_quietly() {
  if (read_uninstall_value("DisplayVersion")) return;
  write_service_scenario("{}");
  const Run run = run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  ASSERT_EQ(run.exit_code, 0u) << read_log();
}

TEST(WindowUpdate, AnUpdateStartedWithUpdateRunsAndEndsByItself) {
  install_quietly();
  {
    // As if an older version were installed.
    auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "DisplayVersion", "1.2.0"));
  }
  remove_log();
  SetupProcess setup = start_setup(L"--update");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  const auto code = wait_exit(setup, 180000);
  end_setup(setup);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_TRUE(code) << "the update did not end by itself";
  EXPECT_EQ(*code, 0u);
  EXPECT_NE(log.find("  installed\n"), std::string::npos);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.3.1");
}

// The pre-check asks the service beside the window: one that holds its answer back neither
// keeps the window from showing nor lets the update start before the question has ended.
TEST(WindowUpdate, AServiceHoldingItsAnswerBackLeavesTheWindowGoing) {
  install_quietly();
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "DisplayVersion", "1.2.0"));
  }
  write_service_scenario(R"({"delays":{"status":3600000}})");
  remove_log();
  SetupProcess setup = start_setup(L"--update");
  HWND hwnd = wait_for_window(setup, 120s);
  // What the log holds as the window shows: the question is still open, nothing has started.
  const std::string log_at_show = read_log();
  const bool gave_up = wait_for_log("the RamDisk service did not answer \"status\" within 60 s", 120s);
  const bool started = wait_for_log("installing 1.3.1", 60s);
  const bool failed = wait_for_log("failed: asking the RamDisk service for the RAM disks: ", 120s);
  end_setup(setup);
  const LogOnFailure shown(read_log());
  EXPECT_NE(hwnd, nullptr);
  EXPECT_EQ(log_at_show.find("did not answer"), std::string::npos) << log_at_show;
  EXPECT_EQ(log_at_show.find("installing"), std::string::npos) << log_at_show;
  EXPECT_TRUE(gave_up);
  EXPECT_TRUE(started);
  EXPECT_TRUE(failed);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.2.0");
}

// Done pressed on the Done page: the exit code once the window has closed, none when it stays.
std::optional<std::uint32_t> press_done(const SetupProcess& setup, HWND hwnd) {
  click_last_bar_button(hwnd);
  const auto code = wait_exit(setup, 30000);
  end_setup(setup);
  return code;
}

TEST(WindowRemoval, ARemovalFromUninstallGoesToDone) {
  install_quietly();
  remove_log();
  SetupProcess setup = start_setup(L"--uninstall");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  screenshot(hwnd, "window-removal-light-en");
  click_last_bar_button(hwnd);  // Remove
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-done-light-en", Telling::Badge)) << read_log();
  screenshot(hwnd, "window-removed-light-en");
  const auto code = press_done(setup, hwnd);
  const LogOnFailure shown(read_log());
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 0u);
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
  EXPECT_FALSE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
}

// The service leaves the window's question and the removal's unanswered, and the driver holds a
// disk by the time Remove is pressed: the removal fails, and the product stays to keep the disk.
TEST(WindowRemoval, ARemovalPastASilentServiceKeepsTheDiskTheDriverHolds) {
  // Nothing here depends on whom the setup trusts with the folders.
  if (trusting_setup()) GTEST_SKIP();
  install_quietly();
  write_service_scenario(R"({"delays":{"status":70000}})");
  const MachineRecord before = record_machine();
  remove_log();
  SetupProcess setup = start_setup(L"--uninstall");
  HWND hwnd = wait_for_window(setup, 120s);
  ASSERT_NE(hwnd, nullptr) << read_log();
  ASSERT_TRUE(wait_for_log("the RamDisk service did not answer \"status\" within 60 s", 120s)) << read_log();
  set_driver_disks(1);
  click_last_bar_button(hwnd);  // Remove
  const bool failed = wait_for_log(
      "failed: the RamDisk service did not answer, and a RAM disk is still there; eject it and uninstall "
      "again",
      180s);
  const bool failure_page = failed && wait_for_page(setup, hwnd, "pages-failed-light-en", Telling::Badge);
  if (failure_page) click_last_bar_button(hwnd);  // Close
  const auto code = wait_exit(setup, failure_page ? 20000 : 0);
  end_setup(setup);
  set_driver_disks(0);
  const LogOnFailure shown(read_log());
  EXPECT_TRUE(failed);
  EXPECT_TRUE(failure_page);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 1603u);
  EXPECT_EQ(record_machine(), before);
}

// Run from its copy in the install folder, as the Programs and Features entry runs it: the copy,
// set aside under its ".removing" name, and the folder go within seconds of the window closing,
// whether Done is pressed at once or the Done page stays open past the deleting command's pause.
TEST(WindowRemoval, TheInstalledCopyAndItsFolderGoOnceTheWindowCloses) {
  for (const bool done_later : {false, true}) {
    SCOPED_TRACE(done_later ? "Done pressed later" : "Done pressed at once");
    install_quietly();
    const std::string copy = join_path(install_folder(), "QuolixRamDiskSetup.exe");
    ASSERT_TRUE(exists(copy));
    remove_log();
    SetupProcess setup = start_setup(L"--uninstall", to_wide(copy));
    HWND hwnd = wait_for_window(setup);
    ASSERT_NE(hwnd, nullptr) << read_log();
    click_last_bar_button(hwnd);  // Remove
    ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-done-light-en", Telling::Badge)) << read_log();
    const std::string aside = copy + "." + std::to_string(setup.id) + ".removing";
    EXPECT_TRUE(exists(aside));
    // While the window runs its program stays, however long the page is left open.
    if (done_later) EXPECT_FALSE(holds_within([&] { return !exists(aside); }, 6s));
    const auto code = press_done(setup, hwnd);
    const LogOnFailure shown(read_log());
    ASSERT_TRUE(code) << "the window did not close";
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(holds_within([&] { return !exists(aside) && !exists(install_folder()); }, 10s));
  }
}

}  // namespace
}  // namespace qv::test
