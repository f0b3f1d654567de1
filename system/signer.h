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

// The certificate that signed the file's embedded signature, once the signer's signature over
// what it signs verifies; the file's own bytes are not hashed. Only for the running program,
// whose file is the code that runs anyway: what it carries is never hashed again to learn who
// signed it. None for an unsigned file or a signature its certificate did not make.
Result<std::optional<FileSignature>> embedded_signature(std::string_view path);

// Loads what the signature checks call and builds the chain of `signed_program`'s signer once,
// which opens the machine's certificate stores, so that the first check does not wait for them:
// for a thread of its own beside the run's first steps.
void prepare_signature_checks(std::string_view signed_program);

// The subject of `file_signature`.
Result<std::optional<std::string>> signer_name(std::string_view path);

// Both files verify with one and the same signing certificate.
bool signed_alike(const std::optional<FileSignature>& a, const std::optional<FileSignature>& b);

}  // namespace qv
