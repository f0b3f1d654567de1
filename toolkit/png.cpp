#include "toolkit/png.h"

#include <algorithm>
#include <vector>

// clang-tidy reads stb's declarations only: its code is not ours to mend.
#ifndef __clang_analyzer__
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#endif
#include <stb_image_write.h>
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "common/file_bytes.h"
#include "common/fill.h"

namespace qv::toolkit {

RgbaPicture straight_rgba(const Canvas& canvas) {
  RgbaPicture picture{canvas.width(), canvas.height(), {}};
  const int w = picture.width, h = picture.height;
  picture.rgba.resize(static_cast<std::size_t>(std::max(w, 0)) * std::max(h, 0) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = canvas.pixel(x, y);
      unsigned a = p >> 24;
      auto un = [a](unsigned c) {
        return static_cast<unsigned char>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
      };
      unsigned char* o = &picture.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      o[0] = un(p >> 16 & 255);
      o[1] = un(p >> 8 & 255);
      o[2] = un(p & 255);
      o[3] = static_cast<unsigned char>(a);
    }
  }
  return picture;
}

Status write_png(const Canvas& canvas, const std::string& path) {
  return write_png(straight_rgba(canvas), path);
}

Status write_png(const RgbaPicture& picture, const std::string& path) {
  const int w = picture.width, h = picture.height;
  if (w <= 0 || h <= 0) return fail(fill("writing {}: the picture is empty", path));
  std::vector<std::uint8_t> encoded;
  auto append = [](void* context, void* data, int size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &encoded, w, h, 4, picture.rgba.data(), w * 4))
    return fail(fill("writing {}: the picture could not be encoded", path));
  if (!write_file_bytes(path, encoded)) return fail(fill("writing {}: the file could not be written", path));
  return {};
}

Result<RgbaPicture> read_png(const std::string& path) {
  const auto bytes = read_file_bytes(path);
  if (!bytes) return fail(fill("reading {}: cannot open the file", path));
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(bytes->data(), static_cast<int>(bytes->size()), &w, &h, &channels, 4);
  if (!pixels) return fail(fill("reading {}: not a PNG picture", path));
  RgbaPicture picture{w, h, std::vector<unsigned char>(pixels, pixels + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  return picture;
}

}  // namespace qv::toolkit
