/*
 * Turns a text record and a language index into the string to show, and tells subscribers when the
 * index changes. A lookup picks the language's entry or falls back to English, a plural lookup
 * also runs a rule that maps the count to a form, and the chosen form then goes through the hole
 * filler. One index addresses the text entries, the plural rules and the separators alike, so
 * these tables must keep the same order. LanguageContext shares its handler list with its
 * subscriptions, which refer to it weakly and remove themselves by id.
 */
#include "ui/texts.h"

#include <algorithm>
#include <cmath>

namespace qv::ui {

static_assert(TRANSLATION_LANGUAGES[0].code.empty());
// Starts at 1 because entry 0 differs on purpose: English has the empty code here, as asserted
// above.
static_assert([] {
  for (std::size_t i = 1; i < LANGUAGE_COUNT; ++i) {
    if (TRANSLATION_LANGUAGES[i].code != LANGUAGES[i].code) return false;
  }
  return true;
}());

namespace {

constexpr double TOLERANCE = 1e-6;

bool equals(double x, double k) { return std::fabs(x - k) < TOLERANCE; }

// The remainder of x divided by m, made non-negative.
double remainder_of(double x, double m) {
  // fmod keeps the sign of x, so -8 by 10 gives -8, which becomes 2.
  const double r = std::fmod(x, m);
  return r < 0 ? r + m : r;
}

// The few and many forms shared by the Polish and East Slavic rules.
std::size_t slavic_few_or_many(double x) {
  const double r10 = remainder_of(x, 10);
  const double r100 = remainder_of(x, 100);
  // A last digit of 2 to 4 takes form 1, except in 12 to 14: 22 gives 1, while 12 and 25 give 2.
  if (r10 < 2 || r10 > 4) return 2;
  if (r100 < 10) return 1;
  if (r100 < 20) return 2;
  return 1;
}

bool in_range(int language) { return language >= 0 && language < static_cast<int>(LANGUAGE_COUNT); }

// A decimal argument number of at most nine digits, so it cannot overflow.
std::optional<std::size_t> argument_number(std::string_view inner) {
  if (inner.empty() || inner.size() > 9) return std::nullopt;
  std::size_t n = 0;
  for (char c : inner) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  return n;
}

}  // namespace

std::size_t plural_rule_one_other(std::int32_t count) {
  return equals(static_cast<double>(count), 1) ? 0 : 1;
}

std::size_t plural_rule_above_one(std::int32_t count) { return count >= 2 ? 1 : 0; }

std::size_t plural_rule_polish(std::int32_t count) {
  const double x = static_cast<double>(count);
  if (equals(x, 1)) return 0;
  return slavic_few_or_many(x);
}

// Unlike in Polish, the last digit decides form 0: 21 gives 0 here but 2 there, and 11 is excepted
// and gives 2.
std::size_t plural_rule_east_slavic(std::int32_t count) {
  const double x = static_cast<double>(count);
  if (equals(remainder_of(x, 10), 1) && !equals(remainder_of(x, 100), 11)) return 0;
  return slavic_few_or_many(x);
}

std::size_t plural_rule_single(std::int32_t) { return 0; }

// The match is exact, case included. Both "en" and the empty code give 0.
std::optional<int> translation_index(std::string_view code) {
  const std::string_view wanted = code == "en" ? std::string_view() : code;
  for (std::size_t i = 0; i < TRANSLATION_LANGUAGES.size(); ++i) {
    if (TRANSLATION_LANGUAGES[i].code == wanted) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::string_view decimal_separator(int language) {
  return TRANSLATION_LANGUAGES[in_range(language) ? static_cast<std::size_t>(language) : 0].decimal_separator;
}

std::string fill_text_holes(std::string_view text, std::span<const std::string_view> args,
                            std::optional<std::int32_t> count) {
  std::string out;
  out.reserve(text.size() + 32);
  std::size_t counter = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) {
      out.append(text.substr(open));
      break;
    }
    const std::string_view hole = text.substr(open, close - open + 1);
    const std::string_view inner = hole.substr(1, hole.size() - 2);
    std::optional<std::size_t> arg;
    if (inner.empty()) {
      // The counter moves even when no such argument exists. With arguments a and b, "{} {1} {}"
      // gives "a b b".
      arg = counter++;
    } else {
      arg = argument_number(inner);
    }
    if (arg && *arg < args.size()) {
      out.append(args[*arg]);
    } else if (!arg && inner == "n" && count) {
      out.append(std::to_string(*count));
    } else {
      out.append(hole);
    }
    i = close + 1;
  }
  return out;
}

std::string lookup_text(const TranslatedText& text, int language, std::span<const std::string_view> args) {
  const TextEntry* entry = nullptr;
  if (in_range(language) && text.entries[static_cast<std::size_t>(language)].present()) {
    entry = &text.entries[static_cast<std::size_t>(language)];
  } else if (text.entries[0].present()) {
    entry = &text.entries[0];
  } else {
    return {};
  }
  return fill_text_holes(entry->view(), args);
}

std::string lookup_plural(const PluralText& text, int language, std::int32_t count,
                          std::span<const std::string_view> args) {
  const PluralEntry* entry = nullptr;
  PluralRule rule = plural_rule_one_other;
  if (in_range(language) && text.entries[static_cast<std::size_t>(language)].present) {
    entry = &text.entries[static_cast<std::size_t>(language)];
    // The rule must come from the same language as the entry. If Polish is missing, a count of 5
    // gets form 1 from the English rule; the Polish rule would give 2, which a two-form entry
    // lacks, and so end at form 0.
    rule = PLURAL_RULE_BY_LANGUAGE[static_cast<std::size_t>(language)];
  } else if (text.entries[0].present) {
    entry = &text.entries[0];
  } else {
    return {};
  }
  const std::size_t forms = std::min(entry->form_count, entry->forms.size());
  if (forms == 0) return {};
  std::size_t form = rule(count);
  if (form >= forms) form = 0;
  return fill_text_holes(entry->forms[form].view(), args, count);
}

// ---- LanguageContext ----

struct LanguageContext::Subscription::Listeners {
  // Ids start at 1, so the 0 of an empty subscription matches no handler.
  std::uint64_t next_id = 1;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> handlers;

