#pragma once
// Choosing the interface language, the fonts that suit it, and the few Windows settings the
// window reads (light or dark apps, a fixed scale factor).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/languages.h"
#include "common/scale_factor.h"
#include "common/setup_constants.h"

namespace qv {

// The toolkit's scale-factor variable, and the mark the setup leaves when it set it itself.
inline constexpr std::string_view SCALE_FACTOR_VARIABLE = "RAMDISK_SCALE_FACTOR";
inline constexpr std::string_view SCALE_FOR_TEXT_VARIABLE = "RAMDISK_SCALE_FOR_TEXT";

// The first of the user's preferred UI language names (de-DE, zh-Hant-TW, ...) that one of
// the 16 languages serves, as its code; "en" when none does.
std::string_view language_for_names(const std::vector<std::string>& names);

// The families for a language code, given whether a font file of the Fonts folder exists.
FontFamilies font_families_for(std::string_view code,
                               const std::function<bool(std::string_view)>& file_exists);

// A file of the Windows Fonts folder with faces of a family that font_families_for names.
struct FamilyFile {
  std::string_view family;
  std::string_view file;
};
// Each family's file of the table, and the file of its bold faces.
std::span<const FamilyFile> family_files();

#ifdef _WIN32
std::string_view preferred_language();
FontFamilies font_for_language(std::string_view code);
bool font_file_exists(std::string_view file_name);
std::optional<std::uint32_t> read_hkcu_dword(std::string_view key_path, std::string_view value_name);
bool is_dark_appearance(Appearance appearance);
std::optional<float> fixed_scale_factor();
#endif

}  // namespace qv
