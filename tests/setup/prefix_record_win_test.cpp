// The prefix record itself: it sees what a program changes and nothing else.
#include <windows.h>

#include <gtest/gtest.h>
#include <iostream>

#include "common/utf.h"
#include "common/win32.h"
#include "prefix_record.h"
#include "setup_runner.h"

namespace qv::test {
namespace {

TEST(PrefixRecord, PatternsMatchWholeNamesIgnoringCase) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  for (const Case& c :
       {Case{"file C:\\ProgramData\\*", "file c:\\programdata\\x\\y.txt", true},
        Case{"file C:\\ProgramData\\*", "file C:\\ProgramData", false},
        Case{"HKLM\\SYSTEM\\*\\Enum\\*", "HKLM\\SYSTEM\\ControlSet001\\Enum\\Root\\X > Y", true},
        Case{"service * state", "service QuolixRamDiskService state", true},
        Case{"service * state", "service QuolixRamDiskService", false}, Case{"*", "", true},
        Case{"", "x", false}, Case{"a*b*c", "aXbYbZc", true}, Case{"a*b*c", "aXbYcZ", false}}) {
    EXPECT_EQ(matches_pattern(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
  }
}

// A program run in between (here a Wine command shell) changes nothing that is compared.
TEST(PrefixRecord, SeesWhatChangedAndOnlyThat) {
  const PrefixRecord before = record_prefix();
  ASSERT_GT(before.entries.size(), 1000u);
  EXPECT_EQ(before.entries.count("HKLM\\SYSTEM\\CurrentControlSet"), 1u);

  wchar_t data[MAX_PATH];
  ::ExpandEnvironmentStringsW(L"%ProgramData%\\Quolix Probe", data, MAX_PATH);
  ASSERT_TRUE(::CreateDirectoryW(data, nullptr));
  HANDLE file = ::CreateFileW((std::wstring(data) + L"\\a.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(file, "abc", 3, &written, nullptr);
  ::CloseHandle(file);
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quolix Probe", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD one = 1;
  ::RegSetValueExW(key, L"One", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  ::RegCloseKey(key);

  const std::string folder = "file " + from_wide(data);
  const std::string changed = describe_differences(compare_records(before, record_prefix()));
  EXPECT_EQ(changed,
            "+ HKLM\\SOFTWARE\\Quolix Probe: key\n"
            "+ HKLM\\SOFTWARE\\Quolix Probe > One: REG_DWORD 1\n"
            "+ " +
                folder +
                ": folder\n"
                "+ " +
                folder + "\\a.txt: 3 bytes, fnv e71fa2190541574b\n");
  const std::string_view allowed[] = {"HKLM\\SOFTWARE\\Quolix Probe*", "file *\\Quolix Probe*"};
  EXPECT_TRUE(compare_records(before, record_prefix(), allowed).empty());

  ::DeleteFileW((std::wstring(data) + L"\\a.txt").c_str());
  ::RemoveDirectoryW(data);
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quolix Probe");

  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  std::wstring command = L"cmd.exe /c exit";
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
  ::WaitForSingleObject(info.hProcess, 30000);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  EXPECT_EQ(describe_differences(compare_records(before, record_prefix())), "");
}

}  // namespace
}  // namespace qv::test
