#include "setup/payload.h"

#include <zlib.h>

#include <cstring>
#include <limits>

#include "common/fill.h"
#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace qv {
namespace {

// Deflate cannot expand a byte of input into more than 1032 bytes of output.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

std::uint64_t read_le(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

struct InflateStream {
  z_stream z{};
  bool open = false;
  ~InflateStream() {
    if (open) inflateEnd(&z);
  }
};

// Inflates into `out` (capacity bytes); none when the stream is not valid deflate, ends early
// or would give more than the capacity.
std::optional<std::size_t> inflate_raw(std::span<const std::uint8_t> in, std::uint8_t* out, std::size_t capacity) {
  InflateStream s;
  if (inflateInit2(&s.z, -15) != Z_OK) return std::nullopt;
  s.open = true;
  s.z.next_in = const_cast<Bytef*>(in.data());
  s.z.avail_in = 0;
  s.z.next_out = out;
  s.z.avail_out = 0;
  std::size_t in_left = in.size();
  std::size_t out_left = capacity;
  constexpr std::size_t kChunk = std::numeric_limits<uInt>::max();
  for (;;) {
    if (s.z.avail_in == 0 && in_left > 0) {
      s.z.avail_in = static_cast<uInt>(std::min(in_left, kChunk));
      in_left -= s.z.avail_in;
    }
    if (s.z.avail_out == 0 && out_left > 0) {
      s.z.avail_out = static_cast<uInt>(std::min(out_left, kChunk));
      out_left -= s.z.avail_out;
    }
    if (s.z.avail_out == 0) break;  // full: the end must come without another byte
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) return static_cast<std::size_t>(s.z.total_out);
    if (rc == Z_BUF_ERROR && s.z.avail_in == 0 && in_left == 0) return std::nullopt;  // ended early
    if (rc != Z_OK && rc != Z_BUF_ERROR) return std::nullopt;
  }
  // The output is full: one more byte of room tells whether the stream ends here.
  std::uint8_t extra = 0;
  s.z.next_out = &extra;
  s.z.avail_out = 1;
  for (;;) {
    if (s.z.avail_in == 0 && in_left > 0) {
      s.z.avail_in = static_cast<uInt>(std::min(in_left, kChunk));
      in_left -= s.z.avail_in;
    }
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    if (s.z.avail_out == 0) return std::nullopt;  // it grew past the stored length
    if (rc == Z_STREAM_END) return static_cast<std::size_t>(s.z.total_out);
    if (rc != Z_OK || (s.z.avail_in == 0 && in_left == 0)) return std::nullopt;
  }
}

struct IndexRecord {
  std::string name;
  std::uint64_t offset;
  std::uint64_t length;
};

}  // namespace

std::expected<Payload, std::string> read_payload_archive(std::span<const std::uint8_t> archive,
                                                         std::string_view architecture) {
  const auto damaged = [] { return std::unexpected(std::string(PAYLOAD_DAMAGED)); };
  if (archive.size() < 16 || std::memcmp(archive.data(), PAYLOAD_MAGIC.data(), 8) != 0) return damaged();
  const std::uint64_t stored = read_le(archive.data() + 8, 8);
  const auto stream = archive.subspan(16);
  const std::uint64_t bound = static_cast<std::uint64_t>(stream.size()) * kMaxDeflateRatio + 4096;
  const std::uint64_t capacity = std::min(stored, bound);
  if (capacity > std::numeric_limits<std::size_t>::max() / 2) return damaged();

  Payload payload;
  payload.storage_.reset(static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(capacity, 1))));
  if (!payload.storage_) return damaged();
  std::uint8_t* const content = payload.storage_.get();
  const auto inflated = inflate_raw(stream, content, static_cast<std::size_t>(capacity));
  if (!inflated) return damaged();
  const std::size_t size = *inflated;

  if (size < 4) return damaged();
  const std::uint64_t count = read_le(content, 4);
  std::vector<IndexRecord> index;
  std::size_t at = 4;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (size - at < 2) return damaged();
    const std::size_t name_length = static_cast<std::size_t>(read_le(content + at, 2));
    at += 2;
    if (size - at < name_length + 8) return damaged();
    std::string name(reinterpret_cast<const char*>(content + at), name_length);
    if (!is_valid_utf8(name)) return damaged();
    at += name_length;
    index.push_back({std::move(name), 0, read_le(content + at, 8)});
    at += 8;
  }
  for (auto& record : index) {
    if (record.length > size - at) return damaged();
    record.offset = at;
    at += static_cast<std::size_t>(record.length);
  }

  // Move the kept bodies to the front, in order, and give the rest of the buffer back.
  const std::string prefix = std::string(architecture) + "/";
  std::vector<IndexRecord> kept;
  std::size_t write = 0;
  for (auto& record : index) {
    if (!record.name.starts_with(prefix)) continue;
    std::memmove(content + write, content + record.offset, static_cast<std::size_t>(record.length));
    kept.push_back({record.name.substr(prefix.size()), write, record.length});
    write += static_cast<std::size_t>(record.length);
  }
  if (kept.empty()) return std::unexpected(fill("the installer carries nothing for {}", architecture));
  if (auto* shrunk = static_cast<std::uint8_t*>(std::realloc(payload.storage_.get(), std::max<std::size_t>(write, 1)))) {
    (void)payload.storage_.release();
    payload.storage_.reset(shrunk);
  }
  const std::uint8_t* base = payload.storage_.get();
  payload.files_.reserve(kept.size());
  for (auto& record : kept) {
    payload.files_.push_back({std::move(record.name), {base + record.offset, static_cast<std::size_t>(record.length)}});
  }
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
  if (architecture.empty()) return std::unexpected(std::string("Windows runs on a processor Quolix RamDisk is not for"));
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
