// The real setup program and the stand-in product: which folder a removal or an update takes as
// the product's. A signed program copied into a user's folder makes it no install folder; in the
// folder the entry names any of the product's signed programs, its setup copy included, marks
// it; and an update ended after it set the folder aside leaves the product where a rerun finds it.
#include "common/fill.h"
#include "setup/registrations.h"
#include "setup/service_control.h"
#include "uninstall_scenario.h"

namespace qv::test {
namespace {

void copy_file(const std::string& from, const std::string& to) {
  ASSERT_TRUE(::CopyFileW(to_wide(from).c_str(), to_wide(to).c_str(), FALSE))
      << from << " " << ::GetLastError();
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(std::filesystem::path(to_wide(path)), std::ios::binary) << text;
}

void set_machine_path(const std::string& value) {
  auto key = open_registry_key(RegistryRoot::LocalMachine, ENVIRONMENT_KEY, KEY_READ | KEY_SET_VALUE);
  ASSERT_TRUE(key);
  ASSERT_TRUE(set_path_value(key->get(), value));
}

void remove_tree(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(to_wide(folder)), ignored);
}

// The user's own files, named as the product's files are, beside a copy of the setup and of the
// signed app, in a folder of the user's in the machine PATH; the install folder gone. The removal
// run from there deletes none of them and leaves that PATH entry; the product goes all the same.
TEST(ProductFolder, ACopyInAUsersFolderDeletesNothingOfIt) {
  const std::string profile = known_folder_path(FOLDERID_Profile).value();
  for (const std::string& place : {std::string("C:\\Tools"), join_path(profile, "Tools")}) {
    SCOPED_TRACE(place);
    const MachineBefore before = record_before();
    const std::string path_before = machine_path().value_or("");
    install_quietly();
    write_service_scenario("{}");
    ASSERT_TRUE(::CreateDirectoryW(to_wide(place).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(to_wide(join_path(place, "Policy")).c_str(), nullptr));
    const std::string setup = join_path(place, "QuolixRamDiskSetup.exe");
    copy_file(installed_setup(), setup);
    copy_file(join_path(install_folder(), "QuolixRamDisk.exe"), join_path(place, "QuolixRamDisk.exe"));
    const char* users_files[] = {"EULA.txt", "qramdisk.exe", "Policy\\QuolixRamDisk.admx", "notes.txt"};
    for (const char* name : users_files) write_text(join_path(place, name), fill("the user's {}", name));
    set_machine_path(machine_path().value_or("") + ";" + place);
    const std::vector<std::string> names = names_in(place);
    // Its programs cannot go while they run.
    ASSERT_TRUE(stop_service());
    remove_tree(install_folder());
    ASSERT_FALSE(exists(install_folder()));

    remove_log();
    const test::Run run = run_program(setup, L"--uninstall --quiet");
    ASSERT_FALSE(run.timed_out);
    const std::string log = read_log();
    const LogOnFailure shown(log);
    EXPECT_EQ(run.exit_code, 0u);
    expect_in_order(log, {"  uninstalling 1.3.1\n", "  uninstalled\n"});
    for (const char* name : users_files)
      EXPECT_EQ(read_text(join_path(place, name)), fill("the user's {}", name)) << name;
    EXPECT_EQ(names_in(place), names);
    // The setup ran from there and ended; nothing deletes it afterwards.
    EXPECT_FALSE(holds_within([&] { return !exists(setup); }, std::chrono::seconds(5)));
    EXPECT_TRUE(path_holds_folder(machine_path().value_or(""), place));
    EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));

    set_machine_path(path_before);
    remove_tree(place);
    expect_as_before(before);
  }
}

struct Gone {
  const char* name;
  std::vector<const char*> programs;  // deleted from the install folder before the removal
  bool by_the_installed_copy;
};

const Gone GONE[] = {
    {"TheAppByTheInstalledCopy", {"QuolixRamDisk.exe"}, true},
    {"TheAppFromElsewhere", {"QuolixRamDisk.exe"}, false},
    {"ThreeProgramsByTheInstalledCopy", {"QuolixRamDisk.exe", "qramdisk.exe", "ramdisk-service.exe"}, true},
    {"ThreeProgramsFromElsewhere", {"QuolixRamDisk.exe", "qramdisk.exe", "ramdisk-service.exe"}, false},
};

