// The file system's own report of owners and DACLs, alone in its file: a test program may link
// a report of its own in its place.
#include <aclapi.h>

#include "system/secure_folder.h"

namespace qv {

namespace {

class RealReport final : public FolderSecurityReport {
 public:
  Result<UniqueSecurityDescriptor> owner_and_dacl(HANDLE folder) override {
    UniqueSecurityDescriptor descriptor;
    const DWORD code =
        ::GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, nullptr, nullptr, descriptor.put());
    if (code != ERROR_SUCCESS) return std::unexpected(os_error(code));
    return descriptor;
  }
};

}  // namespace

FolderSecurityReport& file_system_security_report() {
  static RealReport report;
  return report;
}

}  // namespace qv
