#pragma once
// Translated texts of the setup window: the tables' records, the lookups with their fallbacks,
// hole filling, the plural rules, and the current-language index that every text reads.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/languages.h"

namespace qv::ui {

inline constexpr std::size_t LANGUAGE_COUNT = LANGUAGES.size();

// One language's text: a UTF-8 string as a pointer and a byte length. A null pointer marks a
// missing entry, which falls back to English; a non-null empty string is an empty text.
struct TextEntry {
  const char* data = nullptr;
  std::size_t size = 0;

  constexpr TextEntry() = default;
  constexpr TextEntry(std::string_view text) : data(text.data()), size(text.size()) {}  // NOLINT
  template <std::size_t N>
  constexpr TextEntry(const char (&text)[N]) : data(text), size(N - 1) {}  // NOLINT

  constexpr bool present() const { return data != nullptr; }
  constexpr std::string_view view() const {
    return present() ? std::string_view(data, size) : std::string_view();
  }
};

// One text in all languages, in LANGUAGES order.
struct TranslatedText {
  std::array<TextEntry, LANGUAGE_COUNT> entries{};
};

inline constexpr std::size_t MAX_PLURAL_FORMS = 3;

// One language's forms of a plural text; form 0 is the one its rule gives 0 for.
struct PluralEntry {
  bool present = false;
  std::size_t form_count = 0;
  std::array<TextEntry, MAX_PLURAL_FORMS> forms{};
};

// One text with plural forms in all languages, in LANGUAGES order.
struct PluralText {
  std::array<PluralEntry, LANGUAGE_COUNT> entries{};
};

// The plural rules: the count in, the form index out.
using PluralRule = std::size_t (*)(std::int32_t count);
std::size_t plural_rule_one_other(std::int32_t count);
std::size_t plural_rule_above_one(std::int32_t count);
std::size_t plural_rule_polish(std::int32_t count);
std::size_t plural_rule_east_slavic(std::int32_t count);
std::size_t plural_rule_single(std::int32_t count);

inline constexpr std::array<PluralRule, LANGUAGE_COUNT> PLURAL_RULE_BY_LANGUAGE{
    plural_rule_one_other,    // en
    plural_rule_east_slavic,  // be
    plural_rule_one_other,    // de
    plural_rule_one_other,    // es
    plural_rule_above_one,    // fr
    plural_rule_one_other,    // it
    plural_rule_single,       // ja
    plural_rule_single,       // ko
    plural_rule_one_other,    // nl
    plural_rule_polish,       // pl
    plural_rule_above_one,    // pt_BR
    plural_rule_east_slavic,  // ru
    plural_rule_one_other,    // tr
    plural_rule_east_slavic,  // uk
    plural_rule_single,       // zh_CN
    plural_rule_single,       // zh_TW
};

// How many forms a rule can pick from.
constexpr std::size_t plural_form_count(PluralRule rule) {
  if (rule == plural_rule_single) return 1;
  if (rule == plural_rule_polish || rule == plural_rule_east_slavic) return 3;
  return 2;
}

// The translations' own language list: English carries the empty code, the language the texts
// are written in; the separator is for numbers with a fraction.
struct TranslationLanguage {
  std::string_view code;
  std::string_view decimal_separator;
};

inline constexpr std::array<TranslationLanguage, LANGUAGE_COUNT> TRANSLATION_LANGUAGES{{
    {"", "."},
    {"be", ","},
    {"de", ","},
    {"es", ","},
    {"fr", ","},
    {"it", ","},
    {"ja", "."},
    {"ko", "."},
    {"nl", ","},
    {"pl", ","},
    {"pt_BR", ","},
    {"ru", ","},
    {"tr", ","},
    {"uk", ","},
    {"zh_CN", "."},
    {"zh_TW", "."},
}};

// The position of a LANGUAGES code in the translations' list ("en" is its empty code), or none.
std::optional<int> translation_index(std::string_view code);

// The decimal separator of a language index; English's outside 0 to 15.
std::string_view decimal_separator(int language);

// Fills the holes of `text` in one pass from left to right: "{}" takes the argument numbered by
// a counter that every "{}" advances, "{0}", "{1}"... take that argument without moving the
// counter, and "{n}" takes `count` when there is one. A hole without a value stays as it is, and
// an inserted argument is never scanned again.
std::string fill_text_holes(std::string_view text, std::span<const std::string_view> args,
                            std::optional<std::int32_t> count = std::nullopt);

// The text to show in `language`: that entry, else English, else empty; holes filled.
std::string lookup_text(const TranslatedText& text, int language,
                        std::span<const std::string_view> args = {});

// The plural text to show for `count` in `language`. A language outside 0 to 15 or a missing
// entry takes English's forms and English's rule; a form index the entry lacks takes form 0.
std::string lookup_plural(const PluralText& text, int language, std::int32_t count,
                          std::span<const std::string_view> args = {});

// The current-language index of the user interface: a value with change notification. Bindings
// of texts read it and subscribe; a change re-evaluates them. Any int may be stored: the lookups
// treat one outside 0 to 15 as English. Used on the user-interface thread only.
class LanguageContext {
 public:
  // Ends a subscription when it goes; safe to keep after the context is gone.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&&) noexcept = default;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();
    void reset();

