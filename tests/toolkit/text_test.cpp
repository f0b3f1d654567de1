#include "toolkit/text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

#include "tests/toolkit/font_files.h"
#include "tests/toolkit/text_lines.h"

namespace qv::toolkit {
namespace {

using testing::Bytes;

class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fonts.add_face("DejaVu Sans", 400, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_TRUE(fonts.add_face("DejaVu Sans", 700, "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    ASSERT_TRUE(fonts.add_fallback("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0));
  }
  float width(std::string_view text, const TextStyle& style = {}) {
    return shaper.measure(text, style).preferred_width;
  }
  FontCollection fonts;
  TextShaper shaper{fonts};
};

TEST_F(Text, MinimumIsTheLongestWordPreferredTheWholeLine) {
  TextStyle style{{"DejaVu Sans", 400}, 13};
  TextMeasure m = shaper.measure("Install the driver", style);
  EXPECT_FLOAT_EQ(m.min_width, std::max({width("Install"), width("the"), width("driver")}));
  const float space = width("a a") - 2 * width("a");
  EXPECT_NEAR(m.preferred_width, width("Install") + width("the") + width("driver") + 2 * space, 1.0f);
  EXPECT_GT(m.preferred_width, m.min_width);
  EXPECT_NEAR(m.line_height, 13 * 1.164f, 0.3f);  // DejaVu's ascent + descent
  // A wider weight has its own file.
  EXPECT_GT(width("Install", {{"DejaVu Sans", 600}, 13}), width("Install", style));
  // Lines: the widest of them.
  EXPECT_FLOAT_EQ(shaper.measure("ab\nInstall", style).preferred_width, width("Install"));
}

TEST_F(Text, WrapsAtSpacesAndTheHeightFollowsTheWidth) {
  TextStyle style{{}, 13};
  const char* text = "Copying the files to the install folder";
  float line = shaper.line_height(style);
  EXPECT_FLOAT_EQ(shaper.height_for_width(text, style, 10000, TextWrap::WordWrap), line);
  TextBox box{width("Copying the files"), 0, TextWrap::WordWrap};
  TextLayout layout = shaper.layout(text, style, box);
  ASSERT_EQ(layout.lines.size(), 3u);  // "Copying the files" / "to the install" / "folder"
  EXPECT_FLOAT_EQ(layout.height, 3 * line);
  for (const TextLine& l : layout.lines) EXPECT_LE(l.width, box.width + 0.01f);
  // No wrapping: one line however narrow.
  EXPECT_EQ(shaper.layout(text, style, {50, 0, TextWrap::NoWrap}).lines.size(), 1u);
}

TEST_F(Text, CjkWrapsBetweenIdeographsAndUsesTheFallback) {
  TextStyle style{{}, 14};
  const char* text = "ドライバーをインストール";  // 12 characters, no spaces
  TextMeasure m = shaper.measure(text, style);
  EXPECT_NEAR(m.min_width, 6 * 14, 3);  // "インストール": a katakana word stays whole
  EXPECT_NEAR(m.preferred_width, 12 * 14, 6);
  TextLayout layout = shaper.layout(text, style, {14 * 5 + 1, 0, TextWrap::WordWrap});
  EXPECT_GE(layout.lines.size(), 3u);
  for (const TextLine& l : layout.lines) {
    ASSERT_FALSE(l.glyphs.empty());
    EXPECT_NE(l.glyphs.front().glyph, 0);  // found in the fallback, not the missing glyph
  }
  // "ー" (a long vowel mark) never starts a line.
  FontCollection::Choice mark = fonts.choose({}, U'ー');
  for (std::size_t i = 1; i < layout.lines.size(); ++i)
    EXPECT_NE(layout.lines[i].glyphs.front().glyph, mark.glyph);
}

// Where Japanese and Chinese lines break, at a width of whole ideographs (14 px each): never
// before small kana, "ー", closing brackets and punctuation, never after an opening bracket,
// never inside katakana; with break marks only at them, unless a phrase is wider than the line.
TEST_F(Text, CjkLineBreaks) {
  struct Case {
    const char* text;
    int ideographs;  // the line's width
    const char* lines;
  };
  const Case cases[] = {
      {"ドライバーをインストール", 7, "ドライバーを/インストール"},
      {"ドライバーをインストール", 9, "ドライバーを/インストール"},
      {"あいうえおっか", 5, "あいうえ/おっか"},
      {"キャッシュのもの", 2, "キャ/ッシ/ュの/もの"},  // too long: the word breaks where it must
      {"あいうえお。かき", 5, "あいうえ/お。かき"},
      {"あいうえ、」かき", 5, "あいう/え、」かき"},
      {"あいう「えお」", 4, "あいう/「えお」"},
      {"驱动程序将被替换，因此", 8, "驱动程序将被替/换，因此"},
      {"あいう・かき", 3, "あい/う・か/き"},
      {"あい人々", 3, "あい/人々"},
      // Marks: "…していま/す" is no more.
      {"ドライバーが\u200Bインストールしています", 14, "ドライバーが/インストールしています"},
      {"驱动程序\u200B将被替换，\u200B因此", 6, "驱动程序/将被替换，/因此"},
      {"驱动程序将被替换\u200B因此", 5, "驱动程序将/被替换因此"},  // a phrase too long
      {"あいう\u200B。えお", 3, "あい/う。え/お"},                 // a mark cannot break kinsoku
      {"アン\u200Bインストール", 8, "アンインストール"},           // nor a katakana word
      {"アン\u200Bインストール", 4, "アンイン/ストール"},          // unless it must
  };
  const TextStyle style{{}, 14};
  for (const Case& c : cases) {
    const TextLayout layout = shaper.layout(c.text, style, {14.0f * c.ideographs + 1, 0, TextWrap::WordWrap});
    EXPECT_EQ(testing::shown_lines(testing::line_texts(layout, decode_utf8(c.text))), c.lines)
        << c.text << " at " << c.ideographs;
  }
  // A mark takes no room, draws nothing and leaves no trace outside drawing.
  EXPECT_FLOAT_EQ(width("ドライバー\u200Bを"), width("ドライバーを"));
  EXPECT_EQ(shaper.layout("あ\u200Bい", style, {}).lines[0].glyphs.size(), 2u);
  EXPECT_EQ(strip_break_marks("\u200Bあ\u200Bい\u200B\u200B"), "あい");
  EXPECT_EQ(strip_break_marks("Quolix"), "Quolix");
  // The longest phrase is the narrowest a marked text can be.
  EXPECT_NEAR(shaper.measure("あい\u200Bうえお", style).min_width, 3 * 14, 2);
}

// A word wider than its line breaks: a path after a "\\" that fits, any other word where the
// line ends. A word that fits a line of its own moves to the next line whole.
TEST_F(Text, AWordWiderThanItsLineBreaks) {
  struct Case {
    const char* text;
    const char* width_of;  // the line is as wide as this text, and a pixel more
    const char* lines;
  };
  const Case cases[] = {
      {"in C:\\Tools\\Box", "C:\\Tools\\Box", "in/C:\\Tools\\Box"},
      {"in C:\\Tools\\Quolix\\RamDisk", "in C:\\Tools\\Quolix\\", "in C:\\Tools\\Quolix\\/RamDisk"},
      {"C:\\Tools\\Quolix RamDisk", "C:\\Tools\\Quo", "C:\\Tools\\/Quolix/RamDisk"},
      {"VeryLongName", "VeryLong", "VeryLong/Name"},
      {"Installing", "", "I/n/s/t/a/l/l/i/n/g"},  // narrower than any character: one on each line
  };
  const TextStyle style{{}, 13};
  for (const Case& c : cases) {
    const float line = width(c.width_of) + 1;
    const TextLayout layout = shaper.layout(c.text, style, {line, 0, TextWrap::WordWrap});
    EXPECT_EQ(testing::shown_lines(testing::line_texts(layout, decode_utf8(c.text))), c.lines) << c.text;
  }
  // The narrowest a text can be: its longest word, and of a path only its widest character.
  const TextMeasure m = shaper.measure("Folder C:\\Tools\\VeryLongFolderName\\Quolix", style);
  EXPECT_FLOAT_EQ(m.min_width, width("Folder"));
  EXPECT_FLOAT_EQ(shaper.measure("VeryLongFolderName", style).min_width, width("VeryLongFolderName"));
}

TEST_F(Text, ElidesWithAnEllipsisAndAligns) {
  TextStyle style{{}, 13};
  FontCollection::Choice dots = fonts.choose({}, U'…');
  TextBox box{width("Quolix Ram"), 0, TextWrap::NoWrap, TextOverflow::Elide};
  TextLayout layout = shaper.layout("Quolix RamDisk Setup", style, box);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].glyphs.back().glyph, dots.glyph);
  EXPECT_LE(layout.lines[0].width, box.width + 0.01f);
  // A text that fits is not touched.
  EXPECT_NE(shaper.layout("Quolix", style, box).lines[0].glyphs.back().glyph, dots.glyph);
  // Wrapped text cut at the box's height: the last line that fits ends in the ellipsis.
  float line = shaper.line_height(style);
  TextLayout cut = shaper.layout("one two three four five six", style,
                                 {width("one two"), line * 2, TextWrap::WordWrap, TextOverflow::Elide});
  ASSERT_EQ(cut.lines.size(), 2u);
  EXPECT_EQ(cut.lines[1].glyphs.back().glyph, dots.glyph);

  TextBox right{200,
                40,
                TextWrap::NoWrap,
                TextOverflow::Clip,
                TextHorizontalAlignment::Right,
                TextVerticalAlignment::Center};
  TextLayout aligned = shaper.layout("Done", style, right);
  EXPECT_NEAR(aligned.lines[0].x + aligned.lines[0].width, 200, 0.01f);
  right.vertical = TextVerticalAlignment::Top;
  TextLayout top = shaper.layout("Done", style, right);
  EXPECT_NEAR(aligned.lines[0].baseline - top.lines[0].baseline, (40 - line) / 2, 0.01f);
}

