// The service operations against the real Service Control Manager and the stand-in service.
#include <windows.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "common/utf.h"
#include "setup/service_control.h"

namespace qv {
namespace {

// The stand-in service program copied into a folder of the prefix, as an install leaves it.
std::string service_folder() {
  const char* unix_path = std::getenv("QV_SERVICE_EXE");
  std::string source = std::string("Z:") + (unix_path ? unix_path : "");
  for (char& c : source) c = c == '/' ? '\\' : c;
  const std::string folder = "C:\\service-test";
  ::CreateDirectoryW(to_wide(folder).c_str(), nullptr);
  ::CopyFileW(to_wide(source).c_str(), to_wide(folder + "\\ramdisk-service.exe").c_str(), FALSE);
  return folder;
}

TEST(ServiceControl, WithoutTheService) {
  ASSERT_FALSE(service_exists());
  EXPECT_TRUE(stop_service());
  EXPECT_TRUE(start_service());
  const Status runs = check_service_runs();
  ASSERT_FALSE(runs);
  EXPECT_EQ(runs.error().message, "there is no RamDisk service");
  EXPECT_TRUE(delete_service());
  auto none = query_service_disks(true, DriverState::NoDisks);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto unsaved = query_service_disks(true, DriverState::HasDisks);
  ASSERT_FALSE(unsaved);
  EXPECT_EQ(unsaved.error().message,
            "the driver has RAM disks, and the RamDisk service does not run to save them");
}

TEST(ServiceControl, ProgramThatCannotRun) {
  auto missing = register_service("C:\\nowhere");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("starting ramdisk-service.exe: "))
      << missing.error().message;
}

TEST(ServiceControl, RegisterStopStartDelete) {
  const std::string folder = service_folder();
  const Status registered = register_service(folder);
  ASSERT_TRUE(registered) << registered.error().message;
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  EXPECT_TRUE(start_service());  // already running

  auto disks = query_service_disks(false, DriverState::HasDisks);
  ASSERT_TRUE(disks) << disks.error().message;
  EXPECT_TRUE(disks->empty());

  ASSERT_TRUE(stop_service());
  EXPECT_EQ(service_state(), SERVICE_STATE_STOPPED);
  EXPECT_TRUE(stop_service());  // stopped already
  auto unreadable = query_service_disks(false, DriverState::ListUnreadable);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().message,
            "the driver has RAM disks, and the RamDisk service does not run to save them");
  // A stopped service that may be started is started to be asked.
  auto asked = query_service_disks(true, DriverState::HasDisks);
  ASSERT_TRUE(asked) << asked.error().message;
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);

  ASSERT_TRUE(delete_service());
  EXPECT_FALSE(service_exists());
}

}  // namespace
}  // namespace qv
