#pragma once
// Who signed a program file.

#include <optional>
#include <string>
#include <string_view>

// clang-format off
#include <windows.h>
#include <wintrust.h>
// clang-format on

#include "common/error.h"

namespace qv {

// The X.500 subject of the leaf certificate of a verified Authenticode signature (no user
// interface, no revocation check); none for an unsigned, unverifiable or missing file. An error
// only when Windows' verification functions cannot be had.
Result<std::optional<std::string>> signer_name(std::string_view path);

// WINTRUST_DATA as Windows 8 and later define it, ending with the (unused) signature settings.
struct SignerTrustData {
  WINTRUST_DATA data;
  void* signature_settings;
};
static_assert(sizeof(SignerTrustData) == 88);

// What signer_name asks WinVerifyTrust for the file: no user interface, no revocation check,
// nothing retrieved from the network.
SignerTrustData signer_trust_data(WINTRUST_FILE_INFO* file);

}  // namespace qv
