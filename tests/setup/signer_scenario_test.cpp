// The setup's own copy and the app it installs are signed by the same certificate. The test
// build signs the setup and the stand-in app with the test certificate "signer"; OtherSignerSetup
// is the same setup signed with "other", UnsignedSetup the same without a signature. Each test certificate
// has a root of its own, which a case trusts in its prefix the way Windows trusts a publisher's root;
// the comparison does not depend on it.
#include <windows.h>

#include <wincrypt.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/fill.h"
#include "install_scenario.h"
#include "system/signer.h"

namespace qv::test {
namespace {

constexpr const char* SIGNER = "CN=Quolix Test Signer (signer), O=Quolix Test";
constexpr const char* OTHER = "CN=Quolix Test Signer (other), O=Quolix Test";

std::string windows_path(const char* variable) {
  const char* unix_path = std::getenv(variable);
  std::string path = std::string("Z:") + (unix_path ? unix_path : "");
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

// Adds the root of a test certificate to the machine's trusted roots.
void trust_root(std::string_view name) {
  const std::string file = windows_path("QV_TEST_CERTIFICATES") + "\\" + std::string(name) + "-root.cer";
  std::ifstream in(std::filesystem::path(to_wide(file)), std::ios::binary);
  const std::vector<BYTE> der{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(der.empty()) << file;
  HCERTSTORE store =
      ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  ASSERT_TRUE(store) << ::GetLastError();
  const BOOL added =
      ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size()),
                                         CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  const DWORD error = ::GetLastError();
  ::CertCloseStore(store, 0);
  ASSERT_TRUE(added) << error;
}

// The roots of test signers, and that of the test time-stamp authority whose stamps the
// signatures carry, as Windows trusts a public authority's.
void trust_roots(std::initializer_list<std::string_view> signers) {
  for (std::string_view name : signers) trust_root(name);
  trust_root("time-stamp");
}

std::optional<std::string> signer_of(const std::string& path) {
  const auto signer = signer_name(path);
  EXPECT_TRUE(signer) << signer.error().message;
  return signer ? *signer : std::nullopt;
}

const std::string& other_signer_setup() {
  static const std::string path = windows_path("QV_OTHER_SIGNER_SETUP_EXE");
  return path;
}

// The signer counts whatever roots the machine trusts: a machine that never fetched the
// publisher's root, or is offline, names the same signer.
TEST(SignerName, NamesTheSignerOfAnUnchangedSignedFile) {
  const std::string app = windows_path("QV_APP_EXE");
  EXPECT_EQ(signer_of(app), std::string(SIGNER));
  trust_roots({"signer", "other"});
  EXPECT_EQ(signer_of(app), std::string(SIGNER));
  EXPECT_EQ(signer_of(other_signer_setup()), std::string(OTHER));
  EXPECT_EQ(signer_of(windows_path("QV_UNSIGNED_SETUP_EXE")), std::nullopt);

  // A signed program changed after signing.
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string changed = std::string(temp) + "changed.exe";
  ASSERT_TRUE(::CopyFileW(to_wide(app).c_str(), to_wide(changed).c_str(), FALSE));
  {
    std::fstream file(std::filesystem::path(to_wide(changed)),
                      std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(0x1000);
    file.put('\x5A');
  }
  EXPECT_EQ(signer_of(changed), std::nullopt);
  EXPECT_TRUE(::DeleteFileW(to_wide(changed).c_str()));
}

// A setup whose own copy is not signed by the app's signer fails after writing that copy, and
// the undo takes everything back.
void expect_refused_and_undone(const std::string& setup) {
  trust_roots({"signer", "other"});
  write_service_scenario("{}");
  const MachineRecord before = record_machine();
  const PrefixRecord prefix_before = record_prefix();
  remove_log();
  const test::Run run = run_program(to_wide(setup), L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const std::string log = read_log();
  const LogOnFailure shown(log);
  EXPECT_EQ(run.exit_code, 1603u);
  expect_in_order(
      log, {qv::fill("  failed: {} is not signed by {}, as the programs it installs are; undoing\n", setup,
                     SIGNER)});
  EXPECT_EQ(log.find("Not everything could be undone"), std::string::npos);
  EXPECT_EQ(record_machine(), before);
  EXPECT_EQ(changed_since(prefix_before), "");
}

TEST(SignerComparison, AnotherSignerFailsAndIsUndone) { expect_refused_and_undone(other_signer_setup()); }

TEST(SignerComparison, AnUnsignedSetupFailsAndIsUndone) {
  expect_refused_and_undone(windows_path("QV_UNSIGNED_SETUP_EXE"));
}

TEST(SignerComparison, TheSameSignerPasses) {
  trust_roots({"signer"});
  write_service_scenario("{}");
  remove_log();
  const test::Run run = run_setup(L"--quiet", test::SCENARIO_LIMIT_MS);
  ASSERT_FALSE(run.timed_out);
  const LogOnFailure shown(read_log());
  EXPECT_EQ(run.exit_code, 0u);
  // Both signatures verified, so the comparison was made and not left out.
  EXPECT_EQ(signer_of(join_path(install_folder(), "QuolixRamDisk.exe")), std::string(SIGNER));
  EXPECT_EQ(signer_of(join_path(install_folder(), "QuolixRamDiskSetup.exe")), std::string(SIGNER));
}

}  // namespace
}  // namespace qv::test
