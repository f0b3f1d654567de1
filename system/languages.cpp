#include "system/languages.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>

#include "system/paths.h"
#include "system/registry.h"
#endif

namespace qv {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

struct LanguageFont {
  std::string_view code;
  std::string_view file;
  std::string_view family;
};
constexpr LanguageFont LANGUAGE_FONTS[] = {
    {"ja", "YuGothM.ttc", "Yu Gothic UI"},
    {"ko", "malgun.ttf", "Malgun Gothic"},
    {"zh_CN", "msyh.ttc", "Microsoft YaHei UI"},
    {"zh_TW", "msjh.ttc", "Microsoft JhengHei UI"},
};

constexpr FamilyFile FAMILY_FILES[] = {
    {"Yu Gothic UI", "YuGothM.ttc"},
    {"Yu Gothic UI", "YuGothB.ttc"},
    {"Malgun Gothic", "malgun.ttf"},
    {"Malgun Gothic", "malgunbd.ttf"},
    {"Microsoft YaHei UI", "msyh.ttc"},
    {"Microsoft YaHei UI", "msyhbd.ttc"},
    {"Microsoft JhengHei UI", "msjh.ttc"},
    {"Microsoft JhengHei UI", "msjhbd.ttc"},
    {"Segoe UI Variable Text", "SegUIVar.ttf"},
    {"Segoe UI Variable Display", "SegUIVar.ttf"},
    {"Segoe UI Light", "segoeuil.ttf"},
};

}  // namespace

std::span<const FamilyFile> family_files() { return FAMILY_FILES; }

std::string_view language_for_names(const std::vector<std::string>& names) {
  for (const auto& raw : names) {
    if (raw.empty()) continue;
    const std::string name = ascii_lower(raw);
    std::string candidate;
    if (name.starts_with("zh")) {
      candidate = "zh_CN";
      for (auto part : split(name, '-')) {
        if (part == "hant" || part == "tw" || part == "hk" || part == "mo") candidate = "zh_TW";
      }
    } else if (name.starts_with("pt")) {
      candidate = "pt_BR";
    } else {
      candidate = name.substr(0, name.find('-'));
    }
    if (const auto index = find_language(candidate)) return LANGUAGES[*index].code;
  }
  return "en";
}

FontFamilies font_families_for(std::string_view code,
                               const std::function<bool(std::string_view)>& file_exists) {
  for (const auto& font : LANGUAGE_FONTS) {
    if (font.code == code && file_exists(font.file)) {
      return {std::string(font.family), std::string(font.family)};
    }
  }
  if (file_exists("SegUIVar.ttf")) return {"Segoe UI Variable Text", "Segoe UI Variable Display"};
  return {"Segoe UI", "Segoe UI Light"};
}

#ifdef _WIN32

std::string_view preferred_language() {
  ULONG count = 0;
  ULONG size = 0;
  if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size)) return "en";
  std::wstring buffer(size, L'\0');
  if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size)) return "en";
  buffer.resize(std::min<std::size_t>(size, buffer.size()));
  std::vector<std::string> names;
  for (auto part : split(from_wide(buffer), '\0')) {
    if (!part.empty()) names.emplace_back(part);
  }
  return language_for_names(names);
}

bool font_file_exists(std::string_view file_name) {
  static std::mutex lock;
  static std::map<std::string, bool, std::less<>> memo;
  const std::lock_guard guard(lock);
  if (const auto found = memo.find(file_name); found != memo.end()) return found->second;
  const std::wstring path = to_wide(windows_folder() + "\\Fonts\\" + std::string(file_name));
  WIN32_FILE_ATTRIBUTE_DATA data;
  const bool exists = ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
  memo.emplace(std::string(file_name), exists);
  return exists;
}

FontFamilies font_for_language(std::string_view code) { return font_families_for(code, font_file_exists); }

std::optional<std::uint32_t> read_hkcu_dword(std::string_view key_path, std::string_view value_name) {
  auto key = open_registry_key(RegistryRoot::CurrentUser, key_path, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  return read_registry_dword(key->get(), value_name);
}

bool is_dark_appearance(Appearance appearance) {
  if (appearance == Appearance::Light) return false;
  if (appearance == Appearance::Dark) return true;
  const auto light = read_hkcu_dword("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                     "AppsUseLightTheme");
  return light && *light == 0;
}

std::optional<float> fixed_scale_factor() {
  const std::wstring name = to_wide(SCALE_FACTOR_VARIABLE);
  const DWORD needed = ::GetEnvironmentVariableW(name.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring value(needed, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(name.c_str(), value.data(), needed);
  if (got == 0 || got >= needed) return std::nullopt;
  value.resize(got);
  const auto text = utf16_to_utf8(as_u16(value));
  if (!text) return std::nullopt;
  return parse_scale_factor(*text);
}

#endif

}  // namespace qv
