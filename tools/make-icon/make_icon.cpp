// make-icon <out.ico>: draws the product icon (a memory module on a blue tile) at every size
// the setup uses and writes them as PNG images in one .ico file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace {

struct Rgba {
  float r, g, b, a;
};

// Signed distance to a rounded rectangle centred at (cx, cy).
float rounded_rect(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  const float qx = std::fabs(x - cx) - hw + radius;
  const float qy = std::fabs(y - cy) - hh + radius;
  const float outside = std::hypot(std::max(qx, 0.f), std::max(qy, 0.f));
  return outside + std::min(std::max(qx, qy), 0.f) - radius;
}

Rgba over(Rgba top, Rgba under) {
  const float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  return {(top.r * top.a + under.r * under.a * (1 - top.a)) / a,
          (top.g * top.a + under.g * under.a * (1 - top.a)) / a,
          (top.b * top.a + under.b * under.a * (1 - top.a)) / a, a};
}

// The icon in a unit square: colour at (u, v).
Rgba shade(float u, float v) {
  Rgba out{0, 0, 0, 0};
  if (rounded_rect(u, v, 0.5f, 0.5f, 0.47f, 0.47f, 0.2f) <= 0) {
    const float t = v;
    out = {0.15f + 0.05f * (1 - t), 0.39f - 0.12f * t, 0.92f - 0.2f * t, 1};
  }
  const Rgba white{1, 1, 1, 1};
  const Rgba dark{0.12f, 0.25f, 0.62f, 1};
  // The module's board and its contacts.
  if (rounded_rect(u, v, 0.5f, 0.47f, 0.33f, 0.17f, 0.04f) <= 0) out = over(white, out);
  for (int i = 0; i < 7; ++i) {
    const float cx = 0.23f + i * 0.09f;
    if (rounded_rect(u, v, cx, 0.7f, 0.022f, 0.06f, 0.01f) <= 0) out = over(white, out);
  }
  // Three chips on the board.
  for (int i = 0; i < 3; ++i) {
    const float cx = 0.31f + i * 0.19f;
    if (rounded_rect(u, v, cx, 0.46f, 0.065f, 0.095f, 0.015f) <= 0) out = over(dark, out);
  }
  return out;
}

std::vector<std::uint8_t> render(int size) {
  constexpr int kSamples = 8;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const Rgba c = shade((x + (sx + 0.5f) / kSamples) / size, (y + (sy + 0.5f) / kSamples) / size);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      }
      const auto px = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      const float n = kSamples * kSamples;
      px[0] = static_cast<std::uint8_t>(a > 0 ? std::lround(255 * r / a) : 0);
      px[1] = static_cast<std::uint8_t>(a > 0 ? std::lround(255 * g / a) : 0);
      px[2] = static_cast<std::uint8_t>(a > 0 ? std::lround(255 * b / a) : 0);
      px[3] = static_cast<std::uint8_t>(std::lround(255 * a / n));
    }
  }
  return rgba;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<std::uint8_t>& out, unsigned v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-icon <out.ico>\n");
    return 2;
  }
  const int sizes[] = {16, 24, 32, 48, 64, 96, 128, 160, 192, 224, 256};
  std::vector<std::vector<std::uint8_t>> pngs;
  for (int size : sizes) {
    const auto pixels = render(size);
    int length = 0;
    unsigned char* png = stbi_write_png_to_mem(pixels.data(), size * 4, size, size, 4, &length);
    pngs.emplace_back(png, png + length);
    STBIW_FREE(png);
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
