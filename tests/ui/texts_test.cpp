/*
 * Tests how a language index, a count and arguments become shown text, from the bottom up: a
 * plural rule picks a form number, hole filling puts in arguments and count, and the lookups join
 * both with a fallback to English. The parameterised suites run one test body over a table of
 * cases, and the lookups use small sample texts in which gaps are placed on purpose. The last
 * tests cover LanguageContext, which holds the current index and calls its subscribers when
 * set_index changes it. A subscriber hears only changes made after it subscribed and before its
 * Subscription ends.
 */
#include "ui/texts.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv::ui {
namespace {

constexpr int EN = 0, BE = 1, DE = 2, FR = 4, JA = 6, PL = 9, PT_BR = 10, RU = 11, UK = 13, ZH_TW = 15;

// ---- Plural rules ----

struct RuleCase {
  // Carried along for the failure message, since the rule itself does not print as a readable
  // name.
  const char* rule_name;
  PluralRule rule;
  std::int32_t count;
  // Position among the language's forms, counted from 0. What it means depends on the rule: 1 is
  // "other" in English but "few" in Polish.
  std::size_t form;
};

class PluralRules : public testing::TestWithParam<RuleCase> {};

TEST_P(PluralRules, PickTheForm) {
  const RuleCase& c = GetParam();
  EXPECT_EQ(c.rule(c.count), c.form) << c.rule_name << " with " << c.count;
}

// Fills the first two fields of RuleCase from one word, so the printed name cannot differ from the
// rule that is called.
#define RULE(r) #r, r
// For Polish and East Slavic, negative counts go by remainders that are not negative: -9 leaves 1
// by 10 and 91 by 100, which gives East Slavic form 0, where the % of C++ would yield -9. INT_MIN
// leaves 2 and 52, so it is "few". The other rules take no remainder: any count but 1 is "other"
// in English, and negative counts stay in form 0 in French.
INSTANTIATE_TEST_SUITE_P(
    Counts, PluralRules,
    testing::Values(
        RuleCase{RULE(plural_rule_one_other), 1, 0}, RuleCase{RULE(plural_rule_one_other), 0, 1},
        RuleCase{RULE(plural_rule_one_other), 2, 1}, RuleCase{RULE(plural_rule_one_other), -1, 1},
        RuleCase{RULE(plural_rule_one_other), INT_MIN, 1}, RuleCase{RULE(plural_rule_above_one), 0, 0},
        RuleCase{RULE(plural_rule_above_one), 1, 0}, RuleCase{RULE(plural_rule_above_one), 2, 1},
        RuleCase{RULE(plural_rule_above_one), -5, 0}, RuleCase{RULE(plural_rule_above_one), INT_MAX, 1},
        RuleCase{RULE(plural_rule_above_one), INT_MIN, 0},
        // Polish: one, few (2-4 but not 12-14), many.
        RuleCase{RULE(plural_rule_polish), 1, 0}, RuleCase{RULE(plural_rule_polish), 2, 1},
        RuleCase{RULE(plural_rule_polish), 4, 1}, RuleCase{RULE(plural_rule_polish), 22, 1},
        RuleCase{RULE(plural_rule_polish), 24, 1}, RuleCase{RULE(plural_rule_polish), 102, 1},
        RuleCase{RULE(plural_rule_polish), 0, 2}, RuleCase{RULE(plural_rule_polish), 5, 2},
        RuleCase{RULE(plural_rule_polish), 11, 2}, RuleCase{RULE(plural_rule_polish), 12, 2},
        RuleCase{RULE(plural_rule_polish), 14, 2}, RuleCase{RULE(plural_rule_polish), 21, 2},
        RuleCase{RULE(plural_rule_polish), 25, 2}, RuleCase{RULE(plural_rule_polish), 112, 2},
        RuleCase{RULE(plural_rule_polish), -1, 2}, RuleCase{RULE(plural_rule_polish), -21, 2},
        RuleCase{RULE(plural_rule_polish), -2, 2},       // remainder 8
        RuleCase{RULE(plural_rule_polish), INT_MIN, 1},  // remainders 2 and 52
        // East Slavic: ends in 1 but not 11, ends in 2-4 but not 12-14, the rest.
        RuleCase{RULE(plural_rule_east_slavic), 1, 0}, RuleCase{RULE(plural_rule_east_slavic), 21, 0},
        RuleCase{RULE(plural_rule_east_slavic), 101, 0}, RuleCase{RULE(plural_rule_east_slavic), 2, 1},
        RuleCase{RULE(plural_rule_east_slavic), 4, 1}, RuleCase{RULE(plural_rule_east_slavic), 22, 1},
        RuleCase{RULE(plural_rule_east_slavic), 104, 1}, RuleCase{RULE(plural_rule_east_slavic), 0, 2},
        RuleCase{RULE(plural_rule_east_slavic), 5, 2}, RuleCase{RULE(plural_rule_east_slavic), 11, 2},
        RuleCase{RULE(plural_rule_east_slavic), 12, 2}, RuleCase{RULE(plural_rule_east_slavic), 14, 2},
        RuleCase{RULE(plural_rule_east_slavic), 20, 2}, RuleCase{RULE(plural_rule_east_slavic), 111, 2},
        RuleCase{RULE(plural_rule_east_slavic), -1, 2}, RuleCase{RULE(plural_rule_east_slavic), -21, 2},
        RuleCase{RULE(plural_rule_east_slavic), -9, 0},  // remainder 1
        RuleCase{RULE(plural_rule_east_slavic), INT_MIN, 1}, RuleCase{RULE(plural_rule_single), 1, 0},
        RuleCase{RULE(plural_rule_single), 0, 0}, RuleCase{RULE(plural_rule_single), 7, 0},
        RuleCase{RULE(plural_rule_single), INT_MIN, 0}));
#undef RULE

struct LanguageRule {
  const char* code;
  PluralRule rule;
};

// A plain TEST can share the name PluralRules because the parameterised cases are registered under
// their own suite name, Counts/PluralRules.
TEST(PluralRules, EachLanguageHasItsRule) {
  const LanguageRule expected[] = {
      {"en", plural_rule_one_other}, {"be", plural_rule_east_slavic},  {"de", plural_rule_one_other},
      {"es", plural_rule_one_other}, {"fr", plural_rule_above_one},    {"it", plural_rule_one_other},
      {"ja", plural_rule_single},    {"ko", plural_rule_single},       {"nl", plural_rule_one_other},
      {"pl", plural_rule_polish},    {"pt_BR", plural_rule_above_one}, {"ru", plural_rule_east_slavic},
      {"tr", plural_rule_one_other}, {"uk", plural_rule_east_slavic},  {"zh_CN", plural_rule_single},
      {"zh_TW", plural_rule_single},
  };
  for (const LanguageRule& e : expected) {
    // Found by code, so the rows above need not follow the order of LANGUAGES.
    const auto index = find_language(e.code);
    ASSERT_TRUE(index) << e.code;
    EXPECT_EQ(PLURAL_RULE_BY_LANGUAGE[*index], e.rule) << e.code;
  }
}

// A rule never picks a form its languages do not have.
TEST(PluralRules, StayWithinTheirForms) {
  // The range from -1000 to 1000 meets each pair of last two digits on both sides of zero. The
  // four extremes are added because arithmetic such as negating INT_MIN would overflow there.
  std::vector<std::int32_t> counts = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1};
  for (std::int32_t n = -1000; n <= 1000; ++n) counts.push_back(n);
  for (PluralRule rule : PLURAL_RULE_BY_LANGUAGE) {
    // A lookup answers a form number that is too high with form 0, so such a rule would show up as
    // wrong wording and not as an error. Here it fails.
    for (std::int32_t n : counts) ASSERT_LT(rule(n), plural_form_count(rule)) << n;
  }
}

