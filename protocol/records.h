#pragma once
// The records the service sends and takes. Members stand in declaration order, which is the
// order of their JSON keys in a record's array form and of the debug text. Defaults are the
// values an absent member reads as.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv::protocol {

inline constexpr std::uint32_t PROTOCOL_VERSION = 2;

// A number of bytes; a plain u64 on the wire.
struct ByteCount {
  std::uint64_t bytes = 0;
  friend auto operator<=>(const ByteCount&, const ByteCount&) = default;
};

// One Unicode code point, such as a drive letter.
using Character = char32_t;

enum class FileSystem : std::uint8_t { Ntfs, ExFat, Fat32 };
enum class Access : std::uint8_t { Me, All };
enum class DriverProblem : std::uint8_t { Missing, Incompatible };
enum class ServiceErrorKind : std::uint8_t {
  BadRequest,
  Invalid,
  WrongPassword,
  NotFound,
  Denied,
  InUse,
  Driver,
  System,
  HasCopies,
  StartupDiskThere,
};

struct Mount {
  struct AnyLetter {
    friend bool operator==(const AnyLetter&, const AnyLetter&) = default;
  };
  struct Letter {
    Character letter = U'D';
    friend bool operator==(const Letter&, const Letter&) = default;
  };
  struct Folder {
    std::string path;
    friend bool operator==(const Folder&, const Folder&) = default;
  };
  std::variant<AnyLetter, Letter, Folder> kind;
  friend bool operator==(const Mount&, const Mount&) = default;
};

struct DiskSpec {
  std::string name;
  ByteCount size;
  FileSystem file_system = FileSystem::Ntfs;
  bool encrypted = true;
  Access access = Access::All;
  Mount mount;
  bool indexed = false;
  bool all_memory = false;
  std::vector<std::string> folders;
  std::optional<std::uint32_t> numa_node;
  std::optional<std::uint32_t> cluster_size;
  friend bool operator==(const DiskSpec&, const DiskSpec&) = default;
};

struct StartupDisk {
  std::string id;
  std::string name;
  ByteCount size;
  FileSystem file_system = FileSystem::Ntfs;
  bool encrypted = false;
  bool all_memory = false;
  bool keep_files = false;
  std::uint32_t copies = 0;
  bool present = false;
  std::optional<std::uint64_t> last_saved;
  bool copies_on_hold = false;
  std::optional<std::string> owner;
  bool mine = false;
  std::optional<std::string> seed;
  std::optional<DiskSpec> spec;
};

struct Seeded {
  std::string folder;
  std::uint64_t copied = 0;
  std::uint64_t failed = 0;
  std::optional<std::string> error;
};

struct MountedImage {
  std::string path;
  std::string name;
  ByteCount size;
  bool read_only = false;
  std::optional<std::string> owner;
  std::vector<std::string> mount_points;
  std::optional<ByteCount> used;
  std::optional<ByteCount> free;
};

struct SavedCopy {
  std::uint32_t number = 0;
  std::optional<std::uint64_t> id;
  std::uint64_t saved_at = 0;
  ByteCount disk_size;
  ByteCount file_size;
};

// Kept sorted by key, byte by byte; a repeated key keeps its later value.
using ByteCountMap = std::map<std::string, ByteCount>;

struct UsageSample {
  std::uint64_t time = 0;
  ByteCount physical;
  ByteCount available;
  ByteCount ram_disks;
  ByteCount read;
  ByteCount written;
  ByteCountMap disk_use;
  ByteCountMap disk_activity;
};

struct StartupState {
  bool keep_files = false;
  std::optional<std::uint64_t> last_saved;
  bool copies_on_hold = false;
  std::optional<std::string> save_error;
  std::optional<Character> letter_taken;
  std::optional<std::string> folder_unavailable;
};

struct RamDisk {
  std::string id;
  std::string name;
  ByteCount size;
  FileSystem file_system = FileSystem::Ntfs;
  bool encrypted = false;
  Access access = Access::All;
  std::optional<std::string> owner;
  bool mine = false;
  std::vector<std::string> mount_points;
  std::optional<ByteCount> used;
  std::optional<ByteCount> free;
  ByteCount held;
  bool all_memory = false;
  std::vector<std::string> folders;
  std::optional<std::uint32_t> numa_node;
  std::optional<std::uint32_t> cluster_size;
  std::uint64_t bytes_read = 0;
  std::uint64_t bytes_written = 0;
  std::optional<StartupState> startup;
};

struct SsdLife {
  ByteCount size;
  ByteCount endurance;
  bool measured = false;
};

struct Wear {
  std::uint64_t since = 0;
  ByteCount written;
  ByteCount read;
  std::optional<SsdLife> ssd;
};

struct Policy {
  bool admins_only = false;
  std::optional<ByteCount> max_disk_size;
  std::optional<ByteCount> max_user_size;
  bool no_startup_disks = false;
  bool require_encryption = false;
};

