#pragma once
// Owner types of the system helpers, over the same template as common/win32.h.

#include <windows.h>

#include <objbase.h>

#include "common/unique_resource.h"
#include "common/win32.h"

namespace qv {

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
struct CoTaskStringTraits {
  using Type = wchar_t*;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type p) noexcept { ::CoTaskMemFree(p); }
};

using UniqueSecurityDescriptor = UniqueResource<SecurityDescriptorTraits>;
using UniqueSid = UniqueResource<SidTraits>;
using UniqueFind = UniqueResource<FindHandleTraits>;
using UniqueCoTaskString = UniqueResource<CoTaskStringTraits>;
// Process snapshots, like files, give INVALID_HANDLE_VALUE for nothing.
using UniqueSnapshot = UniqueFile;
// Access tokens are plain kernel handles.
using UniqueToken = UniqueHandle;

}  // namespace qv
