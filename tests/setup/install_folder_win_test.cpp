// The install folder check as a table, on real folders under Wine.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

#include "common/utf.h"
#include "setup/install_folder.h"
#include "setup/registrations.h"
#include "system/paths.h"
#include "system/registry.h"
#include "tests/system/scripted_report.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::make_folder;
using qv::test::ScratchFolder;
using qv::test::write_file;

constexpr std::optional<qv::FolderProblem> NONE;
constexpr std::optional NOT_LOCAL = qv::FolderProblem::NotLocalNtfs;
constexpr std::optional NOT_EMPTY = qv::FolderProblem::NotEmpty;
constexpr std::optional ELSEWHERE = qv::FolderProblem::LeadsElsewhere;
constexpr std::optional SEMICOLON = qv::FolderProblem::HoldsSemicolon;
constexpr std::optional SERVICE_DATA = qv::FolderProblem::ServiceData;
constexpr std::optional PERCENT = qv::FolderProblem::HoldsPercent;
constexpr std::optional TOO_LONG = qv::FolderProblem::TooLong;
constexpr std::optional ENDS_IN_SPACE = qv::FolderProblem::EndsInSpace;
constexpr std::optional OTHERS = qv::FolderProblem::OthersCanChange;

const std::vector<std::string> EXPECTED = {"EULA.txt", "QuolixRamDisk.exe", "Policy/QuolixRamDisk.admx",
                                           "Policy/de-DE/QuolixRamDisk.adml", "QuolixRamDiskSetup.exe"};

// Wine names the Unix user as the owner of every folder: judged here as Windows judges the
// administrators' own folders, with the report told otherwise where a case says so.
std::optional<qv::FolderProblem> check(const std::string& folder, qv::FolderSecurityReport& report) {
  return qv::check_install_folder(folder, EXPECTED, report);
}
std::optional<qv::FolderProblem> check(const std::string& folder) {
  qv::test::ScriptedReport trusting;
  return check(folder, trusting);
}

// A folder under an existing one whose long form is `units` UTF-16 units long.
std::string folder_of_length(const ScratchFolder& s, std::size_t units) {
  make_folder(s / "p");
  const std::string parent = qv::long_path(s / "p");
  return parent + "\\" + std::string(units - parent.size() - 1, 'x');
}

// "Policy/de-DE/QuolixRamDisk.adml" is the longest expected name: 31 units, then an aside ending
// of up to 20 and a separator must stay below MAX_PATH.
constexpr std::size_t LONGEST_FOLDER = MAX_PATH - 1 - 1 - 31 - 20;

struct FolderCase {
  const char* what;
  // Lays down what the case needs under the scratch folder and gives the path to check.
  std::function<std::string(const ScratchFolder&)> make;
  std::optional<qv::FolderProblem> problem;
};

