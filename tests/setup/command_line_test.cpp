#include "setup/command_line.h"

#include <gtest/gtest.h>

namespace qv {

// A failed comparison shows the options by their names.
void PrintTo(const CommandLine& line, std::ostream* out) {
  constexpr const char* APPEARANCES[] = {"System", "Light", "Dark"};
  constexpr const char* STARTUPS[] = {"Off", "Window", "Tray"};
  const auto named = [](const auto& value, const char* const* names) -> std::string {
    return value ? names[static_cast<int>(*value)] : "(nullopt)";
  };
  *out << std::boolalpha << "{install_only_args " << ::testing::PrintToString(line.install_only_args)
       << ", language " << ::testing::PrintToString(line.language) << ", folder "
       << ::testing::PrintToString(line.folder) << ", appearance " << named(line.appearance, APPEARANCES)
       << ", quiet " << line.quiet << ", update " << line.update << ", uninstall " << line.uninstall
       << ", remove_data " << line.remove_data << ", start_menu_shortcut " << line.start_menu_shortcut
       << ", desktop_shortcut " << line.desktop_shortcut << ", shortcuts_for_me " << line.shortcuts_for_me
       << ", add_to_path " << line.add_to_path << ", startup " << named(line.startup, STARTUPS) << "}";
}

}  // namespace qv

