#pragma once
// The install's undo journal: every change that can be taken back, in the order made. An entry
// goes in before the change whose failure it may have to repair; entries are never removed or
// reordered while the job runs.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "common/error.h"
#include "setup/driver_package.h"
#include "setup/install.h"

namespace qv {

namespace undo {

// Step 0: the app ran in these sessions and was told to quit.
struct AppClosed {
  std::vector<std::uint32_t> sessions;
};
// Step 0: the service was running before it was stopped.
struct ServiceWasRunning {};
// Step 3: the service existed and is started again.
struct ServiceStarted {};
// The install folder was made, or "Driver Update" for a driver that waits for the restart, or
// "Driver Install" for the driver installed now; or, removed by the undo only when nothing is
// left in them, the service's data folder and the folders made on a payload file's way.
struct FolderCreated {
  std::string folder;
  bool only_when_empty = false;
};
// A payload file or the setup's copy is written where no file was.
struct FileWritten {
  std::string path;
};
// One shortcut made where none was.
struct ShortcutsMade {
  std::string path;
};
// The file in the way was moved to `aside` before the new one is written.
struct FileReplaced {
  std::string path;
  std::string aside;
};
// The folder was moved to `aside`: by the folder check (the install folder or the service's
// data folder, which stay aside after a success), or "Driver Update" moved to its ".old" path.
struct FolderMovedAside {
  std::string folder;
  std::string aside;
  bool by_folder_check = false;
};
// Step 2: the driver package went in where no driver was installed. `before` is what of the
// driver was there before the call, which the undo leaves; an error when it could not be told.
struct DriverInstalled {
  Result<DriverFootprint> before;
};
// Step 2: the driver package replaced an installed driver.
struct DriverReplaced {};
// Step 3: the service did not exist and is registered.
struct ServiceRegistered {};
// Step 4 of a fresh install, before the first registration. `added_to_path` turns true only
// once this install itself put the folder into the machine PATH, so that the undo never takes
// out an entry that was there before.
struct Registered {
  std::string folder;
  bool added_to_path = false;
};

}  // namespace undo

// The alternatives stand in kind order: index() is the kind's number.
using UndoEntry =
    std::variant<undo::AppClosed, undo::ServiceWasRunning, undo::ServiceStarted, undo::FolderCreated,
                 undo::FileWritten, undo::ShortcutsMade, undo::FileReplaced, undo::FolderMovedAside,
                 undo::DriverInstalled, undo::DriverReplaced, undo::ServiceRegistered, undo::Registered>;

using UndoJournal = std::vector<UndoEntry>;

// Marks the journal's last `Registered` entry: this install added the folder to the PATH.
inline void note_added_to_path(UndoJournal& journal) {
  for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
    if (auto* registered = std::get_if<undo::Registered>(&*it)) {
      registered->added_to_path = true;
      return;
    }
  }
}

// Walking the journal (Windows only): back from the last entry when the job failed, giving the
// job's failure with its error text; when an undo (other than starting the app again) failed,
// marked not all undone, with NOT_ALL_UNDONE after a line feed in the text. Forward to tidy up
// what the job set aside when it succeeded.
JobFailure undo_journal(const UndoJournal& journal, const std::string& error);
void finish_journal(const UndoJournal& journal);

}  // namespace qv