TEST(InstallFolderCheck, Table) {
  const FolderCase cases[] = {
      {"a relative path", [](const ScratchFolder&) { return std::string("Apps\\Quolix RamDisk"); },
       NOT_LOCAL},
      {"a drive-relative path", [](const ScratchFolder&) { return std::string("C:Quolix RamDisk"); },
       NOT_LOCAL},
      {"\"..\" in the path", [](const ScratchFolder& s) { return s / "x\\..\\Quolix RamDisk"; }, NOT_LOCAL},
      {"\".\" in the path", [](const ScratchFolder& s) { return s / ".\\Quolix RamDisk"; }, NOT_LOCAL},
      {"a drive root", [](const ScratchFolder&) { return std::string("C:\\"); }, NOT_LOCAL},
      {"a missing parent", [](const ScratchFolder& s) { return s / "missing\\Quolix RamDisk"; }, NOT_LOCAL},
      {"a file as parent",
       [](const ScratchFolder& s) {
         write_file(s / "file", "");
         return s / "file\\Quolix RamDisk";
       },
       NOT_LOCAL},
      {"a \";\" in the path",
       [](const ScratchFolder& s) {
         make_folder(s / "a;b");
         return s / "a;b\\Quolix RamDisk";
       },
       SEMICOLON},
      {"a \"%\" in the path", [](const ScratchFolder& s) { return s / "x%OS%y\\Quolix RamDisk"; }, PERCENT},
      {"a \"%\" alone", [](const ScratchFolder& s) { return s / "100%\\Quolix RamDisk"; }, PERCENT},
      // Windows keeps a blank at the end of a name only inside a path, where Explorer cannot
      // handle it; at the path's end it drops it, as it drops a trailing dot anywhere.
      {"a folder name ending in a space", [](const ScratchFolder& s) { return s / "Apps \\Quolix RamDisk"; },
       ENDS_IN_SPACE},
      {"a folder name ending in a space that exists",
       [](const ScratchFolder& s) {
         make_folder(s / "Apps");
         return s / "Apps \\Quolix RamDisk";
       },
       ENDS_IN_SPACE},
      {"a folder chosen with a space at its end", [](const ScratchFolder& s) { return s / "Apps\\ \\"; },
       ENDS_IN_SPACE},
      {"a space at the path's end", [](const ScratchFolder& s) { return s / "Quolix RamDisk "; }, NONE},
      {"a folder name ending in a dot",
       [](const ScratchFolder& s) {
         make_folder(s / "Apps");
         return s / "Apps.\\Quolix RamDisk";
       },
       NONE},
      // Forms of a path that are on no drive letter, or mean another place without "\\?\\".
      {"a volume by its GUID",
       [](const ScratchFolder&) {
         return std::string("\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\Tools\\Quolix RamDisk");
       },
       NOT_LOCAL},
      {"a device path",
       [](const ScratchFolder&) {
         return std::string("\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\Tools\\Quolix RamDisk");
       },
       NOT_LOCAL},
      {"a \"\\\\?\\\" path with a name ending in a dot",
       [](const ScratchFolder& s) { return "\\\\?\\" + qv::long_path(s.path()) + "\\a.\\Quolix RamDisk"; },
       NOT_LOCAL},
      {"a \"\\\\?\\\" path on a drive letter",
       [](const ScratchFolder& s) { return "\\\\?\\" + qv::long_path(s.path()) + "\\Quolix RamDisk"; }, NONE},
      {"a folder as long as the files in it allow",
       [](const ScratchFolder& s) { return folder_of_length(s, LONGEST_FOLDER); }, NONE},
      {"one unit longer", [](const ScratchFolder& s) { return folder_of_length(s, LONGEST_FOLDER + 1); },
       TOO_LONG},
      {"a path of 6,500 parts",
       [](const ScratchFolder&) {
         std::string path = "C:";
         for (int i = 0; i < 6500; ++i) path += "\\a";
         return path + "\\Quolix RamDisk";
       },
       TOO_LONG},
      {"the service's data folder", [](const ScratchFolder&) { return qv::service_data_folder(); },
       SERVICE_DATA},
      {"the service's data folder in other letters and with a trailing \"\\\"",
       [](const ScratchFolder&) { return qv::ascii_lower(qv::service_data_folder()) + "\\"; }, SERVICE_DATA},
      {"inside the service's data folder",
       [](const ScratchFolder&) {
         make_folder(qv::service_data_folder());
         return qv::join_path(qv::service_data_folder(), "Quolix RamDisk");
       },
       SERVICE_DATA},
      {"around the service's data folder",
       [](const ScratchFolder&) { return *qv::parent_folder(qv::service_data_folder()); }, SERVICE_DATA},
      {"beside the service's data folder, its name a prefix",
       [](const ScratchFolder&) { return qv::service_data_folder() + " Tools"; }, NONE},
      {"a folder not there yet", [](const ScratchFolder& s) { return s / "Quolix RamDisk"; }, NONE},
      {"an empty folder",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         return s / "Quolix RamDisk";
       },
       NONE},
      {"only the product's files and their aside copies",
       [](const ScratchFolder& s) {
         const std::string f = s / "Quolix RamDisk";
         make_folder(f);
         make_folder(f + "\\Policy");
         make_folder(f + "\\Policy\\de-DE");
         for (const char* name :
              {"QuolixRamDisk.exe", "quolixramdisk.exe.old", "QuolixRamDisk.exe.old12",
               "QuolixRamDiskSetup.exe", "Policy\\QuolixRamDisk.admx", "Policy\\de-DE\\QuolixRamDisk.adml",
               "Policy\\de-DE\\QuolixRamDisk.adml.old"}) {
           write_file(f + "\\" + name, "x");
         }
         return f;
       },
       NONE},
      {"an unrelated file",
       [](const ScratchFolder& s) {
         const std::string f = s / "Quolix RamDisk";
         make_folder(f);
         write_file(f + "\\QuolixRamDisk.exe", "x");
         write_file(f + "\\notes.txt", "x");
         return f;
       },
       NOT_EMPTY},
      {"an expected name in the wrong subfolder",
       [](const ScratchFolder& s) {
         const std::string f = s / "Quolix RamDisk";
         make_folder(f);
         make_folder(f + "\\Policy");
         write_file(f + "\\Policy\\EULA.txt", "x");
         return f;
       },
       NOT_EMPTY},
      {"an empty subfolder on no file's way",
       [](const ScratchFolder& s) {
         const std::string f = s / "Quolix RamDisk";
         make_folder(f);
         make_folder(f + "\\Other");
         return f;
       },
       NOT_EMPTY},
      {"a file at the path",
       [](const ScratchFolder& s) {
         write_file(s / "Quolix RamDisk", "x");
         return s / "Quolix RamDisk";
       },
       NOT_EMPTY},
  };
  for (const FolderCase& c : cases) {
    ScratchFolder scratch("check");
    const std::string folder = c.make(scratch);
    EXPECT_EQ(check(folder), c.problem) << c.what << ": " << folder;
  }
  ::RemoveDirectoryW(qv::to_wide(qv::service_data_folder()).c_str());
}

