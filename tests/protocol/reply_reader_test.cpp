#include "protocol/reply_reader.h"

#include <gtest/gtest.h>

#include "protocol/debug_text.h"

namespace qv::protocol {
namespace {

const std::string MEMORY =
    R"("memory":{"physical":17179869184,"available":8589934592,"ramDisks":1073741824})";

const std::string RAM_DISK =
    R"({"id":"A1","name":"Scratch","size":1073741824,"fileSystem":"ntfs","encrypted":true,
  "access":"me","owner":"PC\\ann","mine":true,"mountPoints":["R:\\","C:\\Mnt\\R"],"used":4096,"free":1073737728,
  "held":1073741824,"allMemory":false,"folders":["Temp"],"numaNode":0,"clusterSize":4096,"bytesRead":10,
  "bytesWritten":20,"startup":{"keepFiles":true,"lastSaved":5,"copiesOnHold":false,"letterTaken":"R"}})";

const std::string STARTUP_DISK = R"({"id":"S1","name":"Build","size":2147483648,"fileSystem":"exfat",
  "encrypted":false,"keepFiles":true,"copies":2,"present":false,"copiesOnHold":false,
  "spec":{"name":"Build","size":2147483648,"mount":{"letter":"B"}}})";

const std::string ISSUE = R"({"issue":"letter-in-use","letter":"R"})";

Envelope read_ok(const std::string& text) {
  auto r = read_reply(text);
  EXPECT_TRUE(r) << text << "\n" << (r ? "" : r.error().message);
  return r ? std::move(*r) : Envelope{};
}

std::string refusal(const std::string& text) {
  auto r = read_reply(text);
  EXPECT_FALSE(r) << text;
  return r ? "" : r.error().message;
}

TEST(ReadReply, EveryKindFromARealisticMessage) {
  struct Case {
    std::string text;
    std::size_t kind;
  };
  const Case cases[] = {
      {R"({"version":2,"response":"status",)" + MEMORY + R"(,"disks":[)" + RAM_DISK + R"(],
          "driver":{"version":"1.3.1","interface":5},"policy":{"adminsOnly":true,"maxDiskSize":1099511627776},
          "mayManage":false,"images":[{"path":"C:\\i.rdimg","name":"I","size":1,"readOnly":true,"mountPoints":[]}],
          "wear":{"since":1,"written":2,"read":3,"ssd":{"size":4,"endurance":5,"measured":true}},
          "missingStartup":[)" +
           STARTUP_DISK + R"(],"saveMinutes":15})",
       0},
      {R"({"version":2,"response":"issues","issues":[)" + ISSUE + R"(,{"issue":"empty-name"}]})", 1},
      {R"({"version":2,"response":"created","disk":)" + RAM_DISK +
           R"(,"issues":[],"seeded":{"folder":"C:\\Seed","copied":3,"failed":0}})",
       2},
      {R"({"version":2,"response":"ejected","id":"A1","name":"Scratch"})", 3},
      {R"({"version":2,"response":"startup-disks","disks":[)" + STARTUP_DISK + "]}", 4},
      {R"({"version":2,"response":"saved","name":"R","saved_at":5})", 5},
      {R"({"version":2,"response":"erased","name":"R","left":1})", 6},
      {R"({"version":2,"response":"exported","name":"R","chunks":18446744073709551615})", 7},
      {R"({"version":2,"response":"history","samples":[{"time":1,"physical":2,"available":3,"ramDisks":4,"read":5,
          "written":6,"diskUse":{"R":1}},[1,2,3,4,5,6]]})",
       8},
      {R"({"version":2,"response":"resized","name":"R","old":2048,"new":1024,"done":true})", 9},
      {R"({"version":2,"response":"copies","name":"R","copies":[{"number":3,"savedAt":5,"diskSize":1,"fileSize":1},
          [4,7,6,1,1]],"on_hold":false})",
       10},
      {R"({"version":2,"response":"image-mounted","image":["P","N",1,false,null,["M"],null,null]})", 11},
      {R"({"version":2,"response":"imported","added":["A"],"problems":[]})", 12},
      {R"({"version":2,"response":"done"})", 13},
      {R"({"version":2,"response":"error","error":{"kind":"in-use","message":"M","holders":[{"id":4,"started":9}]}})",
       14},
  };
  for (const Case& c : cases) EXPECT_EQ(read_ok(c.text).response.kind.index(), c.kind) << c.text;
}

