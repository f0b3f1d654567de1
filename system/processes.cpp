#include "system/processes.h"

// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <cwchar>

#include "common/fill.h"
#include "common/utf.h"
#include "common/win32.h"

namespace qv {

std::uint32_t active_session_id() {
  DWORD session = 0;
  if (!::ProcessIdToSessionId(::GetCurrentProcessId(), &session)) session = 0;
  if (session == 0) session = ::WTSGetActiveConsoleSessionId();
  return session;
}

std::vector<ProcessEntry> list_processes(std::string_view program_name) {
  std::vector<ProcessEntry> found;
  UniqueSnapshot snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    const std::size_t length = ::wcsnlen(entry.szExeFile, MAX_PATH);
    const std::string name = from_wide(std::wstring_view(entry.szExeFile, length));
    if (!equals_ignoring_ascii_case(name, program_name)) continue;
    DWORD session = 0;
    if (!::ProcessIdToSessionId(entry.th32ProcessID, &session)) session = 0;
    found.push_back({entry.th32ProcessID, session});
  }
  return found;
}

Error acting_as_user_error() {
  const DWORD code = ::GetLastError();
  return Error(qv::fill("{}: {}", "Acting as the user", os_error_text(code)), code);
}

bool is_elevated() {
  UniqueHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  const BOOL ok = ::GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size);
  return ok && elevation.TokenIsElevated != 0;
}

}  // namespace qv
