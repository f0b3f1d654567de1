#include "setup/payload.h"

#include <cstring>
#include <gtest/gtest.h>

#include "payload_writer.h"

namespace {

using qv::pack::Entry;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::vector<Entry> sample_entries() {
  return {
      {"arm64/Driver/qvramdisk.inf", bytes_of("arm inf")},
      {"arm64/QuolixRamDisk.exe", bytes_of("arm app")},
      {"x64/Driver/qvramdisk.inf", bytes_of("x64 inf")},
      {"x64/Policy/de-DE/QuolixRamDisk.adml", bytes_of("<xml/>")},
      {"x64/QuolixRamDisk.exe", bytes_of("x64 app")},
      {"x64/empty.txt", {}},
  };
}

std::string text_of(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(Payload, RoundTripKeepsTheNativeEntriesInOrder) {
  const auto archive = qv::pack::pack_entries(sample_entries());
  const auto x64 = qv::read_payload_archive(archive, "x64");
  ASSERT_TRUE(x64) << x64.error();
  const auto files = x64->files();
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].name, "Driver/qvramdisk.inf");
  EXPECT_EQ(text_of(files[0].contents), "x64 inf");
  EXPECT_EQ(files[1].name, "Policy/de-DE/QuolixRamDisk.adml");
  EXPECT_EQ(text_of(files[2].contents), "x64 app");
  EXPECT_TRUE(files[3].contents.empty());

  const auto arm = qv::read_payload_archive(archive, "arm64");
  ASSERT_TRUE(arm);
  ASSERT_EQ(arm->files().size(), 2u);
  EXPECT_EQ(text_of(arm->files()[1].contents), "arm app");
}

TEST(Payload, PrefixIsExact) {
  const auto archive =
      qv::pack::pack_entries({{"X64/a", bytes_of("a")}, {"x64a/b", bytes_of("b")}, {"x64/c", {}}});
  const auto got = qv::read_payload_archive(archive, "x64");
  ASSERT_TRUE(got);
  ASSERT_EQ(got->files().size(), 1u);
  EXPECT_EQ(got->files()[0].name, "c");
}

// Archives built by hand around a content, to show each refusal.
Bytes archive_of(const Bytes& content, std::uint64_t stored) {
  return qv::pack::payload_archive(qv::pack::deflate_raw(content), stored,
                                   qv::pack::content_checksum(content));
}

TEST(Payload, Refusals) {
  const auto content = qv::pack::payload_content(sample_entries());
  Bytes index_past_end = qv::pack::payload_content({{"x64/a", bytes_of("abc")}});
  index_past_end.resize(4 + 2 + 3);  // the record's body length is cut off
  Bytes body_past_end = qv::pack::payload_content({{"x64/a", bytes_of("abc")}});
  body_past_end.pop_back();
  Bytes name_past_end = {1, 0, 0, 0, 200, 0, 'x'};
  const Bytes bad_name = qv::pack::payload_content({{"x64/\xFF", bytes_of("a")}});
  Bytes truncated_stream = qv::pack::deflate_raw(content);
  truncated_stream.resize(truncated_stream.size() / 2);
  Bytes wrong_magic = qv::pack::pack_entries(sample_entries());
  wrong_magic[7] = '2';
  const Bytes stream = qv::pack::deflate_raw(content);
  const std::uint32_t crc = qv::pack::content_checksum(content);
  Bytes no_checksum = qv::pack::payload_archive(stream, content.size(), crc);
  no_checksum.resize(no_checksum.size() - 4);
  Bytes short_checksum = qv::pack::payload_archive(stream, content.size(), crc);
  short_checksum.pop_back();
  Bytes byte_after_checksum = qv::pack::payload_archive(stream, content.size(), crc);
  byte_after_checksum.push_back(0);

  struct Case {
    const char* what;
    Bytes archive;
    std::string_view architecture;
    std::string error;
  };
  const std::string damaged(qv::PAYLOAD_DAMAGED);
  const Case cases[] = {
      {"content one byte longer than the header says", archive_of(content, content.size() - 1), "x64",
       damaged},
      {"index record past the end", archive_of(index_past_end, index_past_end.size()), "x64", damaged},
      {"name past the end", archive_of(name_past_end, name_past_end.size()), "x64", damaged},
      {"body past the end", archive_of(body_past_end, body_past_end.size()), "x64", damaged},
      {"name not UTF-8", archive_of(bad_name, bad_name.size()), "x64", damaged},
      {"fewer than 4 bytes", archive_of({1, 0}, 2), "x64", damaged},
      {"stream ends early", qv::pack::payload_archive(truncated_stream, content.size(), crc), "x64", damaged},
      {"not deflate", qv::pack::payload_archive({0xFF, 0xFF, 0xFF}, 100, 0), "x64", damaged},
      {"checksum of another content", qv::pack::payload_archive(stream, content.size(), crc ^ 1), "x64",
       damaged},
      {"no checksum after the stream", no_checksum, "x64", damaged},
      {"checksum cut short", short_checksum, "x64", damaged},
      {"a byte after the checksum", byte_after_checksum, "x64", damaged},
      {"wrong magic", wrong_magic, "x64", damaged},
      {"no header", bytes_of("RDSETUP1"), "x64", damaged},
      {"only x64 entries on ARM64", qv::pack::pack_entries({{"x64/a", bytes_of("a")}}), "arm64",
       "the installer carries nothing for arm64"},
      {"no entries at all", archive_of({0, 0, 0, 0}, 4), "x64", "the installer carries nothing for x64"},
  };
  for (const auto& c : cases) {
    const auto got = qv::read_payload_archive(c.archive, c.architecture);
    ASSERT_FALSE(got) << c.what;
    EXPECT_EQ(got.error(), c.error) << c.what;
  }
}

