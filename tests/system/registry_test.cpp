#include "system/registry.h"

#include <algorithm>
#include <gtest/gtest.h>

#include "common/utf.h"

namespace {

// A scratch key under the current user, removed again by the fixture.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = "Software\\QvRegistryTest\\" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, qv::to_wide(path_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, key_.put(), nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    key_.reset();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QvRegistryTest");
  }
  void put(const wchar_t* name, DWORD type, std::vector<std::uint8_t> bytes) {
    ASSERT_EQ(::RegSetValueExW(key_.get(), name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  std::vector<std::uint8_t> raw(const wchar_t* name) {
    DWORD size = 0;
    ::RegQueryValueExW(key_.get(), name, nullptr, nullptr, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    ::RegQueryValueExW(key_.get(), name, nullptr, nullptr, bytes.data(), &size);
    return bytes;
  }
  std::string path_;
  qv::UniqueKey key_;
};

TEST_F(Registry, RootsByIndex) {
  EXPECT_TRUE(qv::open_registry_key(qv::RegistryRoot::LocalMachine,
                                    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", KEY_READ));
  EXPECT_TRUE(qv::open_registry_key(qv::RegistryRoot::CurrentUser, path_, KEY_READ));
  for (qv::RegistryRoot users : {qv::RegistryRoot::Users, static_cast<qv::RegistryRoot>(7)}) {
    // Only HKEY_USERS has a ".DEFAULT" key at its top.
    EXPECT_TRUE(qv::open_registry_key(users, ".DEFAULT", KEY_READ)) << static_cast<std::uint32_t>(users);
  }
  const auto missing = qv::open_registry_key(qv::RegistryRoot::CurrentUser, path_ + "\\missing", KEY_READ);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().os_code, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(missing.error().message.ends_with("(os error 2)")) << missing.error().message;
}

TEST_F(Registry, ReadsTakeBytesAsTheyAre) {
  put(L"no_nul", REG_SZ, {'a', 0, 'b', 0});
  put(L"embedded", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0});
  put(L"odd", REG_BINARY, {'x', 0, 'y'});
  put(L"three", REG_BINARY, {1, 2, 3});
  put(L"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  put(L"dword", REG_DWORD, {'h', 0, 'i', 0});
  put(L"lonely", REG_SZ, {'a', 0, 0x00, 0xD8});
  const HKEY k = key_.get();
  EXPECT_EQ(qv::read_registry_string(k, "no_nul"), "ab");
  EXPECT_EQ(qv::read_registry_string(k, "embedded"), "a");
  EXPECT_EQ(qv::read_registry_value(k, "odd"), std::u16string(u"x"));
  EXPECT_EQ(qv::read_registry_dword(k, "three"), std::nullopt);
  EXPECT_EQ(qv::read_registry_dword(k, "qword"), 0x04030201u);
  EXPECT_EQ(qv::read_registry_string(k, "dword"), "hi");
  EXPECT_EQ(qv::read_registry_string(k, "lonely"), "a\xEF\xBF\xBD");
  EXPECT_EQ(qv::read_registry_string(k, "absent"), std::nullopt);
  EXPECT_EQ(qv::read_registry_bytes(k, "absent"), std::nullopt);
}

TEST_F(Registry, WritersLayOutTheirData) {
  const HKEY k = key_.get();
  ASSERT_TRUE(qv::set_shortcuts_value(k, {}));
  EXPECT_EQ(raw(L"Shortcuts"), (std::vector<std::uint8_t>{0, 0}));
  ASSERT_TRUE(qv::set_shortcuts_value(k, {"a", "b"}));
  EXPECT_EQ(raw(L"Shortcuts"), (std::vector<std::uint8_t>{'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
  ASSERT_TRUE(qv::set_registry_string(k, "", "default"));
  EXPECT_EQ(qv::read_registry_string(k, ""), "default");
  ASSERT_TRUE(qv::set_path_value(k, "C:\\X"));
  DWORD type = 0;
  ::RegQueryValueExW(k, L"Path", nullptr, &type, nullptr, nullptr);
  EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
  EXPECT_EQ(raw(L"Path").size(), 10u);
  ASSERT_TRUE(qv::set_registry_value(k, "units", REG_MULTI_SZ, std::u16string(u"a\0\0", 3)));
  EXPECT_EQ(raw(L"units").size(), 6u);
  ASSERT_TRUE(qv::set_registry_string(k, "Ünïcode", "日本語"));
  EXPECT_EQ(qv::read_registry_string(k, "Ünïcode"), "日本語");
}

TEST_F(Registry, DeleteAndList) {
  const HKEY k = key_.get();
  EXPECT_TRUE(qv::delete_registry_value(k, "never-there"));
  EXPECT_TRUE(qv::enum_registry_subkeys(k).empty());
  qv::UniqueKey child;
  ::RegCreateKeyExW(k, L"child-b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.put(), nullptr);
  ::RegCreateKeyExW(k, L"child-a", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, child.put(), nullptr);
  auto names = qv::enum_registry_subkeys(k);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"child-a", "child-b"}));
  put(L"v", REG_SZ, {'a', 0, 0, 0});
  EXPECT_TRUE(qv::delete_registry_value(k, "v"));
  EXPECT_EQ(qv::read_registry_bytes(k, "v"), std::nullopt);
}

TEST_F(Registry, CreateMachineKeyMakesThePath) {
  const std::string path = "SOFTWARE\\QvRegistryTest\\" + std::to_string(::GetCurrentProcessId()) + "\\a\\b";
  auto key = qv::create_machine_key(path);
  ASSERT_TRUE(key) << key.error().message;
  EXPECT_TRUE(qv::open_registry_key(qv::RegistryRoot::LocalMachine, path, KEY_READ));
  EXPECT_TRUE(qv::create_machine_key(path));
  key->reset();
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\QvRegistryTest");
}

}  // namespace