TEST(ReadReply, StatusReadsEveryMember) {
  auto e = read_ok(R"({"version":2,"response":"status",)" + MEMORY + R"(,"disks":[)" + RAM_DISK + "]}");
  const Status& s = std::get<Response::Status>(e.response.kind).status;
  ASSERT_EQ(s.disks.size(), 1u);
  const RamDisk& d = s.disks[0];
  EXPECT_EQ(d.id, "A1");
  EXPECT_EQ(d.name, "Scratch");
  EXPECT_EQ(d.access, Access::Me);
  EXPECT_EQ(d.mount_points, (std::vector<std::string>{"R:\\", "C:\\Mnt\\R"}));
  EXPECT_EQ(d.used, ByteCount{4096});
  EXPECT_EQ(d.numa_node, 0u);
  ASSERT_TRUE(d.startup);
  EXPECT_EQ(d.startup->letter_taken, U'R');
  EXPECT_EQ(s.memory.numa_nodes, 1u);
}

TEST(ReadReply, DefaultsOfAMinimalStatus) {
  auto e = read_ok(R"({"version":2,"response":"status",)" + MEMORY + R"(,"disks":[]})");
  const Status& s = std::get<Response::Status>(e.response.kind).status;
  EXPECT_TRUE(s.may_manage);
  EXPECT_EQ(s.save_minutes, 10u);
  EXPECT_TRUE(s.images.empty());
  EXPECT_FALSE(s.wear);
  EXPECT_FALSE(s.missing_startup);
  EXPECT_FALSE(s.driver.version || s.driver.interface_number || s.driver.pending || s.driver.update_error ||
               s.driver.problem);
  EXPECT_FALSE(s.policy.admins_only || s.policy.no_startup_disks || s.policy.require_encryption ||
               s.policy.max_disk_size || s.policy.max_user_size);
}

// Replies that read, with the fact that shows they read right.
TEST(ReadReply, Accepted) {
  EXPECT_EQ(read_ok(R"({"response":"done","version":7,"extra":[1,2]})").version, 7u);
  EXPECT_EQ(read_ok(R"({"version":4294967295,"response":13})").response.kind.index(), 13u);
  EXPECT_EQ(read_ok("{\"version\":2,\"response\":\"done\"} \r\n\t").response.kind.index(), 13u);
  const std::string status = R"({"version":2,"response":"status",)" + MEMORY;
  auto s = [&](const std::string& rest) {
    return std::get<Response::Status>(read_ok(status + rest).response.kind).status;
  };
  EXPECT_FALSE(s(R"(,"disks":[],"wear":null,"missingStartup":null})").missing_startup);
  EXPECT_TRUE(s(R"(,"disks":[],"missingStartup":[]})").missing_startup->empty());
  EXPECT_FALSE(s(R"(,"disks":[],"policy":{},"driver":[]})").policy.admins_only);
  EXPECT_EQ(s(R"(,"disks":[],"driver":{"problem":{"missing":null}}})").driver.problem,
            DriverProblem::Missing);
  EXPECT_EQ(s(R"(,"disks":[],"saveMinutes":0})").save_minutes, 0u);
  EXPECT_EQ(s(R"(,"disks":[],"unknown":{"deep":[[{}]]}})").disks.size(), 0u);
  // A repeated map key keeps the later value; the map is sorted by key.
  auto h = read_ok(R"({"version":2,"response":"history","samples":[{"time":1,"physical":2,"available":3,
      "ramDisks":4,"read":5,"written":6,"diskUse":{"b":1,"a":2,"b":9}}]})");
  const auto& use = std::get<Response::History>(h.response.kind).samples[0].disk_use;
  ASSERT_EQ(use.size(), 2u);
  EXPECT_EQ(use.begin()->first, "a");
  EXPECT_EQ(use.at("b"), ByteCount{9});
  // "seeded" null or absent: no seed result.
  const std::string created = R"({"version":2,"response":"created","disk":)" + RAM_DISK + R"(,"issues":[])";
  EXPECT_FALSE(std::get<Response::Created>(read_ok(created + "}").response.kind).seeded);
  EXPECT_FALSE(std::get<Response::Created>(read_ok(created + R"(,"seeded":null})").response.kind).seeded);
  auto err = read_ok(R"({"version":2,"response":"error","error":["not-found","M"]})");
  const ServiceError& se = std::get<Response::Error>(err.response.kind).error;
  EXPECT_EQ(se.kind, ServiceErrorKind::NotFound);
  EXPECT_FALSE(se.holders);
  auto err2 =
      read_ok(R"({"version":2,"response":"error","error":{"kind":{"in-use":null},"message":"M","holders":[],
      "code":7}})");
  EXPECT_TRUE(std::get<Response::Error>(err2.response.kind).error.holders->empty());
}