   private:
    friend class LanguageContext;
    struct Listeners;
    Subscription(std::weak_ptr<Listeners> listeners, std::uint64_t id)
        : listeners_(std::move(listeners)), id_(id) {}
    std::weak_ptr<Listeners> listeners_;
    std::uint64_t id_ = 0;
  };

  explicit LanguageContext(int index = 0);

  int index() const { return index_; }
  // Notifies every subscriber when the value changes; setting the same value does nothing.
  void set_index(int index);
  std::string_view decimal_separator() const { return ui::decimal_separator(index_); }

  [[nodiscard]] Subscription subscribe(std::function<void()> on_change);

  template <class... Args>
  std::string text(const TranslatedText& text, const Args&... args) const {
    const std::array<std::string_view, sizeof...(Args)> views{std::string_view(args)...};
    return lookup_text(text, index_, views);
  }
  template <class... Args>
  std::string plural(const PluralText& text, std::int32_t count, const Args&... args) const {
    const std::array<std::string_view, sizeof...(Args)> views{std::string_view(args)...};
    return lookup_plural(text, index_, count, views);
  }

 private:
  int index_;
  std::shared_ptr<Subscription::Listeners> listeners_;
};

// ---- Building checked tables ----
// The tables are written one row per language with its code beside it, and checked while the
// program is compiled: a faulty row stops the build in the function named after its fault.

struct TextRow {
  std::string_view code;
  std::string_view text;
};

struct PluralRow {
  std::string_view code;
  std::array<std::string_view, MAX_PLURAL_FORMS> forms{};
  std::size_t form_count = 0;

  constexpr PluralRow(std::string_view c, std::string_view f0) : code(c), forms{f0}, form_count(1) {}
  constexpr PluralRow(std::string_view c, std::string_view f0, std::string_view f1)
      : code(c), forms{f0, f1}, form_count(2) {}
  constexpr PluralRow(std::string_view c, std::string_view f0, std::string_view f1, std::string_view f2)
      : code(c), forms{f0, f1, f2}, form_count(3) {}
};

// Exceptions a text may have from the checks.
struct TextRules {
  // Languages whose entry may leave the product's name out.
  std::array<std::string_view, 3> may_omit_product_name{};
};

namespace check {

inline constexpr std::string_view PRODUCT_NAME = "Quolix RamDisk";
inline constexpr std::string_view COMMAND_NAME = "qramdisk";

// Which arguments a text shows: each "{}" and "{k}" as its argument number, "{n}" counted apart,
// and any other brace group as a stray.
struct HoleSignature {
  std::array<int, 8> args{};
  std::size_t arg_count = 0;
  std::size_t count_holes = 0;
  std::size_t stray = 0;
  bool too_many = false;

  constexpr bool operator==(const HoleSignature&) const = default;
};

constexpr HoleSignature holes_of(std::string_view text) {
  HoleSignature s;
  int counter = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') continue;
    const std::size_t close = text.find('}', i + 1);
    if (close == std::string_view::npos) {
      ++s.stray;
      break;
    }
    const std::string_view inner = text.substr(i + 1, close - i - 1);
    int arg = -1;
    if (inner.empty()) {
      arg = counter++;
    } else if (inner == "n") {
      ++s.count_holes;
    } else if (inner.size() <= 2 && inner.find_first_not_of("0123456789") == std::string_view::npos) {
      arg = inner.size() == 1 ? inner[0] - '0' : (inner[0] - '0') * 10 + (inner[1] - '0');
    } else {
      ++s.stray;
    }
    if (arg >= 0) {
      if (s.arg_count == s.args.size()) {
        s.too_many = true;
      } else {
        std::size_t k = s.arg_count++;
        for (; k > 0 && s.args[k - 1] > arg; --k) s.args[k] = s.args[k - 1];
        s.args[k] = arg;
      }
    }
    i = close;
  }
  return s;
}

constexpr std::size_t occurrences(std::string_view text, std::string_view word) {
  std::size_t n = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + word.size())) {
    ++n;
  }
  return n;
}

