#include "protocol/debug_text.h"

#include <gtest/gtest.h>

#include "protocol/reply_reader.h"

namespace qv::protocol {
namespace {

std::string debug_of(const std::string& text) {
  auto e = read_reply(text);
  EXPECT_TRUE(e) << text << ": " << (e ? "" : e.error().message);
  return e ? debug_response(e->response) : "";
}

TEST(DebugResponse, StatusReply) {
  EXPECT_EQ(
      debug_of(
          R"({"version":2,"response":"status","memory":{"physical":8,"available":4,"ramDisks":2},"disks":[
        {"id":"A1","name":"R","size":4096,"fileSystem":"exfat","encrypted":true,"access":"me","mountPoints":["R:\\"],
         "held":4096,"bytesRead":1,"bytesWritten":2,"startup":{"keepFiles":true,"copiesOnHold":false,"letterTaken":"'"}}],
        "policy":{"maxUserSize":1},"missingStartup":[{"id":"S","name":"B","size":1,"fileSystem":"fat32",
        "encrypted":false,"keepFiles":false,"copies":0,"present":false,"copiesOnHold":true,
        "spec":{"name":"B","size":1,"mount":{"folder":"C:\\M"}}}]})"),
      "Status(Status { memory: MemoryStatus { physical: ByteCount(8), available: ByteCount(4), ram_disks: "
      "ByteCount(2), "
      "numa_nodes: 1 }, disks: [RamDisk { id: \"A1\", name: \"R\", size: ByteCount(4096), file_system: "
      "ExFat, "
      "encrypted: true, access: Me, owner: None, mine: false, mount_points: [\"R:\\\\\"], used: None, free: "
      "None, "
      "held: ByteCount(4096), all_memory: false, folders: [], numa_node: None, cluster_size: None, "
      "bytes_read: 1, "
      "bytes_written: 2, startup: Some(StartupState { keep_files: true, last_saved: None, copies_on_hold: "
      "false, "
      "save_error: None, letter_taken: Some('\\''), folder_unavailable: None }) }], driver: DriverStatus { "
      "version: None, interface: None, pending: None, update_error: None, problem: None }, policy: Policy { "
      "admins_only: false, max_disk_size: None, max_user_size: Some(ByteCount(1)), no_startup_disks: false, "
      "require_encryption: false }, may_manage: true, images: [], wear: None, missing_startup: "
      "Some([StartupDisk { "
      "id: \"S\", name: \"B\", size: ByteCount(1), file_system: Fat32, encrypted: false, all_memory: false, "
      "keep_files: false, copies: 0, present: false, last_saved: None, copies_on_hold: true, owner: None, "
      "mine: false, seed: None, spec: Some(DiskSpec { name: \"B\", size: ByteCount(1), file_system: Ntfs, "
      "encrypted: true, access: All, mount: Folder(\"C:\\\\M\"), indexed: false, all_memory: false, folders: "
      "[], "
      "numa_node: None, cluster_size: None }) }]), save_minutes: 10 })");
}

