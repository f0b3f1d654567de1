// The real setup program's window under Wine and Xvfb, used from the keyboard alone: Escape on
// the start page and during the job, and a whole install with Tab, Space and Enter.
#include "window_scenario.h"

namespace qv::test {
namespace {

class WindowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    remove_log();
    write_service_scenario("{}");
  }
};

TEST_F(WindowKeys, EscapeOnTheStartPageGives1602) {
  const MachineRecord before = record_machine();
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  press_key(hwnd, VK_ESCAPE);
  const auto code = wait_exit(setup, 20000);
  end_setup(setup);
  ASSERT_TRUE(code) << "Escape did not close the window";
  EXPECT_EQ(*code, 1602u);
  EXPECT_EQ(record_machine(), before);
}

// Leaves the product installed: the last test of this program.
TEST_F(WindowKeys, AnInstallWithTabSpaceAndEnterOnly) {
  ASSERT_FALSE(read_uninstall_value("DisplayVersion")) << "installed already";
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  // The focus starts on Install. Four Tabs go round to Options… (past the appearance chooser,
  // the licence button and the language field); Space opens the options page, whose Install
  // takes the focus.
  press_keys(hwnd, VK_TAB, 4);
  press_key(hwnd, VK_SPACE);
  // Three Tabs reach "On the desktop" (past Change… and "In the Start menu"); Space turns it
  // off. Seven more reach Install (scope, PATH, the two start rows, language, Back).
  press_keys(hwnd, VK_TAB, 3);
  press_key(hwnd, VK_SPACE);
  screenshot(hwnd, "window-options-keys-light-en");
  press_keys(hwnd, VK_TAB, 7);
  press_key(hwnd, VK_RETURN);
  ASSERT_TRUE(wait_for_log("installing 1.3.1", 60s)) << read_log();
  // Escape while the job runs: the job goes on and the window stays.
  press_key(hwnd, VK_ESCAPE);
  EXPECT_FALSE(wait_exit(setup, 1000)) << "Escape closed the window during the job";
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  ASSERT_TRUE(wait_for_log("  installed\n")) << read_log();
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(wait_exit(setup, 0));  // the done page waits for the user
  press_key(hwnd, VK_RETURN);         // Done has the focus
  const auto code = wait_exit(setup, 30000);
  end_setup(setup);
  ASSERT_TRUE(code) << "Enter on the done page did not close the window";
  EXPECT_EQ(*code, 0u);
  const std::string log = read_log();
  EXPECT_EQ(log.find("failed"), std::string::npos) << log;
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.3.1");
  EXPECT_TRUE(exists(join_path(known_folder_path(FOLDERID_CommonPrograms).value(), "Quolix RamDisk.lnk")));
  EXPECT_FALSE(exists(join_path(known_folder_path(FOLDERID_PublicDesktop).value(), "Quolix RamDisk.lnk")));
}

}  // namespace
}  // namespace qv::test
