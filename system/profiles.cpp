#include "system/profiles.h"

#include <windows.h>

#include <array>
#include <cwchar>

#include "common/utf.h"
#include "system/registry.h"

namespace qv {

std::optional<UserProfile> user_profile(std::string_view subkey_name) {
  // Local and domain accounts only, not SYSTEM, LOCAL SERVICE or NETWORK SERVICE.
  if (!subkey_name.starts_with("S-1-5-21-")) return std::nullopt;
  std::string folder_text;
  {
    Result<UniqueKey> key =
        open_registry_key(RegistryRoot::LocalMachine,
                          std::string(PROFILE_LIST_KEY) + "\\" + std::string(subkey_name), KEY_READ);
    if (!key) return std::nullopt;
    std::optional<std::string> image_path = read_registry_string(key->get(), "ProfileImagePath");
    if (!image_path) return std::nullopt;
    folder_text = std::move(*image_path);
  }
  const std::wstring unexpanded = to_wide(folder_text);
  std::array<wchar_t, 1024> expanded{};
  const DWORD length = ::ExpandEnvironmentStringsW(unexpanded.c_str(), expanded.data(), 1024);
  if (length == 0 || length > 1024) return std::nullopt;
  return UserProfile{std::string(subkey_name),
                     from_wide(std::wstring_view(expanded.data(), ::wcsnlen(expanded.data(), 1024)))};
}

void UserProfiles::iterator::advance() {
  current_.reset();
  while (names_ && next_ < names_->size()) {
    current_ = user_profile((*names_)[next_++]);
    if (current_) return;
  }
}

}  // namespace qv
