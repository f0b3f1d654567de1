// The start-up road of the real program, in a Wine prefix of its own.
#include <gtest/gtest.h>

#include "setup/command_line.h"
#include "setup/registrations.h"
#include "setup/startup.h"
#include "setup_runner.h"
#include "system/registry.h"

namespace {

using qv::test::read_log;
using qv::test::run_setup;

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { qv::test::remove_log(); }
};

TEST_F(Startup, BadCommandLineLogsTheUsage) {
  const auto run = run_setup(L"--bogus");
  EXPECT_EQ(run.exit_code, 87u);
  const std::string want = "unknown option --bogus\n" + std::string(qv::USAGE) + "\n";
  const std::string log = read_log();
  ASSERT_GE(log.size(), want.size());
  EXPECT_EQ(log.substr(log.size() - want.size()), want);
  // One time stamp, then the message's own lines as they are.
  EXPECT_EQ(log.find("  unknown option --bogus\n"), 19u) << log;

  EXPECT_EQ(run_setup(L"--quiet=yes").exit_code, 87u);
  EXPECT_NE(read_log().find("  --quiet=yes: --quiet takes no value\nusage: "), std::string::npos);
}

TEST_F(Startup, FolderWithAQuoteIsAUsageError) {
  // Windows reads the "\\" before the closing quote as a quote kept in the value.
  const auto run = run_setup(L"\"--folder=C:\\Apps\\\" --quiet", 20000);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 87u);
  EXPECT_NE(read_log().find("  --folder C:\\Apps\" --quiet: a folder holds no \", so a \\ before the closing "
                            "quote made the quote part of the folder: leave the last \\ out, as in "
                            "\"--folder=C:\\Apps\"\nusage: "),
            std::string::npos)
      << read_log();
}

// Checked in this process: run_setup sets the mode before anything it does touches a file or a
// volume, here the log of a refused command line.
TEST_F(Startup, CriticalErrorsFailTheCall) {
  ::SetErrorMode(0);
  EXPECT_EQ(qv::run_setup({"--bogus"}), 87u);
  EXPECT_NE(::GetErrorMode() & SEM_FAILCRITICALERRORS, 0u);
}

TEST_F(Startup, RunsAppendToOneLog) {
  run_setup(L"--bogus");
  const std::string first = read_log();
  run_setup(L"--uninstall --no-path");
  const std::string both = read_log();
  ASSERT_GT(both.size(), first.size());
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_NE(both.find("--no-path: for an install, not with --uninstall"), std::string::npos);
}

TEST_F(Startup, SecondSetupIsRefused) {
  qv::UniqueHandle held(::CreateMutexW(nullptr, TRUE, L"Global\\QuolixRamDisk.Setup"));
  ASSERT_TRUE(held);
  EXPECT_EQ(run_setup(L"--quiet").exit_code, 1618u);
  EXPECT_NE(read_log().find("  another Quolix RamDisk installer is running\n"), std::string::npos);
}

TEST_F(Startup, QuietRunReachesTheJob) {
  const auto run = run_setup(L"/q");
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  EXPECT_EQ(log.find("cannot go on"), std::string::npos) << log;
  EXPECT_NE(log.find("  installing 1.3.1\n"), std::string::npos) << log;
}

TEST_F(Startup, InstallOnlyOptionsOnAnInstalledMachineAreLeftAside) {
  auto key = qv::create_machine_key(qv::UNINSTALL_KEY);
  ASSERT_TRUE(key);
  ASSERT_TRUE(qv::set_registry_string(key->get(), "DisplayVersion", "1.2.0"));
  run_setup(L"--quiet --no-path --folder=C:\\Elsewhere");
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, qv::to_wide(qv::UNINSTALL_KEY).c_str());
  EXPECT_NE(
      read_log().find("  installed already, where it stays: --no-path, --folder=C:\\Elsewhere left aside\n"),
      std::string::npos)
      << read_log();
}

// Sets the build number the setup reads, and puts the old one back.
class BuildNumber {
 public:
  explicit BuildNumber(const char* value) {
    key_ = std::move(*qv::open_registry_key(
        qv::RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", KEY_ALL_ACCESS));
    old_ = qv::read_registry_string(key_.get(), "CurrentBuildNumber").value_or("19045");
    qv::set_registry_string(key_.get(), "CurrentBuildNumber", value);
  }
  ~BuildNumber() { qv::set_registry_string(key_.get(), "CurrentBuildNumber", old_); }

 private:
  qv::UniqueKey key_;
  std::string old_;
};

TEST_F(Startup, WindowsBuild) {
  {
    BuildNumber old("14000");
    EXPECT_EQ(qv::windows_build_number(), 14000u);
    // Quiet: no message box, so the run ends at once.
    const auto run = run_setup(L"--quiet", 20000);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 1633u);
    EXPECT_NE(read_log().find(std::string("  ") + std::string(qv::OLD_WINDOWS_ENGLISH) + "\n"),
              std::string::npos);
  }
  {
    BuildNumber padded(" +19045 ");
    EXPECT_EQ(qv::windows_build_number(), 19045u);
  }
  {
    BuildNumber letters("19045a");
    EXPECT_EQ(qv::windows_build_number(), 0u);
  }
  EXPECT_EQ(qv::windows_build_number(), 19045u);
  EXPECT_TRUE(qv::is_elevated());  // Wine runs everything as an elevated administrator
}

}  // namespace
