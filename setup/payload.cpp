#include "setup/payload.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "common/error.h"
#include "common/fill.h"
#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>

#include "common/win32.h"
#endif

namespace qv {
namespace {

std::uint64_t read_le(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// A span of memory handed over whole.
class SpanInput final : public ArchiveInput {
 public:
  explicit SpanInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::optional<std::span<const std::uint8_t>> next() override { return std::exchange(bytes_, {}); }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Inflates the content piece by piece, straight to where each piece belongs, checksums each
// piece while it is still in the cache, and never lets it grow past the length the header
// stores.
class ContentStream {
 public:
  ContentStream(ArchiveInput& input, std::uint64_t stream_size, std::uint64_t limit)
      : input_(input), in_left_(stream_size), limit_(limit) {
    ok_ = inflateInit2(&z_, -15) == Z_OK;
  }
  ~ContentStream() {
    if (ok_) inflateEnd(&z_);
  }
  ContentStream(const ContentStream&) = delete;
  ContentStream& operator=(const ContentStream&) = delete;

  // Exactly n bytes of content into out; false when the stream is damaged, ends first, or the
  // content would grow past the limit.
  bool read(std::uint8_t* out, std::size_t n) {
    if (n == 0) return ok_;
    if (!ok_ || ended_ || n > limit_ - produced_) return false;
    while (n > 0) {
      const uInt room = static_cast<uInt>(std::min<std::size_t>(n, kOutChunk));
      z_.next_out = out;
      z_.avail_out = room;
      if (!step()) return false;
      const std::size_t got = room - z_.avail_out;
      produced_ += got;
      checksum(out, got);
      out += got;
      n -= got;
      if (n > 0 && ended_) return false;
    }
    return true;
  }

  bool skip(std::uint64_t n) {
    while (n > 0) {
      const std::size_t part = static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof scratch_));
      if (!read(scratch_, part)) return false;
      n -= part;
    }
    return true;
  }

  // The rest of the content is not used, but it must end within the limit, and the checksum
  // after the stream must be the content's.
  bool finish() {
    while (!ended_) {
      if (produced_ == limit_) {
        // Full: the stream must end without giving one byte more.
        std::uint8_t extra = 0;
        z_.next_out = &extra;
        z_.avail_out = 1;
        if (!step() || z_.avail_out != 1 || !ended_) return false;
        break;
      }
      const std::size_t part =
          static_cast<std::size_t>(std::min<std::uint64_t>(limit_ - produced_, sizeof scratch_));
      z_.next_out = scratch_;
      z_.avail_out = static_cast<uInt>(part);
      if (!step()) return false;
      const std::size_t got = part - z_.avail_out;
      produced_ += got;
      checksum(scratch_, got);
    }
    // Exactly four bytes follow the stream: the CRC-32 of the content, little-endian.
    std::uint8_t trailer[4];
    std::size_t have = 0;
    const auto take = [&](std::span<const std::uint8_t> bytes) {
      if (bytes.size() > sizeof trailer - have) return false;
      if (!bytes.empty()) std::memcpy(trailer + have, bytes.data(), bytes.size());
      have += bytes.size();
      return true;
    };
    if (!take({z_.next_in, z_.avail_in}) || !take(piece_)) return false;
    while (in_left_ > 0) {
      const auto piece = input_.next();
      if (!piece || piece->empty() || piece->size() > in_left_ || !take(*piece)) return false;
      in_left_ -= piece->size();
    }
    return have == sizeof trailer && read_le(trailer, 4) == crc_;
  }

  // How much more content the stream can still give: no more than the header allows, nor
  // more than deflate can make of the compressed bytes left.
  [[nodiscard]] std::uint64_t most_left() const {
    const std::uint64_t compressed_left = z_.avail_in + piece_.size() + in_left_;
    const std::uint64_t by_ratio =
        compressed_left > (~std::uint64_t{0} >> 11) ? ~std::uint64_t{0} : compressed_left * 1032 + 258;
    return ended_ ? 0 : std::min(limit_ - produced_, by_ratio);
  }

 private:
  // Pieces this size stay in the cache between inflating and checksumming.
  static constexpr std::size_t kOutChunk = 1u << 18;

  void checksum(const std::uint8_t* bytes, std::size_t n) {
    if (n > 0) crc_ = static_cast<std::uint32_t>(crc32(crc_, bytes, static_cast<uInt>(n)));
  }

  // The next piece of compressed input; false when it cannot be read or is not there.
  bool refill() {
    const auto piece = input_.next();
    if (!piece || piece->empty() || piece->size() > in_left_) return false;
    in_left_ -= piece->size();
    piece_ = *piece;
    return feed();
  }

  bool feed() {
    const std::size_t part = std::min<std::size_t>(piece_.size(), std::numeric_limits<uInt>::max());
    z_.next_in = const_cast<Bytef*>(piece_.data());
    z_.avail_in = static_cast<uInt>(part);
    piece_ = piece_.subspan(part);
    return true;
  }

  // One inflate call with the output set up by the caller.
  bool step() {
    if (z_.avail_in == 0) {
      if (!piece_.empty()) {
        feed();
      } else if (in_left_ > 0 && !refill()) {
        return false;
      }
    }
    const uInt before_out = z_.avail_out;
    const uInt before_in = z_.avail_in;
    const int rc = inflate(&z_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ended_ = true;
      return true;
    }
    if (rc == Z_OK) return true;
    // No progress with all input given: the stream ends early.
    if (rc == Z_BUF_ERROR &&
        (z_.avail_out != before_out || z_.avail_in != before_in || in_left_ > 0 || !piece_.empty()))
      return true;
    return false;
  }

  z_stream z_{};
  ArchiveInput& input_;
  std::span<const std::uint8_t> piece_;
  std::uint64_t in_left_;
  std::uint64_t limit_;
  std::uint64_t produced_ = 0;
  std::uint32_t crc_ = 0;
  bool ok_ = false;
  bool ended_ = false;
  std::uint8_t scratch_[1 << 16];
};

struct IndexRecord {
  std::string name;
  std::uint64_t length;
};

// The index at the front of the content: each entry's name and the length of its body.
std::optional<std::vector<IndexRecord>> read_index(ContentStream& stream) {
  std::uint8_t field[8];
  if (!stream.read(field, 4)) return std::nullopt;
  const std::uint64_t count = read_le(field, 4);
  std::vector<IndexRecord> index;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!stream.read(field, 2)) return std::nullopt;
    std::string name(static_cast<std::size_t>(read_le(field, 2)), '\0');
    if (!stream.read(reinterpret_cast<std::uint8_t*>(name.data()), name.size()) || !stream.read(field, 8)) {
      return std::nullopt;
    }
    if (!is_valid_utf8(name)) return std::nullopt;
    index.push_back({std::move(name), read_le(field, 8)});
  }
  return index;
}

