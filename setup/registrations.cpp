#include "setup/registrations.h"

#include "system/registry.h"

namespace qv {

std::optional<std::string> read_uninstall_value(std::string_view name) {
  auto key = open_registry_key(0, UNINSTALL_KEY, KEY_READ);
  if (!key) return std::nullopt;
  return read_registry_string(key->get(), name);
}

}  // namespace qv
