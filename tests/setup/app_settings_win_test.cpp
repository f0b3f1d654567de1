// Reading other users' redirect files under Wine: profiles of made-up users in the ProfileList,
// each with one kind of "Folder Redirects.json".
#include <windows.h>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "common/utf.h"
#include "setup/app_settings.h"
#include "system/desktop_user.h"
#include "system/paths.h"
#include "system/profiles.h"
#include "system/registry.h"
#include "tests/system/test_support.h"

namespace qv {
namespace {

using test::ScratchFolder;

const std::string ONE_REDIRECT =
    R"({"redirects":[{"diskId":"d1","target":{"kind":"temp"},"root":"R:\\","onDisk":"R:\\Temp"}]})";
const std::string NO_REDIRECTS = R"({"redirects":[]})";

std::string padded(const std::string& json, std::size_t size) {
  return json + std::string(size - json.size(), ' ');
}

struct UserCase {
  const char* what;
  bool data_folder;  // "AppData\Local\Quolix RamDisk" is there
  std::function<void(const std::string& data_folder, const ScratchFolder& scratch)> make;
  bool named;
};

void add_profile(const std::string& sid, const std::string& folder) {
  auto key = create_machine_key(std::string(PROFILE_LIST_KEY) + "\\" + sid);
  ASSERT_TRUE(key);
  ASSERT_TRUE(set_registry_string(key->get(), "ProfileImagePath", folder));
}

TEST(ReadFolderRedirects, NamesTheUsersWhoseFileIsThereAndNotEmptyOrCannotBeRead) {
  ScratchFolder scratch("redirect-users");
  const std::string redirects_file = "Folder Redirects.json";
  const UserCase cases[] = {
      {"no file", true, [](const std::string&, const ScratchFolder&) {}, false},
      {"no app data folder", false, [](const std::string&, const ScratchFolder&) {}, false},
      {"no redirects", true,
       [&](const std::string& data, const ScratchFolder&) {
         test::write_file(data + "\\" + redirects_file, NO_REDIRECTS);
       },
       false},
      {"one redirect", true,
       [&](const std::string& data, const ScratchFolder&) {
         test::write_file(data + "\\" + redirects_file, ONE_REDIRECT);
       },
       true},
      {"no redirects member", true,
       [&](const std::string& data, const ScratchFolder&) {
         test::write_file(data + "\\" + redirects_file, "{}");
       },
       true},
      {"a byte-order mark", true,
       [&](const std::string& data, const ScratchFolder&) {
         test::write_file(data + "\\" + redirects_file, "\xEF\xBB\xBF" + NO_REDIRECTS);
       },
       false},
      {"a folder in the file's place", true,
       [&](const std::string& data, const ScratchFolder&) {
         test::make_folder(data + "\\" + redirects_file);
       },
       true},
      {"exactly 1 MiB", true,
       [&](const std::string& data, const ScratchFolder&) {
         test::write_file(data + "\\" + redirects_file, padded(NO_REDIRECTS, std::size_t{1024} * 1024));
       },
       false},
      // Read, it would name nobody: refused, it names the user.
      {"one byte above 1 MiB", true,
       [&](const std::string& data, const ScratchFolder&) {
         test::write_file(data + "\\" + redirects_file, padded(NO_REDIRECTS, 1024 * 1024 + 1));
       },
       true},
  };
  std::vector<UserCase> all(std::begin(cases), std::end(cases));
  // Wine shows a Unix link to a file as a plain file, and opens what it leads to: only Windows
  // can show that the link is refused.
  if (!test::running_on_wine()) {
    all.push_back({"a link to a file without redirects", true,
                   [&](const std::string& data, const ScratchFolder& s) {
                     const std::string target = s / "elsewhere.json";
                     test::write_file(target, NO_REDIRECTS);
                     ASSERT_TRUE(::CreateSymbolicLinkW(to_wide(data + "\\" + redirects_file).c_str(),
                                                       to_wide(target).c_str(),
                                                       SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
                   },
                   true});
  }
  std::vector<std::string> expected;
  int number = 0;
  for (const UserCase& c : all) {
    SCOPED_TRACE(c.what);
    const std::string sid = "S-1-5-21-700-800-900-" + std::to_string(2000 + number);
    const std::string profile = scratch / ("user" + std::to_string(number));
    ++number;
    test::make_folder(profile);
    if (c.data_folder) {
      for (const char* part : {"\\AppData", "\\AppData\\Local", "\\AppData\\Local\\Quolix RamDisk"}) {
        test::make_folder(profile + part);
      }
    }
    c.make(profile + "\\AppData\\Local\\Quolix RamDisk", scratch);
    add_profile(sid, profile);
    if (c.named) expected.push_back(sid);  // made-up accounts show as their SID text
  }
  std::vector<std::string> names = read_folder_redirects();
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

// The signed-in user is the user of the desktop shell: the Windows folder's explorer.exe. Wine
// runs its desktop from the system folder, so there these tests have nobody signed in.
std::optional<UniqueToken> shell_user_token() { return desktop_user_token(); }

std::optional<std::string> signed_in_profile() {
  auto token = shell_user_token();
  if (!token) return std::nullopt;
  return known_folder_path(FOLDERID_Profile, token->get());
}

TEST(ReadFolderRedirects, TheSignedInUsersOwnFileIsNeverRead) {
  const auto profile = signed_in_profile();
  if (!profile) GTEST_SKIP() << "no desktop shell runs";
  const std::string data = *profile + "\\AppData\\Local\\Quolix RamDisk";
  test::make_folder(*profile + "\\AppData");
  test::make_folder(*profile + "\\AppData\\Local");
  test::make_folder(data);
  const std::vector<std::string> before = read_folder_redirects();
  test::write_file(data + "\\Folder Redirects.json", ONE_REDIRECT);
  EXPECT_EQ(read_folder_redirects(), before);
  ::DeleteFileW(to_wide(data + "\\Folder Redirects.json").c_str());
}

TEST(ReadAppSettings, ReadsTheSignedInUsersChoiceAsThatUser) {
  const auto local = [] {
    auto token = shell_user_token();
    return token ? known_folder_path(FOLDERID_LocalAppData, token->get()) : std::nullopt;
  }();
  if (!local) GTEST_SKIP() << "no desktop shell runs";
  const std::string data = *local + "\\Quolix RamDisk";
  test::make_folder(data);
  const std::string file = data + "\\App Settings.json";
  test::write_file(file, "\xEF\xBB\xBF{\"appearance\":2,\"language\":\"de\"}");
  EXPECT_EQ(read_app_settings(), (Chosen{"de", 2}));
  test::write_file(file, R"({"appearance":2.5})");
  EXPECT_EQ(read_app_settings(), std::nullopt);
  ::DeleteFileW(to_wide(file).c_str());
  test::make_folder(file);
  EXPECT_EQ(read_app_settings(), std::nullopt);
  ::RemoveDirectoryW(to_wide(file).c_str());
  EXPECT_EQ(read_app_settings(), std::nullopt);
}

TEST(ReadRegularFile, RefusesWhatIsNotARegularFileAndTellsAMissingOne) {
  ScratchFolder scratch("regular-file");
  test::write_file(scratch / "plain", "0123456789");
  test::make_folder(scratch / "folder");

  EXPECT_EQ(read_regular_file(scratch / "plain", 10, true), "0123456789");
  EXPECT_EQ(read_regular_file(scratch / "plain", 4, false), "0123");
  EXPECT_FALSE(read_regular_file(scratch / "plain", 9, true));
  EXPECT_FALSE(read_regular_file(scratch / "folder", 10, true));
  // A link to a folder is refused under Wine too, which shows it as a reparse point.
  ASSERT_TRUE(test::make_folder_link(scratch / "link", scratch / "folder"));
  EXPECT_FALSE(read_regular_file(scratch / "link", 10, true));
  if (!test::running_on_wine()) {
    ASSERT_TRUE(::CreateSymbolicLinkW(to_wide(scratch / "file-link").c_str(),
                                      to_wide(scratch / "plain").c_str(),
                                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    EXPECT_FALSE(read_regular_file(scratch / "file-link", 10, true));
  }
  const std::pair<std::string, std::uint32_t> missing[] = {{scratch / "missing", 2},
                                                           {scratch / "missing\\x", 3}};
  for (const auto& [path, code] : missing) {
    const auto read = read_regular_file(path, 10, true);
    ASSERT_FALSE(read) << path;
    EXPECT_EQ(read.error().os_code, code);
  }
}

}  // namespace
}  // namespace qv
