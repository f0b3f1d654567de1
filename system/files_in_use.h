#pragma once
// Removing files that may be in use: now where Windows lets us, at the next restart otherwise;
// the aside names of parked files; and deleting the running setup after it ends.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "system/held_folder.h"

namespace qv {

// Deletes the file now, a read-only one too (Windows refuses to delete those by name); a file
// that stays keeps its read-only attribute. False, with the thread's last error, when it stays.
bool delete_file_now(std::string_view path);

// True when nothing is left at the path now (removed, or nothing was there); false when its
// deletion waits for the next restart. A lookup that fails for another reason than "not
// there" is an error.
Result<bool> remove_or_schedule(std::string_view path);

// Asks Windows to delete the path at the next restart; the outcome is not looked at.
void delete_at_restart(std::string_view path);

// Removes the folder and everything in it now, beneath handles (`remove_tree_beneath_handles`).
std::vector<TreeLeftover> remove_folder_tree(std::string_view folder,
                                             Leftovers leftovers = Leftovers::GoAtRestart);

// Why the tree at `folder` stayed: the cause alone when the folder itself is what was left,
// "{name under the folder}: {cause}" for something in it.
std::string leftover_text(std::string_view folder, const TreeLeftover& left);

// Removes the folder's tree so that it can be filled afresh; what stays goes at the next
// restart. "clearing {folder}: {what stayed first and why}", with that OS code.
Status clear_folder(std::string_view folder);

// "x.exe.old", "x.exe.old12", "x.exe.4242.removing", "x.exe.removing" -> "x.exe".
std::optional<std::string> name_before_aside(std::string_view name);

// The file and then its parent folder go at the next restart.
void remove_self_or_schedule(std::string_view path);

// The program and its folder are deleted shortly after this process ends, however long it runs
// on after the call (and at the next restart, should that fail).
void delete_self_after_exit(std::string_view program);

}  // namespace qv
