#include "toolkit/png.h"

#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include "common/file_bytes.h"
#include "common/fill.h"

namespace qv::toolkit {

Status write_png(const Canvas& canvas, const std::string& path) {
  const int w = canvas.width(), h = canvas.height();
  if (w <= 0 || h <= 0) return fail(fill("writing {}: the picture is empty", path));
  std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = canvas.pixel(x, y);
      unsigned a = p >> 24;
      auto un = [a](unsigned c) {
        return static_cast<unsigned char>(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
      };
      unsigned char* o = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      o[0] = un(p >> 16 & 255);
      o[1] = un(p >> 8 & 255);
      o[2] = un(p & 255);
      o[3] = static_cast<unsigned char>(a);
    }
  }
  std::vector<std::uint8_t> encoded;
  auto append = [](void* context, void* data, int size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    static_cast<std::vector<std::uint8_t>*>(context)->insert(
        static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &encoded, w, h, 4, rgba.data(), w * 4))
    return fail(fill("writing {}: the picture could not be encoded", path));
  if (!write_file_bytes(path, encoded)) return fail(fill("writing {}: the file could not be written", path));
  return {};
}

}  // namespace qv::toolkit
