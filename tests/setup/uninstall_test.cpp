// The uninstall's decisions: which MountedDevices values go, and the problems' text.
#include "setup/uninstall.h"

#include <gtest/gtest.h>

#include "common/utf.h"

namespace qv {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// "DMIO:ID:" and a GUID whose stored bytes begin with `start` (padded to 16 bytes with `fill`).
std::vector<std::uint8_t> volume_entry(std::string_view start, char fill = 'x') {
  std::string guid(start);
  guid.resize(16, fill);
  return bytes("DMIO:ID:" + guid);
}

VolumeGuid guid_of(const std::vector<std::uint8_t>& entry) {
  VolumeGuid guid{};
  std::copy(entry.begin() + 8, entry.begin() + 24, guid.begin());
  return guid;
}

TEST(ForgetVolumeEntry, Cases) {
  const auto present = volume_entry("QvRamD", 'p');
  const auto gone = volume_entry("QvRamD", 'g');
  const std::vector<VolumeGuid> volumes = {guid_of(present), guid_of(volume_entry("OtherV", 'p'))};
  auto long_entry = gone;
  long_entry.push_back(0);
  auto short_entry = gone;
  short_entry.pop_back();
  const struct {
    const char* what;
    std::vector<std::uint8_t> data;
    bool forget;
  } cases[] = {
      {"a product volume present now", present, false},
      {"a product volume gone", gone, true},
      {"25 bytes with the same beginning", long_entry, false},
      {"23 bytes with the same beginning", short_entry, false},
      {"another product's GPT volume, gone", volume_entry("OtherV", 'g'), false},
      {"the marker in other letter case", volume_entry("qvramd", 'g'), false},
      {"another prefix", bytes("DMIO:IX:QvRamDgggggggggg"), false},
      {"a drive letter's disk signature and offset", bytes("\x12\x34\x56\x78\0\0\x10\0\0\0\0\0"), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(should_forget_volume_entry(c.data, volumes), c.forget) << c.what;
  }
  EXPECT_TRUE(should_forget_volume_entry(present, {})) << "no volume could be listed";
  EXPECT_TRUE(is_ram_disk_volume_entry(present));
  EXPECT_FALSE(is_ram_disk_volume_entry(long_entry));
}

TEST(JoinProblems, OneLineEachInTheOrderMet) {
  EXPECT_EQ(join_problems({"removing the RamDisk service: x", "removing the adapter: y"}),
            "removing the RamDisk service: x\nremoving the adapter: y");
  EXPECT_EQ(join_problems({"one"}), "one");
}

}  // namespace
}  // namespace qv
