// The input is the archive's deflate stream; the header in front of it is fixed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "setup/payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> archive(16 + size);
  std::memcpy(archive.data(), "RDSETUP1", 8);
  const std::uint64_t stored = 1 << 20;
  for (int i = 0; i < 8; ++i) archive[8 + i] = static_cast<std::uint8_t>(stored >> (8 * i));
  if (size) std::memcpy(archive.data() + 16, data, size);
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
