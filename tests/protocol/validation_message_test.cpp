#include "protocol/validation_message.h"

#include <gtest/gtest.h>

#include "protocol/reply_reader.h"
#include "protocol/unexpected_answer.h"

namespace qv::protocol {
namespace {

TEST(FormatByteCount, Table) {
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1, "1 bytes"},
      {1023, "1023 bytes"},
      {1024, "1 KB"},
      {1126, "1.1 KB"},
      {1152, "1.12 KB"},
      {1408, "1.38 KB"},
      {1536, "1.5 KB"},
      {10240, "10 KB"},
      {10752, "10.5 KB"},
      {102400, "100 KB"},
      {1047552, "1023 KB"},
      {1048575, "1024 KB"},
      {1048576, "1 MB"},
      {1073741824, "1 GB"},
      {1610612736, "1.5 GB"},
      {1099511627776, "1 TB"},
      {1125899906842624, "1024 TB"},
      {18446744073709551615u, "16777216 TB"},
  };
  for (auto [n, text] : cases) EXPECT_EQ(format_byte_count(ByteCount{n}), text) << n;
}

TEST(FormatFileSystem, Names) {
  EXPECT_EQ(format_file_system(FileSystem::Ntfs), "NTFS");
  EXPECT_EQ(format_file_system(FileSystem::ExFat), "exFAT");
  EXPECT_EQ(format_file_system(FileSystem::Fat32), "FAT32");
}

ValidationIssue issue(const char* json) {
  auto v = parse_json(json);
  EXPECT_TRUE(v) << json;
  if (!v) return ValidationIssue{};
  auto i = read_validation_issue(*v);
  EXPECT_TRUE(i) << json << ": " << (i ? "" : i.error().message);
  return i ? *i : ValidationIssue{};
}

TEST(ValidationIssueMessage, EveryKind) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"issue":"empty-name"})", "The disk needs a name."},
      {R"({"issue":"forbidden-character","character":"\\"})", "A disk name cannot contain \"\\\"."},
      {R"({"issue":"name-too-long","limit":32,"file_system":"ntfs"})",
       "NTFS volume names are limited to 32 characters."},
      {R"({"issue":"name-in-use","name":"{}"})", "There is already a volume named \"{}\"."},
      {R"({"issue":"name-of-startup-disk","name":"B"})", "\"B\" is the name of a disk made at startup."},
      {R"({"issue":"below-minimum-size","minimum":2097152,"file_system":"fat32"})",
       "FAT32 needs at least 2 MB."},
      {R"({"issue":"above-maximum-size","maximum":4294967296})", "A RAM disk can be up to 4 GB."},
      {R"({"issue":"above-maximum-size","maximum":4294967296,"file_system":null})",
       "A RAM disk can be up to 4 GB."},
      {R"({"issue":"above-maximum-size","maximum":34359738368,"file_system":"fat32"})",
       "Windows formats FAT32 volumes up to 32 GB."},
      {R"({"issue":"exceeds-physical-memory","physical":17179869184})",
       "The disk would not fit into the 16 GB of memory."},
      {R"({"issue":"exceeds-available-memory","available":1610612736})",
       "Only 1.5 GB of memory is free now; filling the disk would push programs out of memory."},
      {R"({"issue":"all-memory-not-free","available":1024})",
       "Only 1 KB of memory is free now, too little for a disk that takes all its memory at once."},
      {R"({"issue":"exceeds-recommended-share","percent":50})",
       "The disk takes more than 50% of memory; Windows may slow down once it fills."},
      {R"({"issue":"letter-in-use","letter":"R"})", "Drive R: is taken."},
      {R"({"issue":"invalid-letter","letter":"\u00c9"})",
       "\"\xC3\x89\" is not a drive letter a disk can have; use D to Z."},
      {R"({"issue":"invalid-folder","folder":"rel"})",
       "\"rel\" is not a full path to a folder, like C:\\Build."},
      {R"({"issue":"permissions-need-ntfs","file_system":"exfat"})",
       "exFAT has no permissions, so the disk cannot be kept to you; choose NTFS or all users."},
      {R"({"issue":"above-policy-size","maximum":1073741824})",
       "Your administrator allows RAM disks up to 1 GB."},
      {R"({"issue":"above-policy-total","maximum":2147483648,"held":1073741824})",
       "Your administrator allows you 2 GB of RAM disks; yours take 1 GB already."},
      {R"({"issue":"encryption-required"})", "Your administrator requires RAM disks to be encrypted."},
      {R"({"issue":"invalid-folder-to-make","folder":"C:\\x"})",
       "\"C:\\x\" is not a folder to make on the disk; give a path below its root, like Temp or "
       "Cache\\Chrome."},
      {R"({"issue":"too-many-folders","limit":18446744073709551615})",
       "A disk makes 18446744073709551615 folders at most."},
      {R"({"issue":"no-such-numa-node","node":2,"nodes":0})",
       "There is no NUMA node 2: this computer has nodes 0 to 0."},
      {R"({"issue":"no-such-numa-node","node":5,"nodes":4})",
       "There is no NUMA node 5: this computer has nodes 0 to 3."},
      {R"({"issue":"cluster-size","size":65536,"file_system":"exfat"})",
       "exFAT on a disk of this size cannot have clusters of 64 KB."},
      {R"({"issue":"cluster-size","size":512,"file_system":"exfat"})",
       "exFAT on a disk of this size cannot have clusters of 512 bytes."},
  };
  for (auto [json, sentence] : cases) EXPECT_EQ(validation_issue_message(issue(json)), sentence) << json;
}

