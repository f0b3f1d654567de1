// The real setup program's window over an installed stand-in product: an update started with
// --update that runs and ends by itself, and removals from --uninstall.
#include "window_scenario.h"

namespace qv::test {
namespace {

void install_quietly() {
  if (read_uninstall_value("DisplayVersion")) return;
  write_service_scenario("{}");
  const Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  ASSERT_EQ(run.exit_code, 0u) << read_log();
}

// Done pressed on the Done page: the exit code once the window has closed, none when it stays.
std::optional<std::uint32_t> press_done(const SetupProcess& setup, HWND hwnd) {
  click_last_bar_button(hwnd);
  const auto code = wait_exit(setup, 30000);
  end_setup(setup);
  return code;
}

void set_installed_version(const std::string& version) {
  auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
  ASSERT_TRUE(key);
  ASSERT_TRUE(set_registry_string(key->get(), "DisplayVersion", version));
}

constexpr char SILENT_STATUS[] = R"({"delays":{"status":3600000}})";
constexpr char NOT_ANSWERED[] = "the RamDisk service did not answer \"status\" within 60 s";

TEST(WindowUpdate, AnUpdateStartedWithUpdateRunsAndEndsByItself) {
  install_quietly();
  set_installed_version("1.2.0");  // as if an older version were installed
  remove_log();
  SetupProcess setup = start_setup(L"--update");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  const auto code = wait_exit(setup, test::SCENARIO_LIMIT_MS);
  end_setup(setup);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_TRUE(code) << "the update did not end by itself";
  EXPECT_EQ(*code, 0u);
  EXPECT_NE(log.find("  installed\n"), std::string::npos);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.3.1");
}

// The pre-check asks the service beside the window: one that holds its answer back neither
// keeps the window from showing nor lets the update start. While it is asked the page says so;
// once the client has given up, the update stays off with the reason on the page.
TEST(WindowUpdate, AServiceHoldingItsAnswerBackLeavesTheWindowGoing) {
  install_quietly();
  set_installed_version("1.2.0");
  write_service_scenario(SILENT_STATUS);
  remove_log();
  SetupProcess setup = start_setup(L"--update");
  HWND hwnd = wait_for_window(setup, 120s);
  ASSERT_NE(hwnd, nullptr) << read_log();
  // The first pages drawn say that the service is asked; its answer could come only after 60 s.
  EXPECT_TRUE(wait_for_page(setup, hwnd, "pages-start-update-asking-light-en", Telling::Whole, 30s));
  screenshot(hwnd, "window-update-asking-light-en");
  EXPECT_TRUE(wait_for_log(NOT_ANSWERED, 120s));
  EXPECT_TRUE(wait_for_page(setup, hwnd, "pages-start-update-silent-light-en", Telling::Bar, 60s));
  screenshot(hwnd, "window-update-silent-light-en");
  // Enter, then Alt+F4, taken in that order: a job started by Enter would hold the window on
  // its progress page, which does not close.
  press_key(hwnd, VK_RETURN);
  close_with_alt_f4(setup, hwnd);
  const LogOnFailure shown(read_log());
  EXPECT_EQ(read_log().find("installing 1.3.1"), std::string::npos);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.2.0");
}

// A service that answers after the window's quick wait: its button takes the focus as it comes
// on, and Enter starts the job, as with a service that answers at once.
TEST(WindowUpdate, ALateAnswerGivesTheFocusToTheButton) {
  struct Case {
    const wchar_t* arguments;
    const char* picture;  // the page once answered
  };
  const Case cases[] = {{L"", "pages-start-again-light-en"}, {L"--uninstall", "pages-removal-light-en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    install_quietly();
    set_installed_version("1.3.1");
    write_service_scenario(R"({"delays":{"status":10000}})");
    remove_log();
    SetupProcess setup = start_setup(c.arguments);
    HWND hwnd = wait_for_window(setup, 120s);
    ASSERT_NE(hwnd, nullptr) << read_log();
    const bool on = wait_for_page(setup, hwnd, c.picture, Telling::Bar, 120s);
    if (!on) screenshot(hwnd, std::string("late-answer-not-on-") + c.picture);
    ASSERT_TRUE(on) << read_log();
    press_key(hwnd, VK_RETURN);
    ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-done-light-en", Telling::Badge)) << read_log();
    const auto code = press_done(setup, hwnd);
    const LogOnFailure shown(read_log());
    ASSERT_TRUE(code) << "the window did not close";
    EXPECT_EQ(*code, 0u);
  }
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
    if (done_later) {
      EXPECT_FALSE(holds_within([&] { return !exists(aside); }, 6s));
    }
    const auto code = press_done(setup, hwnd);
    const LogOnFailure shown(read_log());
    ASSERT_TRUE(code) << "the window did not close";
    EXPECT_EQ(*code, 0u);
    EXPECT_TRUE(holds_within([&] { return !exists(aside) && !exists(install_folder()); }, 10s));
  }
}

// A service that never answers: after the limit the removal page says that it is stopped for
// the removal, Remove comes on with the focus, and the removal ends as the quiet one does.
TEST(WindowRemoval, PastASilentServiceTheRemovalStopsItAndEnds) {
  install_quietly();
  write_service_scenario(SILENT_STATUS);
  remove_log();
  SetupProcess setup = start_setup(L"--uninstall");
  HWND hwnd = wait_for_window(setup, 120s);
  ASSERT_NE(hwnd, nullptr) << read_log();
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-removal-silent-light-en", Telling::Bar, 180s)) << read_log();
  screenshot(hwnd, "window-removal-silent-light-en");
  press_key(hwnd, VK_RETURN);
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-done-light-en", Telling::Badge, 300s)) << read_log();
  const auto code = press_done(setup, hwnd);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 0u);
  expect_in_order(log, {"  uninstalling 1.3.1\n", NOT_ANSWERED, "  uninstalled\n"});
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

}  // namespace
}  // namespace qv::test
