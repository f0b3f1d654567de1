/*
 * Checks the translated text tables as lookups use them: that the entries are filled in, and that
 * wording, plural form and argument placement come out as expected. The table-wide tests walk
 * texts::all_texts() and texts::all_plural_texts() and name the text and language that fail; the
 * others compare chosen strings literally. One language index serves LANGUAGES, the entries of a
 * text and PLURAL_RULE_BY_LANGUAGE alike, so these have to keep the same order. The tests share no
 * changing state.
 */
#include "ui/text_table.h"

#include <climits>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

#include "common/utf.h"

namespace qv::ui {
namespace {

constexpr int EN = 0, FR = 4, JA = 6, RU = 11;

// Restarts the search one byte after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The word must not be empty, as an empty one matches at every position.
std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// Every language has its own entry, so no lookup of the table falls back.
TEST(TextTable, EveryTextHasAllItsEntries) {
  // Without a fixed size, an empty or shortened list would let the loop pass with little or
  // nothing checked.
  ASSERT_EQ(texts::all_texts().size(), 94u);
  for (const texts::NamedText& named : texts::all_texts()) {
    for (int i = 0; i < static_cast<int>(LANGUAGE_COUNT); ++i) {
      const TextEntry& entry = named.text->entries[static_cast<std::size_t>(i)];
      ASSERT_TRUE(entry.present()) << named.name << " " << LANGUAGES[i].code;
      EXPECT_FALSE(entry.view().empty()) << named.name << " " << LANGUAGES[i].code;
      // With no arguments the holes stay as written, so even a text with "{}" in it comes back
      // equal to its raw entry.
      EXPECT_EQ(lookup_text(*named.text, i), entry.view()) << named.name;
    }
  }
}

TEST(TextTable, EveryPluralTextHasItsLanguagesForms) {
  ASSERT_EQ(texts::all_plural_texts().size(), 2u);
  for (const texts::NamedPluralText& named : texts::all_plural_texts()) {
    for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i) {
      const PluralEntry& entry = named.text->entries[i];
      const PluralRule rule = PLURAL_RULE_BY_LANGUAGE[i];
      ASSERT_TRUE(entry.present) << named.name << " " << LANGUAGES[i].code;
      // Has to hold before the loop below, where the rule's result is used directly as an index
      // into forms.
      ASSERT_EQ(entry.form_count, plural_form_count(rule)) << named.name << " " << LANGUAGES[i].code;
      // Both ends of the 32-bit range, and the places where the rules part: in Russian 21 and 22
      // follow their last digit, while 11 and 112 do not.
      for (std::int32_t n : {INT_MIN, -21, -1, 0, 1, 2, 5, 11, 21, 22, 112, INT_MAX}) {
        // Puts the expected text together from the rule and the raw form. For Russian and 21 the
        // rule gives 0, so it is form 0 with "{n}" replaced by 21.
        const std::string expected = fill_text_holes(entry.forms[rule(n)].view(), {}, n);
        EXPECT_EQ(lookup_plural(*named.text, static_cast<int>(i), n), expected)
            << named.name << " " << LANGUAGES[i].code << " " << n;
      }
    }
  }
}

TEST(TextTable, EnglishRemovalNoticeByCount) {
  EXPECT_EQ(lookup_plural(texts::removal_eject_notice, EN, 1),
            "The RAM disk there now is ejected. If it keeps its files, it saves them first; "
            "otherwise its files are lost.");
  EXPECT_EQ(lookup_plural(texts::removal_eject_notice, EN, 0),
            "The 0 RAM disks there now are ejected. Those that keep their files save them first; "
            "the files on the others are lost.");
  // Twenty bytes reach past the number and the plural noun, enough to tell the form from the one
  // for 1.
  EXPECT_EQ(lookup_plural(texts::removal_eject_notice, EN, 2).substr(0, 20), "The 2 RAM disks ther");
}

TEST(TextTable, RussianUpdateNoticeByCount) {
  struct Case {
    std::int32_t count;
    const char* words;
  };
  for (const Case& c :
       {Case{1, "1 RAM-диск будет"}, Case{21, "21 RAM-диск будет"}, Case{2, "2 RAM-диска будут"},
        Case{22, "22 RAM-диска будут"}, Case{5, "5 RAM-дисков будут"}, Case{12, "12 RAM-дисков будут"},
        Case{111, "111 RAM-дисков будут"}}) {
    // The number is part of the words looked for, so a match shows both the right form and a
    // filled "{n}".
    EXPECT_EQ(occurrences(lookup_plural(texts::update_eject_notice, RU, c.count), c.words), 1u) << c.count;
  }
}

TEST(TextTable, OutsideTheTableEverythingIsEnglish) {
  // 16 is the first index past the table and -1 the last before it.
  for (int language : {16, -1, 1000}) {
    EXPECT_EQ(lookup_text(texts::window_title_setup, language), "Quolix RamDisk Setup");
    // The English rule: 22 is "other" although a Slavic rule would say otherwise.
    EXPECT_EQ(lookup_plural(texts::update_eject_notice, language, 22),
              lookup_plural(texts::update_eject_notice, EN, 22));
    EXPECT_EQ(lookup_plural(texts::update_eject_notice, language, 1),
              lookup_plural(texts::update_eject_notice, EN, 1));
  }
}

// Japanese takes its arguments in the same order and shows the installed version first.
TEST(TextTable, VersionLineOrder) {
  // Argument 0 is the new version, argument 1 the installed one. Plain "{}" holes fill from left
  // to right, so a text that shows the installed version first has to number its holes.
  const std::string_view args[] = {"1.3.1", "1.2.0"};
  EXPECT_EQ(lookup_text(texts::version_replaces, EN, args), "Version 1.3.1 replaces 1.2.0");
  EXPECT_EQ(lookup_text(texts::version_replaces, JA, args), "バージョン1.2.0からバージョン1.3.1へ");
}

// A folder that looks like holes goes in unchanged, once, in every language.
TEST(TextTable, FolderGoesInAsItIs) {
  // If filled text were scanned again, the "{0}" in this name would be replaced by the folder
  // itself.
  const std::string_view folder = "C:\\{}\\{0}";
  const std::string_view args[] = {folder};
  for (int i = 0; i < static_cast<int>(LANGUAGE_COUNT); ++i) {
    for (const TranslatedText* text : {&texts::start_folder_summary, &texts::folder_problem_not_empty}) {
      const std::string shown = lookup_text(*text, i, args);
      EXPECT_EQ(occurrences(shown, folder), 1u) << LANGUAGES[i].code << ": " << shown;
      // The two braces are the folder's own. A third would be a hole left open in the text.
      EXPECT_EQ(occurrences(shown, "{"), 2u) << LANGUAGES[i].code << ": " << shown;
    }
  }
}

// Break marks (U+200B) tell the wrapper where a Japanese or Chinese line may break. They stand
// only in those languages, only between two characters a line may break between, and never in
// the texts drawn on one line or shown outside the window (window and folder dialog titles).
TEST(TextTable, BreakMarksOnlyWhereALineMayBreak) {
  constexpr char32_t MARK = 0x200B;
  const std::u32string_view never_starts =
      U"、。，．：；？！）」』】》〉”’ー・々…ぁぃぅぇぉっゃゅょァィゥェォッャュョ";
  const std::u32string_view never_ends = U"（「『【《〈“‘";
  // The middle dot U+30FB is left out of the range, so a break after it is allowed between two
  // katakana words; never_starts still forbids one before it.
  auto katakana = [](char32_t c) { return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF); };
  const std::set<std::string_view> one_line = {"window_title_setup", "window_title_uninstall",
                                               "folder_dialog_title", "version_line", "version_replaces"};
  auto check = [&](std::string_view name, std::size_t language, std::string_view text) {
    std::u32string chars;
    // A mark takes three bytes in UTF-8, so neighbours can only be compared after decoding.
    // next_code_point moves i on, which is why the loop has no step of its own.
    for (std::size_t i = 0; i < text.size();) chars += next_code_point(text, i);
    const std::string_view code = LANGUAGES[language].code;
    const bool marked = chars.find(MARK) != std::u32string::npos;
    if (!marked) return;
    EXPECT_TRUE(code == "ja" || code == "zh_CN" || code == "zh_TW") << name << " " << code;
    EXPECT_FALSE(one_line.contains(name)) << name << " " << code;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      if (chars[i] != MARK) continue;
      // Guards the reads of both neighbours below. A failure leaves only this lambda, so the
      // remaining texts are still checked.
      ASSERT_TRUE(i > 0 && i + 1 < chars.size()) << name << " " << code << ": a mark at an end";
      const char32_t before = chars[i - 1], after = chars[i + 1];
      EXPECT_FALSE(before == MARK || after == MARK || before == U' ' || after == U' ')
          << name << " " << code << ": a mark beside a mark or a space at " << i;
      EXPECT_EQ(never_starts.find(after), std::u32string_view::npos) << name << " " << code << " at " << i;
      EXPECT_EQ(never_ends.find(before), std::u32string_view::npos) << name << " " << code << " at " << i;
      EXPECT_FALSE(katakana(before) && katakana(after)) << name << " " << code << " at " << i;
    }
  };
  for (const texts::NamedText& named : texts::all_texts())
    for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i) check(named.name, i, named.text->entries[i].view());
  for (const texts::NamedPluralText& named : texts::all_plural_texts())
    for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i)
      for (std::size_t f = 0; f < named.text->entries[i].form_count; ++f)
        check(named.name, i, named.text->entries[i].forms[f].view());
}

// Mended: the French title elided "de" before a consonant, and the licence line was empty.
TEST(TextTable, MendedTexts) {
  EXPECT_EQ(lookup_text(texts::window_title_setup, FR), "Installation de Quolix RamDisk");
  EXPECT_EQ(lookup_text(texts::license_acceptance_installing, EN),
            "By installing, you accept the license agreement.");
  EXPECT_EQ(lookup_text(texts::license_acceptance_updating, EN),
            "By updating, you accept the license agreement.");
}

}  // namespace
}  // namespace qv::ui
