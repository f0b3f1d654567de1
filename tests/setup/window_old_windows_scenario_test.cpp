// The real setup program started without --quiet on a Windows older than it needs, under Wine
// and Xvfb: it says so in a message box in the chosen language and ends with 1633 once the box
// is confirmed.
#include "setup/startup.h"
#include "window_scenario.h"

namespace qv::test {
namespace {

constexpr wchar_t VERSION_KEY[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// Sets the build number the setup reads, and puts the old one back.
class BuildNumber {
 public:
  explicit BuildNumber(const wchar_t* value) {
    wchar_t old[64] = {};
    DWORD size = sizeof old;
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, VERSION_KEY, L"CurrentBuildNumber", RRF_RT_REG_SZ, nullptr, old,
                       &size) == ERROR_SUCCESS)
      old_ = old;
    set(value);
  }
  ~BuildNumber() { set(old_.c_str()); }

 private:
  static void set(const wchar_t* value) {
    ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, VERSION_KEY, L"CurrentBuildNumber", REG_SZ, value,
                      static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
  }
  std::wstring old_ = L"19045";
};

// A message box of the process: a visible dialog-class window.
HWND message_box_of(DWORD process_id) { return visible_window_of(process_id, L"#32770"); }

std::string text_of(HWND hwnd) {
  wchar_t text[512] = {};
  ::GetWindowTextW(hwnd, text, 512);
  return from_wide(text);
}

TEST(OldWindows, TheWindowRunSaysSoInItsLanguageAndEnds1633) {
  remove_log();
  BuildNumber windows_7_sp1(L"7601");
  const SetupProcess setup = start_setup(L"--language=de");
  ASSERT_TRUE(setup.process);
  HWND box = nullptr;
  holds_within(
      [&] {
        box = message_box_of(setup.id);
        return box || wait_exit(setup, 0);
      },
      60s);
  ASSERT_TRUE(box) << "the run ended without a message box: " << wait_exit(setup, 0).value_or(0);
  EXPECT_EQ(text_of(box), "Quolix RamDisk");
  // The message box's text is its static control 0xFFFF.
  EXPECT_EQ(
      text_of(::GetDlgItem(box, 0xFFFF)),
      "Quolix RamDisk erfordert Windows 10 Version 1607 oder höher oder Windows Server 2016 oder höher.");
  EXPECT_FALSE(wait_exit(setup, 0)) << "the run ended before the box was confirmed";
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(wait_exit(setup, 60000), std::optional<std::uint32_t>(1633u));
  EXPECT_NE(read_log().find("  " + std::string(OLD_WINDOWS_ENGLISH) + "\n"), std::string::npos) << read_log();
  end_setup(setup);
}

}  // namespace
}  // namespace qv::test
