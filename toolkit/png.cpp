#include "toolkit/png.h"

#include <filesystem>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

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
  std::ofstream file(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())), std::ios::binary);
  if (!file) return fail(fill("writing {}: cannot create the file", path));
  auto write = [](void* context, void* data, int size) {
    static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size);
  };
  if (!stbi_write_png_to_func(write, &file, w, h, 4, rgba.data(), w * 4) || !file.flush())
    return fail(fill("writing {}: the file could not be written", path));
  return {};
}

}  // namespace qv::toolkit
