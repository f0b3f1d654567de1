#include "system/registry.h"

#include "common/utf.h"

namespace qv {
namespace {

HKEY root_key(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::Users:
      break;
  }
  return HKEY_USERS;
}

std::string decode_to_nul(std::u16string_view units) {
  const auto nul = units.find(u'\0');
  return utf16_to_utf8_lossy(nul == std::u16string_view::npos ? units : units.substr(0, nul));
}

std::vector<std::uint8_t> units_to_bytes(std::u16string_view units) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(u >> 8));
  }
  return bytes;
}

std::u16string with_nul(std::string_view text) {
  std::u16string units = utf8_to_utf16_lossy(text);
  units.push_back(u'\0');
  return units;
}

}  // namespace

Result<UniqueKey> open_registry_key(RegistryRoot root, std::string_view subkey, REGSAM access) {
  UniqueKey key;
  const LSTATUS status = ::RegOpenKeyExW(root_key(root), to_wide(subkey).c_str(), 0, access, key.put());
  if (status != ERROR_SUCCESS) return std::unexpected(os_error(static_cast<std::uint32_t>(status)));
  return key;
}

Result<UniqueKey> create_machine_key(std::string_view subkey) {
  UniqueKey key;
  const LSTATUS status =
      ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, to_wide(subkey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
  if (status != ERROR_SUCCESS) return std::unexpected(os_error(static_cast<std::uint32_t>(status)));
  return key;
}

std::optional<std::vector<std::uint8_t>> read_registry_bytes(HKEY key, std::string_view name) {
  const std::wstring wide = to_wide(name);
  DWORD size = 0;
  if (::RegQueryValueExW(key, wide.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(size, 0);
  DWORD got = size;
  // A value that grew in between fails with ERROR_MORE_DATA: no retry, it reads as none.
  if (::RegQueryValueExW(key, wide.c_str(), nullptr, nullptr, bytes.data(), &got) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  bytes.resize(std::min<DWORD>(size, got));
  return bytes;
}

std::optional<std::u16string> read_registry_value(HKEY key, std::string_view name) {
  const auto bytes = read_registry_bytes(key, name);
  if (!bytes) return std::nullopt;
  std::u16string units(bytes->size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    units[i] = static_cast<char16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
  }
  return units;
}

std::optional<std::string> read_registry_string(HKEY key, std::string_view name) {
  const auto units = read_registry_value(key, name);
  if (!units) return std::nullopt;
  return decode_to_nul(*units);
}

std::optional<std::uint32_t> read_registry_dword(HKEY key, std::string_view name) {
  const auto bytes = read_registry_bytes(key, name);
  if (!bytes || bytes->size() < 4) return std::nullopt;
  const auto& b = *bytes;
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

Status set_registry_bytes(HKEY key, std::string_view name, std::uint32_t type,
                          const std::vector<std::uint8_t>& bytes) {
  const LSTATUS status =
      ::RegSetValueExW(key, to_wide(name).c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
  if (status != ERROR_SUCCESS) return std::unexpected(os_error(static_cast<std::uint32_t>(status)));
  return {};
}

Status set_registry_value(HKEY key, std::string_view name, std::uint32_t type, std::u16string_view units) {
  return set_registry_bytes(key, name, type, units_to_bytes(units));
}

Status set_registry_string(HKEY key, std::string_view name, std::string_view text) {
  return set_registry_value(key, name, REG_SZ, with_nul(text));
}

Status set_path_value(HKEY key, std::string_view text) {
  return set_registry_value(key, "Path", REG_EXPAND_SZ, with_nul(text));
}

std::u16string encode_multi_sz(const std::vector<std::string>& list) {
  std::u16string units;
  for (const auto& item : list) {
    units += utf8_to_utf16_lossy(item);
    units.push_back(u'\0');
  }
  // The closing NUL; an empty list is this one unit alone.
  units.push_back(u'\0');
  return units;
}

Status set_shortcuts_value(HKEY key, const std::vector<std::string>& list) {
  return set_registry_value(key, "Shortcuts", REG_MULTI_SZ, encode_multi_sz(list));
}

Status delete_registry_value(HKEY key, std::string_view name) {
  const LSTATUS status = ::RegDeleteValueW(key, to_wide(name).c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return {};
  return std::unexpected(os_error(static_cast<std::uint32_t>(status)));
}

std::vector<std::string> enum_registry_subkeys(HKEY key) {
  std::vector<std::string> names;
  for (DWORD index = 0;; ++index) {
    wchar_t buffer[256] = {};
    DWORD size = 256;
    if (::RegEnumKeyExW(key, index, buffer, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    names.push_back(decode_to_nul(as_u16(std::wstring_view(buffer, 256))));
  }
  return names;
}

}  // namespace qv
