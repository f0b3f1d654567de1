// pack-payload <folder> <archive>: packs <folder>/arm64 and <folder>/x64 into one archive.
#include <cstdio>
#include <exception>
#include <fstream>

#include "payload_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pack-payload <folder with x64/ and arm64/> <archive>\n");
    return 2;
  }
  try {
    const auto entries = qv::pack::entries_of_folder(argv[1]);
    const auto archive = qv::pack::pack_entries(entries);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    std::printf("packed %zu entries into %s (%zu bytes)\n", entries.size(), argv[2], archive.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pack-payload: %s\n", e.what());
    return 1;
  }
}
