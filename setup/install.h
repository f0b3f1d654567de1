#pragma once
// Installing or updating the product: what the job is to do and what it gives back.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/setup_constants.h"

namespace qv {

inline constexpr std::string_view THIS_VERSION = "1.3.1";

// An update whose entry names a folder that is not the product's ("{}": that folder).
inline constexpr std::string_view NOT_ITS_FOLDER_ERROR =
    "RamDisk cannot be updated in {}: that folder is not RamDisk's; remove RamDisk and install it again";

struct InstallOptions {
  std::string folder;  // for a fresh install; an update stays where the product is
  std::optional<std::string> language;
  std::optional<Appearance> appearance;
  bool start_menu_shortcut = true;
  bool desktop_shortcut = true;
  bool shortcuts_for_me = false;
  bool add_to_path = true;
  std::optional<StartupMode> startup;
};

struct JobOutcome {
  bool restart_needed = false;          // the driver installation asked for a restart
  bool driver_pending_restart = false;  // this installer's driver goes in at the next restart
};

// Why a job failed: its English error text, and whether something it changed stays so (the
// text then ends with NOT_ALL_UNDONE after a line feed). The window goes by the flag alone: the
// text may carry outside words.
struct JobFailure {
  std::string text;
  bool not_all_undone = false;
};

using JobResult = std::expected<JobOutcome, JobFailure>;

// Called on the job's thread with each step it reaches, in order: the number of an
// `InstallStep` or an `UninstallStep`.
using ProgressCallback = std::function<void(std::uint64_t step)>;

JobResult install(const ProgressCallback& progress, bool interactive, const InstallOptions& options);

}  // namespace qv
