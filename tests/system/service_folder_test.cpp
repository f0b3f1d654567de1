// Secures the real service folder and writes the setup log: runs in a fresh copy of the prefix
// (restart-test.sh), so that the build's prefix keeps neither.

#include <windows.h>

#include <cstdlib>
#include <gtest/gtest.h>

#include "common/setup_log.h"
#include "common/utf.h"
#include "system/paths.h"
#include "system/secure_folder.h"
#include "system/security.h"
#include "tests/system/test_support.h"

namespace {

using qv::test::exists;

// An account SID that is neither Administrators nor SYSTEM, used below as the folder's owner and
// the only account with access.
constexpr const char* USER = "S-1-5-21-1-2-3-1001";

// Reports the given SDDL for one folder, and owner Administrators with nobody else allowed to
// change anything for every other.
class OneFolderReport final : public qv::FolderSecurityReport {
 public:
  // Notes the folder's identity once, so that owner_and_dacl can recognise it later from a handle
  // alone. The folder must exist by now, otherwise info_ stays all zero.
  explicit OneFolderReport(const std::string& path, std::string sddl) : sddl_(std::move(sddl)) {
    HANDLE handle = ::CreateFileW(qv::to_wide(path).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Opening a directory works only with the backup-semantics flag above. Share mode 7 allows
    // others to read, write and delete meanwhile.
    if (handle != INVALID_HANDLE_VALUE) {
      ::GetFileInformationByHandle(handle, &info_);
      ::CloseHandle(handle);
    }
  }
  qv::Result<qv::UniqueSecurityDescriptor> owner_and_dacl(HANDLE folder) override {
    BY_HANDLE_FILE_INFORMATION info{};
    // File indexes are unique only within one volume, so the serial number is compared too. A
    // renamed folder keeps its index and still matches.
    const bool same = ::GetFileInformationByHandle(folder, &info) &&
                      info.nFileIndexLow == info_.nFileIndexLow &&
                      info.nFileIndexHigh == info_.nFileIndexHigh &&
                      info.dwVolumeSerialNumber == info_.dwVolumeSerialNumber;
    return qv::security_descriptor_from_sddl(same ? sddl_ : std::string(qv::SERVICE_FOLDER_SDDL));
  }

 private:
  std::string sddl_;
  BY_HANDLE_FILE_INFORMATION info_{};
};

// Returns the raw bytes, at most the first 1 MiB, and an empty string if the file cannot be
// opened.
std::string read_text(const std::wstring& path) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 7, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text(1 << 20, '\0');
  DWORD got = 0;
  ::ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
  ::CloseHandle(file);
  // Cuts the buffer to what was read; a failed read leaves got at 0 and so gives empty text.
  text.resize(got);
  return text;
}

TEST(SecureServiceFolder, SetsAsideAndLogsAnUnsafeFolder) {
  const std::string folder = qv::service_data_folder();
  if (std::getenv("QV_RESTART_PHASE")) GTEST_SKIP();
  ASSERT_FALSE(exists(folder));
  qv::test::make_folder(folder);
  // Built after make_folder because the constructor reads the folder's identity. The SDDL makes
  // USER the owner and gives it full access, inherited by files and subfolders.
  OneFolderReport report(folder, std::string("O:") + USER + "D:(A;OICI;FA;;;" + USER + ")");
  const auto driver_update = qv::secure_service_folder(report);
  std::vector<std::string> made{folder};
  ASSERT_TRUE(driver_update) << driver_update.error().message;
  EXPECT_EQ(driver_update->driver_update, folder + "\\Driver Update");
  EXPECT_TRUE(driver_update->created);
  const std::string log = read_text(qv::setup_log_path());
  WIN32_FIND_DATAW entry{};
  // The end of the new name is not known here, hence the wildcard.
  HANDLE find = ::FindFirstFileW(qv::to_wide(folder + " (set aside, *").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  ::FindClose(find);
  // The search returns a bare name without its folder, so the full path is put together again.
  const std::string aside =
      qv::join_path(qv::known_folder_path(FOLDERID_ProgramData).value(), qv::from_wide(entry.cFileName));
  made.push_back(aside);
  EXPECT_NE(log.find("the service's folder was not safe to keep; moved it aside to " + aside),
            std::string::npos);
  for (const std::string& path : made) ::RemoveDirectoryW(qv::to_wide(path).c_str());
}

}  // namespace
