// Prints every text of the setup window as Markdown, one language after another, so that a
// reviewer can read a whole language at once beside the English. With a language code, prints
// that language alone.

#include <cstdio>
#include <string>
#include <string_view>

#include "ui/text_table.h"

namespace {

using namespace qv;
using namespace qv::ui;

// A bare "|" would end the table cell early, so it is written with a backslash. Other bytes go out
// unchanged; UTF-8 text stays whole, since no byte of a multi-byte character equals "|".
void cell(std::string_view text) {
  for (char c : text) {
    if (c == '|') {
      std::fputs("\\|", stdout);
    } else {
      std::fputc(c, stdout);
    }
  }
}

void row(std::string_view name, std::string_view english, std::string_view own) {
  std::fputs("| ", stdout);
  cell(name);
  std::fputs(" | ", stdout);
  cell(english);
  std::fputs(" | ", stdout);
  cell(own);
  std::fputs(" |\n", stdout);
}

// The index serves both the language list and the entries of each text, so the two must keep the
// same order, with English at 0. Names and codes are printed with an explicit length because a
// string view need not end in a null.
void print_language(std::size_t i) {
  std::printf("## %.*s (%.*s)\n\n| text | en | %.*s |\n|---|---|---|\n",
              static_cast<int>(LANGUAGES[i].code.size()), LANGUAGES[i].code.data(),
              static_cast<int>(LANGUAGES[i].native_name.size()), LANGUAGES[i].native_name.data(),
              static_cast<int>(LANGUAGES[i].code.size()), LANGUAGES[i].code.data());
  for (const texts::NamedText& t : texts::all_texts()) {
    row(t.name, t.text->entries[0].view(), t.text->entries[i].view());
  }
  for (const texts::NamedPluralText& t : texts::all_plural_texts()) {
    const PluralEntry& en = t.text->entries[0];
    const PluralEntry& own = t.text->entries[i];
    // The language's own number of forms sets the rows. If it has three and English two, form 2
    // stands beside English form 1, the last one. English must have at least one form.
    for (std::size_t f = 0; f < own.form_count; ++f) {
      const std::string name = std::string(t.name) + " [form " + std::to_string(f) + "]";
      row(name, en.forms[f < en.form_count ? f : en.form_count - 1].view(), own.forms[f].view());
    }
  }
  std::fputs("\n", stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is read. An unknown code prints no table and ends with 2.
  if (argc > 1) {
    const auto index = find_language(argv[1]);
    if (!index) {
      std::fprintf(stderr, "unknown language: %s\n", argv[1]);
      return 2;
    }
    print_language(*index);
    return 0;
  }
  for (std::size_t i = 0; i < LANGUAGES.size(); ++i) print_language(i);
  return 0;
}
