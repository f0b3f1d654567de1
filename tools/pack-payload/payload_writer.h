#pragma once
// Writing payload archives: the index and bodies, raw deflate, the "RDSETUP1" header, and the
// CRC-32 of the inflated content after the stream.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::pack {

struct Entry {
  std::string name;  // "x64/QuolixRamDisk.exe"
  std::vector<std::uint8_t> body;
};

// The inflated content: count, index records, bodies.
std::vector<std::uint8_t> payload_content(const std::vector<Entry>& entries);
// One raw deflate stream (no zlib or gzip header).
std::vector<std::uint8_t> deflate_raw(const std::vector<std::uint8_t>& data, int level = 9);
// CRC-32 of the inflated content, as the archive's last four bytes carry it.
std::uint32_t content_checksum(const std::vector<std::uint8_t>& content);
// Header, stream and checksum; `stored_length` is what the header says the content's length is.
std::vector<std::uint8_t> payload_archive(const std::vector<std::uint8_t>& stream,
                                          std::uint64_t stored_length, std::uint32_t checksum);
std::vector<std::uint8_t> pack_entries(const std::vector<Entry>& entries, int level = 9);

// Every file under <folder>/arm64 and <folder>/x64, by name in byte order.
std::vector<Entry> entries_of_folder(const std::filesystem::path& folder);

}  // namespace qv::pack
