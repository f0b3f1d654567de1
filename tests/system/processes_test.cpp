#include "system/processes.h"

#include <windows.h>

#include <algorithm>
#include <gtest/gtest.h>

#include "common/utf.h"
#include "system/devices.h"
#include "system/profiles.h"
#include "system/registry.h"
#include "system/security.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::ScratchFolder;

// A copy of this program under another name, started suspended so it stays until killed.
class SuspendedChild {
 public:
  explicit SuspendedChild(const std::string& program) {
    STARTUPINFOW startup{sizeof startup};
    std::wstring line = L"\"" + qv::to_wide(program) + L"\"";
    if (::CreateProcessW(qv::to_wide(program).c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                         nullptr, nullptr, &startup, &info_)) {
      started_ = true;
    }
  }
  ~SuspendedChild() {
    if (!started_) return;
    ::TerminateProcess(info_.hProcess, 0);
    ::WaitForSingleObject(info_.hProcess, 5000);
    ::CloseHandle(info_.hThread);
    ::CloseHandle(info_.hProcess);
  }
  bool started() const { return started_; }
  DWORD id() const { return info_.dwProcessId; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

TEST(ActiveSession, IsThisProcessSessionOutsideSessionZero) {
  DWORD own = 0;
  ASSERT_TRUE(::ProcessIdToSessionId(::GetCurrentProcessId(), &own));
  EXPECT_EQ(qv::active_session_id(), own != 0 ? own : ::WTSGetActiveConsoleSessionId());
}

TEST(ListProcesses, FindsAChildWhateverTheAsciiCase) {
  ScratchFolder folder("processes");
  const std::string program = folder / "QuolixRamDisk.exe";
  ASSERT_TRUE(::CopyFileW(qv::to_wide(qv::test::own_program()).c_str(), qv::to_wide(program).c_str(), FALSE));
  {
    SuspendedChild child(program);
    ASSERT_TRUE(child.started());
    DWORD session = 0;
    ::ProcessIdToSessionId(child.id(), &session);
    for (const char* name : {"quolixramdisk.exe", "QUOLIXRAMDISK.EXE", "QuolixRamDisk.exe"}) {
      const auto found = qv::list_processes(name);
      EXPECT_NE(std::find(found.begin(), found.end(), qv::ProcessEntry{child.id(), session}), found.end())
          << name;
    }
    // Same letters, other length: no match.
    for (const char* name : {"QuolixRamDisk.ex", "QuolixRamDisk.exe ", ""}) {
      const auto found = qv::list_processes(name);
      EXPECT_TRUE(std::none_of(found.begin(), found.end(), [&](auto& e) {
        return e.process_id == child.id();
      })) << name;
    }
  }
}

TEST(ActingAsUserError, ReadsTheThreadsLastError) {
  ::SetLastError(ERROR_ACCESS_DENIED);
  const qv::Error error = qv::acting_as_user_error();
  EXPECT_EQ(error.os_code, 5u);
  EXPECT_EQ(error.message, "Acting as the user: " + qv::os_error_text(5));
}

TEST(SecurityText, ConvertsAndReportsTheOsError) {
  auto descriptor = qv::security_descriptor_from_sddl("O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
  ASSERT_TRUE(descriptor) << descriptor.error().message;
  EXPECT_TRUE(::IsValidSecurityDescriptor(descriptor->get()));
  auto sid = qv::sid_from_string("S-1-5-18");
  ASSERT_TRUE(sid);
  EXPECT_TRUE(::IsWellKnownSid(sid->get(), WinLocalSystemSid));

  auto bad_descriptor = qv::security_descriptor_from_sddl("O:BAD:(X;;;;;)");
  ASSERT_FALSE(bad_descriptor);
  EXPECT_NE(bad_descriptor.error().os_code, 0u);
  EXPECT_TRUE(bad_descriptor.error().message.ends_with(")"));
  auto bad_sid = qv::sid_from_string("S-1-x");
  ASSERT_FALSE(bad_sid);
  EXPECT_EQ(bad_sid.error().os_code, static_cast<std::uint32_t>(ERROR_INVALID_SID));
}

TEST(Devices, OpenAndControlReportTheOsError) {
  auto missing = qv::open_device_no_access("\\\\.\\QvNoSuchDevice7");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().os_code, 0u);

  // A file accepts no volume query; the call still goes out and its error comes back.
  ScratchFolder folder("devices");
  qv::test::write_file(folder / "f.txt", "x");
  auto file = qv::open_device_no_access(folder / "f.txt");
  ASSERT_TRUE(file) << file.error().message;
  std::byte out[128] = {};
  auto returned = qv::device_io_control(file->get(), 0x560000, {}, out);
  EXPECT_FALSE(returned);
}

class UserProfilesTest : public ::testing::Test {
 protected:
  static constexpr const char* EXTRA[] = {"S-1-5-21-9-9-9-4242", "S-1-5-21-9-9-9-4243", "S-1-5-18",
                                          "S-1-5-21"};

  void SetUp() override {
    for (const char* name : EXTRA) {
      auto key = qv::create_machine_key(std::string(qv::PROFILE_LIST_KEY) + "\\" + name);
      ASSERT_TRUE(key) << key.error().message;
    }
    auto expandable = qv::open_registry_key(
        qv::RegistryRoot::LocalMachine, std::string(qv::PROFILE_LIST_KEY) + "\\" + EXTRA[0], KEY_ALL_ACCESS);
    ASSERT_TRUE(expandable);
    ASSERT_TRUE(qv::set_registry_value(expandable->get(), "ProfileImagePath", REG_EXPAND_SZ,
                                       u"%SystemDrive%\\Users\\qv-profile"));
    auto too_long = qv::open_registry_key(
        qv::RegistryRoot::LocalMachine, std::string(qv::PROFILE_LIST_KEY) + "\\" + EXTRA[1], KEY_ALL_ACCESS);
    ASSERT_TRUE(too_long);
    ASSERT_TRUE(
        qv::set_registry_string(too_long->get(), "ProfileImagePath", "C:\\" + std::string(1030, 'x')));
    for (const char* name : {EXTRA[2], EXTRA[3]}) {
      auto key = qv::open_registry_key(qv::RegistryRoot::LocalMachine,
                                       std::string(qv::PROFILE_LIST_KEY) + "\\" + name, KEY_ALL_ACCESS);
      ASSERT_TRUE(key);
      if (!qv::read_registry_string(key->get(), "ProfileImagePath")) {
        ASSERT_TRUE(qv::set_registry_string(key->get(), "ProfileImagePath", "C:\\service-profile"));
      }
    }
  }
  void TearDown() override {
    auto list = qv::open_registry_key(qv::RegistryRoot::LocalMachine, qv::PROFILE_LIST_KEY, KEY_ALL_ACCESS);
    if (!list) return;
    // S-1-5-18 belongs to the prefix; only our own keys go.
    for (const char* name : {EXTRA[0], EXTRA[1], EXTRA[3]})
      ::RegDeleteKeyW(list->get(), qv::to_wide(name).c_str());
  }
};

TEST_F(UserProfilesTest, ReadsUserAccountsOnlyAndExpandsTheirFolders) {
  auto list = qv::open_registry_key(qv::RegistryRoot::LocalMachine, qv::PROFILE_LIST_KEY, KEY_READ);
  ASSERT_TRUE(list);
  const std::vector<std::string> names = qv::enum_registry_subkeys(list->get());
  std::vector<qv::UserProfile> profiles;
  for (const qv::UserProfile& profile : qv::user_profiles(names)) profiles.push_back(profile);

  wchar_t drive[16] = {};
  ::GetEnvironmentVariableW(L"SystemDrive", drive, 16);
  const qv::UserProfile expanded{"S-1-5-21-9-9-9-4242", qv::from_wide(drive) + "\\Users\\qv-profile"};
  EXPECT_NE(std::find(profiles.begin(), profiles.end(), expanded), profiles.end());
  for (const qv::UserProfile& profile : profiles) {
    EXPECT_TRUE(profile.sid.starts_with("S-1-5-21-")) << profile.sid;
    EXPECT_NE(profile.sid, "S-1-5-21-9-9-9-4243") << "an expansion beyond 1024 units is skipped";
    EXPECT_EQ(profile.folder.find('%'), std::string::npos) << profile.folder;
  }
  // The prefix's own user is there as well.
  EXPECT_GE(profiles.size(), 2u);
}

}  // namespace
