// The real setup program and the stand-in product: quiet removals after a quiet install.
#include "uninstall_scenario.h"

#include <algorithm>

#include "common/fill.h"

namespace qv::test {
namespace {

std::vector<std::uint8_t> volume_entry(std::string_view guid_start, std::size_t size = 24) {
  std::string data = "DMIO:ID:" + std::string(guid_start);
  data.resize(size, 'g');
  return {data.begin(), data.end()};
}

void set_mounted_device(const std::string& name, const std::vector<std::uint8_t>& data) {
  auto key = create_machine_key("SYSTEM\\MountedDevices");
  ASSERT_TRUE(key);
  ASSERT_TRUE(set_registry_bytes(key->get(), name, REG_BINARY, data));
}

std::optional<std::vector<std::uint8_t>> mounted_device(const std::string& name) {
  auto key = open_registry_key(RegistryRoot::LocalMachine, "SYSTEM\\MountedDevices", KEY_READ);
  if (!key) return std::nullopt;
  return read_registry_bytes(key->get(), name);
}

// The Programs and Features entry's command: the copy in the install folder removes itself
// once it has ended.
TEST(UninstallScenario, QuietRemovalByTheInstalledCopyLeavesTheMachineAsItWas) {
  const MachineBefore before = record_before();
  install_quietly();
  write_service_scenario(R"({"disks":[{"id":"A1","name":"Scratch","size":1073741824,"fileSystem":"ntfs",
    "encrypted":false,"access":"all","mountPoints":["R:\\"],"held":1073741824,"bytesRead":0,"bytesWritten":0}]})");
  // Two gone RAM-disk volumes one after the other: both go, the walk skips neither.
  set_mounted_device("\\??\\Volume{a-gone-one}", volume_entry("QvRamD-gone-1"));
  set_mounted_device("\\??\\Volume{b-gone-two}", volume_entry("QvRamD-gone-2"));
  set_mounted_device("\\??\\Volume{c-long}", volume_entry("QvRamD-long", 25));
  set_mounted_device("\\??\\Volume{d-other}", volume_entry("OtherProduct"));
  // The app's start-up entry, as the app writes it for its user.
  const std::string run_key = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  UniqueKey user_run;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, to_wide(run_key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, user_run.put(), nullptr),
            ERROR_SUCCESS);
  ASSERT_TRUE(
      set_registry_string(user_run.get(), "Quolix RamDisk",
                          "\"" + join_path(install_folder(), "QuolixRamDisk.exe") + "\" --background"));
  ASSERT_TRUE(set_registry_string(user_run.get(), "Another App", "another.exe"));

  remove_log();
  const test::Run run = run_program(installed_setup(), L"--uninstall --quiet");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  uninstalling 1.3.1\n", "  ejecting Scratch\n",
                        "  forgot 2 entries of RAM disk volumes\n", "  uninstalled\n"});
  EXPECT_EQ(log.find("failed"), std::string::npos);
  EXPECT_FALSE(mounted_device("\\??\\Volume{a-gone-one}"));
  EXPECT_FALSE(mounted_device("\\??\\Volume{b-gone-two}"));
  EXPECT_TRUE(mounted_device("\\??\\Volume{c-long}"));
  EXPECT_TRUE(mounted_device("\\??\\Volume{d-other}"));
  EXPECT_FALSE(read_registry_string(user_run.get(), "Quolix RamDisk"));
  EXPECT_EQ(read_registry_string(user_run.get(), "Another App"), "another.exe");
  (void)delete_registry_value(user_run.get(), "Another App");

  // Only the running program and its folder are left, and go after it has ended.
  EXPECT_TRUE(gone_within(install_folder(), std::chrono::seconds(20)));
  EXPECT_TRUE(exists(service_data_folder())) << "kept without --remove-data";
  if (trusting_setup()) {
    EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
  }
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, "SYSTEM\\MountedDevices", KEY_SET_VALUE);
    ASSERT_TRUE(key);
    (void)delete_registry_value(key->get(), "\\??\\Volume{c-long}");
    (void)delete_registry_value(key->get(), "\\??\\Volume{d-other}");
  }
  // The keys this test made for its values, should the prefix have had none.
  constexpr std::string_view made_here[] = {"HKLM\\SYSTEM\\MountedDevices",
                                            "HKU\\*\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
  expect_as_before(before, made_here);
}

