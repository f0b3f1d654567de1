// The file-system report of the test-only TrustingSetup: what Wine reports, with the prefix
// user's SID read as BUILTIN\Administrators. Wine keeps no owners and names the Unix user as the
// owner of every file, which the setup rightly does not trust, so every update here would set
// the product's folders aside; on Windows they are owned by Administrators and kept. With this
// report the update path Windows takes runs end to end. Never part of the shipped program.
#include <windows.h>

#include <sddl.h>

#include <cctype>
#include <optional>
#include <string>

#include "common/utf.h"
#include "common/win32.h"
#include "system/secure_folder.h"
#include "system/security.h"

namespace qv {

namespace {

std::optional<std::string> own_user_sid() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw)) return std::nullopt;
  UniqueHandle token(raw);
  alignas(8) unsigned char buffer[256];
  DWORD size = 0;
  if (!::GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return std::nullopt;
  wchar_t* text = nullptr;
  if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return std::nullopt;
  const UniqueLocal owned(text);
  return from_wide(text);
}

// The SDDL text with each whole occurrence of the SID replaced by "BA".
std::string as_administrators(std::string sddl, const std::string& sid) {
  for (std::size_t at = sddl.find(sid); at != std::string::npos; at = sddl.find(sid, at)) {
    const std::size_t end = at + sid.size();
    if (end < sddl.size() && (std::isdigit(static_cast<unsigned char>(sddl[end])) || sddl[end] == '-')) {
      at = end;
      continue;
    }
    sddl.replace(at, sid.size(), "BA");
    at += 2;
  }
  return sddl;
}

class TrustingReport final : public FolderSecurityReport {
 public:
  Result<UniqueSecurityDescriptor> owner_and_dacl(HANDLE folder) override {
    Result<UniqueSecurityDescriptor> reported = read_owner_and_dacl(folder);
    if (!reported) return reported;
    const std::optional<std::string> user = own_user_sid();
    wchar_t* text = nullptr;
    if (!user || !::ConvertSecurityDescriptorToStringSecurityDescriptorW(
                     reported->get(), SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                     &text, nullptr)) {
      return reported;
    }
    const UniqueLocal owned(text);
    const std::string sddl = from_wide(text);
    return security_descriptor_from_sddl(as_administrators(sddl, *user));
  }
};

}  // namespace

FolderSecurityReport& file_system_security_report() {
  static TrustingReport report;
  return report;
}

}  // namespace qv