// Bodies that deflate stores as they are: a flipped bit there still inflates cleanly, and only
// the checksum tells. Every bit of one stored byte, in a kept body and in a dropped one.
TEST(Payload, AFlippedBitThatStillInflatesIsRefused) {
  std::uint32_t seed = 7;
  const auto noise = [&] {
    Bytes bytes(4096);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
    return bytes;
  };
  const auto archive = qv::pack::pack_entries({{"arm64/a", noise()}, {"x64/a", noise()}});
  ASSERT_TRUE(qv::read_payload_archive(archive, "x64"));
  for (const std::size_t from_end : {std::size_t{100}, std::size_t{4096 + 100}}) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes flipped = archive;
      flipped[flipped.size() - 4 - from_end] ^= static_cast<std::uint8_t>(1 << bit);
      const auto got = qv::read_payload_archive(flipped, "x64");
      ASSERT_FALSE(got) << from_end << " " << bit;
      EXPECT_EQ(got.error(), qv::PAYLOAD_DAMAGED);
    }
  }
}

// What a removal loads: one entry kept, every body still inflated and checked.
TEST(Payload, KeepingOneEntryStillChecksEveryBody) {
  const auto archive = qv::pack::pack_entries(sample_entries());
  const auto inf = qv::read_payload_archive(archive, "x64", "Driver/qvramdisk.inf");
  ASSERT_TRUE(inf) << inf.error();
  ASSERT_EQ(inf->files().size(), 1u);
  EXPECT_EQ(inf->files()[0].name, "Driver/qvramdisk.inf");
  EXPECT_EQ(text_of(inf->files()[0].contents), "x64 inf");

  // Another architecture's entry of that name is not it; a name the payload lacks keeps nothing
  // but is no error, and an architecture it lacks is the same error as without `only`.
  const auto none = qv::read_payload_archive(archive, "x64", "qvramdisk.inf");
  ASSERT_TRUE(none) << none.error();
  EXPECT_TRUE(none->files().empty());
  EXPECT_EQ(qv::read_payload_archive(archive, "x86", "Driver/qvramdisk.inf").error(),
            "the installer carries nothing for x86");

  // A flipped bit in the last body, which is dropped, and which deflate stored as it is.
  Bytes body(4096);
  std::uint32_t seed = 11;
  for (auto& byte : body) byte = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  auto entries = sample_entries();
  entries.push_back({"x64/zz.bin", body});
  Bytes flipped = qv::pack::pack_entries(entries);
  ASSERT_TRUE(qv::read_payload_archive(flipped, "x64", "Driver/qvramdisk.inf"));
  flipped[flipped.size() - 4 - 100] ^= 0x10;
  const auto got = qv::read_payload_archive(flipped, "x64", "Driver/qvramdisk.inf");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), qv::PAYLOAD_DAMAGED);
}

// The file road hands the stream over in pieces, and a piece may end anywhere: inside the
// stream, inside the checksum, or not come at all.
TEST(Payload, StreamInPieces) {
  const auto archive = qv::pack::pack_entries(sample_entries());
  const std::span<const std::uint8_t> header(archive.data(), 16);
  const std::span<const std::uint8_t> stream(archive.data() + 16, archive.size() - 16);
  class Pieces final : public qv::ArchiveInput {
   public:
    Pieces(std::span<const std::uint8_t> bytes, std::size_t size, std::size_t fail_after)
        : bytes_(bytes), size_(size), fail_after_(fail_after) {}
    std::optional<std::span<const std::uint8_t>> next() override {
      if (given_ >= fail_after_) return std::nullopt;
      const auto piece = bytes_.first(std::min(size_, bytes_.size()));
      bytes_ = bytes_.subspan(piece.size());
      given_ += piece.size();
      return piece;
    }

   private:
    std::span<const std::uint8_t> bytes_;
    std::size_t size_, fail_after_, given_ = 0;
  };
  for (const std::size_t size : {std::size_t{1}, std::size_t{3}, stream.size() - 2, stream.size()}) {
    Pieces pieces(stream, size, ~std::size_t{0});
    const auto got = qv::read_payload_archive(header, pieces, stream.size(), "x64");
    ASSERT_TRUE(got) << size << ": " << got.error();
    EXPECT_EQ(text_of(got->files()[2].contents), "x64 app");
  }
  for (const std::size_t fail_after : {std::size_t{0}, stream.size() / 2, stream.size() - 1}) {
    Pieces pieces(stream, 1, fail_after);
    const auto got = qv::read_payload_archive(header, pieces, stream.size(), "x64");
    ASSERT_FALSE(got) << fail_after;
    EXPECT_EQ(got.error(), qv::PAYLOAD_DAMAGED);
  }
  // A source that gives more than the archive holds is damaged too.
  Pieces longer(stream, stream.size(), ~std::size_t{0});
  EXPECT_FALSE(qv::read_payload_archive(header, longer, stream.size() - 1, "x64"));
}

