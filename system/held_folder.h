#pragma once
// A folder held open from the moment it was judged: what is removed through it goes from that
// very folder, whatever its path leads to by then, and no link in it is followed. Every folder
// tree removal walks this way, each folder opened beneath the one before.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/win32.h"

namespace qv {

// What a tree removal could not remove now, and why.
struct TreeLeftover {
  std::string path;
  Error cause;
};

// What a tree removal does with what it cannot remove now because something holds it open.
enum class Leftovers { Stay, GoAtRestart };

class HeldFolder {
 public:
  // The folder itself; a link at the path, or a path that leads elsewhere, is refused.
  static Result<HeldFolder> open(std::string_view path);

  // True while the path still leads to this folder, and through no link.
  bool still_at(std::string_view path) const;

  // Each takes a path below the folder ("Policy\x.admx"), every part of it opened beneath the
  // one before without following a link. A link is removed itself.
  // Deletes a file, also a read-only one; one that stays keeps its read-only attribute.
  Status delete_file(std::string_view below) const;
  // Removes a folder when it is empty.
  Status remove_folder(std::string_view below) const;
  // Gives the file at `below` the name `name` in the held folder.
  Status rename_file(std::string_view below, std::string_view name) const;
  // Removes the held folder itself when it is empty and `path` still leads to it; it is held no
  // longer then. (Removing a folder never follows a link, and only an empty one goes.)
  Status remove_itself(std::string_view path);

  HANDLE handle() const { return folder_.get(); }

 private:
  explicit HeldFolder(UniqueFile folder) : folder_(std::move(folder)) {}
  UniqueFile folder_;
};

// Deletes what the handle (opened with DELETE, FILE_READ_ATTRIBUTES and FILE_WRITE_ATTRIBUTES)
// is, a read-only file too, which keeps the bit when it stays. `shown` names it in the log.
Status delete_opened(HANDLE file, std::string_view shown);

// Removes the folder at the path and everything in it, each folder opened and listed beneath
// its parent's handle, each entry checked to be the very one listed before anything is done to
// it; a link, also one at the path, is removed itself, never followed. Goes on past a failure:
// what could not go is listed in the order met, children before their folder; with
// `GoAtRestart` what stays because it is held open (and the folders that hold it) is also
// deleted at the next restart, in that order: Windows deletes those by their paths, following
// any link put on the way, so `GoAtRestart` is only for a tree no one but the administrators can
// change. Nothing listed: nothing is left (also when nothing was there).
std::vector<TreeLeftover> remove_tree_beneath_handles(std::string_view folder, Leftovers leftovers);

}  // namespace qv