  void remove(std::uint64_t id) {
    std::erase_if(handlers, [id](const auto& h) { return h.first == id; });
  }
};

LanguageContext::Subscription& LanguageContext::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    // Drops the handler held so far, which would otherwise stay registered with nothing left to
    // remove it. The self-check above keeps a self-move from ending its own subscription.
    reset();
    listeners_ = std::move(other.listeners_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

LanguageContext::Subscription::~Subscription() { reset(); }

void LanguageContext::Subscription::reset() {
  // The lock fails once the context and its list are gone, and then there is nothing to remove.
  // Calling this again is harmless.
  if (auto listeners = listeners_.lock()) listeners->remove(id_);
  listeners_.reset();
  id_ = 0;
}

LanguageContext::LanguageContext(int index)
    : index_(index), listeners_(std::make_shared<Subscription::Listeners>()) {}

void LanguageContext::set_index(int index) {
  if (index == index_) return;
  // Stored before the handlers run, so that they read the new index. The local shared pointer
  // below keeps the list alive even if a handler destroys the context.
  index_ = index;
  // A handler may subscribe or unsubscribe while we notify: walk a snapshot of the ids and skip
  // any that went meanwhile.
  const auto listeners = listeners_;
  std::vector<std::uint64_t> ids;
  ids.reserve(listeners->handlers.size());
  for (const auto& h : listeners->handlers) ids.push_back(h.first);
  for (std::uint64_t id : ids) {
    const auto it = std::find_if(listeners->handlers.begin(), listeners->handlers.end(),
                                 [id](const auto& h) { return h.first == id; });
    if (it == listeners->handlers.end()) continue;
    // Called through a copy, because the handler may erase its own entry or make the vector
    // reallocate by subscribing.
    const std::function<void()> handler = it->second;
    handler();
  }
}

// The caller must keep the returned object, since its destructor removes the handler. A handler
// added during a notification is first called at the next change.
LanguageContext::Subscription LanguageContext::subscribe(std::function<void()> on_change) {
  const std::uint64_t id = listeners_->next_id++;
  listeners_->handlers.emplace_back(id, std::move(on_change));
  return Subscription(listeners_, id);
}

}  // namespace qv::ui
