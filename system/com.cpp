#include "system/com.h"

#include <cstdio>

#include "common/utf.h"
#include "system/owners.h"

namespace qv {

Error com_error(HRESULT result) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  UniqueLocal owner(buffer);
  std::string text = length ? from_wide(std::wstring_view(buffer, length)) : std::string();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string message = text.substr(start);
  if (message.empty()) message = "unknown error";
  return Error(message + " (" + code + ")", static_cast<std::uint32_t>(result));
}

}  // namespace qv
