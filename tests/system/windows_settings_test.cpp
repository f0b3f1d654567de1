/*
 * Checks what the code reads from the user's registry, the environment and the installed fonts.
 * The appearance test changes the real theme value of the current user, so it works through a
 * guard object that saves the value first and restores it on leaving the scope. The other tests
 * need no guard.
 */
#include <gtest/gtest.h>

#include "system/languages.h"
#include "system/registry.h"

namespace {

constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets or removes "AppsUseLightTheme" and puts the old value back afterwards.
class AppsTheme {
 public:
  // Creates the key if it is missing and opens it otherwise. The old value must be read before the
  // first set().
  AppsTheme() {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                      nullptr);
    old_ = qv::read_registry_bytes(key_.get(), "AppsUseLightTheme");
  }
  // Runs after a failed check too. A value that was absent before is deleted rather than written
  // as some default.
  ~AppsTheme() {
    if (old_) {
      ::RegSetValueExW(key_.get(), L"AppsUseLightTheme", 0, REG_DWORD, old_->data(), 4);
    } else {
      ::RegDeleteValueW(key_.get(), L"AppsUseLightTheme");
    }
  }
  void set(std::optional<DWORD> value) {
    if (value) {
      ::RegSetValueExW(key_.get(), L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                       4);
    } else {
      ::RegDeleteValueW(key_.get(), L"AppsUseLightTheme");
    }
  }

 private:
  qv::UniqueKey key_;
  std::optional<std::vector<std::uint8_t>> old_;
};

TEST(WindowsSettings, DarkAppearance) {
  AppsTheme theme;
  struct Case {
    std::optional<DWORD> setting;
    qv::Appearance appearance;
    bool dark;
  };
  using enum qv::Appearance;
  // A number outside the named appearances; with the setting at 0 it is expected to give dark, as
  // System does.
  const auto unknown = static_cast<qv::Appearance>(7);
  // Under System, 0 means dark, while 1 or a missing value means light. Light and Dark ignore the
  // setting, so {0, Light} is not dark and {1, Dark} is.
  const Case cases[] = {
      {0, System, true}, {1, System, false}, {std::nullopt, System, false},
      {0, Light, false}, {1, Dark, true},    {0, unknown, true},
  };
  for (const auto& c : cases) {
    theme.set(c.setting);
    EXPECT_EQ(qv::is_dark_appearance(c.appearance), c.dark) << static_cast<int>(c.appearance);
  }
  theme.set(0);
  EXPECT_EQ(qv::read_hkcu_dword("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                "AppsUseLightTheme"),
            0u);
  // A missing key gives no value, which callers can tell from a stored 0.
  EXPECT_EQ(qv::read_hkcu_dword("Software\\QvNoSuchKey", "x"), std::nullopt);
}

TEST(WindowsSettings, FixedScaleFactorFromTheEnvironment) {
  ::SetEnvironmentVariableW(L"RAMDISK_SCALE_FACTOR", L"1.5");
  EXPECT_EQ(qv::fixed_scale_factor(), 1.5f);
  ::SetEnvironmentVariableW(L"RAMDISK_SCALE_FACTOR", L"word");
  // Text that is not a number counts as no fixed factor, the same as an unset variable.
  EXPECT_EQ(qv::fixed_scale_factor(), std::nullopt);
  ::SetEnvironmentVariableW(L"RAMDISK_SCALE_FACTOR", nullptr);
  EXPECT_EQ(qv::fixed_scale_factor(), std::nullopt);
}

TEST(WindowsSettings, FontFilesAndPreferredLanguage) {
  EXPECT_FALSE(qv::font_file_exists("QvNoSuchFont.ttf"));
  // Wine's prefix carries no Segoe UI Variable, so every language falls back to Segoe UI.
  EXPECT_EQ(qv::font_for_language("de").regular,
            qv::font_file_exists("SegUIVar.ttf") ? "Segoe UI Variable Text" : "Segoe UI");
  EXPECT_TRUE(qv::find_language(qv::preferred_language()).has_value());
}

}  // namespace