// The product's folder with programs of it deleted, as a virus scanner's quarantine leaves it:
// what is left still marks it, and the removal takes it all, with its PATH entry.
class ProgramsGone : public testing::TestWithParam<Gone> {};

TEST_P(ProgramsGone, TheRemovalTakesTheWholeFolder) {
  const MachineBefore before = record_before();
  install_quietly();
  write_service_scenario("{}");
  ASSERT_TRUE(path_holds_folder(machine_path().value_or(""), install_folder()));
  // A program cannot go while it runs.
  ASSERT_TRUE(stop_service());
  for (const char* program : GetParam().programs)
    ASSERT_TRUE(::DeleteFileW(to_wide(join_path(install_folder(), program)).c_str())) << program;

  remove_log();
  const test::Run run = remove_quietly(GetParam().by_the_installed_copy);
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(run.exit_code, 0u);
  expect_in_order(log, {"  uninstalling 1.3.1\n", "  uninstalled\n"});
  EXPECT_EQ(log.find("it holds no program of Quolix RamDisk's"), std::string::npos);
  EXPECT_TRUE(gone_within(install_folder(), std::chrono::seconds(20)));
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
  expect_as_before(before);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsGone, testing::ValuesIn(GONE),
                         [](const testing::TestParamInfo<Gone>& info) {
                           return std::string(info.param.name);
                         });

// The shipped program sets the install folder aside on every update here (Wine reports no owner
// it trusts); one ended right after that leaves the product in the set-aside copy beside an
// install folder that holds nothing of it yet. Started, then ended from here once its log says so.
std::string update_ended_after_the_set_aside() {
  install_quietly();
  write_service_scenario("{}");
  remove_log();
  std::wstring command = L"\"" + setup_exe() + L"\" --quiet";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
  UniqueHandle process(info.hProcess), thread(info.hThread);
  const std::string said = install_folder() + " was not safe to keep; moved it aside to ";
  const bool seen = holds_within([&] { return read_log().find(said) != std::string::npos; },
                                 std::chrono::minutes(3), std::chrono::milliseconds(1));
  ::TerminateProcess(process.get(), 1);
  ::WaitForSingleObject(process.get(), INFINITE);
  const std::string log = read_log();
  EXPECT_TRUE(seen) << log;
  const std::size_t at = log.find(said);
  if (at == std::string::npos) return {};
  const std::size_t end = log.find('\n', at);
  return log.substr(at + said.size(), end - at - said.size());
}

std::vector<std::string> set_aside_beside_install_folder() {
  std::vector<std::string> found;
  for (const std::string& name : names_in(program_files_folder())) {
    if (name.starts_with("Quolix RamDisk (set aside, ")) found.push_back(name);
  }
  return found;
}

TEST(UpdateEndedHalfWay, RunAgainItFinishesWithTheProductWhole) {
  const std::string aside = update_ended_after_the_set_aside();
  ASSERT_FALSE(aside.empty());
  ASSERT_TRUE(exists(join_path(aside, "QuolixRamDisk.exe")));

  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(run.exit_code, 0u);
  expect_in_order(log, {"  put " + aside + " back in the place of " + install_folder(), "  installed\n"});
  for (const char* name : {"QuolixRamDisk.exe", "qramdisk.exe", "ramdisk-service.exe",
                           "QuolixRamDiskSetup.exe", "EULA.txt", "Policy\\QuolixRamDisk.admx"})
    EXPECT_TRUE(exists(join_path(install_folder(), name))) << name;
  EXPECT_EQ(service_state(), SERVICE_STATE_RUNNING);
  EXPECT_EQ(product_devices(), 1);
}

TEST(UpdateEndedHalfWay, ARemovalThenLeavesNothingOfTheProduct) {
  const MachineBefore before = record_before();
  const std::string aside = update_ended_after_the_set_aside();
  ASSERT_FALSE(aside.empty());

  remove_log();
  const test::Run run = run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(run.exit_code, 0u);
  expect_in_order(log, {"  put " + aside + " back in the place of " + install_folder(), "  uninstalled\n"});
  EXPECT_EQ(set_aside_beside_install_folder(), std::vector<std::string>{});
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
  expect_as_before(before);
}

}  // namespace
}  // namespace qv::test
