// The real setup program's window under Wine and Xvfb, used from the keyboard alone: Escape on
// each page and during the job, and a whole install with Tab, Space and Enter.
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

// Escape is the window's close request: on the start, options and licence pages it ends the
// run with 1602, as closing the window does. The options page is four Tabs and Space away,
// past the appearance chooser, the licence button and the language field; the licence page two
// Tabs and Space.
TEST_F(WindowKeys, EscapeClosesTheWindowOnTheFirstPages) {
  struct Case {
    int tabs;  // then Space, when not 0
    const char* picture;
    Telling telling;
  };
  const Case cases[] = {{0, "pages-start-light-en", Telling::Whole},
                        {4, "pages-options-light-en", Telling::Whole},
                        {2, "pages-license-light-en", Telling::Header}};
  const MachineRecord before = record_machine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    SetupProcess setup = start_setup(L"");
    HWND hwnd = wait_for_window(setup);
    ASSERT_NE(hwnd, nullptr) << read_log();
    if (c.tabs) {
      press_keys(hwnd, VK_TAB, c.tabs);
      press_key(hwnd, VK_SPACE);
    }
    ASSERT_TRUE(wait_for_page(setup, hwnd, c.picture, c.telling, 60s));
    press_key(hwnd, VK_ESCAPE);
    const auto code = wait_exit(setup, 20000);
    end_setup(setup);
    ASSERT_TRUE(code) << "Escape did not close the window";
    EXPECT_EQ(*code, 1602u);
  }
  EXPECT_EQ(record_machine(), before);
}

// Escape on the done page ends the run with the done page's code, as closing the window does,
// and starts nothing: Done would open the app.
TEST_F(WindowKeys, EscapeOnTheDonePageStartsNoApp) {
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  press_key(hwnd, VK_RETURN);  // Install has the focus
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-done-light-en", Telling::Badge)) << read_log();
  const std::vector<std::string> starts = app_starts();
  const std::vector<std::uint32_t> running = app_processes();
  press_key(hwnd, VK_ESCAPE);
  const auto code = wait_exit(setup, 30000);
  end_setup(setup);
  ASSERT_TRUE(code) << "Escape did not close the window";
  EXPECT_EQ(*code, 0u);
  EXPECT_EQ(app_processes(), running);
  EXPECT_EQ(app_starts(), starts);
  EXPECT_EQ(read_log().find("starting the app"), std::string::npos) << read_log();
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
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-options-light-en", Telling::Whole, 60s));
  // Three Tabs reach "On the desktop" (past Change… and "In the Start menu"); Space turns it
  // off. Seven more reach Install (scope, PATH, the two start rows, language, Back).
  press_keys(hwnd, VK_TAB, 3);
  press_key(hwnd, VK_SPACE);
  // Taken once the row shows the keys' work, its focus ring and the switch off, as its picture does.
  const auto keys_picture = page_picture("window-options-keys-light-en");
  ASSERT_TRUE(keys_picture) << keys_picture.error().message;
  (void)picture_once(hwnd, [&](const toolkit::RgbaPicture& p) {
    return p.width == keys_picture->width && differing_pixels(p, *keys_picture, 0, 240, p.width, 34) == 0;
  });
  screenshot(hwnd, "window-options-keys-light-en");
  press_keys(hwnd, VK_TAB, 7);
  press_key(hwnd, VK_RETURN);
  ASSERT_TRUE(wait_for_log("installing 1.3.1", 60s)) << read_log();
  // Escape while the job runs: the window takes it before the job's end, the job goes on and
  // the window stays to show the done page.
  press_key(hwnd, VK_ESCAPE);
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-done-light-en", Telling::Badge))
      << "Escape closed the window during the job\n"
      << read_log();
  EXPECT_TRUE(::IsWindowVisible(hwnd));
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
