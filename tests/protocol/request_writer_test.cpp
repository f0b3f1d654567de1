/*
 * Pins the JSON text that encode_request writes for requests, down to key order, spacing and the
 * treatment of unset values. The tests build Request values, pass them through text_of and compare
 * the outcome with literals, whole or in part. text_of also holds the encoded length against
 * request_text_length, so each encoding exercises both functions. The last test closes the circle:
 * it parses the text again and expects read_disk_spec to return the DiskSpec it started from.
 */
#include <gtest/gtest.h>

#include "protocol/reply_reader.h"
#include "protocol/request.h"

namespace qv::protocol {
namespace {

// A failed encoding is reported but does not end the test, so the early return is needed before
// the buffer is dereferenced; the caller's comparison then fails on the empty string.
std::string text_of(const Request& r) {
  auto buffer = encode_request(r);
  EXPECT_TRUE(buffer) << buffer.error().message;
  if (!buffer) return {};
  EXPECT_EQ(buffer->length(), request_text_length(r));
  // The length goes in explicitly, so nothing depends on a terminating zero behind the text.
  return std::string(reinterpret_cast<const char*>(buffer->data()), buffer->length());
}

// Takes only bytes that from_bytes accepts, since the result is dereferenced unchecked. An empty
// list gives a password that is present but empty, which is not the same as nullopt.
Password password(std::initializer_list<std::uint8_t> bytes) {
  std::vector<std::uint8_t> v(bytes);
  return std::move(*Password::from_bytes(v));
}

// Sets only name and size. The other fields keep their defaults, so PLAIN_SPEC pins those defaults
// too.
DiskSpec plain_spec() {
  DiskSpec d;
  d.name = "R";
  d.size = ByteCount{1024};
  return d;
}

// Must stay the exact text of plain_spec(). False flags are written out, while empty folders and
// an unset numa_node or cluster_size leave no key at all.
const char* PLAIN_SPEC =
    R"({"name":"R","size":1024,"fileSystem":"ntfs","encrypted":true,"access":"all","mount":"any-letter",)"
    R"("indexed":false,"allMemory":false})";

TEST(EncodeRequest, EveryKind) {
  using R = Request;
  // Moves the fields off their defaults, which makes the optional keys folders, numaNode and
  // clusterSize appear.
  DiskSpec full = plain_spec();
  full.file_system = FileSystem::ExFat;
  full.encrypted = false;
  full.access = Access::Me;
  full.mount.kind = Mount::Letter{U'D'};
  full.indexed = true;
  full.all_memory = true;
  full.folders = {"Temp", "Cache\\Chrome"};
  full.numa_node = 1;
  full.cluster_size = 65536;
  // The folder list is present but empty and has to come out as [], whereas nullopt would drop the
  // key.
  DiskChange everything{"New", true, std::vector<std::string>{},
                        StartupChange{StartupChange::Add{{true, 3}, "C:\\S"}}};

  std::vector<std::pair<Request, std::string>> cases;
  auto add = [&](Request::Kind kind, std::string text) {
    cases.emplace_back(Request{std::move(kind)}, std::move(text));
  };
  const std::string head = R"({"version":2,"request":)";
  add(R::Status{}, head + R"("status"})");
  add(R::Validate{full},
      head + R"("validate","spec":{"name":"R","size":1024,"fileSystem":"exfat","encrypted":false,)"
             R"("access":"me","mount":{"letter":"D"},"indexed":true,"allMemory":true,)"
             R"("folders":["Temp","Cache\\Chrome"],"numaNode":1,"clusterSize":65536}})");
  // The two unset optionals differ: a missing startup is written as null, a missing seed leaves no
  // key.
  add(R::Create{plain_spec(), std::nullopt, true, std::nullopt},
      head + R"("create","spec":)" + PLAIN_SPEC + R"(,"startup":null,"free_name":true})");
  add(R::Create{plain_spec(), StartupOptions{false, 2}, false, "C:\\Seed"},
      head + R"("create","spec":)" + PLAIN_SPEC +
          R"(,"startup":{"keepFiles":false,"copies":2},"free_name":false,"seed":"C:\\Seed"})");
  add(R::Eject{"A1", true}, head + R"("eject","disk":"A1","force":true})");
  add(R::StartupList{}, head + R"("startup-list"})");
  add(R::Configure{"A1", {}}, head + R"("configure","disk":"A1","change":{}})");
  add(R::Configure{"A1", everything},
      head + R"("configure","disk":"A1","change":{"name":"New","allMemory":true,"folders":[],)"
             R"("startup":{"change":"add","options":{"keepFiles":true,"copies":3},"seed":"C:\\S"}}})");
  add(R::Configure{"A1", DiskChange{std::nullopt, std::nullopt, std::nullopt,
                                    StartupChange{StartupChange::Remove{}}}},
      head + R"("configure","disk":"A1","change":{"startup":{"change":"remove"}}})");
  // False is a set value here and is written; only nullopt keeps allMemory out of the change.
  add(R::Configure{"A1", DiskChange{std::nullopt, false, std::nullopt,
                                    StartupChange{StartupChange::RemoveIfNoCopies{}}}},
      head +
          R"("configure","disk":"A1","change":{"allMemory":false,"startup":{"change":"remove-if-no-copies"}}})");
  add(R::StartupRemove{"S"}, head + R"("startup-remove","name":"S"})");
  add(R::StartupRemoveIfNoCopies{"S"}, head + R"("startup-remove-if-no-copies","name":"S"})");
  add(R::StartupRemoveIfIdle{"S"}, head + R"("startup-remove-if-idle","name":"S"})");
  add(R::StartupCreate{"S"}, head + R"("startup-create","name":"S"})");
  add(R::Save{"A1"}, head + R"("save","disk":"A1"})");
  add(R::Erase{"A1"}, head + R"("erase","disk":"A1"})");
  add(R::Resize{"A1", std::nullopt, true}, head + R"("resize","disk":"A1","size":null,"dry_run":true})");
  // The largest 64-bit value must keep all its digits, which a detour through a double would lose.
  add(R::Resize{"A1", ByteCount{18446744073709551615u}, false},
      head + R"("resize","disk":"A1","size":18446744073709551615,"dry_run":false})");
  add(R::Copies{"S"}, head + R"("copies","name":"S"})");
  add(R::RestoreCopy{"S", 4294967295u, true},
      head + R"("restore-copy","name":"S","number":4294967295,"force":true})");
  add(R::KeepCurrent{"S"}, head + R"("keep-current","name":"S"})");
  add(R::History{24}, head + R"("history","hours":24})");
  // Rdimg leaves the format key out; the Vhdx case below writes it.
  add(R::Export{"A1", 0, std::nullopt, ImageFormat::Rdimg},
      head + R"("export","disk":"A1","handle":0,"password":null})");
  // Each byte becomes two lowercase hex digits with its leading zero kept: 00, ab, 7f.
  add(R::Export{"A1", 7, password({0x00, 0xAB, 0x7F}), ImageFormat::Vhdx},
      head + R"("export","disk":"A1","handle":7,"password":"00ab7f","format":"vhdx"})");
  add(R::Import{9, std::nullopt, std::nullopt, false, true},
      head + R"("import","handle":9,"password":null,"disk":null,"force":false,"encrypted":true})");
  // An empty password is written as "", apart from the null of the case above.
  add(R::Import{9, password({}), "A1", true, false},
      head + R"("import","handle":9,"password":"","disk":"A1","force":true,"encrypted":false})");
  // Unset copies leave no key, but zero copies are written as 0.
  add(R::StartupImport{{StartupImportDisk{plain_spec(), {true, std::nullopt}, std::nullopt},
                        StartupImportDisk{plain_spec(), {false, 0}, "X"}}},
      head + R"("startup-import","disks":[{"spec":)" + PLAIN_SPEC +
          R"(,"options":{"keepFiles":true}},{"spec":)" + PLAIN_SPEC +
          R"(,"options":{"keepFiles":false,"copies":0},"seed":"X"}]})");
  add(R::StartupImport{}, head + R"("startup-import","disks":[]})");
  add(R::MountImage{"C:\\i.vhdx", true}, head + R"("mount-image","path":"C:\\i.vhdx","read_only":true})");
  add(R::UnmountImage{"I1"}, head + R"("unmount-image","image":"I1"})");
  add(R::StartApp{{1, 3}}, head + R"("start-app","sessions":[1,3]})");
  add(R::StartApp{}, head + R"("start-app","sessions":[]})");
  add(R::SaveInterval{0}, head + R"("save-interval","minutes":0})");

  for (const auto& [request, expected] : cases) EXPECT_EQ(text_of(request), expected);
  // 13 characters up to the first comma, 10 for the request key with its colon, 8 for "status" and
  // the closing brace make 32.
  EXPECT_EQ(text_of(Request{R::Status{}}).size(), 32u);
}

TEST(EncodeRequest, MountForms) {
  DiskSpec d = plain_spec();
  // The folder is C:\Mnt\"R", so both backslashes and both quotes need an escape.
  d.mount.kind = Mount::Folder{"C:\\Mnt\\\"R\""};
  EXPECT_NE(text_of(Request{Request::Validate{d}}).find(R"("mount":{"folder":"C:\\Mnt\\\"R\""})"),
            std::string::npos);
  // A letter goes through the same escaping as a string; a bare quote would end the JSON value
  // early.
  d.mount.kind = Mount::Letter{U'"'};
  EXPECT_NE(text_of(Request{Request::Validate{d}}).find(R"("mount":{"letter":"\""})"), std::string::npos);
  d.mount.kind = Mount::Letter{U'\u00C9'};
  EXPECT_NE(text_of(Request{Request::Validate{d}}).find("\"mount\":{\"letter\":\"\xC3\x89\"}"),
            std::string::npos);
}

TEST(EncodeRequest, EscapesByteByByteAndCountsExactly) {
  struct Case {
    std::string name;
    std::string written;
  };
  const Case cases[] = {
      {"a\"b\\c\td\xD0\x96", R"("a\"b\\c\td)"
                             "\xD0\x96\""},
      {std::string("\x01\x1F\x7F/\b\f\n\r\0", 9), R"("\u0001\u001f)"
                                                  "\x7F"
                                                  R"(/\b\f\n\r\u0000")"},
      {"", R"("")"},
      {std::string(5000, '"'), "\"" +
                                   [] {
                                     std::string s;
                                     // Every quote doubles, so 5000 bytes become 10000 between the
                                     // enclosing quotes.
                                     for (int i = 0; i < 5000; ++i) s += "\\\"";
                                     return s;
                                   }() +
                                   "\""},
      {std::string(300, '\x02'), "\"" +
                                     [] {
                                       std::string s;
                                       // One control byte takes six characters, so 300 become
                                       // 1800.
                                       for (int i = 0; i < 300; ++i) s += "\\u0002";
                                       return s;
                                     }() +
                                     "\""},
  };
  for (const Case& c : cases) {
    Request r{Request::Eject{c.name, true}};
    std::string expected = R"({"version":2,"request":"eject","disk":)" + c.written + R"(,"force":true})";
    EXPECT_EQ(request_text_length(r), expected.size());
    EXPECT_EQ(text_of(r), expected);
  }
}

