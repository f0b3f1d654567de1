// The real setup program and the stand-in product: quiet removals after a quiet install.
#include "uninstall_scenario.h"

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
  auto key = open_registry_key(0, "SYSTEM\\MountedDevices", KEY_READ);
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
    auto key = open_registry_key(0, "SYSTEM\\MountedDevices", KEY_SET_VALUE);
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
  const test::Run run = run_setup(L"--uninstall --quiet --remove-data", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log,
                  {"  uninstalling 1.3.1\n", "  forgot 0 entries of RAM disk volumes\n", "  uninstalled\n"});
  EXPECT_FALSE(exists(install_folder()));
  EXPECT_FALSE(exists(service_data_folder()));
  // Deleted, not set aside first.
  if (trusting_setup()) {
    EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
  }
  // The app forgets the user's data when the desktop shell could start it.
  if (log.find("the user's data stays: ") == std::string::npos) {
    EXPECT_FALSE(exists(user_app_folder()));
  }
  expect_as_before(before);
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
  const test::Run run = run_setup(L"--uninstall --quiet --remove-data", 180000);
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
  EXPECT_FALSE(exists(install_folder()));
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

}  // namespace
}  // namespace qv::test