// A short (8.3) name on the way names the same folder.
TEST(InstallFolderCheck, TheServiceDataFolderByItsShortName) {
  const std::string data = qv::service_data_folder();
  make_folder(data);
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide(data).c_str(), buffer, MAX_PATH);
  const std::string short_name = qv::from_wide(std::wstring_view(buffer, length));
  const auto problem = check(short_name + "\\Quolix RamDisk");
  ::RemoveDirectoryW(qv::to_wide(data).c_str());
  if (length == 0 || qv::equals_ignoring_ascii_case(short_name, data)) GTEST_SKIP() << "no short names here";
  EXPECT_EQ(problem, SERVICE_DATA) << short_name;
}

// A short name hides nothing: the folder is judged by what its long form holds (a ";" is no
// character of an 8.3 name).
TEST(InstallFolderCheck, ASemicolonBehindAShortName) {
  ScratchFolder scratch("short-semicolon");
  make_folder(scratch / "a;b long name");
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide(scratch / "a;b long name").c_str(), buffer, MAX_PATH);
  const std::string short_name = qv::from_wide(std::wstring_view(buffer, length));
  if (length == 0 || short_name.find(';') != std::string::npos) GTEST_SKIP() << "no short name without it";
  EXPECT_EQ(check(short_name + "\\Quolix RamDisk"), SEMICOLON) << short_name;
}

// The removal's view: every file of the product's and every folder on their way (after what is
// in it), and the rest, which is never walked into.
TEST(InstallFolderContents, SortedForTheRemoval) {
  ScratchFolder scratch("sort");
  const std::string f = scratch / "Quolix RamDisk";
  for (const char* folder : {"", "\\Policy", "\\Policy\\de-DE", "\\Other"}) make_folder(f + folder);
  for (const char* name : {"QuolixRamDisk.exe", "QuolixRamDiskSetup.exe.4242.removing", "notes.txt",
                           "Policy\\de-DE\\QuolixRamDisk.adml.old", "Policy\\mine.txt", "Other\\EULA.txt"}) {
    write_file(f + "\\" + name, "x");
  }
  const auto listing = qv::list_folder(f);
  ASSERT_TRUE(listing);
  qv::FolderContents contents = qv::sort_folder_contents(f, *listing, "", EXPECTED, false);
  std::sort(contents.product_files.begin(), contents.product_files.end());
  std::sort(contents.others.begin(), contents.others.end());
  EXPECT_EQ(contents.product_files, (std::vector<std::string>{f + "\\Policy\\de-DE\\QuolixRamDisk.adml.old",
                                                              f + "\\QuolixRamDisk.exe",
                                                              f + "\\QuolixRamDiskSetup.exe.4242.removing"}));
  EXPECT_EQ(contents.product_folders, (std::vector<std::string>{f + "\\Policy\\de-DE", f + "\\Policy"}));
  EXPECT_EQ(contents.others,
            (std::vector<std::string>{f + "\\Other", f + "\\Policy\\mine.txt", f + "\\notes.txt"}));
  EXPECT_EQ(qv::sort_folder_contents(f, *listing, "", EXPECTED, true).others.size(), 1u);
}

