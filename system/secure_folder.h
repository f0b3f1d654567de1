#pragma once
// Folders that only SYSTEM, Administrators or TrustedInstaller may change: whatever else is
// found at the path is moved aside and the folder made anew with the caller's descriptor.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/win32.h"

namespace qv {

inline constexpr std::string_view INSTALL_FOLDER_SDDL =
    "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;AC)"
    "(A;OICI;0x1200a9;;;S-1-15-2-2)";
inline constexpr std::string_view SERVICE_FOLDER_SDDL = "O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

// DELETE, FILE_WRITE_ATTRIBUTES, FILE_WRITE_EA, FILE_ADD_SUBDIRECTORY, FILE_ADD_FILE.
inline constexpr std::uint32_t SECURE_FOLDER_EXTRA_RIGHTS = 0x10116;

struct SecureFolderOutcome {
  std::vector<std::string> moved_aside;
  bool created = false;
};

// What the file system reports about a handle's owner and DACL (GetSecurityInfo).
class FolderSecurityReport {
 public:
  virtual ~FolderSecurityReport() = default;
  virtual Result<UniqueSecurityDescriptor> owner_and_dacl(HANDLE folder) = 0;
};
// The file system's own report (security_report.cpp, which a test program may replace).
FolderSecurityReport& file_system_security_report();
// What that report gives: the handle's owner and DACL from GetSecurityInfo.
Result<UniqueSecurityDescriptor> read_owner_and_dacl(HANDLE folder);

// Whether an entry that only the object's children inherit counts for the object itself.
enum class InheritOnly { Counts, Skipped };

// What someone other than the trusted owners could do to an object with this owner and DACL, in
// words (who, and what); none when nobody could change it.
Result<std::optional<std::string>> what_others_can_do(PSECURITY_DESCRIPTOR descriptor,
                                                      std::uint32_t extra_rights, InheritOnly inherit_only);

// True when someone other than the trusted owners could change an object with this owner and
// DACL: an untrusted or missing owner, no DACL, or an untrusted SID allowed any of the change
// rights (WRITE_DAC, WRITE_OWNER, FILE_DELETE_CHILD and `extra_rights`).
Result<bool> others_can_change(PSECURITY_DESCRIPTOR descriptor, std::uint32_t extra_rights);

// The same judgement of what the file system reports for the folder's handle (READ_CONTROL).
Result<bool> check_folder_owner(HANDLE folder, std::uint32_t extra_rights);
Result<bool> check_folder_owner(HANDLE folder, std::uint32_t extra_rights, FolderSecurityReport& report);

struct FolderOpenToOthers {
  std::string folder;
  std::string what;  // what others may do to it (`what_others_can_do`)
};

// Whoever holds DELETE on a folder, or FILE_DELETE_CHILD on the folder above it, may rename it
// and put another in its place; whoever owns it or holds WRITE_DAC or WRITE_OWNER may grant
// himself either. The first of the folders above `folder`, from its parent up to its drive's
// root, that others than SYSTEM, Administrators and TrustedInstaller could so change (entries
// only its children inherit do not count), with what they may do; none when there is none.
// Folders for which `taken_as_made` is true are passed over. A folder that cannot be opened or
// judged is the error.
Result<std::optional<FolderOpenToOthers>> folder_above_open_to_others(
    std::string_view folder, const std::function<bool(std::string_view)>& taken_as_made,
    FolderSecurityReport& report);

Result<SecureFolderOutcome> secure_folder(std::string_view path, std::string_view sddl, bool place_check);
Result<SecureFolderOutcome> secure_folder(std::string_view path, std::string_view sddl, bool place_check,
                                          FolderSecurityReport& report);

struct ServiceFolder {
  std::string driver_update;             // its "Driver Update" folder
  bool created = false;                  // this call made the data folder
  std::vector<std::string> moved_aside;  // what was at its path, set aside, in that order
};

// The service's data folder, secured (each object set aside is logged), or "securing the
// service's folder: {}".
Result<ServiceFolder> secure_service_folder();
Result<ServiceFolder> secure_service_folder(FolderSecurityReport& report);

}  // namespace qv
