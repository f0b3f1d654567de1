/*
 * Loads fonts, picks a face for each character and renders glyphs through stb_truetype. A FontFace
 * is one font of a file and shares ownership of the file's bytes, because the library reads from
 * them for as long as the face is used. FontCollection keeps the families and a list of fallbacks
 * loaded on first need. choose() asks the primary face, then the fallbacks by language and weight,
 * and remembers the answer until changed() clears it. Rendered bitmaps are cached apart from that,
 * by face, glyph, size and phase, and nothing here takes a lock.
 */
#include "toolkit/font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>
#endif

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "common/file_bytes.h"
#include "common/fill.h"

namespace qv::toolkit {

struct FontFace::Info {
  stbtt_fontinfo font;
};

// Defined here, where Info is complete, since destroying the unique_ptr to it needs the full type.
FontFace::~FontFace() = default;

Result<std::shared_ptr<FontFace>> FontFace::load(const std::string& path, int index) {
  std::optional<std::vector<unsigned char>> bytes = read_file_bytes(path);
  if (!bytes) return fail(fill("cannot open the font file {}", path));
  return from_bytes(std::move(*bytes), index, path);
}

Result<std::shared_ptr<FontFace>> FontFace::from_bytes(std::vector<unsigned char> bytes, int index,
                                                       std::string name) {
  return from_shared(std::make_shared<const std::vector<unsigned char>>(std::move(bytes)), index,
                     std::move(name));
}

namespace {

// Big-endian reads that stay inside the file: 0 past its end.
std::uint32_t read_be(const std::vector<unsigned char>& b, std::size_t at, int size) {
  if (at + static_cast<std::size_t>(size) > b.size()) return 0;
  std::uint32_t v = 0;
  // The first byte is the highest: 0x01 0x02 gives 258.
  for (int i = 0; i < size; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}
std::uint16_t u16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<std::uint16_t>(read_be(b, at, 2));
}
std::uint32_t u32(const std::vector<unsigned char>& b, std::size_t at) { return read_be(b, at, 4); }

// The offset and length of a table of the font that starts at `font`; none when it has none.
std::optional<std::pair<std::size_t, std::size_t>> find_table(const std::vector<unsigned char>& b,
                                                              std::size_t font, std::string_view tag) {
  const std::uint16_t count = u16(b, font + 4);
  for (std::uint16_t i = 0; i < count; ++i) {
    // Table records of 16 bytes follow a 12-byte header, so the third one starts at font + 44.
    const std::size_t record = font + 12 + 16 * static_cast<std::size_t>(i);
    if (record + 16 > b.size()) return std::nullopt;
    if (std::string_view(reinterpret_cast<const char*>(&b[record]), 4) != tag) continue;
    // Offsets count from the start of the file and not from the font, which matters in a
    // collection with several fonts.
    const std::size_t offset = u32(b, record + 8), length = u32(b, record + 12);
    // The length is compared with what remains after the offset, so no sum can overflow.
    if (offset > b.size() || length > b.size() - offset) return std::nullopt;
    return std::pair{offset, length};
  }
  return std::nullopt;
}

// The strings of the name table with a name id, in UTF-8: the Unicode and Windows ones (UTF-16)
// and the Macintosh Roman ones (their ASCII letters).
std::vector<std::string> names_with_id(const std::vector<unsigned char>& b, std::size_t font,
                                       std::uint16_t id) {
  std::vector<std::string> out;
  const auto table = find_table(b, font, "name");
  if (!table) return out;
  const std::size_t at = table->first, end = table->first + table->second;
  const std::uint16_t count = u16(b, at + 2);
  // String offsets in the records count from this storage area, which is itself given relative to
  // the table.
  const std::size_t strings = at + u16(b, at + 4);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t record = at + 6 + 12 * static_cast<std::size_t>(i);
    // A record beyond the table ends the search, while a string beyond the file skips only its own
    // record.
    if (record + 12 > end) break;
    const std::uint16_t platform = u16(b, record), encoding = u16(b, record + 2);
    if (u16(b, record + 6) != id) continue;
    const std::size_t length = u16(b, record + 8), offset = strings + u16(b, record + 10);
    if (offset + length > b.size()) continue;
    std::string text;
    if (platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10))) {
      std::u16string units;
      // Two bytes make one UTF-16 unit; an odd byte at the end is ignored.
      for (std::size_t k = 0; k + 1 < length; k += 2) units += static_cast<char16_t>(u16(b, offset + k));
      text = utf16_to_utf8_lossy(units);
    } else if (platform == 1 && encoding == 0) {
      for (std::size_t k = 0; k < length; ++k)
        if (b[offset + k] < 0x80) text += static_cast<char>(b[offset + k]);
    } else {
      continue;
    }
    // Fonts often store one name for several platforms and languages, so repeats are dropped and
    // the first keeps its place.
    if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  }
  return out;
}

