#include "common/system_library.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SystemLibrary, FindsTypedFunctionsAndNamesWhatIsMissing) {
  const auto tick = qv::system_function<decltype(::GetTickCount64)>(L"kernel32.dll", "GetTickCount64");
  ASSERT_TRUE(tick) << tick.error().message;
  EXPECT_GT((*tick)(), 0u);

  const struct {
    const wchar_t* dll;
    const char* name;
    std::string message;
    std::uint32_t os_code;
  } missing[] = {
      {L"kernel32.dll", "QvNoSuchFunction", "kernel32.dll has no QvNoSuchFunction", ERROR_PROC_NOT_FOUND},
      {L"qv-no-such-library.dll", "Anything", "loading qv-no-such-library.dll: ", ERROR_MOD_NOT_FOUND},
  };
  for (const auto& c : missing) {
    const auto found = qv::system_procedure(c.dll, c.name);
    ASSERT_FALSE(found) << c.message;
    EXPECT_TRUE(found.error().message.starts_with(c.message)) << found.error().message;
    EXPECT_EQ(found.error().os_code, c.os_code) << c.message;
  }
}

// The road of a Windows that refuses the search flag: the system folder's copy, by its path.
TEST(SystemLibrary, ByPathTakesTheSystemFoldersCopy) {
  const auto module = qv::system_library_by_path(L"version.dll");
  ASSERT_TRUE(module) << module.error().message;
  wchar_t loaded[MAX_PATH] = {}, system[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(*module, loaded, MAX_PATH), 0u);
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(::CompareStringOrdinal(loaded, static_cast<int>(length), system, static_cast<int>(length), TRUE),
            CSTR_EQUAL);
  EXPECT_EQ(loaded[length], L'\\');

  const auto missing = qv::system_library_by_path(L"qv-no-such-library.dll");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("loading qv-no-such-library.dll: "))
      << missing.error().message;
  EXPECT_EQ(missing.error().os_code, static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
}

}  // namespace
