#pragma once
// Every registry access goes through these helpers. A root is chosen by its `RegistryRoot`
// (local machine, current user, users). Reads turn every failure into none; opening,
// creating, writing and deleting report the OS error. No registry-view flag is ever added.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/win32.h"

namespace qv {

enum class RegistryRoot : std::uint32_t { LocalMachine = 0, CurrentUser = 1, Users = 2 };

Result<UniqueKey> open_registry_key(RegistryRoot root, std::string_view subkey, REGSAM access);
// Creates every missing key on the path under HKEY_LOCAL_MACHINE (or opens it), KEY_ALL_ACCESS.
Result<UniqueKey> create_machine_key(std::string_view subkey);

std::optional<std::vector<std::uint8_t>> read_registry_bytes(HKEY key, std::string_view name);
std::optional<std::u16string> read_registry_value(HKEY key, std::string_view name);
std::optional<std::string> read_registry_string(HKEY key, std::string_view name);
std::optional<std::uint32_t> read_registry_dword(HKEY key, std::string_view name);

Status set_registry_bytes(HKEY key, std::string_view name, std::uint32_t type,
                          const std::vector<std::uint8_t>& bytes);
Status set_registry_value(HKEY key, std::string_view name, std::uint32_t type, std::u16string_view units);
Status set_registry_string(HKEY key, std::string_view name, std::string_view text);
Status set_path_value(HKEY key, std::string_view text);
Status set_shortcuts_value(HKEY key, const std::vector<std::string>& list);
std::u16string encode_multi_sz(const std::vector<std::string>& list);

// A missing value counts as deleted.
Status delete_registry_value(HKEY key, std::string_view name);
// Never fails: the first error of any kind ends the list.
std::vector<std::string> enum_registry_subkeys(HKEY key);

}  // namespace qv
