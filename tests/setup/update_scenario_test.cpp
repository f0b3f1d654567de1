// The real setup program and the stand-in product: a quiet update over a quiet install.
#include "system/processes.h"
#include "uninstall_scenario.h"

namespace qv::test {
namespace {

constexpr char SESSION_MANAGER[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";

TEST(UpdateScenario, QuietUpdateKeepsPathAndShortcuts) {
  ASSERT_EQ(run_setup(L"--quiet", test::SCENARIO_LIMIT_MS).exit_code, 0u);
  const auto path_before = machine_path();
  const std::string menu =
      join_path(known_folder_path(FOLDERID_CommonPrograms).value(), "Quolix RamDisk.lnk");
  ASSERT_TRUE(exists(menu));

  remove_log();
  const test::Run run = run_setup(L"--quiet --no-path", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  installing 1.3.1\n", "  stopping the service\n",
                        "  registering and starting the service\n", "  installed\n"});
  if (trusting_setup()) {
    // As on Windows: the folders stay, and the files replaced leave no aside copy behind.
    EXPECT_EQ(log.find("was not safe to keep"), std::string::npos);
    EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
    EXPECT_EQ(aside_files(), std::vector<std::string>{});
  } else {
    // The shipped program trusts no owner Wine reports, so it sets the product's own folders
    // aside on every run here.
    EXPECT_NE(log.find(install_folder() + " was not safe to keep; moved it aside to "), std::string::npos);
    EXPECT_NE(log.find("the service's folder was not safe to keep; moved it aside to "), std::string::npos);
  }
  EXPECT_EQ(machine_path(), path_before);
  EXPECT_TRUE(exists(menu));
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  EXPECT_EQ(product_devices(), 1);
}

// The installed product, running, as a failed update must leave it.
PrefixRecord installed_product() {
  if (!read_uninstall_value("DisplayVersion") || product_devices() != 1) {
    write_service_scenario("{}");
    EXPECT_EQ(run_setup(L"--quiet", test::SCENARIO_LIMIT_MS).exit_code, 0u);
  }
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  return record_prefix();
}

// With a disk image the user saved in the service's data folder. The shipped program sets that
// folder aside under Wine; the undo puts it back as it was, and the driver of the first install
// (taken for a new one, since Wine writes no "DriverVersion") stays.
TEST(UpdateScenario, ServiceProgramFailingUndoesTheUpdate) {
  installed_product();
  const std::string image = write_saved_image();
  const int packages = driver_package_copies();
  const PrefixRecord before = record_prefix();
  write_service_scenario(R"({"install": "no room for the service"})");
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  write_service_scenario("{}");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  stopping the service\n", "  registering and starting the service\n",
                        "  failed: registering the RamDisk service: no room for the service; undoing\n"});
  if (!trusting_setup()) {
    EXPECT_NE(log.find("the service's folder was not safe to keep; moved it aside to "), std::string::npos);
  }
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(read_text(image), SAVED_IMAGE_TEXT);
  EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
  EXPECT_EQ(product_devices(), 1);
  EXPECT_EQ(driver_package_copies(), packages);
  EXPECT_EQ(changed_since(before), "");
}

// Held open without delete sharing, as a command prompt holds its current folder or a program
// a file it reads. The shipped program sets the install folder aside here, which the held
// folder forbids, so step 1 fails. TrustingSetup keeps the folder, as Windows does; a file held
// the same way can be neither replaced nor moved aside. Either way the update is undone.
TEST(UpdateScenario, HeldFolderUndoesTheUpdate) {
  const PrefixRecord before = installed_product();
  const std::string held = trusting_setup() ? join_path(install_folder(), "EULA.txt") : install_folder();
  UniqueFile holder(::CreateFileW(to_wide(held).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(holder);
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  holder.reset();
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  stopping the service\n", trusting_setup() ? "  failed: replacing " + held + ": "
                                                                     : "  failed: securing " + held + ": "});
  EXPECT_EQ(aside_files(), std::vector<std::string>{});
  EXPECT_EQ(log.find("installing the driver"), std::string::npos);
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  EXPECT_EQ(changed_but_the_data_folder(before), "");
}

// An older driver installed: the update replaces it, then fails in step 3. A replaced driver
// cannot be put back, so the undo says so and leaves the rest as it was.
TEST(UpdateScenario, ReplacedDriverCannotBeUndone) {
  installed_product();
  ASSERT_TRUE(set_installed_driver_version("1.3.0.0"));
  const PrefixRecord before = record_prefix();
  write_service_scenario(R"({"install": "no room for the service"})");
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  write_service_scenario("{}");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  driver carried Some(\"1.3.1.0\"), installed Some(\"1.3.0.0\"), runs true\n",
                        "  installing the driver\n", "  failed: registering the RamDisk service: ",
                        "  undoing: the driver installed stays\n"});
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  // The new driver's key is what stays different.
  const std::string_view driver_key[] = {
      "HKLM\\SYSTEM\\*\\Control\\Class\\{4D36E97B-E325-11CE-BFC1-08002BE10318}\\0000 > *"};
  EXPECT_EQ(changed_but_the_data_folder(before, driver_key), "");
}

