/*
 * Checks how paths are spelled, compared and resolved, and how the replies of volume and storage
 * queries are read. The table tests need no disk, while the others work on real folders, mostly
 * inside a ScratchFolder of their own. Those on canonical paths open a handle first and then ask
 * whether the text it was opened by names the same place directly. Those on long paths make short
 * names through Windows and expect the long ones back.
 */
#include "system/paths.h"

#include <gtest/gtest.h>

#include "common/utf.h"
#include "system/volumes.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::ScratchFolder;

TEST(StripVerbatimPrefix, Table) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"\\\\?\\C:\\Data", "C:\\Data"},
      {"\\\\?\\UNC\\srv\\share", "\\\\srv\\share"},
      {"\\\\?\\", ""},
      {"C:\\Data", "C:\\Data"},
      {"\\\\?\\unc\\srv", "unc\\srv"},
      {"\\\\.\\C:\\Data", "\\\\.\\C:\\Data"},
      {"\\\\?\\UNC", "UNC"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::strip_verbatim_prefix(c.text), c.expected) << c.text;
}

// Trailing backslashes are dropped on both sides, however many there are, which is why an empty
// text equals "\". Slashes are not turned into backslashes, unlike in normalise_path.
TEST(PathsEqual, Table) {
  const struct {
    const char* text;
    const char* path;
    bool equal;
  } cases[] = {
      {" C:\\Program Files\\ ", "c:\\program files", true},
      {"C:\\A", "C:\\A\\B", false},
      {"C:\\A\\\\\\", "C:\\a\\", true},
      {"\tC:\\A\r\n", "C:\\A", true},
      {"C:\\A", " C:\\A", false},  // only the text is trimmed
      {"C:\\Ä", "c:\\ä", true},    // case is ignored beyond ASCII, as in Windows names
      {"C:\\A", "C:/A", false},
      {"", "\\", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qv::paths_equal(c.text, c.path), c.equal) << c.text << " | " << c.path;
}

TEST(FindBracedGuid, Table) {
  using Bytes = std::array<std::uint8_t, 16>;
  // The first three fields of a GUID are stored with the low byte first, so A1B2C3D4 becomes D4 C3
  // B2 A1. The last eight bytes follow the order of the text.
  const Bytes expected{0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00, 0x11, 0x11,
                       0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 0x55, 0x55};
  // Only the first opening brace and what follows it up to the closing one is tried: after "{not a
  // guid}" a good GUID later in the text is not looked for. Dashes are dropped before the digits
  // are counted, and exactly 32 hex digits must remain.
  const struct {
    const char* text;
    std::optional<Bytes> guid;
  } cases[] = {
      {"volume {A1B2C3D4-0000-1111-2222-333344445555} here", expected},
      {"{a1b2c3d4-0000-1111-2222-333344445555}", expected},
      {"{A1B2C3D400001111222233334444555-5}", expected},  // dashes anywhere are dropped
      {"{not a guid} {A1B2C3D4-0000-1111-2222-333344445555}", std::nullopt},
      {"{A1B2C3D4-0000-1111-2222-33334444555}", std::nullopt},    // 31 digits
      {"{A1B2C3D4-0000-1111-2222-3333444455556}", std::nullopt},  // 33 digits
      {"{G1B2C3D4-0000-1111-2222-333344445555}", std::nullopt},
      {"A1B2C3D4-0000-1111-2222-333344445555}", std::nullopt},
      {"{A1B2C3D4-0000-1111-2222-333344445555", std::nullopt},
      {"}{A1B2C3D4-0000-1111-2222-333344445555}", expected},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::find_braced_guid(c.text), c.guid) << c.text;
}

// The expected paths assume Windows and its programs on drive C:. Letter case does not matter, as
// paths_equal ignores it.
TEST(KnownFolders, RealFoldersAndNoneForAnUnknownId) {
  EXPECT_TRUE(qv::paths_equal("C:\\windows", qv::windows_folder())) << qv::windows_folder();
  EXPECT_TRUE(qv::paths_equal("C:\\windows\\system32", qv::system32_folder())) << qv::system32_folder();
  EXPECT_TRUE(qv::paths_equal("C:\\Program Files", qv::program_files_folder())) << qv::program_files_folder();
  // The "?" makes a missing ProgramData folder fail the comparison instead of throwing.
  EXPECT_TRUE(qv::paths_equal(qv::known_folder_path(FOLDERID_ProgramData).value_or("?") + "\\Quolix RamDisk",
                              qv::service_data_folder()))
      << qv::service_data_folder();
  // No folder is registered under this id, and the answer must be nullopt, not an empty path that
  // a caller could append names to.
  const KNOWNFOLDERID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(qv::known_folder_path(unknown), std::nullopt);
}

TEST(OpenForMetadata, ReportsTheOsError) {
  ScratchFolder folder("metadata");
  auto missing = qv::open_for_metadata(folder / "missing", FILE_READ_ATTRIBUTES);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(missing.error().message, qv::os_error_text(ERROR_FILE_NOT_FOUND));
  auto opened = qv::open_for_metadata(folder.path(), 0xE0080);
  // The error is read only when the expectation fails, and then opened does hold one.
  EXPECT_TRUE(opened) << opened.error().message;
}

TEST(CanonicalPath, PlainAndShortPathsLeadWhereTheySay) {
  ScratchFolder folder("canonical");
  const std::string long_name = folder / "a folder with a long name";
  qv::test::make_folder(long_name);
  EXPECT_TRUE(qv::is_canonical_path(long_name));
  EXPECT_TRUE(qv::is_canonical_path(long_name + "\\"));

  wchar_t short_form[1024] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide(long_name).c_str(), short_form, 1024);
  // GetShortPathNameW returns 0 on failure, and otherwise the length without the terminating null,
  // which is what the string_view needs.
  ASSERT_GT(length, 0u);
  const std::string short_path = qv::from_wide(std::wstring_view(short_form, length));
  // A volume that keeps no short names gives the long name back. The rest would then prove
  // nothing, so the test stops here.
  ASSERT_NE(short_path, long_name);
  auto handle = qv::open_for_metadata(short_path, FILE_READ_ATTRIBUTES);
  ASSERT_TRUE(handle);
  // The outer result tells whether the check could be made, the inner bool what it found. A short
  // name still counts as canonical, because it names the same folder without passing through a
  // link.
  const auto canonical = qv::check_canonical_path(handle->get(), short_path);
  ASSERT_TRUE(canonical) << canonical.error().message;
  EXPECT_TRUE(*canonical) << short_path;
}

