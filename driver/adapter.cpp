#include "driver/adapter.h"

#include <cstring>

#include "common/fill.h"

#ifdef _WIN32
#include <windows.h>

#include "common/utf.h"
#include "common/win32.h"
#endif

namespace qv {

namespace {

constexpr char SIGNATURE[8] = {'Q', 'V', 'R', 'A', 'M', 'D', 'S', 'K'};
constexpr std::uint32_t TIMEOUT_SECONDS = 30;
constexpr std::int32_t STATUS_BUFFER_OVERFLOW_CODE = static_cast<std::int32_t>(0x80000005);
constexpr unsigned PORTS = 64;

void put_u32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t get_u32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{bytes[offset + i]} << (8 * i);
  return value;
}

#ifdef _WIN32
constexpr DWORD IOCTL_SCSI_MINIPORT_REQUEST = 0x4D008;

class DeviceAdapter final : public ScsiAdapter {
 public:
  explicit DeviceAdapter(UniqueFile device) : device_(std::move(device)) {}
  Status send_miniport_request(std::span<std::uint8_t> request) override {
    DWORD returned = 0;
    const DWORD size = static_cast<DWORD>(request.size());
    if (!::DeviceIoControl(device_.get(), IOCTL_SCSI_MINIPORT_REQUEST, request.data(), size, request.data(),
                           size, &returned, nullptr)) {
      return std::unexpected(last_os_error());
    }
    return {};
  }

 private:
  UniqueFile device_;
};

class DevicePorts final : public ScsiPorts {
 public:
  std::unique_ptr<ScsiAdapter> open_port(unsigned number) override {
    const std::wstring path = to_wide(qv::fill("\\\\.\\Scsi{}:", number));
    UniqueFile device(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device) return nullptr;
    return std::make_unique<DeviceAdapter>(std::move(device));
  }
};
#else
// Elsewhere there are no SCSI adapters to ask.
class DevicePorts final : public ScsiPorts {
 public:
  std::unique_ptr<ScsiAdapter> open_port(unsigned) override { return nullptr; }
};
#endif

}  // namespace

ScsiPorts& system_scsi_ports() {
  static DevicePorts ports;
  return ports;
}

Result<SrbReply> srb_control(ScsiAdapter& adapter, std::uint32_t control_code, std::uint32_t room) {
  Result<LockedBuffer> buffer = locked_buffer(SRB_HEADER_LENGTH + std::size_t{room});
  if (!buffer) return forward(buffer);
  // Only the bytes asked for go to the driver, never the rest of the page.
  const std::span<std::uint8_t> request = buffer->bytes();
  put_u32(request, 0, SRB_HEADER_LENGTH);
  std::memcpy(request.data() + 4, SIGNATURE, sizeof SIGNATURE);
  put_u32(request, 12, TIMEOUT_SECONDS);
  put_u32(request, 16, control_code);
  put_u32(request, 20, 0);
  put_u32(request, 24, room);

  if (Status sent = adapter.send_miniport_request(request); !sent) return forward(sent);
  const std::uint32_t length = get_u32(request, 24);
  if (std::memcmp(request.data() + 4, SIGNATURE, sizeof SIGNATURE) != 0 || length > room) {
    return fail("bad reply from the driver");
  }
  const auto return_code = static_cast<std::int32_t>(get_u32(request, 20));
  return SrbReply(return_code, length, std::move(*buffer));
}

DriverState query_driver_disks() { return query_driver_disks(system_scsi_ports()); }

DriverState query_driver_disks(ScsiPorts& ports) {
  for (unsigned number = 0; number < PORTS; ++number) {
    const std::unique_ptr<ScsiAdapter> adapter = ports.open_port(number);
    if (!adapter) continue;
    std::uint32_t version = 0;
    {
      const Result<SrbReply> reply = srb_control(*adapter, CONTROL_INTERFACE_QUERY, INTERFACE_REPLY_ROOM);
      if (!reply || reply->return_code() < 0 || reply->data().size() < INTERFACE_REPLY_ROOM) continue;
      version = get_u32(reply->data(), 0);
    }
    if (version < 4 || version > 6) return DriverState::OtherInterface;

    const Result<SrbReply> list = srb_control(*adapter, CONTROL_DISK_LIST, DISK_LIST_ROOM);
    if (!list) return DriverState::ListUnreadable;
    if (list->return_code() < 0 && list->return_code() != STATUS_BUFFER_OVERFLOW_CODE)
      return DriverState::ListUnreadable;
    const std::size_t length = list->data().size();
    if (length < DISK_LIST_HEADER || (length - DISK_LIST_HEADER) % DISK_LIST_ENTRY != 0)
      return DriverState::ListUnreadable;
    return length > DISK_LIST_HEADER ? DriverState::HasDisks : DriverState::NoDisks;
  }
  return DriverState::NotFound;
}

}  // namespace qv
