#include "system/secure_folder.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

#include "common/utf.h"
#include "system/paths.h"
#include "system/security.h"
#include "tests/system/scripted_report.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::exists;
using qv::test::ScratchFolder;

constexpr const char* USER = "S-1-5-21-1-2-3-1001";
constexpr const char* TRUSTED = qv::test::TRUSTED_SDDL;

using qv::test::ScriptedReport;

std::uint64_t now_seconds() { return static_cast<std::uint64_t>(std::time(nullptr)); }

// "{path} (set aside, {seconds})" with the seconds between `from` and now.
bool is_aside_name(const std::string& aside, const std::string& path, std::uint64_t from) {
  const std::string prefix = path + " (set aside, ";
  if (!aside.starts_with(prefix) || !aside.ends_with(")")) return false;
  const std::uint64_t seconds = std::stoull(aside.substr(prefix.size(), aside.size() - prefix.size() - 1));
  return seconds + 1 >= from && seconds <= now_seconds() + 1;
}

TEST(OthersCanChange, Table) {
  const std::string ti = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  const struct {
    std::string sddl;
    std::uint32_t extra;
    bool open;
  } cases[] = {
      {TRUSTED, 0x10116, false},
      {std::string(qv::INSTALL_FOLDER_SDDL), 0x10116, false},
      {"O:SYD:(A;;FA;;;SY)", 0x10116, false},
      {"O:" + ti + "D:(A;;FA;;;" + ti + ")", 0x10116, false},
      {std::string("O:") + USER + "D:(A;;FA;;;SY)", 0x10116, true},  // untrusted owner
      {"O:BA", 0x10116, true},                                       // no DACL at all
      {"O:BAD:(A;OICIIO;0x1301bf;;;BU)", 0x10116, true},             // inherit-only modify
      {"O:BAD:(D;;FA;;;WD)(A;;FA;;;BA)", 0x10116, false},            // a denial
      {"O:BAD:(A;;FR;;;BU)(A;;0x1200a9;;;WD)", 0x10116, false},      // read and execute
      {"O:BAD:(A;;GW;;;BU)", 0x10116, true},                         // generic write, mapped
      {"O:BAD:(A;;GR;;;BU)", 0x10116, false},
      {"O:BAD:(A;;GA;;;CO)(A;;FA;;;S-1-3-4)", 0x10116, false},  // creator owner, owner rights
      {"O:BAD:(A;;0x4;;;BU)", 0x10116, true},                   // add subfolder: an extra right
      {"O:BAD:(A;;0x4;;;BU)", 0, false},
      {"O:BAD:(A;;0x40;;;BU)", 0, true},    // delete child
      {"O:BAD:(A;;WD;;;BU)", 0, true},      // write DAC
      {"O:BAD:(A;;WO;;;AU)", 0, true},      // write owner
      {"O:BAD:(AU;SA;FA;;;WD)", 0, false},  // an audit entry
  };
  for (const auto& c : cases) {
    auto descriptor = qv::security_descriptor_from_sddl(c.sddl);
    ASSERT_TRUE(descriptor) << c.sddl << ": " << descriptor.error().message;
    const auto open = qv::others_can_change(descriptor->get(), c.extra);
    ASSERT_TRUE(open) << c.sddl;
    EXPECT_EQ(*open, c.open) << c.sddl;
  }
}

