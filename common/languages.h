#pragma once
// The 16 interface languages; a language index is a row of this table.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct Language {
  std::string_view code;
  std::string_view native_name;
};

inline constexpr std::array<Language, 16> LANGUAGES{{
    {"en", "English"},
    {"be", "Беларуская"},
    {"de", "Deutsch"},
    {"es", "Español"},
    {"fr", "Français"},
    {"it", "Italiano"},
    {"ja", "日本語"},
    {"ko", "한국어"},
    {"nl", "Nederlands"},
    {"pl", "Polski"},
    {"pt_BR", "Português (Brasil)"},
    {"ru", "Русский"},
    {"tr", "Türkçe"},
    {"uk", "Українська"},
    {"zh_CN", "简体中文"},
    {"zh_TW", "繁體中文"},
}};

// The two font families a language is shown in, regular and light (chosen by system/languages).
struct FontFamilies {
  std::string regular;
  std::string light;
  friend bool operator==(const FontFamilies&, const FontFamilies&) = default;
};

// The row whose code equals `code` byte for byte.
constexpr std::optional<std::size_t> find_language(std::string_view code) {
  for (std::size_t i = 0; i < LANGUAGES.size(); ++i) {
    if (LANGUAGES[i].code == code) return i;
  }
  return std::nullopt;
}

}  // namespace qv