TEST(InstallFolderCheck, Links) {
  ScratchFolder scratch("links");
  make_folder(scratch / "real");
  if (!qv::test::make_folder_link(scratch / "link", scratch / "real"))
    GTEST_SKIP() << "no link can be made here";
  // Wine follows its links when it opens them, so the parent looks like a plain folder until its
  // final path is asked: that is where the check sees it.
  EXPECT_EQ(check(scratch / "link\\Quolix RamDisk"), ELSEWHERE);

  // The folder itself a link, and a link inside the folder.
  EXPECT_EQ(check(scratch / "link"), NOT_EMPTY);
  make_folder(scratch / "Quolix RamDisk");
  ASSERT_TRUE(qv::test::make_folder_link(scratch / "Quolix RamDisk\\Policy", scratch / "real"));
  EXPECT_EQ(check(scratch / "Quolix RamDisk"), NOT_EMPTY);
}

std::string short_name_of(const std::string& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide(path).c_str(), buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? path : qv::from_wide(std::wstring_view(buffer, length));
}

// A copy of this test program, which the build signs as the setup is signed, as the app.
void write_signed_app(const std::string& folder) {
  const qv::Result<std::string> own = qv::own_program_path();
  ASSERT_TRUE(own);
  ASSERT_TRUE(::CopyFileW(qv::to_wide(*own).c_str(),
                          qv::to_wide(qv::join_path(folder, "QuolixRamDisk.exe")).c_str(), FALSE));
}

// The folder an entry names, as an update and a removal judge it: the product's only when it
// passes the refusals, in whatever spelling, and holds one of the product's programs signed as
// the running setup is, or nothing but empty folders of the product's.
TEST(InstallLocationJudgement, Table) {
  const std::string windows_app = qv::join_path(qv::windows_folder(), "QuolixRamDisk.exe");
  write_signed_app(qv::windows_folder());
  const struct {
    const char* what;
    std::function<std::string(const ScratchFolder&)> make;
    const char* refusal;  // how the refusal begins; null: none
    bool products;
  } cases[] = {
      {"a folder holding the signed app",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         write_signed_app(s / "Quolix RamDisk");
         return s / "Quolix RamDisk";
       },
       nullptr, true},
      {"the same by its short name, with a trailing dot",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         write_signed_app(s / "Quolix RamDisk");
         return short_name_of(s / "Quolix RamDisk") + ".";
       },
       nullptr, true},
      {"a folder holding an unsigned file of the app's name",
       [](const ScratchFolder& s) {
         make_folder(s / "Data");
         write_file(s / "Data\\QuolixRamDisk.exe", "x");
         return s / "Data";
       },
       nullptr, false},
      {"a folder holding the signed setup alone, as a downloads folder does",
       [](const ScratchFolder& s) {
         make_folder(s / "Downloads");
         const qv::Result<std::string> own = qv::own_program_path();
         EXPECT_TRUE(::CopyFileW(qv::to_wide(own.value_or("")).c_str(),
                                 qv::to_wide(s / "Downloads\\QuolixRamDiskSetup.exe").c_str(), FALSE));
         return s / "Downloads";
       },
       nullptr, false},
      {"a folder holding only empty folders of the product's",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         make_folder(s / "Quolix RamDisk\\Policy");
         make_folder(s / "Quolix RamDisk\\Policy\\de-DE");
         return s / "Quolix RamDisk";
       },
       nullptr, true},
      {"the same with a file of the user's in them",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk\\Policy");
         write_file(s / "Quolix RamDisk\\Policy\\mine.txt", "x");
         return s / "Quolix RamDisk";
       },
       nullptr, false},
      {"an empty folder",
       [](const ScratchFolder& s) {
         make_folder(s / "Data");
         return s / "Data";
       },
       nullptr, false},
      {"a missing folder", [](const ScratchFolder& s) { return s / "missing"; }, nullptr, false},
      {"a folder of the app's name in it",
       [](const ScratchFolder& s) {
         make_folder(s / "Data\\QuolixRamDisk.exe");
         return s / "Data";
       },
       nullptr, false},
      {"a link to a folder holding the signed app",
       [](const ScratchFolder& s) {
         make_folder(s / "real");
         write_signed_app(s / "real");
         EXPECT_TRUE(qv::test::make_folder_link(s / "link", s / "real"));
         return s / "link";
       },
       "it leads elsewhere", false},
      {"the Windows folder, holding the signed app",
       [](const ScratchFolder&) { return qv::windows_folder(); }, "it is ", false},
      {"the Windows folder with a trailing dot",
       [](const ScratchFolder&) { return qv::windows_folder() + "."; }, "it is ", false},
      {"Program Files by its short name",
       [](const ScratchFolder&) { return short_name_of(qv::program_files_folder()); }, "it is ", false},
      {"a drive root", [](const ScratchFolder&) { return std::string("C:\\"); }, "it is the root of a drive",
       false},
      {"a relative path", [](const ScratchFolder&) { return std::string("Data"); }, "it is not a full path",
       false},
      {"a drive-relative path", [](const ScratchFolder&) { return std::string("C:Data"); },
       "it is not a full path", false},
      {"a text longer than any path", [](const ScratchFolder&) { return "C:\\" + std::string(39997, 'a'); },
       "it is longer than any path", false},
  };
  for (const auto& c : cases) {
    ScratchFolder scratch("judged");
    const std::string folder = c.make(scratch);
    const std::optional<std::string> refusal = qv::refuse_install_location(folder);
    if (c.refusal) {
      EXPECT_TRUE(refusal.value_or("").starts_with(c.refusal)) << c.what << ": " << refusal.value_or("none");
    } else {
      EXPECT_FALSE(refusal) << c.what << ": " << *refusal;
    }
    EXPECT_EQ(qv::is_products_folder(folder, EXPECTED, qv::SetupCopy::DoesNotCount), c.products)
        << c.what << ": " << folder;
  }
  ::DeleteFileW(qv::to_wide(windows_app).c_str());

  // A recorded name that leads out of the folder marks nothing, whatever it leads to.
  ScratchFolder scratch("leading out");
  make_folder(scratch / "real");
  write_signed_app(scratch / "real");
  make_folder(scratch / "Data");
  std::vector<std::string> names = EXPECTED;
  names.insert(names.end(), {"..\\real\\QuolixRamDisk.exe", "../real/QuolixRamDisk.exe"});
  EXPECT_FALSE(qv::products_program_in(scratch / "Data", names, qv::SetupCopy::Counts));
}