// ---- Hole filling ----

struct HoleCase {
  const char* text;
  // The views own nothing. The cases point them at string literals, which last as long as the
  // program.
  std::vector<std::string_view> args;
  // No value is not the same as 0: without a count "{n}" stays in the text, while 0 would be
  // filled in.
  std::optional<std::int32_t> count;
  const char* expected;
};

class HoleFilling : public testing::TestWithParam<HoleCase> {};

// One pass means that text already put in is not read again. With the arguments "{n}" and "{}" and
// the count 5, "{} {}" becomes "{n} {}", and the 5 appears nowhere.
TEST_P(HoleFilling, FillsInOnePass) {
  const HoleCase& c = GetParam();
  EXPECT_EQ(fill_text_holes(c.text, c.args, c.count), c.expected) << c.text;
}

// In "{1} {} {} {0}" the first hole gives b and leaves the counter at 0, so the two plain holes
// give a and b, and the last one a again. A hole whose argument does not exist stays as written;
// that includes the number of twenty nines, which does not fit in 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, HoleFilling,
    testing::Values(
        HoleCase{"Version {} replaces {}", {"1.3.1", "1.2.0"}, {}, "Version 1.3.1 replaces 1.2.0"},
        HoleCase{"{1} before {0}", {"a", "b"}, {}, "b before a"},
        // A numbered hole does not move the counter of "{}".
        HoleCase{"{1} {} {} {0}", {"a", "b"}, {}, "b a b a"},
        HoleCase{"{} and {}", {"only"}, {}, "only and {}"},
        HoleCase{"{2} stays", {"a", "b"}, {}, "{2} stays"}, HoleCase{"{} with none", {}, {}, "{} with none"},
        HoleCase{"{99999999999999999999}", {"a"}, {}, "{99999999999999999999}"},
        // "{n}" is the count, and only in plural lookups.
        HoleCase{"{n} disks", {}, 3, "3 disks"}, HoleCase{"{n} disks", {}, {}, "{n} disks"},
        HoleCase{"{n} and {}", {"x"}, -7, "-7 and x"}, HoleCase{"{n}", {}, INT_MIN, "-2147483648"},
        // Arguments go in as they are and are never scanned.
        HoleCase{"in {}", {"C:\\{}\\{0}"}, {}, "in C:\\{}\\{0}"},
        HoleCase{"{} {}", {"{n}", "{}"}, 5, "{n} {}"},
        // Anything else in braces, and an unclosed brace, is plain text.
        HoleCase{"{x} {N} { } {-1}", {"a"}, 1, "{x} {N} { } {-1}"},
        HoleCase{"open { and {}", {"a"}, {}, "open { and {}"},
        HoleCase{"ends with {", {"a"}, {}, "ends with {"}, HoleCase{"}{} }", {"a"}, {}, "}a }"},
        HoleCase{"", {"a"}, {}, ""}));

