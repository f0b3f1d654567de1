#include "setup/payload.h"

#include <zlib.h>

#include <cstring>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "common/fill.h"
#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv {
namespace {

std::uint64_t read_le(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// Inflates the content piece by piece, straight to where each piece belongs, and never lets it
// grow past the length the header stores.
class ContentStream {
 public:
  ContentStream(std::span<const std::uint8_t> stream, std::uint64_t limit)
      : in_left_(stream.size()), limit_(limit) {
    z_.next_in = const_cast<Bytef*>(stream.data());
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
      const uInt room = static_cast<uInt>(std::min<std::size_t>(n, kChunk));
      z_.next_out = out;
      z_.avail_out = room;
      if (!step()) return false;
      const std::size_t got = room - z_.avail_out;
      produced_ += got;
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

  // The rest of the content is not used, but it must end within the limit.
  bool drain() {
    while (!ended_) {
      if (produced_ == limit_) {
        // Full: the stream must end without giving one byte more.
        std::uint8_t extra = 0;
        z_.next_out = &extra;
        z_.avail_out = 1;
        if (!step()) return false;
        return z_.avail_out == 1 && ended_;
      }
      const std::size_t part =
          static_cast<std::size_t>(std::min<std::uint64_t>(limit_ - produced_, sizeof scratch_));
      z_.next_out = scratch_;
      z_.avail_out = static_cast<uInt>(part);
      if (!step()) return false;
      produced_ += part - z_.avail_out;
    }
    return true;
  }

  // How much more content the stream can still give: no more than the header allows, nor
  // more than deflate can make of the compressed bytes left.
  [[nodiscard]] std::uint64_t most_left() const {
    const std::uint64_t compressed_left = z_.avail_in + in_left_;
    const std::uint64_t by_ratio =
        compressed_left > (~std::uint64_t{0} >> 11) ? ~std::uint64_t{0} : compressed_left * 1032 + 258;
    return ended_ ? 0 : std::min(limit_ - produced_, by_ratio);
  }

 private:
  static constexpr std::size_t kChunk = 1u << 30;

  // One inflate call with the output set up by the caller.
  bool step() {
    if (z_.avail_in == 0 && in_left_ > 0) {
      z_.avail_in = static_cast<uInt>(std::min(in_left_, kChunk));
      in_left_ -= z_.avail_in;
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
    if (rc == Z_BUF_ERROR && (z_.avail_out != before_out || z_.avail_in != before_in || in_left_ > 0))
      return true;
    return false;
  }

  z_stream z_{};
  std::size_t in_left_;
  std::uint64_t limit_;
  std::uint64_t produced_ = 0;
  bool ok_ = false;
  bool ended_ = false;
  std::uint8_t scratch_[1 << 16];
};

struct IndexRecord {
  std::string name;
  std::uint64_t length;
};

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
                                                         std::string_view architecture) {
  const auto damaged = [] { return std::unexpected(std::string(PAYLOAD_DAMAGED)); };
  if (archive.size() < 16 || std::memcmp(archive.data(), PAYLOAD_MAGIC.data(), 8) != 0) return damaged();
  auto stream = std::make_unique<ContentStream>(archive.subspan(16), read_le(archive.data() + 8, 8));

  std::uint8_t field[8];
  if (!stream->read(field, 4)) return damaged();
  const std::uint64_t count = read_le(field, 4);
  std::vector<IndexRecord> index;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!stream->read(field, 2)) return damaged();
    std::string name(static_cast<std::size_t>(read_le(field, 2)), '\0');
    if (!stream->read(reinterpret_cast<std::uint8_t*>(name.data()), name.size()) || !stream->read(field, 8)) {
      return damaged();
    }
    if (!is_valid_utf8(name)) return damaged();
    index.push_back({std::move(name), read_le(field, 8)});
  }

  // The kept bodies go back to back into one buffer; the others are inflated and dropped.
  const std::string prefix = std::string(architecture) + "/";
  std::uint64_t kept_size = 0;
  for (const auto& record : index) {
    if (record.name.starts_with(prefix)) {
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
    if (record.name.starts_with(prefix)) {
      const auto length = static_cast<std::size_t>(record.length);
      if (!stream->read(base + at, length)) return damaged();
      payload.files_.push_back({record.name.substr(prefix.size()), {base + at, length}});
      at += length;
    } else if (!stream->skip(record.length)) {
      return damaged();
    }
  }
  if (!stream->drain()) return damaged();
  if (payload.files_.empty())
    return std::unexpected(fill("the installer carries nothing for {}", architecture));
  return payload;
}

std::expected<std::span<const PayloadFile>, std::string> PayloadStore::get() {
  std::call_once(once_, [this] { result_ = loader_(); });
  if (!result_) return std::unexpected(result_.error());
  return result_->files();
}

std::vector<std::string> install_folder_file_names(
    const std::expected<std::span<const PayloadFile>, std::string>& payload) {
  std::vector<std::string> names;
  if (payload) {
    for (const auto& file : *payload) {
      if (file.name.compare(0, 7, "Driver/") != 0) names.push_back(file.name);
    }
  }
  names.emplace_back(SETUP_FILE_NAME);
  return names;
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

std::expected<Payload, std::string> load_payload() {
  const std::string architecture = processor_architecture();
  if (architecture.empty())
    return std::unexpected(std::string("Windows runs on a processor Quolix RamDisk is not for"));
  HMODULE self = ::GetModuleHandleW(nullptr);
  HRSRC resource = ::FindResourceW(self, L"PAYLOAD", MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = resource ? ::LoadResource(self, resource) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes) return std::unexpected(std::string(PAYLOAD_DAMAGED));
  const std::span archive(static_cast<const std::uint8_t*>(bytes), ::SizeofResource(self, resource));
  return read_payload_archive(archive, architecture);
}

std::expected<std::span<const PayloadFile>, std::string> payload_files() {
  static PayloadStore store(load_payload);
  return store.get();
}

std::vector<std::string> install_folder_file_names() { return install_folder_file_names(payload_files()); }

#endif

}  // namespace qv
