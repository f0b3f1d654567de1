// The families of the language table, found in a Fonts folder made of Debian's fonts under the
// names the Windows files give their faces.
#include "setup/window/window_fonts.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "tests/toolkit/font_files.h"

namespace qv {
namespace {

namespace fonts_for_test = toolkit::testing;

TEST(WindowFonts, EachFamilyComesFromTheFacesThatNameIt) {
  const std::string folder = ::testing::TempDir() + "window-fonts";
  std::filesystem::create_directories(folder);
  const auto regular = fonts_for_test::read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const auto bold = fonts_for_test::read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_FALSE(regular.empty());
  auto write = [&](const char* name, const fonts_for_test::Bytes& bytes) {
    fonts_for_test::write_bytes(folder + "/" + name, bytes);
  };
  // Yu Gothic's file holds its Medium face first, its UI face second.
  write("YuGothM.ttc", fonts_for_test::collection({fonts_for_test::renamed(bold, {{1, "Yu Gothic Medium"}}),
                                                   fonts_for_test::renamed(regular, {{1, "Yu Gothic UI"}})}));
  // A file of the table whose faces give another family than the table's.
  write("msyh.ttc", fonts_for_test::collection({fonts_for_test::renamed(regular, {{1, "Microsoft YaHei"}})}));
  // A variable font with named instances, and Segoe UI's static heavier faces.
  write("SegUIVar.ttf",
        fonts_for_test::renamed(
            regular, {{1, "Segoe UI Variable"}, {256, "Small"}, {257, "Text"}, {258, "Display Bold"}},
            {256, 257, 258}));
  write("seguisb.ttf", bold);
  write("segoeuib.ttf", bold);

  toolkit::FontCollection fonts;
  EXPECT_EQ(add_language_fonts(fonts, folder), 7);
  ASSERT_TRUE(fonts.has_family("Yu Gothic UI"));
  EXPECT_EQ(fonts.primary({"Yu Gothic UI", 400})->index(), 1);
  EXPECT_FALSE(fonts.has_family("Microsoft YaHei UI"));
  EXPECT_FALSE(fonts.has_family("Malgun Gothic"));  // no file
  for (const char* family : {"Segoe UI Variable Text", "Segoe UI Variable Display"}) {
    SCOPED_TRACE(family);
    ASSERT_TRUE(fonts.has_family(family));
    const toolkit::FontFace* text = fonts.primary({family, 400});
    EXPECT_NE(text->name().find("SegUIVar.ttf"), std::string::npos);
    EXPECT_NE(fonts.primary({family, 600}), text);
    EXPECT_NE(fonts.primary({family, 700}), text);
  }
}

}  // namespace
}  // namespace qv