// In the folder the entry names the setup's own copy marks it too: every other program of the
// product may be gone. A copy changed after signing marks nothing.
TEST(InstallLocationJudgement, TheSetupCopyCountsWhereTheEntryPoints) {
  ScratchFolder scratch("setup copy");
  make_folder(scratch / "Quolix RamDisk");
  const std::string copy = scratch / "Quolix RamDisk\\QuolixRamDiskSetup.exe";
  ASSERT_TRUE(
      ::CopyFileW(qv::to_wide(qv::own_program_path().value()).c_str(), qv::to_wide(copy).c_str(), FALSE));
  EXPECT_TRUE(qv::is_products_folder(scratch / "Quolix RamDisk", EXPECTED, qv::SetupCopy::Counts));
  EXPECT_FALSE(qv::is_products_folder(scratch / "Quolix RamDisk", EXPECTED, qv::SetupCopy::DoesNotCount));
  {
    std::fstream file(std::filesystem::path(qv::to_wide(copy)),
                      std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(0x1000);
    file.put('\x5A');
  }
  EXPECT_FALSE(qv::is_products_folder(scratch / "Quolix RamDisk", EXPECTED, qv::SetupCopy::Counts));
}

// The folder a removal runs from counts only as the administrators' own, with nobody else able
// to swap a folder above it: a signed program copied into a user's folder says nothing.
TEST(RunningCopysFolder, OnlyTheAdministratorsOwn) {
  const struct {
    const char* what;
    std::string folder, above;  // SDDL of "Apps\\Quolix RamDisk" and of "Apps"
    bool taken;
  } cases[] = {
      {"the administrators' own", qv::test::TRUSTED_SDDL, qv::test::TRUSTED_SDDL, true},
      {"owned by a user", "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;SY)", qv::test::TRUSTED_SDDL, false},
      {"a user may add files", "O:BAD:(A;;FA;;;BA)(A;;0x2;;;BU)", qv::test::TRUSTED_SDDL, false},
      {"a user may rename the folder above", qv::test::TRUSTED_SDDL, "O:BAD:(A;;SD;;;BU)(A;;FA;;;BA)", false},
      {"the folder cannot be read", "", qv::test::TRUSTED_SDDL, false},
      {"the folder above cannot be read", qv::test::TRUSTED_SDDL, "", false},
  };
  for (const auto& c : cases) {
    ScratchFolder scratch("running copy");
    make_folder(scratch / "Apps");
    make_folder(scratch / "Apps\\Quolix RamDisk");
    qv::test::ScriptedReport report;
    report.set(scratch / "Apps\\Quolix RamDisk", c.folder);
    report.set(scratch / "Apps", c.above);
    EXPECT_EQ(qv::only_administrators_can_change(scratch / "Apps\\Quolix RamDisk", report), c.taken)
        << c.what;
  }
  ScratchFolder scratch("running copy link");
  make_folder(scratch / "real");
  ASSERT_TRUE(qv::test::make_folder_link(scratch / "link", scratch / "real"));
  qv::test::ScriptedReport report;
  EXPECT_FALSE(qv::only_administrators_can_change(scratch / "link", report));
  // What Wine itself reports: every folder is the Unix user's.
  if (qv::test::running_on_wine()) {
    EXPECT_FALSE(qv::only_administrators_can_change(scratch / "real"));
  }
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const qv::FolderEntry& entry : qv::list_folder(folder).value_or(std::vector<qv::FolderEntry>{}))
    names.push_back(entry.name);
  std::sort(names.begin(), names.end());
  return names;
}

