#pragma once
// The characters of each line that a layout made of a text, for checking where it broke.

#include <string>
#include <string_view>
#include <vector>

#include "common/utf.h"
#include "toolkit/text.h"

namespace qv::toolkit::testing {

inline bool is_gap(char32_t c) { return c == U' ' || c == BREAK_MARK; }

// Each line's characters in order, with the spaces and break marks that end it. A layout places
// one glyph for every character that is neither a space nor a break mark.
inline std::vector<std::u32string> line_texts(const TextLayout& layout, std::u32string_view text) {
  std::vector<std::u32string> lines;
  std::size_t at = 0;
  for (const TextLine& line : layout.lines) {
    std::u32string chars;
    std::size_t glyphs = 0;
    while (at < text.size() && (glyphs < line.glyphs.size() || is_gap(text[at]))) {
      if (!is_gap(text[at])) ++glyphs;
      chars += text[at++];
    }
    lines.push_back(std::move(chars));
  }
  return lines;
}

inline std::string encode_utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

// The lines as they are seen, joined with "/": no marks, no spaces at their ends.
inline std::string shown_lines(const std::vector<std::u32string>& lines) {
  std::string out;
  for (std::u32string line : lines) {
    std::erase(line, BREAK_MARK);
    while (!line.empty() && line.back() == U' ') line.pop_back();
    if (!out.empty()) out += '/';
    out += encode_utf8(line);
  }
  return out;
}

}  // namespace qv::toolkit::testing