TEST(EncodeRequest, DiskSpecReadsBackUnchanged) {
  std::vector<DiskSpec> specs;
  specs.push_back(plain_spec());
  DiskSpec full = plain_spec();
  // Mixes escaped characters with a three-byte and a four-byte UTF-8 sequence, which must survive
  // both directions.
  full.name = "N\"\\\t\xE2\x80\x8B\xF0\x9F\x98\x80";
  full.size = ByteCount{18446744073709551615u};
  full.file_system = FileSystem::Fat32;
  full.encrypted = false;
  full.access = Access::Me;
  full.mount.kind = Mount::Folder{"C:\\M"};
  full.indexed = true;
  full.all_memory = true;
  full.folders = {"a", "b\\c"};
  // Zero is a set node and must not come back as unset.
  full.numa_node = 0;
  full.cluster_size = 4294967295u;
  specs.push_back(full);
  // The vector holds its own copy, so full can be altered for a third spec: a letter of four UTF-8
  // bytes, no folders and no node.
  full.mount.kind = Mount::Letter{U'\U0001F600'};
  full.folders.clear();
  full.numa_node.reset();
  specs.push_back(full);

  for (const DiskSpec& spec : specs) {
    std::string text = text_of(Request{Request::Validate{spec}});
    auto json = parse_json(text);
    ASSERT_TRUE(json) << text;
    // Points into json, which therefore has to outlive it.
    const JsonValue* value = nullptr;
    for (const JsonMember& m : json->members) {
      if (m.key == "spec") value = &m.value;
    }
    ASSERT_NE(value, nullptr);
    auto back = read_disk_spec(*value);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, spec) << text;
  }
}

}  // namespace
}  // namespace qv::protocol
