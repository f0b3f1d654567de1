// The real setup program's window under Wine and Xvfb with the stand-in product: a fresh
// install from the start page to the done page, a failed one, and the closes.
#include "window_scenario.h"

namespace qv::test {
namespace {

class WindowInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    remove_log();
    write_service_scenario("{}");
  }
};

TEST_F(WindowInstall, ClosingOnTheStartPageGives1602) {
  const MachineRecord before = record_machine();
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  expect_centred(hwnd);
  expect_shows_its_picture(hwnd, "pages-start-light-en");
  screenshot(hwnd, "window-start-light-en");
  press_alt_f4(hwnd);
  const auto code = wait_exit(setup, 20000);
  end_setup(setup);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 1602u);
  EXPECT_EQ(record_machine(), before);
}

TEST_F(WindowInstall, TheCommandLinesLanguageAndAppearanceShow) {
  struct Case {
    const wchar_t* arguments;
    const char* picture;  // its header: the heading in the language, the appearance's colours
    const char* screenshot;
  };
  const Case cases[] = {
      {L"--language=de --appearance=dark", "pages-start-dark-de", "window-start-dark-de"},
      {L"--language=ja --appearance=light", "pages-start-light-ja", "window-start-light-ja"},
      {L"--language=ja --appearance=dark", "pages-start-dark-ja", "window-start-dark-ja"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenshot);
    SetupProcess setup = start_setup(c.arguments);
    HWND hwnd = wait_for_window(setup);
    ASSERT_NE(hwnd, nullptr) << read_log();
    EXPECT_TRUE(wait_for_page(setup, hwnd, c.picture, Telling::Header, 60s)) << read_log();
    screenshot(hwnd, c.screenshot);
    press_alt_f4(hwnd);
    const auto code = wait_exit(setup, 20000);
    end_setup(setup);
    ASSERT_TRUE(code) << "the window did not close";
    EXPECT_EQ(*code, 1602u);
  }
}

// Windows' text size setting makes the window larger through the toolkit's scale factor.
TEST_F(WindowInstall, TheTextScaleSettingScalesTheWindow) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Accessibility", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD percent = 150;
  ::RegSetValueExW(key, L"TextScaleFactor", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&percent),
                   sizeof percent);
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ::RegDeleteValueW(key, L"TextScaleFactor");
  ::RegCloseKey(key);
  ASSERT_NE(hwnd, nullptr) << read_log();
  RECT client{};
  ::GetClientRect(hwnd, &client);
  const float monitor_scale = scale_of(hwnd);
  EXPECT_EQ(client.right, static_cast<LONG>(560 * 1.5f * monitor_scale));
  expect_centred(hwnd);
  if (monitor_scale == 1) expect_as_tall_as_its_picture(hwnd, "pages-start-light-en@1.5x");
  screenshot(hwnd, "window-start-light-en@1.5x");
  press_alt_f4(hwnd);
  const auto code = wait_exit(setup, 20000);
  end_setup(setup);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 1602u);
}