// Ignores case for A to Z only; bytes of other letters in the UTF-8 text have to match exactly.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// A named instance's name without the weight words at its end: "Display Semibold" is of the
// family's "Display" part.
std::string without_weight(std::string name) {
  static constexpr std::string_view WEIGHTS[] = {
      "Thin",     "ExtraLight", "Light",    "Semilight", "SemiLight", "Regular", "Medium",
      "Semibold", "SemiBold",   "DemiBold", "Bold",      "ExtraBold", "Black",   "Heavy"};
  // Repeats until no word comes off: "Display Bold Black" loses "Black", then "Bold". The space is
  // required, so "Bold" alone keeps its name and "SemiBold" is not cut in half.
  for (bool cut = true; cut;) {
    cut = false;
    for (std::string_view w : WEIGHTS) {
      if (name.size() > w.size() && name.ends_with(w) && name[name.size() - w.size() - 1] == ' ') {
        name.resize(name.size() - w.size() - 1);
        cut = true;
      }
    }
  }
  return name;
}

}  // namespace

Result<std::shared_ptr<FontFace>> FontFace::from_shared(FontBytes bytes, int index, std::string name) {
  std::shared_ptr<FontFace> face(new FontFace());
  // The face takes the bytes before the font is set up, because stb_truetype keeps a pointer into
  // them.
  face->bytes_ = std::move(bytes);
  face->name_ = std::move(name);
  face->index_ = index;
  face->info_ = std::make_unique<Info>();
  const std::vector<unsigned char>& b = *face->bytes_;
  // The library is not told the length, so data too short for a font header is turned away first.
  if (b.size() < 12) return fail(fill("{} is not a font file", face->name_));
  // Negative when the file has no font of that index or is of no known kind. A plain font file has
  // only index 0.
  int offset = stbtt_GetFontOffsetForIndex(b.data(), index);
  if (offset < 0 || static_cast<std::size_t>(offset) >= b.size() ||
      !stbtt_InitFont(&face->info_->font, b.data(), offset))
    return fail(fill("{} holds no font {}", face->name_, index));
  // These are in font units and need scale_for_size before they mean pixels.
  stbtt_GetFontVMetrics(&face->info_->font, &face->ascent_, &face->descent_, &face->line_gap_);
  // The weight class sits at bytes 4 and 5, hence the minimum length of 6. Without the table, or
  // with a weight of 0, the face keeps its default weight.
  if (const auto os2 = find_table(b, static_cast<std::size_t>(offset), "OS/2"); os2 && os2->second >= 6) {
    const int weight = u16(b, os2->first + 4);
    if (weight > 0) face->weight_ = weight;
  }
  return face;
}

int FontFace::face_count(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 12) return 0;
  return std::max(0, stbtt_GetNumberOfFonts(bytes.data()));
}

std::vector<std::string> FontFace::family_names() const {
  const std::vector<unsigned char>& b = *bytes_;
  // The start of this font within the file, so that a face from a collection reads its own name
  // table.
  const auto font = static_cast<std::size_t>(info_->font.fontstart);
  std::vector<std::string> out;
  auto add = [&](const std::string& name) {
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  // A font can go by more than one family name, so all of these ids count as names for it.
  for (std::uint16_t id : {1, 16, 21})
    for (const std::string& name : names_with_id(b, font, id)) add(name);
  // A variable font's named instances: the typographic family (else the family) and each
  // instance's name.
  if (const auto fvar = find_table(b, font, "fvar")) {
    std::vector<std::string> families = names_with_id(b, font, 16);
    if (families.empty()) families = names_with_id(b, font, 1);
    const std::size_t at = fvar->first;
    const std::size_t axes = at + u16(b, at + 4), axis_count = u16(b, at + 8), axis_size = u16(b, at + 10);
    const std::size_t instance_count = u16(b, at + 12), instance_size = u16(b, at + 14);
    for (std::size_t i = 0; i < instance_count; ++i) {
      // The instances follow the axis records. With axes starting at 16, two axes of 20 bytes and
      // instances of 12, the second instance is at 16 + 40 + 12 = 68.
      const std::size_t instance = axes + axis_count * axis_size + i * instance_size;
      // An instance has to hold at least its name id and flags and to lie inside the table;
      // otherwise the rest is not read.
      if (instance_size < 4 || instance + instance_size > fvar->first + fvar->second) break;
      for (const std::string& part : names_with_id(b, font, u16(b, instance))) {
        for (const std::string& family : families) {
          // Family "Sans" with the instance "Display Semibold" answers to both "Sans Display
          // Semibold" and "Sans Display".
          add(family + " " + part);
          add(family + " " + without_weight(part));
        }
      }
    }
  }
  return out;
}

bool FontFace::has_family(std::string_view family) const {
  for (const std::string& name : family_names())
    if (same_letters(name, family)) return true;
  return false;
}

int FontFace::glyph_index(char32_t codepoint) const {
  // Gives 0 when the font lacks the character, which choose() takes as a reason to go on to the
  // next face.
  return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint));
}