std::uint8_t* allocate_storage(std::size_t size) {
  auto* p = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(size, 1)));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Fewer page faults for a buffer this large; the payload is written once, front to back.
  if (p && size >= (4u << 20)) {
    const auto start = (reinterpret_cast<std::uintptr_t>(p) + 0x1FFFFF) & ~std::uintptr_t{0x1FFFFF};
    const auto stop = (reinterpret_cast<std::uintptr_t>(p) + size) & ~std::uintptr_t{0x1FFFFF};
    if (stop > start) madvise(reinterpret_cast<void*>(start), stop - start, MADV_HUGEPAGE);
  }
#endif
  return p;
}

}  // namespace

std::expected<Payload, std::string> read_payload_archive(std::span<const std::uint8_t> archive,
                                                         std::string_view architecture,
                                                         std::optional<std::string_view> only) {
  if (archive.size() < 16) return std::unexpected(std::string(PAYLOAD_DAMAGED));
  SpanInput input(archive.subspan(16));
  return read_payload_archive(archive.first(16), input, archive.size() - 16, architecture, only);
}

std::expected<Payload, std::string> read_payload_archive(std::span<const std::uint8_t> header,
                                                         ArchiveInput& input, std::uint64_t stream_size,
                                                         std::string_view architecture,
                                                         std::optional<std::string_view> only) {
  const auto damaged = [] { return std::unexpected(std::string(PAYLOAD_DAMAGED)); };
  if (header.size() != 16 || std::memcmp(header.data(), PAYLOAD_MAGIC.data(), 8) != 0) return damaged();
  auto stream = std::make_unique<ContentStream>(input, stream_size, read_le(header.data() + 8, 8));

  std::optional<std::vector<IndexRecord>> read = read_index(*stream);
  if (!read) return damaged();
  std::vector<IndexRecord>& index = *read;

  // The kept bodies go back to back into one buffer; the others are inflated and dropped.
  const std::string prefix = std::string(architecture) + "/";
  const auto kept = [&](const IndexRecord& record) {
    return record.name.starts_with(prefix) &&
           (!only || std::string_view(record.name).substr(prefix.size()) == *only);
  };
  std::uint64_t kept_size = 0;
  bool carried = false;
  for (const auto& record : index) {
    carried = carried || record.name.starts_with(prefix);
    if (kept(record)) {
      kept_size += record.length;
      if (kept_size < record.length) return damaged();
    }
  }
  // Bodies that cannot all come are refused before their buffer is made.
  if (kept_size > stream->most_left()) return damaged();

  Payload payload;
  if (kept_size > 0) {
    payload.storage_.reset(allocate_storage(static_cast<std::size_t>(kept_size)));
    if (!payload.storage_) return damaged();
  }
  std::uint8_t* const base = payload.storage_.get();
  std::size_t at = 0;
  for (auto& record : index) {
    if (kept(record)) {
      const auto length = static_cast<std::size_t>(record.length);
      if (!stream->read(base + at, length)) return damaged();
      payload.files_.push_back({record.name.substr(prefix.size()), {base + at, length}});
      at += length;
    } else if (!stream->skip(record.length)) {
      return damaged();
    }
  }
  if (!stream->finish()) return damaged();
  if (!carried) return std::unexpected(fill("the installer carries nothing for {}", architecture));
  return payload;
}