// A folder longer than the start page's row, in English and German at scale 1 and 1.5: the
// row wraps inside the page as in the page picture (the window as tall as it, with no scroll bar
// above the button bar), and nothing reaches into the page's right inset. Shown by the setup that
// trusts the prefix user: Wine names that user as the owner of C:\Tools, below which the shipped
// program refuses to install, as Windows' administrators' own folder would not be refused.
TEST_F(WindowInstall, ALongFolderWrapsInsideThePage) {
  const std::string folder =
      "C:\\Tools\\VeryLongFolderNameForTestingTheEllipsis\\AnotherQuiteLongSubfolderName\\AndOneMore";
  for (std::size_t end = folder.find('\\', 3);; end = folder.find('\\', end + 1)) {
    ::CreateDirectoryW(to_wide(folder.substr(0, end)).c_str(), nullptr);
    if (end == std::string::npos) break;
  }
  struct Case {
    const wchar_t* language;
    const wchar_t* scale;  // the toolkit's scale factor, or none
    const char* picture;
  };
  const Case cases[] = {{L"en", nullptr, "pages-start-long-folder-light-en"},
                        {L"de", nullptr, "pages-start-long-folder-light-de"},
                        {L"en", L"1.5", "pages-start-long-folder-light-en@1.5x"},
                        {L"de", L"1.5", "pages-start-long-folder-light-de@1.5x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    ::SetEnvironmentVariableW(L"RAMDISK_SCALE_FACTOR", c.scale);
    SetupProcess setup =
        start_setup(L"--language=" + std::wstring(c.language) + L" \"--folder=" + to_wide(folder) + L"\"",
                    trusting_setup_exe());
    ::SetEnvironmentVariableW(L"RAMDISK_SCALE_FACTOR", nullptr);
    HWND hwnd = wait_for_window(setup);
    ASSERT_NE(hwnd, nullptr) << read_log();
    const float scale = c.scale ? 1.5f : 1.0f;
    if (scale_of(hwnd) == 1) {
      if (!c.scale) {
        expect_shows_its_picture(hwnd, c.picture);
      } else {
        expect_as_tall_as_its_picture(hwnd, c.picture);
      }
      EXPECT_TRUE(right_inset_is_blank(toolkit::straight_rgba(capture(hwnd)), scale));
    }
    if (!c.scale && std::wstring(c.language) == L"en") screenshot(hwnd, "window-start-long-folder-light-en");
    press_alt_f4(hwnd);
    const auto code = wait_exit(setup, 20000);
    end_setup(setup);
    ASSERT_TRUE(code) << "the window did not close";
    EXPECT_EQ(*code, 1602u);
  }
}

TEST_F(WindowInstall, AFailedInstallShowsTheFailurePageAndGives1603) {
  write_service_scenario(R"({"install": "no room for the service"})");
  const MachineRecord before = record_machine();
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  click_last_bar_button(hwnd);
  ASSERT_TRUE(wait_for_log("failed: registering the RamDisk service: no room for the service; undoing"))
      << read_log();
  // The failure page comes once the undo has run.
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-failed-light-en", Telling::Badge)) << read_log();
  screenshot(hwnd, "window-failed-light-en");
  EXPECT_FALSE(wait_exit(setup, 0));  // the failure page waits for the user
  click_last_bar_button(hwnd);        // Close
  const auto code = wait_exit(setup, 20000);
  end_setup(setup);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 1603u);
  EXPECT_EQ(read_log().find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(record_machine(), before);
}

// Leaves the product installed: the last test of this program.
TEST_F(WindowInstall, AFreshInstallGoesFromStartThroughProgressToDone) {
  ASSERT_FALSE(read_uninstall_value("DisplayVersion")) << "installed already";
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  click_last_bar_button(hwnd);  // Install
  ASSERT_TRUE(wait_for_log("installing 1.3.1")) << read_log();
  // Neither the caption's close button nor Alt+F4 closes the window while the job runs: the
  // window takes them before the job's end, and goes on to the done page.
  click_caption_close(hwnd);
  press_alt_f4(hwnd);
  ASSERT_TRUE(wait_for_page(setup, hwnd, "pages-done-light-en", Telling::Badge)) << "closed during the job\n"
                                                                                 << read_log();
  EXPECT_TRUE(::IsWindowVisible(hwnd));
  screenshot(hwnd, "window-done-light-en");
  EXPECT_FALSE(wait_exit(setup, 0));  // the done page waits for the user
  click_last_bar_button(hwnd);        // Done
  const auto code = wait_exit(setup, 30000);
  end_setup(setup);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  // The machine as a quiet install leaves it.
  const MachineRecord after = record_machine();
  EXPECT_TRUE(after.folder);
  EXPECT_TRUE(after.service);
  EXPECT_TRUE(after.entry);
  EXPECT_EQ(after.devices, 1);
  EXPECT_EQ(read_uninstall_value("DisplayVersion"), "1.3.1");
  EXPECT_TRUE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
}

}  // namespace
}  // namespace qv::test
