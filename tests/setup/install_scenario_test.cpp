// The real setup program installing the stand-in product in a prefix of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/utf.h"
#include "setup/registrations.h"
#include "setup/service_control.h"
#include "setup_runner.h"
#include "system/paths.h"
#include "system/registry.h"

namespace qv {
namespace {

bool exists(const std::string& path) {
  return ::GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::string> machine_path() {
  auto key = open_registry_key(0, ENVIRONMENT_KEY, KEY_READ);
  if (!key) return std::nullopt;
  return read_registry_string(key->get(), "Path");
}

// The stand-in payload carries no driver package yet: the install must fail at the driver,
// say so, and leave the machine as it found it.
TEST(InstallScenario, QuietInstallWithoutADriverFailsAndUndoesEverything) {
  const std::string folder = join_path(program_files_folder(), "Quolix RamDisk");
  const auto path_before = machine_path();
  ASSERT_FALSE(exists(folder));
  test::remove_log();

  const test::Run run = test::run_setup(L"--quiet", 180000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);

  const std::string log = test::read_log();
  const std::vector<std::string> in_order = {"installing 1.3.1",
                                             "driver carried None, installed None, runs false",
                                             "installing the driver", "failed: installing the driver: "};
  std::size_t at = 0;
  for (const std::string& line : in_order) {
    const auto found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << log;
    at = found + line.size();
  }
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos) << log;
  EXPECT_EQ(log.find("\ninstalled"), std::string::npos) << log;

  EXPECT_FALSE(exists(folder));
  EXPECT_FALSE(exists(join_path(folder, "QuolixRamDisk.exe")));
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
  EXPECT_FALSE(service_exists());
  EXPECT_EQ(machine_path(), path_before);
}

}  // namespace
}  // namespace qv
