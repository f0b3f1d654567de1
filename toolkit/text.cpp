#include "toolkit/text.h"

#include <algorithm>
#include <cmath>

namespace qv::toolkit {

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    char32_t cp = 0xFFFD;
    std::size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 6 && i + 1 < text.size()) {
      cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
      len = 2;
    } else if ((c >> 4) == 14 && i + 2 < text.size()) {
      cp = ((c & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
      len = 3;
    } else if ((c >> 3) == 30 && i + 3 < text.size()) {
      cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3F) << 12) | ((text[i + 2] & 0x3F) << 6) |
           (text[i + 3] & 0x3F);
      len = 4;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string strip_break_marks(std::string_view text) {
  constexpr std::string_view mark = "\u200B";
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0;;) {
    const std::size_t found = text.find(mark, at);
    out.append(text.substr(at, found - at));
    if (found == std::string_view::npos) return out;
    at = found + mark.size();
  }
}

namespace {

bool is_ideograph(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0xFF00 && c <= 0xFFEF);
}

// Kinsoku: what must not start a line (closing brackets, hyphens, dividing punctuation, middle
// dots, full stops, commas, iteration marks, the prolonged sound mark, small kana) and what must
// not end one (opening brackets), in full, half and Latin width.
constexpr std::u32string_view NO_LINE_START =
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    U"ーヽヾゝゞ々〻、。，．・：；？！‼⁇⁈⁉）〕］｝〉》」』】〙〗〟’”｠»‐〜～゠–…‥"
    U"｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ.,)]}!?:;";
constexpr std::u32string_view NO_LINE_END = U"（〔［｛〈《「『【〘〖〝｟‘“«｢([{";

bool no_line_start(char32_t c) { return NO_LINE_START.find(c) != std::u32string_view::npos; }
bool no_line_end(char32_t c) { return NO_LINE_END.find(c) != std::u32string_view::npos; }

// A katakana word is never split: no break inside a run of katakana and prolonged sound marks.
bool is_katakana(char32_t c) {
  return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0xFF66 && c <= 0xFF9F);
}

