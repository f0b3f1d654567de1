#pragma once
// The requests the client can send. Member order is the writing order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "common/error.h"
#include "common/locked_buffer.h"
#include "protocol/records.h"

namespace qv::protocol {

// Password bytes, held in locked memory and zeroed when dropped; it cannot be copied, and its
// bytes go from here straight into the request text.
class Password {
 public:
  static Result<Password> from_bytes(std::span<const std::uint8_t> bytes);
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return memory_.bytes(); }
  [[nodiscard]] std::size_t size() const noexcept { return memory_.length(); }

 private:
  explicit Password(LockedBuffer memory) : memory_(std::move(memory)) {}
  LockedBuffer memory_;
};

struct StartupOptions {
  bool keep_files = false;
  std::optional<std::uint32_t> copies;
};

struct StartupChange {
  struct Remove {};
  struct RemoveIfNoCopies {};
  struct Add {
    StartupOptions options;
    std::optional<std::string> seed;
  };
  std::variant<Remove, RemoveIfNoCopies, Add> kind;
};

// Only the members that are set change.
struct DiskChange {
  std::optional<std::string> name;
  std::optional<bool> all_memory;
  std::optional<std::vector<std::string>> folders;
  std::optional<StartupChange> startup;
};

struct StartupImportDisk {
  DiskSpec spec;
  StartupOptions options;
  std::optional<std::string> seed;
};

enum class ImageFormat : std::uint8_t { Rdimg, Vhdx };

struct Request {
  struct Status {};
  struct Validate {
    DiskSpec spec;
  };
  struct Create {
    DiskSpec spec;
    std::optional<StartupOptions> startup;
    bool free_name = false;
    std::optional<std::string> seed;
  };
  struct Eject {
    std::string disk;
    bool force = false;
  };
  struct StartupList {};
  struct Configure {
    std::string disk;
    DiskChange change;
  };
  struct StartupRemove {
    std::string name;
  };
  struct StartupRemoveIfNoCopies {
    std::string name;
  };
  struct StartupRemoveIfIdle {
    std::string name;
  };
  struct StartupCreate {
    std::string name;
  };
  struct Save {
    std::string disk;
  };
  struct Erase {
    std::string disk;
  };
  struct Resize {
    std::string disk;
    std::optional<ByteCount> size;
    bool dry_run = false;
  };
  struct Copies {
    std::string name;
  };
  struct RestoreCopy {
    std::string name;
    std::uint32_t number = 0;
    bool force = false;
  };
  struct KeepCurrent {
    std::string name;
  };
  struct History {
    std::uint32_t hours = 0;
  };
  struct Export {
    std::string disk;
    std::uint64_t handle = 0;
    std::optional<Password> password;
    ImageFormat format = ImageFormat::Rdimg;
  };
  struct Import {
    std::uint64_t handle = 0;
    std::optional<Password> password;
    std::optional<std::string> disk;
    bool force = false;
    bool encrypted = false;
  };
  struct StartupImport {
    std::vector<StartupImportDisk> disks;
  };
  struct MountImage {
    std::string path;
    bool read_only = false;
  };
  struct UnmountImage {
    std::string image;
  };
  struct StartApp {
    std::vector<std::uint32_t> sessions;
  };
  struct SaveInterval {
    std::uint32_t minutes = 0;
  };
  using Kind = std::variant<Status, Validate, Create, Eject, StartupList, Configure, StartupRemove,
                            StartupRemoveIfNoCopies, StartupRemoveIfIdle, StartupCreate, Save, Erase, Resize,
                            Copies, RestoreCopy, KeepCurrent, History, Export, Import, StartupImport,
                            MountImage, UnmountImage, StartApp, SaveInterval>;
  Kind kind;
};

// The request's tag, such as "startup-list".
std::string_view request_tag(const Request& request);

// The exact length of the text encode_request writes.
std::uint64_t request_text_length(const Request& request);

// The compact JSON text of {"version":2,"request":...}, in a locked buffer of exactly its length.
Result<LockedBuffer> encode_request(const Request& request);

}  // namespace qv::protocol
