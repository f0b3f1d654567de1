// The registrations written, read back and removed in the test's own Wine prefix.
#include <windows.h>

#include <sddl.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "common/setup_log.h"
#include "common/utf.h"
#include "setup/registrations.h"
#include "system/paths.h"
#include "system/registry.h"

namespace {

// Has the setup code write its registrations to HKLM and reads them back as type and raw bytes, so
// that a wrong type or a missing NUL fails as surely as wrong text. Small builders make the
// expected bytes. The fixture saves the machine PATH, clears the product's keys before and after a
// test and puts the PATH back. The PATH tests set a value, add the folder with an undo journal
// that notes whether the entry was really added, and remove it again. The last test works on plain
// strings and needs no fixture.
struct RawValue {
  DWORD type = 0;
  std::vector<std::uint8_t> bytes;
  // Compares the type too: the same text as REG_SZ and as REG_EXPAND_SZ is not equal.
  friend bool operator==(const RawValue&, const RawValue&) = default;
};

// An empty name reads the key's default value. A key that cannot be opened and a value that cannot
// be read both give nullopt, so comparing with an expected value fails in either case.
std::optional<RawValue> raw(std::string_view key, std::string_view name) {
  auto opened = qv::open_registry_key(qv::RegistryRoot::LocalMachine, key, KEY_READ);
  if (!opened) return std::nullopt;
  RawValue value;
  DWORD size = 0;
  const std::wstring wide = qv::to_wide(name);
  // The first call passes no buffer and only learns the size in bytes; the second fills the buffer
  // made to that size.
  if (::RegQueryValueExW(opened->get(), wide.c_str(), nullptr, &value.type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.bytes.resize(size);
  if (::RegQueryValueExW(opened->get(), wide.c_str(), nullptr, &value.type, value.bytes.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

// Low byte first, as the registry holds UTF-16: u'A' becomes 41 00. No NUL is added, so callers
// say exactly how the value ends.
RawValue text(DWORD type, std::u16string_view units) {
  RawValue value{type, {}};
  for (char16_t u : units) {
    value.bytes.push_back(static_cast<std::uint8_t>(u));
    value.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return value;
}
// Adds one NUL. For a REG_MULTI_SZ the caller puts a NUL after each string, and this one ends the
// list.
RawValue with_nul(DWORD type, std::u16string_view units) { return text(type, std::u16string(units) + u'\0'); }
RawValue sz(std::string_view utf8) { return text(REG_SZ, qv::utf8_to_utf16_lossy(utf8) + u'\0'); }
// Low byte first: 12345 is 0x3039 and gives 39 30 00 00.
RawValue dword(std::uint32_t v) {
  return {REG_DWORD, {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}};
}

// A log that is missing or cannot be measured counts as 0 bytes, so a first line written to a new
// log still changes the result.
std::uintmax_t log_size() {
  std::error_code ignored;
  const auto size = std::filesystem::file_size(std::filesystem::path(qv::setup_log_path()), ignored);
  return ignored ? 0 : size;
}

// Every test starts from a machine without the product and with its own PATH, which it puts back.
class Registrations : public ::testing::Test {
 protected:
  void SetUp() override {
    remove_all();
    // Stays empty if the machine has no PATH value, which TearDown tells apart from an empty one.
    old_path_ = raw(qv::ENVIRONMENT_KEY, "Path");
  }
  void TearDown() override {
    remove_all();
    auto key = qv::create_machine_key(qv::ENVIRONMENT_KEY);
    if (old_path_) {
      // Written back as raw bytes with the old type, so a PATH comes back exactly, whatever a test
      // left in its place.
      qv::set_registry_bytes(key->get(), "Path", old_path_->type, old_path_->bytes);
    } else {
      qv::delete_registry_value(key->get(), "Path");
    }
  }
  static void remove_all() {
    // Whole trees are deleted, as the URL scheme has subkeys down to its command. A key that is
    // not there is no matter, so the result is not looked at. The PATH is not touched here.
    for (const char* key :
         {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuolixRamDisk",
          "SOFTWARE\\Classes\\AppID\\QuolixRamDisk.exe", "SOFTWARE\\Classes\\AppID\\qramdisk.exe",
          "SOFTWARE\\Classes\\AppID\\{5C49F225-ED5A-4EB9-86CD-5464FE010536}",
          "SOFTWARE\\Classes\\quolix-ramdisk"}) {
      ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, qv::to_wide(key).c_str());
    }
  }
  static void set_path(DWORD type, std::u16string units) {
    auto key = qv::create_machine_key(qv::ENVIRONMENT_KEY);
    ASSERT_TRUE(key);
    // The registry stores the terminating NUL as part of the text, so it has to be in the units
    // written; with_nul expects the same form.
    units.push_back(u'\0');
    ASSERT_TRUE(qv::set_registry_value(key->get(), "Path", type, units));
  }
  static std::optional<RawValue> path() { return raw(qv::ENVIRONMENT_KEY, "Path"); }

  std::optional<RawValue> old_path_;
};

TEST_F(Registrations, UninstallEntryReadsBackValueByValue) {
  qv::UninstallEntry entry{"C:\\Program Files\\Quolix RamDisk",
                           "C:\\Program Files\\Quolix RamDisk\\QuolixRamDiskSetup.exe",
                           "1.3.1",
                           {"C:\\a\\Quolix RamDisk.lnk", "C:\\b\\Quolix RamDisk.lnk"},
                           "de",
                           12345,
                           {"EULA.txt", "Policy/QuolixRamDisk.admx"}};
  ASSERT_TRUE(qv::write_uninstall_entry(entry));
  // The path holds spaces, so both uninstall commands need it in quotes, with the switches outside
  // them.
  const std::string copy = "\"C:\\Program Files\\Quolix RamDisk\\QuolixRamDiskSetup.exe\"";
  const std::pair<const char*, RawValue> values[] = {
      {"DisplayName", sz("Quolix RamDisk")},
      {"DisplayVersion", sz("1.3.1")},
      {"Publisher", sz("Quolix")},
      {"DisplayIcon", sz("C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe,0")},
      {"InstallLocation", sz("C:\\Program Files\\Quolix RamDisk")},
      {"UninstallString", sz(copy + " --uninstall")},
      {"QuietUninstallString", sz(copy + " --uninstall --quiet")},
      {"URLInfoAbout", sz(qv::ABOUT_URL)},
      {"HelpLink", sz(qv::HELP_URL)},
      {"EstimatedSize", dword(12345)},
      {"NoModify", dword(1)},
      {"NoRepair", dword(1)},
      {"Language", sz("de")},
      {"Shortcuts", with_nul(REG_MULTI_SZ, std::u16string(u"C:\\a\\Quolix RamDisk.lnk") + u'\0' +
                                               u"C:\\b\\Quolix RamDisk.lnk" + u'\0')},
      {"InstalledFiles",
       with_nul(REG_MULTI_SZ, std::u16string(u"EULA.txt") + u'\0' + u"Policy/QuolixRamDisk.admx" + u'\0')},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(raw(qv::UNINSTALL_KEY, name), value) << name;
  // The product's own readers must agree with the raw bytes: the file list comes back in the same
  // order, with its forward slash.
  EXPECT_EQ(qv::read_uninstall_value("DisplayVersion"), "1.3.1");
  EXPECT_EQ(qv::recorded_install_files(), entry.files);

  // Again without a language and shortcuts: the old language stays, the list is one NUL.
  entry.language.reset();
  // An empty list is still written over the old one; were it skipped, the two shortcuts from the
  // first call would stay recorded.
  entry.shortcuts.clear();
  ASSERT_TRUE(qv::write_uninstall_entry(entry));
  EXPECT_EQ(raw(qv::UNINSTALL_KEY, "Language"), sz("de"));
  EXPECT_EQ(raw(qv::UNINSTALL_KEY, "Shortcuts"), text(REG_MULTI_SZ, std::u16string(1, u'\0')));
}

TEST_F(Registrations, AppIdAndUrlScheme) {
  ASSERT_TRUE(qv::register_app_id());
  const std::string guid = "{5C49F225-ED5A-4EB9-86CD-5464FE010536}";
  // Both programs' keys name the same GUID, so the settings under that one AppID key hold for the
  // app and the command line tool alike.
  EXPECT_EQ(raw("SOFTWARE\\Classes\\AppID\\QuolixRamDisk.exe", "AppID"), sz(guid));
  EXPECT_EQ(raw("SOFTWARE\\Classes\\AppID\\qramdisk.exe", "AppID"), sz(guid));
  const std::string app_id = "SOFTWARE\\Classes\\AppID\\" + guid;
  EXPECT_EQ(raw(app_id, ""), sz("Quolix RamDisk"));
  EXPECT_EQ(raw(app_id, "ROTFlags"), dword(1));
  auto permission = raw(app_id, "AccessPermission");
  ASSERT_TRUE(permission);
  EXPECT_EQ(permission->type, static_cast<DWORD>(REG_BINARY));
  // The bytes are the self-relative descriptor of the SDDL text.
  PSECURITY_DESCRIPTOR made = nullptr;
  ULONG length = 0;
  // Owner and group are the administrators; the two entries allow the mask 0x3 to the principal
  // itself and to Local System. Windows builds the expected bytes here, so the test needs no byte
  // table. The descriptor is one block of `length` bytes, freed after the comparison.
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAG:BAD:(A;;0x3;;;PS)(A;;0x3;;;SY)",
                                                                     SDDL_REVISION_1, &made, &length));
  const auto* start = static_cast<const std::uint8_t*>(made);
  EXPECT_EQ(permission->bytes, std::vector<std::uint8_t>(start, start + length));
  ::LocalFree(made);

  const std::string app = "C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe";
  ASSERT_TRUE(qv::register_url_protocol(app));
  EXPECT_EQ(raw("SOFTWARE\\Classes\\quolix-ramdisk", ""), sz("URL:Quolix RamDisk"));
  // Windows knows a URL scheme by the presence of this value; its text is empty, so the data is a
  // single NUL.
  EXPECT_EQ(raw("SOFTWARE\\Classes\\quolix-ramdisk", "URL Protocol"), sz(""));
  EXPECT_EQ(raw("SOFTWARE\\Classes\\quolix-ramdisk\\DefaultIcon", ""), sz("\"" + app + "\",0"));
  // The quotes around %1 keep the address one argument after --url, whatever spaces it holds.
  EXPECT_EQ(raw("SOFTWARE\\Classes\\quolix-ramdisk\\shell\\open\\command", ""),
            sz("\"" + app + "\" --url \"%1\""));
}

TEST_F(Registrations, PathGainsTheFolderOnceAndLosesOnlyIt) {
  set_path(REG_SZ, u"C:\\windows\\system32;C:\\Tools;");
  qv::UndoJournal journal{qv::undo::Registered{"C:\\Q"}};
  ASSERT_TRUE(qv::add_to_machine_path("C:\\Q", journal));
  // The PATH ended in a semicolon, so the folder follows it without a second one. The type changes
  // from REG_SZ to REG_EXPAND_SZ with the write.
  EXPECT_EQ(path(), with_nul(REG_EXPAND_SZ, u"C:\\windows\\system32;C:\\Tools;C:\\Q"));
  EXPECT_TRUE(std::get<qv::undo::Registered>(journal[0]).added_to_path);

  // There already, in other letter case: nothing is written and the journal is not marked.
  set_path(REG_SZ, u"C:\\Tools;c:\\q\\");
  // A fresh journal, since the first one is already marked; the mark is what later tells an undo
  // whether the entry is its own to remove.
  qv::UndoJournal again{qv::undo::Registered{"C:\\Q"}};
  ASSERT_TRUE(qv::add_to_machine_path("C:\\Q", again));
  EXPECT_EQ(path(), with_nul(REG_SZ, u"C:\\Tools;c:\\q\\"));
  EXPECT_FALSE(std::get<qv::undo::Registered>(again[0]).added_to_path);
  // The undo of that install leaves the entry it did not add.
  qv::remove_registration("C:\\Q", false);
  EXPECT_EQ(path(), with_nul(REG_SZ, u"C:\\Tools;c:\\q\\"));

  // Removal takes whole entries only, and the trailing empty one stays.
  set_path(REG_EXPAND_SZ, u"C:\\Q\\sub;C:\\Q;%SystemRoot%;");
  // Without the second argument the PATH entry is removed too. "C:\Q" goes with one semicolon,
  // "C:\Q\sub" stays, and %SystemRoot% comes back as written, not expanded.
  qv::remove_registration("C:\\Q");
  EXPECT_EQ(path(), with_nul(REG_EXPAND_SZ, u"C:\\Q\\sub;%SystemRoot%;"));
}

// An entry in another spelling of the folder (a short name, a trailing dot, "..") is the folder;
// an entry in it, a relative one and one with a variable are not, and are never expanded.
TEST_F(Registrations, AnotherSpellingOfTheFolderIsTheSameEntry) {
  const std::string program_files = qv::program_files_folder();
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide(program_files).c_str(), buffer, MAX_PATH);
  ASSERT_GT(length, 0u);
  // On success the length leaves out the NUL, so it is the number of units to take. The cast holds
  // because wchar_t is 16 bits wide on Windows, like char16_t.
  const std::u16string short_form(reinterpret_cast<const char16_t*>(buffer), length);
  const std::string folder = program_files + "\\Quolix RamDisk";
  // Starts with a semicolon, so it can follow the spelling under test directly, and "C:\Tools"
  // once that spelling is gone.
  const std::u16string others = u";" + qv::utf8_to_utf16_lossy(program_files) +
                                u"\\Quolix RamDisk\\bin;Quolix RamDisk;%ProgramFiles%\\Quolix RamDisk";
  // In turn: the short name of Program Files, a dot after it with a backslash at the end, and a
  // detour through "x\.." in capitals.
  for (const std::u16string& spelling :
       {short_form + u"\\Quolix RamDisk", qv::utf8_to_utf16_lossy(program_files) + u".\\Quolix RamDisk\\",
        qv::utf8_to_utf16_lossy(program_files) + u"\\x\\..\\QUOLIX RAMDISK"}) {
    const std::u16string text = u"C:\\Tools;" + spelling + others;
    set_path(REG_EXPAND_SZ, text);
    EXPECT_TRUE(qv::machine_path_holds(folder));
    qv::UndoJournal journal{qv::undo::Registered{folder}};
    ASSERT_TRUE(qv::add_to_machine_path(folder, journal));
    // The add must recognise the spelling and leave the PATH as it is; a second entry for the same
    // folder would show here. The removal after it must then find that same spelling.
    EXPECT_EQ(path(), with_nul(REG_EXPAND_SZ, text));
    qv::remove_registration(folder);
    EXPECT_EQ(path(), with_nul(REG_EXPAND_SZ, u"C:\\Tools" + others));
  }
}

TEST_F(Registrations, AMissingPathIsTheFolderAlone) {
  auto key = qv::create_machine_key(qv::ENVIRONMENT_KEY);
  ASSERT_TRUE(qv::delete_registry_value(key->get(), "Path"));
  // Holds no Registered entry, so there is nothing to mark; the add has to work all the same.
  qv::UndoJournal journal;
  ASSERT_TRUE(qv::add_to_machine_path("C:\\Q", journal));
  // No semicolon before the folder, as there is no earlier entry to part it from.
  EXPECT_EQ(path(), with_nul(REG_EXPAND_SZ, u"C:\\Q"));
}

TEST_F(Registrations, APathThatCannotBeReadAsTextIsNeverOverwritten) {
  auto key = qv::create_machine_key(qv::ENVIRONMENT_KEY);
  // Stored as REG_BINARY, so it is not text by its type. Taking it for an empty PATH would replace
  // the value with the folder alone.
  const std::vector<std::uint8_t> odd = {1, 2, 3, 4};
  ASSERT_TRUE(qv::set_registry_bytes(key->get(), "Path", REG_BINARY, odd));
  qv::UndoJournal journal{qv::undo::Registered{"C:\\Q"}};
  const auto added = qv::add_to_machine_path("C:\\Q", journal);
  ASSERT_FALSE(added);
  EXPECT_TRUE(added.error().message.starts_with("writing the PATH: ")) << added.error().message;
  // Type and bytes are both as before, and the unmarked journal below keeps an undo from removing
  // an entry that was never added.
  EXPECT_EQ(path(), (RawValue{REG_BINARY, odd}));
  EXPECT_FALSE(std::get<qv::undo::Registered>(journal[0]).added_to_path);
}

TEST_F(Registrations, RemovalTakesEverythingAndOnACleanMachineLogsNothing) {
  const auto before = log_size();
  qv::remove_registration("C:\\Q");
  // Keys and entries that are not there must not be logged as failures to remove them.
  EXPECT_EQ(log_size(), before);

  set_path(REG_EXPAND_SZ, u"C:\\Tools;C:\\Q");
  ASSERT_TRUE(qv::register_app_id());
  ASSERT_TRUE(qv::register_url_protocol("C:\\Q\\QuolixRamDisk.exe"));
  // By position: folder, setup copy, version, no shortcuts, no language, size 1; the file list is
  // left out and so empty.
  ASSERT_TRUE(qv::write_uninstall_entry({"C:\\Q", "C:\\Q\\QuolixRamDiskSetup.exe", "1.3.1", {}, {}, 1}));
  qv::remove_registration("C:\\Q");
  EXPECT_EQ(log_size(), before);
  // The same keys as in the fixture's remove_all. A key newly registered by the setup belongs in
  // both lists, or it is neither cleared between tests nor checked here.
  for (const char* key :
       {"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QuolixRamDisk",
        "SOFTWARE\\Classes\\AppID\\QuolixRamDisk.exe", "SOFTWARE\\Classes\\AppID\\qramdisk.exe",
        "SOFTWARE\\Classes\\AppID\\{5C49F225-ED5A-4EB9-86CD-5464FE010536}",
        "SOFTWARE\\Classes\\quolix-ramdisk"}) {
    EXPECT_FALSE(qv::open_registry_key(qv::RegistryRoot::LocalMachine, key, KEY_READ)) << key;
  }
  EXPECT_EQ(path(), with_nul(REG_EXPAND_SZ, u"C:\\Tools"));
}

TEST(MachinePath, HoldsTheFolderAsOneOfItsEntriesInAnyLetterCase) {
  const std::string folder = "C:\\Program Files\\Quolix RamDisk";
  // Entries are compared whole: letter case, a closing backslash and empty entries before the
  // folder make no difference, but a folder inside it does not count, and an empty PATH holds
  // nothing.
  EXPECT_TRUE(qv::path_holds_folder("C:\\Windows;c:\\program files\\QUOLIX RAMDISK;D:\\x", folder));
  EXPECT_TRUE(qv::path_holds_folder("C:\\Program Files\\Quolix RamDisk\\", folder));
  EXPECT_TRUE(qv::path_holds_folder(";;C:\\Program Files\\Quolix RamDisk", folder));
  EXPECT_FALSE(qv::path_holds_folder("C:\\Program Files\\Quolix RamDisk\\bin;C:\\Windows", folder));
  EXPECT_FALSE(qv::path_holds_folder("", folder));
}

}  // namespace
