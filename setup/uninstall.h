#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setup/install.h"
#include "system/paths.h"

namespace qv {

inline constexpr std::string_view PUT_BACK_ERROR =
    "some folders moved onto RAM disks could not be put back; put them back in the app, then uninstall again";
inline constexpr std::string_view DISK_MADE_ERROR =
    "a RAM disk was made while uninstalling; eject it and uninstall again";
inline constexpr std::string_view SILENT_SERVICE_DISK_ERROR =
    "the RamDisk service did not answer, and a RAM disk is still there; eject it and uninstall again";
inline constexpr std::string_view MOUNTED_DEVICES_KEY = "SYSTEM\\MountedDevices";

using VolumeGuid = std::array<std::uint8_t, 16>;

// A value Windows keeps under MountedDevices for one of the product's RAM-disk volumes:
// exactly "DMIO:ID:" and a GUID whose first six bytes are "QvRamD".
bool is_ram_disk_volume_entry(std::span<const std::uint8_t> data);

// Such an entry whose volume is not among those present now.
bool should_forget_volume_entry(std::span<const std::uint8_t> data, std::span<const VolumeGuid> present);

// The error of the problems, in the order met.
std::string join_problems(const std::vector<std::string>& problems);

// Removes the product; with remove_data also the service's data and the user's app data.
JobResult uninstall(bool remove_data, const ProgressCallback& progress);

}  // namespace qv
