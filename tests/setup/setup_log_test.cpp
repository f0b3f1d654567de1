#include "setup/setup_log.h"

#include <gtest/gtest.h>

#include "setup/startup.h"

namespace {

TEST(SetupLog, LineFormat) {
  EXPECT_EQ(qv::setup_log_line({2025, 3, 7, 9, 5, 1}, "installing 1.3.1"),
            "2025-03-07 09:05:01  installing 1.3.1\n");
  EXPECT_EQ(qv::setup_log_line({12345, 12, 31, 23, 59, 59}, ""), "12345-12-31 23:59:59  \n");
  // Only the first line of a message carries the time.
  EXPECT_EQ(qv::setup_log_line({2026, 1, 2, 3, 4, 5}, "a\nb"), "2026-01-02 03:04:05  a\nb\n");
}

TEST(Startup, OldWindowsMessageByExactCode) {
  EXPECT_EQ(
      qv::old_windows_message("de"),
      "Quolix RamDisk erfordert Windows 10 Version 1607 oder höher oder Windows Server 2016 oder höher.");
  EXPECT_EQ(qv::old_windows_message("en"), qv::OLD_WINDOWS_ENGLISH);
  EXPECT_EQ(qv::old_windows_message("pt-BR"), qv::OLD_WINDOWS_ENGLISH);
  EXPECT_EQ(qv::old_windows_message("zh_TW").substr(0, 14), "Quolix RamDisk");
  EXPECT_EQ(qv::startup_problem_name(3), "NoPayload");
  EXPECT_EQ(qv::startup_problem_name(0), "NotAdministrator");
}

}  // namespace