// The app running from the install folder: the update tells it to quit, and at the end the
// service starts it again.
TEST(UpdateScenario, RunningAppIsClosedAndStartedAgain) {
  installed_product();
  write_service_scenario("{}");
  const std::string app = join_path(install_folder(), "QuolixRamDisk.exe");
  std::wstring command = L"\"" + to_wide(app) + L"\" --background";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
  UniqueHandle process(info.hProcess), thread(info.hThread);
  DWORD session = 0;
  ::ProcessIdToSessionId(info.dwProcessId, &session);
  const std::wstring quit = L"Session\\" + std::to_wstring(session) + L"\\QuolixRamDisk.App.Quit";
  ASSERT_TRUE(test::holds_within(
      [&] { return static_cast<bool>(UniqueHandle(::OpenEventW(SYNCHRONIZE, FALSE, quit.c_str()))); },
      std::chrono::seconds(10)));

  // A program holds the app's file as Windows holds a running program's: it may be renamed but
  // neither written nor deleted. The update moves it to its aside name and writes the new one.
  const std::string eula = join_path(install_folder(), "EULA.txt");
  std::ofstream(std::filesystem::path(to_wide(eula)), std::ios::binary) << "the old text";
  UniqueFile mapped(::CreateFileW(to_wide(eula).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(mapped);

  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(log.find("did not quit"), std::string::npos);
  EXPECT_EQ(log.find("could not start the app again"), std::string::npos);
  if (trusting_setup()) {
    // The held file was moved aside, not written: its handle still reads the old text, the
    // path the new one, and the aside copy is gone after the update (or left to the restart).
    char held[32] = {};
    DWORD got = 0;
    ASSERT_TRUE(::ReadFile(mapped.get(), held, sizeof held, &got, nullptr));
    EXPECT_EQ(std::string(held, got), "the old text");
    const std::string now = read_text(eula);
    EXPECT_FALSE(now.empty());
    EXPECT_NE(now, "the old text");
    mapped.reset();
    EXPECT_EQ(aside_files(), std::vector<std::string>{});
    EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
  }
  mapped.reset();
  ASSERT_EQ(::WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 21060u);

  // Started again, from the new install folder, and told to quit once more to end the test.
  EXPECT_TRUE(test::holds_within(
      [&] {
        for (const ProcessEntry& entry : list_processes("QuolixRamDisk.exe")) {
          UniqueHandle other(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.process_id));
          wchar_t image[MAX_PATH];
          DWORD length = MAX_PATH;
          if (other && ::QueryFullProcessImageNameW(other.get(), 0, image, &length) &&
              paths_equal(from_wide(std::wstring_view(image, length)), app)) {
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(10)));
  if (UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, quit.c_str())); event)
    ::SetEvent(event.get());
}

// An older driver runs (the stand-in driver answers) and the service reports a RAM disk: the
// disks stay, this installer's driver waits in "Driver Update" for the restart, and a quiet run
// asks for the restart.
TEST(UpdateScenario, RamDisksDeferTheDriver) {
  installed_product();
  ASSERT_TRUE(set_installed_driver_version("1.3.0.0"));
  write_service_scenario(R"({"disks":[{"id":"A1","name":"Scratch","size":1073741824,"fileSystem":"ntfs",
    "encrypted":false,"access":"all","mountPoints":["R:\\"],"held":1073741824,"bytesRead":0,"bytesWritten":0}]})");
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 3010u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(
      log, {"  driver carried Some(\"1.3.1.0\"), installed Some(\"1.3.0.0\"), runs true\n",
            "  stopping the service\n",
            // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, cut to the column limit
            "  this installer's driver is installed when Windows restarts; the RAM disks stay until "
            "then\n",
            "  registering and starting the service\n", "  installed\n", "  restart Windows to finish\n"});
  EXPECT_EQ(log.find("installing the driver"), std::string::npos);
  EXPECT_TRUE(exists(join_path(service_data_folder(), "Driver Update\\qvramdisk.inf")));
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
}

