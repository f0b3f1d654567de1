#pragma once
// Fonts from font files (TrueType and collections) through stb_truetype, families with one
// file per weight, a fallback chain for characters the family lacks, and a glyph cache.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "common/error.h"
#include "toolkit/property.h"

namespace qv::toolkit {

// The bytes of a font file, shared by the faces of a collection.
using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;

class FontFace {
 public:
  // Loads face `index` of a font file or collection.
  static Result<std::shared_ptr<FontFace>> load(const std::string& path, int index = 0);
  static Result<std::shared_ptr<FontFace>> from_bytes(std::vector<unsigned char> bytes, int index,
                                                      std::string name);
  static Result<std::shared_ptr<FontFace>> from_shared(FontBytes bytes, int index, std::string name);
  // How many faces a file holds (a collection several, a font file 1; 0: not a font).
  static int face_count(const std::vector<unsigned char>& bytes);
  ~FontFace();

  int glyph_index(char32_t codepoint) const;
  // Design units to pixels for a font size (the em size) in pixels.
  float scale_for_size(float size) const;
  float ascent() const { return static_cast<float>(ascent_); }    // design units
  float descent() const { return static_cast<float>(descent_); }  // negative, design units
  float line_gap() const { return static_cast<float>(line_gap_); }
  float advance(int glyph) const;  // design units
  float kerning(int left, int right) const;
  const std::string& name() const { return name_; }
  int index() const { return index_; }
  // The weight its OS/2 table gives (400 without one).
  int weight() const { return weight_; }
  // The family names its name table gives: the family, the typographic and the WWS family, and
  // of a variable font each named instance's family ("Segoe UI Variable" with its instance
  // "Display Semibold" names "Segoe UI Variable Display Semibold" and "Segoe UI Variable
  // Display"). Only a variable font's default instance is drawn.
  std::vector<std::string> family_names() const;
  // Whether one of them is `family`, letter case aside.
  bool has_family(std::string_view family) const;

  struct Bitmap {
    int width = 0, height = 0, left = 0, top = 0;  // top-left offset from the pen at the baseline
    std::vector<std::uint8_t> coverage;
  };
  Bitmap render(int glyph, float size, float subpixel_x) const;

 private:
  FontFace() = default;
  struct Info;
  std::unique_ptr<Info> info_;
  FontBytes bytes_;
  std::string name_;
  int index_ = 0;
  int weight_ = 400;
  int ascent_ = 0, descent_ = 0, line_gap_ = 0;
};

struct FontRequest {
  std::string family;  // empty: the default family
  int weight = 400;
};

// The faces that serve one text: the family's face of the nearest weight, then the fallbacks.
class FontCollection {
 public:
  // Adds a face of a family; answers false when the file cannot be read.
  bool add_face(const std::string& family, int weight, const std::string& path, int index = 0);
  void add_face(const std::string& family, int weight, std::shared_ptr<FontFace> face);
  // Adds each face of a font file or collection whose names give the family, at the weight it
  // has; answers how many.
  int add_family(const std::string& family, const std::string& path);
  bool has_family(std::string_view family) const;
  // Faces tried for characters the family has no glyph for: those of the current language
  // first (the faces of a Japanese, Korean or Chinese font differ in their ideographs' forms),
  // then the others in the order they were added, each group nearest the weight first. A
  // fallback file is read only when a text first needs it; answers false when the file is not
  // there.
  bool add_fallback(const std::string& path, int index = 0, int weight = 400, std::string language = {});
  // The language the texts are in: a code such as "ja", "ko", "zh_CN" or "zh_TW".
  void set_language(std::string language);
  const std::string& language() const { return language_; }
  // The family that a family which is not there (and the empty one) stands for; one that is not
  // there itself gives the first family added.
  void set_default_family(std::string family);
  const std::string& default_family() const { return default_family_; }
  bool empty() const { return families_.empty() && fallbacks_.empty(); }
  // Counts the changes of the faces a text gets; measures and layouts read it, so that they are
  // made again after a change.
  int changes() const { return changes_.get(); }

  // The face for a character; null when no face has it (then the primary face's missing glyph
  // is drawn).
  struct Choice {
    FontFace* face = nullptr;
    int glyph = 0;
  };
  Choice choose(const FontRequest& request, char32_t codepoint);
  FontFace* primary(const FontRequest& request);

  // Debian's fonts (host), or the fonts of the Windows folder's Fonts folder, Noto and DejaVu
  // there too when installed; answers whether any face was found.
  bool add_system_fonts();

  // The coverage of a glyph at a pixel size and a quarter-pixel phase, cached.
  const FontFace::Bitmap& glyph_bitmap(FontFace* face, int glyph, float size, float subpixel_x);

 private:
  struct Weighted {
    int weight;
    std::shared_ptr<FontFace> face;
  };
  std::map<std::string, std::vector<Weighted>, std::less<>> families_;
  struct Fallback {
    int weight;
    std::string path;
    int index;
    std::string language;
    std::shared_ptr<FontFace> face;
    bool tried = false;
  };
  FontFace* fallback_face(Fallback& fallback);
  // The fallbacks in the order they are tried for a weight.
  std::vector<Fallback*> fallback_order(int weight);
  // A file's bytes, read once while any face of it lives.
  FontBytes file_bytes(const std::string& path);
  void changed();
  std::vector<Fallback> fallbacks_;
  std::string default_family_, first_family_;
  std::string language_;
  Property<int> changes_{0};
  std::map<std::string, std::weak_ptr<const std::vector<unsigned char>>, std::less<>> files_;
  std::map<std::tuple<FontFace*, int, int, int>, FontFace::Bitmap> glyph_cache_;
  std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> loaded_;
  std::map<std::tuple<std::string, int, char32_t>, Choice> choice_cache_;
};

// The collection that texts use when a window sets none: loaded once per thread with
// add_system_fonts.
FontCollection& default_fonts();

}  // namespace qv::toolkit
