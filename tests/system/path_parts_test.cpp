// Paths taken apart by their names: normalising, containment, the folders an uninstall may
// never delete, and the folder above.
#include <gtest/gtest.h>

#include "common/utf.h"
#include "system/paths.h"

namespace qv {
namespace {

// The functions take the name comparison as an argument. The cases here that use it differ in case
// only in ASCII letters, so this simple one is enough for them.
const SameName ascii_same = [](std::string_view a, std::string_view b) {
  return equals_ignoring_ascii_case(a, b);
};

// A ".." never climbs above the root: C:\..\..\Windows gives C:\Windows, and for a network path
// the root is server and share together. "C:" gains no backslash, as it means the current folder
// of that drive and not its root. Letter case is left as given.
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

// Whole components are compared, so "Quolix RamDisk2" is not within "Quolix RamDisk" although the
// text begins alike. A ".." is resolved before comparing, which takes the setup file out of the
// folder. A relative folder contains nothing, even where the names match.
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

// A folder is refused when it is a root, not a full path, one of the kept folders, or above one of
// them. Being beneath a kept folder is no reason to refuse, so C:\Windows\Quolix RamDisk passes.
TEST(RefuseInstallFolder, Cases) {
  // D:\Profiles\bob is listed without its parent, so D:\Profiles can be refused only for what it
  // holds.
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
  // The refusal quotes the kept list's spelling, not the caller's: C:\Users\Ada is answered with
  // "it is C:\Users\ada".
  for (const auto& c : cases) {
    const auto refusal = refuse_install_folder(c.folder, kept, ascii_same);
    // The streamed message is evaluated only when the expectation fails, so *refusal is read only
    // if there is one.
    if (!c.refusal) {
      EXPECT_FALSE(refusal) << c.folder << ": " << *refusal;
    } else {
      // "(none)" turns a missing refusal into a readable mismatch instead of an exception.
      EXPECT_EQ(refusal.value_or("(none)"), c.refusal) << c.folder;
    }
  }
}

TEST(ParentFolder, Cases) {
  const struct {
    const char* path;
    const char* parent;  // null: none
  } cases[] = {
      {"C:\\Program Files\\Quolix RamDisk\\QuolixRamDiskSetup.exe", "C:\\Program Files\\Quolix RamDisk"},
      {"C:\\Program Files\\Quolix RamDisk\\", "C:\\Program Files"},
      {"C:/Apps/x", "C:/Apps"},
      {"C:\\x", "C:\\"},
      {"C:\\", nullptr},
      {"\\\\?\\C:\\x", "\\\\?\\C:\\"},
      {"\\\\server\\share\\x", "\\\\server\\share"},
      {"\\\\server\\share", nullptr},
      {"setup.exe", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> parent = parent_folder(c.path);
    // A root, a bare file name and an empty path have no parent, which is nullopt and not an empty
    // string.
    if (!c.parent) {
      EXPECT_FALSE(parent) << c.path << ": " << *parent;
    } else {
      EXPECT_EQ(parent.value_or("(none)"), c.parent) << c.path;
    }
  }
}

}  // namespace
}  // namespace qv
