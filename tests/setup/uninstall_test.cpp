// The uninstall's decisions: which MountedDevices values go, which install folders may be
// deleted, and whether the setup runs inside the install folder.
#include "setup/uninstall.h"

#include <gtest/gtest.h>

#include "common/utf.h"

namespace qv {
namespace {

const SameName ascii_same = [](std::string_view a, std::string_view b) {
  return equals_ignoring_ascii_case(a, b);
};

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

TEST(NormalisePath, Cases) {
  const struct {
    const char* path;
    const char* normalised;
  } cases[] = {
      {"C:\\Program Files\\Quolix RamDisk", "C:\\Program Files\\Quolix RamDisk"},
      {" C:/Program Files//Quolix RamDisk\\\\ ", "C:\\Program Files\\Quolix RamDisk"},
      {"\\\\?\\C:\\Apps\\.\\X\\..\\Y", "C:\\Apps\\Y"},
      {"C:\\..\\..\\Windows", "C:\\Windows"},
      {"C:\\", "C:\\"},
      {"C:", "C:"},
      {"c:\\.", "c:\\"},
      {"C:\\Apps\\..", "C:\\"},
      {"\\\\server\\share\\apps\\", "\\\\server\\share\\apps"},
      {"\\\\?\\UNC\\server\\share", "\\\\server\\share"},
      {"\\\\server\\share\\..\\..", "\\\\server\\share"},
      {"apps\\x", "apps\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalise_path(c.path), c.normalised) << c.path;
}

TEST(PathIsWithin, ComparesNormalisedComponentsWithoutLetterCase) {
  const struct {
    const char* folder;
    const char* path;
    bool within;
  } cases[] = {
      {"C:\\Program Files\\Quolix RamDisk", "C:\\Program Files\\Quolix RamDisk\\QuolixRamDiskSetup.exe",
       true},
      {"C:\\Program Files\\Quolix RamDisk", "c:\\PROGRAM FILES\\quolix ramdisk\\QuolixRamDiskSetup.exe",
       true},
      {"C:\\Program Files\\Quolix RamDisk\\", "C:/Program Files/Quolix RamDisk/QuolixRamDiskSetup.exe", true},
      {"\\\\?\\C:\\Program Files\\Quolix RamDisk",
       "C:\\Program Files\\.\\Quolix RamDisk\\QuolixRamDiskSetup.exe", true},
      {"C:\\Program Files\\Quolix RamDisk", "C:\\Program Files\\Quolix RamDisk2\\QuolixRamDiskSetup.exe",
       false},
      {"C:\\Program Files\\Quolix RamDisk", "C:\\Program Files\\Quolix RamDisk\\..\\QuolixRamDiskSetup.exe",
       false},
      {"C:\\Program Files\\Quolix RamDisk", "D:\\Program Files\\Quolix RamDisk\\QuolixRamDiskSetup.exe",
       false},
      {"C:\\Program Files\\Quolix RamDisk", "C:\\Downloads\\QuolixRamDiskSetup.exe", false},
      {"Quolix RamDisk", "Quolix RamDisk\\QuolixRamDiskSetup.exe", false},
      {"\\\\srv\\share\\Quolix", "\\\\SRV\\Share\\quolix\\QuolixRamDiskSetup.exe", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(path_is_within(c.folder, c.path, ascii_same), c.within) << c.folder << " | " << c.path;
}

TEST(RefuseInstallFolder, Cases) {
  const std::vector<std::string> kept = {"C:\\Windows",      "C:\\Program Files", "C:\\Program Files (x86)",
                                         "C:\\ProgramData",  "C:\\Users",         "C:\\Users\\ada",
                                         "D:\\Profiles\\bob"};
  const struct {
    const char* folder;
    const char* refusal;  // null: may be deleted
  } cases[] = {
      {"C:\\Program Files\\Quolix RamDisk", nullptr},
      {"D:\\Apps\\Quolix RamDisk", nullptr},
      {"C:\\Windows\\Quolix RamDisk", nullptr},
      {"C:\\Users\\ada\\Apps\\Quolix RamDisk", nullptr},
      {"C:\\", "it is the root of a drive"},
      {"d:", "it is not a full path"},
      {"D:\\.", "it is the root of a drive"},
      {"C:\\Apps\\..", "it is the root of a drive"},
      {"\\\\srv\\share", "it is the root of a drive"},
      {"\\\\srv\\share\\", "it is the root of a drive"},
      {"", "it is not a full path"},
      {"Quolix RamDisk", "it is not a full path"},
      {"C:\\WINDOWS", "it is C:\\Windows"},
      {"c:\\windows\\", "it is C:\\Windows"},
      {"C:\\Program Files", "it is C:\\Program Files"},
      {"C:\\Program Files\\Quolix RamDisk\\..", "it is C:\\Program Files"},
      {"\\\\?\\C:\\Program Files (x86)", "it is C:\\Program Files (x86)"},
      {"C:\\ProgramData", "it is C:\\ProgramData"},
      {"C:\\Users\\Ada", "it is C:\\Users\\ada"},
      {"D:\\Profiles\\bob", "it is D:\\Profiles\\bob"},
      {"D:\\Profiles", "it holds D:\\Profiles\\bob"},
  };
  for (const auto& c : cases) {
    const auto refusal = refuse_install_folder(c.folder, kept, ascii_same);
    if (!c.refusal) {
      EXPECT_FALSE(refusal) << c.folder << ": " << *refusal;
    } else {
      EXPECT_EQ(refusal.value_or("(none)"), c.refusal) << c.folder;
    }
  }
}

TEST(JoinProblems, OneLineEachInTheOrderMet) {
  EXPECT_EQ(join_problems({"removing the RamDisk service: x", "removing the adapter: y"}),
            "removing the RamDisk service: x\nremoving the adapter: y");
  EXPECT_EQ(join_problems({"one"}), "one");
}

}  // namespace
}  // namespace qv
