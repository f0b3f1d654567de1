#include "system/volumes.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>

#include "common/fill.h"
#include "common/utf.h"
#include "system/devices.h"

namespace qv {

namespace {

constexpr std::uint32_t IOCTL_VOLUME_DISK_EXTENTS = 0x560000;
constexpr std::uint32_t IOCTL_STORAGE_PROPERTY_QUERY = 0x2D1400;
constexpr std::string_view PRODUCT_VENDOR = "QVRAM";

std::uint32_t read_u32(std::span<const std::byte> bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<std::string> volume_path_name(std::string_view path) {
  const std::wstring wide = to_wide(path);
  std::array<wchar_t, 1024> buffer{};
  if (!::GetVolumePathNameW(wide.c_str(), buffer.data(), static_cast<DWORD>(buffer.size())))
    return std::nullopt;
  return from_wide(std::wstring_view(buffer.data(), ::wcsnlen(buffer.data(), buffer.size())));
}

std::optional<std::uint32_t> single_extent_disk_number(std::span<const std::byte> reply) {
  // NumberOfDiskExtents, 4 bytes of padding, then DISK_EXTENT {DiskNumber, offset, length}.
  if (reply.size() < 32) return std::nullopt;
  if (read_u32(reply, 0) != 1) return std::nullopt;
  return read_u32(reply, 8);
}

std::optional<std::string> storage_vendor_id(std::span<const std::byte> reply) {
  if (reply.size() < 40) return std::nullopt;
  const std::uint32_t offset = read_u32(reply, 12);
  if (offset == 0 || offset >= reply.size()) return std::nullopt;
  std::string raw;
  for (std::size_t i = offset; i < reply.size() && reply[i] != std::byte{0}; ++i) {
    raw += static_cast<char>(reply[i]);
  }
  std::string text = utf16_to_utf8_lossy(utf8_to_utf16_lossy(raw));
  std::size_t start = 0;
  while (start < text.size() && is_blank(text[start])) ++start;
  std::size_t end = text.size();
  while (end > start && is_blank(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool is_ram_disk_path(std::string_view path) {
  const std::optional<std::string> mount_point = volume_path_name(path);
  if (!mount_point) return false;
  std::array<wchar_t, 64> volume_name{};
  const std::wstring mount = to_wide(*mount_point);
  if (!::GetVolumeNameForVolumeMountPointW(mount.c_str(), volume_name.data(), 64)) return false;
  std::string volume = from_wide(std::wstring_view(volume_name.data(), ::wcsnlen(volume_name.data(), 64)));
  while (!volume.empty() && volume.back() == '\\') volume.pop_back();

  std::uint32_t disk_number = 0;
  {
    Result<UniqueFile> handle = open_device_no_access(volume);
    if (!handle) return false;
    std::array<std::byte, 128> extents{};
    const Result<std::uint32_t> returned =
        device_io_control(handle->get(), IOCTL_VOLUME_DISK_EXTENTS, {}, extents);
    if (!returned) return false;
    const std::optional<std::uint32_t> number = single_extent_disk_number(
        std::span<const std::byte>(extents).first(std::min<std::size_t>(*returned, 128)));
    if (!number) return false;
    disk_number = *number;
  }

  Result<UniqueFile> disk = open_device_no_access(qv::fill("\\\\.\\PhysicalDrive{}", disk_number));
  if (!disk) return false;
  const std::array<std::byte, 12> query{};  // StorageDeviceProperty, PropertyStandardQuery
  std::array<std::byte, 1024> descriptor{};
  const Result<std::uint32_t> returned =
      device_io_control(disk->get(), IOCTL_STORAGE_PROPERTY_QUERY, query, descriptor);
  disk->reset();
  if (!returned) return false;
  const std::optional<std::string> vendor =
      storage_vendor_id(std::span<const std::byte>(descriptor).first(std::min<std::size_t>(*returned, 1024)));
  return vendor && *vendor == PRODUCT_VENDOR;
}

}  // namespace qv
