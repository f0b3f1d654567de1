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

// What MinGW's headers lack of the documented message control that verifies a signer.
constexpr DWORD VERIFY_SIGNATURE_EX = 19;  // CMSG_CTRL_VERIFY_SIGNATURE_EX
constexpr DWORD VERIFY_SIGNER_CERT = 2;    // CMSG_VERIFY_SIGNER_CERT: pvSigner is a CERT_CONTEXT
struct VerifySignatureExPara {
  DWORD cbSize;
  HCRYPTPROV hCryptProv;
  DWORD dwSignerIndex;
  DWORD dwSignerType;
  void* pvSigner;
};
constexpr HRESULT UNTRUSTED_TEST_ROOT = static_cast<HRESULT>(0x800B010DL);  // CERT_E_UNTRUSTEDTESTROOT

// wintrust.dll and crypt32.dll are no KnownDLLs: their functions come from the system folder.
struct TrustApi {
  decltype(::WinVerifyTrust)* verify = nullptr;
  decltype(::WTHelperProvDataFromStateData)* provider_data = nullptr;
  decltype(::WTHelperGetProvSignerFromChain)* signer_from_chain = nullptr;
  decltype(::CertNameToStrW)* name_to_text = nullptr;
  decltype(::CryptMsgControl)* message_control = nullptr;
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
  take(api.message_control, L"crypt32.dll", "CryptMsgControl");
  if (!missing.message.empty()) return std::unexpected(missing);
  if (!api.verify || !api.provider_data || !api.signer_from_chain || !api.name_to_text ||
      !api.message_control)
    return std::unexpected(Error("Windows' trust verification functions are missing"));
  return api;
}

const Result<TrustApi>& trust_api() {
  static const Result<TrustApi> loaded = load_trust_api();
  return loaded;
}

class WindowsVerifier final : public TrustVerifier {
 public:
  LONG verify(GUID& action, WINTRUST_DATA& data) override {
    return trust_api()->verify(nullptr, &action, &data);
  }
};

// WINTRUST_DATA as Windows 8 and later define it, ending with the (unused) signature settings.
struct FullTrustData {
  WINTRUST_DATA data;
  void* signature_settings;
};
static_assert(sizeof(FullTrustData) == 88);

// The verification state lives until WinVerifyTrust is called again with the close action.
class TrustState {
 public:
  TrustState(TrustVerifier& verifier, WINTRUST_DATA& data) : verifier_(verifier), data_(data) {}
  TrustState(const TrustState&) = delete;
  TrustState& operator=(const TrustState&) = delete;
  ~TrustState() {
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    data_.dwStateAction = WTD_STATEACTION_CLOSE;
    verifier_.verify(action, data_);
  }

 private:
  TrustVerifier& verifier_;
  WINTRUST_DATA& data_;
};

// Verdicts about the certificate's chain alone: the root is not in this machine's store, or the
// chain to it could not be built from what the machine holds.
bool only_the_chain_failed(LONG verdict) {
  switch (static_cast<HRESULT>(verdict)) {
    case CERT_E_UNTRUSTEDROOT:
    case CERT_E_CHAINING:
    case UNTRUSTED_TEST_ROOT:
      return true;
    default:
      return false;
  }
}

// The steps up to the signer's (loading the message, the file's hash, the signer's signature)
// reported no error.
bool message_and_signer_verified(const CRYPT_PROVIDER_DATA& provider) {
  if (!provider.padwTrustStepErrors || provider.cdwTrustStepErrors <= TRUSTERROR_STEP_FINAL_SIGPROV)
    return false;
  for (DWORD step : {TRUSTERROR_STEP_FINAL_WVTINIT, TRUSTERROR_STEP_FINAL_INITPROV,
                     TRUSTERROR_STEP_FINAL_OBJPROV, TRUSTERROR_STEP_FINAL_SIGPROV}) {
    if (provider.padwTrustStepErrors[step] != 0) return false;
  }
  return true;
}

}  // namespace

TrustVerifier& windows_trust_verifier() {
  static WindowsVerifier verifier;
  return verifier;
}

Result<std::optional<FileSignature>> file_signature(std::string_view path) {
  return file_signature(path, windows_trust_verifier());
}

Result<std::optional<FileSignature>> file_signature(std::string_view path, TrustVerifier& verifier) {
  if (!trust_api()) return forward(trust_api());
  const TrustApi& api = *trust_api();
  const std::wstring file = to_wide(path);
  WINTRUST_FILE_INFO file_info{};
  file_info.cbStruct = sizeof file_info;
  file_info.pcwszFilePath = file.c_str();
  FullTrustData full{};
  WINTRUST_DATA& data = full.data;
  data.cbStruct = sizeof full;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  // Nothing is fetched, neither revocation lists nor missing certificates of the chain. Without
  // the lifetime-signing flag a time-stamped signature stays valid after its certificate expired.
  data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file_info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;

  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG verdict = verifier.verify(action, data);
  const TrustState state(verifier, data);
  if (verdict != 0 && !only_the_chain_failed(verdict)) return std::nullopt;

  CRYPT_PROVIDER_DATA* provider = api.provider_data(data.hWVTStateData);
  if (!provider) return std::nullopt;
  if (verdict != 0 && !message_and_signer_verified(*provider)) return std::nullopt;
  CRYPT_PROVIDER_SGNR* signer = api.signer_from_chain(provider, 0, FALSE, 0);
  if (!signer || signer->csCertChain == 0 || !signer->pasCertChain) return std::nullopt;
  const CERT_CONTEXT* leaf = signer->pasCertChain[0].pCert;
  if (!leaf || !leaf->pbCertEncoded || leaf->cbCertEncoded == 0) return std::nullopt;
  if (verdict != 0) {
    // Whatever the chain: the message is signed with this very certificate's key.
    if (!provider->hMsg) return std::nullopt;
    VerifySignatureExPara para{sizeof para, 0, 0, VERIFY_SIGNER_CERT, const_cast<CERT_CONTEXT*>(leaf)};
    if (!api.message_control(provider->hMsg, 0, VERIFY_SIGNATURE_EX, &para)) return std::nullopt;
  }
  wchar_t buffer[1024] = {};
  const DWORD length =
      api.name_to_text(X509_ASN_ENCODING, &leaf->pCertInfo->Subject, CERT_X500_NAME_STR, buffer, 1024);
  if (length < 2) return std::nullopt;
  return FileSignature{
      from_wide(std::wstring_view(buffer, ::wcsnlen(buffer, 1024))),
      std::vector<std::uint8_t>(leaf->pbCertEncoded, leaf->pbCertEncoded + leaf->cbCertEncoded)};
}

Result<std::optional<std::string>> signer_name(std::string_view path) {
  Result<std::optional<FileSignature>> signature = file_signature(path);
  if (!signature) return forward(signature);
  if (!*signature) return std::nullopt;
  return (*signature)->subject;
}

bool signed_alike(const std::optional<FileSignature>& a, const std::optional<FileSignature>& b) {
  return a && b && a->certificate == b->certificate;
}

}  // namespace qv
