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

namespace qv::toolkit {

class FontFace {
 public:
  // Loads face `index` of a font file or collection.
  static Result<std::shared_ptr<FontFace>> load(const std::string& path, int index = 0);
  static Result<std::shared_ptr<FontFace>> from_bytes(std::vector<unsigned char> bytes, int index,
                                                      std::string name);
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

  struct Bitmap {
    int width = 0, height = 0, left = 0, top = 0;  // top-left offset from the pen at the baseline
    std::vector<std::uint8_t> coverage;
  };
  Bitmap render(int glyph, float size, float subpixel_x) const;

 private:
  FontFace() = default;
  struct Info;
  std::unique_ptr<Info> info_;
  std::vector<unsigned char> bytes_;
  std::string name_;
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
  // Faces tried, in order, for characters the family has no glyph for. A fallback file is read
  // only when a text first needs it; answers false when the file is not there.
  bool add_fallback(const std::string& path, int index = 0, int weight = 400);
  void set_default_family(std::string family) { default_family_ = std::move(family); }
  const std::string& default_family() const { return default_family_; }
  bool empty() const { return families_.empty() && fallbacks_.empty(); }

  // The face for a character; null when no face has it (then the primary face's missing glyph
  // is drawn).
  struct Choice {
    FontFace* face = nullptr;
    int glyph = 0;
  };
  Choice choose(const FontRequest& request, char32_t codepoint);
  FontFace* primary(const FontRequest& request);

  // Debian's fonts (host) or the Windows Fonts folder first, then Debian's fonts seen through
  // Wine's Z: drive; answers whether any face was found.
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
    std::shared_ptr<FontFace> face;
    bool tried = false;
  };
  FontFace* fallback_face(Fallback& fallback);
  std::vector<Fallback> fallbacks_;
  std::string default_family_;
  std::map<std::tuple<FontFace*, int, int, int>, FontFace::Bitmap> glyph_cache_;
  std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> loaded_;
  std::map<std::tuple<std::string, int, char32_t>, Choice> choice_cache_;
};

// The collection that texts use when a window sets none: loaded once per thread with
// add_system_fonts.
FontCollection& default_fonts();

}  // namespace qv::toolkit
