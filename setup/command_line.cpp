#include "setup/command_line.h"

#include <algorithm>
#include <array>

#include "common/fill.h"
#include "common/languages.h"
#include "common/utf.h"

namespace qv {
namespace {

enum class Option {
  Quiet,
  Update,
  Uninstall,
  RemoveData,
  Language,
  Folder,
  NoPath,
  ShortcutsForMe,
  NoDesktopShortcut,
  NoStartMenuShortcut,
  Startup,
  Appearance,
};

struct OptionName {
  std::string_view name;
  Option option;
};
constexpr OptionName OPTION_NAMES[] = {
    {"quiet", Option::Quiet},
    {"silent", Option::Quiet},
    {"q", Option::Quiet},
    {"s", Option::Quiet},
    {"update", Option::Update},
    {"uninstall", Option::Uninstall},
    {"u", Option::Uninstall},
    {"remove-data", Option::RemoveData},
    {"language", Option::Language},
    {"folder", Option::Folder},
    {"no-path", Option::NoPath},
    {"shortcuts-for-me", Option::ShortcutsForMe},
    {"no-desktop-shortcut", Option::NoDesktopShortcut},
    {"no-start-menu-shortcut", Option::NoStartMenuShortcut},
    {"startup", Option::Startup},
    {"appearance", Option::Appearance},
};

constexpr std::string_view FOLDER_QUOTE_ERROR =
    "--folder {}: a folder holds no \", so a \\ before the closing quote made the quote part of the folder: "
    "leave the last \\ out, as in \"--folder=C:\\Apps\"";

constexpr std::string_view FOLDER_NOT_FULL_ERROR =
    "--folder {}: not a full path: give the folder with its drive and every folder above it, as in "
    "\"--folder=C:\\Apps\"";

// A drive and its root ("C:\...") or a network or device prefix ("\\server\share"): what
// "C:Tools" or "\Tools" mean depends on the current folder of a drive.
bool is_full_path(std::string_view folder) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (folder.size() >= 3 && letter(folder[0]) && folder[1] == ':' && folder[2] == '\\') return true;
  return folder.size() > 2 && folder.starts_with("\\\\") && folder[2] != '\\';
}

constexpr std::array<std::string_view, 3> STARTUP_WORDS{"off", "window", "tray"};
constexpr std::array<std::string_view, 3> APPEARANCE_WORDS{"system", "light", "dark"};

std::optional<std::size_t> word_index(const std::array<std::string_view, 3>& words, std::string_view value) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (equals_ignoring_ascii_case(words[i], value)) return i;
  }
  return std::nullopt;
}

// The inline value when there is one (an empty one is no value), else the next argument
// when it is not an option argument, which is then consumed.
std::optional<std::string> take_option_value(const std::optional<std::string>& inline_value, bool& used,
                                             const std::vector<std::string>& args, std::size_t& next) {
  used = true;
  if (inline_value) {
    if (inline_value->empty()) return std::nullopt;
    return inline_value;
  }
  if (next < args.size() && !is_option_argument(args[next]) && !args[next].empty()) return args[next++];
  return std::nullopt;
}

}  // namespace

bool is_option_argument(std::string_view arg) {
  return !arg.empty() && (arg.front() == '-' || arg.front() == '/');
}

