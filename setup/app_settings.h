#pragma once
// The app's two per-user files that the setup reads: "App Settings.json" (the language and
// appearance chosen in the app, for the window) and "Folder Redirects.json" (the folders the
// app moved onto RAM disks, for the warning before a removal). The app writes both; the setup
// reads them strictly and never writes them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/error.h"
#include "protocol/json_value.h"

namespace qv {

// "App Settings.json": every member may be absent or null.
struct Chosen {
  std::optional<std::string> language;
  std::optional<std::int32_t> appearance;  // 0 like Windows, 1 light, 2 dark; others are ignored
  friend bool operator==(const Chosen&, const Chosen&) = default;
};

namespace redirects {

// The known cache folders, in declaration order.
enum class KnownTarget : std::uint8_t {
  Npm,
  Yarn,
  Pip,
  Cargo,
  Gradle,
  Maven,
  Go,
  Nuget,
  NugetHttp,
  Chrome,
  Edge,
  Firefox,
};

// What was moved: "kind" and "value", or [kind, value].
struct RedirectTarget {
  struct Known {
    KnownTarget target;
  };
  struct App {
    std::string value;
  };
  struct Temp {};
  struct Folder {
    std::string value;
  };
  std::variant<Known, App, Temp, Folder> kind;
};

// The TEMP settings a TEMP move replaced.
using PreviousTemp = std::array<std::optional<std::string>, 2>;

struct Redirect {
  std::string disk_id;
  RedirectTarget target;
  std::optional<std::string> folder;
  std::optional<std::string> backup;
  std::string root;
  std::string on_disk;
  std::optional<PreviousTemp> previous_temp;
};

// The whole "Folder Redirects.json".
struct File {
  std::vector<Redirect> redirects;
};

}  // namespace redirects

// The files' sizes the setup reads at most.
inline constexpr std::size_t APP_SETTINGS_READ_LIMIT = 65536;
inline constexpr std::uint64_t FOLDER_REDIRECTS_SIZE_LIMIT = std::uint64_t{1024} * 1024;

// Both skip a leading UTF-8 byte-order mark; the error's message is the account of what is wrong.
Result<Chosen> read_chosen(std::string_view bytes);
Result<redirects::File> read_redirects(std::string_view bytes);
Result<redirects::RedirectTarget> read_redirect_target(const protocol::JsonValue& value);

// The records' debug text, for tests and the fuzz target.
std::string debug_chosen(const Chosen& chosen);
std::string debug_redirects(const redirects::File& file);

// Whether a user's redirect file, as read, names the user: a file that is not there does not;
// one that cannot be read (or was refused) or that does not parse does; a parsed one when it
// holds at least one redirect.
bool redirect_file_names_user(const Result<std::string>& contents);

#ifdef _WIN32
// The bytes of a regular file (no folder, no link or other reparse point), opened without
// following a link. With `refuse_larger`, a file above `limit` bytes is refused; otherwise only
// its first `limit` bytes are read. A missing file or folder is an error with the OS code 2 or 3.
Result<std::string> read_regular_file(std::string_view path, std::uint64_t limit, bool refuse_larger);

// The signed-in user's "App Settings.json", read as that user; none on any failure, silently.
std::optional<Chosen> read_app_settings();

// The display names of the users other than the signed-in one whose redirect files name them,
// in ProfileList order.
std::vector<std::string> read_folder_redirects();
#endif

}  // namespace qv