std::expected<std::vector<std::string>, std::string> read_payload_names(std::span<const std::uint8_t> archive,
                                                                        std::string_view architecture) {
  const auto damaged = [] { return std::unexpected(std::string(PAYLOAD_DAMAGED)); };
  if (archive.size() < 16 || std::memcmp(archive.data(), PAYLOAD_MAGIC.data(), 8) != 0) return damaged();
  SpanInput input(archive.subspan(16));
  auto stream = std::make_unique<ContentStream>(input, archive.size() - 16, read_le(archive.data() + 8, 8));
  const std::optional<std::vector<IndexRecord>> index = read_index(*stream);
  if (!index) return damaged();
  const std::string prefix = std::string(architecture) + "/";
  std::vector<std::string> names;
  for (const IndexRecord& record : *index) {
    if (record.name.starts_with(prefix)) names.push_back(record.name.substr(prefix.size()));
  }
  if (names.empty()) return std::unexpected(fill("the installer carries nothing for {}", architecture));
  return names;
}

std::expected<std::span<const PayloadFile>, std::string> PayloadStore::get() {
  std::call_once(once_, [this] { result_ = loader_(); });
  if (!result_) return forward(result_);
  return result_->files();
}

std::vector<std::string> install_folder_file_names(std::span<const std::string> payload_names) {
  std::vector<std::string> names;
  for (const std::string& name : payload_names) {
    if (name.compare(0, 7, "Driver/") != 0) names.push_back(name);
  }
  names.emplace_back(SETUP_FILE_NAME);
  return names;
}

std::vector<std::string> install_folder_file_names(
    const std::expected<std::span<const PayloadFile>, std::string>& payload) {
  std::vector<std::string> names;
  if (payload) {
    for (const auto& file : *payload) names.push_back(file.name);
  }
  return install_folder_file_names(names);
}

#ifdef _WIN32

