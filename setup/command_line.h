#pragma once
// The options of one run, read from the program's arguments.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/setup_constants.h"

namespace qv {

struct CommandLine {
  std::vector<std::string> install_only_args;  // raw arguments of the install-only options
  std::optional<std::string> language;         // a code of LANGUAGES
  std::optional<std::string> folder;           // with "\" between folders
  std::optional<Appearance> appearance;
  bool quiet = false;
  bool update = false;
  bool uninstall = false;
  bool remove_data = false;
  bool start_menu_shortcut = true;
  bool desktop_shortcut = true;
  bool shortcuts_for_me = false;
  bool add_to_path = true;
  std::optional<StartupMode> startup;

  friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

inline constexpr std::string_view USAGE =
    "usage: QuolixRamDiskSetup [--quiet | --update] [--language=<code>] [--folder=<path>]\n"
    "           [--appearance=system|light|dark] [--no-start-menu-shortcut] [--no-desktop-shortcut] "
    "[--shortcuts-for-me] [--no-path]\n"
    "           [--startup=off|window|tray]\n"
    "       QuolixRamDiskSetup --uninstall [--quiet] [--remove-data] [--language=<code>]\n"
    "Installing or updating, with --quiet and --update too, accepts the license agreement (EULA.txt "
    "in the program folder).";

// The arguments without the program path, as UTF-8; one that is not valid UTF-8 is an unknown
// option. The error is the first one met.
std::expected<CommandLine, std::string> parse_command_line(const std::vector<std::string>& args);

bool is_option_argument(std::string_view arg);

}  // namespace qv
