#include "payload_writer.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qv::pack {
namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> payload_content(const std::vector<Entry>& entries) {
  std::vector<std::uint8_t> out;
  put_le(out, entries.size(), 4);
  for (const auto& e : entries) {
    if (e.name.size() > 0xFFFF) throw std::runtime_error("entry name too long: " + e.name);
    put_le(out, e.name.size(), 2);
    out.insert(out.end(), e.name.begin(), e.name.end());
    put_le(out, e.body.size(), 8);
  }
  for (const auto& e : entries) out.insert(out.end(), e.body.begin(), e.body.end());
  return out;
}

std::vector<std::uint8_t> deflate_raw(const std::vector<std::uint8_t>& data, int level) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  std::vector<std::uint8_t> out(deflateBound(&z, data.size()) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

std::uint32_t content_checksum(const std::vector<std::uint8_t>& content) {
  uLong crc = crc32(0, nullptr, 0);
  for (std::size_t at = 0; at < content.size();) {
    const uInt part = static_cast<uInt>(std::min<std::size_t>(content.size() - at, 1u << 30));
    crc = crc32(crc, content.data() + at, part);
    at += part;
  }
  return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> payload_archive(const std::vector<std::uint8_t>& stream,
                                          std::uint64_t stored_length, std::uint32_t checksum) {
  std::vector<std::uint8_t> out{'R', 'D', 'S', 'E', 'T', 'U', 'P', '1'};
  put_le(out, stored_length, 8);
  out.insert(out.end(), stream.begin(), stream.end());
  put_le(out, checksum, 4);
  return out;
}

std::vector<std::uint8_t> pack_entries(const std::vector<Entry>& entries, int level) {
  const auto content = payload_content(entries);
  return payload_archive(deflate_raw(content, level), content.size(), content_checksum(content));
}

std::vector<Entry> entries_of_folder(const std::filesystem::path& folder) {
  std::vector<Entry> entries;
  for (const char* arch : {"arm64", "x64"}) {
    const auto root = folder / arch;
    if (!std::filesystem::is_directory(root)) throw std::runtime_error("no folder " + root.string());
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
      if (item.is_regular_file()) names.push_back(item.path().lexically_relative(root).generic_string());
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      std::ifstream in(root / name, std::ios::binary);
      Entry e{std::string(arch) + "/" + name, {}};
      e.body.assign(std::istreambuf_iterator<char>(in), {});
      entries.push_back(std::move(e));
    }
  }
  return entries;
}

}  // namespace qv::pack
