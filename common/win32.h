#pragma once
// Owner types for the Win32 handles and memory every module uses, and the OS-error text.
#ifdef _WIN32

#include <windows.h>

#include <objbase.h>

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

// Memory that Windows allocated with LocalAlloc for a security descriptor or a SID.
struct SecurityDescriptorTraits {
  using Type = PSECURITY_DESCRIPTOR;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type p) noexcept { ::LocalFree(p); }
};
struct SidTraits {
  using Type = PSID;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type p) noexcept { ::LocalFree(p); }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Type h) noexcept { ::FindClose(h); }
};
struct FindVolumeTraits {
  using Type = HANDLE;
  static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Type h) noexcept { ::FindVolumeClose(h); }
};
struct CoTaskStringTraits {
  using Type = wchar_t*;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type p) noexcept { ::CoTaskMemFree(p); }
};

using UniqueHandle = UniqueResource<HandleTraits>;
using UniqueFile = UniqueResource<FileHandleTraits>;
using UniqueKey = UniqueResource<RegistryKeyTraits>;
using UniqueLocal = UniqueResource<LocalMemoryTraits>;
using UniqueSecurityDescriptor = UniqueResource<SecurityDescriptorTraits>;
using UniqueSid = UniqueResource<SidTraits>;
using UniqueFind = UniqueResource<FindHandleTraits>;
using UniqueFindVolume = UniqueResource<FindVolumeTraits>;
using UniqueCoTaskString = UniqueResource<CoTaskStringTraits>;
// Process snapshots, like files, give INVALID_HANDLE_VALUE for nothing.
using UniqueSnapshot = UniqueFile;
// Access tokens are plain kernel handles.
using UniqueToken = UniqueHandle;

// The system's message for a Windows error or HRESULT, trimmed; empty when it has none.
std::string system_message(std::uint32_t code);
// "{} (os error {})": the system's message for the code, trimmed, then the code.
std::string os_error_text(std::uint32_t code);
Error os_error(std::uint32_t code);
Error last_os_error();

}  // namespace qv

#endif