// Run from elsewhere, with the data: the install folder and the service's data folder go at once.
TEST(UninstallScenario, RemovalWithTheDataFromElsewhere) {
  const MachineBefore before = record_before();
  install_quietly();
  write_service_scenario("{}");
  write_user_app_file("App Settings.json", R"({"language":"de"})");
  ASSERT_TRUE(exists(service_data_folder()));

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet --remove-data", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log,
                  {"  uninstalling 1.3.1\n", "  forgot 0 entries of RAM disk volumes\n", "  uninstalled\n"});
  EXPECT_FALSE(exists(install_folder()));
  EXPECT_FALSE(exists(service_data_folder()));
  // Deleted, and what securing it set aside (the shipped program under Wine) with it.
  EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
  // The app forgets the user's data when the desktop shell could start it.
  if (log.find("the user's data stays: ") == std::string::npos) {
    EXPECT_FALSE(exists(user_app_folder()));
  }
  expect_as_before(before);
}

// The Programs and Features entry's command with the data: no copy of the user's saved disk
// stays, also where securing the data folder set it aside first.
TEST(UninstallScenario, RemovalWithTheDataByTheInstalledCopyLeavesNoSavedDisk) {
  install_quietly();
  write_service_scenario("{}");
  write_saved_image();

  remove_log();
  const test::Run run = run_program(installed_setup(), L"--uninstall --quiet --remove-data");
  ASSERT_FALSE(run.timed_out);
  EXPECT_TRUE(run.exit_code == 0u || run.exit_code == 3010u) << run.exit_code;
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  uninstalling 1.3.1\n", "  uninstalled\n"});
  EXPECT_EQ(files_named(known_folder_path(FOLDERID_ProgramData).value(), SAVED_IMAGE),
            std::vector<std::string>{});
  EXPECT_FALSE(exists(service_data_folder()));
  EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
}

// How often the stand-in app was asked to forget the user's data (its app.log, a line a start).
std::size_t forget_asked() {
  const std::string starts = read_text(
      join_path(join_path(known_folder_path(FOLDERID_ProgramData).value(), "Quolix Standin"), "app.log"));
  std::size_t count = 0;
  for (std::size_t at = starts.find("--forget-data"); at != std::string::npos;
       at = starts.find("--forget-data", at + 1))
    ++count;
  return count;
}

// What Windows is to delete at the next restart beneath the folder, by path.
std::vector<std::string> deleted_at_restart_beneath(const std::string& folder) {
  std::vector<std::string> found;
  auto key = open_registry_key(RegistryRoot::LocalMachine,
                               "SYSTEM\\CurrentControlSet\\Control\\Session Manager", KEY_READ);
  if (!key) return found;
  const auto value = read_registry_value(key->get(), "PendingFileRenameOperations");
  if (!value) return found;
  std::vector<std::string> items;
  std::u16string current;
  for (const char16_t unit : *value) {
    if (unit != u'\0') {
      current += unit;
      continue;
    }
    items.push_back(utf16_to_utf8_lossy(current));
    current.clear();
  }
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    const std::string path = items[i].starts_with("\\??\\") ? items[i].substr(4) : items[i];
    if (items[i + 1].empty() && long_path_within(folder, path)) found.push_back(path);
  }
  return found;
}

