// The real setup program and the stand-in product, with an entry whose "InstallLocation" names
// a folder that is not the product's, as any program with administrator rights, an earlier
// broken install or a mistaken edit may leave it: an update ends before it changes anything,
// and a removal deletes none of the user's files there and keeps the folder's PATH entry. The
// user's files bear the product's names but none is a program signed as the product's.
#include <algorithm>

#include "common/fill.h"
#include "setup/install.h"
#include "uninstall_scenario.h"

namespace qv::test {
namespace {

// The user's own files, which bear the names of the product's.
constexpr const char* USERS_FILES[] = {"EULA.txt", "qramdisk.exe", "QuolixRamDisk.exe",
                                       "Policy\\QuolixRamDisk.admx"};

struct Place {
  const char* name;
  std::string (*folder)();  // as the entry names it
  // A folder no install may be: the removal fails naming it, and it holds a setup program of the
  // user's (the refusal alone keeps it).
  bool refused;
};

std::string short_name_of(const std::string& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = ::GetShortPathNameW(to_wide(path).c_str(), buffer, MAX_PATH);
  return length == 0 || length >= MAX_PATH ? path : from_wide(std::wstring_view(buffer, length));
}

const Place PLACES[] = {
    {"UserProfile", [] { return known_folder_path(FOLDERID_Profile).value() + "\\"; }, true},
    {"UserFolder", [] { return std::string("C:\\Data"); }, false},
    {"Windows", [] { return windows_folder(); }, true},
    {"WindowsWithATrailingDot", [] { return windows_folder() + "."; }, true},
    {"ProgramFilesByItsShortName", [] { return short_name_of(program_files_folder()); }, true},
};

class ForeignInstallLocation : public testing::TestWithParam<Place> {
 protected:
  // The product installed, the user's files in the folder, the folder in the machine PATH and
  // named by the entry.
  void SetUp() override {
    spelling_ = GetParam().folder();
    folder_ = long_path(spelling_);
    if (paths_equal(spelling_, program_files_folder())) GTEST_SKIP() << "no short names here";
    install_quietly();
    write_service_scenario("{}");

    ::CreateDirectoryW(to_wide(folder_).c_str(), nullptr);
    ::CreateDirectoryW(to_wide(join_path(folder_, "Policy")).c_str(), nullptr);
    std::vector<std::string> files(std::begin(USERS_FILES), std::end(USERS_FILES));
    if (GetParam().refused) files.emplace_back("QuolixRamDiskSetup.exe");
    for (const std::string& name : files) {
      const std::string path = join_path(folder_, name);
      std::ofstream(std::filesystem::path(to_wide(path)), std::ios::binary) << "the user's " << name;
      users_files_.push_back(path);
    }
    {
      auto key = open_registry_key(RegistryRoot::LocalMachine, ENVIRONMENT_KEY, KEY_READ | KEY_SET_VALUE);
      ASSERT_TRUE(key);
      if (!path_holds_folder(machine_path().value_or(""), spelling_)) {
        ASSERT_TRUE(set_path_value(key->get(), machine_path().value_or("") + ";" + spelling_));
      }
    }
    auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_string(key->get(), "InstallLocation", spelling_));
    above_ = names_in(parent_folder(folder_).value());
  }

  void expect_the_users_files_kept() {
    for (const std::string& path : users_files_) {
      const std::string name = path.substr(folder_.size() + (folder_.ends_with('\\') ? 0 : 1));
      // (Not printed when it differs: the setup may have written a program there.)
      EXPECT_TRUE(read_text(path) == "the user's " + name) << path;
    }
    // Nothing set aside beside it.
    EXPECT_EQ(names_in(parent_folder(folder_).value()), above_);
  }

  std::string spelling_, folder_;
  std::vector<std::string> users_files_, above_;
};

TEST_P(ForeignInstallLocation, AnUpdateChangesNothing) {
  const PrefixRecord before = record_prefix();
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  expect_in_order(
      log, {"  installing 1.3.1\n", "  failed: " + fill(NOT_ITS_FOLDER_ERROR, folder_) + "; undoing\n"});
  EXPECT_EQ(log.find("stopping the service"), std::string::npos);
  EXPECT_EQ(changed_since(before), "");
  expect_the_users_files_kept();
}

// By the installed copy, which lives elsewhere: the product goes from there, with its PATH
// entry, and every other part of it goes too.
TEST_P(ForeignInstallLocation, ARemovalKeepsTheFolderAndItsPathEntry) {
  remove_log();
  const test::Run run = run_program(installed_setup(), L"--uninstall --quiet");
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(run.exit_code, 0u);
  if (GetParam().refused) {
    expect_in_order(log, {"  not deleting " + folder_ + ": it is ", "  uninstalled\n"});
  } else {
    expect_in_order(log, {"  not deleting " + folder_ +
                              " or taking it off the PATH: it holds no program of Quolix RamDisk's\n",
                          "  uninstalled\n"});
  }
  EXPECT_TRUE(path_holds_folder(machine_path().value_or(""), spelling_));
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
  expect_the_users_files_kept();
  EXPECT_TRUE(gone_within(install_folder(), std::chrono::seconds(20)));
  EXPECT_FALSE(service_exists());
  EXPECT_EQ(product_devices(), 0);
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

INSTANTIATE_TEST_SUITE_P(Places, ForeignInstallLocation, testing::ValuesIn(PLACES),
                         [](const testing::TestParamInfo<Place>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qv::test
