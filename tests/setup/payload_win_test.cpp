#include <gtest/gtest.h>

#include "setup/payload.h"

namespace {

TEST(PayloadOnWindows, NativeProcessorAndAMissingArchive) {
  EXPECT_EQ(qv::processor_architecture(), "x64");
  // This test program carries no payload: every call gets the same error, and the install
  // folder holds just the setup's own copy.
  EXPECT_EQ(qv::payload_files().error(), qv::PAYLOAD_DAMAGED);
  EXPECT_EQ(qv::payload_files().error(), qv::PAYLOAD_DAMAGED);
  EXPECT_EQ(qv::install_folder_file_names(), std::vector<std::string>{"QuolixRamDiskSetup.exe"});
}

}  // namespace
