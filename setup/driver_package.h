#pragma once
// The driver package: the INF, driver file and catalogue under "Driver/" in the payload, for
// one root-enumerated SCSI adapter with the hardware id "Root\QvRamDisk".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "driver/adapter.h"

#ifdef _WIN32
#include <windows.h>

#include <setupapi.h>

#include "common/win32.h"
#include "setup/install_folder.h"
#include "setup/payload.h"
#endif

namespace qv {

inline constexpr std::string_view DRIVER_HARDWARE_ID = "Root\\QvRamDisk";
inline constexpr std::string_view DRIVER_INF = "Driver/qvramdisk.inf";

// UTF-16 LE after an FF FE mark, UTF-8 otherwise; invalid sequences replaced.
std::string decode_inf_text(std::span<const std::uint8_t> bytes);
// The version of the first DriverVer line: after its last ",", up to a ";" comment, trimmed.
std::optional<std::string> inf_driver_ver(std::string_view text);
// The Rust-like debug form the log shows: None, or Some("text").
std::string optional_debug(const std::optional<std::string>& value);
// False only when both versions are known and equal and a driver runs (state other than 3).
bool driver_must_go_in(const std::optional<std::string>& carried, const std::optional<std::string>& installed,
                       DriverState driver_state);
// True when the listed name looks like a package copy ("oem*.inf") and its text names the
// hardware id and the driver file.
bool is_driver_oem_inf(std::string_view file_name, std::string_view text);

// What of the product's driver a machine holds: the instance IDs of its devices, present or
// not, and the names of its package copies in the Windows INF folder.
struct DriverFootprint {
  std::vector<std::string> devices;
  std::vector<std::string> packages;
};
// Whether the name is among the names, ASCII letters compared without regard to case.
bool is_listed(std::string_view name, const std::vector<std::string>& names);

#ifdef _WIN32
// HDEVINFO is a HANDLE; setupapi.h is the device installer's alone.
using UniqueDeviceInfoList = UniqueResource<InvalidIsNothing<&::SetupDiDestroyDeviceInfoList>>;

std::vector<std::string> device_hardware_ids(HDEVINFO list, SP_DEVINFO_DATA& device);
bool is_product_device(HDEVINFO list, SP_DEVINFO_DATA& device);
Status extract_driver_files(std::span<const PayloadFile> payload, std::string_view folder);
bool read_inf_driver_ver(std::span<const PayloadFile> payload, DriverState driver_state);
std::optional<std::string> installed_driver_version();
// Whether Windows must restart; "installing the driver: {}".
Result<bool> install_driver_package(std::string_view inf_path, bool interactive);
// Every product device but those whose instance IDs are kept.
Result<bool> uninstall_product_devices(const std::vector<std::string>& kept = {});
// The next entry from `position` on that is the product's package copy; none at the end.
std::optional<std::string> find_driver_oem_inf(std::string_view inf_folder,
                                               const std::vector<FolderEntry>& listing,
                                               std::size_t& position);
// The product's devices and package copies now; an error when either cannot be told.
Result<DriverFootprint> driver_footprint();
// Removes the product's devices and package copies but those in `kept`, which were there
// before; whether Windows must restart.
Result<bool> remove_driver_package(const DriverFootprint& kept = {});
#endif

}  // namespace qv
