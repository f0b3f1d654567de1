/*
 * Checks the choice of interface language, the lookup of a language code, the choice of fonts and
 * the reading of a scale factor. Each test feeds fixed inputs to one function of
 * system/languages.h and compares the whole result. No state is shared between them, and the font
 * test passes in its own answer to which files exist.
 */
#include "system/languages.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace {

// Names are tried in order: nb-NO, fr-CA, ru-RU gives fr, as no language serves nb. With
// zh-Hans-HK the region HK outweighs the script Hans.
TEST(Languages, PreferredNamesPickTheFirstServedLanguage) {
  struct Case {
    std::vector<std::string> names;
    std::string_view want;
  };
  const Case cases[] = {
      {{"nb-NO", "de-DE"}, "de"},
      {{"zh-Hant-TW"}, "zh_TW"},
      {{"zh-HK"}, "zh_TW"},
      {{"zh-MO"}, "zh_TW"},
      {{"zh-Hans-HK"}, "zh_TW"},
      {{"zh-CN"}, "zh_CN"},
      {{"zh-SG"}, "zh_CN"},
      {{"zh"}, "zh_CN"},
      {{"pt-PT"}, "pt_BR"},
      {{"en-GB"}, "en"},
      {{"EN-us"}, "en"},
      {{"", "UK-ua"}, "uk"},
      {{"nb-NO", "fr-CA", "ru-RU"}, "fr"},
      {{}, "en"},
      {{"tlh", "x-klingon"}, "en"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::language_for_names(c.names), c.want) << (c.names.empty() ? "" : c.names.front());
  }
}

// The numbers are positions in the language table, so inserting or reordering entries changes
// them.
TEST(Languages, FindIsExact) {
  EXPECT_FALSE(qv::find_language("pt-BR"));
  EXPECT_FALSE(qv::find_language("pt_br"));
  EXPECT_EQ(qv::find_language("pt_BR"), 10u);
  EXPECT_EQ(qv::find_language("zh_TW"), 15u);
  EXPECT_EQ(qv::find_language("en"), 0u);
}

TEST(Languages, FontFamiliesFollowTheFilesPresent) {
  struct Case {
    std::string_view code;
    std::set<std::string_view> files;
    qv::FontFamilies want;
  };
  const Case cases[] = {
      {"ja", {"YuGothM.ttc", "SegUIVar.ttf"}, {"Yu Gothic UI", "Yu Gothic UI"}},
      {"ja", {"SegUIVar.ttf"}, {"Segoe UI Variable Text", "Segoe UI Variable Display"}},
      {"ko", {"malgun.ttf"}, {"Malgun Gothic", "Malgun Gothic"}},
      {"zh_CN", {"msyh.ttc"}, {"Microsoft YaHei UI", "Microsoft YaHei UI"}},
      {"zh_TW", {"msjh.ttc", "msyh.ttc"}, {"Microsoft JhengHei UI", "Microsoft JhengHei UI"}},
      {"zh_TW", {"msyh.ttc"}, {"Segoe UI", "Segoe UI Light"}},
      {"de", {"YuGothM.ttc"}, {"Segoe UI", "Segoe UI Light"}},
      {"de", {"SegUIVar.ttf"}, {"Segoe UI Variable Text", "Segoe UI Variable Display"}},
  };
  for (const auto& c : cases) {
    // The lambda stands in for the disk, so the result does not depend on the fonts installed.
    const auto got = qv::font_families_for(c.code, [&](std::string_view f) { return c.files.contains(f); });
    EXPECT_EQ(got, c.want) << c.code;
  }
}

// 1e40 is refused because it is beyond the largest float, about 3.4e38.
TEST(Languages, ScaleFactorIsAFiniteNumberAboveZero) {
  struct Case {
    std::string_view text;
    std::optional<float> want;
  };
  const Case cases[] = {
      {"1.5", 1.5f},          {"2", 2.0f},           {"+1.25", 1.25f},
      {"word", std::nullopt}, {"", std::nullopt},    {"1.5x", std::nullopt},
      {" 1.5", std::nullopt}, {"0", std::nullopt},   {"-1", std::nullopt},
      {"inf", std::nullopt},  {"nan", std::nullopt}, {"1e40", std::nullopt},
      {"+", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::parse_scale_factor(c.text), c.want) << c.text;
}

}  // namespace
