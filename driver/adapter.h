#pragma once
// The driver's control interface: SRB_IO_CONTROL requests sent through IOCTL_SCSI_MINIPORT to
// the adapter "\\.\Scsi{N}:", and the driver state the setup derives from the answers.

#include <cstdint>
#include <memory>
#include <span>

#include "common/error.h"
#include "common/locked_buffer.h"

namespace qv {

inline constexpr std::uint32_t CONTROL_INTERFACE_QUERY = 0x80E10001;
inline constexpr std::uint32_t CONTROL_DISK_LIST = 0x80E10004;
inline constexpr std::uint32_t SRB_HEADER_LENGTH = 28;
inline constexpr std::uint32_t INTERFACE_REPLY_ROOM = 24;
inline constexpr std::uint32_t DISK_LIST_HEADER = 8;
inline constexpr std::uint32_t DISK_LIST_ENTRY = 56;
inline constexpr std::uint32_t DISK_LIST_ROOM = DISK_LIST_HEADER + 64 * DISK_LIST_ENTRY;

// What the product's driver answers.
enum class DriverState : std::uint8_t {
  NoDisks = 0,
  HasDisks = 1,
  ListUnreadable = 2,  // a driver of this interface, whose disk list cannot be read
  NotFound = 3,        // no driver of the product answers
  OtherInterface = 5,  // a driver of the product answers, of another interface
};

// A driver of this product's interface runs: it keeps its disks until the next restart.
constexpr bool is_own_interface(DriverState state) {
  return state == DriverState::NoDisks || state == DriverState::HasDisks ||
         state == DriverState::ListUnreadable;
}

// One open SCSI adapter: sends one miniport request, the buffer going and coming back in
// place. The one part of talking to the driver that a test cannot have for real.
class ScsiAdapter {
 public:
  virtual ~ScsiAdapter() = default;
  virtual Status send_miniport_request(std::span<std::uint8_t> request) = 0;
};

class ScsiPorts {
 public:
  virtual ~ScsiPorts() = default;
  // The adapter of "\\.\Scsi{number}:", or null when it cannot be opened.
  virtual std::unique_ptr<ScsiAdapter> open_port(unsigned number) = 0;
};
ScsiPorts& system_scsi_ports();

// A reply the driver accepted: its ReturnCode and its Length bytes of data, in the locked
// buffer that carried the request (wiped and freed when the reply goes).
class SrbReply {
 public:
  SrbReply(std::int32_t return_code, std::uint32_t length, LockedBuffer buffer)
      : return_code_(return_code), length_(length), buffer_(std::move(buffer)) {}
  std::int32_t return_code() const { return return_code_; }
  std::span<const std::uint8_t> data() const { return buffer_.bytes().subspan(SRB_HEADER_LENGTH, length_); }

 private:
  std::int32_t return_code_;
  std::uint32_t length_;
  LockedBuffer buffer_;
};

// One request with `room` bytes for the reply data; "bad reply from the driver" when the
// answer is not the product driver's.
Result<SrbReply> srb_control(ScsiAdapter& adapter, std::uint32_t control_code, std::uint32_t room);

// Ports 0 to 63 in order; see the driver state constants.
DriverState query_driver_disks();
DriverState query_driver_disks(ScsiPorts& ports);

}  // namespace qv