TEST_F(Text, ConstraintsOfAWrappingText) {
  TextStyle style{{}, 13};
  const char* text = "Quolix RamDisk is installed";
  LayoutConstraints h = text_constraints(shaper, text, style, Orientation::Horizontal, 0, TextWrap::WordWrap);
  EXPECT_FLOAT_EQ(h.min,
                  std::ceil(std::max({width("Quolix"), width("RamDisk"), width("is"), width("installed")})));
  EXPECT_FLOAT_EQ(h.preferred, std::ceil(width(text)));
  LayoutConstraints v = text_constraints(shaper, text, style, Orientation::Vertical, width("Quolix RamDisk"),
                                         TextWrap::WordWrap);
  EXPECT_FLOAT_EQ(v.min, std::ceil(2 * shaper.line_height(style)));
}

// A family is found inside its file by the names of its faces: in a collection the face that
// gives it, each at the weight it has; in a variable font each named instance's family.
TEST(Fonts, AFamilyIsFoundByTheNamesOfItsFaces) {
  const std::string folder = ::testing::TempDir();
  const Bytes regular = testing::read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const Bytes bold = testing::read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_FALSE(regular.empty());
  testing::write_bytes(folder + "/pair.ttc",
                       testing::collection({testing::renamed(bold, {{1, "Quolix Sans"}}),
                                            testing::renamed(regular, {{1, "Quolix Sans UI"}}),
                                            testing::renamed(bold, {{1, "Quolix Sans UI"}})}));
  testing::write_bytes(
      folder + "/variable.ttf",
      testing::renamed(regular, {{1, "Quolix Variable"}, {256, "Text"}, {257, "Display Semibold"}},
                       {256, 257}));
  FontCollection fonts;
  EXPECT_EQ(fonts.add_family("Quolix Sans UI", folder + "/pair.ttc"), 2);
  ASSERT_TRUE(fonts.has_family("Quolix Sans UI"));
  EXPECT_EQ(fonts.primary({"Quolix Sans UI", 400})->index(), 1);
  EXPECT_EQ(fonts.primary({"Quolix Sans UI", 700})->index(), 2);        // DejaVu Sans Bold's weight, 700
  EXPECT_EQ(fonts.add_family("quolix sans", folder + "/pair.ttc"), 1);  // letter case aside
  EXPECT_EQ(fonts.add_family("Quolix", folder + "/pair.ttc"), 0);
  EXPECT_EQ(fonts.add_family("Quolix Sans UI", folder + "/none.ttc"), 0);
  for (const char* family :
       {"Quolix Variable Text", "Quolix Variable Display", "Quolix Variable Display Semibold"}) {
    EXPECT_EQ(fonts.add_family(family, folder + "/variable.ttf"), 1) << family;
  }
  EXPECT_EQ(fonts.add_family("Quolix Variable Small", folder + "/variable.ttf"), 0);
  // A real collection: Noto Sans CJK's faces, JP, KR, SC and TC.
  const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  EXPECT_EQ(fonts.add_family("Noto Sans CJK TC", cjk), 1);
  EXPECT_EQ(fonts.primary({"Noto Sans CJK TC", 400})->index(), 3);
}

