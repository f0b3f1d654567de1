#include "system/signer.h"

// clang-format off
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>
// clang-format on

#include <cwchar>

#include "common/system_library.h"
#include "common/utf.h"

namespace qv {

namespace {

// wintrust.dll and crypt32.dll are no KnownDLLs: their functions come from the system folder.
struct TrustApi {
  decltype(::WinVerifyTrust)* verify = nullptr;
  decltype(::WTHelperProvDataFromStateData)* provider_data = nullptr;
  decltype(::WTHelperGetProvSignerFromChain)* signer_from_chain = nullptr;
  decltype(::CertNameToStrW)* name_to_text = nullptr;
};

Result<TrustApi> load_trust_api() {
  TrustApi api;
  Error missing;
  const auto take = [&missing](auto& slot, const wchar_t* dll, const char* name) {
    auto found = system_function<std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>>(dll, name);
    if (found)
      slot = *found;
    else if (missing.message.empty())
      missing = found.error();
  };
  take(api.verify, L"wintrust.dll", "WinVerifyTrust");
  take(api.provider_data, L"wintrust.dll", "WTHelperProvDataFromStateData");
  take(api.signer_from_chain, L"wintrust.dll", "WTHelperGetProvSignerFromChain");
  take(api.name_to_text, L"crypt32.dll", "CertNameToStrW");
  if (!missing.message.empty()) return std::unexpected(missing);
  return api;
}

// The verification state lives until WinVerifyTrust is called again with the close action.
class TrustState {
 public:
  TrustState(const TrustApi& api, WINTRUST_DATA& data) : api_(api), data_(data) {}
  TrustState(const TrustState&) = delete;
  TrustState& operator=(const TrustState&) = delete;
  ~TrustState() {
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    api_.verify(nullptr, &action, &data_);
  }

 private:
  const TrustApi& api_;
  WINTRUST_DATA& data_;
};

}  // namespace

SignerTrustData signer_trust_data(WINTRUST_FILE_INFO* file) {
  SignerTrustData full{};
  WINTRUST_DATA& data = full.data;
  data.cbStruct = sizeof full;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  // The answer is who signed the file, the same on a machine without a network: nothing is
  // fetched, neither revocation lists nor missing certificates of the chain. Without the
  // lifetime-signing flag a time-stamped signature stays valid after its certificate expired.
  data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  return full;
}

Result<std::optional<std::string>> signer_name(std::string_view path) {
  static const Result<TrustApi> loaded = load_trust_api();
  if (!loaded) return forward(loaded);
  const TrustApi& api = *loaded;
  const std::wstring file = to_wide(path);
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof file_info;
  file_info.pcwszFilePath = file.c_str();
  SignerTrustData full = signer_trust_data(&file_info);
  WINTRUST_DATA& data = full.data;

  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG verdict = api.verify(nullptr, &action, &data);
  const TrustState state(api, data);
  if (verdict != 0) return std::nullopt;

  CRYPT_PROVIDER_DATA* provider = api.provider_data(data.hWVTStateData);
  if (!provider) return std::nullopt;
  CRYPT_PROVIDER_SGNR* signer = api.signer_from_chain(provider, 0, FALSE, 0);
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain) return std::nullopt;
  const CERT_CONTEXT* leaf = signer->pasCertChain[0].pCert;
  if (!leaf) return std::nullopt;
  wchar_t buffer[1024] = {};
  const DWORD length =
      api.name_to_text(X509_ASN_ENCODING, &leaf->pCertInfo->Subject, CERT_X500_NAME_STR, buffer, 1024);
  if (length < 2) return std::nullopt;
  return from_wide(std::wstring_view(buffer, ::wcsnlen(buffer, 1024)));
}

}  // namespace qv