float FontFace::scale_for_size(float size) const {
  // The size is that of the em square: 16 pixels with 2048 units to the em give 1/128 pixel per
  // unit.
  return stbtt_ScaleForMappingEmToPixels(&info_->font, size);
}

// In font units, like kerning(); callers multiply by the scale for their size.
float FontFace::advance(int glyph) const {
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&info_->font, glyph, &advance, &bearing);
  return static_cast<float>(advance);
}

float FontFace::kerning(int left, int right) const {
  return static_cast<float>(stbtt_GetGlyphKernAdvance(&info_->font, left, right));
}

FontFace::Bitmap FontFace::render(int glyph, float size, float subpixel_x) const {
  Bitmap bitmap;
  float scale = scale_for_size(size);
  int x0, y0, x1, y1;
  // The box is asked for with the same scale and shift as the drawing below, so the glyph fits it.
  // left and top are relative to the pen position on the baseline with y pointing down, so top is
  // negative for ink above it.
  stbtt_GetGlyphBitmapBoxSubpixel(&info_->font, glyph, scale, scale, subpixel_x, 0, &x0, &y0, &x1, &y1);
  bitmap.width = std::max(0, x1 - x0);
  bitmap.height = std::max(0, y1 - y0);
  bitmap.left = x0;
  bitmap.top = y0;
  // A glyph without ink, such as a space, comes back with its position but no coverage.
  if (bitmap.width == 0 || bitmap.height == 0) return bitmap;
  bitmap.coverage.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height, 0);
  stbtt_MakeGlyphBitmapSubpixel(&info_->font, bitmap.coverage.data(), bitmap.width, bitmap.height,
                                bitmap.width, scale, scale, subpixel_x, 0, glyph);
  return bitmap;
}

FontBytes FontCollection::file_bytes(const std::string& path) {
  // The cache does not keep a file alive: faces in use share one copy, and once the last is gone
  // the file is read again. A failed read is not remembered.
  if (auto it = files_.find(path); it != files_.end())
    if (FontBytes bytes = it->second.lock()) return bytes;
  std::optional<std::vector<unsigned char>> read = read_file_bytes(path);
  if (!read) return nullptr;
  auto bytes = std::make_shared<const std::vector<unsigned char>>(std::move(*read));
  files_[path] = bytes;
  return bytes;
}

void FontCollection::changed() {
  // Cleared before the counter moves, so that whoever answers to the counter cannot get an
  // outdated choice. Bitmaps depend on the face alone and stay.
  choice_cache_.clear();
  changes_.set(changes_.get_untracked() + 1);
}

bool FontCollection::add_face(const std::string& family, int weight, const std::string& path, int index) {
  // A face is loaded once for each path and index; adding it under another family or weight reuses
  // the object and its cached bitmaps.
  auto key = std::make_pair(path, index);
  auto it = loaded_.find(key);
  std::shared_ptr<FontFace> face;
  if (it != loaded_.end()) {
    face = it->second;
  } else {
    FontBytes bytes = file_bytes(path);
    if (!bytes) return false;
    auto loaded = FontFace::from_shared(std::move(bytes), index, path);
    if (!loaded) return false;
    face = *loaded;
    loaded_[key] = face;
  }
  add_face(family, weight, face);
  return true;
}

void FontCollection::add_face(const std::string& family, int weight, std::shared_ptr<FontFace> face) {
  families_[family].push_back({weight, std::move(face)});
  // Stays the first family ever added, which set_default_family returns to when asked for an
  // unknown one.
  if (first_family_.empty()) first_family_ = family;
  if (default_family_.empty()) default_family_ = family;
  changed();
}