// Japanese, Korean and Chinese text take the fallback faces of their own forms first: the
// faces of Noto Sans CJK's collection by language, the first for any other language.
TEST(Fonts, TheFallbacksOfTheTextsLanguageComeFirst) {
  FontCollection fonts;
  ASSERT_TRUE(fonts.add_face("DejaVu Sans", 400, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  const std::string cjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  int index = 0;
  for (const char* language : {"ja", "ko", "zh_CN", "zh_TW"})
    ASSERT_TRUE(fonts.add_fallback(cjk, index++, 400, language));
  TextShaper shaper(fonts);
  struct Case {
    const char* language;
    const char* face;
  };
  const Case cases[] = {{"", "Noto Sans CJK JP"},      {"de", "Noto Sans CJK JP"},
                        {"ja", "Noto Sans CJK JP"},    {"ko", "Noto Sans CJK KR"},
                        {"zh_CN", "Noto Sans CJK SC"}, {"zh_TW", "Noto Sans CJK TC"}};
  std::map<std::string, const FontFace*> drawn_from;
  for (const Case& c : cases) {
    fonts.set_language(c.language);
    const TextLayout layout = shaper.layout("直", {{}, 13}, {});
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(layout.lines[0].glyphs.size(), 1u);
    const FontFace* face = layout.lines[0].glyphs[0].face;
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->has_family(c.face)) << c.language;
    drawn_from[c.language] = face;
  }
  EXPECT_NE(drawn_from["ja"], drawn_from["zh_TW"]);
  // A change of language is a change of the faces: measures read it.
  const int before = fonts.changes();
  fonts.set_language("ja");
  EXPECT_GT(fonts.changes(), before);
}

TEST(Fonts, MissingFilesAreReportedNotFatal) {
  FontCollection fonts;
  EXPECT_FALSE(fonts.add_face("X", 400, "/nonexistent/font.ttf"));
  EXPECT_FALSE(FontFace::load("/nonexistent/font.ttf").has_value());
  EXPECT_FALSE(FontFace::from_bytes({1, 2, 3}, 0, "junk").has_value());
  TextShaper shaper(fonts);
  EXPECT_EQ(shaper.measure("abc", {}).preferred_width, 0);  // no face: nothing, no crash
}

}  // namespace
}  // namespace qv::toolkit

