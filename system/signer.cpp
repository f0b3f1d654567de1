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

// Fills `slot` with the system function; the first one missing is kept in `missing`.
template <class Function>
void take(Function*& slot, const wchar_t* dll, const char* name, Error& missing) {
  auto found = system_function<Function>(dll, name);
  if (found)
    slot = *found;
  else if (missing.message.empty())
    missing = found.error();
}

Result<TrustApi> load_trust_api() {
  TrustApi api;
  Error missing;
  take(api.verify, L"wintrust.dll", "WinVerifyTrust", missing);
  take(api.provider_data, L"wintrust.dll", "WTHelperProvDataFromStateData", missing);
  take(api.signer_from_chain, L"wintrust.dll", "WTHelperGetProvSignerFromChain", missing);
  take(api.name_to_text, L"crypt32.dll", "CertNameToStrW", missing);
  take(api.message_control, L"crypt32.dll", "CryptMsgControl", missing);
  if (!missing.message.empty()) return std::unexpected(missing);
  if (!api.verify || !api.provider_data || !api.signer_from_chain || !api.name_to_text ||
      !api.message_control)
    return std::unexpected(Error("Windows' trust verification functions are missing"));
  return api;
}

// What reads a signed message without WinVerifyTrust.
struct MessageApi {
  decltype(::CryptQueryObject)* query = nullptr;
  decltype(::CryptMsgGetParam)* get_param = nullptr;
  decltype(::CryptMsgClose)* close_message = nullptr;
  decltype(::CertFindCertificateInStore)* find_certificate = nullptr;
  decltype(::CertFreeCertificateContext)* free_certificate = nullptr;
  decltype(::CertCloseStore)* close_store = nullptr;
  decltype(::CertGetCertificateChain)* get_chain = nullptr;
  decltype(::CertFreeCertificateChain)* free_chain = nullptr;
};

Result<MessageApi> load_message_api() {
  MessageApi api;
  Error missing;
  const auto take_crypt32 = [&missing](auto& slot, const char* name) {
    take(slot, L"crypt32.dll", name, missing);
  };
  take_crypt32(api.query, "CryptQueryObject");
  take_crypt32(api.get_param, "CryptMsgGetParam");
  take_crypt32(api.close_message, "CryptMsgClose");
  take_crypt32(api.find_certificate, "CertFindCertificateInStore");
  take_crypt32(api.free_certificate, "CertFreeCertificateContext");
  take_crypt32(api.close_store, "CertCloseStore");
  take_crypt32(api.get_chain, "CertGetCertificateChain");
  take_crypt32(api.free_chain, "CertFreeCertificateChain");
  if (!missing.message.empty()) return std::unexpected(missing);
  return api;
}

const Result<MessageApi>& message_api() {
  static const Result<MessageApi> loaded = load_message_api();
  return loaded;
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

// The message is signed with this very certificate's key.
bool signed_by(const TrustApi& api, HCRYPTMSG message, const CERT_CONTEXT* certificate) {
  VerifySignatureExPara para{sizeof para, 0, 0, VERIFY_SIGNER_CERT, const_cast<CERT_CONTEXT*>(certificate)};
  return api.message_control(message, 0, VERIFY_SIGNATURE_EX, &para) != FALSE;
}

std::optional<FileSignature> signature_of(const TrustApi& api, const CERT_CONTEXT* certificate) {
  wchar_t buffer[1024] = {};
  const DWORD length =
      api.name_to_text(X509_ASN_ENCODING, &certificate->pCertInfo->Subject, CERT_X500_NAME_STR, buffer, 1024);
  if (length < 2) return std::nullopt;
  return FileSignature{from_wide(std::wstring_view(buffer, ::wcsnlen(buffer, 1024))),
                       std::vector<std::uint8_t>(certificate->pbCertEncoded,
                                                 certificate->pbCertEncoded + certificate->cbCertEncoded)};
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
    if (!signed_by(api, provider->hMsg, leaf)) return std::nullopt;
  }
  return signature_of(api, leaf);
}

namespace {

// The embedded signature's message, its certificates and the certificate of its signer, once
// the signer's signature over what it signs verifies.
class EmbeddedSigner {
 public:
  EmbeddedSigner(const MessageApi& api, const TrustApi& trust, std::string_view path) : api_(api) {
    const std::wstring file = to_wide(path);
    if (!api.query(CERT_QUERY_OBJECT_FILE, file.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                   CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, &store_, &message_, nullptr))
      return;
    DWORD size = 0;
    if (!store_ || !message_ || !api.get_param(message_, CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size) ||
        size == 0)
      return;
    std::vector<std::uint64_t> info(size / sizeof(std::uint64_t) + 1);
    if (!api.get_param(message_, CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size)) return;
    const CERT_CONTEXT* found = api.find_certificate(store_, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                     CERT_FIND_SUBJECT_CERT, info.data(), nullptr);
    if (!found) return;
    // A certificate merely put beside the signature does not count.
    if (!found->pbCertEncoded || found->cbCertEncoded == 0 || !signed_by(trust, message_, found)) {
      api.free_certificate(found);
      return;
    }
    signer_ = found;
  }
  ~EmbeddedSigner() {
    if (signer_) api_.free_certificate(signer_);
    if (store_) api_.close_store(store_, 0);
    if (message_) api_.close_message(message_);
  }
  EmbeddedSigner(const EmbeddedSigner&) = delete;
  EmbeddedSigner& operator=(const EmbeddedSigner&) = delete;

  const CERT_CONTEXT* signer() const { return signer_; }
  HCERTSTORE certificates() const { return store_; }

 private:
  const MessageApi& api_;
  HCERTSTORE store_ = nullptr;
  HCRYPTMSG message_ = nullptr;
  const CERT_CONTEXT* signer_ = nullptr;
};

}  // namespace

Result<std::optional<FileSignature>> embedded_signature(std::string_view path) {
  if (!trust_api()) return forward(trust_api());
  if (!message_api()) return forward(message_api());
  const EmbeddedSigner signed_file(*message_api(), *trust_api(), path);
  if (!signed_file.signer()) return std::nullopt;
  return signature_of(*trust_api(), signed_file.signer());
}

void prepare_signature_checks(std::string_view signed_program) {
  if (!trust_api() || !message_api()) return;
  const MessageApi& api = *message_api();
  const EmbeddedSigner signed_file(api, *trust_api(), signed_program);
  if (!signed_file.signer()) return;
  // The default chain engine, which the verification uses too, opens the machine's stores once
  // for the process and keeps them.
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  const CERT_CHAIN_CONTEXT* chain = nullptr;
  if (api.get_chain(nullptr, signed_file.signer(), nullptr, signed_file.certificates(), &para, 0, nullptr,
                    &chain))
    api.free_chain(chain);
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