// Adds every font in the file that answers to the family name, each with the weight it states
// itself, and returns how many. The faces share one copy of the bytes; a missing or unreadable
// file gives 0.
int FontCollection::add_family(const std::string& family, const std::string& path) {
  if (!is_regular_file(path)) return 0;
  FontBytes bytes = file_bytes(path);
  if (!bytes) return 0;
  int added = 0;
  for (int i = 0, n = FontFace::face_count(*bytes); i < n; ++i) {
    auto face = FontFace::from_shared(bytes, i, path);
    if (!face || !(*face)->has_family(family)) continue;
    loaded_[{path, i}] = *face;
    add_face(family, (*face)->weight(), *face);
    ++added;
  }
  return added;
}

bool FontCollection::has_family(std::string_view family) const {
  auto it = families_.find(family);
  return it != families_.end() && !it->second.empty();
}

void FontCollection::set_default_family(std::string family) {
  if (!has_family(family)) family = first_family_;
  if (family == default_family_) return;
  default_family_ = std::move(family);
  changed();
}

// Checks only that the file exists. It is read when a character first needs it, so success here
// does not mean that the font can be loaded.
bool FontCollection::add_fallback(const std::string& path, int index, int weight, std::string language) {
  if (!is_regular_file(path)) return false;
  fallbacks_.push_back({weight, path, index, std::move(language), nullptr, false});
  changed();
  return true;
}

void FontCollection::set_language(std::string language) {
  if (language == language_) return;
  language_ = std::move(language);
  changed();
}

FontFace* FontCollection::fallback_face(Fallback& fallback) {
  if (!fallback.tried) {
    // Set before loading, so that a broken file is tried once and not again for every character.
    fallback.tried = true;
    if (FontBytes bytes = file_bytes(fallback.path))
      if (auto loaded = FontFace::from_shared(std::move(bytes), fallback.index, fallback.path))
        fallback.face = *loaded;
  }
  return fallback.face.get();
}

std::vector<FontCollection::Fallback*> FontCollection::fallback_order(int weight) {
  std::vector<Fallback*> order;
  // These pointers lead into fallbacks_ and hold only until an entry is added.
  for (Fallback& f : fallbacks_) order.push_back(&f);
  auto other_language = [this](const Fallback* f) { return f->language.empty() || f->language != language_; };
  // Fonts for the current language come first, then the nearest weight; the stable sort keeps the
  // order of adding among equals. For "ja" at 600, a Japanese 700 precedes a Japanese 400, and
  // both precede a Korean 600.
  std::stable_sort(order.begin(), order.end(), [&](const Fallback* a, const Fallback* b) {
    if (other_language(a) != other_language(b)) return !other_language(a);
    return std::abs(a->weight - weight) < std::abs(b->weight - weight);
  });
  return order;
}

namespace {
template <class List>
auto* nearest(List& faces, int weight) {
  decltype(&faces[0]) best = nullptr;
  for (auto& f : faces) {
    if (!best) {
      best = &f;
      continue;
    }
    int d = std::abs(f.weight - weight), bd = std::abs(best->weight - weight);
    // A tie goes to the lighter face: a request for 500 with 400 and 600 present gets 400. An
    // empty list gives null.
    if (d < bd || (d == bd && f.weight < best->weight)) best = &f;
  }
  return best;
}
}  // namespace

FontFace* FontCollection::primary(const FontRequest& request) {
  // An empty or unknown family name leads to the default family. With no family at all, the first
  // fallback that loads serves as primary.
  auto it = families_.find(request.family.empty() ? default_family_ : request.family);
  if (it == families_.end()) it = families_.find(default_family_);
  if (it != families_.end() && !it->second.empty()) return nearest(it->second, request.weight)->face.get();
  for (Fallback* f : fallback_order(request.weight))
    if (FontFace* face = fallback_face(*f)) return face;
  return nullptr;
}

FontCollection::Choice FontCollection::choose(const FontRequest& request, char32_t codepoint) {
  auto key = std::make_tuple(request.family, request.weight, codepoint);
  if (auto it = choice_cache_.find(key); it != choice_cache_.end()) return it->second;
  Choice choice;
  FontFace* first = primary(request);
  if (first) {
    if (int g = first->glyph_index(codepoint)) choice = {first, g};
  }
  if (!choice.face) {
    for (Fallback* f : fallback_order(request.weight)) {
      FontFace* face = fallback_face(*f);
      if (!face) continue;
      if (int g = face->glyph_index(codepoint)) {
        choice = {face, g};
        break;
      }
    }
  }
  // No font has the character: glyph 0 of the primary face, the missing-glyph shape, stands for
  // it. The face is null when no font could be loaded. This outcome is cached too.
  if (!choice.face) choice = {first, 0};
  choice_cache_[key] = choice;
  return choice;
}

