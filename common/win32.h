#pragma once
// Owner types for the Win32 handles every module uses, and the OS-error text.
#ifdef _WIN32

#include <windows.h>

#include <cstdint>
#include <string>

#include "common/error.h"
#include "common/unique_resource.h"

namespace qv {

struct HandleTraits {
  using Type = HANDLE;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type h) noexcept { ::CloseHandle(h); }
};
// CreateFileW and friends give INVALID_HANDLE_VALUE for nothing.
struct FileHandleTraits {
  using Type = HANDLE;
  static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Type h) noexcept { ::CloseHandle(h); }
};
struct RegistryKeyTraits {
  using Type = HKEY;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type k) noexcept { ::RegCloseKey(k); }
};
struct LocalMemoryTraits {
  using Type = HLOCAL;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type m) noexcept { ::LocalFree(m); }
};

using UniqueHandle = UniqueResource<HandleTraits>;
using UniqueFile = UniqueResource<FileHandleTraits>;
using UniqueKey = UniqueResource<RegistryKeyTraits>;
using UniqueLocal = UniqueResource<LocalMemoryTraits>;

// The system's message for a Windows error or HRESULT, trimmed; empty when it has none.
std::string system_message(std::uint32_t code);
// "{} (os error {})": the system's message for the code, trimmed, then the code; "(os error {})"
// for a code without a message.
std::string os_error_text(std::uint32_t code);
Error os_error(std::uint32_t code);
Error last_os_error();

}  // namespace qv

#endif