// Every spelling of a folder gives the one the install records: short names, trailing dots
// and blanks, "..", a "\\?\" prefix; what does not exist yet keeps the names given.
TEST(LongPath, OneSpellingOfAFolder) {
  ScratchFolder folder("long-path");
  const std::string long_name = folder / "a folder with a long name";
  qv::test::make_folder(long_name);
  wchar_t short_form[1024] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide(long_name).c_str(), short_form, 1024);
  ASSERT_GT(length, 0u);
  const std::string short_path = qv::from_wide(std::wstring_view(short_form, length));
  ASSERT_NE(short_path, long_name);
  // Parts that exist get their long names, and the rest is appended as written: in "<short>\not
  // yet\Quolix RamDisk" only the part before "\not yet" changes. Trailing dots and blanks go, as
  // Windows ignores them in a name.
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {long_name, long_name},
      {short_path, long_name},
      {short_path + "\\Quolix RamDisk", long_name + "\\Quolix RamDisk"},
      {short_path + "\\not yet\\Quolix RamDisk", long_name + "\\not yet\\Quolix RamDisk"},
      {long_name + ".", long_name},
      {long_name + ". .", long_name},
      {long_name + ".\\Quolix RamDisk", long_name + "\\Quolix RamDisk"},
      {long_name + "\\x\\..\\Quolix RamDisk", long_name + "\\Quolix RamDisk"},
      {"\\\\?\\" + short_path + "\\Quolix RamDisk", long_name + "\\Quolix RamDisk"},
      {folder / "missing\\Quolix RamDisk", folder / "missing\\Quolix RamDisk"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::long_path(c.path), c.expected) << c.path;

  // Both sides are brought to their long form before comparing, so either may be short or end in a
  // dot. A folder counts as within itself, but "-other" only shares the beginning of its name.
  EXPECT_TRUE(qv::long_path_within(short_path, long_name + "\\QuolixRamDiskSetup.exe"));
  EXPECT_TRUE(qv::long_path_within(long_name + ".", short_path + "\\Policy\\x"));
  EXPECT_TRUE(qv::long_path_within(short_path, long_name));
  EXPECT_FALSE(qv::long_path_within(long_name + "\\x", long_name));
  EXPECT_FALSE(qv::long_path_within(long_name, long_name + "-other\\x"));
}