// Replies that must not be used, with a word the account has to contain.
TEST(ReadReply, Refused) {
  struct Case {
    std::string text;
    std::string account_holds;
  };
  const std::string status = R"({"version":2,"response":"status",)" + MEMORY;
  const std::string disk_without_held =
      R"({"id":"A","name":"N","size":1,"fileSystem":"ntfs","encrypted":false,
      "access":"all","mountPoints":[],"bytesRead":0,"bytesWritten":0})";
  const std::string sample = R"("time":1,"physical":2,"available":3,"ramDisks":4,"written":6)";
  const Case cases[] = {
      {"", "end of input"},
      {"[]", "struct Envelope"},
      {"\"done\"", "struct Envelope"},
      {R"({"response":"done"})", "missing field `version`"},
      {R"({"version":2,"version":2,"response":"done"})", "duplicate field `version`"},
      {R"({"version":-1,"response":"done"})", "version"},
      {R"({"version":4294967296,"response":"done"})", "version"},
      {R"({"version":2.0,"response":"done"})", "version"},
      {R"({"version":2})", "missing field `response`"},
      {R"({"version":2,"response":"done","response":"done"})", "duplicate field `response`"},
      {R"({"version":2,"response":15})", "response"},
      {R"({"version":2,"response":"Done"})",
       "`status`, `issues`, `created`, `ejected`, `startup-disks`, `saved`, "
       "`erased`, `exported`, `history`, `resized`, `copies`, "
       "`image-mounted`, `imported`, `done`, `error`"},
      {R"({"version":2,"response":null})", "response"},
      {R"({"version":2,"response":"done"}x)", "parse error"},
      {R"({"version":2,"response":"done"}{})", "parse error"},
      {status + "}", "missing field `disks`"},
      {R"({"version":2,"response":"status","disks":[]})", "missing field `memory`"},
      {status + R"(,"disks":[],"disks":[]})", "duplicate field `disks`"},
      {status + R"(,"disks":[],"mayManage":null})", "mayManage"},
      {status + R"(,"disks":[],"images":null})", "images"},
      {status + R"(,"disks":[)" + disk_without_held + "]}", "missing field `held`"},
      {status + R"(,"disks":[],"driver":{"problem":"Missing"}})", "problem"},
      {status + R"(,"disks":[],"driver":{"problem":{"missing":null,"incompatible":null}}})", "problem"},
      {R"({"version":2,"response":"created","disk":)" + RAM_DISK + R"(,"issues":null})", "issues"},
      {R"({"version":2,"response":"created","disk":)" + RAM_DISK + R"(,"issues":[],"seeded":[]})",
       "struct Seeded"},
      {R"({"version":2,"response":"resized","name":"R","old":1,"new":2})", "missing field `done`"},
      {R"({"version":2,"response":"ejected","id":"A","name":"B","name":"C"})", "duplicate field `name`"},
      {R"({"version":2,"response":"image-mounted","image":["P","N",1,false,null,["M"],null]})",
       "struct MountedImage with 8 elements"},
      {R"({"version":2,"response":"copies","name":"R","copies":[{"number":4294967296,"savedAt":5,"diskSize":1,
          "fileSize":1}],"on_hold":false})",
       "number"},
      {R"({"version":2,"response":"history","samples":[[1,2,3,4,5]]})", "struct UsageSample with 8 elements"},
      {R"({"version":2,"response":"history","samples":[{)" + sample + R"(,"read":-1}]})", "read"},
      {R"({"version":2,"response":"history","samples":[{)" + sample + R"(,"read":1.5}]})", "read"},
      {R"({"version":2,"response":"history","samples":[{)" + sample + R"(,"read":5,"diskUse":null}]})",
       "diskUse"},
      {R"({"version":2,"response":"error","error":{"kind":"in_use","message":"M"}})", "in_use"},
      {R"({"version":2,"response":"error","error":{"kind":"IN-USE","message":"M"}})", "IN-USE"},
      {R"({"version":2,"response":"error","error":{"kind":5,"message":"M"}})", "kind"},
      {R"({"version":2,"response":"error","error":{"kind":"denied","message":"M","message":"N"}})",
       "message"},
      {R"({"version":2,"response":"error","error":{"kind":"denied","message":"M","issues":null}})", "issues"},
      {R"({"version":2,"response":"error","error":{"kind":"denied","message":"M","holders":[{"id":-1,"started":1}]}})",
       "id"},
      {R"({"version":2,"response":"error","error":["not-found"]})", "struct ServiceError"},
      {R"({"version":2,"response":"error","error":["not-found","M",[],null,1]})", "struct ServiceError"},
      {R"({"version":2,"response":"issues","issues":{}})", "issues"},
      {R"({"version":2,"response":"issues","issues":[{"issue":22}]})", "issue"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"letter-in-use","letter":"RS"}]})", "letter"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"letter-in-use","letter":""}]})", "letter"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"letter-in-use"}]})", "missing field `letter`"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"Empty-Name"}]})", "Empty-Name"},
      {R"({"version":2,"response":"issues","issues":[{"letter":"R"}]})", "missing field `issue`"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"empty-name","issue":"empty-name"}]})",
       "duplicate field `issue`"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"exceeds-recommended-share","percent":4294967296}]})",
       "percent"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"too-many-folders","limit":-1}]})", "limit"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"above-policy-size","maximum":1.5}]})",
       "maximum"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"name-too-long","limit":32,"file_system":1}]})",
       "file_system"},
  };
  for (const Case& c : cases) {
    std::string account = refusal(c.text);
    EXPECT_NE(account.find(c.account_holds), std::string::npos) << c.text << "\n" << account;
  }
}

