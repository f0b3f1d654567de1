#include <gtest/gtest.h>

#include "setup/payload.h"

namespace {

TEST(PayloadOnWindows, NativeProcessorAndAMissingArchive) {
  EXPECT_EQ(qv::processor_architecture(), "x64");
  // This test program carries no payload: every call gets the same error, and the install
  // folder holds just the setup's own copy.
  for (int call = 0; call < 2; ++call) {
    const auto files = qv::payload_files();
    ASSERT_FALSE(files) << call;
    EXPECT_EQ(files.error(), qv::PAYLOAD_DAMAGED);
  }
  EXPECT_EQ(qv::install_folder_file_names(), std::vector<std::string>{"QuolixRamDiskSetup.exe"});
}

}  // namespace
