// The real setup program and the stand-in product, with an entry whose "InstallLocation" is
// broken: of another type, no full path, or longer than any path can be. The removal finds
// the product by its own programs all the same: where the running copy lives, or at the
// default place.
#include <tuple>

#include "uninstall_scenario.h"

namespace qv::test {
namespace {

struct Broken {
  const char* name;
  DWORD type;
  std::u16string (*data)();
};

std::u16string text(const std::string& value) { return utf8_to_utf16_lossy(value) + u'\0'; }

const Broken ENTRIES[] = {
    {"ANumber", REG_DWORD,
     [] {
       return std::u16string{u'\x0001', u'\0'};
     }},
    {"Bytes", REG_BINARY, [] { return std::u16string(u"\xfeff\x0041\xd800"); }},
    {"Texts", REG_MULTI_SZ, [] { return text("D:\\Elsewhere") + text(install_folder()) + u'\0'; }},
    {"APercentText", REG_SZ, [] { return text("%Pr"); }},
    {"ThreeHundredCharacters", REG_SZ, [] { return text("C:\\" + std::string(297, 'a')); }},
    {"FortyThousandCharacters", REG_SZ, [] { return text("C:\\" + std::string(39997, 'a')); }},
};

class BrokenInstallLocation : public testing::TestWithParam<std::tuple<Broken, bool>> {};

TEST_P(BrokenInstallLocation, TheProductGoesAllTheSame) {
  const auto& [broken, by_the_installed_copy] = GetParam();
  install_quietly();
  write_service_scenario("{}");
  {
    auto key = open_registry_key(RegistryRoot::LocalMachine, UNINSTALL_KEY, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(set_registry_value(key->get(), "InstallLocation", broken.type, broken.data()));
  }
  ASSERT_TRUE(path_holds_folder(machine_path().value_or(""), install_folder()));

  remove_log();
  const test::Run run = remove_quietly(by_the_installed_copy);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 0u);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_TRUE(log.ends_with("  uninstalled\n"));
  EXPECT_EQ(log.find("no app to put the user's folders back"), std::string::npos);
  // (The installed copy goes once it has ended.)
  EXPECT_TRUE(gone_within(install_folder(), std::chrono::seconds(20)));
  EXPECT_FALSE(path_holds_folder(machine_path().value_or(""), install_folder()));
  EXPECT_FALSE(service_exists());
  EXPECT_FALSE(read_uninstall_value("DisplayVersion"));
}

INSTANTIATE_TEST_SUITE_P(Entries, BrokenInstallLocation,
                         testing::Combine(testing::ValuesIn(ENTRIES), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Broken, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "ByTheInstalledCopy" : "FromElsewhere");
                         });

}  // namespace
}  // namespace qv::test
