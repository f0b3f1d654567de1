#include "common/win32.h"

#include "common/fill.h"
#include "common/utf.h"

namespace qv {

std::string one_line_message(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') {
      line += text[i];
      continue;
    }
    while (!line.empty() && blank(line.back())) line.pop_back();
    while (i + 1 < text.size() && blank(text[i + 1])) ++i;
    line += ' ';
  }
  return line;
}

std::string system_message(std::uint32_t code) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  UniqueLocal owner(buffer);
  return one_line_message(length ? from_wide(std::wstring_view(buffer, length)) : std::string());
}

std::string os_error_code_text(std::uint32_t code) {
  // The device-installation family (an application's error codes of error severity) is known by
  // its hexadecimal form, as Windows' own tools and pages name it.
  if ((code & 0xE0000000u) == 0xE0000000u) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += DIGITS[(code >> shift) & 0xF];
    return text;
  }
  return std::to_string(code);
}

std::string os_error_text(std::uint32_t code) {
  const std::string message = system_message(code);
  const std::string number = os_error_code_text(code);
  // A code the system has no message for is named alone.
  if (message.empty()) return fill("(os error {})", number);
  return fill("{} (os error {})", message, number);
}

Error os_error(std::uint32_t code) { return Error(os_error_text(code), code); }

Error last_os_error() { return os_error(::GetLastError()); }

}  // namespace qv