// An update ended after it set the folder aside: the newest set-aside copy that holds a program
// signed as the setup is goes back to the folder's path when nothing but what the update was
// writing is there.
TEST(SetAsideCopy, PutBackOnlyTheProductsOwnInPlaceOfNothingElse) {
  const struct {
    const char* what;
    std::function<void(const ScratchFolder&)> make;
    const char* put_back;  // the set-aside name moved back; null: nothing changes
  } cases[] = {
      {"the folder empty, the product beside it",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         make_folder(s / "Quolix RamDisk (set aside, 1700000000)");
         write_signed_app(s / "Quolix RamDisk (set aside, 1700000000)");
       },
       "Quolix RamDisk (set aside, 1700000000)"},
      {"the folder gone, as an undo ended half-way leaves it",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk (set aside, 1700000000, 2)");
         write_signed_app(s / "Quolix RamDisk (set aside, 1700000000, 2)");
       },
       "Quolix RamDisk (set aside, 1700000000, 2)"},
      {"the folder holding what the update began to write",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk\\Policy");
         write_file(s / "Quolix RamDisk\\EULA.txt", "new");
         make_folder(s / "Quolix RamDisk (set aside, 1700000000)");
         write_signed_app(s / "Quolix RamDisk (set aside, 1700000000)");
       },
       "Quolix RamDisk (set aside, 1700000000)"},
      {"two copies: the newer",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         make_folder(s / "Quolix RamDisk (set aside, 1700000000)");
         write_signed_app(s / "Quolix RamDisk (set aside, 1700000000)");
         make_folder(s / "Quolix RamDisk (set aside, 1700000900)");
         write_signed_app(s / "Quolix RamDisk (set aside, 1700000900)");
       },
       "Quolix RamDisk (set aside, 1700000900)"},
      {"a file of the user's in the folder",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         write_file(s / "Quolix RamDisk\\notes.txt", "mine");
         make_folder(s / "Quolix RamDisk (set aside, 1700000000)");
         write_signed_app(s / "Quolix RamDisk (set aside, 1700000000)");
       },
       nullptr},
      {"the folder still the product's",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         write_signed_app(s / "Quolix RamDisk");
         make_folder(s / "Quolix RamDisk (set aside, 1700000000)");
         write_signed_app(s / "Quolix RamDisk (set aside, 1700000000)");
       },
       nullptr},
      {"a copy without a signed program",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         make_folder(s / "Quolix RamDisk (set aside, 1700000000)");
         write_file(s / "Quolix RamDisk (set aside, 1700000000)\\QuolixRamDisk.exe", "x");
       },
       nullptr},
      {"a name that only looks like it",
       [](const ScratchFolder& s) {
         make_folder(s / "Quolix RamDisk");
         make_folder(s / "Quolix RamDisk (set aside, soon)");
         write_signed_app(s / "Quolix RamDisk (set aside, soon)");
       },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch("put back");
    c.make(scratch);
    const std::vector<std::string> before = names_in(scratch.path());
    const std::optional<std::string> moved =
        qv::put_back_set_aside_copy(scratch / "Quolix RamDisk", EXPECTED);
    if (!c.put_back) {
      EXPECT_EQ(moved, std::nullopt);
      EXPECT_EQ(names_in(scratch.path()), before);
      continue;
    }
    EXPECT_EQ(moved, std::optional(scratch / c.put_back));
    EXPECT_FALSE(qv::test::exists(scratch / c.put_back));
    EXPECT_TRUE(qv::test::exists(scratch / "Quolix RamDisk\\QuolixRamDisk.exe"));
    EXPECT_FALSE(qv::test::exists(scratch / "Quolix RamDisk\\EULA.txt"));
  }
}

