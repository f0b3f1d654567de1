/*
 * Takes back the changes of a failed install, or clears what a successful one had set aside. The
 * backward walk hands each journal entry to a visitor with one overload per kind of change; each
 * overload gives a Status, and a failed one is logged without stopping the walk. The forward walk
 * changes nothing that was installed: it deletes the old copies, which the backward walk would
 * need, so a job runs one walk or the other.
 */
#include "setup/undo_journal.h"

#include <windows.h>

#include "common/fill.h"
#include "common/setup_constants.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "setup/app_handoff.h"
#include "setup/driver_package.h"
#include "setup/registrations.h"
#include "setup/service_control.h"
#include "setup/shortcuts.h"
#include "system/files_in_use.h"

namespace qv {

namespace {

DWORD attributes_of(const std::string& path) { return ::GetFileAttributesW(to_wide(path).c_str()); }

// Drops the bool, so a step that succeeded with either value counts as undone; only an error is
// passed on.
Status as_status(const Result<bool>& result) {
  if (!result) return forward(result);
  return {};
}

// Everything at the folder goes now; whatever cannot go is scheduled for the restart and the
// first cause reported.
Status remove_folder_now(const std::string& folder) {
  if (attributes_of(folder) == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    // A folder already gone, or never made, counts as removed.
    if (is_not_found(code)) return {};
    return fail(fill("removing {}: {}", folder, os_error_text(code)), code);
  }
  if (const std::vector<TreeLeftover> left = remove_folder_tree(folder); !left.empty()) {
    return fail(fill("removing {}: {}", folder, leftover_text(folder, left.front())),
                left.front().cause.os_code);
  }
  return {};
}

// With no replace flag the move fails if something still stands at `path`, so callers clear that
// place first.
Status rename_back(const std::string& aside, const std::string& path) {
  if (!::MoveFileExW(to_wide(aside).c_str(), to_wide(path).c_str(), 0)) {
    const DWORD code = ::GetLastError();
    return fail(fill("putting back {}: {}", path, os_error_text(code)), code);
  }
  return {};
}

// Without a catch-all overload, a new alternative in UndoEntry fails to compile until its undo is
// written here.
struct Undo {
  Status operator()(const undo::AppClosed& e) const { return restart_app_via_service(e.sessions); }
  Status operator()(const undo::ServiceWasRunning&) const {
    if (auto started = start_service(); !started) return started;
    return check_service_runs();
  }
  Status operator()(const undo::ServiceStarted&) const { return stop_service(); }
  Status operator()(const undo::FolderCreated& e) const {
    if (!e.only_when_empty) return remove_folder_now(e.folder);
    if (::RemoveDirectoryW(to_wide(e.folder).c_str())) return {};
    // What someone else put there in the meantime keeps it.
    const DWORD code = ::GetLastError();
    if (is_not_found(code) || code == ERROR_DIR_NOT_EMPTY) return {};
    return fail(fill("removing {}: {}", e.folder, os_error_text(code)), code);
  }
  Status operator()(const undo::FileWritten& e) const {
    auto removed = remove_or_schedule(e.path);
    if (!removed) return forward(removed);
    // Removal put off to the restart counts as a failed undo, since the file is still there now.
    if (!*removed) return fail(fill("{} is in use; it goes when Windows restarts", e.path));
    return {};
  }
  Status operator()(const undo::ShortcutsMade& e) const {
    remove_shortcuts_as_user({e.path});
    return {};
  }
  Status operator()(const undo::FileReplaced& e) const {
    if (!::DeleteFileW(to_wide(e.path).c_str())) {
      const DWORD code = ::GetLastError();
      // No file here means the new one was never written or is gone already; the old one can still
      // go back.
      if (!is_not_found(code)) {
        return fail(fill("putting back {}: {}; install again", e.path, os_error_text(code)), code);
      }
    }
    return rename_back(e.aside, e.path);
  }
  Status operator()(const undo::FolderMovedAside& e) const {
    // The result isn't checked: if anything of the new folder remains, the rename below fails and
    // reports it.
    remove_folder_tree(e.folder);
    return rename_back(e.aside, e.folder);
  }
  Status operator()(const undo::DriverInstalled& e) const {
    // Without knowing what was there before, removal could take parts this install did not bring,
    // so the driver stays.
    if (!e.before) return fail(fill("the driver installed stays: {}", e.before.error().message));
    return as_status(remove_driver_package(*e.before));
  }
  Status operator()(const undo::DriverReplaced&) const { return fail("the driver installed stays"); }
  Status operator()(const undo::ServiceRegistered&) const { return delete_service(); }
  Status operator()(const undo::Registered& e) const {
    remove_registration(e.folder, e.added_to_path);
    return {};
  }
};

}  // namespace

JobFailure undo_journal(const UndoJournal& journal, const std::string& error) {
  bool all_undone = true;
  // Newest first, so for a folder entry followed by a file entry the file goes first and
  // RemoveDirectoryW then finds the folder empty.
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
    const Status undone = std::visit(Undo{}, *it);
    if (undone) continue;
    write_log(fill("undoing: {}", undone.error().message));
    if (!std::holds_alternative<undo::AppClosed>(*it)) all_undone = false;
  }
  if (all_undone) return {error, false};
  return {error + "\n" + std::string(NOT_ALL_UNDONE), true};
}

void finish_journal(const UndoJournal& journal) {
  for (const UndoEntry& entry : journal) {
    // A failure to delete the old file is ignored, as the install has already succeeded.
    if (const auto* replaced = std::get_if<undo::FileReplaced>(&entry)) {
      (void)remove_or_schedule(replaced->aside);
    } else if (const auto* moved = std::get_if<undo::FolderMovedAside>(&entry);
               moved && !moved->by_folder_check) {
      remove_folder_tree(moved->aside);
    }
  }
}

}  // namespace qv
