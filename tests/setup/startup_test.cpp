/*
 * Checks the start-up texts without running the setup: which language code picks which message for
 * an old Windows, and the names of two start-up problems.
 */
#include "setup/startup.h"

#include <gtest/gtest.h>

namespace {

TEST(Startup, OldWindowsMessageByExactCode) {
  EXPECT_EQ(
      qv::old_windows_message("de"),
      "Quolix RamDisk erfordert Windows 10 Version 1607 oder höher oder Windows Server 2016 oder höher.");
  EXPECT_EQ(qv::old_windows_message("en"), qv::OLD_WINDOWS_ENGLISH);
  // A regional code tested here falls back to English.
  EXPECT_EQ(qv::old_windows_message("pt-BR"), qv::OLD_WINDOWS_ENGLISH);
  EXPECT_EQ(qv::old_windows_message("zh_TW").substr(0, 14), "Quolix RamDisk");
  EXPECT_EQ(qv::startup_problem_name(qv::StartupProblem::NoPayload), "NoPayload");
  EXPECT_EQ(qv::startup_problem_name(qv::StartupProblem::NotAdministrator), "NotAdministrator");
}

}  // namespace