TEST(ReadReply, NamesFromTheReplyAreEscapedAndCutInAccounts) {
  const std::string long_tag(10000, 't');
  const std::string sample =
      R"({"time":1,"physical":2,"available":3,"ramDisks":4,"read":5,"written":6,"diskUse":)";
  struct Case {
    std::string text;
    std::string account_holds;
  };
  const Case cases[] = {
      {R"({"version":2,"response":"do\nne\u200b"})", "unknown variant `do\\nne\\u{200b}`"},
      {R"({"version":2,"response":"error","error":{"kind":"a\tb","message":"M"}})",
       "unknown variant `a\\tb`"},
      {R"({"version":2,"response":")" + long_tag + R"("})",
       "`" + std::string(64, 't') + "... (9936 more bytes left out)`"},
      {R"({"version":2,"response":"history","samples":[)" + sample + R"({"R\n":-1}}]})", "R\\n"},
  };
  for (const Case& c : cases) {
    std::string account = refusal(c.text);
    EXPECT_NE(account.find(c.account_holds), std::string::npos) << account.substr(0, 300);
    EXPECT_EQ(account.find('\n'), std::string::npos) << account.substr(0, 300);
    EXPECT_LT(account.size(), 1000u);
  }
}

TEST(ReadReply, DepthCountsTheReplyAsTheFirstLevel) {
  auto with_skipped = [](std::size_t levels) {
    return R"({"version":2,"response":"done","skip":)" + std::string(levels, '[') + std::string(levels, ']') +
           "}";
  };
  EXPECT_TRUE(read_reply(with_skipped(126)));
  EXPECT_FALSE(read_reply(with_skipped(127)));
}