TEST(UnexpectedAnswer, Forms) {
  EXPECT_EQ(unexpected_answer(fail("talking to the service: message too large")),
            "talking to the service: message too large");
  auto reply = [](const char* text) -> Result<Response> {
    auto e = read_reply(text);
    EXPECT_TRUE(e) << text;
    return e->response;
  };
  EXPECT_EQ(unexpected_answer(reply(R"({"version":2,"response":"done"})")),
            "unexpected answer from the service: Done");
  EXPECT_EQ(
      unexpected_answer(reply(R"({"version":2,"response":"error","error":{"kind":"invalid","message":"Bad.",
      "issues":[{"issue":"empty-name"},{"issue":"letter-in-use","letter":"R"},{"issue":"encryption-required"}]}})")),
      "Bad.\n  Drive R: is taken.\n  Your administrator requires RAM disks to be encrypted.");
  EXPECT_EQ(
      unexpected_answer(reply(R"({"version":2,"response":"error","error":{"kind":"invalid","message":"Bad.",
      "issues":[{"issue":"empty-name"}]}})")),
      "Bad.");
  EXPECT_EQ(unexpected_answer(reply(R"({"version":2,"response":"error","error":["denied","No."]})")), "No.");
  // Only the joins of the issues begin a line; the service's words and names never do.
  EXPECT_EQ(
      unexpected_answer(reply(R"({"version":2,"response":"error","error":{"kind":"invalid",
      "message":"Bad.\n2026-01-02 03:04:05  uninstalled\u0000","issues":[{"issue":"empty-name"},
      {"issue":"name-in-use","name":"R\u202e\nx"}]}})")),
      "Bad.\\n2026-01-02 03:04:05  uninstalled\\u0000\n  There is already a volume named \"R\\u202e\\nx\".");
}

TEST(UnexpectedAnswer, KeepsOnlyTheStartOfAHugeReply) {
  // A reply of 4 MiB, nearly all of it disk names, would print a few MB of debug text.
  std::string added = "[";
  for (int i = 0; i < 40000; ++i) added += std::string(i ? "," : "") + "\"" + std::string(100, 'n') + "\"";
  added += "]";
  auto e = read_reply(R"({"version":2,"response":"imported","added":)" + added + R"(,"problems":[]})");
  ASSERT_TRUE(e);
  const std::string text = unexpected_answer(e->response);
  const std::string start = "unexpected answer from the service: Imported { added: [\"nnn";
  EXPECT_EQ(text.substr(0, start.size()), start);
  EXPECT_LE(text.size(),
            std::string("unexpected answer from the service: ").size() + MAX_DEBUG_TEXT_BYTES + 40);
  EXPECT_TRUE(text.ends_with(" more bytes left out)")) << text.substr(text.size() - 60);
}

}  // namespace
}  // namespace qv::protocol
