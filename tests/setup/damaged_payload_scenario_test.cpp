// A setup program whose payload took one flipped bit that deflate does not notice: the built
// program is copied with the flip, run quietly, and must refuse without touching the machine.
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <vector>

#include "prefix_record.h"
#include "setup/payload.h"
#include "setup_runner.h"

namespace qv::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint64_t read_le(const std::uint8_t* p, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// The whole content of a raw deflate stream when it ends cleanly with exactly `length` bytes.
std::optional<Bytes> inflate_whole(const std::uint8_t* stream, std::size_t size, std::uint64_t length,
                                   std::size_t* used = nullptr) {
  Bytes out(length + 1);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  z.next_in = const_cast<Bytef*>(stream);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  const std::size_t produced = z.total_out, consumed = z.total_in;
  inflateEnd(&z);
  if (rc != Z_STREAM_END || produced != length) return std::nullopt;
  if (used) *used = consumed;
  out.resize(produced);
  return out;
}

// How many compressed bytes give the first `length` bytes of content.
std::size_t input_for(const std::uint8_t* stream, std::size_t size, std::size_t length) {
  Bytes out(length);
  z_stream z{};
  inflateInit2(&z, -15);
  z.next_in = const_cast<Bytef*>(stream);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  inflate(&z, Z_NO_FLUSH);
  const std::size_t consumed = z.total_in;
  inflateEnd(&z);
  return consumed;
}

struct Archive {
  std::size_t stream = 0;  // offset of the deflate stream in the program
  std::size_t stream_size = 0;
  Bytes content;
};

// The payload inside the program: the "RDSETUP1" whose stream inflates to its stored length
// (the program's own copy of the magic text is passed over).
std::optional<Archive> find_archive(const Bytes& program) {
  const std::string_view magic = PAYLOAD_MAGIC;
  for (std::size_t at = 0; at + 16 <= program.size(); ++at) {
    if (std::memcmp(program.data() + at, magic.data(), magic.size()) != 0) continue;
    const std::uint64_t length = read_le(program.data() + at + 8, 8);
    if (length > program.size() * 1032) continue;
    Archive archive;
    archive.stream = at + 16;
    auto content = inflate_whole(program.data() + archive.stream, program.size() - archive.stream, length,
                                 &archive.stream_size);
    if (!content) continue;
    archive.content = std::move(*content);
    return archive;
  }
  return std::nullopt;
}

// Where the body of `name` lies in the content: offset and length.
std::optional<std::pair<std::size_t, std::size_t>> body_of(const Bytes& content, std::string_view name) {
  const std::uint64_t count = read_le(content.data(), 4);
  std::size_t at = 4, body = 0;
  std::optional<std::pair<std::size_t, std::size_t>> found;
  std::vector<std::pair<std::string, std::size_t>> records;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t name_length = read_le(content.data() + at, 2);
    records.emplace_back(std::string(reinterpret_cast<const char*>(content.data() + at + 2), name_length),
                         read_le(content.data() + at + 2 + name_length, 8));
    at += 2 + name_length + 8;
  }
  body = at;
  for (const auto& [record, length] : records) {
    if (record == name) found = {{body, length}};
    body += length;
  }
  return found;
}

TEST(DamagedPayload, AFlipThatStillInflatesIsRefusedAndNothingIsTouched) {
  std::ifstream in(std::filesystem::path(setup_exe()), std::ios::binary);
  const Bytes program((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(program.empty());
  const auto archive = find_archive(program);
  ASSERT_TRUE(archive) << "no payload in the program";
  const auto body = body_of(archive->content, "x64/QuolixRamDisk.exe");
  ASSERT_TRUE(body && body->second > 1024);

  // A bit in the middle of the app's compressed body whose flip deflate takes without a word:
  // the same length, another app.
  const std::uint8_t* stream = program.data() + archive->stream;
  const std::size_t from = input_for(stream, archive->stream_size, body->first + body->second / 2);
  Bytes damaged;
  for (std::size_t at = from; damaged.empty() && at < from + 256 && at < archive->stream_size; ++at) {
    for (int bit = 0; bit < 8 && damaged.empty(); ++bit) {
      Bytes flipped(stream, stream + archive->stream_size);
      flipped[at] ^= static_cast<std::uint8_t>(1 << bit);
      const auto content = inflate_whole(flipped.data(), flipped.size(), archive->content.size());
      if (!content || *content == archive->content) continue;
      if (!std::equal(content->begin(), content->begin() + body->first, archive->content.begin())) continue;
      damaged = program;
      damaged[archive->stream + at] ^= static_cast<std::uint8_t>(1 << bit);
    }
  }
  ASSERT_FALSE(damaged.empty()) << "no flip near the middle of the app inflates cleanly";

  const std::filesystem::path folder = L"C:\\damaged-setup";
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / L"QuolixRamDiskSetup.exe";
  {
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    ASSERT_TRUE(out.good());
  }

  const PrefixRecord before = record_prefix();
  remove_log();
  const test::Run run = run_program(copy.wstring(), L"--quiet", 120000);
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, 1603u);
  const std::string log = read_log();
  EXPECT_NE(log.find("  cannot go on: NoPayload\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  the installer is damaged: download it again\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("installing"), std::string::npos) << log;
  EXPECT_EQ(describe_differences(compare_records(before, record_prefix())), "");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qv::test
