#include "system/com.h"

#include <cstdio>

#include "common/utf.h"
#include "common/win32.h"

namespace qv {

Error com_error(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string message = system_message(static_cast<std::uint32_t>(result));
  if (message.empty()) message = "unknown error";
  return Error(message + " (" + code + ")", static_cast<std::uint32_t>(result));
}

}  // namespace qv
