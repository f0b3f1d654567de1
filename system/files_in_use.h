#pragma once
// Removing files that may be in use: now where Windows lets us, at the next restart otherwise;
// the aside names of parked files; and deleting the running setup after it ends.

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace qv {

// True when nothing is left at the path now (removed, or nothing was there); false when its
// deletion waits for the next restart. A lookup that fails for another reason than "not
// there" is an error.
Result<bool> remove_or_schedule(std::string_view path);

// Asks Windows to delete the path at the next restart; the outcome is not looked at.
void delete_at_restart(std::string_view path);

// Removes the folder and everything in it, now where possible, at the next restart otherwise.
// Links and junctions are removed themselves, never followed.
void remove_folder_tree(std::string_view folder);

// "x.exe.old", "x.exe.old12", "x.exe.4242.removing", "x.exe.removing" -> "x.exe".
std::optional<std::string> name_before_aside(std::string_view name);

// The file and then its parent folder go at the next restart.
void remove_self_or_schedule(std::string_view path);

// The program and its folder are deleted shortly after this process ends (and at the next
// restart, should that fail).
void delete_self_after_exit(std::string_view program);

}  // namespace qv