std::expected<CommandLine, std::string> parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  std::vector<std::string> list_a;
  std::vector<std::string> list_b;
  for (std::size_t next = 0; next < args.size();) {
    const std::string& raw = args[next++];
    if (!is_valid_utf8(raw)) {
      return std::unexpected(fill("unknown option {}",
                                  escape_control_characters(utf16_to_utf8_lossy(utf8_to_utf16_lossy(raw)))));
    }
    std::string_view rest = raw;
    while (!rest.empty() && (rest.front() == '-' || rest.front() == '/')) rest.remove_prefix(1);
    std::optional<std::string> inline_value;
    if (const auto split = rest.find_first_of("=:"); split != std::string_view::npos) {
      inline_value = std::string(rest.substr(split + 1));
      rest = rest.substr(0, split);
    }
    const std::string name = ascii_lower(rest);
    const auto found = std::find_if(std::begin(OPTION_NAMES), std::end(OPTION_NAMES),
                                    [&](const OptionName& o) { return o.name == name; });
    if (found == std::end(OPTION_NAMES))
      return std::unexpected(fill("unknown option {}", escape_control_characters(raw)));

    bool used = false;
    const auto value = [&] { return take_option_value(inline_value, used, args, next); };
    switch (found->option) {
      case Option::Quiet:
        line.quiet = true;
        break;
      case Option::Update:
        line.update = true;
        break;
      case Option::Uninstall:
        line.uninstall = true;
        break;
      case Option::RemoveData:
        line.remove_data = true;
        break;
      case Option::Language: {
        const auto text = value();
        if (!text) return std::unexpected(std::string("--language needs a language, like ru or zh_CN"));
        std::string wanted = *text;
        std::replace(wanted.begin(), wanted.end(), '-', '_');
        const auto row = std::find_if(LANGUAGES.begin(), LANGUAGES.end(), [&](const Language& l) {
          return equals_ignoring_ascii_case(l.code, wanted);
        });
        if (row == LANGUAGES.end())
          return std::unexpected(fill("unknown language {}", escape_control_characters(*text)));
        line.language = std::string(row->code);
        break;
      }
      case Option::Folder: {
        const auto text = value();
        if (!text) return std::unexpected(std::string("--folder needs a folder"));
        // No folder name holds a quote: one here was escaped by a "\" before the closing quote
        // and took the arguments after it into the folder.
        if (text->find('"') != std::string::npos)
          return std::unexpected(fill(FOLDER_QUOTE_ERROR, escape_control_characters(*text)));
        std::string folder = *text;
        std::replace(folder.begin(), folder.end(), '/', '\\');
        if (!is_full_path(folder))
          return std::unexpected(fill(FOLDER_NOT_FULL_ERROR, escape_control_characters(*text)));
        line.folder = std::move(folder);
        break;
      }
      case Option::NoPath:
        line.add_to_path = false;
        break;
      case Option::ShortcutsForMe:
        line.shortcuts_for_me = true;
        break;
      case Option::NoDesktopShortcut:
        line.desktop_shortcut = false;
        break;
      case Option::NoStartMenuShortcut:
        line.start_menu_shortcut = false;
        break;
      case Option::Startup: {
        list_b.push_back(raw);
        const auto text = value();
        if (!text) return std::unexpected(std::string("--startup needs off, window or tray"));
        const auto index = word_index(STARTUP_WORDS, *text);
        if (!index)
          return std::unexpected(
              fill("unknown startup {}: off, window or tray", escape_control_characters(*text)));
        line.startup = static_cast<StartupMode>(*index);
        break;
      }
      case Option::Appearance: {
        list_b.push_back(raw);
        const auto text = value();
        if (!text) return std::unexpected(std::string("--appearance needs system, light or dark"));
        const auto index = word_index(APPEARANCE_WORDS, *text);
        if (!index)
          return std::unexpected(
              fill("unknown appearance {}: system, light or dark", escape_control_characters(*text)));
        line.appearance = static_cast<Appearance>(*index);
        break;
      }
    }
    if (inline_value && !used)
      return std::unexpected(fill("{}: --{} takes no value", escape_control_characters(raw), name));
    switch (found->option) {
      case Option::Folder:
      case Option::NoPath:
      case Option::ShortcutsForMe:
      case Option::NoDesktopShortcut:
      case Option::NoStartMenuShortcut:
        list_a.push_back(raw);
        break;
      default:
        break;
    }
  }
  if (line.remove_data && !line.uninstall)
    return std::unexpected(std::string("--remove-data goes with --uninstall"));
  if (line.update && line.uninstall)
    return std::unexpected(std::string("--update does not go with --uninstall"));
  if (line.uninstall && !(list_a.empty() && list_b.empty())) {
    std::vector<std::string> both = list_a;
    both.insert(both.end(), list_b.begin(), list_b.end());
    return std::unexpected(
        fill("{}: for an install, not with --uninstall", escape_control_characters(join(both, ", "))));
  }
  line.install_only_args = std::move(list_a);
  return line;
}

}  // namespace qv