// A saved disk held open: the removal with the data fails on it, keeps the app and does not ask
// it to forget; run again once the disk is free, it ends well, leaves no copy of the disk and
// asks the app, once. What was set aside of the data folder may be the folder of a user who
// made it, who could put a link on the way to a held file: nothing in it is left for Windows
// to delete by its path at the restart.
TEST(UninstallScenario, ARemovalWithTheDataThatFailedOnAHeldDiskIsFinishedByTheSecond) {
  install_quietly();
  write_service_scenario("{}");
  write_user_app_file("App Settings.json", R"({"language":"de"})");
  UniqueFile held(::CreateFileW(to_wide(write_saved_image()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held);
  remove_log();
  const test::Run first = run_setup(L"--uninstall --quiet --remove-data", test::SCENARIO_LIMIT_MS);
  held.reset();
  ASSERT_FALSE(first.timed_out);
  {
    const std::string log = read_log();
    const LogOnFailure shown(log);
    EXPECT_EQ(first.exit_code, 1603u);
    expect_in_order(log, {"  failed: deleting ",
                          std::string(SAVED_IMAGE) + ": " + os_error_text(ERROR_SHARING_VIOLATION) + "\n"});
    EXPECT_EQ(forget_asked(), 0u);
    EXPECT_TRUE(exists(join_path(install_folder(), "QuolixRamDisk.exe")));
    EXPECT_EQ(deleted_at_restart_beneath(known_folder_path(FOLDERID_ProgramData).value()),
              std::vector<std::string>{});
  }

  remove_log();
  const test::Run second = run_setup(L"--uninstall --quiet --remove-data", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(second.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(second.exit_code, 0u);
  EXPECT_EQ(files_named(known_folder_path(FOLDERID_ProgramData).value(), SAVED_IMAGE),
            std::vector<std::string>{});
  EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
  EXPECT_FALSE(exists(service_data_folder()));
  EXPECT_FALSE(exists(install_folder()));
  // Asked when the desktop shell could start it.
  if (log.find("the user's data stays: ") == std::string::npos) {
    EXPECT_EQ(forget_asked(), 1u);
    EXPECT_FALSE(exists(user_app_folder()));
  }
}

// What an update set aside of the data folder, with the saved disk in it (the shipped program
// under Wine sets the folder aside when it secures it), goes with the data.
TEST(UninstallScenario, WhatAnUpdateSetAsideOfTheDataGoesWithIt) {
  install_quietly();
  write_service_scenario("{}");
  write_saved_image();
  install_quietly();
  // What was set aside of the data folder, not of the install folder.
  const auto data_set_aside = [] {
    std::vector<std::string> found = set_aside_objects();
    std::erase_if(found, [](const std::string& path) { return !path.starts_with(service_data_folder()); });
    return found;
  };
  if (!trusting_setup()) {
    ASSERT_NE(data_set_aside(), std::vector<std::string>{});
  }

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet --remove-data", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const LogOnFailure shown(read_log());
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(files_named(known_folder_path(FOLDERID_ProgramData).value(), SAVED_IMAGE),
            std::vector<std::string>{});
  EXPECT_EQ(data_set_aside(), std::vector<std::string>{});
}

// The data folder held open without sharing its deletion. The shipped program under Wine sets
// it aside when it secures it (Wine reports its owner as the Unix user), which the held folder
// forbids: securing fails and its contents stay, however the data was asked to go.
// TrustingSetup secures it in place, as Windows does, and only its deletion fails.
TEST(UninstallScenario, RemovalWithTheDataKeepsADataFolderThatCouldNotBeSecured) {
  install_quietly();
  write_service_scenario("{}");
  const std::string data = service_data_folder();
  const std::string theirs = join_path(data, "keep.txt");
  std::ofstream(std::filesystem::path(to_wide(theirs))) << "kept";
  UniqueFile held(::CreateFileW(to_wide(data).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(held);

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet --remove-data", test::SCENARIO_LIMIT_MS);
  held.reset();
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  if (trusting_setup()) {
    expect_in_order(log, {"  forgot 0 entries of RAM disk volumes\n", "  failed: deleting " + data + ": "});
    EXPECT_TRUE(exists(data));
  } else {
    expect_in_order(
        log, {"  forgot 0 entries of RAM disk volumes\n", "  failed: securing the service's folder: "});
    EXPECT_EQ(log.find("deleting " + data), std::string::npos);
    EXPECT_TRUE(exists(theirs));
  }
  // The app alone stays, for a second removal to ask it to forget the user's data.
  EXPECT_EQ(names_in(install_folder()), std::vector<std::string>{"QuolixRamDisk.exe"});
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

std::vector<std::string> path_entries() {
  std::vector<std::string> entries;
  const std::string path = machine_path().value_or("");
  std::string_view text = path;
  for (std::size_t semicolon = 0; semicolon != std::string_view::npos; text.remove_prefix(semicolon + 1)) {
    semicolon = text.find(';');
    entries.emplace_back(text.substr(0, semicolon));
    if (semicolon == std::string_view::npos) break;
  }
  return entries;
}

std::string short_form(const std::string& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(to_wide(path).c_str(), buffer, MAX_PATH);
  return length > 0 && length < MAX_PATH ? from_wide(std::wstring_view(buffer, length)) : path;
}

// Installs into the Program Files folder as `typed` names it, then removes the product with the
// command of its Programs and Features entry: the entry, the PATH and the service know the
// folder by its long form, and nothing of the product is left.
void install_as_typed_then_remove_by_the_entry(const std::string& typed) {
  const MachineBefore before = record_before();
  write_service_scenario("{}");
  remove_log();
  const Run run = run_setup(L"--quiet \"--folder=" + to_wide(typed) + L"\"", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  ASSERT_EQ(run.exit_code, 0u) << read_log();
  const std::string folder = install_folder(), copy = installed_setup();
  EXPECT_EQ(read_uninstall_value("InstallLocation"), folder);
  EXPECT_EQ(read_uninstall_value("DisplayIcon"), join_path(folder, "QuolixRamDisk.exe") + ",0");
  EXPECT_EQ(read_uninstall_value("UninstallString"), "\"" + copy + "\" --uninstall");
  EXPECT_EQ(read_uninstall_value("QuietUninstallString"), "\"" + copy + "\" --uninstall --quiet");
  const std::vector<std::string> entries = path_entries();
  EXPECT_EQ(std::count(entries.begin(), entries.end(), folder), 1) << *machine_path();
  EXPECT_EQ(machine_path()->find(typed), std::string::npos) << *machine_path();
  {
    auto service = open_registry_key(RegistryRoot::LocalMachine,
                                     "SYSTEM\\CurrentControlSet\\Services\\QuolixRamDiskService", KEY_READ);
    ASSERT_TRUE(service);
    EXPECT_EQ(read_registry_string(service->get(), "ImagePath"),
              "\"" + join_path(folder, "ramdisk-service.exe") + "\"");
  }

  // Run as Programs and Features runs it: the quoted program of the command, then its arguments.
  const std::string command = read_uninstall_value("QuietUninstallString").value_or("\"\"");
  const std::size_t quote = command.find('"', 1);
  ASSERT_NE(quote, std::string::npos) << command;
  remove_log();
  const test::Run removal =
      run_program(command.substr(1, quote - 1), to_wide(trim_blanks(command.substr(quote + 1))));
  ASSERT_FALSE(removal.timed_out);
  EXPECT_EQ(removal.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  uninstalling 1.3.1\n", "  uninstalled\n"});
  EXPECT_EQ(log.find("failed"), std::string::npos);
  EXPECT_TRUE(gone_within(folder, std::chrono::seconds(20)));
  const std::vector<std::string> left = path_entries();
  EXPECT_EQ(std::count(left.begin(), left.end(), folder), 0);
  expect_as_before(before);
}

TEST(UninstallScenario, AFolderTypedByItsShortNameIsRecordedLongAndRemovedWhole) {
  const std::string typed = short_form(program_files_folder());
  ASSERT_NE(typed, program_files_folder()) << "no short name for the Program Files folder";
  install_as_typed_then_remove_by_the_entry(typed);
}

TEST(UninstallScenario, AFolderTypedWithATrailingDotIsRecordedLongAndRemovedWhole) {
  install_as_typed_then_remove_by_the_entry(program_files_folder() + ".");
}

// An entry an older setup wrote, with the folder and the command in their short spelling: the
// copy run that way sees that it runs from the install folder, removes itself after it has ended
// and everything else at once. (Wine gives a program its long path whatever it was started by,
// so here only the entry's side is short.)
TEST(UninstallScenario, AnEntryInShortNamesRemovesEverything) {
  const MachineBefore before = record_before();
  install_quietly();
  write_service_scenario("{}");
  const std::string short_folder = short_form(install_folder()),
                    by_short_name = short_form(installed_setup());
  ASSERT_NE(short_folder, install_folder());
  {
    auto entry = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(set_registry_string(entry->get(), "InstallLocation", short_folder));
  }
  remove_log();
  const test::Run run = run_program(by_short_name, L"--uninstall --quiet");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(log.find("failed"), std::string::npos);
  EXPECT_TRUE(gone_within(install_folder(), std::chrono::seconds(20)));
  expect_as_before(before);
}

}  // namespace
}  // namespace qv::test
