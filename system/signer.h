#pragma once
// Who signed a program file.

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace qv {

// The X.500 subject of the leaf certificate of a verified Authenticode signature (no user
// interface, no revocation check); none for an unsigned, unverifiable or missing file. An error
// only when Windows' verification functions cannot be had.
Result<std::optional<std::string>> signer_name(std::string_view path);

}  // namespace qv