namespace {

using Args = std::vector<std::string>;

qv::CommandLine with(void (*change)(qv::CommandLine&)) {
  qv::CommandLine line;
  change(line);
  return line;
}

TEST(CommandLine, AcceptedLines) {
  struct Case {
    Args args;
    qv::CommandLine want;
  };
  const Case cases[] = {
      {{}, {}},
      {{"-Q"}, with([](auto& l) { l.quiet = true; })},
      {{"/quiet"}, with([](auto& l) { l.quiet = true; })},
      {{"---QUIET"}, with([](auto& l) { l.quiet = true; })},
      {{"quiet"}, with([](auto& l) { l.quiet = true; })},
      {{"//s"}, with([](auto& l) { l.quiet = true; })},
      {{"--SiLeNt"}, with([](auto& l) { l.quiet = true; })},
      {{"--folder", "C:\\X"}, with([](auto& l) { l.folder = "C:\\X", l.install_only_args = {"--folder"}; })},
      {{"--folder=C:\\X"},
       with([](auto& l) { l.folder = "C:\\X", l.install_only_args = {"--folder=C:\\X"}; })},
      {{"/folder:C:\\X"}, with([](auto& l) { l.folder = "C:\\X", l.install_only_args = {"/folder:C:\\X"}; })},
      // Only the first "=" or ":" splits: the drive's colon stays in the value.
      {{"--folder=D:/Apps/X"},
       with([](auto& l) { l.folder = "D:\\Apps\\X", l.install_only_args = {"--folder=D:/Apps/X"}; })},
      {{"--language=pt-br"}, with([](auto& l) { l.language = "pt_BR"; })},
      {{"--language", "ZH-tw"}, with([](auto& l) { l.language = "zh_TW"; })},
      {{"--startup=TRAY"}, with([](auto& l) { l.startup = qv::StartupMode::Tray; })},
      {{"--appearance:Dark"}, with([](auto& l) { l.appearance = qv::Appearance::Dark; })},
      {{"--appearance", "system"}, with([](auto& l) { l.appearance = qv::Appearance::System; })},
      {{"--uninstall", "--remove-data", "--quiet"},
       with([](auto& l) { l.uninstall = l.remove_data = l.quiet = true; })},
      {{"-u", "--language=de"}, with([](auto& l) { l.uninstall = true, l.language = "de"; })},
      {{"--update", "--quiet"}, with([](auto& l) { l.update = l.quiet = true; })},
      {{"--no-path", "--shortcuts-for-me", "--no-desktop-shortcut", "--no-start-menu-shortcut"},
       with([](auto& l) {
         l.add_to_path = l.desktop_shortcut = l.start_menu_shortcut = false;
         l.shortcuts_for_me = true;
         l.install_only_args = {"--no-path", "--shortcuts-for-me", "--no-desktop-shortcut",
                                "--no-start-menu-shortcut"};
       })},
      // The last value wins, and a repeated option is recorded again.
      {{"--folder=C:\\A", "--folder=C:\\B", "--startup=off", "--startup=window"}, with([](auto& l) {
         l.folder = "C:\\B", l.startup = qv::StartupMode::Window,
         l.install_only_args = {"--folder=C:\\A", "--folder=C:\\B"};
       })},
      // A network share is a full path too; the folder check refuses it later, with its reason.
      {{"--folder=\\\\server\\share\\X"}, with([](auto& l) {
         l.folder = "\\\\server\\share\\X", l.install_only_args = {"--folder=\\\\server\\share\\X"};
       })},
  };
  for (const auto& c : cases) {
    const auto got = qv::parse_command_line(c.args);
    ASSERT_TRUE(got) << (c.args.empty() ? "" : c.args.front()) << ": " << got.error();
    EXPECT_EQ(*got, c.want) << (c.args.empty() ? "" : c.args.front());
  }
}

TEST(CommandLine, RefusedLines) {
  const std::string FOLDER_QUOTE = "--folder ";
  const std::string FOLDER_QUOTE_END =
      ": a folder holds no \", so a \\ before the closing quote made the quote part of the folder: leave "
      "the last \\ out, as in \"--folder=C:\\Apps\"";
  const std::string NOT_FULL =
      ": not a full path: give the folder with its drive and every folder above it, as in "
      "\"--folder=C:\\Apps\"";
  struct Case {
    Args args;
    std::string error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--quiet=yes"}, "--quiet=yes: --quiet takes no value"},
      {{"/Q:"}, "/Q:: --q takes no value"},
      {{"--folder="}, "--folder needs a folder"},
      {{"--folder", "--quiet"}, "--folder needs a folder"},
      {{"--folder"}, "--folder needs a folder"},
      // A folder whose meaning hangs on a current folder.
      {{"--folder=C:Tools"}, "--folder C:Tools" + NOT_FULL},
      {{"--folder", "C:"}, "--folder C:" + NOT_FULL},
      {{"--folder=Tools\\X"}, "--folder Tools\\X" + NOT_FULL},
      {{"--folder=\\Tools"}, "--folder \\Tools" + NOT_FULL},
      {{"--folder=/Tools"}, "--folder /Tools" + NOT_FULL},
      {{"--folder=\\\\\\x"}, "--folder \\\\\\x" + NOT_FULL},
      {{"--startup"}, "--startup needs off, window or tray"},
      {{"--appearance", "/dark"}, "--appearance needs system, light or dark"},
      {{"--language="}, "--language needs a language, like ru or zh_CN"},
      {{"--language=xx"}, "unknown language xx"},
      {{"--language=pt_PT"}, "unknown language pt_PT"},
      {{"--startup=Boot"}, "unknown startup Boot: off, window or tray"},
      {{"--appearance=blue"}, "unknown appearance blue: system, light or dark"},
      {{"--remove-data"}, "--remove-data goes with --uninstall"},
      {{"--update", "--uninstall"}, "--update does not go with --uninstall"},
      // List A comes before list B, whatever the order typed.
      {{"--uninstall", "--startup=off", "--no-path"},
       "--no-path, --startup=off: for an install, not with --uninstall"},
      {{"--uninstall", "--no-path", "--startup=off"},
       "--no-path, --startup=off: for an install, not with --uninstall"},
      {{"--appearance=dark", "-u", "--folder", "C:\\X"},
       "--folder, --appearance=dark: for an install, not with --uninstall"},
      // The first error ends the parse.
      {{"--bogus", "--remove-data"}, "unknown option --bogus"},
      {{"--remove-data", "--update", "--uninstall"}, "--update does not go with --uninstall"},
      {{"--no-start-menu-shortcut-please"}, "unknown option --no-start-menu-shortcut-please"},
      {{"-"}, "unknown option -"},
      {{""}, "unknown option "},
      // Not valid Unicode: an unknown option, shown with its bad bytes replaced.
      {{"--fo\xFFo"}, "unknown option --fo\xEF\xBF\xBDo"},
      {{"--quiet\xED\xA0\x80"}, "unknown option --quiet\xEF\xBF\xBD"},
      // What was typed never begins a line of its own in the log.
      {{"--bogus\n2026-01-02 03:04:05  uninstalled"},
       "unknown option --bogus\\n2026-01-02 03:04:05  uninstalled"},
      {{"--language=de\r"}, "unknown language de\\r"},
      {{"--quiet=\xE2\x80\xAEyes"}, "--quiet=\\u202eyes: --quiet takes no value"},
      {{"-u", "--folder=C:\\a\nb"}, "--folder=C:\\a\\nb: for an install, not with --uninstall"},
      // A "\" before a closing quote keeps the quote and takes the next options into the value,
      // as Windows splits "--folder=C:\Apps\" --quiet.
      {{"--folder=C:\\Apps\" --quiet"}, FOLDER_QUOTE + "C:\\Apps\" --quiet" + FOLDER_QUOTE_END},
      {{"--folder", "C:\\Apps\" --quiet"}, FOLDER_QUOTE + "C:\\Apps\" --quiet" + FOLDER_QUOTE_END},
      {{"--quiet", "/folder:\"C:\\Apps"}, FOLDER_QUOTE + "\"C:\\Apps" + FOLDER_QUOTE_END},
  };
  for (const auto& c : cases) {
    const auto got = qv::parse_command_line(c.args);
    ASSERT_FALSE(got) << c.args.front();
    EXPECT_EQ(got.error(), c.error);
  }
}

TEST(CommandLine, UsageIsFiveLines) {
  const std::string usage(qv::USAGE);
  EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 4);
  EXPECT_NE(usage.back(), '\n');
  EXPECT_TRUE(usage.find("\n           [--appearance") != std::string::npos);
  EXPECT_TRUE(usage.find("\n           [--startup") != std::string::npos);
  EXPECT_TRUE(usage.find("\n       QuolixRamDiskSetup --uninstall") != std::string::npos);
}

}  // namespace
