// The prefix record itself: it sees what a program changes and nothing else.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <gtest/gtest.h>
#include <iostream>

#include "common/utf.h"
#include "common/win32.h"
#include "prefix_record.h"
#include "setup_runner.h"

namespace qv::test {
namespace {

// Takes records of the real registry and file system, changes something in between, and checks
// what the comparison reports. One test works on patterns alone. Another fills a probe key with
// awkward values and takes three records, so that the reading of Wine's saved text can be held
// against the walk. The last makes a folder, a file and a key, looks for exactly those in the
// differences, removes them and runs a process. Records have to be taken while the probes still
// exist, and the probes go before the last comparison.
TEST(PrefixRecord, PatternsMatchWholeNamesIgnoringCase) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  // The star may stand for nothing ("*" matches ""), but the text around it must be there: the
  // pattern ending in "ProgramData\*" leaves out the folder itself, which has no backslash after
  // it. "a*b*c" fails on "aXbYcZ" because the Z after the c is left over.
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

// Wine's saved text of each branch gives what walking every key and value gives, values of every
// kind, names that need escaping and link keys among them.
TEST(PrefixRecord, SavedBranchesReadAsTheWalkSeesThem) {
  HKEY raw = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quolix Probe\\a [b] \"c\" \u00e9\u4e2d", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  // The wrapper takes over this handle, so `raw` is free to receive the second key's further down.
  UniqueKey key(raw);
  struct Value {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
  };
  // Counts one unit past the view, so the text must have a NUL right behind it, as literals do:
  // "default" gives 8 units, 16 bytes. The "multi" view already holds 8 units with its second NUL,
  // and the literal's own NUL becomes the one that ends the list.
  auto units = [](std::wstring_view text) {
    const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
    return std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(wchar_t));
  };
  // Since 7 is odd, the first 256 products differ in their low byte, so all byte values occur;
  // index 37 gives 259, stored as 3.
  std::vector<BYTE> long_binary(300);
  for (std::size_t i = 0; i < long_binary.size(); ++i) long_binary[i] = static_cast<BYTE>(i * 7);
  // Several entries have data that does not fit their type: a REG_DWORD of two bytes, a REG_SZ of
  // three bytes (one and a half units), a REG_SZ without its NUL. Both readings must describe
  // these alike too.
  const Value values[] = {
      {L"", REG_SZ, units(L"default")},
      {L"text \"quoted\" \\ back\tslash\n\u00e9\u4e2d\x1b", REG_SZ, units(L"a\\b\"c\x7f\u0100\U0001F600 ]")},
      {L"expand", REG_EXPAND_SZ, units(L"%SystemRoot%\\x")},
      {L"multi", REG_MULTI_SZ, units(std::wstring_view(L"one\0two\0", 8))},
      {L"dword", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {L"short dword", REG_DWORD, {1, 2}},
      {L"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {L"binary", REG_BINARY, long_binary},
      {L"empty binary", REG_BINARY, {}},
      {L"none", REG_NONE, {9}},
      {L"odd text", REG_SZ, {'a', 0, 'b'}},
      {L"unterminated text", REG_SZ, {'a', 0, 'b', 0}},
      {L"own type", 0xffff0007, {1, 2, 3}},
  };
  for (const Value& v : values) {
    ASSERT_EQ(
        ::RegSetValueExW(key.get(), v.name, 0, v.type, v.data.data(), static_cast<DWORD>(v.data.size())),
        ERROR_SUCCESS);
  }
  // One call makes both keys. "only subkeys" thus has a child but no value, and must still get an
  // entry of its own.
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quolix Probe\\only subkeys\\empty", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  ::RegCloseKey(raw);

  // What Wine's own processes change between two walks is not compared.
  const PrefixRecord walked = record_prefix(RegistryReading::Walked);
  // Taken between the two walks, so that an entry equal in both very likely stood the same when
  // the saved text was read.
  const PrefixRecord saved = record_prefix();
  const PrefixRecord walked_again = record_prefix(RegistryReading::Walked);
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quolix Probe");
  // HKLM\SOFTWARE, HKLM\SYSTEM and the two users' hives.
  EXPECT_GE(saved.saved_branches, 4);
  // Together with the count above, this shows that two different ways of reading are compared, not
  // the walk with itself.
  EXPECT_EQ(walked.saved_branches, 0);
  EXPECT_EQ(saved.entries.count("HKLM\\SOFTWARE\\Quolix Probe\\only subkeys"), 1u);
  EXPECT_TRUE(
      std::ranges::any_of(saved.entries, [](const auto& e) { return e.second.starts_with("link to "); }));
  // Without " > " the search gives npos and substr returns the whole name, so a key's own entry
  // passes through unchanged.
  auto key_of = [](const std::string& name) { return name.substr(0, name.find(" > ")); };
  // A key Wine keeps only in memory is not saved: it takes only keys like it below it.
  auto is_volatile = [](const std::string& key) {
    std::wstring path = to_wide(key);
    HKEY root = HKEY_USERS;
    for (auto [prefix, hive] : {std::pair{L"HKLM\\", HKEY_LOCAL_MACHINE}, std::pair{L"HKU\\", HKEY_USERS}}) {
      if (path.starts_with(prefix)) {
        path.erase(0, std::wcslen(prefix));
        root = hive;
      }
    }
    HKEY made = nullptr;
    // Asks by trying: the registry refuses a lasting key below a volatile one with an error of its
    // own. Other failures count as not volatile, so the missing entry is then reported.
    const LSTATUS status =
        ::RegCreateKeyExW(root, (path + L"\\quolix probe").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &made, nullptr);
    // The key could take a lasting child, so the trial key now exists and has to go again.
    if (status == ERROR_SUCCESS) {
      ::RegDeleteKeyW(made, L"");
      ::RegCloseKey(made);
    }
    return status == ERROR_CHILD_MUST_BE_VOLATILE;
  };
  std::size_t compared = 0;
  for (const auto& [name, text] : walked.entries) {
    const auto again = walked_again.entries.find(name);
    if (again == walked_again.entries.end() || again->second != text) continue;
    const auto found = saved.entries.find(name);
    if (found == saved.entries.end()) {
      // A link is opened through, so it is its folder key that tells.
      const std::string key = key_of(name);
      EXPECT_TRUE(is_volatile(text.starts_with("link to ") ? key.substr(0, key.rfind('\\')) : key))
          << name << ": " << text;
      continue;
    }
    ++compared;
    // The walk cannot open Wine's performance texts; the saved text holds the key all the same.
    if (text == "key, unreadable" && found->second == "key") continue;
    EXPECT_EQ(found->second, text) << name;
  }
  // Entries that were skipped or not found are not counted, so this floor keeps the loop from
  // passing with hardly anything compared.
  EXPECT_GT(compared, 10000u);
  // The other direction: the saved text may not invent names. One walk having seen the name is
  // enough, as entries can come or go between the walks.
  for (const auto& [name, text] : saved.entries) {
    EXPECT_TRUE(walked.entries.contains(name) || walked_again.entries.contains(name)) << name << ": " << text;
  }
}

// A program run in between (here a Wine command shell) changes nothing that is compared.
TEST(PrefixRecord, SeesWhatChangedAndOnlyThat) {
  const PrefixRecord before = record_prefix();
  ASSERT_GT(before.entries.size(), 1000u);
  EXPECT_EQ(before.entries.count("HKLM\\SYSTEM\\CurrentControlSet"), 1u);

  wchar_t data[MAX_PATH];
  ::ExpandEnvironmentStringsW(L"%ProgramData%\\Quolix Probe", data, MAX_PATH);
  // Fails if the folder is there already, so leftovers of an earlier run show up here and not as a
  // missing difference below.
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
  // Lines come in byte order of the names: "HKLM" before "file", since capitals sort first, and a
  // key or folder before what is in it, since a prefix sorts first. The hash is that of the three
  // bytes "abc".
  EXPECT_EQ(changed,
            "+ HKLM\\SOFTWARE\\Quolix Probe: key\n"
            "+ HKLM\\SOFTWARE\\Quolix Probe > One: REG_DWORD 1\n"
            "+ " +
                folder +
                ": folder\n"
                "+ " +
                folder + "\\a.txt: 3 bytes, fnv e71fa2190541574b\n");
  // The closing star takes in the value below the key and the file in the folder as well, so two
  // patterns cover all four lines.
  const std::string_view allowed[] = {"HKLM\\SOFTWARE\\Quolix Probe*", "file *\\Quolix Probe*"};
  EXPECT_TRUE(compare_records(before, record_prefix(), allowed).empty());

  ::DeleteFileW((std::wstring(data) + L"\\a.txt").c_str());
  ::RemoveDirectoryW(data);
  ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Quolix Probe");

  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  // CreateProcessW may write into its command line, so it gets a buffer of its own and not a
  // literal.
  std::wstring command = L"cmd.exe /c exit";
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
  ::WaitForSingleObject(info.hProcess, 30000);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  // Still measured against the first record, so it also shows that the probes' removal left no
  // trace.
  EXPECT_EQ(describe_differences(compare_records(before, record_prefix())), "");
}

}  // namespace
}  // namespace qv::test
