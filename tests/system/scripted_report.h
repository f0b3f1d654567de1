#pragma once
// A file-system report for the Windows tests: owners and DACLs per file object, as SDDL; objects
// it was not told about read as owned by Administrators with nobody else allowed to change them.
// Wine itself reports every file as owned by the Unix user.
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "common/utf.h"
#include "system/secure_folder.h"
#include "system/security.h"

namespace qv::test {

inline constexpr const char* TRUSTED_SDDL = "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

using Identity = std::tuple<DWORD, DWORD, DWORD>;

inline std::optional<Identity> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

inline std::optional<Identity> identity_at(const std::string& path) {
  HANDLE handle = ::CreateFileW(qv::to_wide(path).c_str(), FILE_READ_ATTRIBUTES, 7, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  auto identity = identity_of(handle);
  ::CloseHandle(handle);
  return identity;
}

class ScriptedReport final : public qv::FolderSecurityReport {
 public:
  std::map<Identity, std::string> sddl;  // an empty text: the query fails
  int asked = 0;

  void set(const std::string& path, std::string text) { sddl[identity_at(path).value()] = std::move(text); }

  qv::Result<qv::UniqueSecurityDescriptor> owner_and_dacl(HANDLE folder) override {
    ++asked;
    const auto identity = identity_of(folder);
    const auto found = identity ? sddl.find(*identity) : sddl.end();
    if (found != sddl.end() && found->second.empty()) return qv::fail("access is denied", 5);
    return qv::security_descriptor_from_sddl(found == sddl.end() ? TRUSTED_SDDL : found->second);
  }
};

}  // namespace qv::test
