// The real setup program and the stand-in product: a quiet update over a quiet install.
#include "install_scenario.h"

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
  if (!read_uninstall_value("DisplayVersion")) {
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
  EXPECT_EQ(changed_since(before, device_removed), "");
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
  EXPECT_EQ(changed_since(before), "");
}

}  // namespace
}  // namespace qv::test