bool is_space(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

std::vector<std::u32string_view> paragraphs(const std::u32string& text) {
  std::vector<std::u32string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == U'\n') {
      std::size_t end = i;
      if (end > start && text[end - 1] == U'\r') --end;
      out.emplace_back(text.data() + start, end - start);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

std::vector<TextShaper::Char> TextShaper::shape(std::u32string_view paragraph, const TextStyle& style) {
  std::vector<Char> chars;
  chars.reserve(paragraph.size());
  // A paragraph with break marks breaks between ideographs only at its marks (and spaces); the
  // other places are kept for a phrase too long for the line.
  const bool marked = paragraph.find(BREAK_MARK) != std::u32string_view::npos;
  bool after_mark = false;
  for (char32_t cp : paragraph) {
    if (cp == BREAK_MARK) {
      after_mark = true;
      continue;
    }
    FontCollection::Choice choice = fonts_.choose(style.font, cp);
    float advance = 0;
    if (choice.face) advance = choice.face->advance(choice.glyph) * choice.face->scale_for_size(style.size);
    bool brk = false, fallback = false;
    if (!chars.empty()) {
      const char32_t prev = chars.back().codepoint;
      const bool allowed = !is_space(cp) && !no_line_start(cp) && !no_line_end(prev) &&
                           !(is_katakana(prev) && is_katakana(cp));
      if (is_space(prev) && !is_space(cp)) brk = true;
      if (after_mark && allowed) brk = true;
      if ((is_ideograph(prev) || is_ideograph(cp)) && allowed) (marked ? fallback : brk) = true;
    }
    after_mark = false;
    if (!chars.empty() && choice.face && chars.back().face == choice.face) {
      chars.back().advance +=
          choice.face->kerning(chars.back().glyph, choice.glyph) * choice.face->scale_for_size(style.size);
    }
    // Inside a word, a path may break after each "\" when the word is wider than its line.
    const bool path = !brk && !chars.empty() && chars.back().codepoint == U'\\' && !is_space(cp);
    chars.push_back({choice.face, choice.glyph, cp, advance, is_space(cp), brk, fallback && !brk, path});
  }
  return chars;
}

float TextShaper::line_height(const TextStyle& style) {
  (void)fonts_.changes();
  FontFace* face = fonts_.primary(style.font);
  if (!face) return style.size * 1.2f;
  return (face->ascent() - face->descent() + face->line_gap()) * face->scale_for_size(style.size);
}

float TextShaper::ascent(const TextStyle& style) {
  FontFace* face = fonts_.primary(style.font);
  if (!face) return style.size;
  return (face->ascent() + face->line_gap() / 2) * face->scale_for_size(style.size);
}

namespace {
// The width of a line, without the spaces at its end.
template <class C>
float visible_width(const std::vector<C>& line) {
  std::size_t end = line.size();
  while (end > 0 && line[end - 1].space) --end;
  float w = 0;
  for (std::size_t i = 0; i < end; ++i) w += line[i].advance;
  return w;
}

// The width of the word that starts at `from`: up to the next place where a line may start.
template <class C>
float word_width(const std::vector<C>& chars, std::size_t from) {
  std::size_t end = from + 1;
  while (end < chars.size() && !chars[end].break_before && !chars[end].fallback_break) ++end;
  float w = 0;
  for (std::size_t i = from; i < end; ++i)
    if (!chars[i].space) w += chars[i].advance;
  return w;
}

}  // namespace

std::vector<std::vector<TextShaper::Char>> TextShaper::wrap_paragraph(std::vector<Char> chars, float width) {
  std::vector<std::vector<Char>> lines;
  std::size_t start = 0;
  while (start < chars.size()) {
    float x = 0;
    std::size_t last_break = start;  // a break at `start` is no break
    std::size_t last_fallback = start;
    std::size_t last_path = start;
    std::size_t i = start;
    for (; i < chars.size(); ++i) {
      if (i > start && chars[i].break_before) last_break = i;
      if (i > start && chars[i].fallback_break) last_fallback = i;
      if (i > start && chars[i].path_break) last_path = i;
      // Spaces may hang past the edge.
      if (!chars[i].space && x + chars[i].advance > width + 1e-3f && i > start) break;
      x += chars[i].advance;
    }
    // Where the line ends: before the character that does not fit, unless that splits a word.
    // A word wider than the line, with no "\" to break after, keeps on it the characters that
    // fit.
    std::size_t end = i;
    // A phrase wider than the line breaks where a mark-less text would.
    const bool fall_back = last_break == start;
    if (i < chars.size() && !chars[i].break_before && !(fall_back && chars[i].fallback_break)) {
      // The last "\" of the line's part of the word that overflows.
      const std::size_t path = chars[i].path_break ? i : last_path;
      if (!fall_back) {
        // The word starts on this line. Only a word wider than a line of its own breaks inside,
        // after a "\" that fits here; any other word goes to the next line whole.
        end = path > last_break && word_width(chars, last_break) > width + 1e-3f ? path : last_break;
      } else if (last_fallback > start) {
        end = last_fallback;
      } else if (path > start) {
        end = path;
      }
    }
    lines.emplace_back(chars.begin() + static_cast<std::ptrdiff_t>(start),
                       chars.begin() + static_cast<std::ptrdiff_t>(end));
    start = end;
  }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

TextMeasure TextShaper::measure(std::string_view text, const TextStyle& style) {
  (void)fonts_.changes();  // a binding that measures is made again when the faces change
  TextMeasure m;
  m.line_height = line_height(style);
  std::u32string all = decode_utf8(text);
  for (std::u32string_view p : paragraphs(all)) {
    std::vector<Char> chars = shape(p, style);
    m.preferred_width = std::max(m.preferred_width, visible_width(chars));
    // Words: the runs between break opportunities. A path breaks after any "\" and, when a
    // part is still too wide, anywhere: the widest of its characters is all it needs.
    std::vector<Char> word;
    auto narrowest = [&] {
      const bool path = std::any_of(word.begin(), word.end(), [](const Char& c) { return c.path_break; });
      float w = 0;
      if (path) {
        for (const Char& c : word)
          if (!c.space) w = std::max(w, c.advance);
      } else {
        w = visible_width(word);
      }
      m.min_width = std::max(m.min_width, w);
    };
    for (const Char& c : chars) {
      if (c.break_before && !word.empty()) {
        narrowest();
        word.clear();
      }
      word.push_back(c);
    }
    narrowest();
  }
  return m;
}

float TextShaper::height_for_width(std::string_view text, const TextStyle& style, float width,
                                   TextWrap wrap) {
  TextBox box;
  box.width = width;
  box.wrap = wrap;
  return layout(text, style, box).height;
}

TextLayout TextShaper::layout(std::string_view text, const TextStyle& style, const TextBox& box) {
  (void)fonts_.changes();
  TextLayout result;
  result.line_height = line_height(style);
  const float baseline = ascent(style);
  std::u32string all = decode_utf8(text);
  std::vector<std::vector<Char>> lines;
  for (std::u32string_view p : paragraphs(all)) {
    std::vector<Char> chars = shape(p, style);
    if (box.wrap == TextWrap::WordWrap && box.width > 0) {
      for (auto& line : wrap_paragraph(std::move(chars), box.width)) lines.push_back(std::move(line));
    } else {
      lines.push_back(std::move(chars));
    }
  }

  auto elide = [&](std::vector<Char>& line) {
    FontCollection::Choice dots = fonts_.choose(style.font, U'…');
    float dots_width = dots.face ? dots.face->advance(dots.glyph) * dots.face->scale_for_size(style.size) : 0;
    while (!line.empty() && (visible_width(line) + dots_width > box.width + 1e-3f || line.back().space))
      line.pop_back();
    line.push_back({dots.face, dots.glyph, U'…', dots_width, false, false, false, false});
  };
  if (box.overflow == TextOverflow::Elide && box.width > 0) {
    // Keep the lines that fit the height (at least one); the last kept line ends in "…" when
    // lines were dropped or it is too wide.
    std::size_t fit = lines.size();
    if (box.wrap == TextWrap::WordWrap && box.height > 0 && result.line_height > 0)
      fit = std::max<std::size_t>(
          1, static_cast<std::size_t>(std::floor(box.height / result.line_height + 1e-3f)));
    if (fit < lines.size()) {
      lines.resize(fit);
      elide(lines.back());
    }
    for (auto& line : lines)
      if (visible_width(line) > box.width + 1e-3f) elide(line);
  }

  float y = 0;
  for (auto& chars : lines) {
    TextLine line;
    line.width = visible_width(chars);
    float x = 0;
    for (const Char& c : chars) {
      if (c.face && !c.space) line.glyphs.push_back({c.face, c.glyph, x});
      x += c.advance;
    }
    line.baseline = y + baseline;
    result.width = std::max(result.width, line.width);
    result.lines.push_back(std::move(line));
    y += result.line_height;
  }
  result.height = y;
  const float box_height = box.height;
  float top = 0;
  if (box.vertical == TextVerticalAlignment::Center)
    top = (box_height - result.height) / 2;
  else if (box.vertical == TextVerticalAlignment::Bottom)
    top = box_height - result.height;
  for (TextLine& line : result.lines) {
    line.baseline += top;
    if (box.horizontal == TextHorizontalAlignment::Center)
      line.x = (box.width - line.width) / 2;
    else if (box.horizontal == TextHorizontalAlignment::Right)
      line.x = box.width - line.width;
  }
  return result;
}

}  // namespace qv::toolkit

namespace qv::toolkit {

LayoutConstraints text_constraints(TextShaper& shaper, std::string_view text, const TextStyle& style,
                                   Orientation orientation, float width, TextWrap wrap) {
  LayoutConstraints c;
  if (orientation == Orientation::Horizontal) {
    TextMeasure m = shaper.measure(text, style);
    c.min = wrap == TextWrap::WordWrap ? std::ceil(m.min_width) : std::ceil(m.preferred_width);
    c.preferred = std::ceil(m.preferred_width);
    return c;
  }
  float h = std::ceil(shaper.height_for_width(text, style, width, wrap));
  c.min = h;
  c.preferred = h;
  return c;
}

}  // namespace qv::toolkit

namespace qv::toolkit {
TextShaper& default_shaper() {
  thread_local TextShaper shaper(default_fonts());
  return shaper;
}
}  // namespace qv::toolkit