TEST(ReadValidationIssue, KindsTagsAndArrayForm) {
  struct Case {
    const char* text;
    const char* debug;
  };
  const Case cases[] = {
      {R"({"issue":"empty-name","name":"x"})", "EmptyName"},
      {R"({"name":"x","issue":"name-in-use"})", "NameInUse { name: \"x\" }"},
      {R"({"issue":11,"letter":"R"})", "LetterInUse { letter: 'R' }"},
      {R"({"issue":"above-maximum-size","maximum":4294967296})",
       "AboveMaximumSize { maximum: ByteCount(4294967296), file_system: None }"},
      {R"({"issue":"above-maximum-size","maximum":1,"file_system":null})",
       "AboveMaximumSize { maximum: ByteCount(1), file_system: None }"},
      {R"({"issue":"cluster-size","size":512,"file_system":{"exfat":{}}})",
       "ClusterSize { size: 512, file_system: ExFat }"},
      {R"(["above-maximum-size",1,"fat32"])",
       "AboveMaximumSize { maximum: ByteCount(1), file_system: Some(Fat32) }"},
      {R"(["no-such-numa-node",2,0])", "NoSuchNumaNode { node: 2, nodes: 0 }"},
      {R"(["encryption-required"])", "EncryptionRequired"},
  };
  for (const Case& c : cases) {
    auto v = parse_json(c.text);
    ASSERT_TRUE(v);
    auto issue = read_validation_issue(*v);
    ASSERT_TRUE(issue) << c.text << ": " << issue.error().message;
    EXPECT_EQ(debug_validation_issue(*issue), c.debug);
  }
  for (const char* text : {R"(["above-maximum-size",1])", R"(["empty-name",1])", "[]", "\"empty-name\""}) {
    EXPECT_FALSE(read_validation_issue(*parse_json(text))) << text;
  }
}

TEST(ReadDiskSpec, DefaultsAndTagRules) {
  auto spec = read_disk_spec(*parse_json(R"({"name":"R","size":1})"));
  ASSERT_TRUE(spec);
  EXPECT_EQ(spec->file_system, FileSystem::Ntfs);
  EXPECT_TRUE(spec->encrypted);
  EXPECT_EQ(spec->access, Access::All);
  EXPECT_TRUE(std::holds_alternative<Mount::AnyLetter>(spec->mount.kind));
  EXPECT_FALSE(spec->indexed || spec->all_memory || spec->numa_node || spec->cluster_size);
  EXPECT_TRUE(spec->folders.empty());

  struct Case {
    const char* members;
    bool reads;
  };
  const Case cases[] = {
      {R"("encrypted":null)", false},
      {R"("folders":null)", false},
      {R"("numaNode":null)", true},
      {R"("mount":"any-letter")", true},
      {R"("mount":{"any-letter":null})", true},
      {R"("mount":{"any-letter":{}})", true},
      {R"("mount":{"any-letter":1})", false},
      {R"("mount":"letter")", false},
      {R"("mount":"folder")", false},
      {R"("mount":{"letter":"D","folder":"C:\\x"})", false},
      {R"("mount":{})", false},
      {R"("mount":{"letter":"DE"})", false},
      {R"("mount":{"letter":""})", false},
      {R"("mount":{"letter":"\u00e9"})", true},
      {R"("mount":{"folder":"rel"})", true},
      {R"("access":"All")", false},
      {R"("access":1)", false},
      {R"("access":{"me":{}})", true},
      {R"("fileSystem":"NTFS")", false},
      {R"("fileSystem":{"fat32":null})", true},
      {R"("numaNode":4294967296)", false},
      {R"("size":-1)", false},
  };
  for (const Case& c : cases) {
    std::string text = std::string(R"({"name":"R","size":1,)") + c.members + "}";
    EXPECT_EQ(static_cast<bool>(read_disk_spec(*parse_json(text))), c.reads) << text;
  }
  // The array form: name and size are the least.
  EXPECT_TRUE(read_disk_spec(*parse_json(R"(["R",1])")));
  EXPECT_FALSE(read_disk_spec(*parse_json(R"(["R"])")));
  EXPECT_FALSE(
      read_disk_spec(*parse_json(R"(["R",1,"ntfs",true,"all","any-letter",false,false,[],null,null,1])")));
}

