#include "common/file_bytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using qv::is_regular_file;
using qv::read_file_bytes;
using qv::write_file_bytes;

std::string temp_path(const std::string& name) { return testing::TempDir() + "qv-file-bytes-" + name; }

TEST(FileBytes, WrittenBytesReadBackWhole) {
  std::vector<std::uint8_t> big(3u << 20);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  const std::vector<std::vector<std::uint8_t>> contents = {{}, {0, 0xFF, '\r', '\n', 0x1A}, big};
  const std::string path = temp_path("round-trip");
  for (const auto& bytes : contents) {
    ASSERT_TRUE(write_file_bytes(path, bytes));
    EXPECT_TRUE(is_regular_file(path));
    const auto read = read_file_bytes(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, bytes);
  }
  // A shorter write replaces the longer file.
  ASSERT_TRUE(write_file_bytes(path, std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(read_file_bytes(path), (std::vector<std::uint8_t>{1, 2}));
}

TEST(FileBytes, NothingFromAFolderOrAMissingName) {
  const std::string folder = testing::TempDir();
  const std::string missing = temp_path("missing-folder") + "/file";
  EXPECT_FALSE(read_file_bytes(folder).has_value());
  EXPECT_FALSE(is_regular_file(folder));
  EXPECT_FALSE(read_file_bytes(missing).has_value());
  EXPECT_FALSE(is_regular_file(missing));
  EXPECT_FALSE(write_file_bytes(missing, std::vector<std::uint8_t>{1}));
}

}  // namespace
