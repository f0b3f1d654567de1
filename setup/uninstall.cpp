#include "setup/uninstall.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/fill.h"
#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>

#include "common/setup_log.h"
#include "common/win32.h"
#include "driver/adapter.h"
#include "setup/app_handoff.h"
#include "setup/app_settings.h"
#include "setup/driver_package.h"
#include "setup/install_folder.h"
#include "setup/payload.h"
#include "setup/registrations.h"
#include "setup/service_control.h"
#include "system/desktop_user.h"
#include "system/files_in_use.h"
#include "system/held_folder.h"
#include "system/paths.h"
#include "system/processes.h"
#include "system/registry.h"
#include "system/secure_folder.h"
#endif

namespace qv {

namespace {

constexpr char VOLUME_ENTRY_PREFIX[] = "DMIO:ID:";
constexpr char VOLUME_MARKER[] = "QvRamD";

}  // namespace

bool is_ram_disk_volume_entry(std::span<const std::uint8_t> data) {
  return data.size() == 24 && std::memcmp(data.data(), VOLUME_ENTRY_PREFIX, 8) == 0 &&
         std::memcmp(data.data() + 8, VOLUME_MARKER, 6) == 0;
}

bool should_forget_volume_entry(std::span<const std::uint8_t> data, std::span<const VolumeGuid> present) {
  if (!is_ram_disk_volume_entry(data)) return false;
  return std::none_of(present.begin(), present.end(), [&](const VolumeGuid& guid) {
    return std::memcmp(guid.data(), data.data() + 8, 16) == 0;
  });
}

std::string join_problems(const std::vector<std::string>& problems) { return join(problems, "\n"); }

#ifdef _WIN32

namespace {

constexpr char RUN_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char RUN_VALUE[] = "Quolix RamDisk";

// Both paths in the same form already: compared as text, with no look at the disk.
bool is_same_long_path(std::string_view a, std::string_view b) {
  return path_is_within(a, b, names_equal) && path_is_within(b, a, names_equal);
}

bool is_same_path(std::string_view a, std::string_view b) {
  return is_same_long_path(long_path(a), long_path(b));
}

// The entry itself, never what a link leads to: its attributes and reparse tag (0 when it has
// none or only its attributes can be read); none when it is not there.
struct OwnEntry {
  DWORD attributes = 0;
  std::uint32_t tag = 0;
};
std::optional<OwnEntry> own_entry(const std::string& path) {
  WIN32_FIND_DATAW found{};
  UniqueFind find(
      ::FindFirstFileExW(to_wide(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (find) return OwnEntry{found.dwFileAttributes, found.dwReserved0};
  const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return OwnEntry{attributes, 0};
}

// What securing the service's folder set aside, on this run (`now`) or before: the aside names
// beside it, which only securing makes, in this run's order, then the earlier ones.
std::vector<std::string> data_set_aside(const std::string& data, std::vector<std::string> now) {
  const std::optional<std::string> parent = parent_folder(data);
  if (!parent) return now;
  const std::string prefix = data.substr(data.find_last_of("\\/") + 1) + " (set aside, ";
  if (const std::optional<std::vector<FolderEntry>> listing = list_folder(*parent)) {
    for (const FolderEntry& entry : *listing) {
      if (!entry.name.starts_with(prefix) || !entry.name.ends_with(")")) continue;
      const std::string path = join_path(*parent, entry.name);
      if (std::none_of(now.begin(), now.end(),
                       [&](const std::string& seen) { return is_same_path(seen, path); }))
        now.push_back(path);
    }
  }
  return now;
}

std::vector<VolumeGuid> present_volume_guids() {
  std::vector<VolumeGuid> guids;
  wchar_t name[64] = {};
  const UniqueFindVolume find(::FindFirstVolumeW(name, 64));
  if (!find) return guids;
  do {
    if (const auto guid = find_braced_guid(from_wide(std::wstring_view(name, ::wcsnlen(name, 64))))) {
      guids.push_back(*guid);
    }
  } while (::FindNextVolumeW(find.get(), name, 64));
  return guids;
}

struct RegistryValue {
  std::wstring name;
  std::vector<std::uint8_t> data;
};

// Every value first: deleting while walking by index would skip the value after each one gone.
std::vector<RegistryValue> list_values(HKEY key) {
  std::vector<RegistryValue> values;
  std::vector<wchar_t> name(16384);
  std::vector<std::uint8_t> data(4096);
  for (DWORD index = 0;; ++index) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    const LSTATUS status =
        ::RegEnumValueW(key, index, name.data(), &name_size, nullptr, nullptr, data.data(), &data_size);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    values.push_back({std::wstring(name.data(), name_size),
                      std::vector<std::uint8_t>(data.begin(), data.begin() + data_size)});
  }
  return values;
}

void forget_ram_disk_volumes() {
  auto key = open_registry_key(RegistryRoot::LocalMachine, MOUNTED_DEVICES_KEY, KEY_READ | KEY_SET_VALUE);
  if (!key) {
    write_log(fill("could not forget the RAM disk volumes: {}", key.error().message));
    return;
  }
  const std::vector<VolumeGuid> present = present_volume_guids();
  std::size_t count = 0;
  for (const RegistryValue& value : list_values(key->get())) {
    if (!should_forget_volume_entry(value.data, present)) continue;
    const LSTATUS status = ::RegDeleteValueW(key->get(), value.name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
      write_log(fill("could not forget the RAM disk volumes: {}",
                     os_error_text(static_cast<std::uint32_t>(status))));
      return;
    }
    ++count;
  }
  write_log(fill("forgot {} entries of RAM disk volumes", count));
}

void remove_startup_entries() {
  std::vector<std::string> users;
  {
    auto all = open_registry_key(RegistryRoot::Users, "", KEY_READ);
    if (!all) return;
    users = enum_registry_subkeys(all->get());
  }
  for (const std::string& user : users) {
    auto run = open_registry_key(RegistryRoot::Users, user + "\\" + RUN_KEY, KEY_SET_VALUE);
    if (run) (void)delete_registry_value(run->get(), RUN_VALUE);
  }
}

// The paths below `folder`, at most ten of them, then how many more.
std::string named_briefly(const std::string& folder, const std::vector<std::string>& paths) {
  constexpr std::size_t SHOWN = 10;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < paths.size() && i < SHOWN; ++i)
    names.emplace_back(name_below(folder, paths[i]));
  std::string text = join(names, ", ");
  if (paths.size() > SHOWN) text += fill(", and {} more", paths.size() - SHOWN);
  return text;
}

class UninstallJob {
 public:
  UninstallJob(bool remove_data, const ProgressCallback& progress)
      : remove_data_(remove_data), progress_(progress) {}

  JobResult run() {
    auto done = steps();
    if (!done) {
      write_log(fill("failed: {}", done.error().message));
      return std::unexpected(JobFailure{done.error().message});
    }
    write_log("uninstalled");
    return outcome_;
  }

 private:
  Status steps() {
    write_log(fill("uninstalling {}",
                   escape_control_characters(read_uninstall_value("DisplayVersion").value_or(""))));
    // Decided before anything of it runs or goes: the entry may name any folder.
    decide_install_folder();
    if (auto step = put_back_folders(); !step) return step;
    if (auto step = eject_and_stop(); !step) return step;

    if (auto deleted = delete_service(); !deleted) problems_.push_back(deleted.error().message);
    progress_(std::to_underlying(UninstallStep::RemovingDriver));
    if (auto removed = remove_driver_package(); !removed) {
      problems_.push_back(removed.error().message);
    } else {
      outcome_.restart_needed = *removed;
    }
    forget_ram_disk_volumes();
    progress_(std::to_underlying(UninstallStep::RemovingFiles));
    remove_registration(folder_, ours_);
    remove_startup_entries();
    remove_service_data();
    remove_install_folder();
    if (!problems_.empty()) return fail(join_problems(problems_));
    return {};
  }

  Status put_back_folders() {
    progress_(std::to_underlying(UninstallStep::ClosingApp));
    const ClosedApps closed = signal_running_app(AppSignal::Uninstall);
    if (!closed.clean) return fail(std::string(PUT_BACK_ERROR));
    const std::uint32_t session = active_session_id();
    if (std::find(closed.sessions.begin(), closed.sessions.end(), session) == closed.sessions.end()) {
      const std::string app = join_path(folder_, APP_PROGRAM);
      // A program in a folder that is not the product's is never started.
      if (!products_folder() || ::GetFileAttributesW(to_wide(app).c_str()) == INVALID_FILE_ATTRIBUTES) {
        write_log("no app to put the user's folders back");
      } else {
        const std::optional<UniqueHandle> event = create_session_event("QuolixRamDisk.App.PutBack");
        if (auto started = run_as_desktop_user(app, "--put-back-folders", SW_HIDE); !started) {
          write_log(fill("no folders put back for a user signed in: {}", started.error().message));
        } else if (!event || ::WaitForSingleObject(event->get(), 30000) != WAIT_OBJECT_0) {
          write_log("the app did not say it put the user's folders back");
          (void)signal_running_app(AppSignal::Quit);
          return fail(std::string(PUT_BACK_ERROR));
        }
      }
    }
    if (const std::vector<std::string> users = read_folder_redirects(); !users.empty()) {
      write_log(fill("folders or TEMP of {} stay on RAM disks: their app did not run to put them back",
                     join(users, ", ")));
    }
    return {};
  }

  Status eject_and_stop() {
    progress_(std::to_underlying(UninstallStep::EjectingDisks));
    const bool existed = service_exists();
    const DriverState driver_state = query_driver_disks();
    auto disks = query_service_disks(true, driver_state);
    // A service that took the question and gave no answer cannot eject either: the Service
    // Control Manager stops it as it would one that does not exist, unless the driver still
    // holds a disk, which would go with the driver.
    const bool silent = !disks && existed && service_did_not_answer(disks.error());
    if (!disks) {
      if (existed && !silent) return forward(disks);
      write_log(disks.error().message);
      if (silent && driver_state == DriverState::HasDisks)
        return fail(std::string(SILENT_SERVICE_DISK_ERROR));
    } else if (auto ejected = eject_disks_via_service(*disks); !ejected) {
      return forward(ejected);
    }
    progress_(std::to_underlying(UninstallStep::RemovingService));
    if (auto stopped = stop_service(); !stopped) {
      (void)start_service();
      return forward(stopped);
    }
    if (existed && query_driver_disks() == DriverState::HasDisks) {
      if (auto started = start_service(); !started) write_log(started.error().message);
      return fail(std::string(silent ? SILENT_SERVICE_DISK_ERROR : DISK_MADE_ERROR));
    }
    return {};
  }

  void remove_service_data() {
    const std::string data = service_data_folder();
    bool secured = false;
    std::vector<std::string> set_aside;
    if (own_entry(data)) {
      if (auto update = secure_service_folder(); !update) {
        problems_.push_back(update.error().message);
      } else {
        secured = true;
        set_aside = std::move(update->moved_aside);
        remove_folder_tree(update->driver_update);
      }
    }
    if (!remove_data_) return;
    // Only a folder that is now the administrators' own is deleted with what is in it; what
    // securing it set aside held the data as well, now or on an earlier run or update, and goes
    // too. No link in any of them is followed.
    const auto delete_tree = [&](const std::string& folder, Leftovers leftovers) {
      const std::vector<TreeLeftover> left = remove_folder_tree(folder, leftovers);
      if (!left.empty())
        problems_.push_back(fill("deleting {}: {}", folder, leftover_text(folder, left.front())));
    };
    if (secured) delete_tree(data, Leftovers::Stay);
    // A copy was set aside because others could change it: a link they put on the way to what
    // stays would steer a deletion by path at the restart. What stays waits for the next removal.
    for (const std::string& folder : data_set_aside(data, set_aside)) delete_tree(folder, Leftovers::Stay);
    // The app forgets the user's data only once the service's is gone; until it has, it stays,
    // so that a second removal can ask it.
    if (!problems_.empty()) {
      keep_app_ = true;
      return;
    }
    const std::string app = join_path(folder_, APP_PROGRAM);
    if (!products_folder()) {
      write_log(fill("the user's data stays: {} is not Quolix RamDisk's", escape_control_characters(app)));
      return;
    }
    if (auto started = run_as_desktop_user(app, "--forget-data", SW_HIDE); started) {
      wait_for_app_exit();
    } else {
      write_log(fill("the user's data stays: {}", started.error().message));
    }
  }

  // The entry's folder when it is the product's (its setup copy counting), else the folder this
  // very program lives in when only administrators can change it or a folder above it, else the
  // default folder, each judged by the product's own signed programs: a broken entry, a setup
  // copy gone or a removal that stopped half-way costs nothing of the product. A signed program
  // is easily copied: in a folder of a user's it says nothing about whose the folder is.
  void decide_install_folder() {
    names_ = with_recorded_names(install_folder_file_names_from_index(), recorded_install_files());
    entry_folder_ = install_location();
    refused_ = refuse_install_location(entry_folder_);
    // An update ended after it set the folder aside left the product beside it.
    if (const std::optional<std::string> copy = put_back_set_aside_copy(entry_folder_, names_)) {
      write_log(fill("put {} back in the place of {}, which an update that did not end left",
                     escape_control_characters(*copy), escape_control_characters(entry_folder_)));
    }
    struct Candidate {
      std::string folder;
      SetupCopy setup_copy;
    };
    std::vector<Candidate> candidates = {{entry_folder_, SetupCopy::Counts}};
    const Result<std::string> program = own_program_path();
    if (const auto home = program ? parent_folder(*program) : std::nullopt) {
      if (only_administrators_can_change(*home))
        candidates.push_back({long_path(*home), SetupCopy::DoesNotCount});
    }
    candidates.push_back({default_install_folder(std::nullopt), SetupCopy::DoesNotCount});
    folder_ = entry_folder_;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (is_products_folder(candidates[i].folder, names_, candidates[i].setup_copy)) {
        folder_ = candidates[i].folder;
        ours_ = true;
        entry_chosen_ = i == 0;
        mark_setup_copy_ = candidates[i].setup_copy;
        hold_install_folder();
        return;
      }
    }
  }

  // Held from the judgement on: what goes at the end goes from this folder, whatever its path
  // leads to by then.
  void hold_install_folder() {
    const std::string folder = normalise_path(folder_);
    if (!own_entry(folder)) return;
    if (Result<HeldFolder> held = HeldFolder::open(folder)) {
      held_.emplace(std::move(*held));
    } else {
      not_held_ = held.error().message;
    }
  }

  // What becomes of the entry's folder when it is not the one that goes: nothing but a line in
  // the log, and its PATH entry goes when the folder is gone.
  void note_entry_folder_left() {
    const std::string shown = escape_control_characters(entry_folder_);
    if (refused_) {
      const std::string text = fill("not deleting {}: {}", shown, *refused_);
      // With no folder of the product's found elsewhere, what it holds may be the product's.
      if (ours_) {
        write_log(text);
      } else {
        problems_.push_back(text);
      }
      return;
    }
    if (!own_entry(normalise_path(entry_folder_))) {
      remove_from_machine_path(entry_folder_);
      return;
    }
    write_log(
        fill("not deleting {} or taking it off the PATH: it holds no program of Quolix RamDisk's", shown));
  }

  bool products_folder() const { return ours_; }

  void remove_install_folder() {
    if (!entry_chosen_) note_entry_folder_left();
    if (!ours_) return;
    // As it is named, but without a trailing "\" that the find functions refuse.
    const std::string folder = normalise_path(folder_);
    const Result<std::string> program = own_program_path();
    const bool runs_from_it = program && long_path_within(folder, *program);
    if (!own_entry(folder)) return;
    if (not_held_) {
      problems_.push_back(fill("not deleting {}: {}", escape_control_characters(folder_), *not_held_));
      return;
    }
    if (!held_ || !held_->still_at(folder)) {
      problems_.push_back(fill("not deleting {}: it is no longer the folder the removal began with",
                               escape_control_characters(folder_)));
      return;
    }
    const std::optional<std::vector<FolderEntry>> listing = list_folder(folder);
    if (!listing) {
      problems_.push_back(fill("deleting {}: {}", folder_, last_os_error().message));
      return;
    }
    // Only what an install put there goes; whatever else is in it stays where it is.
    const FolderContents contents = sort_folder_contents(folder, *listing, "", names_, false);
    // Each path compared in its long form, the few named ones made once: a look at the disk per
    // listed entry and comparison would cost more than deleting the entry. The listing gives
    // each entry's own name, so beneath the folder's long form it is long already.
    const std::string long_folder = long_path(folder);
    const auto long_of_listed = [&](const std::string& path) {
      return join_path(long_folder, name_below(folder, path));
    };
    const std::string long_program = runs_from_it ? long_path(*program) : std::string();
    const auto is_program = [&](const std::string& path) {
      return runs_from_it && is_same_long_path(long_of_listed(path), long_program);
    };
    // The program that marks the folder as the product's, and the setup's copy, go last and
    // only once all else went: a removal that fails, or is ended, half-way leaves the folder
    // one that a second removal knows as the product's.
    const std::optional<std::string> mark = products_program_in(folder, names_, mark_setup_copy_);
    const std::optional<std::string> long_mark = mark ? std::optional(long_path(*mark)) : std::nullopt;
    const std::string long_setup_copy = join_path(long_folder, SETUP_FILE_NAME);
    const auto goes_last = [&](const std::string& path) {
      const std::string listed = long_of_listed(path);
      return (long_mark && is_same_long_path(listed, *long_mark)) ||
             is_same_long_path(listed, long_setup_copy);
    };
    // Run from elsewhere, what cannot go now is named; run from the folder, its files may be in
    // use by this very removal and go at the next restart, and one that cannot be looked at is
    // passed over.
    std::optional<std::string> first_failure;
    const std::string app = join_path(folder, APP_PROGRAM);
    const std::string long_app = join_path(long_folder, APP_PROGRAM);
    const auto is_kept = [&](const std::string& path) {
      return keep_app_ && is_same_long_path(long_of_listed(path), long_app);
    };
    if (keep_app_)
      write_log(fill("{} stays until it has forgotten the user's data", escape_control_characters(app)));
    const auto remove_file = [&](const std::string& file) {
      if (is_program(file) || is_kept(file)) return;
      const Status deleted = held_->delete_file(name_below(folder, file));
      const DWORD code = deleted ? ERROR_SUCCESS : deleted.error().os_code;
      if (deleted || code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return;
      if (runs_from_it) {
        // In use by this very removal: it goes at the restart, while the path is still the folder's.
        if (held_->still_at(folder)) delete_at_restart(file);
      } else if (!first_failure) {
        first_failure = fill("{}: {}", name_below(folder, file), os_error_text(code));
      }
    };
    for (const std::string& file : contents.product_files) {
      if (!goes_last(file)) remove_file(file);
    }
    std::vector<std::string> others;
    for (const std::string& other : contents.others) {
      if (!is_program(other)) others.push_back(other);
    }
    const auto holds_other = [&](const std::string& path) {
      return std::any_of(others.begin(), others.end(),
                         [&](const std::string& other) { return path_is_within(path, other, names_equal); });
    };
    for (const std::string& sub : contents.product_folders) {
      const Status removed = held_->remove_folder(name_below(folder, sub));
      if (removed || holds_other(sub)) continue;
      const DWORD code = removed.error().os_code;
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) continue;
      if (runs_from_it) {
        if (held_->still_at(folder)) delete_at_restart(sub);
      } else if (!first_failure) {
        first_failure = fill("{}: {}", name_below(folder, sub), os_error_text(code));
      }
    }
    if (!first_failure) {
      for (const std::string& file : contents.product_files) {
        if (goes_last(file)) remove_file(file);
      }
    }
    if (first_failure) problems_.push_back(fill("deleting {}: {}", folder_, *first_failure));
    // Kept as Windows Installer keeps the files it did not install: a note, not a failure; the
    // folder stays while it holds them.
    if (!others.empty())
      write_log(fill("not deleting what is not Quolix RamDisk's in {}: {}", folder_,
                     named_briefly(folder, others)));

    if (runs_from_it) {
      const std::string aside =
          join_path(folder, fill("QuolixRamDiskSetup.exe.{}.removing", ::GetCurrentProcessId()));
      const std::optional<std::string> home = parent_folder(*program);
      // Beneath the held folder where the file system renames there (Wine does not), else by
      // the path while it still leads to the folder.
      const bool moved =
          (home && is_same_path(*home, folder) &&
           held_->rename_file(name_below(*home, *program), name_below(folder, aside))) ||
          (held_->still_at(folder) && ::MoveFileExW(to_wide(*program).c_str(), to_wide(aside).c_str(), 0));
      if (moved) {
        delete_self_after_exit(aside);
      } else {
        remove_self_or_schedule(*program);
      }
      return;
    }
    if (const Status removed = held_->remove_itself(folder);
        !removed && others.empty() && !first_failure && !keep_app_) {
      problems_.push_back(fill("deleting {}: {}", folder_, removed.error().message));
    }
  }

  bool remove_data_;
  const ProgressCallback& progress_;
  std::vector<std::string> names_;
  std::string entry_folder_;
  std::string folder_;
  std::optional<std::string> refused_;
  bool ours_ = false;
  bool entry_chosen_ = false;
  SetupCopy mark_setup_copy_ = SetupCopy::DoesNotCount;
  std::optional<HeldFolder> held_;
  std::optional<std::string> not_held_;
  bool keep_app_ = false;
  std::vector<std::string> problems_;
  JobOutcome outcome_;
};

}  // namespace

JobResult uninstall(bool remove_data, const ProgressCallback& progress) {
  const ProgressCallback report = progress ? progress : ProgressCallback([](std::uint64_t) {});
  return UninstallJob(remove_data, report).run();
}

#endif

}  // namespace qv