// ---- Lookups and fallbacks ----

// English, a missing Belarusian entry, an empty German one, the rest with their codes.
TranslatedText sample_text() {
  TranslatedText t;
  // Each language first gets its own code as text, so a result of "fr" proves that the French
  // entry was used. The special cases come after the loop, which would overwrite them otherwise.
  for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i) t.entries[i] = TextEntry(LANGUAGES[i].code);
  t.entries[EN] = TextEntry("English {}");
  // A default entry is missing and sends the lookup to English. The empty string below is present,
  // so it is shown as it is.
  t.entries[BE] = TextEntry();
  t.entries[DE] = TextEntry("");
  return t;
}

struct LookupCase {
  int language;
  const char* expected;
};

class TextLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(TextLookup, TakesTheEntryOrFallsBackToEnglish) {
  const TranslatedText text = sample_text();
  // Only the English sample has a hole, so an "x" in the result also marks the fallback.
  const std::string_view args[] = {"x"};
  EXPECT_EQ(lookup_text(text, GetParam().language, args), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextLookup,
                         testing::Values(LookupCase{EN, "English x"}, LookupCase{FR, "fr"},
                                         LookupCase{ZH_TW, "zh_TW"}, LookupCase{BE, "English x"},  // missing
                                         LookupCase{DE, ""},  // empty, not missing
                                         LookupCase{16, "English x"}, LookupCase{-1, "English x"},
                                         LookupCase{INT_MAX, "English x"}, LookupCase{INT_MIN, "English x"}));

TEST(TextLookup, NoEnglishGivesEmpty) {
  TranslatedText text = sample_text();
  // English is the last resort. Without it, a missing entry and an index outside the table both
  // give an empty string, while French still finds its own text.
  text.entries[EN] = TextEntry();
  EXPECT_EQ(lookup_text(text, BE, {}), "");
  EXPECT_EQ(lookup_text(text, 16, {}), "");
  EXPECT_EQ(lookup_text(text, FR, {}), "fr");
  EXPECT_EQ(lookup_text(TranslatedText{}, EN, {}), "");
}

// form_count serves as the next free slot and ends as the number of forms, so the list must not be
// longer than the forms array. An empty list makes an entry that is present but has no forms,
// which is not a missing one.
PluralEntry forms(std::initializer_list<std::string_view> list) {
  PluralEntry e;
  e.present = true;
  for (std::string_view f : list) e.forms[e.form_count++] = TextEntry(f);
  return e;
}

// English and Polish in full; Russian missing; French with only one form; German with none.
PluralText sample_plural() {
  PluralText t;
  t.entries[EN] = forms({"one {n}", "other {n}"});
  t.entries[PL] = forms({"pl one {n}", "pl few {n}", "pl many {n}"});
  t.entries[FR] = forms({"fr {n}"});
  t.entries[DE] = forms({});
  return t;
}

struct PluralCase {
  int language;
  std::int32_t count;
  const char* expected;
};

class PluralLookup : public testing::TestWithParam<PluralCase> {};

// Text and rule have to come from the same language. Russian is missing, so 21 goes to the English
// entry and the English rule gives "other 21"; with the Russian rule, form 0 would give "one 21".
TEST_P(PluralLookup, TakesTheRuleOfTheEntryItUses) {
  EXPECT_EQ(lookup_plural(sample_plural(), GetParam().language, GetParam().count), GetParam().expected);
}

// The French rule gives form 1 for 5, but the sample has a single form, so form 0 is used. The
// German entry counts as present, so its lack of forms gives an empty string and no fallback to
// English.
INSTANTIATE_TEST_SUITE_P(
    Counts, PluralLookup,
    testing::Values(PluralCase{EN, 1, "one 1"}, PluralCase{EN, 0, "other 0"}, PluralCase{EN, 2, "other 2"},
                    PluralCase{PL, 22, "pl few 22"}, PluralCase{PL, 112, "pl many 112"},
                    PluralCase{PL, 1, "pl one 1"},
                    // Outside the table or missing: English forms with the English rule, so 5
                    // and 22 take "other" although Polish or Russian would say otherwise.
                    PluralCase{16, 1, "one 1"}, PluralCase{16, 22, "other 22"}, PluralCase{-1, 5, "other 5"},
                    PluralCase{RU, 21, "other 21"}, PluralCase{RU, 1, "one 1"},
                    // A rule result beyond the entry's forms takes form 0.
                    PluralCase{FR, 5, "fr 5"},
                    // An entry without forms gives nothing.
                    PluralCase{DE, 1, ""}, PluralCase{EN, INT_MIN, "other -2147483648"}));

TEST(PluralLookup, NoEnglishGivesEmpty) {
  PluralText text = sample_plural();
  text.entries[EN] = PluralEntry{};
  EXPECT_EQ(lookup_plural(text, RU, 3), "");
  // The Polish rule puts 3 in form 1, "few". Polish needs no fallback, so the loss of English does
  // not touch it.
  EXPECT_EQ(lookup_plural(text, PL, 3), "pl few 3");
}

// ---- Language list ----

TEST(TranslationLanguages, CodesAndSeparators) {
  struct Case {
    std::string_view code;
    std::optional<int> index;
    std::string_view separator;
  };
  // The empty code stands for English. Otherwise codes must match exactly: "pt-BR" with a hyphen
  // and "EN" in capitals are not found.
  const Case cases[] = {
      {"en", 0, "."},        {"", 0, "."},      {"be", BE, ","}, {"de", DE, ","},
      {"fr", FR, ","},       {"ja", JA, "."},   {"ko", 7, "."},  {"pl", PL, ","},
      {"pt_BR", PT_BR, ","}, {"ru", RU, ","},   {"uk", UK, ","}, {"zh_CN", 14, "."},
      {"zh_TW", ZH_TW, "."}, {"pt-BR", {}, ""}, {"EN", {}, ""},  {"xx", {}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translation_index(c.code), c.index) << c.code;
    // The separator is asked for by index, so a code without one has nothing to compare.
    if (c.index) {
      EXPECT_EQ(decimal_separator(*c.index), c.separator) << c.code;
    }
  }
  EXPECT_EQ(decimal_separator(16), ".");
  EXPECT_EQ(decimal_separator(-1), ".");
}

// ---- The current-language index ----

TEST(LanguageContext, ABindingFollowsTheIndex) {
  const TranslatedText text = sample_text();
  LanguageContext context;
  int evaluations = 0;
  std::string shown;
  auto evaluate = [&] {
    ++evaluations;
    shown = context.text(text, "x");
  };
  // Subscribing does not call the handler, so the first evaluation is made by hand. It is the
  // first of the four counted at the end.
  evaluate();
  // Kept in a variable because the subscription ends with this object.
  const auto subscription = context.subscribe(evaluate);
  EXPECT_EQ(shown, "English x");

  context.set_index(FR);
  EXPECT_EQ(shown, "fr");
  EXPECT_EQ(context.decimal_separator(), ",");
  context.set_index(FR);  // the same value: nothing to re-evaluate
  EXPECT_EQ(evaluations, 2);
  context.set_index(16);
  EXPECT_EQ(shown, "English x");
  EXPECT_EQ(context.decimal_separator(), ".");
  // From 16 to -1 the text stays English, but the index does change, so the handler runs once
  // more.
  context.set_index(-1);
  EXPECT_EQ(shown, "English x");
  EXPECT_EQ(evaluations, 4);
}

TEST(LanguageContext, PluralBindingUsesTheLanguagesRule) {
  const PluralText text = sample_plural();
  LanguageContext context(PL);
  std::string shown = context.plural(text, 22);
  // Declared after the text, the context and the string its handler refers to, so it is destroyed
  // before them.
  const auto subscription = context.subscribe([&] { shown = context.plural(text, 22); });
  EXPECT_EQ(shown, "pl few 22");
  context.set_index(EN);
  EXPECT_EQ(shown, "other 22");
}

TEST(LanguageContext, SubscriptionsEndWithTheirOwner) {
  LanguageContext context;
  int first = 0, second = 0;
  auto a = context.subscribe([&] { ++first; });
  {
    const auto b = context.subscribe([&] { ++second; });
    context.set_index(1);
  }
  context.set_index(2);
  a.reset();
  context.set_index(3);
  // The first handler heard 1 and 2 and was dropped before 3. The second heard only 1, as its
  // subscription ended with the inner block.
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);

  // Moving keeps the one subscription alive; the moved-from one ends nothing.
  auto c = context.subscribe([&] { ++first; });
  LanguageContext::Subscription moved = std::move(c);
  c.reset();  // NOLINT(bugprone-use-after-move): the moved-from one ends nothing
  context.set_index(4);
  // One more call than before: the move neither lost the subscription nor doubled it.
  EXPECT_EQ(first, 3);
}

TEST(LanguageContext, HandlersMayUnsubscribeDuringANotification) {
  LanguageContext context;
  int later = 0;
  LanguageContext::Subscription second;
  // Handlers run in the order they subscribed, so this one drops the second before its turn.
  // set_index must then not call a handler that was removed after the notification began.
  auto first = context.subscribe([&] { second.reset(); });
  second = context.subscribe([&] { ++later; });
  context.set_index(1);
  EXPECT_EQ(later, 0);
}

TEST(LanguageContext, ASubscriptionMayOutliveItsContext) {
  LanguageContext::Subscription kept;
  {
    LanguageContext context;
    kept = context.subscribe([] {});
  }
  kept.reset();  // nothing left to remove from; must not touch the gone context
  // There is no value to compare; getting here without a crash is the result.
  SUCCEED();
}

}  // namespace
}  // namespace qv::ui
