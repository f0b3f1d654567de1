/*
 * Compile-time data that tells the generic reader and printer how to treat the protocol's enums,
 * records, validation issues and reply kinds, with hand-written codecs for the three shapes the
 * generic ones cannot handle. Reading starts in a type's codec, which looks up the traits here and
 * passes every known member on to the codec of that member's own type, so nested records recurse
 * through these tables. For tagged kinds, a tag is first turned into an index, and the index
 * selects the variant alternative to fill. Array order therefore carries meaning throughout. A
 * specialisation must be declared ahead of the first table whose members use it.
 */
#pragma once
// One field-descriptor table per record: debug name, JSON key and presence of each member in
// declaration order. The reply reader and the debug printer both work from these tables.

#include "protocol/record_table.h"

namespace qv::protocol::detail {

using namespace std::string_view_literals;

// The generic enum codec casts a tag's position straight to the enum, and prints by indexing
// `names` with the enum's value. Both arrays must therefore follow the enumerators' order and have
// equal length: "exfat" is found at position 1, becomes static_cast<FileSystem>(1) and prints as
// ExFat. Nothing here compares the arrays with the enum, so a new enumerator needs an entry in
// both.
template <>
struct EnumTraits<FileSystem> {
  static constexpr std::string_view name = "FileSystem";
  static constexpr std::array tags = {"ntfs"sv, "exfat"sv, "fat32"sv};
  static constexpr std::array names = {"Ntfs"sv, "ExFat"sv, "Fat32"sv};
};
// Besides the plain string "me", the enum codec takes {"me":null} and {"me":{}}. Any other
// payload, as in {"me":1}, is refused, since these tags carry no data.
template <>
struct EnumTraits<Access> {
  static constexpr std::string_view name = "Access";
  static constexpr std::array tags = {"me"sv, "all"sv};
  static constexpr std::array names = {"Me"sv, "All"sv};
};
template <>
struct EnumTraits<DriverProblem> {
  static constexpr std::string_view name = "DriverProblem";
  static constexpr std::array tags = {"missing"sv, "incompatible"sv};
  static constexpr std::array names = {"Missing"sv, "Incompatible"sv};
};
// Pair the two arrays by position, not by row, as their lines break at different places: "in-use"
// and InUse are both at position 5. A tag that is not listed has no fallback value; it fails the
// read with "unknown variant".
template <>
struct EnumTraits<ServiceErrorKind> {
  static constexpr std::string_view name = "ServiceErrorKind";
  static constexpr std::array tags = {
      "bad-request"sv, "invalid"sv, "wrong-password"sv, "not-found"sv,  "denied"sv,
      "in-use"sv,      "driver"sv,  "system"sv,         "has-copies"sv, "startup-disk-there"sv};
  static constexpr std::array names = {"BadRequest"sv, "Invalid"sv,         "WrongPassword"sv, "NotFound"sv,
                                       "Denied"sv,     "InUse"sv,           "Driver"sv,        "System"sv,
                                       "HasCopies"sv,  "StartupDiskThere"sv};
};

// Mount: "any-letter", {"any-letter":null}, {"letter":"D"} or {"folder":"C:\\x"}.
template <>
struct Codec<Mount> {
  // Used for comparison and for the list of expected tags in the error text. The positions are
  // private to this codec and are not taken as variant indices, unlike those of ISSUE_TAGS.
  static constexpr std::array tags = {"any-letter"sv, "letter"sv, "folder"sv};
  // The generic enum codec does not fit because it refuses data behind a tag. read_enum_tag
  // settles the tag, and `payload` stays null for the plain string form. `out` is assigned after
  // the payload has been read in full, so a refused value leaves the earlier mount in place.
  static ReadOutcome read(const JsonValue& v, Mount& out) {
    std::string tag;
    const JsonValue* payload = nullptr;
    if (auto r = read_enum_tag(v, "Mount", tag, payload); !r) return r;
    if (tag == tags[0]) {
      // This tag carries no data, so {"any-letter":"D"} is refused rather than read with the D
      // silently dropped.
      if (payload && !(payload->kind == JsonValue::Kind::Null ||
                       (payload->kind == JsonValue::Kind::Object && payload->members.empty()))) {
        return wrong_type(*payload, "unit variant");
      }
      out.kind = Mount::AnyLetter{};
      return {};
    }
    if (tag == tags[1] || tag == tags[2]) {
      // The plain string "letter" or "folder" arrives without a payload. It must be refused here,
      // because both branches below dereference the pointer.
      if (!payload) return read_error("invalid type: unit variant, expected newtype variant `" + tag + "`");
      if (tag == tags[1]) {
        // Exactly one code point is taken, so "" and "DE" are refused, while "d" or "é" passes:
        // whether it can serve as a drive letter is not checked here. The tag is put in front of
        // the error's path, which a record then extends outwards, giving "mount.letter" for a disk
        // spec.
        Mount::Letter letter;
        if (auto r = Codec<Character>::read(*payload, letter.letter); !r)
          return std::unexpected(at_key(r.error(), tag));
        out.kind = letter;
      } else {
        // Any JSON string is taken as the path, an empty one included; its form is not checked
        // here.
        Mount::Folder folder;
        if (auto r = Codec<std::string>::read(*payload, folder.path); !r)
          return std::unexpected(at_key(r.error(), tag));
        out.kind = std::move(folder);
      }
      return {};
    }
    return read_error("unknown variant `" + shown_outside_text(tag) + "`, expected " + one_of(tags));
  }
  // The last branch stands for whatever is neither a letter nor a folder, so a further alternative
  // added to Mount would print as AnyLetter until it gets a branch of its own.
  static void print(std::string& out, const Mount& m) {
    if (auto* letter = std::get_if<Mount::Letter>(&m.kind)) {
      out += "Letter(";
      append_debug_character(out, letter->letter);
      out += ')';
    } else if (auto* folder = std::get_if<Mount::Folder>(&m.kind)) {
      out += "Folder(";
      append_debug_string(out, folder->path);
      out += ')';
    } else {
      out += "AnyLetter";
    }
  }
};

// The array form takes 2 to 11 elements in this order, and members can be left off from the end
// only. To give `mount`, the sixth, an array must also hold real values for file_system, encrypted
// and access, since a defaulted member refuses null. The object form may omit any of the nine that
// are not required.
template <>
struct RecordTraits<DiskSpec> {
  using R = DiskSpec;
  static constexpr std::string_view name = "DiskSpec";
  static constexpr std::size_t min_elements = 2;
  static constexpr std::array fields = {
      required<&R::name>("name", "name"),
      required<&R::size>("size", "size"),
      defaulted<&R::file_system>("file_system", "fileSystem"),
      defaulted<&R::encrypted>("encrypted", "encrypted"),
      defaulted<&R::access>("access", "access"),
      defaulted<&R::mount>("mount", "mount"),
      defaulted<&R::indexed>("indexed", "indexed"),
      defaulted<&R::all_memory>("all_memory", "allMemory"),
      defaulted<&R::folders>("folders", "folders"),
      optional<&R::numa_node>("numa_node", "numaNode"),
      optional<&R::cluster_size>("cluster_size", "clusterSize"),
  };
};

template <>
struct RecordTraits<StartupDisk> {
  using R = StartupDisk;
  static constexpr std::string_view name = "StartupDisk";
  // The last required member, copies_on_hold, is the eleventh, yet the least count is 12: an array
  // must also write `owner`, as null when there is none. Eleven elements are refused as an invalid
  // length, although the object form may leave `owner` out. The three members after it can be
  // dropped from the end.
  static constexpr std::size_t min_elements = 12;
  static constexpr std::array fields = {
      required<&R::id>("id", "id"),
      required<&R::name>("name", "name"),
      required<&R::size>("size", "size"),
      required<&R::file_system>("file_system", "fileSystem"),
      required<&R::encrypted>("encrypted", "encrypted"),
      defaulted<&R::all_memory>("all_memory", "allMemory"),
      required<&R::keep_files>("keep_files", "keepFiles"),
      required<&R::copies>("copies", "copies"),
      required<&R::present>("present", "present"),
      optional<&R::last_saved>("last_saved", "lastSaved"),
      required<&R::copies_on_hold>("copies_on_hold", "copiesOnHold"),
      optional<&R::owner>("owner", "owner"),
      defaulted<&R::mine>("mine", "mine"),
      optional<&R::seed>("seed", "seed"),
      optional<&R::spec>("spec", "spec"),
  };
};

template <>
struct RecordTraits<Seeded> {
  using R = Seeded;
  static constexpr std::string_view name = "Seeded";
  // Three elements, or four with `error`. Leaving `error` off and writing null both read as none.
  static constexpr std::size_t min_elements = 3;
  static constexpr std::array fields = {
      required<&R::folder>("folder", "folder"),
      required<&R::copied>("copied", "copied"),
      required<&R::failed>("failed", "failed"),
      optional<&R::error>("error", "error"),
  };
};

template <>
struct RecordTraits<MountedImage> {
  using R = MountedImage;
  static constexpr std::string_view name = "MountedImage";
  // Equal to the number of members, so an array must have exactly eight elements and write null
  // for an owner, used or free that is not known. The object form may simply omit those three.
  static constexpr std::size_t min_elements = 8;
  static constexpr std::array fields = {
      required<&R::path>("path", "path"),    required<&R::name>("name", "name"),
      required<&R::size>("size", "size"),    required<&R::read_only>("read_only", "readOnly"),
      optional<&R::owner>("owner", "owner"), required<&R::mount_points>("mount_points", "mountPoints"),
      optional<&R::used>("used", "used"),    optional<&R::free>("free", "free"),
  };
};

template <>
struct RecordTraits<SavedCopy> {
  using R = SavedCopy;
  static constexpr std::string_view name = "SavedCopy";
  // Exactly five elements. `id` is optional but stands second, so an array without one holds null
  // there to keep the later members in their places.
  static constexpr std::size_t min_elements = 5;
  static constexpr std::array fields = {
      required<&R::number>("number", "number"),         optional<&R::id>("id", "id"),
      required<&R::saved_at>("saved_at", "savedAt"),    required<&R::disk_size>("disk_size", "diskSize"),
      required<&R::file_size>("file_size", "fileSize"),
  };
};

template <>
struct RecordTraits<UsageSample> {
  using R = UsageSample;
  static constexpr std::string_view name = "UsageSample";
  // Six to eight elements. `disk_activity` cannot be given in an array without `disk_use` before
  // it, and neither may be null, because a defaulted member differs from an optional one in that.
  static constexpr std::size_t min_elements = 6;
  static constexpr std::array fields = {
      required<&R::time>("time", "time"),
      required<&R::physical>("physical", "physical"),
      required<&R::available>("available", "available"),
      required<&R::ram_disks>("ram_disks", "ramDisks"),
      required<&R::read>("read", "read"),
      required<&R::written>("written", "written"),
      defaulted<&R::disk_use>("disk_use", "diskUse"),
      defaulted<&R::disk_activity>("disk_activity", "diskActivity"),
  };
};

template <>
struct RecordTraits<StartupState> {
  using R = StartupState;
  static constexpr std::string_view name = "StartupState";
  // The three optional members at the end may be dropped, but `last_saved` stands before a
  // required member and needs null in second place when there is none. Likewise, an array that
  // gives `letter_taken` alone must write null for `save_error` first.
  static constexpr std::size_t min_elements = 3;
  static constexpr std::array fields = {
      required<&R::keep_files>("keep_files", "keepFiles"),
      optional<&R::last_saved>("last_saved", "lastSaved"),
      required<&R::copies_on_hold>("copies_on_hold", "copiesOnHold"),
      optional<&R::save_error>("save_error", "saveError"),
      optional<&R::letter_taken>("letter_taken", "letterTaken"),
      optional<&R::folder_unavailable>("folder_unavailable", "folderUnavailable"),
  };
};

template <>
struct RecordTraits<RamDisk> {
  using R = RamDisk;
  static constexpr std::string_view name = "RamDisk";
  // All but `startup` must be present in an array, so it has 18 or 19 elements. The limit cannot
  // go lower, as the required `bytes_written` is the eighteenth; read_elements checks this at
  // compile time.
  static constexpr std::size_t min_elements = 18;
  // Presence is set per record, not per key: `access` is required here but has a default in
  // DiskSpec. A disk object without "access" therefore fails with "missing field `access`", while
  // a spec without it reads.
  static constexpr std::array fields = {
      required<&R::id>("id", "id"),
      required<&R::name>("name", "name"),
      required<&R::size>("size", "size"),
      required<&R::file_system>("file_system", "fileSystem"),
      required<&R::encrypted>("encrypted", "encrypted"),
      required<&R::access>("access", "access"),
      optional<&R::owner>("owner", "owner"),
      defaulted<&R::mine>("mine", "mine"),
      required<&R::mount_points>("mount_points", "mountPoints"),
      optional<&R::used>("used", "used"),
      optional<&R::free>("free", "free"),
      required<&R::held>("held", "held"),
      defaulted<&R::all_memory>("all_memory", "allMemory"),
      defaulted<&R::folders>("folders", "folders"),
      optional<&R::numa_node>("numa_node", "numaNode"),
      optional<&R::cluster_size>("cluster_size", "clusterSize"),
      required<&R::bytes_read>("bytes_read", "bytesRead"),
      required<&R::bytes_written>("bytes_written", "bytesWritten"),
      optional<&R::startup>("startup", "startup"),
  };
};

template <>
struct RecordTraits<SsdLife> {
  using R = SsdLife;
  static constexpr std::string_view name = "SsdLife";
  // Every member is required, so the array form has exactly three elements and the object form
  // needs all three keys.
  static constexpr std::size_t min_elements = 3;
  static constexpr std::array fields = {
      required<&R::size>("size", "size"),
      required<&R::endurance>("endurance", "endurance"),
      required<&R::measured>("measured", "measured"),
  };
};

template <>
struct RecordTraits<Wear> {
  using R = Wear;
  static constexpr std::string_view name = "Wear";
  static constexpr std::size_t min_elements = 3;
  // `written` comes before `read` here, the reverse of UsageSample. Position alone decides in the
  // array form, so swapping these two lines would exchange the figures without an error if both
  // members have the same type.
  static constexpr std::array fields = {
      required<&R::since>("since", "since"),
      required<&R::written>("written", "written"),
      required<&R::read>("read", "read"),
      optional<&R::ssd>("ssd", "ssd"),
  };
};

template <>
struct RecordTraits<Policy> {
  using R = Policy;
  static constexpr std::string_view name = "Policy";
  // Both {} and [] are accepted and give a policy with its initial values, because the record
  // codec resets `out` to R{} before it reads any member.
  static constexpr std::size_t min_elements = 0;
  static constexpr std::array fields = {
      defaulted<&R::admins_only>("admins_only", "adminsOnly"),
      optional<&R::max_disk_size>("max_disk_size", "maxDiskSize"),
      optional<&R::max_user_size>("max_user_size", "maxUserSize"),
      defaulted<&R::no_startup_disks>("no_startup_disks", "noStartupDisks"),
      defaulted<&R::require_encryption>("require_encryption", "requireEncryption"),
  };
};

template <>
struct RecordTraits<DriverStatus> {
  using R = DriverStatus;
  static constexpr std::string_view name = "DriverStatus";
  static constexpr std::size_t min_elements = 0;
  // The member is called interface_number, while the JSON key and the debug text both say
  // "interface". Since nothing is required, an empty object reads as a status with every member
  // unset.
  static constexpr std::array fields = {
      optional<&R::version>("version", "version"), optional<&R::interface_number>("interface", "interface"),
      optional<&R::pending>("pending", "pending"), optional<&R::update_error>("update_error", "updateError"),
      optional<&R::problem>("problem", "problem"),
  };
};

template <>
struct RecordTraits<MemoryStatus> {
  using R = MemoryStatus;
  static constexpr std::string_view name = "MemoryStatus";
  // Three or four elements. When `numa_nodes` is left off, it keeps its initial value.
  static constexpr std::size_t min_elements = 3;
  static constexpr std::array fields = {
      required<&R::physical>("physical", "physical"),
      required<&R::available>("available", "available"),
      required<&R::ram_disks>("ram_disks", "ramDisks"),
      defaulted<&R::numa_nodes>("numa_nodes", "numaNodes"),
  };
};

// No array form: its members stand in the reply object itself.
template <>
struct RecordTraits<Status> {
  using R = Status;
  static constexpr std::string_view name = "Status";
  // Only `memory` and `disks` must be there; the other seven may be absent. Null is a different
  // matter: it reads as none for `wear` and `missing_startup`, but is refused for the defaulted
  // members such as `driver`.
  static constexpr std::array fields = {
      required<&R::memory>("memory", "memory"),
      required<&R::disks>("disks", "disks"),
      defaulted<&R::driver>("driver", "driver"),
      defaulted<&R::policy>("policy", "policy"),
      defaulted<&R::may_manage>("may_manage", "mayManage"),
      defaulted<&R::images>("images", "images"),
      optional<&R::wear>("wear", "wear"),
      optional<&R::missing_startup>("missing_startup", "missingStartup"),
      defaulted<&R::save_minutes>("save_minutes", "saveMinutes"),
  };
};

template <>
struct RecordTraits<HoldingProcess> {
  using R = HoldingProcess;
  static constexpr std::string_view name = "HoldingProcess";
  // Both members are needed to read a process, so an array must have exactly two elements.
  static constexpr std::size_t min_elements = 2;
  static constexpr std::array fields = {
      required<&R::id>("id", "id"),
      required<&R::started>("started", "started"),
  };
};

// ---- validation issues: the tag under "issue", the members beside it ----

using VI = ValidationIssue;

// With no members there is nothing to deduce the array's type from, so it is spelled out. The
// debug text is then the bare name without braces, and the array form is the tag alone:
// ["empty-name"].
template <>
struct RecordTraits<VI::EmptyName> {
  static constexpr std::string_view name = "EmptyName";
  static constexpr std::array<Field<VI::EmptyName>, 0> fields = {};
};
template <>
struct RecordTraits<VI::ForbiddenCharacter> {
  using R = VI::ForbiddenCharacter;
  static constexpr std::string_view name = "ForbiddenCharacter";
  static constexpr std::array fields = {required<&R::character>("character", "character")};
};
// Issue members use the key "file_system", where the records above use "fileSystem". The spelling
// matters: "fileSystem" in this issue would be skipped as an unknown key, and the read would then
// fail with "missing field `file_system`".
template <>
struct RecordTraits<VI::NameTooLong> {
  using R = VI::NameTooLong;
  static constexpr std::string_view name = "NameTooLong";
  static constexpr std::array fields = {required<&R::limit>("limit", "limit"),
                                        required<&R::file_system>("file_system", "file_system")};
};
template <>
struct RecordTraits<VI::NameInUse> {
  using R = VI::NameInUse;
  static constexpr std::string_view name = "NameInUse";
  static constexpr std::array fields = {required<&R::name>("name", "name")};
};
// Has the same member as NameInUse, so the tag alone tells the two apart.
template <>
struct RecordTraits<VI::NameOfStartupDisk> {
  using R = VI::NameOfStartupDisk;
  static constexpr std::string_view name = "NameOfStartupDisk";
  static constexpr std::array fields = {required<&R::name>("name", "name")};
};
template <>
struct RecordTraits<VI::BelowMinimumSize> {
  using R = VI::BelowMinimumSize;
  static constexpr std::string_view name = "BelowMinimumSize";
  static constexpr std::array fields = {required<&R::minimum>("minimum", "minimum"),
                                        required<&R::file_system>("file_system", "file_system")};
};
// `file_system` may be absent or null in the object form. The array form of an issue has a fixed
// length, so there it must be written as null: the tag, the maximum, null.
template <>
struct RecordTraits<VI::AboveMaximumSize> {
  using R = VI::AboveMaximumSize;
  static constexpr std::string_view name = "AboveMaximumSize";
  static constexpr std::array fields = {required<&R::maximum>("maximum", "maximum"),
                                        optional<&R::file_system>("file_system", "file_system")};
};
template <>
struct RecordTraits<VI::ExceedsPhysicalMemory> {
  using R = VI::ExceedsPhysicalMemory;
  static constexpr std::string_view name = "ExceedsPhysicalMemory";
  static constexpr std::array fields = {required<&R::physical>("physical", "physical")};
};
template <>
struct RecordTraits<VI::ExceedsAvailableMemory> {
  using R = VI::ExceedsAvailableMemory;
  static constexpr std::string_view name = "ExceedsAvailableMemory";
  static constexpr std::array fields = {required<&R::available>("available", "available")};
};
// Its table matches that of ExceedsAvailableMemory. Were their two tags exchanged in ISSUE_TAGS,
// either issue would still read without an error, but as the wrong kind.
template <>
struct RecordTraits<VI::AllMemoryNotFree> {
  using R = VI::AllMemoryNotFree;
  static constexpr std::string_view name = "AllMemoryNotFree";
  static constexpr std::array fields = {required<&R::available>("available", "available")};
};
template <>
struct RecordTraits<VI::ExceedsRecommendedShare> {
  using R = VI::ExceedsRecommendedShare;
  static constexpr std::string_view name = "ExceedsRecommendedShare";
  static constexpr std::array fields = {required<&R::percent>("percent", "percent")};
};
template <>
struct RecordTraits<VI::LetterInUse> {
  using R = VI::LetterInUse;
  static constexpr std::string_view name = "LetterInUse";
  static constexpr std::array fields = {required<&R::letter>("letter", "letter")};
};
template <>
struct RecordTraits<VI::InvalidLetter> {
  using R = VI::InvalidLetter;
  static constexpr std::string_view name = "InvalidLetter";
  static constexpr std::array fields = {required<&R::letter>("letter", "letter")};
};
template <>
struct RecordTraits<VI::InvalidFolder> {
  using R = VI::InvalidFolder;
  static constexpr std::string_view name = "InvalidFolder";
  static constexpr std::array fields = {required<&R::folder>("folder", "folder")};
};
template <>
struct RecordTraits<VI::PermissionsNeedNtfs> {
  using R = VI::PermissionsNeedNtfs;
  static constexpr std::string_view name = "PermissionsNeedNtfs";
  static constexpr std::array fields = {required<&R::file_system>("file_system", "file_system")};
};
template <>
struct RecordTraits<VI::AbovePolicySize> {
  using R = VI::AbovePolicySize;
  static constexpr std::string_view name = "AbovePolicySize";
  static constexpr std::array fields = {required<&R::maximum>("maximum", "maximum")};
};
// The order counts in the array form, which is the tag, then the maximum, then what is held.
template <>
struct RecordTraits<VI::AbovePolicyTotal> {
  using R = VI::AbovePolicyTotal;
  static constexpr std::string_view name = "AbovePolicyTotal";
  static constexpr std::array fields = {required<&R::maximum>("maximum", "maximum"),
                                        required<&R::held>("held", "held")};
};
// Like EmptyName, it reads from the tag alone. Further members in the object form are skipped as
// unknown, but a further element in the array form is refused.
template <>
struct RecordTraits<VI::EncryptionRequired> {
  static constexpr std::string_view name = "EncryptionRequired";
  static constexpr std::array<Field<VI::EncryptionRequired>, 0> fields = {};
};
template <>
struct RecordTraits<VI::InvalidFolderToMake> {
  using R = VI::InvalidFolderToMake;
  static constexpr std::string_view name = "InvalidFolderToMake";
  static constexpr std::array fields = {required<&R::folder>("folder", "folder")};
};
template <>
struct RecordTraits<VI::TooManyFolders> {
  using R = VI::TooManyFolders;
  static constexpr std::string_view name = "TooManyFolders";
  static constexpr std::array fields = {required<&R::limit>("limit", "limit")};
};
// In the array form `node` comes first and `nodes` second; the keys differ by one letter, so take
// care when editing either.
template <>
struct RecordTraits<VI::NoSuchNumaNode> {
  using R = VI::NoSuchNumaNode;
  static constexpr std::string_view name = "NoSuchNumaNode";
  static constexpr std::array fields = {required<&R::node>("node", "node"),
                                        required<&R::nodes>("nodes", "nodes")};
};
template <>
struct RecordTraits<VI::ClusterSize> {
  using R = VI::ClusterSize;
  static constexpr std::string_view name = "ClusterSize";
  static constexpr std::array fields = {required<&R::size>("size", "size"),
                                        required<&R::file_system>("file_system", "file_system")};
};

// A tag's position is the index of the alternative it selects in ValidationIssue::Kind:
// "name-too-long" at index 2 fills alternative 2. A sender may also write the index itself as the
// tag, so reordering would change the meaning of such messages as well. New tags must go in the
// same place as their alternative.
inline constexpr std::array ISSUE_TAGS = {
    "empty-name"sv,
    "forbidden-character"sv,
    "name-too-long"sv,
    "name-in-use"sv,
    "name-of-startup-disk"sv,
    "below-minimum-size"sv,
    "above-maximum-size"sv,
    "exceeds-physical-memory"sv,
    "exceeds-available-memory"sv,
    "all-memory-not-free"sv,
    "exceeds-recommended-share"sv,
    "letter-in-use"sv,
    "invalid-letter"sv,
    "invalid-folder"sv,
    "permissions-need-ntfs"sv,
    "above-policy-size"sv,
    "above-policy-total"sv,
    "encryption-required"sv,
    "invalid-folder-to-make"sv,
    "too-many-folders"sv,
    "no-such-numa-node"sv,
    "cluster-size"sv,
};
// Equal counts keep every tag index within the variant. For an index beyond it, with_alternative
// would call nothing and the read would end as a success with `out` unchanged. The order is not
// checked, so two exchanged tags still compile.
static_assert(ISSUE_TAGS.size() == std::variant_size_v<ValidationIssue::Kind>);

template <>
struct Codec<ValidationIssue> {
  // Takes the object form, with the tag under "issue", or the array form, with the tag first.
  // Either way the chosen alternative is put into `out.kind` before its members are read, so after
  // a failure `out` may hold a partly filled issue and should not be used.
  static ReadOutcome read(const JsonValue& v, ValidationIssue& out) {
    if (v.kind == JsonValue::Kind::Object) {
      const JsonValue* tag = nullptr;
      // The tag may stand anywhere among the members, so all are searched before any is read. A
      // repeated tag has to be caught here: read_members skips "issue" as an unknown key and would
      // not notice the second one.
      for (const JsonMember& m : v.members) {
        if (m.key != "issue") continue;
        if (tag) return read_error("duplicate field `issue`");
        tag = &m.value;
      }
      if (!tag) return read_error("missing field `issue`");
      auto index = read_kind_tag(*tag, ISSUE_TAGS);
      if (!index) return std::unexpected(at_key(std::move(index.error()), "issue"));
      // All members are passed on, the tag included, which works because no issue table has the
      // key "issue". A member given that key would be filled from the tag.
      return read_alternative(*index, v.members, out.kind);
    }
    if (v.kind == JsonValue::Kind::Array) return read_array(v.items, out);
    return wrong_type(v, "internally tagged enum ValidationIssue");
  }
  // [tag, every member of the kind in declaration order]
  static ReadOutcome read_array(const std::vector<JsonValue>& items, ValidationIssue& out) {
    // Must come before the tag is read, as there is no first element to look at.
    if (items.empty())
      return read_error("invalid length 0, expected a tag and the members of ValidationIssue");
    auto index = read_kind_tag(items[0], ISSUE_TAGS);
    if (!index) return std::unexpected(at_index(std::move(index.error()), 0));
    // Starts out as a success, which is what a kind without members returns once its length has
    // been checked.
    ReadOutcome result;
    // The index is known at run time, but the alternative's type and table are needed at compile
    // time. The lambda is instantiated for every alternative, and the one whose index matches is
    // run.
    with_alternative<ValidationIssue::Kind>(
        *index,
        [&]<std::size_t I>(std::in_place_index_t<I>) {
          auto& alt = out.kind.template emplace<I>();
          using Alt = std::remove_reference_t<decltype(alt)>;
          constexpr auto& fields = RecordTraits<Alt>::fields;
          // The tag takes one element, so a kind with two members, such as name-too-long, needs
          // exactly three. Unlike the records, nothing may be left off the end.
          if (items.size() != fields.size() + 1) {
            result = read_error("invalid length " + std::to_string(items.size()) +
                                ", expected tuple variant " + std::string(RecordTraits<Alt>::name) +
                                " with " + std::to_string(fields.size() + 1) + " elements");
            // Leaves the lambda, not read_array; the error is handed back by the return at the
            // end.
            return;
          }
          // Member i is element i + 1, after the tag. The loop stops at the first failure, so a
          // later element cannot overwrite the error. read_field puts the member's key in the
          // path, such as "limit", rather than its position.
          for (std::size_t i = 0; i < fields.size() && result; ++i)
            result = read_field(fields[i], items[i + 1], alt);
        },
        std::make_index_sequence<std::variant_size_v<ValidationIssue::Kind>>{});
    return result;
  }
  // Prints the kind's debug name and members, such as NameInUse { name: ... }; neither the tag nor
  // the name ValidationIssue appears.
  static void print(std::string& out, const ValidationIssue& issue) { print_alternative(out, issue.kind); }
};

template <>
struct RecordTraits<ServiceError> {
  using R = ServiceError;
  static constexpr std::string_view name = "ServiceError";
  // Two to four elements. An array that gives `holders` must give `issues` before it, as an empty
  // list if there are none, because `issues` refuses null.
  static constexpr std::size_t min_elements = 2;
  static constexpr std::array fields = {
      required<&R::kind>("kind", "kind"),
      required<&R::message>("message", "message"),
      defaulted<&R::issues>("issues", "issues"),
      optional<&R::holders>("holders", "holders"),
  };
};

// ---- the reply kinds: tag under "response", members beside it ----

using RS = Response;
// Reply kinds define no least element count, so their members are read by key. The "response" key
// beside them is skipped as unknown, which holds as long as no kind's table uses that key itself.
template <>
struct RecordTraits<RS::Issues> {
  using R = RS::Issues;
  static constexpr std::string_view name = "Issues";
  static constexpr std::array fields = {required<&R::issues>("issues", "issues")};
};
// `issues` must be present even when it is an empty list, whereas `seeded` may be absent or null.
template <>
struct RecordTraits<RS::Created> {
  using R = RS::Created;
  static constexpr std::string_view name = "Created";
  static constexpr std::array fields = {required<&R::disk>("disk", "disk"),
                                        required<&R::issues>("issues", "issues"),
                                        optional<&R::seeded>("seeded", "seeded")};
};
template <>
struct RecordTraits<RS::Ejected> {
  using R = RS::Ejected;
  static constexpr std::string_view name = "Ejected";
  static constexpr std::array fields = {required<&R::id>("id", "id"), required<&R::name>("name", "name")};
};
template <>
struct RecordTraits<RS::StartupDisks> {
  using R = RS::StartupDisks;
  static constexpr std::string_view name = "StartupDisks";
  static constexpr std::array fields = {required<&R::disks>("disks", "disks")};
};
template <>
struct RecordTraits<RS::Saved> {
  using R = RS::Saved;
  static constexpr std::string_view name = "Saved";
  // Members of the reply itself are spelled "saved_at" and "on_hold", while the records nested in
  // replies use keys such as "savedAt". Copying a line from one sort of table to the other needs
  // its key changed.
  static constexpr std::array fields = {required<&R::name>("name", "name"),
                                        required<&R::saved_at>("saved_at", "saved_at")};
};
template <>
struct RecordTraits<RS::Erased> {
  using R = RS::Erased;
  static constexpr std::string_view name = "Erased";
  static constexpr std::array fields = {required<&R::name>("name", "name"),
                                        required<&R::left>("left", "left")};
};
template <>
struct RecordTraits<RS::Exported> {
  using R = RS::Exported;
  static constexpr std::string_view name = "Exported";
  static constexpr std::array fields = {required<&R::name>("name", "name"),
                                        required<&R::chunks>("chunks", "chunks")};
};
template <>
struct RecordTraits<RS::History> {
  using R = RS::History;
  static constexpr std::string_view name = "History";
  static constexpr std::array fields = {required<&R::samples>("samples", "samples")};
};
template <>
struct RecordTraits<RS::Resized> {
  using R = RS::Resized;
  static constexpr std::string_view name = "Resized";
  // `new` is a C++ keyword and cannot name a member, so new_size stands in for it under the key
  // and debug name "new".
  static constexpr std::array fields = {required<&R::name>("name", "name"), required<&R::old>("old", "old"),
                                        required<&R::new_size>("new", "new"),
                                        required<&R::done>("done", "done")};
};
template <>
struct RecordTraits<RS::Copies> {
  using R = RS::Copies;
  static constexpr std::string_view name = "Copies";
  static constexpr std::array fields = {required<&R::name>("name", "name"),
                                        required<&R::copies>("copies", "copies"),
                                        required<&R::on_hold>("on_hold", "on_hold")};
};
template <>
struct RecordTraits<RS::ImageMounted> {
  using R = RS::ImageMounted;
  static constexpr std::string_view name = "ImageMounted";
  static constexpr std::array fields = {required<&R::image>("image", "image")};
};
template <>
struct RecordTraits<RS::Imported> {
  using R = RS::Imported;
  static constexpr std::string_view name = "Imported";
  static constexpr std::array fields = {required<&R::added>("added", "added"),
                                        required<&R::problems>("problems", "problems")};
};
// The tag is the whole content: {"response":"done"} is enough.
template <>
struct RecordTraits<RS::Done> {
  static constexpr std::string_view name = "Done";
  static constexpr std::array<Field<RS::Done>, 0> fields = {};
};
// To the reader this is a kind like the others: a well-formed error reply is a successful read
// whose value holds the error. A ReadError means that the reply itself could not be read.
template <>
struct RecordTraits<RS::Error> {
  using R = RS::Error;
  static constexpr std::string_view name = "Error";
  static constexpr std::array fields = {required<&R::error>("error", "error")};
};

// Response::Status is the one kind holding a record unnamed: its members are the Status
// members, printed as Status(Status { ... }).
template <>
struct KindCodec<RS::Status> {
  // RS::Status has no table of its own, so the general KindCodec would not compile for it. Reading
  // straight into the inner record keeps the error paths short: a fault in the first disk is
  // reported at "disks[0].held", with no "status." in front.
  static ReadOutcome read(std::span<const JsonMember> members, RS::Status& out) {
    return read_members(members, out.status);
  }
  static void print(std::string& out, const RS::Status& s) {
    out += "Status(";
    print_record(out, s.status);
    out += ')';
  }
};

// As with ISSUE_TAGS, the position is the index of the alternative in Response::Kind: "created" at
// index 2 selects alternative 2. Add a tag and its alternative at the same place in both lists.
inline constexpr std::array RESPONSE_TAGS = {
    "status"sv, "issues"sv,        "created"sv,  "ejected"sv, "startup-disks"sv,
    "saved"sv,  "erased"sv,        "exported"sv, "history"sv, "resized"sv,
    "copies"sv, "image-mounted"sv, "imported"sv, "done"sv,    "error"sv,
};
// Catches a tag or an alternative added on one side only, but not a difference in order.
static_assert(RESPONSE_TAGS.size() == std::variant_size_v<Response::Kind>);

}  // namespace qv::protocol::detail
