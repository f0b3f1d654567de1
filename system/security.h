#pragma once
// Security descriptors and SIDs from their text forms.

#include <string_view>

#include "common/error.h"
#include "common/win32.h"

namespace qv {

// SDDL_REVISION_1; the descriptor is self-relative and freed by its owner.
Result<UniqueSecurityDescriptor> security_descriptor_from_sddl(std::string_view sddl);
Result<UniqueSid> sid_from_string(std::string_view sid);

}  // namespace qv