// An elision ("d’", "l’") before a consonant, as in "d’Quolix".
constexpr bool elides_before_consonant(std::string_view text) {
  constexpr std::string_view apostrophe = "\u2019";
  for (std::size_t at = text.find(apostrophe); at != std::string_view::npos;
       at = text.find(apostrophe, at + 1)) {
    const std::size_t next = at + apostrophe.size();
    if (next >= text.size()) continue;
    const unsigned char c = static_cast<unsigned char>(text[next]);
    if (c >= 0x80) continue;  // an accented vowel
    const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (std::string_view("aeiouyh").find(lower) == std::string_view::npos) return true;
  }
  return false;
}

// French puts a no-break space before ":", ";", "?" and "!".
constexpr bool french_punctuation_unspaced(std::string_view text) {
  constexpr std::string_view nbsp = "\u00A0";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != ':' && c != ';' && c != '?' && c != '!') continue;
    if (i < nbsp.size() || text.substr(i - nbsp.size(), nbsp.size()) != nbsp) return true;
  }
  return false;
}

constexpr bool listed(const std::array<std::string_view, 3>& codes, std::string_view code) {
  for (std::string_view c : codes) {
    if (!c.empty() && c == code) return true;
  }
  return false;
}

// Each of these stops the build when a row breaks its rule: it is not constexpr on purpose.
inline void language_code_out_of_order() {}
inline void entry_empty() {}
inline void entry_padded_with_spaces() {}
inline void holes_differ_from_english() {}
inline void product_name_changed() {}
inline void command_name_changed() {}
inline void ram_not_in_latin_letters() {}
inline void elision_before_consonant() {}
inline void french_punctuation_needs_no_break_space() {}
inline void wrong_number_of_plural_forms() {}
inline void plural_form_needs_count() {}
inline void plural_form_count_hole_repeated() {}

consteval void check_language_text(std::size_t language, std::string_view text, std::string_view english,
                                   bool may_omit_product_name) {
  const std::string_view code = LANGUAGES[language].code;
  if (text.empty()) entry_empty();
  if (text.front() == ' ' || text.back() == ' ') entry_padded_with_spaces();
  const std::size_t names = occurrences(english, PRODUCT_NAME);
  const std::size_t own_names = occurrences(text, PRODUCT_NAME);
  if (own_names != names && !(may_omit_product_name && own_names == 0)) product_name_changed();
  if (occurrences(text, COMMAND_NAME) != occurrences(english, COMMAND_NAME)) command_name_changed();
  if (occurrences(english, "RAM") > 0 && occurrences(text, "RAM") == 0) ram_not_in_latin_letters();
  if ((code == "fr" || code == "it") && elides_before_consonant(text)) elision_before_consonant();
  if (code == "fr" && french_punctuation_unspaced(text)) french_punctuation_needs_no_break_space();
}

}  // namespace check

consteval TranslatedText translated(const TextRow (&rows)[LANGUAGE_COUNT], TextRules rules = {}) {
  TranslatedText result;
  const std::string_view english = rows[0].text;
  const check::HoleSignature english_holes = check::holes_of(english);
  for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i) {
    if (rows[i].code != LANGUAGES[i].code) check::language_code_out_of_order();
    check::check_language_text(i, rows[i].text, english,
                               check::listed(rules.may_omit_product_name, rows[i].code));
    if (check::holes_of(rows[i].text) != english_holes) check::holes_differ_from_english();
    result.entries[i] = TextEntry(rows[i].text);
  }
  return result;
}

consteval PluralText plural(const PluralRow (&rows)[LANGUAGE_COUNT]) {
  PluralText result;
  const std::string_view english = rows[0].forms[rows[0].form_count - 1];
  check::HoleSignature english_holes = check::holes_of(english);
  english_holes.count_holes = 0;
  for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i) {
    const PluralRow& row = rows[i];
    const PluralRule rule = PLURAL_RULE_BY_LANGUAGE[i];
    if (row.code != LANGUAGES[i].code) check::language_code_out_of_order();
    if (row.form_count != plural_form_count(rule)) check::wrong_number_of_plural_forms();
    PluralEntry& entry = result.entries[i];
    entry.present = true;
    entry.form_count = row.form_count;
    for (std::size_t f = 0; f < row.form_count; ++f) {
      const std::string_view form = row.forms[f];
      check::check_language_text(i, form, english, false);
      check::HoleSignature holes = check::holes_of(form);
      if (holes.count_holes > 1) check::plural_form_count_hole_repeated();
      // Form 0 of a rule that gives it for one disk (or, in French and Portuguese, for none) may
      // leave the number out; every other form must show it.
      const bool one_only = f == 0 && (rule == plural_rule_one_other || rule == plural_rule_polish ||
                                       rule == plural_rule_above_one);
      if (holes.count_holes == 0 && !one_only) check::plural_form_needs_count();
      holes.count_holes = 0;
      if (holes != english_holes) check::holes_differ_from_english();
      entry.forms[f] = TextEntry(form);
    }
  }
  return result;
}

}  // namespace qv::ui