// The same driver installed and running: it is left as it is. A driver an earlier run left for
// the restart is moved aside.
TEST(UpdateScenario, SameDriverIsLeftAsItIs) {
  installed_product();
  ASSERT_TRUE(set_installed_driver_version("1.3.1.0"));
  write_service_scenario("{}");
  const std::string driver_update = join_path(service_data_folder(), "Driver Update");
  ASSERT_TRUE(::CreateDirectoryW(to_wide(driver_update).c_str(), nullptr));
  std::ofstream(std::filesystem::path(to_wide(join_path(driver_update, "qvramdisk.inf")))) << "left";
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(log, {"  driver carried Some(\"1.3.1.0\"), installed Some(\"1.3.1.0\"), runs true\n",
                        "  stopping the service\n", "  the driver is the same; left as it is\n",
                        "  registering and starting the service\n", "  installed\n"});
  EXPECT_EQ(log.find("installing the driver"), std::string::npos);
  EXPECT_EQ(product_devices(), 1);
  // Moved to "Driver Update.old", which the end of the update removed (the shipped program
  // under Wine set the whole data folder aside before).
  EXPECT_FALSE(exists(driver_update));
  EXPECT_FALSE(exists(driver_update + ".old"));
  if (trusting_setup()) {
    EXPECT_EQ(set_aside_objects(), std::vector<std::string>{});
  }
}

// A failed update puts a driver an earlier run left for the restart back from its aside name.
TEST(UpdateScenario, FailedUpdatePutsTheDriverLeftForTheRestartBack) {
  if (!trusting_setup()) GTEST_SKIP() << "the shipped program sets the whole data folder aside under Wine";
  installed_product();
  const std::string driver_update = join_path(service_data_folder(), "Driver Update");
  ASSERT_TRUE(::CreateDirectoryW(to_wide(driver_update).c_str(), nullptr));
  std::ofstream(std::filesystem::path(to_wide(join_path(driver_update, "qvramdisk.inf")))) << "left";
  write_service_scenario(R"({"install": "no room for the service"})");
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  write_service_scenario("{}");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(read_text(join_path(driver_update, "qvramdisk.inf")), "left");
  EXPECT_FALSE(exists(driver_update + ".old"));
  EXPECT_EQ(aside_files(), std::vector<std::string>{});
}

// Deletions an earlier removal left for the restart would delete the files of this update in
// place; those of aside copies must still go.
TEST(UpdateScenario, PendingDeletionsInTheFolderAreDroppedButNotThoseOfAsideCopies) {
  installed_product();
  const std::string folder = install_folder();
  const std::vector<std::string> scheduled = {"\\??\\" + folder + "\\QuolixRamDisk.exe",
                                              "\\??\\" + folder + "\\QuolixRamDisk.exe.old2",
                                              "\\??\\" + folder + " Extra\\x.exe"};
  std::u16string value;
  for (const std::string& source : scheduled) value += utf8_to_utf16_lossy(source) + u'\0' + u'\0';
  value += u'\0';
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, SESSION_MANAGER, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_value(key->get(), "PendingFileRenameOperations", REG_MULTI_SZ, value));
  }
  write_service_scenario("{}");
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u) << read_log();
  auto key = open_registry_key(RegistryRoot::LocalMachine, SESSION_MANAGER, KEY_READ);
  ASSERT_TRUE(key);
  const auto kept = read_registry_value(key->get(), "PendingFileRenameOperations");
  ASSERT_TRUE(kept);
  std::u16string expected;
  for (const std::string& source : {scheduled[1], scheduled[2]})
    expected += utf8_to_utf16_lossy(source) + u'\0' + u'\0';
  expected += u'\0';
  EXPECT_EQ(*kept, expected);
  EXPECT_TRUE(exists(join_path(folder, "QuolixRamDisk.exe")));
}

// An earlier update's ".old" copy of the tool, still held with delete sharing by the tool that
// ran from it: its deletion only marks it, so this update sets the tool aside as ".old2".
TEST(UpdateScenario, AHeldAsideCopyPendingDeletionGivesTheNextName) {
  if (!trusting_setup()) GTEST_SKIP() << "the shipped program sets the whole install folder aside under Wine";
  installed_product();
  write_service_scenario("{}");
  const std::string tool = join_path(install_folder(), "qramdisk.exe");
  std::ofstream(std::filesystem::path(to_wide(tool + ".old")), std::ios::binary) << "the older tool";
  std::ofstream(std::filesystem::path(to_wide(tool)), std::ios::binary) << "the old tool";
  const auto hold = [](const std::string& path) {
    return UniqueFile(::CreateFileW(to_wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
  };
  UniqueFile older = hold(tool + ".old"), old = hold(tool);
  ASSERT_TRUE(older);
  ASSERT_TRUE(old);

  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  const LogOnFailure shown(read_log());
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string now = read_text(tool);
  EXPECT_FALSE(now.empty());
  EXPECT_NE(now, "the old tool");
  // Both held copies are deleted but stay listed until their handles close (Wine keeps them, as
  // Windows does for a deletion that is not POSIX-style): the old tool went to ".old2".
  std::vector<std::string> asides = aside_files();
  std::sort(asides.begin(), asides.end());
  EXPECT_EQ(asides, (std::vector<std::string>{tool + ".old", tool + ".old2"}));
  older.reset();
  old.reset();
  EXPECT_EQ(aside_files(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qv::test