// A "\\?\" path keeps its exact meaning: it loses the prefix only where nothing changes with it.
TEST(LongPath, VerbatimFormsKeepTheirMeaning) {
  ScratchFolder folder("long-path-verbatim");
  // The scratch path may itself contain short names, so the expected value of the last case is
  // built from its long form.
  const std::string here = qv::long_path(folder.path());
  // Volume and GLOBALROOT paths work only with the prefix, so they come back untouched. The last
  // case reads the same either way and loses it.
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\Tools",
       "\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\Tools"},
      {"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Tools",
       "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Tools"},
      // Without the prefix Windows would read these otherwise: C:\a, C:\c, x in the current folder.
      {"\\\\?\\C:\\a.", "\\\\?\\C:\\a."},
      {"\\\\?\\C:\\b\\..\\c", "\\\\?\\C:\\b\\..\\c"},
      {"\\\\?\\x", "\\\\?\\x"},
      {"\\\\?\\" + here + "\\missing", here + "\\missing"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::long_path(c.path), c.expected) << c.path;
}

// A program started from a folder past MAX_PATH is named "\\?\C:\..." by Windows; its long form
// is had all the same. (Wine reaches such paths without the prefix too, so the failure this
// guards against shows only on Windows.)
TEST(LongPath, PastMaxPathTheLongNamesAreFound) {
  ScratchFolder folder("long-path-deep");
  std::string deep = qv::long_path(folder.path());
  // Each round adds 61 characters, a backslash and 60 letters, so a path that starts below
  // MAX_PATH (260) ends between 260 and 320. A single name stays well under the limit of 255.
  while (deep.size() < MAX_PATH) {
    deep += "\\" + std::string(60, 'd');
    // Without the prefix CreateDirectoryW refuses paths of about this length unless long paths are
    // enabled.
    ASSERT_TRUE(::CreateDirectoryW(qv::to_wide("\\\\?\\" + deep).c_str(), nullptr)) << deep;
  }
  const std::string long_name = deep + "\\a folder with a long name";
  ASSERT_TRUE(::CreateDirectoryW(qv::to_wide("\\\\?\\" + long_name).c_str(), nullptr));
  wchar_t short_form[2048] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide("\\\\?\\" + long_name).c_str(), short_form, 2048);
  ASSERT_GT(length, 0u);
  // The prefix passed in comes back with the short name. It is taken off so that the path can be
  // tried both with and without it below.
  const std::string short_path =
      qv::strip_verbatim_prefix(qv::from_wide(std::wstring_view(short_form, length)));
  // Stops where the volume made no short name, since long_path would then have nothing to expand.
  ASSERT_FALSE(short_path.ends_with("a folder with a long name")) << short_path;
  EXPECT_EQ(qv::long_path("\\\\?\\" + short_path + "\\QuolixRamDiskSetup.exe"),
            long_name + "\\QuolixRamDiskSetup.exe");
  EXPECT_EQ(qv::long_path(short_path), long_name);
}

// One look per part at most, and none past the first part that is not there: a path of 6,500
// parts is no deeper a walk than one of two.
TEST(LongPath, APathOfManyPartsIsWalkedInALoop) {
  // This makes 2 + 6500 * 2 = 13,002 characters, still below the 32,767 that Windows allows for a
  // path.
  std::string path = "C:";
  for (int i = 0; i < 6500; ++i) path += "\\a";
  EXPECT_EQ(qv::long_path(path), path);
  // The deep path is the folder here and C:\a lies above it, so the answer is no.
  EXPECT_FALSE(qv::long_path_within(path, "C:\\a"));
}

TEST(CanonicalPath, AFolderThroughALinkIsNot) {
  ScratchFolder folder("canonical-link");
  qv::test::make_folder(folder / "real");
  qv::test::make_folder(folder / "real\\inner");
  ASSERT_TRUE(qv::test::make_folder_link(folder / "link", folder / "real"));

  // The inner folder is real, but the path reaches it through a link and so names a place other
  // than where it leads.
  EXPECT_FALSE(qv::is_canonical_path(folder / "link\\inner"));
  EXPECT_TRUE(qv::is_canonical_path(folder / "real\\inner"));
  auto handle = qv::open_for_metadata(folder / "link\\inner", FILE_READ_ATTRIBUTES);
  // Opening follows the link without an error. Only the comparison with the path shows the detour.
  ASSERT_TRUE(handle);
  const auto canonical = qv::check_canonical_path(handle->get(), folder / "link\\inner");
  ASSERT_TRUE(canonical) << canonical.error().message;
  EXPECT_FALSE(*canonical);
  // A path that cannot be opened is not canonical either; this form has no way to report an error.
  EXPECT_FALSE(qv::is_canonical_path(folder / "missing"));
}