std::string processor_architecture() {
  using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
  const auto is_wow64_process2 = reinterpret_cast<IsWow64Process2Fn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "IsWow64Process2")));
  USHORT process = 0;
  USHORT native = 0;
  if (!is_wow64_process2 || !is_wow64_process2(::GetCurrentProcess(), &process, &native)) return "x64";
  if (native == 0x8664) return "x64";
  if (native == 0xAA64) return "arm64";
  return {};
}

namespace {

// Reads the archive from the program's own file, a piece at a time, so that neither the
// compressed bytes nor the pages of the image that hold them stay in memory.
class FileInput final : public ArchiveInput {
 public:
  FileInput(HANDLE file, std::uint64_t offset, std::uint64_t size)
      : file_(file), offset_(offset), left_(size), buffer_(kPiece) {}
  std::optional<std::span<const std::uint8_t>> next() override {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset_);
    at.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
    const auto want = static_cast<DWORD>(std::min<std::uint64_t>(left_, buffer_.size()));
    DWORD got = 0;
    if (want > 0 && !::ReadFile(file_, buffer_.data(), want, &got, &at)) {
      if (::GetLastError() != ERROR_HANDLE_EOF) return std::nullopt;
      got = 0;
    }
    offset_ += got;
    left_ -= got;
    return std::span<const std::uint8_t>(buffer_.data(), got);
  }

 private:
  static constexpr std::size_t kPiece = 1u << 20;
  HANDLE file_;
  std::uint64_t offset_;
  std::uint64_t left_;
  std::vector<std::uint8_t> buffer_;
};

// Where the bytes at `address` inside this program's image lie in its file, when a section
// holds all `size` of them.
std::optional<std::uint64_t> file_offset_of(HMODULE self, const void* address, std::size_t size) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(self);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto rva = static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(address) - base);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const std::uint64_t start = section->VirtualAddress;
    if (rva >= start && rva + size <= start + section->SizeOfRawData) {
      return section->PointerToRawData + (rva - start);
    }
  }
  return std::nullopt;
}

// The archive as the program's image holds it; empty when it is not there.
std::span<const std::uint8_t> payload_resource() {
  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC resource = ::FindResourceW(self, L"PAYLOAD", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = resource ? ::LoadResource(self, resource) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return {static_cast<const std::uint8_t*>(bytes), ::SizeofResource(self, resource)};
}

}  // namespace

std::expected<Payload, std::string> load_payload(std::optional<std::string_view> only) {
  const std::string architecture = processor_architecture();
  if (architecture.empty())
    return std::unexpected(std::string("Windows runs on a processor Quolix RamDisk is not for"));
  HMODULE self = ::GetModuleHandleW(nullptr);
  const std::span<const std::uint8_t> archive = payload_resource();
  if (archive.size() < 16) return std::unexpected(std::string(PAYLOAD_DAMAGED));
  const void* bytes = archive.data();

  wchar_t own[32768];
  const DWORD length = ::GetModuleFileNameW(nullptr, own, static_cast<DWORD>(std::size(own)));
  const auto offset = file_offset_of(self, bytes, archive.size());
  UniqueFile file;
  if (length > 0 && length < std::size(own) && offset) {
    file.reset(::CreateFileW(own, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  }
  if (!file) return read_payload_archive(archive, architecture, only);
  // The header comes from the image, the rest from the file; the checksum tells if they differ.
  FileInput input(file.get(), *offset + 16, archive.size() - 16);
  return read_payload_archive(archive.first(16), input, archive.size() - 16, architecture, only);
}

std::expected<std::span<const PayloadFile>, std::string> payload_files() {
  static PayloadStore store([] { return load_payload(); });
  return store.get();
}

std::expected<std::span<const PayloadFile>, std::string> checked_payload_keeping(std::string_view only) {
  static PayloadStore store([only = std::string(only)] { return load_payload(only); });
  return store.get();
}

std::vector<std::string> install_folder_file_names() { return install_folder_file_names(payload_files()); }

std::vector<std::string> install_folder_file_names_from_index() {
  const auto names = read_payload_names(payload_resource(), processor_architecture());
  return install_folder_file_names(names ? std::span<const std::string>(*names)
                                         : std::span<const std::string>());
}

#endif

}  // namespace qv
