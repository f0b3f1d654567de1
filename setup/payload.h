#pragma once
// The payload archive that the setup carries: "RDSETUP1", the inflated length, one raw deflate
// stream of an index and the bodies, then the CRC-32 of the inflated content. Only the entries
// of the native processor are kept.

#include <cstdint>
#include <cstdlib>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view PAYLOAD_DAMAGED = "the installer is damaged: download it again";
inline constexpr std::string_view PAYLOAD_MAGIC = "RDSETUP1";
inline constexpr std::string_view SETUP_FILE_NAME = "QuolixRamDiskSetup.exe";

struct PayloadFile {
  std::string name;                        // without the processor folder, "/" between folders
  std::span<const std::uint8_t> contents;  // a view into the payload's own storage
};

// The compressed bytes after the archive's 16-byte header, handed over piece by piece.
class ArchiveInput {
 public:
  virtual ~ArchiveInput() = default;
  // The next piece (valid until the next call), empty at the end, none when it cannot be read.
  virtual std::optional<std::span<const std::uint8_t>> next() = 0;
};

// The kept files and the one buffer that holds their bodies back to back.
class Payload {
 public:
  Payload() = default;
  [[nodiscard]] std::span<const PayloadFile> files() const { return files_; }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  friend std::expected<Payload, std::string> read_payload_archive(std::span<const std::uint8_t>,
                                                                  ArchiveInput&, std::uint64_t,
                                                                  std::string_view,
                                                                  std::optional<std::string_view>);
  std::unique_ptr<std::uint8_t, Free> storage_;
  std::vector<PayloadFile> files_;
};

// Inflates the archive and keeps the entries under "<architecture>/"; with `only`, every body is
// still inflated and checked but only the entry of that name is kept.
std::expected<Payload, std::string> read_payload_archive(std::span<const std::uint8_t> archive,
                                                         std::string_view architecture,
                                                         std::optional<std::string_view> only = std::nullopt);
// The same with the header apart and the `stream_size` bytes after it read from `input`.
std::expected<Payload, std::string> read_payload_archive(std::span<const std::uint8_t> header,
                                                         ArchiveInput& input, std::uint64_t stream_size,
                                                         std::string_view architecture,
                                                         std::optional<std::string_view> only = std::nullopt);

// The names of the entries under "<architecture>/", read from the index at the front alone:
// the bodies are neither inflated nor checked.
std::expected<std::vector<std::string>, std::string> read_payload_names(std::span<const std::uint8_t> archive,
                                                                        std::string_view architecture);

// Loads once, on the first call, and hands every caller the same result.
class PayloadStore {
 public:
  using Loader = std::function<std::expected<Payload, std::string>()>;
  explicit PayloadStore(Loader loader) : loader_(std::move(loader)) {}
  std::expected<std::span<const PayloadFile>, std::string> get();

 private:
  Loader loader_;
  std::once_flag once_;
  std::expected<Payload, std::string> result_;
};

// The names the install folder is to hold: the payload's files outside "Driver/", then the
// setup's own copy. The removal deletes only what this list names, so a version that drops a
// file adds its name here: an update never deletes a file its payload no longer holds.
std::vector<std::string> install_folder_file_names(
    const std::expected<std::span<const PayloadFile>, std::string>& payload);
std::vector<std::string> install_folder_file_names(std::span<const std::string> payload_names);

#ifdef _WIN32
// "x64", "arm64", or empty for a processor the product is not for.
std::string processor_architecture();
std::expected<Payload, std::string> load_payload(std::optional<std::string_view> only = std::nullopt);
std::expected<std::span<const PayloadFile>, std::string> payload_files();
// The payload checked as `payload_files` checks it, with only the entry named `only` kept in
// memory: what a removal needs of the files. Loaded once, on the first call; every call must
// name the same entry.
std::expected<std::span<const PayloadFile>, std::string> checked_payload_keeping(std::string_view only);
std::vector<std::string> install_folder_file_names();
// The same names read from the payload's index alone, with no file inflated or kept: what a
// removal needs. Only the setup's own copy when the index cannot be read.
std::vector<std::string> install_folder_file_names_from_index();
#endif

}  // namespace qv
