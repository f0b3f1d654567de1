#include "common/win32.h"

#include "common/fill.h"
#include "common/utf.h"

namespace qv {

std::string system_message(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  UniqueLocal owner(buffer);
  std::string text = length ? from_wide(std::wstring_view(buffer, length)) : std::string();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

std::string os_error_text(std::uint32_t code) {
  const std::string message = system_message(code);
  // A code the system has no message for is named alone.
  if (message.empty()) return fill("(os error {})", code);
  return fill("{} (os error {})", message, code);
}

Error os_error(std::uint32_t code) { return Error(os_error_text(code), code); }

Error last_os_error() { return os_error(::GetLastError()); }

}  // namespace qv