// Who could swap a folder above an install folder "b\Quolix RamDisk" under "a": whoever may
// rename or delete b or change its access, or may rename what is in a.
TEST(FolderAboveOpenToOthers, Table) {
  const std::string ti = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
  const std::string user_owner = std::string("O:") + USER + "D:(A;;FA;;;SY)";
  const struct {
    const char* what;
    std::string a, b;
    const char* open;  // "a", "b", or none
    bool b_taken_as_made = false;
  } cases[] = {
      {"SYSTEM, Administrators and TrustedInstaller only", TRUSTED,
       "O:" + ti + "D:PAI(A;OICI;FA;;;" + ti + ")(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", nullptr},
      {"Authenticated Users' Modify inherited by b", TRUSTED,
       "O:BAD:AI(A;OICIID;0x1301bf;;;AU)(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)", "b"},
      {"a user owns b", TRUSTED, user_owner, "b"},
      {"a user owns a", user_owner, TRUSTED, "a"},
      {"CREATOR OWNER's full access", TRUSTED, "O:BAD:(A;OICIIO;FA;;;CO)(A;;FA;;;BA)", nullptr},
      {"DELETE on b", TRUSTED, "O:BAD:(A;;SD;;;BU)(A;;FA;;;BA)", "b"},
      {"FILE_DELETE_CHILD on a, which lets b be renamed", "O:BAD:(A;;0x40;;;BU)(A;;FA;;;BA)", TRUSTED, "a"},
      {"WRITE_DAC on a", "O:BAD:(A;;WD;;;BU)(A;;FA;;;BA)", TRUSTED, "a"},
      {"WRITE_OWNER on b", TRUSTED, "O:BAD:(A;;WO;;;AU)(A;;FA;;;BA)", "b"},
      {"adding folders and files to b, which renames nothing", TRUSTED, "O:BAD:(A;;0x6;;;BU)(A;;FA;;;BA)",
       nullptr},
      {"a denial for everyone", TRUSTED, "O:BAD:(D;;FA;;;WD)(A;;FA;;;BA)", nullptr},
      {"no DACL on a", "O:BA", TRUSTED, "a"},
      {"b open to others and a too: the nearer", "O:BAD:(A;;0x40;;;BU)", user_owner, "b"},
      {"b taken as Windows makes it", TRUSTED, user_owner, nullptr, true},
      {"Modify on b only for what b holds", TRUSTED, "O:BAD:(A;OICIIO;0x1301bf;;;BU)(A;;FA;;;BA)", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder("above");
    const std::string a = folder / "a", b = a + "\\b";
    qv::test::make_folder(a);
    qv::test::make_folder(b);
    ScriptedReport report;
    report.set(a, c.a);
    report.set(b, c.b);
    const auto taken = [&](std::string_view above) { return c.b_taken_as_made && qv::paths_equal(above, b); };
    const auto open = qv::folder_above_open_to_others(b + "\\Quolix RamDisk", taken, report);
    ASSERT_TRUE(open) << open.error().message;
    EXPECT_EQ(*open ? std::optional((*open)->folder) : std::nullopt,
              c.open ? std::optional(c.open == std::string("a") ? a : b) : std::nullopt);
  }
}

// The folder found comes with who may do what to it.
TEST(FolderAboveOpenToOthers, SaysWhatOthersMayDo) {
  const struct {
    std::string sddl;
    const char* what;
  } cases[] = {
      {"O:BAD:(A;;SD;;;BU)(A;;FA;;;BA)", "S-1-5-32-545 may rename or delete it"},
      {"O:BAD:(A;;0x1301bf;;;AU)(A;;FA;;;BA)", "S-1-5-11 may rename or delete it"},
      {"O:BAD:(A;;WDWO;;;BU)", "S-1-5-32-545 may change its access and take it over"},
      {std::string("O:") + USER + "D:(A;;FA;;;SY)", "its owner S-1-5-21-1-2-3-1001 may change its access"},
      {"O:BA", "it has no access list, so everybody may do anything to it"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder("above-what");
    qv::test::make_folder(folder / "a");
    ScriptedReport report;
    report.set(folder / "a", c.sddl);
    const auto never = [](std::string_view) { return false; };
    const auto open = qv::folder_above_open_to_others(folder / "a\\Quolix RamDisk", never, report);
    ASSERT_TRUE(open) << open.error().message;
    ASSERT_TRUE(*open) << c.sddl;
    EXPECT_EQ((*open)->folder, folder / "a");
    EXPECT_EQ((*open)->what, c.what) << c.sddl;
  }
}

TEST(FolderAboveOpenToOthers, AFolderThatCannotBeJudgedIsTheError) {
  ScratchFolder folder("above-unread");
  qv::test::make_folder(folder / "a");
  ScriptedReport report;
  report.set(folder / "a", "");
  const auto never = [](std::string_view) { return false; };
  const auto open = qv::folder_above_open_to_others(folder / "a\\Quolix RamDisk", never, report);
  ASSERT_FALSE(open);
  EXPECT_EQ(open.error().message, "access is denied");
  // A folder above that is not there cannot be opened.
  EXPECT_FALSE(qv::folder_above_open_to_others(folder / "missing\\Quolix RamDisk", never, report));
}

// Descriptors that Wine's SDDL reader does not make: owner Administrators and the given DACL.
class BuiltDescriptor {
 public:
  explicit BuiltDescriptor(PACL dacl) {
    ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
    DWORD size = sizeof owner_;
    ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, owner_, &size);
    ::SetSecurityDescriptorOwner(&descriptor_, owner_, FALSE);
    ::SetSecurityDescriptorDacl(&descriptor_, TRUE, dacl, FALSE);
  }
  PSECURITY_DESCRIPTOR get() { return &descriptor_; }

 private:
  SECURITY_DESCRIPTOR descriptor_{};
  alignas(8) unsigned char owner_[SECURITY_MAX_SID_SIZE]{};
};

TEST(OthersCanChange, ANullDaclGrantsEverybodyEverything) {
  BuiltDescriptor descriptor(nullptr);
  EXPECT_EQ(qv::others_can_change(descriptor.get(), 0), true);
}

TEST(OthersCanChange, ObjectEntriesCountWhoeverTheyName) {
  // Written out by hand: Wine makes no object entries. An ACL header, then one
  // ACCESS_ALLOWED_OBJECT_ACE with an object type, for SYSTEM.
  unsigned char system[SECURITY_MAX_SID_SIZE] = {};
  DWORD sid_size = sizeof system;
  ASSERT_TRUE(::CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &sid_size));
  for (const BYTE type : {BYTE{ACCESS_ALLOWED_OBJECT_ACE_TYPE}, BYTE{ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE},
                          BYTE{ACCESS_ALLOWED_COMPOUND_ACE_TYPE}}) {
    alignas(8) unsigned char bytes[128] = {};
    const WORD ace_size = static_cast<WORD>(4 + 4 + 4 + 16 + sid_size);
    auto* acl = reinterpret_cast<ACL*>(bytes);
    acl->AclRevision = ACL_REVISION_DS;
    acl->AclSize = static_cast<WORD>(sizeof(ACL) + ace_size);
    acl->AceCount = 1;
    unsigned char* ace = bytes + sizeof(ACL);
    ace[0] = type;
    ace[1] = 0;
    std::memcpy(ace + 2, &ace_size, 2);
    const DWORD mask = FILE_ALL_ACCESS, flags = ACE_OBJECT_TYPE_PRESENT;
    std::memcpy(ace + 4, &mask, 4);
    std::memcpy(ace + 8, &flags, 4);
    std::memset(ace + 12, 0x11, 16);
    std::memcpy(ace + 28, system, sid_size);
    BuiltDescriptor descriptor(acl);
    EXPECT_EQ(qv::others_can_change(descriptor.get(), 0), true) << int{type};
  }
}

