#include "system/devices.h"

#include "common/utf.h"

namespace qv {

Result<UniqueFile> open_device_no_access(std::string_view path) {
  const std::wstring wide = to_wide(path);
  UniqueFile device(
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!device) return std::unexpected(last_os_error());
  return device;
}

Result<std::uint32_t> device_io_control(HANDLE device, std::uint32_t code, std::span<const std::byte> input,
                                        std::span<std::byte> output) {
  DWORD returned = 0;
  void* in = input.empty() ? nullptr : const_cast<std::byte*>(input.data());
  void* out = output.empty() ? nullptr : output.data();
  if (!::DeviceIoControl(device, code, in, static_cast<DWORD>(input.size()), out,
                         static_cast<DWORD>(output.size()), &returned, nullptr)) {
    return std::unexpected(last_os_error());
  }
  return returned;
}

}  // namespace qv
