#pragma once
// Volumes and the test whether a path lies on one of the product's RAM disks.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// The mount point of the volume holding `path` (such as "C:\"), or none.
std::optional<std::string> volume_path_name(std::string_view path);

// Of a VOLUME_DISK_EXTENTS reply: the disk number when the volume lies on exactly one disk.
std::optional<std::uint32_t> single_extent_disk_number(std::span<const std::byte> reply);

// Of a STORAGE_DEVICE_DESCRIPTOR reply: the vendor id, trimmed of white space.
std::optional<std::string> storage_vendor_id(std::span<const std::byte> reply);

// True when the disk under the path's volume reports the product's vendor id; false when
// anything cannot be examined.
bool is_ram_disk_path(std::string_view path);

}  // namespace qv
