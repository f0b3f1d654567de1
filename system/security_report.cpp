// The file system's own report of owners and DACLs, alone in its file: a test program may link
// a report of its own in its place.
#include "system/secure_folder.h"

namespace qv {

namespace {

class RealReport final : public FolderSecurityReport {
 public:
  Result<UniqueSecurityDescriptor> owner_and_dacl(HANDLE folder) override {
    return read_owner_and_dacl(folder);
  }
};

}  // namespace

FolderSecurityReport& file_system_security_report() {
  static RealReport report;
  return report;
}

}  // namespace qv
