// An older version of the setup (OlderSetup: its payload ships "LICENSE-Icons-Old.txt" and
// lacks "LICENSE-FluentSystemIcons.txt") installs, this version updates it, and a removal by
// either takes every file any of them put in the folder; a file of the user's stays, and once
// it is gone a fresh install finds the folder free.

#include "uninstall_scenario.h"

namespace qv::test {
namespace {

std::wstring older_setup() { return program_from_environment("QV_OLDER_SETUP_EXE"); }

void remove_after_an_update(bool by_the_older_setup) {
  write_service_scenario("{}");
  remove_log();
  const test::Run older = run_program(older_setup(), L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(older.timed_out);
  ASSERT_EQ(older.exit_code, 0u) << read_log();
  const std::string old_file = join_path(install_folder(), "LICENSE-Icons-Old.txt");
  ASSERT_TRUE(exists(old_file));
  ASSERT_FALSE(exists(join_path(install_folder(), "LICENSE-FluentSystemIcons.txt")));
  remove_log();
  const test::Run newer = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(newer.timed_out);
  ASSERT_EQ(newer.exit_code, 0u) << read_log();
  ASSERT_TRUE(exists(join_path(install_folder(), "LICENSE-FluentSystemIcons.txt")));
  const std::string users_file = join_path(install_folder(), "my notes.txt");
  std::ofstream(std::filesystem::path(to_wide(users_file))) << "mine";

  remove_log();
  const test::Run removed = by_the_older_setup
                                ? run_program(older_setup(), L"--uninstall --quiet", test::SCENARIO_LIMIT_MS)
                                : run_setup(L"--uninstall --quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(removed.timed_out);
  EXPECT_EQ(removed.exit_code, 0u);
  std::string log = read_log();
  {
    const LogOnFailure shown(log);
    expect_in_order(
        log, {"  not deleting what is not Quolix RamDisk's in " + install_folder() + ": my notes.txt\n",
              "  uninstalled\n"});
    EXPECT_EQ(names_in(install_folder()), std::vector<std::string>{"my notes.txt"});
    EXPECT_EQ(read_text(users_file), "mine");
  }

  ASSERT_TRUE(::DeleteFileW(to_wide(users_file).c_str()));
  remove_log();
  const test::Run fresh = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(fresh.timed_out);
  EXPECT_EQ(fresh.exit_code, 0u) << read_log();
}

TEST(OlderVersionScenario, ARemovalByThisVersionTakesTheOlderVersionsFiles) { remove_after_an_update(false); }

TEST(OlderVersionScenario, ARemovalByTheOlderVersionTakesThisVersionsFiles) { remove_after_an_update(true); }

}  // namespace
}  // namespace qv::test
