#include "system/signer.h"

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <softpub.h>
// clang-format on

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/utf.h"
#include "tests/system/test_support.h"

namespace {

// Windows' verification, with the verdict of the check itself told otherwise: what Windows says
// of a file whose certificate chains to no root this machine trusts, or of one it distrusts.
class ToldVerdict final : public qv::TrustVerifier {
 public:
  explicit ToldVerdict(LONG told) : told_(told) {}
  LONG verify(GUID& action, WINTRUST_DATA& data) override {
    const bool check = data.dwStateAction == WTD_STATEACTION_VERIFY;
    const LONG verdict = qv::windows_trust_verifier().verify(action, data);
    if (check) real_ = verdict;
    return check ? told_ : verdict;
  }
  LONG real() const { return real_; }

 private:
  LONG told_;
  LONG real_ = -1;
};

// This test program, signed by the build as the setup is.
std::optional<qv::FileSignature> signature_of(const std::string& path, qv::TrustVerifier& verifier) {
  const auto signature = qv::file_signature(path, verifier);
  EXPECT_TRUE(signature) << signature.error().message;
  return signature ? *signature : std::nullopt;
}

// This program with its certificate table no longer named in its header.
bool write_unsigned_copy(const std::string& path) {
  if (!::CopyFileW(qv::to_wide(qv::test::own_program()).c_str(), qv::to_wide(path).c_str(), FALSE))
    return false;
  std::fstream file(std::filesystem::path(qv::to_wide(path)),
                    std::ios::binary | std::ios::in | std::ios::out);
  std::uint32_t pe = 0;
  file.seekg(0x3C);
  file.read(reinterpret_cast<char*>(&pe), 4);
  // The security entry of a PE32+ optional header's data directories, after the signature and
  // the file header.
  file.seekp(pe + 4 + 20 + 112 + 4 * 8);
  const char none[8] = {};
  file.write(none, 8);
  return static_cast<bool>(file);
}

TEST(FileSignature, CountsWhateverRootsTheMachineTrusts) {
  const std::string own = qv::test::own_program();
  const std::optional<qv::FileSignature> trusted = signature_of(own, qv::windows_trust_verifier());
  ASSERT_TRUE(trusted);
  EXPECT_FALSE(trusted->certificate.empty());
  EXPECT_EQ(qv::signer_name(own).value(), trusted->subject);

  const struct {
    const char* what;
    LONG told;
    bool counts;
  } cases[] = {
      {"a root this machine never fetched", static_cast<LONG>(CERT_E_UNTRUSTEDROOT), true},
      {"a chain not built without the network", static_cast<LONG>(CERT_E_CHAINING), true},
      {"a certificate the machine distrusts", static_cast<LONG>(TRUST_E_EXPLICIT_DISTRUST), false},
      {"a signature that does not verify", static_cast<LONG>(TRUST_E_BAD_DIGEST), false},
  };
  for (const auto& c : cases) {
    ToldVerdict verifier(c.told);
    const std::optional<qv::FileSignature> signature = signature_of(own, verifier);
    EXPECT_EQ(verifier.real(), 0) << c.what;
    EXPECT_EQ(qv::signed_alike(signature, trusted), c.counts) << c.what;
  }
}

// Whatever the chain, the file's own hash and its signer's signature must verify.
TEST(FileSignature, AChangedOrUnsignedFileHasNone) {
  qv::test::ScratchFolder scratch("signature");
  const std::string changed = scratch / "changed.exe";
  ASSERT_TRUE(::CopyFileW(qv::to_wide(qv::test::own_program()).c_str(), qv::to_wide(changed).c_str(), FALSE));
  {
    std::fstream file(std::filesystem::path(qv::to_wide(changed)),
                      std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(0x1000);
    file.put('\x5A');
  }
  const std::string unsigned_copy = scratch / "unsigned.exe";
  ASSERT_TRUE(write_unsigned_copy(unsigned_copy));
  const std::string text = scratch / "text.exe";
  qv::test::write_file(text, "not a program");
  for (const std::string& path : {changed, unsigned_copy, text, scratch / "missing.exe"}) {
    EXPECT_EQ(signature_of(path, qv::windows_trust_verifier()), std::nullopt) << path;
    EXPECT_EQ(qv::signer_name(path).value(), std::nullopt) << path;
    // Told that only the chain failed, the file's own failure still shows.
    ToldVerdict verifier(static_cast<LONG>(CERT_E_UNTRUSTEDROOT));
    EXPECT_EQ(signature_of(path, verifier), std::nullopt) << path;
  }
  // The verification state is closed on those paths: the file can be deleted at once.
  EXPECT_TRUE(::DeleteFileW(qv::to_wide(unsigned_copy).c_str()));
}

// The running program's signer, read from its signature alone: the same certificate as the full
// check finds, and none where there is no signature to read.
TEST(EmbeddedSignature, IsTheSignerTheFullCheckFinds) {
  const std::string own = qv::test::own_program();
  const auto embedded = qv::embedded_signature(own);
  ASSERT_TRUE(embedded) << embedded.error().message;
  ASSERT_TRUE(*embedded);
  const std::optional<qv::FileSignature> checked = signature_of(own, qv::windows_trust_verifier());
  ASSERT_TRUE(checked);
  EXPECT_EQ((*embedded)->certificate, checked->certificate);
  EXPECT_EQ((*embedded)->subject, checked->subject);

  qv::test::ScratchFolder scratch("embedded");
  const std::string text = scratch / "text.exe";
  qv::test::write_file(text, "not a program");
  const std::string unsigned_copy = scratch / "unsigned.exe";
  ASSERT_TRUE(write_unsigned_copy(unsigned_copy));
  for (const std::string& path : {text, scratch / "missing.exe", unsigned_copy}) {
    const auto none = qv::embedded_signature(path);
    ASSERT_TRUE(none) << path << ": " << none.error().message;
    EXPECT_EQ(*none, std::nullopt) << path;
  }
}

}  // namespace
