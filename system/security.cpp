/*
 * Converts SDDL and SID text to binary form through Windows' wide-character calls, handing back an
 * owning wrapper or the system's error.
 */
#include "system/security.h"

#include <sddl.h>

#include "common/utf.h"

namespace qv {

Result<UniqueSecurityDescriptor> security_descriptor_from_sddl(std::string_view sddl) {
  const std::wstring text = to_wide(sddl);
  UniqueSecurityDescriptor descriptor;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, descriptor.put(),
                                                              nullptr)) {
    // The error is read before the locals are destroyed, so their cleanup cannot overwrite it.
    return std::unexpected(last_os_error());
  }
  return descriptor;
}

Result<UniqueSid> sid_from_string(std::string_view sid) {
  const std::wstring text = to_wide(sid);
  UniqueSid result;
  // Takes the S-1-... form and also SDDL's two-letter aliases, such as BA.
  if (!::ConvertStringSidToSidW(text.c_str(), result.put())) return std::unexpected(last_os_error());
  return result;
}

}  // namespace qv
