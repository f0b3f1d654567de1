#pragma once
// Owner types for the Win32 handles and memory every module uses, and the OS-error text.
#ifdef _WIN32

#include <windows.h>

#include <objbase.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/unique_resource.h"

namespace qv {

// Traits of an owner of `T` whose "nothing" is null and that `release` lets go.
template <class T, auto release>
struct NullIsNothing {
  using Type = T;
  static Type invalid() noexcept { return nullptr; }
  static void close(Type value) noexcept { release(value); }
};

// The same for a handle whose "nothing" is INVALID_HANDLE_VALUE (CreateFileW and friends).
template <auto release>
struct InvalidIsNothing {
  using Type = HANDLE;
  static Type invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Type value) noexcept { release(value); }
};

using UniqueHandle = UniqueResource<NullIsNothing<HANDLE, &::CloseHandle>>;
using UniqueFile = UniqueResource<InvalidIsNothing<&::CloseHandle>>;
using UniqueKey = UniqueResource<NullIsNothing<HKEY, &::RegCloseKey>>;
using UniqueLocal = UniqueResource<NullIsNothing<HLOCAL, &::LocalFree>>;
// Memory that Windows allocated with LocalAlloc for a security descriptor or a SID.
using UniqueSecurityDescriptor = UniqueResource<NullIsNothing<PSECURITY_DESCRIPTOR, &::LocalFree>>;
using UniqueSid = UniqueResource<NullIsNothing<PSID, &::LocalFree>>;
using UniqueFind = UniqueResource<InvalidIsNothing<&::FindClose>>;
using UniqueFindVolume = UniqueResource<InvalidIsNothing<&::FindVolumeClose>>;
using UniqueCoTaskString = UniqueResource<NullIsNothing<wchar_t*, &::CoTaskMemFree>>;
using UniqueServiceHandle = UniqueResource<NullIsNothing<SC_HANDLE, &::CloseServiceHandle>>;
using UniqueWindow = UniqueResource<NullIsNothing<HWND, &::DestroyWindow>>;
using UniqueGdiObject = UniqueResource<NullIsNothing<HGDIOBJ, &::DeleteObject>>;
using UniqueMemoryDc = UniqueResource<NullIsNothing<HDC, &::DeleteDC>>;
// Process snapshots, like files, give INVALID_HANDLE_VALUE for nothing.
using UniqueSnapshot = UniqueFile;
// Access tokens are plain kernel handles.
using UniqueToken = UniqueHandle;

// A system message on one line: trimmed, each line break inside it with the blanks around it
// made one blank, so that it never begins a line of the log it fills.
std::string one_line_message(std::string_view text);
// The system's message for a Windows error or HRESULT, on one line; empty when it has none.
std::string system_message(std::uint32_t code);
// A code as the OS error names it: decimal, but hexadecimal ("0xE0000203") for the
// device-installation family, whose top three bits are set.
std::string os_error_code_text(std::uint32_t code);
// "{} (os error {})": the system's message for the code, trimmed, then the code; "(os error {})"
// for a code without a message.
std::string os_error_text(std::uint32_t code);
Error os_error(std::uint32_t code);
Error last_os_error();
// Whether the error says that a name leads nowhere: the file, or a folder on its way, is not there.
inline bool is_not_found(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace qv

#endif
