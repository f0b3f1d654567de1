#pragma once
// The shell's folder picker, for the install folder.

#include <windows.h>

#include <optional>
#include <string>

namespace qv {

// The folder picked in the dialog over `owner`, opened at `start`; none when the user cancels
// or the dialog cannot open.
std::optional<std::string> pick_folder(HWND owner, const std::string& start, const std::string& title);

}  // namespace qv
