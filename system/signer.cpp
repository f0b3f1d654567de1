#include "system/signer.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on

#include <cwchar>

#include "common/utf.h"

namespace qv {

namespace {

// WINTRUST_DATA as Windows 8 and later define it, ending with the (unused) signature settings.
struct TrustData {
  WINTRUST_DATA data;
  void* signature_settings;
};
static_assert(sizeof(TrustData) == 88);

// The verification state lives until WinVerifyTrust is called again with the close action.
class TrustState {
 public:
  explicit TrustState(WINTRUST_DATA& data) : data_(data) {}
  TrustState(const TrustState&) = delete;
  TrustState& operator=(const TrustState&) = delete;
  ~TrustState() {
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(nullptr, &action, &data_);
  }

 private:
  WINTRUST_DATA& data_;
};

}  // namespace

std::optional<std::string> signer_name(std::string_view path) {
  const std::wstring file = to_wide(path);
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof file_info;
  file_info.pcwszFilePath = file.c_str();
  TrustData full{};
  WINTRUST_DATA& data = full.data;
  data.cbStruct = sizeof full;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file_info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;

  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG verdict = ::WinVerifyTrust(nullptr, &action, &data);
  const TrustState state(data);
  if (verdict != 0) return std::nullopt;

  CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
  if (!provider) return std::nullopt;
  CRYPT_PROVIDER_SGNR* signer = ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain) return std::nullopt;
  const CERT_CONTEXT* leaf = signer->pasCertChain[0].pCert;
  if (!leaf) return std::nullopt;
  wchar_t buffer[1024] = {};
  const DWORD length =
      ::CertNameToStrW(X509_ASN_ENCODING, &leaf->pCertInfo->Subject, CERT_X500_NAME_STR, buffer, 1024);
  if (length < 2) return std::nullopt;
  return from_wide(std::wstring_view(buffer, ::wcsnlen(buffer, 1024)));
}

}  // namespace qv
