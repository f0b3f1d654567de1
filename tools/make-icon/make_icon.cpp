// make-icon <out.ico>: writes the product's logo, as the window draws it, at every size the
// program needs, as PNG images in one .ico file (setup/resources/QuolixRamDisk.ico).
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

// clang-tidy reads stb's declarations only: its code is not ours to mend.
#ifndef __clang_analyzer__
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#endif
#include "stb_image_write.h"
#include "ui/icons.h"

namespace {

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, unsigned v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Premultiplied 0xAARRGGBB to straight RGBA bytes.
std::vector<std::uint8_t> straight_rgba(const qv::toolkit::RasterImage& image) {
  std::vector<std::uint8_t> out;
  out.reserve(image.pixels.size() * 4);
  for (std::uint32_t p : image.pixels) {
    const unsigned a = p >> 24;
    const auto un = [a](unsigned c) { return a ? static_cast<std::uint8_t>((c * 255 + a / 2) / a) : 0; };
    out.push_back(un((p >> 16) & 0xFF));
    out.push_back(un((p >> 8) & 0xFF));
    out.push_back(un(p & 0xFF));
    out.push_back(static_cast<std::uint8_t>(a));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon <out.ico>\n");
    return 2;
  }
  std::vector<int> sizes;
  std::vector<std::vector<std::uint8_t>> pngs;
  for (int size : qv::ui::icons::LOGO_PIXEL_SIZES) {
    const auto* raster = qv::ui::icons::logo(size).as_raster();
    if (!raster || raster->width != size || raster->height != size) return 1;
    const auto pixels = straight_rgba(*raster);
    std::vector<std::uint8_t> png;
    auto append = [](void* context, void* data, int length) {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      auto* out = static_cast<std::vector<std::uint8_t>*>(context);
      out->insert(out->end(), bytes, bytes + length);
    };
    if (!stbi_write_png_to_func(append, &png, size, size, 4, pixels.data(), size * 4)) return 1;
    pngs.push_back(std::move(png));
    sizes.push_back(size);
  }
  std::vector<std::uint8_t> ico;
  put16(ico, 0), put16(ico, 1), put16(ico, static_cast<unsigned>(pngs.size()));
  unsigned offset = 6 + 16 * static_cast<unsigned>(pngs.size());
  for (std::size_t i = 0; i < pngs.size(); ++i) {
    ico.push_back(static_cast<std::uint8_t>(sizes[i] & 0xFF));  // 256 is written as 0
    ico.push_back(static_cast<std::uint8_t>(sizes[i] & 0xFF));
    ico.push_back(0), ico.push_back(0);
    put16(ico, 1), put16(ico, 32);
    put32(ico, static_cast<unsigned>(pngs[i].size()));
    put32(ico, offset);
    offset += static_cast<unsigned>(pngs[i].size());
  }
  for (const auto& png : pngs) ico.insert(ico.end(), png.begin(), png.end());
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(ico.data(), 1, ico.size(), f) != ico.size()) return 1;
  std::fclose(f);
  return 0;
}
