#pragma once
// Font files made for tests from a real one: the same outlines under other names (a name table
// of its own, and for a variable font an fvar table naming its instances), and collections of
// several such fonts, as the Windows Fonts folder holds them.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace qv::toolkit::testing {

using Bytes = std::vector<unsigned char>;

inline Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace detail {
inline std::uint32_t be(const Bytes& b, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}
inline void put(Bytes& b, std::uint32_t v, int size) {
  for (int i = size - 1; i >= 0; --i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
inline void put_at(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * (3 - i)));
}
struct Table {
  std::string tag;
  Bytes data;
};
// The tables of a font file (not a collection).
inline std::vector<Table> tables_of(const Bytes& font) {
  std::vector<Table> tables;
  const std::uint32_t count = be(font, 4, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    const std::size_t offset = be(font, record + 8, 4), length = be(font, record + 12, 4);
    tables.push_back({std::string(font.begin() + static_cast<std::ptrdiff_t>(record),
                                  font.begin() + static_cast<std::ptrdiff_t>(record) + 4),
                      Bytes(font.begin() + static_cast<std::ptrdiff_t>(offset),
                            font.begin() + static_cast<std::ptrdiff_t>(offset + length))});
  }
  return tables;
}
// A font's offset table, records and tables, the tables' offsets counted from `base`.
inline Bytes lay_out(const std::vector<Table>& tables, std::size_t base) {
  Bytes out;
  put(out, 0x00010000, 4);
  put(out, static_cast<std::uint32_t>(tables.size()), 2);
  for (int i = 0; i < 3; ++i) put(out, 0, 2);  // search hints, which nothing here reads
  std::size_t at = base + 12 + 16 * tables.size();
  for (const Table& t : tables) {
    out.insert(out.end(), t.tag.begin(), t.tag.end());
    put(out, 0, 4);
    put(out, static_cast<std::uint32_t>(at), 4);
    put(out, static_cast<std::uint32_t>(t.data.size()), 4);
    at += (t.data.size() + 3) / 4 * 4;
  }
  for (const Table& t : tables) {
    out.insert(out.end(), t.data.begin(), t.data.end());
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}
}  // namespace detail

// The font with a name table of only these names (Windows, English, UTF-16) and, when
// instances are given, an fvar table of one axis whose named instances take those name ids.
inline Bytes renamed(const Bytes& font, const std::vector<std::pair<int, std::string>>& names,
                     const std::vector<int>& instance_name_ids = {}) {
  std::vector<detail::Table> tables;
  for (detail::Table& t : detail::tables_of(font))
    if (t.tag != "name" && t.tag != "fvar") tables.push_back(std::move(t));
  Bytes name, strings;
  detail::put(name, 0, 2);
  detail::put(name, static_cast<std::uint32_t>(names.size()), 2);
  detail::put(name, static_cast<std::uint32_t>(6 + 12 * names.size()), 2);
  for (const auto& [id, text] : names) {
    detail::put(name, 3, 2);
    detail::put(name, 1, 2);
    detail::put(name, 0x409, 2);
    detail::put(name, static_cast<std::uint32_t>(id), 2);
    detail::put(name, static_cast<std::uint32_t>(2 * text.size()), 2);
    detail::put(name, static_cast<std::uint32_t>(strings.size()), 2);
    for (char c : text) detail::put(strings, static_cast<unsigned char>(c), 2);  // ASCII names
  }
  name.insert(name.end(), strings.begin(), strings.end());
  tables.push_back({"name", name});
  if (!instance_name_ids.empty()) {
    Bytes fvar;
    detail::put(fvar, 0x00010000, 4);
    detail::put(fvar, 16, 2);  // the axes follow the header
    detail::put(fvar, 2, 2);
    detail::put(fvar, 1, 2);  // one axis, 20 bytes
    detail::put(fvar, 20, 2);
    detail::put(fvar, static_cast<std::uint32_t>(instance_name_ids.size()), 2);
    detail::put(fvar, 8, 2);  // subfamily name id, flags, one coordinate
    fvar.insert(fvar.end(), {'w', 'g', 'h', 't'});
    for (std::uint32_t v : {100u << 16, 400u << 16, 700u << 16}) detail::put(fvar, v, 4);
    detail::put(fvar, 0, 2);
    detail::put(fvar, 256, 2);
    for (int id : instance_name_ids) {
      detail::put(fvar, static_cast<std::uint32_t>(id), 2);
      detail::put(fvar, 0, 2);
      detail::put(fvar, 400u << 16, 4);
    }
    tables.push_back({"fvar", fvar});
  }
  return detail::lay_out(tables, 0);
}

// A collection of fonts, in this order.
inline Bytes collection(const std::vector<Bytes>& fonts) {
  Bytes out;
  out.insert(out.end(), {'t', 't', 'c', 'f'});
  detail::put(out, 0x00010000, 4);
  detail::put(out, static_cast<std::uint32_t>(fonts.size()), 4);
  const std::size_t offsets = out.size();
  out.resize(out.size() + 4 * fonts.size(), 0);
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const std::size_t base = out.size();
    detail::put_at(out, offsets + 4 * i, static_cast<std::uint32_t>(base));
    const Bytes font = detail::lay_out(detail::tables_of(fonts[i]), base);
    out.insert(out.end(), font.begin(), font.end());
  }
  return out;
}

}  // namespace qv::toolkit::testing
