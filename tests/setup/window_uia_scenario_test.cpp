// The real setup program's window read through UI Automation from this process (another
// process than the window's) under Wine and Xvfb: what a screen reader finds on the start page.
#include <algorithm>

#include "tests/ui/uia_client.h"
#include "window_scenario.h"

namespace qv::test {
namespace {

class WindowUia : public ::testing::Test {
 protected:
  void SetUp() override {
    remove_log();
    write_service_scenario("{}");
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  }
  void TearDown() override { CoUninitialize(); }
};

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(WindowUia, AClientReadsTheStartPageOfTheRealProgram) {
  SetupProcess setup = start_setup(L"");
  HWND hwnd = wait_for_window(setup);
  ASSERT_NE(hwnd, nullptr) << read_log();
  HRESULT hr = S_OK;
  uia_client::Node root = uia_client::Node::from_window(hwnd, &hr);
  ASSERT_TRUE(root) << uia_client::hex(hr);
  EXPECT_EQ(root.int_property(UIA_ControlTypePropertyId), toolkit::uia::WindowControlType);
  std::vector<std::string> lines;
  std::vector<std::string> focusable;
  uia_client::walk(root, 0, lines, [&](const uia_client::Node& n, const std::string& name) {
    if (n.bool_property(UIA_IsKeyboardFocusablePropertyId).value_or(false)) focusable.push_back(name);
  });
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  // The frame, the start page's fixed rows and the bar of a first install.
  for (const char* line :
       {"text \"Quolix RamDisk Setup\"", "button \"Minimize\"", "button \"Close\"",
        "text \"Install Quolix RamDisk\"",
        "text \"RAM disks are fast drives in memory, for builds, caches and temporary files.\"",
        "button \"License Agreement…\"", "combobox \"English\"", "button \"Cancel\"", "button \"Install\""})
    EXPECT_TRUE(has(lines, line)) << line;
  // A walk cut short must fail here, not read past an empty list.
  EXPECT_EQ(focusable.empty() ? std::string("(none)") : focusable.back(), "Install");
  press_alt_f4(hwnd);
  const auto code = wait_exit(setup, 20000);
  end_setup(setup);
  ASSERT_TRUE(code) << "the window did not close";
  EXPECT_EQ(*code, 1602u);
}

}  // namespace
}  // namespace qv::test
