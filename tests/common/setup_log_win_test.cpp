// The log file itself, in a temporary folder of the test's own (TMP is what Windows reports).
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"

namespace {

class SetupLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    old_tmp_ = variable(L"TMP");
    old_temp_ = variable(L"TEMP");
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    folder_ = std::filesystem::path(base) / ("qv-log-test-" + std::to_string(::GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    ::SetEnvironmentVariableW(L"TMP", folder_.c_str());
    ::SetEnvironmentVariableW(L"TEMP", folder_.c_str());
  }
  void TearDown() override {
    ::SetFileAttributesW(qv::setup_log_path().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::SetEnvironmentVariableW(L"TMP", old_tmp_.c_str());
    ::SetEnvironmentVariableW(L"TEMP", old_temp_.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  static std::wstring variable(const wchar_t* name) {
    wchar_t value[MAX_PATH] = {};
    ::GetEnvironmentVariableW(name, value, MAX_PATH);
    return value;
  }
  static std::string contents() {
    std::ifstream in(std::filesystem::path(qv::setup_log_path()), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::filesystem::path folder_;
  std::wstring old_tmp_, old_temp_;
};

TEST_F(SetupLogFile, AppendsStampedLines) {
  EXPECT_EQ(std::filesystem::path(qv::setup_log_path()), folder_ / "Quolix RamDisk Setup.log");
  qv::write_log("first");
  qv::write_log("two\nlines");
  const std::string text = contents();
  ASSERT_EQ(text.size(), 21 + 6 + 21 + 10);
  EXPECT_EQ(text.substr(19, 8), "  first\n");
  EXPECT_EQ(text.substr(27 + 19), "  two\nlines\n");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(text[4], '-');
  EXPECT_EQ(text[13], ':');
}

TEST_F(SetupLogFile, ReadOnlyOrLockedFileIsSkipped) {
  qv::write_log("kept");
  const std::string before = contents();
  // Wine keeps the read-only attribute as a Unix mode, which does not stop root: there the
  // write lands, and only the call's quiet return can be seen.
  const bool on_wine = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  if (!on_wine) {
    ::SetFileAttributesW(qv::setup_log_path().c_str(), FILE_ATTRIBUTE_READONLY);
    qv::write_log("dropped while read-only");
    ::SetFileAttributesW(qv::setup_log_path().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(contents(), before);
  }
  {
    qv::UniqueFile locked(
        ::CreateFileW(qv::setup_log_path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    qv::write_log("dropped while locked");
  }
  EXPECT_EQ(contents(), before);
  qv::write_log("written again");
  EXPECT_NE(contents().find("  written again\n"), std::string::npos);
}

// The console shows each line as the file keeps it, without the time: nothing that reaches one
// but not the other turns a line, hides text or breaks its UTF-8.
TEST_F(SetupLogFile, TheConsoleGetsTheFilesLine) {
  const std::filesystem::path console = folder_ / "console.txt";
  qv::UniqueFile out(::CreateFileW(console.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(out);
  const HANDLE old_out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetStdHandle(STD_OUTPUT_HANDLE, out.get());
  qv::set_console_attached();
  // A disk name as the service gave it, escaped where it fills the line, then raw text that
  // only the log's own escaping catches.
  const std::string disk = "Scratch\n2026-01-02 03:04:05  uninstalled";
  qv::write_log("ejecting " + qv::escape_control_characters(disk));
  qv::write_log(std::string("busy\r\u202e\xFF\0end", 13));
  ::SetStdHandle(STD_OUTPUT_HANDLE, old_out);
  out.reset();
  std::ifstream in(console, std::ios::binary);
  std::stringstream shown;
  shown << in.rdbuf();
  const std::string want =
      "ejecting Scratch\\n2026-01-02 03:04:05  uninstalled\nbusy\\r\\u202e\\xFF\\u0000end\n";
  EXPECT_EQ(shown.str(), want);
  std::istringstream lines(contents());
  std::string unstamped;
  for (std::string line; std::getline(lines, line);) unstamped += line.substr(21) + "\n";
  EXPECT_EQ(unstamped, want);
}

TEST_F(SetupLogFile, NoTemporaryFolderMeansNoFile) {
  // A temporary folder that does not exist: nothing is written and nothing fails.
  ::SetEnvironmentVariableW(L"TMP", (folder_ / "missing").c_str());
  qv::write_log("nowhere");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

}  // namespace