TEST(InstallFolder, DefaultAndInstalledLocation) {
  const std::string program_files = qv::program_files_folder();
  EXPECT_EQ(qv::default_install_folder(std::nullopt), program_files + "\\Quolix RamDisk");
  EXPECT_EQ(qv::default_install_folder("D:\\Apps"), "D:\\Apps\\Quolix RamDisk");

  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, qv::to_wide(qv::UNINSTALL_KEY).c_str());
  EXPECT_EQ(qv::install_location(), program_files + "\\Quolix RamDisk");
  auto key = qv::create_machine_key(qv::UNINSTALL_KEY);
  ASSERT_TRUE(key);
  ASSERT_TRUE(qv::set_registry_string(key->get(), "InstallLocation", ""));
  EXPECT_EQ(qv::install_location(), program_files + "\\Quolix RamDisk");
  ASSERT_TRUE(qv::set_registry_string(key->get(), "InstallLocation", "D:\\Elsewhere\\Quolix RamDisk"));
  EXPECT_EQ(qv::install_location(), "D:\\Elsewhere\\Quolix RamDisk");
  // A relative text is not made full from the current folder.
  ASSERT_TRUE(qv::set_registry_string(key->get(), "InstallLocation", "Quolix RamDisk"));
  EXPECT_EQ(qv::install_location(), "Quolix RamDisk");
  // Any spelling of a folder there is known by its long form.
  wchar_t short_form[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(qv::to_wide(program_files).c_str(), short_form, MAX_PATH);
  ASSERT_GT(length, 0u);
  ASSERT_TRUE(
      qv::set_registry_string(key->get(), "InstallLocation",
                              qv::from_wide(std::wstring_view(short_form, length)) + ".\\Quolix RamDisk"));
  EXPECT_EQ(qv::install_location(), program_files + "\\Quolix RamDisk");
  key->reset();
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, qv::to_wide(qv::UNINSTALL_KEY).c_str());
}

}  // namespace

namespace {

// Whoever could rename, delete or change the access of a folder above it could swap what the
// service runs: refused, also with nothing in the way otherwise.
TEST(InstallFolderCheck, FoldersAboveThatOthersCanChange) {
  ScratchFolder scratch("above");
  make_folder(scratch / "Apps");
  const std::string folder = scratch / "Apps\\Quolix RamDisk";
  const struct {
    const char* what;
    std::string sddl;  // of Apps
    std::optional<qv::FolderProblem> problem;
  } cases[] = {
      {"the administrators' own", qv::test::TRUSTED_SDDL, NONE},
      {"made by a user", "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", OTHERS},
      {"inheriting Modify for Authenticated Users",
       "O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1301bf;;;AU)", OTHERS},
      {"unreadable", "", qv::FolderProblem::AboveUnreadable},
  };
  for (const auto& c : cases) {
    qv::test::ScriptedReport report;
    report.set(scratch / "Apps", c.sddl);
    EXPECT_EQ(check(folder, report), c.problem) << c.what;
  }
  // What Wine itself reports: the Unix user owns every folder, Program Files and the drive's
  // root aside, which are taken as Windows makes them.
  if (qv::test::running_on_wine()) {
    EXPECT_EQ(qv::check_install_folder(folder, EXPECTED), OTHERS);
    EXPECT_EQ(qv::check_install_folder(qv::default_install_folder(std::nullopt), EXPECTED), NONE);
  }
}

}  // namespace
