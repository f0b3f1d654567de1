#include "protocol/debug_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/utf.h"
#include "protocol/record_tables.h"

namespace qv::protocol {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Generated at build time from the Unicode Character Database, unsorted and overlapping.
constexpr CodeRange RAW_ESCAPE_RANGES[] = {
#include "unicode_escape_ranges.inc"
};
constexpr std::size_t RAW_COUNT = std::size(RAW_ESCAPE_RANGES);

struct RangeTable {
  std::array<CodeRange, RAW_COUNT> ranges{};
  std::size_t count = 0;
};

constexpr RangeTable merged_ranges() {
  std::array<CodeRange, RAW_COUNT> sorted{};
  for (std::size_t i = 0; i < RAW_COUNT; ++i) sorted[i] = RAW_ESCAPE_RANGES[i];
  std::sort(sorted.begin(), sorted.end(), [](CodeRange a, CodeRange b) { return a.first < b.first; });
  RangeTable table;
  for (const CodeRange& r : sorted) {
    if (table.count > 0 && r.first <= table.ranges[table.count - 1].last + 1) {
      table.ranges[table.count - 1].last = std::max(table.ranges[table.count - 1].last, r.last);
    } else {
      table.ranges[table.count++] = r;
    }
  }
  return table;
}

constexpr RangeTable ESCAPES = merged_ranges();

void append_escaped(std::string& out, char32_t c, char quote) {
  switch (c) {
    case U'\\':
      out += "\\\\";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\0':
      out += "\\0";
      return;
    default:
      break;
  }
  if (c == static_cast<char32_t>(quote)) {
    out += '\\';
    out += quote;
    return;
  }
  if (c != U' ' && needs_unicode_escape(c)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
    out += hex;
    return;
  }
  append_utf8(out, c);
}

}  // namespace

bool needs_unicode_escape(char32_t c) {
  if (c > 0x10FFFF) return true;
  const CodeRange* begin = ESCAPES.ranges.data();
  const CodeRange* end = begin + ESCAPES.count;
  const CodeRange* after =
      std::upper_bound(begin, end, c, [](char32_t v, CodeRange r) { return v < r.first; });
  return after != begin && c <= (after - 1)->last;
}

void append_debug_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) append_escaped(out, next_code_point(text, i), '"');
  out += '"';
}

void append_debug_character(std::string& out, char32_t c) {
  out += '\'';
  append_escaped(out, c, '\'');
  out += '\'';
}

std::string shown_outside_text(std::string_view text) {
  constexpr std::size_t LIMIT = 64;
  std::string out;
  std::size_t i = 0;
  while (i < text.size() && i < LIMIT) append_escaped(out, next_code_point(text, i), '`');
  if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes left out)";
  return out;
}

std::string debug_response(const Response& response) {
  std::string out;
  detail::print_alternative(out, response.kind);
  return out;
}

std::string debug_validation_issue(const ValidationIssue& issue) {
  std::string out;
  detail::Codec<ValidationIssue>::print(out, issue);
  return out;
}

}  // namespace qv::protocol
