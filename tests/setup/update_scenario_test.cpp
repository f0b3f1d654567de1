// The real setup program and the stand-in product: a quiet update over a quiet install.
#include "install_scenario.h"
#include "system/processes.h"

namespace qv::test {
namespace {

TEST(UpdateScenario, QuietUpdateKeepsPathAndShortcuts) {
  ASSERT_EQ(run_setup(L"--quiet", 180000).exit_code, 0u);
  const auto path_before = machine_path();
  const std::string menu =
      join_path(known_folder_path(FOLDERID_CommonPrograms).value(), "Quolix RamDisk.lnk");
  ASSERT_TRUE(exists(menu));

  remove_log();
  const test::Run run = run_setup(L"--quiet --no-path", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  std::cout << log;
  expect_in_order(log, {"  installing 1.3.1\n", "  stopping the service\n",
                        "  registering and starting the service\n", "  installed\n"});
  // Wine keeps no owner that the setup sets on a folder, so the folder check sets the product's
  // own folders aside on every run here ("was not safe to keep"); Windows keeps them.
  EXPECT_EQ(machine_path(), path_before);
  EXPECT_TRUE(exists(menu));
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  EXPECT_EQ(product_devices(), 1);
}

// The installed product, running, as a failed update must leave it.
PrefixRecord installed_product() {
  // An earlier test's undo under Wine may have taken the device out (see below).
  if (!read_uninstall_value("DisplayVersion") || product_devices() != 1) {
    write_service_scenario("{}");
    EXPECT_EQ(run_setup(L"--quiet", 180000).exit_code, 0u);
  }
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  return record_prefix();
}

TEST(UpdateScenario, ServiceProgramFailingUndoesTheUpdate) {
  const PrefixRecord before = installed_product();
  write_service_scenario(R"({"install": "no room for the service"})");
  remove_log();
  const test::Run run = run_setup(L"--quiet", 180000);
  write_service_scenario("{}");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  std::cout << log;
  expect_in_order(log, {"  stopping the service\n", "  registering and starting the service\n",
                        "  failed: registering the RamDisk service: no room for the service; undoing\n"});
  // Wine writes no "DriverVersion" into the device's driver key, so the update takes the driver
  // for a new one (DriverInstalled, not DriverReplaced) and its undo uninstalls the device.
  const std::string_view device_removed[] = {
      "HKLM\\SYSTEM\\*\\Enum\\ROOT\\SCSIADAPTER*",
      "HKLM\\SYSTEM\\*\\Control\\Class\\{4D36E97B-E325-11CE-BFC1-08002BE10318}\\*",
  };
  EXPECT_EQ(changed_but_the_data_folder(before, device_removed), "");
}

// The install folder held open without delete sharing, as a command prompt whose current
// folder it is holds it: it can neither be kept (Wine's folder check sets every existing folder
// aside) nor moved aside, so step 1 fails and the update is undone. On Windows the folder is
// kept and a file held the same way fails "replacing {}: {}" (the engine files' tests).
TEST(UpdateScenario, HeldFolderUndoesTheUpdate) {
  const PrefixRecord before = installed_product();
  UniqueFile holder(::CreateFileW(to_wide(install_folder()).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  ASSERT_TRUE(holder);
  remove_log();
  const test::Run run = run_setup(L"--quiet", 180000);
  holder.reset();
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  std::cout << log;
  expect_in_order(log, {"  stopping the service\n", "  failed: securing " + install_folder() + ": "});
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
  const test::Run run = run_setup(L"--quiet", 180000);
  write_service_scenario("{}");
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  std::cout << log;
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
  for (int i = 0; i < 100; ++i) {
    UniqueHandle event(::OpenEventW(SYNCHRONIZE, FALSE, quit.c_str()));
    if (event) break;
    ::Sleep(100);
  }

  remove_log();
  const test::Run run = run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  std::cout << log;
  EXPECT_EQ(log.find("did not quit"), std::string::npos);
  EXPECT_EQ(log.find("could not start the app again"), std::string::npos);
  ASSERT_EQ(::WaitForSingleObject(process.get(), 0), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 21060u);

  // Started again, from the new install folder, and told to quit once more to end the test.
  bool again = false;
  for (int i = 0; i < 100 && !again; ++i) {
    for (const ProcessEntry& entry : list_processes("QuolixRamDisk.exe")) {
      UniqueHandle other(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.process_id));
      wchar_t image[MAX_PATH];
      DWORD length = MAX_PATH;
      if (other && ::QueryFullProcessImageNameW(other.get(), 0, image, &length) &&
          paths_equal(from_wide(std::wstring_view(image, length)), app)) {
        again = true;
      }
    }
    if (!again) ::Sleep(100);
  }
  EXPECT_TRUE(again);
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
  const test::Run run = run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 3010u);
  const std::string log = read_log();
  std::cout << log;
  expect_in_order(
      log, {"  driver carried Some(\"1.3.1.0\"), installed Some(\"1.3.0.0\"), runs true\n",
            "  stopping the service\n",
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
  remove_log();
  const test::Run run = run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  std::cout << log;
  expect_in_order(log, {"  driver carried Some(\"1.3.1.0\"), installed Some(\"1.3.1.0\"), runs true\n",
                        "  stopping the service\n", "  the driver is the same; left as it is\n",
                        "  registering and starting the service\n", "  installed\n"});
  EXPECT_EQ(log.find("installing the driver"), std::string::npos);
  EXPECT_EQ(product_devices(), 1);
}

}  // namespace
}  // namespace qv::test