TEST(SecureFolder, AMissingFolderIsCreatedAndSecured) {
  ScratchFolder folder("secure-missing");
  ScriptedReport report;
  const std::string path = folder / "Quolix RamDisk";
  const auto outcome = qv::secure_folder(path, TRUSTED, true, report);
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_TRUE(outcome->created);
  EXPECT_TRUE(outcome->moved_aside.empty());
  const DWORD attributes = ::GetFileAttributesW(qv::to_wide(path).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
  // The folder this call made is known by its identity, not taken on trust by its name.
  EXPECT_EQ(report.asked, 0);
}

TEST(SecureFolder, ATrustedFolderIsKept) {
  ScratchFolder folder("secure-trusted");
  ScriptedReport report;
  const std::string path = folder / "kept";
  qv::test::make_folder(path);
  qv::test::write_file(path + "\\file.txt", "stays");
  const auto outcome = qv::secure_folder(path, qv::INSTALL_FOLDER_SDDL, true, report);
  ASSERT_TRUE(outcome) << outcome.error().message;
  EXPECT_FALSE(outcome->created);
  EXPECT_TRUE(outcome->moved_aside.empty());
  EXPECT_TRUE(exists(path + "\\file.txt"));
  EXPECT_EQ(report.asked, 1);
}

TEST(SecureFolder, UntrustedFoldersAreSetAsideAndMadeAnew) {
  const struct {
    const char* name;
    std::string reported;
    bool set_aside;
  } cases[] = {
      {"owned by a user", std::string("O:") + USER + "D:(A;OICI;FA;;;" + USER + ")", true},
      {"inherit-only modify for users", "O:BAD:(A;OICI;FA;;;BA)(A;OICIIO;0x1301bf;;;BU)", true},
      {"the owner cannot be read", "", true},
      {"a deny entry for everyone", "O:BAD:(D;OICI;FA;;;WD)(A;OICI;FA;;;BA)", false},
  };
  for (const auto& c : cases) {
    ScratchFolder folder("secure-untrusted");
    ScriptedReport report;
    const std::string path = folder / "data";
    qv::test::make_folder(path);
    qv::test::write_file(path + "\\planted.txt", "theirs");
    report.set(path, c.reported);
    const std::uint64_t from = now_seconds();
    const auto outcome = qv::secure_folder(path, TRUSTED, false, report);
    ASSERT_TRUE(outcome) << c.name << ": " << outcome.error().message;
    if (!c.set_aside) {
      EXPECT_TRUE(outcome->moved_aside.empty()) << c.name;
      EXPECT_FALSE(outcome->created) << c.name;
      continue;
    }
    ASSERT_EQ(outcome->moved_aside.size(), 1u) << c.name;
    EXPECT_TRUE(is_aside_name(outcome->moved_aside[0], path, from)) << outcome->moved_aside[0];
    EXPECT_TRUE(outcome->created) << c.name;
    EXPECT_TRUE(exists(outcome->moved_aside[0] + "\\planted.txt")) << c.name;
    EXPECT_FALSE(exists(path + "\\planted.txt")) << c.name;
  }
}

// What follows the seconds in an aside name of the path: "" for "{path} (set aside, {s})",
// "2" for "..., 2)", "random" for sixteen hex digits; "no" when it is not an aside name.
std::string aside_suffix(const std::string& aside, const std::string& path) {
  const std::string prefix = path + " (set aside, ";
  if (!aside.starts_with(prefix) || !aside.ends_with(")")) return "no";
  std::string rest = aside.substr(prefix.size(), aside.size() - prefix.size() - 1);
  const std::size_t digits = rest.find_first_not_of("0123456789");
  if (digits == 0) return "no";
  if (digits == std::string::npos) return "";
  if (rest.compare(digits, 2, ", ") != 0) return "no";
  rest = rest.substr(digits + 2);
  if (rest.size() == 16 && rest.find_first_not_of("0123456789abcdef") == std::string::npos) return "random";
  return rest;
}

// Aside names that are taken, by a run in the same second or made ahead by someone who may
// write beside the folder, are passed over.
TEST(SecureFolder, TakenAsideNamesArePassedOver) {
  const struct {
    unsigned taken;  // names taken for each of the next seconds: the plain one, then ", 2" on
    std::string expected;
  } cases[] = {{0, ""}, {1, "2"}, {3, "4"}, {9, "random"}};
  for (const auto& c : cases) {
    ScratchFolder folder("secure-taken");
    ScriptedReport report;
    const std::string path = folder / "data";
    qv::test::make_folder(path);
    report.set(path, std::string("O:") + USER + "D:(A;OICI;FA;;;" + USER + ")");
    const std::uint64_t from = now_seconds();
    for (std::uint64_t second = from - 1; second <= from + 30; ++second) {
      for (unsigned number = 1; number <= c.taken; ++number) {
        qv::test::make_folder(path + " (set aside, " + std::to_string(second) +
                              (number == 1 ? "" : ", " + std::to_string(number)) + ")");
      }
    }
    const auto outcome = qv::secure_folder(path, TRUSTED, false, report);
    ASSERT_TRUE(outcome) << c.taken << ": " << outcome.error().message;
    ASSERT_EQ(outcome->moved_aside.size(), 1u);
    EXPECT_EQ(aside_suffix(outcome->moved_aside[0], path), c.expected) << outcome->moved_aside[0];
    EXPECT_TRUE(outcome->created);
  }
}

// A removal and an install within one second both set the folder aside: the second may not
// fail because the first took the second's name.
TEST(SecureFolder, ANameTakenThisSecondCountsOnToAFreeOne) {
  ScratchFolder folder("secure-taken");
  ScriptedReport report;
  const std::string path = folder / "data";
  qv::test::make_folder(path);
  qv::test::write_file(path + "\\planted.txt", "theirs");
  report.set(path, std::string("O:") + USER + "D:(A;OICI;FA;;;" + USER + ")");
  const std::uint64_t from = now_seconds();
  std::vector<std::string> taken;
  for (std::uint64_t s = from; s < from + 3; ++s) {
    taken.push_back(path + " (set aside, " + std::to_string(s) + ")");
    qv::test::make_folder(taken.back());
  }
  const auto outcome = qv::secure_folder(path, TRUSTED, false, report);
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->moved_aside.size(), 1u);
  EXPECT_EQ(std::count(taken.begin(), taken.end(), outcome->moved_aside[0]), 0) << outcome->moved_aside[0];
  EXPECT_TRUE(exists(outcome->moved_aside[0] + "\\planted.txt")) << outcome->moved_aside[0];
  EXPECT_TRUE(outcome->created);
}