#include "common/languages.h"

namespace qv::toolkit {
namespace {

TEST(Fonts, TheSystemFontsCoverEveryInterfaceLanguage) {
  FontCollection& fonts = default_fonts();
  ASSERT_FALSE(fonts.empty());
  std::vector<std::string> samples;
  for (const Language& language : LANGUAGES) samples.emplace_back(language.native_name);
  // Letters of the translations beyond the names: Polish, Turkish, Ukrainian, Belarusian,
  // Korean and both Chinese scripts, and the typographic marks.
  samples.insert(samples.end(), {"Zażółć gęślą jaźń", "İşlem ğüçö", "Ґанок їжак є", "ўсё ё",
                                 "설치가 완료되었습니다", "安装完成", "安裝完成", "“Quolix” – ‘RamDisk’ …"});
  for (const std::string& sample : samples) {
    for (char32_t c : decode_utf8(sample)) {
      if (c == U' ') continue;
      for (int weight : {400, 600}) {
        FontCollection::Choice choice = fonts.choose({"", weight}, c);
        ASSERT_NE(choice.face, nullptr) << sample;
        EXPECT_NE(choice.glyph, 0) << sample << " U+" << std::hex << static_cast<std::uint32_t>(c);
      }
    }
  }
}

}  // namespace
}  // namespace qv::toolkit