struct DriverStatus {
  std::optional<std::string> version;
  // "interface" is a macro of the Windows COM headers.
  std::optional<std::uint32_t> interface_number;
  std::optional<std::string> pending;
  std::optional<std::string> update_error;
  std::optional<DriverProblem> problem;
};

struct MemoryStatus {
  ByteCount physical;
  ByteCount available;
  ByteCount ram_disks;
  std::uint32_t numa_nodes = 1;
};

struct Status {
  MemoryStatus memory;
  std::vector<RamDisk> disks;
  DriverStatus driver;
  Policy policy;
  bool may_manage = true;
  std::vector<MountedImage> images;
  std::optional<Wear> wear;
  std::optional<std::vector<StartupDisk>> missing_startup;
  std::uint32_t save_minutes = 10;
};

struct ValidationIssue {
  struct EmptyName {};
  struct ForbiddenCharacter {
    Character character = 0;
  };
  struct NameTooLong {
    std::uint64_t limit = 0;
    FileSystem file_system = FileSystem::Ntfs;
  };
  struct NameInUse {
    std::string name;
  };
  struct NameOfStartupDisk {
    std::string name;
  };
  struct BelowMinimumSize {
    ByteCount minimum;
    FileSystem file_system = FileSystem::Ntfs;
  };
  struct AboveMaximumSize {
    ByteCount maximum;
    std::optional<FileSystem> file_system;
  };
  struct ExceedsPhysicalMemory {
    ByteCount physical;
  };
  struct ExceedsAvailableMemory {
    ByteCount available;
  };
  struct AllMemoryNotFree {
    ByteCount available;
  };
  struct ExceedsRecommendedShare {
    std::uint32_t percent = 0;
  };
  struct LetterInUse {
    Character letter = 0;
  };
  struct InvalidLetter {
    Character letter = 0;
  };
  struct InvalidFolder {
    std::string folder;
  };
  struct PermissionsNeedNtfs {
    FileSystem file_system = FileSystem::Ntfs;
  };
  struct AbovePolicySize {
    ByteCount maximum;
  };
  struct AbovePolicyTotal {
    ByteCount maximum;
    ByteCount held;
  };
  struct EncryptionRequired {};
  struct InvalidFolderToMake {
    std::string folder;
  };
  struct TooManyFolders {
    std::uint64_t limit = 0;
  };
  struct NoSuchNumaNode {
    std::uint32_t node = 0;
    std::uint32_t nodes = 0;
  };
  struct ClusterSize {
    std::uint32_t size = 0;
    FileSystem file_system = FileSystem::Ntfs;
  };
  using Kind =
      std::variant<EmptyName, ForbiddenCharacter, NameTooLong, NameInUse, NameOfStartupDisk, BelowMinimumSize,
                   AboveMaximumSize, ExceedsPhysicalMemory, ExceedsAvailableMemory, AllMemoryNotFree,
                   ExceedsRecommendedShare, LetterInUse, InvalidLetter, InvalidFolder, PermissionsNeedNtfs,
                   AbovePolicySize, AbovePolicyTotal, EncryptionRequired, InvalidFolderToMake, TooManyFolders,
                   NoSuchNumaNode, ClusterSize>;
  Kind kind;
};

struct HoldingProcess {
  std::uint32_t id = 0;
  std::uint64_t started = 0;
};

struct ServiceError {
  ServiceErrorKind kind = ServiceErrorKind::BadRequest;
  std::string message;
  std::vector<ValidationIssue> issues;
  std::optional<std::vector<HoldingProcess>> holders;
};

struct Response {
  struct Status {
    protocol::Status status;
  };
  struct Issues {
    std::vector<ValidationIssue> issues;
  };
  struct Created {
    RamDisk disk;
    std::vector<ValidationIssue> issues;
    std::optional<Seeded> seeded;
  };
  struct Ejected {
    std::string id;
    std::string name;
  };
  struct StartupDisks {
    std::vector<StartupDisk> disks;
  };
  struct Saved {
    std::string name;
    std::uint64_t saved_at = 0;
  };
  struct Erased {
    std::string name;
    std::uint32_t left = 0;
  };
  struct Exported {
    std::string name;
    std::uint64_t chunks = 0;
  };
  struct History {
    std::vector<UsageSample> samples;
  };
  struct Resized {
    std::string name;
    ByteCount old;
    ByteCount new_size;  // "new" on the wire
    bool done = false;
  };
  struct Copies {
    std::string name;
    std::vector<SavedCopy> copies;
    bool on_hold = false;
  };
  struct ImageMounted {
    MountedImage image;
  };
  struct Imported {
    std::vector<std::string> added;
    std::vector<std::string> problems;
  };
  struct Done {};
  struct Error {
    ServiceError error;
  };
  using Kind = std::variant<Status, Issues, Created, Ejected, StartupDisks, Saved, Erased, Exported, History,
                            Resized, Copies, ImageMounted, Imported, Done, Error>;
  Kind kind;
};

// A reply as it came: the envelope's version (never compared) and the reply.
struct Envelope {
  std::uint32_t version = 0;
  Response response;
};

}  // namespace qv::protocol
