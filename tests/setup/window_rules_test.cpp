#include "setup/window/window_rules.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WindowRules, VersionComparison) {
  struct Case {
    std::optional<std::string> installed;
    bool newer;
  };
  const Case cases[] = {
      {std::nullopt, false},
      {"1.10", true},
      {"1.3.1.0", false},
      {"1.3.1", false},
      {"1.3.x", false},
      {"1.3.2", true},
      {"1.3.0", false},
      {"2", true},
      {"1.4", true},
      {" 1.4\t", true},
      {"+1.+4", true},
      {"1.-4", false},
      {"1..4", false},
      {"", false},
      {"1.3.1.1", true},
      {"18446744073709551615", true},
      {"18446744073709551616", false},  // overflows: does not parse
      {"1.3.01", false},                // 01 is 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(installed_is_newer(c.installed, "1.3.1"), c.newer) << c.installed.value_or("(none)");
  }
  EXPECT_EQ(parse_version("1.3.1"), (std::vector<std::uint64_t>{1, 3, 1}));
  EXPECT_EQ(parse_version("+7"), (std::vector<std::uint64_t>{7}));
  EXPECT_EQ(parse_version("1.3."), std::nullopt);
  EXPECT_EQ(parse_version("+"), std::nullopt);
  EXPECT_EQ(parse_version("1 .3"), std::nullopt);
}

TEST(WindowRules, TextScaleAndItsVariable) {
  struct Case {
    std::optional<std::uint32_t> setting;
    bool variable_set;
    std::uint32_t dpi;
    std::optional<std::string> variable;
  };
  const Case cases[] = {
      {std::nullopt, false, 144, std::nullopt},  // cannot be read: 1.0
      {100, false, 144, std::nullopt},
      {0, false, 144, std::nullopt},
      {101, false, 96, "1.01"},
      {150, false, 144, "2.25"},
      {150, false, 96, "1.5"},
      {300, false, 96, "2.25"},  // treated as 225
      {225, false, 120, "2.8125"},
      {125, false, 96, "1.25"},
      {110, false, 96, "1.1"},
      {150, true, 144, std::nullopt},  // the user's own variable stays
      {0xFFFFFFFF, false, 96, "2.25"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_scale_variable(c.setting, c.variable_set, c.dpi), c.variable)
        << c.setting.value_or(0) << " at " << c.dpi;
  }
  EXPECT_FLOAT_EQ(text_scale_of(std::nullopt), 1.0f);
  EXPECT_FLOAT_EQ(text_scale_of(99), 1.0f);
  EXPECT_FLOAT_EQ(text_scale_of(224), 2.24f);
}

TEST(WindowRules, FloatTextIsTheShortestThatReadsBack) {
  for (float value : {2.25f, 1.1f, 1.01f, 1.875f, 3.0f, 0.1f, 1.2345678f, 2.2f * 1.5f}) {
    const std::string text = float_text(value);
    EXPECT_EQ(std::stof(text), value) << text;
    EXPECT_LE(text.size(), 9u) << text;
  }
  EXPECT_EQ(float_text(1.1f), "1.1");
  EXPECT_EQ(float_text(3.0f), "3");
}

TEST(WindowRules, ExitCodeByPageAndResult) {
  struct Case {
    int page;
    bool restart, pending;
    std::uint32_t code;
  };
  const Case cases[] = {
      {PAGE_START, false, false, 1602},  {PAGE_OPTIONS, false, false, 1602}, {5, false, false, 1602},
      {PAGE_PROGRESS, true, true, 1602}, {PAGE_FAILED, false, false, 1603},  {PAGE_FAILED, true, true, 1603},
      {PAGE_DONE, false, false, 0},      {PAGE_DONE, true, false, 3010},     {PAGE_DONE, false, true, 3010},
      {-1, false, false, 1602},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window_exit_code(c.page, c.restart, c.pending), c.code) << c.page << c.restart << c.pending;
}

TEST(WindowRules, StartupModes) {
  EXPECT_EQ(startup_mode_of(false, true), StartupMode::Off);
  EXPECT_EQ(startup_mode_of(false, false), StartupMode::Off);
  EXPECT_EQ(startup_mode_of(true, true), StartupMode::Tray);
  EXPECT_EQ(startup_mode_of(true, false), StartupMode::Window);
  for (const std::optional<StartupMode> mode :
       {std::optional(StartupMode::Off), std::optional(StartupMode::Window), std::optional(StartupMode::Tray),
        std::optional<StartupMode>()}) {
    const StartupChoice choice = startup_choice_of(mode);
    EXPECT_EQ(startup_mode_of(choice.start_with_windows, choice.tray_only), mode.value_or(StartupMode::Tray));
  }
}

