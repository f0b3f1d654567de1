#pragma once
// A device handle for queries and one synchronous I/O-control call.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/error.h"
#include "common/win32.h"

namespace qv {

// Access 0: enough for volume and storage queries, and needs no rights on the device.
Result<UniqueFile> open_device_no_access(std::string_view path);

// An empty input or output goes as a null pointer with size 0. Gives the bytes returned.
Result<std::uint32_t> device_io_control(HANDLE device, std::uint32_t code, std::span<const std::byte> input,
                                        std::span<std::byte> output);

}  // namespace qv