TEST(Payload, ShorterContentThanTheHeaderSaysStillLoads) {
  auto content = qv::pack::payload_content(sample_entries());
  content.push_back('!');  // ignored after the last body
  const auto got = qv::read_payload_archive(archive_of(content, content.size() + 1000), "x64");
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->files().size(), 4u);
}

TEST(Payload, HugeBodyLengthIsRefusedBeforeItsBufferIsMade) {
  // The index claims far more than the stream can hold; the reader must not try to allocate it.
  Bytes content = {1, 0, 0, 0, 5, 0, 'x', '6', '4', '/', 'a'};
  for (int i = 0; i < 8; ++i) content.push_back(i == 6 ? 0x15 : 0);
  const auto got = qv::read_payload_archive(archive_of(content, ~std::uint64_t{0}), "x64");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), qv::PAYLOAD_DAMAGED);
}

TEST(Payload, HugeStoredLengthDoesNotAllocateIt) {
  const auto content = qv::pack::payload_content(sample_entries());
  const auto got = qv::read_payload_archive(archive_of(content, ~std::uint64_t{0}), "x64");
  ASSERT_TRUE(got) << got.error();
}

TEST(PayloadStore, LoadsOnceAndKeepsAFailure) {
  int loads = 0;
  qv::PayloadStore failing([&]() -> std::expected<qv::Payload, std::string> {
    ++loads;
    return std::unexpected(std::string(qv::PAYLOAD_DAMAGED));
  });
  for (int call = 0; call < 2; ++call) {
    const auto got = failing.get();
    ASSERT_FALSE(got) << call;
    EXPECT_EQ(got.error(), qv::PAYLOAD_DAMAGED);
  }
  EXPECT_EQ(loads, 1);

  const auto archive = qv::pack::pack_entries(sample_entries());
  qv::PayloadStore store([&] {
    ++loads;
    return qv::read_payload_archive(archive, "x64");
  });
  const auto first = store.get();
  const auto second = store.get();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->data(), second->data());  // the same kept list, not a copy
  EXPECT_EQ(loads, 2);
}

// The names alone come from the index: a body past it that is damaged is never read.
TEST(Payload, NamesFromTheIndexAlone) {
  const auto archive = qv::pack::pack_entries(sample_entries());
  EXPECT_EQ(qv::read_payload_names(archive, "x64"),
            (std::vector<std::string>{"Driver/qvramdisk.inf", "Policy/de-DE/QuolixRamDisk.adml",
                                      "QuolixRamDisk.exe", "empty.txt"}));
  EXPECT_EQ(qv::read_payload_names(archive, "arm64"),
            (std::vector<std::string>{"Driver/qvramdisk.inf", "QuolixRamDisk.exe"}));
  EXPECT_EQ(qv::read_payload_names(archive, "x86").error(), "the installer carries nothing for x86");
  Bytes cut(archive.begin(), archive.begin() + 20);
  EXPECT_EQ(qv::read_payload_names(cut, "x64").error(), qv::PAYLOAD_DAMAGED) << "an index cut short";
  Bytes other = archive;
  other[0] = 'X';
  EXPECT_EQ(qv::read_payload_names(other, "x64").error(), qv::PAYLOAD_DAMAGED);
}

TEST(Payload, InstallFolderNames) {
  const auto archive = qv::pack::pack_entries(sample_entries());
  qv::PayloadStore store([&] { return qv::read_payload_archive(archive, "x64"); });
  EXPECT_EQ(qv::install_folder_file_names(store.get()),
            (std::vector<std::string>{"Policy/de-DE/QuolixRamDisk.adml", "QuolixRamDisk.exe", "empty.txt",
                                      "QuolixRamDiskSetup.exe"}));
  const std::expected<std::span<const qv::PayloadFile>, std::string> failed =
      std::unexpected(std::string("x"));
  EXPECT_EQ(qv::install_folder_file_names(failed), (std::vector<std::string>{"QuolixRamDiskSetup.exe"}));
  // "Driver/" is compared exactly: "driver/" and "Drivers" stay.
  qv::PayloadStore cases([] {
    return qv::read_payload_archive(
        qv::pack::pack_entries({{"x64/driver/a", {}}, {"x64/Drivers", {}}, {"x64/Driver/b", {}}}), "x64");
  });
  EXPECT_EQ(qv::install_folder_file_names(cases.get()),
            (std::vector<std::string>{"driver/a", "Drivers", "QuolixRamDiskSetup.exe"}));
}

}  // namespace
