/*
 * Installs or updates the product as one job that is either completed or undone. InstallJob::steps
 * settles the folder, then closes the app and service, copies files, installs the driver, starts
 * the service and registers the product with Windows, and the first error ends it. Steps add
 * entries to a shared journal as they change the machine; run hands it to undo_journal after a
 * failure and to finish_journal after success. Early steps leave decisions in members for later
 * ones, above all whether this is an update and when the driver is replaced, so their order
 * matters.
 */
#include "setup/install.h"

#include <windows.h>

#include <utility>

#include "common/fill.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "driver/adapter.h"
#include "setup/app_handoff.h"
#include "setup/driver_package.h"
#include "setup/install_files.h"
#include "setup/install_folder.h"
#include "setup/machine_state.h"
#include "setup/payload.h"
#include "setup/pending_renames.h"
#include "setup/registrations.h"
#include "setup/service_control.h"
#include "setup/shortcuts.h"
#include "setup/undo_journal.h"
#include "system/files_in_use.h"
#include "system/paths.h"
#include "system/registry.h"
#include "system/secure_folder.h"

namespace qv {

namespace {

constexpr char SESSION_MANAGER_KEY[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Windows works through this list of file renames and deletions while it starts.
constexpr char PENDING_RENAMES[] = "PendingFileRenameOperations";

// Handed to prune_pending_renames to compare paths without regard to case. It covers letters
// beyond ASCII, which folder names may hold, and works in place, so the length stays the same.
std::string unicode_lower(std::string_view text) {
  std::wstring wide = to_wide(text);
  if (!wide.empty()) ::CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return from_wide(wide);
}

// Entries for this folder may come from an earlier removal, and Windows would carry them out on
// the newly installed files at the next start. A failure here is no reason to stop the
// installation: at most it is logged.
void prune_pending_file_renames(const std::string& folder) {
  auto key = open_registry_key(RegistryRoot::LocalMachine, SESSION_MANAGER_KEY, KEY_READ | KEY_SET_VALUE);
  if (!key) return;
  const auto value = read_registry_value(key->get(), PENDING_RENAMES);
  if (!value) return;
  const auto pruned = prune_pending_renames(*value, folder, unicode_lower);
  if (!pruned) return;
  // When nothing is left the value is deleted rather than written as an empty list.
  const Status written = pruned->empty()
                             ? delete_registry_value(key->get(), PENDING_RENAMES)
                             : set_registry_value(key->get(), PENDING_RENAMES, REG_MULTI_SZ, *pruned);
  if (!written) {
    write_log(fill("could not keep the files to delete when Windows restarts: {}", written.error().message));
  }
}

// An update goes on where an earlier version was accepted, so that the product can still be
// updated and removed: who else may change the folders above is only noted.
void note_folders_above(const std::string& folder) {
  const Result<std::optional<FolderOpenToOthers>> open =
      folder_above_open_to_others(folder, taken_as_windows_makes_them, file_system_security_report());
  if (!open) {
    write_log(fill("could not tell who else may change {}: {}", folder, open.error().message));
  } else if (*open) {
    write_log(fill("note: others than the administrators can change {}", (*open)->folder));
  }
}

// Which folder above a refused one others may change, and what they may do to it.
void log_folder_above(const std::string& typed) {
  const Result<std::optional<FolderOpenToOthers>> open = folder_above_open_to_others(
      long_path(typed), taken_as_windows_makes_them, file_system_security_report());
  if (open && *open) {
    write_log(fill("others than the administrators can change {}: {}",
                   escape_control_characters((*open)->folder), (*open)->what));
  }
}

// False for a file of that name as well as for a path whose attributes cannot be read.
bool folder_exists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(to_wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The work of one installation, for a single call of run. It keeps references to the callback and
// the options, so both have to outlive it.
class InstallJob {
 public:
  InstallJob(const ProgressCallback& progress, bool interactive, const InstallOptions& options)
      : progress_(progress), interactive_(interactive), options_(options) {}

  // The error returned is what undo_journal makes of the failure's message. Once finish_journal
  // has run the installation stands, and nothing after it can turn the result into a failure.
  JobResult run() {
    write_log(fill("installing {}", THIS_VERSION));
    auto done = steps();
    if (!done) {
      write_log(fill("failed: {}; undoing", done.error().message));
      return std::unexpected(undo_journal(journal_, done.error().message));
    }
    finish_journal(journal_);
    write_log("installed");
    // With a restart needed the app is not started again. Otherwise it comes back in the sessions
    // where it was closed, and a failure to do so is merely logged.
    if (outcome_.restart_needed) return outcome_;
    if (auto restarted = restart_app_via_service(closed_sessions_); !restarted) {
      write_log(restarted.error().message);
    }
    return outcome_;
  }

 private:
  // Everything up to the choice of the folder finds out or checks. The app and service must be
  // stopped before their files are replaced, the driver step follows the copying, and the service
  // is started when both are in place.
  Status steps() {
    auto payload = payload_files();
    if (!payload) return fail(payload.error());
    payload_ = *payload;

    auto own = own_program_path();
    if (!own) return forward(own);
    setup_path_ = *std::move(own);
    // Stays open for the whole job: copy_files passes it on and add_to_windows takes the size from
    // it. All sharing is allowed, so that this handle does not keep others from opening the file.
    setup_file_.reset(::CreateFileW(to_wide(setup_path_).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
    if (!setup_file_) return std::unexpected(last_os_error().context("reading the installer"));

    // A recorded DisplayVersion is what makes this an update. The flag then decides where the
    // folder comes from, which names are kept, and whether the PATH and the shortcuts are touched.
    update_ = read_uninstall_value("DisplayVersion").has_value();
    // An update keeps the names earlier versions recorded, so that the removal finds their files.
    file_names_ = update_ ? with_recorded_names(install_folder_file_names(), recorded_install_files())
                          : install_folder_file_names();
    if (update_) {
      // The folder comes from the registration; options_.folder is not looked at in an update.
      folder_ = install_location();
      // An update ended after it set the folder aside left the product beside it.
      if (const std::optional<std::string> copy = put_back_set_aside_copy(folder_, file_names_)) {
        write_log(fill("put {} back in the place of {}, which an update that did not end left",
                       escape_control_characters(*copy), escape_control_characters(folder_)));
      }
      // Anyone with administrator rights, or an earlier broken install, may have changed the
      // entry: what it names is secured and written only when it is the product's.
      if (!is_products_folder(folder_, file_names_, SetupCopy::Counts))
        return fail(fill(NOT_ITS_FOLDER_ERROR, escape_control_characters(folder_)));
      note_folders_above(folder_);
    } else {
      if (const auto problem = check_install_folder(options_.folder, file_names_)) {
        if (*problem == FolderProblem::OthersCanChange) log_folder_above(options_.folder);
        return fail(fill("RamDisk cannot go in {}: {}", escape_control_characters(options_.folder),
                         folder_problem_reason(*problem)));
      }
      // The entry, the PATH and every comparison after this one know the folder by this name.
      folder_ = long_path(options_.folder);
    }
    // Needs the final folder_, and has to come before new files are put there.
    prune_pending_file_renames(folder_);

    if (auto step = close_app(); !step) return step;
    if (auto step = copy_files(); !step) return step;
    if (auto step = install_driver(); !step) return step;
    if (auto step = start_service_step(); !step) return step;
    return add_to_windows();
  }

  // Besides closing the app and service, this settles plan_. The same driver gives Stays. If there
  // are disks and is_own_interface holds, the plan is AtRestart and the disks stay. In the
  // remaining cases the disks are ejected and the plan is Now.
  Status close_app() {
    progress_(std::to_underlying(InstallStep::ClosingApp));
    const ClosedApps closed = signal_running_app(AppSignal::Quit);
    // The sessions are kept twice: the journal has them for a failure, closed_sessions_ for run
    // after a success.
    if (!closed.sessions.empty()) journal_.push_back(undo::AppClosed{closed.sessions});
    closed_sessions_ = closed.sessions;

    const DriverState state = query_driver_disks();
    if (!read_inf_driver_ver(payload_, state)) {
      plan_ = DriverChange::Stays;
    } else {
      auto disks = query_service_disks(true, state);
      if (!disks) return forward(disks);
      if (!disks->empty() && is_own_interface(state)) {
        plan_ = DriverChange::AtRestart;
        outcome_.driver_pending_restart = true;
      } else {
        if (auto ejected = eject_disks_via_service(*disks); !ejected) return forward(ejected);
        plan_ = DriverChange::Now;
      }
    }

    // Noted before anything is registered, because start_service_step needs to know whether the
    // service was there before this job.
    service_existed_ = service_exists();
    if (service_existed_) {
      // Asked before the stop, which would hide the answer. A service that was already stopped
      // gets no entry, nor does one whose state cannot be read.
      if (const auto state_now = service_state(); state_now && *state_now != SERVICE_STATE_STOPPED) {
        journal_.push_back(undo::ServiceWasRunning{});
      }
      write_log("stopping the service");
      if (auto stopped = stop_service(); !stopped) return forward(stopped);
    }

    // A disk may have been made between the first query and the stop of the service. The other two
    // plans leave the running driver alone, so they need no second look.
    if (plan_ == DriverChange::Now) {
      // A list that cannot be read may hide disks as well: replacing the driver would lose them.
      const DriverState again = query_driver_disks();
      if (again == DriverState::HasDisks)
        return fail("a RAM disk was made while installing; eject it and try again");
      if (again == DriverState::ListUnreadable) {
        return fail(
            "the running driver's list of RAM disks cannot be read; replacing the driver now could lose "
            "them");
      }
    }
    return {};
  }

  // The folder is secured before the first file goes in, so the files are never written to one
  // that others may still change.
  Status copy_files() {
    progress_(std::to_underlying(InstallStep::CopyingFiles));
    if (auto secured = secure_install_folder(folder_, journal_); !secured) return forward(secured);
    // Now that it is there, the names it was made with are looked up as well.
    folder_ = long_path(folder_);
    auto written = fill_install_folder(payload_, folder_, setup_file_.get(), setup_path_, journal_);
    if (!written) return forward(written);
    // Kept for the size shown in the uninstall entry.
    bytes_written_ = *written;
    return {};
  }

  // Clears the way in the service's data folder, then does what plan_ says. The journal entries
  // for that folder come before those for the folders inside it.
  Status install_driver() {
    progress_(std::to_underlying(InstallStep::InstallingDriver));
    auto service_folder = secure_service_folder();
    if (!service_folder) return forward(service_folder);
    // What was there goes back should the job fail: the user's saved disks may be in it.
    if (!service_folder->moved_aside.empty()) {
      journal_.push_back(
          undo::FolderMovedAside{service_data_folder(), service_folder->moved_aside.front(), true});
    }
    // Made by this install: the undo takes it away again once nothing is left in it.
    if (service_folder->created) journal_.push_back(undo::FolderCreated{service_data_folder(), true});
    const std::string driver_update = service_folder->driver_update;
    // Done before plan_ is looked at, so that a driver left waiting by an earlier run is out of
    // the way under Stays too.
    if (folder_exists(driver_update)) {
      const std::string aside = driver_update + ".old";
      // The move below has no flag to replace its target, so an ".old" folder from an earlier run
      // would make it fail.
      remove_folder_tree(aside);
      if (!::MoveFileExW(to_wide(driver_update).c_str(), to_wide(aside).c_str(), 0)) {
        return std::unexpected(last_os_error().context("moving the driver left for later aside"));
      }
      journal_.push_back(undo::FolderMovedAside{driver_update, aside, false});
    }
    switch (plan_) {
      case DriverChange::Stays:
        write_log("the driver is the same; left as it is");
        return {};
      case DriverChange::AtRestart:
        // Journalled before the extraction, as a failure half-way leaves files there.
        journal_.push_back(undo::FolderCreated{driver_update});
        if (auto extracted = extract_driver_files(payload_, driver_update); !extracted) {
          return forward(extracted);
        }
        write_log(
            "this installer's driver is installed when Windows restarts; the RAM disks stay until then");
        return {};
      case DriverChange::Now:
        break;
    }
    // Read before the installation, which would change the answer. It picks the undo entry below:
    // a driver that was replaced, or one that is new here.
    const bool had_driver = installed_driver_version().has_value();
    const std::string driver_install = join_path(service_data_folder(), "Driver Install");
    if (auto cleared = clear_folder(driver_install); !cleared) return cleared;
    // Journalled before the files go out: a failure half-way leaves none of them.
    journal_.push_back(undo::FolderCreated{driver_install});
    if (auto extracted = extract_driver_files(payload_, driver_install); !extracted) {
      return forward(extracted);
    }
    write_log("installing the driver");
    // A driver installation that fails half-way may have made the device or placed the package.
    if (had_driver) {
      journal_.push_back(undo::DriverReplaced{});
    } else {
      // The footprint is taken now, while the machine still holds just what was there before, so
      // that the undo can tell those devices and packages from the new ones.
      journal_.push_back(undo::DriverInstalled{driver_footprint()});
    }
    auto installed = install_driver_package(join_path(driver_install, "qvramdisk.inf"), interactive_);
    // Removed before the result is looked at, so the extracted files go after a failure too.
    remove_folder_tree(driver_install);
    if (!installed) return forward(installed);
    // Set under the plan Now alone. A driver waiting for a restart is told through
    // driver_pending_restart, which close_app has already set.
    outcome_.restart_needed = *installed;
    return {};
  }

  Status start_service_step() {
    progress_(std::to_underlying(InstallStep::StartingService));
    write_log("registering and starting the service");
    // The entry goes in before the call, so a registration that fails half-way is undone as well.
    // Which one depends on whether the service was there when the job began.
    if (service_existed_) {
      journal_.push_back(undo::ServiceStarted{});
    } else {
      journal_.push_back(undo::ServiceRegistered{});
    }
    if (auto registered = register_service(folder_); !registered) return forward(registered);
    return {};
  }

  // Registers the product with Windows. The PATH and shortcut options count for a new
  // installation; an update carries over the shortcuts already recorded.
  Status add_to_windows() {
    progress_(std::to_underlying(InstallStep::AddingToWindows));
    const std::string app = join_path(folder_, APP_PROGRAM);
    // An update adds no such entry, since the product was registered before this job began.
    if (!update_) journal_.push_back(undo::Registered{folder_});
    if (auto done = register_app_id(); !done) return forward(done);
    if (auto done = register_url_protocol(app); !done) return forward(done);
    std::vector<std::string> shortcuts;
    if (!update_) {
      if (options_.add_to_path) {
        if (auto done = add_to_machine_path(folder_, journal_); !done) return forward(done);
      }
      auto made = create_shortcuts_as_user(options_.start_menu_shortcut, options_.desktop_shortcut,
                                           options_.shortcuts_for_me, app, journal_);
      if (!made) return forward(made);
      shortcuts = std::move(*made);
    } else {
      shortcuts = update_shortcuts_list();
    }
    LARGE_INTEGER setup_size{};
    // A size that cannot be read counts as zero: it makes the size shown smaller but does not stop
    // the job.
    const std::uint64_t own_size = ::GetFileSizeEx(setup_file_.get(), &setup_size) ? setup_size.QuadPart : 0;
    // The size is given in KiB, rounded down: 3,000,000 bytes written and an installer of
    // 1,500,000 make 4,500,000 / 1024 = 4394. file_names_ goes in so that a later update or
    // removal knows which files are the product's.
    UninstallEntry entry{folder_,
                         join_path(folder_, "QuolixRamDiskSetup.exe"),
                         std::string(THIS_VERSION),
                         shortcuts,
                         options_.language,
                         static_cast<std::uint32_t>((bytes_written_ + own_size) / 1024),
                         file_names_};
    // The last step that can fail the job. A later run takes the product for installed by this
    // entry, so it is written when the rest is in place.
    if (auto done = write_uninstall_entry(entry); !done) return forward(done);
    // A fresh install that was not told starts the app in the tray; an update keeps the app's own.
    const std::optional<StartupMode> startup =
        options_.startup ? options_.startup : (update_ ? std::nullopt : std::optional(StartupMode::Tray));
    pass_settings_to_app(app, options_, startup);
    return {};
  }

  const ProgressCallback& progress_;
  bool interactive_;
  const InstallOptions& options_;
  std::span<const PayloadFile> payload_;
  std::string setup_path_;
  UniqueFile setup_file_;
  bool update_ = false;
  std::vector<std::string> file_names_;
  // Empty until steps settles it, and looked up again by copy_files once the folder exists; later
  // steps use that second form.
  std::string folder_;
  // In the order of the changes. A step that may fail half-way adds its entry before it starts.
  UndoJournal journal_;
  std::vector<std::uint32_t> closed_sessions_;
  // Set by close_app and read by install_driver.
  DriverChange plan_ = DriverChange::Now;
  bool service_existed_ = false;
  std::uint64_t bytes_written_ = 0;
  JobOutcome outcome_;
};

}  // namespace

// An empty callback is replaced by one that does nothing, so the steps can report without testing
// for it. The job refers to this local copy, which lives until run has returned.
JobResult install(const ProgressCallback& progress, bool interactive, const InstallOptions& options) {
  const ProgressCallback report = progress ? progress : ProgressCallback([](std::uint64_t) {});
  return InstallJob(report, interactive, options).run();
}

}  // namespace qv
