#include "pe_imports.h"

#include <cstring>
#include <optional>
#include <string>

namespace qv::test {

namespace {

class Image {
 public:
  explicit Image(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool has(std::size_t at, std::size_t size) const {
    return at <= bytes_.size() && size <= bytes_.size() - at;
  }

  template <class T>
  bool read(std::size_t at, T& out) const {
    if (!has(at, sizeof out)) return false;
    std::memcpy(&out, bytes_.data() + at, sizeof out);
    return true;
  }

  // A NUL-ended text at a file offset; none when it runs off the end.
  bool text(std::size_t at, std::string& out) const {
    out.clear();
    for (std::size_t i = at; i < bytes_.size(); ++i) {
      if (bytes_[i] == 0) return true;
      out.push_back(static_cast<char>(bytes_[i]));
    }
    return false;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

struct Section {
  std::uint32_t address = 0, size = 0, file_offset = 0, file_size = 0;
};

}  // namespace

namespace {

std::expected<std::vector<ImportedDll>, std::string> read_imports(std::span<const std::uint8_t> bytes,
                                                                  bool with_functions) {
  const Image image(bytes);
  std::uint16_t mz = 0;
  std::uint32_t pe_at = 0, signature = 0;
  if (!image.read(0, mz) || mz != 0x5A4D || !image.read(0x3C, pe_at)) return std::unexpected("no MZ header");
  if (!image.read(pe_at, signature) || signature != 0x00004550) return std::unexpected("no PE header");
  const std::size_t file_header = pe_at + 4;
  std::uint16_t section_count = 0, optional_size = 0, magic = 0;
  if (!image.read(file_header + 2, section_count) || !image.read(file_header + 16, optional_size))
    return std::unexpected("cut-off file header");
  const std::size_t optional = file_header + 20;
  if (!image.read(optional, magic) || (magic != 0x10B && magic != 0x20B))
    return std::unexpected("unknown optional header");
  // The data directories follow the count of them: at 92 in PE32, 108 in PE32+.
  const std::size_t count_at = optional + (magic == 0x20B ? 108 : 92);
  std::uint32_t directory_count = 0;
  if (!image.read(count_at, directory_count) ||
      count_at + 4 + 8 * std::size_t{directory_count} > optional + optional_size) {
    return std::unexpected("cut-off data directories");
  }
  const auto directory = [&](std::uint32_t index) {
    std::uint32_t address = 0;
    if (index < directory_count) image.read(count_at + 4 + 8 * std::size_t{index}, address);
    return address;
  };

  std::vector<Section> sections(section_count);
  const std::size_t table = optional + optional_size;
  for (std::uint16_t i = 0; i < section_count; ++i) {
    const std::size_t at = table + 40 * std::size_t{i};
    Section& s = sections[i];
    if (!image.read(at + 8, s.size) || !image.read(at + 12, s.address) || !image.read(at + 16, s.file_size) ||
        !image.read(at + 20, s.file_offset)) {
      return std::unexpected("cut-off section table");
    }
  }
  const auto file_offset = [&](std::uint32_t rva) -> std::optional<std::size_t> {
    for (const Section& s : sections) {
      if (rva >= s.address && rva - s.address < s.file_size)
        return std::size_t{s.file_offset} + (rva - s.address);
    }
    return std::nullopt;
  };

  std::vector<ImportedDll> dlls;
  // Ordinary imports: 20-byte descriptors with the name at 12 and the lookup table at 0 (or, when
  // that is 0, the address table at 16), up to an all-zero one. Delay-load descriptors: 32 bytes
  // with the name at 4 and the name table at 16.
  const struct {
    std::uint32_t directory, size, name_at, lookup_at, fallback_at;
  } tables[] = {{1, 20, 12, 0, 16}, {13, 32, 4, 16, 16}};
  const std::size_t entry_size = magic == 0x20B ? 8 : 4;
  for (const auto& kind : tables) {
    const std::uint32_t start = directory(kind.directory);
    if (start == 0) continue;
    for (std::uint32_t index = 0;; ++index) {
      const auto at = file_offset(start + index * kind.size);
      if (!at || !image.has(*at, kind.size)) return std::unexpected("import table outside the file");
      bool empty = true;
      for (std::uint32_t b = 0; b < kind.size; ++b) empty = empty && bytes[*at + b] == 0;
      if (empty) break;
      std::uint32_t name_rva = 0;
      image.read(*at + kind.name_at, name_rva);
      const auto name_at = file_offset(name_rva);
      std::string name;
      if (!name_at || !image.text(*name_at, name)) return std::unexpected("a DLL name outside the file");
      ImportedDll dll{std::move(name), {}};
      if (with_functions) {
        std::uint32_t lookup = 0;
        image.read(*at + kind.lookup_at, lookup);
        if (lookup == 0) image.read(*at + kind.fallback_at, lookup);
        // Entries up to a zero one: the top bit marks an import by ordinal, else the low 31
        // bits lead to a 2-byte hint and the name.
        for (std::uint32_t entry = 0; lookup != 0; ++entry) {
          const auto entry_at = file_offset(lookup + entry * static_cast<std::uint32_t>(entry_size));
          std::uint64_t value = 0;
          if (!entry_at || !image.has(*entry_at, entry_size))
            return std::unexpected("a lookup table outside the file");
          std::memcpy(&value, bytes.data() + *entry_at, entry_size);
          if (value == 0) break;
          const std::uint64_t ordinal_flag = std::uint64_t{1} << (entry_size * 8 - 1);
          if (value & ordinal_flag) {
            dll.functions.push_back("#" + std::to_string(value & 0xFFFF));
            continue;
          }
          const auto function_at = file_offset(static_cast<std::uint32_t>(value & 0x7FFFFFFF));
          std::string function;
          if (!function_at || !image.text(*function_at + 2, function))
            return std::unexpected("a function name outside the file");
          dll.functions.push_back(std::move(function));
        }
      }
      dlls.push_back(std::move(dll));
    }
  }
  return dlls;
}

}  // namespace

std::expected<std::vector<std::string>, std::string> imported_dlls(std::span<const std::uint8_t> bytes) {
  auto dlls = read_imports(bytes, false);
  if (!dlls) return std::unexpected(dlls.error());
  std::vector<std::string> names;
  for (ImportedDll& dll : *dlls) names.push_back(std::move(dll.name));
  return names;
}

std::expected<std::vector<ImportedDll>, std::string> imported_functions(std::span<const std::uint8_t> bytes) {
  return read_imports(bytes, true);
}

}  // namespace qv::test