TEST(SecureFolder, AFileAtThePathIsSetAside) {
  ScratchFolder folder("secure-file");
  ScriptedReport report;
  const std::string path = folder / "data";
  qv::test::write_file(path, "a file");
  const auto outcome = qv::secure_folder(path, TRUSTED, false, report);
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->moved_aside.size(), 1u);
  EXPECT_TRUE(outcome->created);
  EXPECT_TRUE(::GetFileAttributesW(qv::to_wide(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SecureFolder, ALinkAtThePathIsSetAsideAndItsTargetLeftAlone) {
  // Wine renames what a Unix link leads to, never the link itself, so the link stays at the
  // path and the target is what goes aside: only Windows can show this.
  if (qv::test::running_on_wine()) GTEST_SKIP() << "Wine cannot rename a link itself";
  ScratchFolder outside("secure-link-target");
  qv::test::write_file(outside / "theirs.txt", "theirs");
  ScratchFolder folder("secure-link");
  ScriptedReport report;
  const std::string path = folder / "data";
  ASSERT_TRUE(qv::test::make_folder_link(path, outside.path()));
  const auto outcome = qv::secure_folder(path, TRUSTED, false, report);
  ASSERT_TRUE(outcome) << outcome.error().message;
  ASSERT_EQ(outcome->moved_aside.size(), 1u);
  EXPECT_TRUE(outcome->created);
  EXPECT_TRUE(exists(outside / "theirs.txt"));
  EXPECT_FALSE(exists(path + "\\theirs.txt"));
  EXPECT_TRUE(::GetFileAttributesW(qv::to_wide(outcome->moved_aside[0]).c_str()) &
              FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(SecureFolder, APlaceThatLeadsElsewhereIsRefusedAndLeftAsItWas) {
  ScratchFolder folder("secure-place");
  ScriptedReport report;
  qv::test::make_folder(folder / "real");
  qv::test::make_folder(folder / "real\\existing");
  qv::test::write_file(folder / "real\\existing\\theirs.txt", "theirs");
  qv::test::make_folder(folder / "real\\owned");
  qv::test::write_file(folder / "real\\owned\\theirs.txt", "theirs");
  report.set(folder / "real\\owned", std::string("O:") + USER + "D:(A;OICI;FA;;;" + USER + ")");
  ASSERT_TRUE(qv::test::make_folder_link(folder / "link", folder / "real"));

  for (const char* name : {"new", "existing", "owned"}) {
    const std::string path = folder / "link\\" + name;
    const auto outcome = qv::secure_folder(path, TRUSTED, true, report);
    ASSERT_FALSE(outcome) << name;
    EXPECT_EQ(outcome.error().message,
              "it is not where it was chosen to be: a folder above it leads elsewhere");
  }
  // The folder this call made is gone again; what it set aside is back.
  EXPECT_FALSE(exists(folder / "real\\new"));
  EXPECT_TRUE(exists(folder / "real\\existing\\theirs.txt"));
  EXPECT_TRUE(exists(folder / "real\\owned\\theirs.txt"));
  WIN32_FIND_DATAW entry{};
  int count = 0;
  HANDLE find = ::FindFirstFileW(qv::to_wide(folder / "real\\*").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do ++count;
  while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  EXPECT_EQ(count, 4) << "only ., .., existing and owned";

  // Without the place check the same path is accepted.
  EXPECT_TRUE(qv::secure_folder(folder / "link\\existing", TRUSTED, false, report));
}

TEST(SecureFolder, ABadDescriptorIsTheOsError) {
  ScratchFolder folder("secure-sddl");
  ScriptedReport report;
  const auto outcome = qv::secure_folder(folder / "data", "O:BAD:(nonsense", false, report);
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().os_code, 0u);
  EXPECT_FALSE(exists(folder / "data"));
}

TEST(CheckFolderOwner, AsksTheReportForTheHandle) {
  ScratchFolder folder("owner-check");
  ScriptedReport report;
  qv::test::make_folder(folder / "mine");
  report.set(folder / "mine", std::string("O:") + USER + "D:(A;;FA;;;SY)");
  HANDLE handle = ::CreateFileW(qv::to_wide(folder / "mine").c_str(), READ_CONTROL, 7, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  qv::UniqueFile owner(handle);
  EXPECT_EQ(qv::check_folder_owner(handle, qv::SECURE_FOLDER_EXTRA_RIGHTS, report), true);
  // Under Wine the real report names the Unix user as every file's owner.
  const auto real = qv::check_folder_owner(handle, qv::SECURE_FOLDER_EXTRA_RIGHTS);
  ASSERT_TRUE(real) << real.error().message;
  if (qv::test::running_on_wine()) {
    EXPECT_TRUE(*real);
  }
}

}  // namespace
