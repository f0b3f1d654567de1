// The input is the archive's deflate stream; the header in front of it is fixed, and the
// checksum after it is the CRC-32 of what the stream inflates to, so that a stream that reads
// cleanly reaches the index and the bodies.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "setup/payload.h"

namespace {

constexpr std::uint64_t STORED = 1 << 20;

// The CRC-32 of the content the stream gives, up to the stored length.
std::uint32_t content_checksum(const std::uint8_t* data, std::size_t size) {
  static std::vector<std::uint8_t> out(STORED);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return 0;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  (void)inflate(&z, Z_FINISH);
  const auto produced = static_cast<uInt>(z.total_out);
  inflateEnd(&z);
  return static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), out.data(), produced));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> archive(16 + size + 4);
  std::memcpy(archive.data(), "RDSETUP1", 8);
  for (int i = 0; i < 8; ++i) archive[8 + i] = static_cast<std::uint8_t>(STORED >> (8 * i));
  if (size) std::memcpy(archive.data() + 16, data, size);
  const std::uint32_t crc = content_checksum(data, size);
  for (int i = 0; i < 4; ++i) archive[16 + size + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  for (const char* arch : {"x64", "arm64"}) {
    const auto payload = qv::read_payload_archive(archive, arch);
    if (!payload) continue;
    std::uint64_t total = 0;
    for (const auto& file : payload->files()) {
      for (std::uint8_t byte : file.contents) total += byte;  // every view must be readable
    }
    if (total == 0xFFFFFFFFFFFFFFFFull) __builtin_trap();
  }
  return 0;
}
