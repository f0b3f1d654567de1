#pragma once
// Who signed a program file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// clang-format off
#include <windows.h>
#include <wintrust.h>
// clang-format on

#include "common/error.h"

namespace qv {

// A signature whose file hash and signer verify: the signing (leaf) certificate, as encoded, and
// its X.500 subject.
struct FileSignature {
  std::string subject;
  std::vector<std::uint8_t> certificate;
};

// Windows' trust verification (WinVerifyTrust), which a test may stand in for.
class TrustVerifier {
 public:
  virtual ~TrustVerifier() = default;
  virtual LONG verify(GUID& action, WINTRUST_DATA& data) = 0;
};
TrustVerifier& windows_trust_verifier();

// The signature of the file when its hash and its signer's signature verify (no user interface,
// no revocation check, nothing from the network), whether or not its certificate chains to a
// root this machine trusts: a machine that never fetched the root, or is offline, judges the
// same file the same way. None for an unsigned, changed, distrusted or missing file. An error
// only when Windows' verification functions cannot be had.
Result<std::optional<FileSignature>> file_signature(std::string_view path);
Result<std::optional<FileSignature>> file_signature(std::string_view path, TrustVerifier& verifier);

// The subject of `file_signature`.
Result<std::optional<std::string>> signer_name(std::string_view path);

// Both files verify with one and the same signing certificate.
bool signed_alike(const std::optional<FileSignature>& a, const std::optional<FileSignature>& b);

}  // namespace qv