TEST(WindowRules, AnUpdateStartsByItselfOnlyWhenNothingStopsIt) {
  struct Case {
    bool update;
    std::optional<StartupProblem> problem;
    bool can_start;
    int driver_kind, disks;
    bool replaced;
    bool starts;
  };
  const std::optional<StartupProblem> none;
  const Case cases[] = {
      {true, none, true, 0, 3, false, true},
      {true, none, true, 1, 3, true, true},
      {true, none, true, 2, 0, false, true},
      {true, none, true, 2, 1, false, false},
      {true, none, true, 2, 0, true, false},
      {false, none, true, 0, 0, false, false},
      {true, StartupProblem::NotAdministrator, true, 0, 0, false, false},
      {true, StartupProblem::NoPayload, true, 0, 0, false, false},
      {true, none, false, 0, 0, false, false},  // a folder problem, say
  };
  for (const Case& c : cases) {
    EXPECT_EQ(auto_start_update(c.update, c.problem, c.can_start, c.driver_kind, c.disks, c.replaced),
              c.starts)
        << c.update << " " << c.problem.has_value() << " " << c.can_start << " " << c.driver_kind << " "
        << c.disks;
  }
}

TEST(WindowRules, TheLanguageComesFromTheFirstSourceThatKnowsOne) {
  using S = std::optional<std::string>;
  struct Case {
    S line, app, entry;
    const char* chosen;
  };
  const Case cases[] = {
      {"ru", "de", "fr", "ru"},
      {std::nullopt, "de", "fr", "de"},
      {std::nullopt, "xx", "fr", "fr"},     // not one of the 16 codes: the next source decides
      {std::nullopt, "pt-BR", "fr", "fr"},  // codes compare exactly
      {std::nullopt, std::nullopt, "", "ja"},
      {std::nullopt, std::nullopt, "zh_TW", "zh_TW"},
      {std::nullopt, std::nullopt, "Deutsch", "ja"},
      {std::nullopt, std::nullopt, std::nullopt, "ja"},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_ui_language(c.line, c.app, c.entry, "ja"), c.chosen);
}

TEST(WindowRules, TheAppearanceComesFromTheCommandLineThenTheApp) {
  EXPECT_EQ(choose_appearance_value(Appearance::Light, 2), Appearance::Light);
  EXPECT_EQ(choose_appearance_value(std::nullopt, 2), Appearance::Dark);
  EXPECT_EQ(choose_appearance_value(std::nullopt, 0), Appearance::System);
  EXPECT_EQ(choose_appearance_value(std::nullopt, 3), Appearance::System);  // the Windows setting decides
  EXPECT_EQ(choose_appearance_value(std::nullopt, -1), Appearance::System);
  EXPECT_EQ(choose_appearance_value(std::nullopt, std::nullopt), Appearance::System);
}

TEST(WindowRules, FirstPlacementCentresTheOuterWindow) {
  // 560 x 360 logical at 1.5 on a work area of 1920 x 1040 with a frame of 16 x 39.
  EXPECT_EQ(first_placement({0, 0, 1920, 1040}, 16, 39, 1.5f, 560, 360), (Placement{840, 540, 532, 230}));
  EXPECT_EQ(first_placement({-1280, 40, 1280, 1000}, 16, 39, 1, 560, 360), (Placement{560, 360, -928, 340}));
  // A work area smaller than the window: its size less the frame, the frame at the corner.
  EXPECT_EQ(first_placement({100, 50, 500, 300}, 16, 39, 1, 560, 360), (Placement{484, 261, 100, 50}));
  EXPECT_EQ(first_placement({0, 0, 10, 20}, 16, 39, 1, 560, 360), (Placement{1, 1, -3, -10}));
  EXPECT_EQ(
      first_placement({0, 0, 1920, 1040}, 16, 39, 1, std::numeric_limits<float>::quiet_NaN(), 360).width, 1);
  EXPECT_FLOAT_EQ(logical_width_of(440, std::numeric_limits<float>::quiet_NaN()), 440);
  EXPECT_FLOAT_EQ(logical_width_of(440, 600), 600);
  EXPECT_FLOAT_EQ(logical_width_of(560, 440), 560);
}

}  // namespace
}  // namespace qv