TEST(DebugResponse, OtherKinds) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"version":2,"response":"done"})", "Done"},
      {R"({"version":2,"response":"saved","name":"R","saved_at":5})", "Saved { name: \"R\", saved_at: 5 }"},
      {R"({"version":2,"response":"resized","name":"R","old":2048,"new":1024,"done":false})",
       "Resized { name: \"R\", old: ByteCount(2048), new: ByteCount(1024), done: false }"},
      {R"({"version":2,"response":"issues","issues":[]})", "Issues { issues: [] }"},
      {R"({"version":2,"response":"issues","issues":[{"issue":"letter-in-use","letter":"R"}]})",
       "Issues { issues: [LetterInUse { letter: 'R' }] }"},
      {R"({"version":2,"response":"ejected","id":"A1","name":"a\"b\\c\td'e"})",
       "Ejected { id: \"A1\", name: \"a\\\"b\\\\c\\td'e\" }"},
      {R"({"version":2,"response":"history","samples":[[1,2,3,4,5,6]]})",
       "History { samples: [UsageSample { time: 1, physical: ByteCount(2), available: ByteCount(3), "
       "ram_disks: ByteCount(4), read: ByteCount(5), written: ByteCount(6), disk_use: {}, disk_activity: {} "
       "}] }"},
      {R"({"version":2,"response":"history","samples":[[1,2,3,4,5,6,{"D":2,"C":1}]]})",
       "History { samples: [UsageSample { time: 1, physical: ByteCount(2), available: ByteCount(3), "
       "ram_disks: ByteCount(4), read: ByteCount(5), written: ByteCount(6), disk_use: {\"C\": ByteCount(1), "
       "\"D\": ByteCount(2)}, disk_activity: {} }] }"},
      {R"({"version":2,"response":"copies","name":"R","copies":[[1,null,2,3,4]],"on_hold":true})",
       "Copies { name: \"R\", copies: [SavedCopy { number: 1, id: None, saved_at: 2, disk_size: "
       "ByteCount(3), "
       "file_size: ByteCount(4) }], on_hold: true }"},
      {R"({"version":2,"response":"image-mounted","image":["P","N",1,false,"O",[],4096,null]})",
       "ImageMounted { image: MountedImage { path: \"P\", name: \"N\", size: ByteCount(1), read_only: false, "
       "owner: Some(\"O\"), mount_points: [], used: Some(ByteCount(4096)), free: None } }"},
      {R"({"version":2,"response":"imported","added":["A"],"problems":[]})",
       "Imported { added: [\"A\"], problems: [] }"},
      {R"({"version":2,"response":"error","error":{"kind":"startup-disk-there","message":"M","holders":[[1,2]]}})",
       "Error { error: ServiceError { kind: StartupDiskThere, message: \"M\", issues: [], "
       "holders: Some([HoldingProcess { id: 1, started: 2 }]) } }"},
      {R"({"version":2,"response":"created","disk":["A","N",1,"ntfs",true,"all",null,false,[],null,null,1,false,[],
          null,null,0,0],"issues":[],"seeded":["F",1,2,"E"]})",
       "Created { disk: RamDisk { id: \"A\", name: \"N\", size: ByteCount(1), file_system: Ntfs, encrypted: "
       "true, "
       "access: All, owner: None, mine: false, mount_points: [], used: None, free: None, held: ByteCount(1), "
       "all_memory: false, folders: [], numa_node: None, cluster_size: None, bytes_read: 0, bytes_written: "
       "0, "
       "startup: None }, issues: [], seeded: Some(Seeded { folder: \"F\", copied: 1, failed: 2, error: "
       "Some(\"E\") }) }"},
  };
  for (auto [json, debug] : cases) EXPECT_EQ(debug_of(json), debug) << json;
}

TEST(DebugString, Escapes) {
  const std::pair<std::string, std::string> strings[] = {
      {"plain", "\"plain\""},
      {"a b", "\"a b\""},
      {std::string("\0", 1), "\"\\0\""},
      {"\r\n\t\\\"'", "\"\\r\\n\\t\\\\\\\"'\""},
      {"\x01\x7F", "\"\\u{1}\\u{7f}\""},
      {"\xC2\xA0", "\"\\u{a0}\""},                             // no-break space, Zs
      {"\xE2\x80\x8B", "\"\\u{200b}\""},                       // zero-width space, Cf
      {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u{2028}\\u{2029}\""},  // Zl, Zp
      {"\xEE\x80\x80", "\"\\u{e000}\""},                       // private use, Co
      {"\xCD\xB8", "\"\\u{378}\""},                            // unassigned, Cn
      {"e\xCC\x81", "\"e\\u{301}\""},                          // combining acute, Grapheme_Extend
      {"\xE2\x80\x8C", "\"\\u{200c}\""},                       // ZWNJ: Cf and Grapheme_Extend
      {"\xD0\x96\xD0\xB0", "\"\xD0\x96\xD0\xB0\""},            // Cyrillic stays
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},            // emoji stays
      {"\xF0\x9F\x8F\xBB", "\"\xF0\x9F\x8F\xBB\""},            // skin tone modifier: Sk, not escaped
      {"\xF3\xA0\x80\x81", "\"\\u{e0001}\""},                  // language tag, Cf
      {"\xF4\x8F\xBF\xBF", "\"\\u{10ffff}\""},                 // noncharacter, Cn
  };
  for (const auto& [in, out] : strings) {
    std::string s;
    append_debug_string(s, in);
    EXPECT_EQ(s, out);
  }
  const std::pair<char32_t, std::string> characters[] = {
      {U'R', "'R'"},
      {U'\'', "'\\''"},
      {U'"', "'\"'"},
      {U'\\', "'\\\\'"},
      {U'\u200B', "'\\u{200b}'"},
      {U' ', "' '"},
      {U'\u3000', "'\\u{3000}'"},
  };
  for (const auto& [c, out] : characters) {
    std::string s;
    append_debug_character(s, c);
    EXPECT_EQ(s, out);
  }
}

}  // namespace
}  // namespace qv::protocol