TEST(Volumes, MountPointAndNoRamDiskHere) {
  ScratchFolder folder("volumes");
  // The "?" keeps back() from being called on an empty string and fails the check if no volume is
  // found.
  EXPECT_EQ(qv::volume_path_name(folder.path()).value_or("?").back(), '\\');
  EXPECT_FALSE(qv::is_ram_disk_path(folder.path()));
  // A drive that does not exist is answered with false, as is one that is not a RAM disk.
  EXPECT_FALSE(qv::is_ram_disk_path("Q:\\no such drive"));
}

// Bytes past the given values are zero. The size must be at least the number of values, as nothing
// checks the index.
std::vector<std::byte> bytes(std::initializer_list<int> values, std::size_t size) {
  std::vector<std::byte> out(size);
  std::size_t i = 0;
  for (int v : values) out[i++] = static_cast<std::byte>(v);
  return out;
}

// The reply is a VOLUME_DISK_EXTENTS: the count in the first four bytes, then from offset 8
// extents of 24 bytes, each beginning with its disk number. One extent thus needs 8 + 24 = 32
// bytes, and 31 are refused. Numbers are little-endian, so 04 03 02 01 is 0x01020304. The count 1,
// 0, 0, 1 is 0x01000001, which a reader of the first byte alone would take for one.
TEST(Volumes, DiskExtentsTable) {
  const struct {
    std::vector<std::byte> reply;
    std::optional<std::uint32_t> disk;
  } cases[] = {
      {bytes({1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}, 32), 3u},
      {bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x03, 0x02, 0x01}, 32), 0x01020304u},
      {bytes({1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}, 31), std::nullopt},
      {bytes({2, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0}, 56), std::nullopt},  // spread over two disks
      {bytes({0}, 32), std::nullopt},
      {bytes({1, 0, 0, 1}, 32), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::single_extent_disk_number(c.reply), c.disk);
}

// Builds a STORAGE_DEVICE_DESCRIPTOR reply with only the vendor offset, little-endian at byte 12,
// and the vendor text filled in. The size must be at least 16 for the offset to fit.
std::vector<std::byte> descriptor(std::uint32_t vendor_offset, std::string_view vendor, std::size_t size) {
  std::vector<std::byte> out(size);
  for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<std::byte>((vendor_offset >> (8 * i)) & 0xFF);
  // Text past the end is cut off: at offset 60 of 64 bytes only "QVRA" fits, with no null after
  // it.
  for (std::size_t i = 0; i < vendor.size() && vendor_offset + i < size; ++i) {
    out[vendor_offset + i] = static_cast<std::byte>(vendor[i]);
  }
  return out;
}

// The text ends at the first null or at the end of the reply, and padding blanks are trimmed. An
// offset of 0 means that the device gives no vendor. The byte FF is not valid UTF-8 and becomes
// the replacement character U+FFFD, so the result can be shown as text. The explicit length 6
// keeps the null inside "QV\0RAM", which would otherwise end the string early.
TEST(Volumes, StorageDescriptorTable) {
  const struct {
    std::vector<std::byte> reply;
    std::optional<std::string> vendor;
  } cases[] = {
      {descriptor(40, "QVRAM", 64), "QVRAM"},
      {descriptor(40, "  QVRAM   ", 64), "QVRAM"},
      {descriptor(60, "QVRAM", 64), "QVRA"},  // the end of the reply ends it
      {descriptor(40, std::string("QV\0RAM", 6), 64), "QV"},
      {descriptor(40,
                  "\xff"
                  "QVRAM",
                  64),
       "\xef\xbf\xbdQVRAM"},
      {descriptor(0, "QVRAM", 64), std::nullopt},
      {descriptor(64, "", 64), std::nullopt},       // beyond the reply
      {descriptor(20, "QVRAM", 39), std::nullopt},  // shorter than the descriptor
  };
  for (const auto& c : cases) EXPECT_EQ(qv::storage_vendor_id(c.reply), c.vendor);
}

// Nothing is asserted: the test passes once the call comes back, and a call that waited without
// limit for an unresponsive window would hang here.
TEST(BroadcastEnvironmentChange, Returns) { qv::broadcast_environment_change(); }

}  // namespace