TEST(ReadReply, RecordArrayFormsHaveTheirElementCounts) {
  const std::string status = R"({"version":2,"response":"status","disks":[],"memory":)";
  struct Case {
    std::string text;
    bool reads;
  };
  const std::string disk18 =
      R"(["A","N",1,"ntfs",true,"all",null,false,[],null,null,1,false,[],null,null,0,0)";
  const Case cases[] = {
      {status + "[1,2,3]}", true},
      {status + "[1,2,3,4]}", true},
      {status + "[1,2]}", false},
      {status + "[1,2,3,4,5]}", false},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[)" + disk18 + "]]}", true},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[)" + disk18 + ",null]]}", true},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[["A"]]})", false},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[],"wear":[1,2,3,[4,5,true]]})", true},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[],"wear":[1,2,3,[4,5]]})", false},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[],"policy":[true]})", true},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[],"policy":[false,null,null,false,false,1]})",
       false},
      {R"({"version":2,"response":"created","disk":)" + disk18 + R"(],"issues":[],"seeded":["F",1,2]})",
       true},
      {R"({"version":2,"response":"created","disk":)" + disk18 + R"(],"issues":[],"seeded":["F",1]})", false},
      {R"({"version":2,"response":"startup-disks","disks":[["S","N",1,"ntfs",true,false,true,0,true,null,false,null]]})",
       true},
      {R"({"version":2,"response":"startup-disks","disks":[["S","N",1,"ntfs",true,false,true,0,true,null,false]]})",
       false},
      {R"({"version":2,"response":"error","error":{"kind":"denied","message":"M","holders":[[1,2]]}})", true},
      {R"({"version":2,"response":"error","error":{"kind":"denied","message":"M","holders":[[1]]}})", false},
      {R"({"version":2,"response":"status","memory":[1,2,3],"disks":[],"policy":"x"})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<bool>(read_reply(c.text)), c.reads) << c.text;
  // Status has no array form of its own.
  EXPECT_FALSE(read_reply(R"({"version":2,"response":"status","status":[[1,2,3],[]]})"));
}

TEST(ReadReply, StartupDiskSpecIsOptional) {
  const std::string head = R"({"version":2,"response":"startup-disks","disks":[{"id":"S","name":"N","size":1,
      "fileSystem":"ntfs","encrypted":true,"keepFiles":true,"copies":0,"present":true,"copiesOnHold":false)";
  EXPECT_FALSE(std::get<Response::StartupDisks>(read_ok(head + "}]}").response.kind).disks[0].spec);
  EXPECT_FALSE(
      std::get<Response::StartupDisks>(read_ok(head + R"(,"spec":null}]})").response.kind).disks[0].spec);
  EXPECT_FALSE(read_reply(R"({"version":2,"response":"startup-disks","disks":[{"id":"S","name":"N","size":1,
      "fileSystem":"ntfs","encrypted":true,"keepFiles":true,"present":true,"copiesOnHold":false}]})"));
}

}  // namespace
}  // namespace qv::protocol
