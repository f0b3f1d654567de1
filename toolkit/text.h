#pragma once
// Text measuring and laying out: word wrap at spaces and between CJK ideographs (with the
// kinsoku rules, and only at break marks where a text has them), a word wider than its line
// broken (a path after a "\" first), eliding with "…", alignment.
// Sizes are logical pixels; glyphs are placed for drawing at any scale.

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/font.h"
#include "toolkit/item_tree.h"
#include "toolkit/items.h"

namespace qv::toolkit {

// A zero width space: where a Japanese or Chinese text may break. A paragraph that holds one
// breaks between ideographs only there, unless a phrase is wider than the line. It is never drawn.
inline constexpr char32_t BREAK_MARK = 0x200B;

// The text without its break marks, for everything that is not drawing (accessible names).
std::string strip_break_marks(std::string_view text);

struct TextStyle {
  FontRequest font;
  float size = 13;
};

struct PlacedGlyph {
  FontFace* face = nullptr;
  int glyph = 0;
  float x = 0;  // from the line's left edge
};

struct TextLine {
  float x = 0;         // left edge after alignment
  float baseline = 0;  // from the top of the text box
  float width = 0;
  std::vector<PlacedGlyph> glyphs;
};

struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0;   // the widest line
  float height = 0;  // line count times line height
  float line_height = 0;
};

struct TextMeasure {
  float min_width = 0;        // the longest word (of a path, its widest character)
  float preferred_width = 0;  // the widest line without wrapping
  float line_height = 0;
};

struct TextBox {
  float width = 0, height = 0;
  TextWrap wrap = TextWrap::NoWrap;
  TextOverflow overflow = TextOverflow::Clip;
  TextHorizontalAlignment horizontal = TextHorizontalAlignment::Left;
  TextVerticalAlignment vertical = TextVerticalAlignment::Top;
};

class TextShaper {
 public:
  explicit TextShaper(FontCollection& fonts) : fonts_(fonts) {}
  float line_height(const TextStyle& style);
  TextMeasure measure(std::string_view text, const TextStyle& style);
  // The height of the text wrapped at `width` (no wrapping: the line count's height).
  float height_for_width(std::string_view text, const TextStyle& style, float width, TextWrap wrap);
  TextLayout layout(std::string_view text, const TextStyle& style, const TextBox& box);
  FontCollection& fonts() { return fonts_; }

 private:
  struct Char {
    FontFace* face;
    int glyph;
    char32_t codepoint;
    float advance;
    bool space;
    bool break_before;    // a line may start at this character
    bool fallback_break;  // it may when no break_before fits the line (inside a marked phrase)
    bool path_break;      // after a "\" inside a word: it may when the word is wider than a line
  };
  std::vector<Char> shape(std::u32string_view paragraph, const TextStyle& style);
  std::vector<std::vector<Char>> wrap_paragraph(std::vector<Char> chars, float width);
  float ascent(const TextStyle& style);

  FontCollection& fonts_;
};

std::u32string decode_utf8(std::string_view text);

}  // namespace qv::toolkit

namespace qv::toolkit {

// The constraints of a text item: horizontally from its measured widths (min the longest word
// when it wraps, else the whole line), vertically from its height at `width`.
LayoutConstraints text_constraints(TextShaper& shaper, std::string_view text, const TextStyle& style,
                                   Orientation orientation, float width, TextWrap wrap);

}  // namespace qv::toolkit

namespace qv::toolkit {
// The thread's shaper over default_fonts(), for components that measure their texts.
TextShaper& default_shaper();
}  // namespace qv::toolkit
