#include "toolkit/font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "common/file_bytes.h"
#include "common/fill.h"

namespace qv::toolkit {

struct FontFace::Info {
  stbtt_fontinfo font;
};

FontFace::~FontFace() = default;

Result<std::shared_ptr<FontFace>> FontFace::load(const std::string& path, int index) {
  std::optional<std::vector<unsigned char>> bytes = read_file_bytes(path);
  if (!bytes) return fail(fill("cannot open the font file {}", path));
  return from_bytes(std::move(*bytes), index, path);
}

Result<std::shared_ptr<FontFace>> FontFace::from_bytes(std::vector<unsigned char> bytes, int index,
                                                       std::string name) {
  std::shared_ptr<FontFace> face(new FontFace());
  face->bytes_ = std::move(bytes);
  face->name_ = std::move(name);
  face->info_ = std::make_unique<Info>();
  if (face->bytes_.size() < 12) return fail(fill("{} is not a font file", face->name_));
  int offset = stbtt_GetFontOffsetForIndex(face->bytes_.data(), index);
  if (offset < 0 || static_cast<std::size_t>(offset) >= face->bytes_.size() ||
      !stbtt_InitFont(&face->info_->font, face->bytes_.data(), offset))
    return fail(fill("{} holds no font {}", face->name_, index));
  stbtt_GetFontVMetrics(&face->info_->font, &face->ascent_, &face->descent_, &face->line_gap_);
  return face;
}

int FontFace::glyph_index(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint));
}

float FontFace::scale_for_size(float size) const {
  return stbtt_ScaleForMappingEmToPixels(&info_->font, size);
}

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
  stbtt_GetGlyphBitmapBoxSubpixel(&info_->font, glyph, scale, scale, subpixel_x, 0, &x0, &y0, &x1, &y1);
  bitmap.width = std::max(0, x1 - x0);
  bitmap.height = std::max(0, y1 - y0);
  bitmap.left = x0;
  bitmap.top = y0;
  if (bitmap.width == 0 || bitmap.height == 0) return bitmap;
  bitmap.coverage.assign(static_cast<std::size_t>(bitmap.width) * bitmap.height, 0);
  stbtt_MakeGlyphBitmapSubpixel(&info_->font, bitmap.coverage.data(), bitmap.width, bitmap.height,
                                bitmap.width, scale, scale, subpixel_x, 0, glyph);
  return bitmap;
}

bool FontCollection::add_face(const std::string& family, int weight, const std::string& path, int index) {
  auto key = std::make_pair(path, index);
  auto it = loaded_.find(key);
  std::shared_ptr<FontFace> face;
  if (it != loaded_.end()) {
    face = it->second;
  } else {
    auto loaded = FontFace::load(path, index);
    if (!loaded) return false;
    face = *loaded;
    loaded_[key] = face;
  }
  add_face(family, weight, face);
  return true;
}

void FontCollection::add_face(const std::string& family, int weight, std::shared_ptr<FontFace> face) {
  families_[family].push_back({weight, std::move(face)});
  if (default_family_.empty()) default_family_ = family;
  choice_cache_.clear();
}

bool FontCollection::add_fallback(const std::string& path, int index, int weight) {
  if (!is_regular_file(path)) return false;
  fallbacks_.push_back({weight, path, index, nullptr, false});
  choice_cache_.clear();
  return true;
}

FontFace* FontCollection::fallback_face(Fallback& fallback) {
  if (!fallback.tried) {
    fallback.tried = true;
    if (auto loaded = FontFace::load(fallback.path, fallback.index)) fallback.face = *loaded;
  }
  return fallback.face.get();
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
    if (d < bd || (d == bd && f.weight < best->weight)) best = &f;
  }
  return best;
}
}  // namespace

FontFace* FontCollection::primary(const FontRequest& request) {
  auto it = families_.find(request.family.empty() ? default_family_ : request.family);
  if (it == families_.end()) it = families_.find(default_family_);
  if (it != families_.end() && !it->second.empty()) return nearest(it->second, request.weight)->face.get();
  for (Fallback& f : fallbacks_)
    if (FontFace* face = fallback_face(f)) return face;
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
    // The fallbacks: those nearest the weight first.
    std::vector<Fallback*> order;
    for (Fallback& f : fallbacks_) order.push_back(&f);
    std::stable_sort(order.begin(), order.end(), [&](const Fallback* a, const Fallback* b) {
      return std::abs(a->weight - request.weight) < std::abs(b->weight - request.weight);
    });
    for (Fallback* f : order) {
      FontFace* face = fallback_face(*f);
      if (!face) continue;
      if (int g = face->glyph_index(codepoint)) {
        choice = {face, g};
        break;
      }
    }
  }
  if (!choice.face) choice = {first, 0};
  choice_cache_[key] = choice;
  return choice;
}

const FontFace::Bitmap& FontCollection::glyph_bitmap(FontFace* face, int glyph, float size,
                                                     float subpixel_x) {
  int size_key = static_cast<int>(std::lround(size * 4));
  int phase = std::clamp(static_cast<int>(subpixel_x * 4), 0, 3);
  auto key = std::make_tuple(face, glyph, size_key, phase);
  auto it = glyph_cache_.find(key);
  if (it != glyph_cache_.end()) return it->second;
  return glyph_cache_.emplace(key, face->render(glyph, size_key / 4.0f, phase / 4.0f)).first->second;
}

bool FontCollection::add_system_fonts() {
  bool any = false;
  auto face = [&](const std::string& family, int weight, const std::string& path, int index = 0) {
    if (add_face(family, weight, path, index)) any = true;
  };
  auto fallback = [&](const std::string& path, int index = 0, int weight = 400) {
    if (add_fallback(path, index, weight)) any = true;
  };
#ifdef _WIN32
  std::string fonts;
  if (const char* windows = std::getenv("WINDIR"))
    fonts = std::string(windows) + "\\Fonts\\";
  else
    fonts = "C:\\Windows\\Fonts\\";
  face("Segoe UI", 400, fonts + "segoeui.ttf");
  face("Segoe UI", 600, fonts + "seguisb.ttf");
  face("Segoe UI", 700, fonts + "segoeuib.ttf");
  fallback(fonts + "msyh.ttc");
  fallback(fonts + "msjh.ttc");
  fallback(fonts + "YuGothM.ttc");
  fallback(fonts + "meiryo.ttc");
  fallback(fonts + "malgun.ttf");
  fallback(fonts + "tahoma.ttf");
  const std::string debian = "Z:/usr/share/fonts/";
#else
  const std::string debian = "/usr/share/fonts/";
#endif
  face("Noto Sans", 400, debian + "truetype/noto/NotoSans-Regular.ttf");
  face("Noto Sans", 700, debian + "truetype/noto/NotoSans-Bold.ttf");
  face("DejaVu Sans", 400, debian + "truetype/dejavu/DejaVuSans.ttf");
  face("DejaVu Sans", 700, debian + "truetype/dejavu/DejaVuSans-Bold.ttf");
  fallback(debian + "opentype/noto/NotoSansCJK-Regular.ttc");
  fallback(debian + "opentype/noto/NotoSansCJK-Bold.ttc", 0, 700);
  fallback(debian + "truetype/dejavu/DejaVuSans.ttf");
  return any;
}

FontCollection& default_fonts() {
  thread_local FontCollection* fonts = [] {
    auto* f = new FontCollection();
    f->add_system_fonts();
    return f;
  }();
  return *fonts;
}

}  // namespace qv::toolkit