const FontFace::Bitmap& FontCollection::glyph_bitmap(FontFace* face, int glyph, float size,
                                                     float subpixel_x) {
  // Size and shift snap to quarter pixels to limit the number of bitmaps: 13.1 becomes 13.0 and a
  // shift of 0.6 becomes 0.5. Rendering uses the snapped values, so the result does not depend on
  // which request came first.
  int size_key = static_cast<int>(std::lround(size * 4));
  int phase = std::clamp(static_cast<int>(subpixel_x * 4), 0, 3);
  auto key = std::make_tuple(face, glyph, size_key, phase);
  auto it = glyph_cache_.find(key);
  if (it != glyph_cache_.end()) return it->second;
  return glyph_cache_.emplace(key, face->render(glyph, size_key / 4.0f, phase / 4.0f)).first->second;
}

#ifdef _WIN32
namespace {

std::string windows_fonts_folder() {
  wchar_t folder[MAX_PATH + 1] = {};
  // Returns 0 on failure and the needed size when the buffer is too small; both cases take the
  // fixed path instead.
  const UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
  std::string windows =
      length > 0 && length <= MAX_PATH
          ? utf16_to_utf8_lossy(std::u16string_view(reinterpret_cast<const char16_t*>(folder), length))
          : std::string("C:\\Windows");
  if (!windows.empty() && windows.back() != '\\') windows += '\\';
  return windows + "Fonts\\";
}

}  // namespace
#endif

// Files that are missing or cannot be loaded are passed over. The result is true if at least one
// face or fallback was added.
bool FontCollection::add_system_fonts() {
  bool any = false;
  auto face = [&](const std::string& family, int weight, const std::string& path, int index = 0) {
    if (add_face(family, weight, path, index)) any = true;
  };
  auto fallback = [&](const std::string& path, int index = 0, int weight = 400, const char* language = "") {
    if (add_fallback(path, index, weight, language)) any = true;
  };
#ifdef _WIN32
  // The Fonts folder of the Windows folder the system names, never one an environment
  // variable names: the elevated setup parses only the fonts an administrator installed.
  const std::string fonts = windows_fonts_folder();
  // Order matters: the first face that loads also sets the default family, so the ones further
  // down take that role only if these are absent.
  face("Segoe UI", 400, fonts + "segoeui.ttf");
  face("Segoe UI", 600, fonts + "seguisb.ttf");
  face("Segoe UI", 700, fonts + "segoeuib.ttf");
  fallback(fonts + "msyh.ttc", 0, 400, "zh_CN");
  fallback(fonts + "msjh.ttc", 0, 400, "zh_TW");
  fallback(fonts + "YuGothM.ttc", 0, 400, "ja");
  fallback(fonts + "meiryo.ttc", 0, 400, "ja");
  fallback(fonts + "malgun.ttf", 0, 400, "ko");
  fallback(fonts + "tahoma.ttf");
  // Noto and DejaVu, where they are installed (as in the test machines' Windows).
  const std::string &noto = fonts, &dejavu = fonts, &noto_cjk = fonts;
#else
  const std::string noto = "/usr/share/fonts/truetype/noto/", dejavu = "/usr/share/fonts/truetype/dejavu/",
                    noto_cjk = "/usr/share/fonts/opentype/noto/";
#endif
  face("Noto Sans", 400, noto + "NotoSans-Regular.ttf");
  face("Noto Sans", 700, noto + "NotoSans-Bold.ttf");
  face("DejaVu Sans", 400, dejavu + "DejaVuSans.ttf");
  face("DejaVu Sans", 700, dejavu + "DejaVuSans-Bold.ttf");
  // Noto Sans CJK's collections hold a face for each language's forms: JP, KR, SC, TC.
  for (const auto& [file, weight] :
       {std::pair{"NotoSansCJK-Regular.ttc", 400}, std::pair{"NotoSansCJK-Bold.ttc", 700}}) {
    // Counts up with the languages below, so their order has to match that of the faces in the
    // collection.
    int index = 0;
    for (const char* language : {"ja", "ko", "zh_CN", "zh_TW"})
      fallback(noto_cjk + file, index++, weight, language);
  }
  // Has no language, so it ranks behind fonts for the current one.
  fallback(dejavu + "DejaVuSans.ttf");
  return any;
}

FontCollection& default_fonts() {
  // Each thread builds its own collection at first use, which spares the caches a lock. It is
  // never deleted, so references to it stay good.
  thread_local FontCollection* fonts = [] {
    auto* f = new FontCollection();
    f->add_system_fonts();
    return f;
  }();
  return *fonts;
}

}  // namespace qv::toolkit
