#include "common/setup_log.h"

#include <atomic>
#include <cstdio>

#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>

#include "common/win32.h"
#endif

namespace qv {
namespace {

std::atomic<bool> g_console_attached{false};

}  // namespace

std::string log_message_text(std::string_view message) {
  // The log is UTF-8 whatever a message carries, and only its own line feeds begin a line: the
  // holes filled from outside have theirs escaped already.
  const std::string shown = escape_control_characters(message, true);
  return is_valid_utf8(shown) ? shown : escape_invalid_utf8(shown);
}

std::string setup_log_line(const LogTime& t, std::string_view message) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d %02d:%02d:%02d  ", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return stamp + log_message_text(message) + '\n';
}

bool console_attached() { return g_console_attached.load(); }

void set_console_attached() { g_console_attached.exchange(true); }

#ifdef _WIN32

std::wstring setup_log_path() {
  using GetTempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
  const auto get_temp_path2 = reinterpret_cast<GetTempPath2>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W")));
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length =
      get_temp_path2 ? get_temp_path2(MAX_PATH + 1, buffer) : ::GetTempPathW(MAX_PATH + 1, buffer);
  // Without a temporary folder there is no log file.
  if (length == 0 || length > MAX_PATH) return {};
  std::wstring path(buffer, length);
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  return path + L"Quolix RamDisk Setup.log";
}

namespace {

// The line of the file without its time: what the console shows is what the log keeps.
void print_to_console(std::string_view message) {
  const std::string line = log_message_text(message) + '\n';
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  UniqueFile console;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    console.reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!console) return;
    out = console.get();
  }
  DWORD mode = 0;
  DWORD written = 0;
  if (::GetConsoleMode(out, &mode)) {
    const std::wstring wide = to_wide(line);
    ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    ::WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
}

}  // namespace

void write_log(std::string_view message) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  const std::wstring path = setup_log_path();
  if (!path.empty()) {
    // Append-only access puts every write at the end; a link at the log's place is opened as
    // itself, never followed.
    UniqueFile file(
        ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file) {
      const std::string line =
          setup_log_line({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, message);
      DWORD written = 0;
      ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
  }
  if (console_attached()) print_to_console(message);
}

#endif

}  // namespace qv
