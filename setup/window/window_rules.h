#pragma once
// The window controller's plain rules: versions, the text scale, the exit code, the failure
// note, the startup mode, the automatic start of an update and the first placement.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/setup_constants.h"

namespace qv {

// Pieces split at ".", each an unsigned 64-bit decimal number with an optional leading "+";
// white space around the whole is trimmed. None when a piece is anything else.
std::optional<std::vector<std::uint64_t>> parse_version(std::string_view text);

// True when both parse and, the shorter filled with zeros, the first piece that differs is
// greater in the installed version.
bool installed_is_newer(const std::optional<std::string>& installed, std::string_view this_version);

// The text scale of the "TextScaleFactor" setting: below 101 counts as 100, 225 or more as 225;
// 1.0 when it cannot be read.
float text_scale_of(std::optional<std::uint32_t> setting);

// The shortest decimal text that reads back as the same float ("2.25").
std::string float_text(float value);

// What the scale-factor variable is to hold for the text scale, or none to leave it alone: only
// a text scale above 1 when the user did not set the variable.
std::optional<std::string> text_scale_variable(std::optional<std::uint32_t> setting, bool variable_set,
                                               std::uint32_t monitor_dpi);

// The window's pages, as the root's page property numbers them.
inline constexpr int PAGE_START = 0, PAGE_PROGRESS = 1, PAGE_DONE = 2, PAGE_FAILED = 3, PAGE_OPTIONS = 4;
// The root's progress step once the job has succeeded: past every step of either job.
inline constexpr int PROGRESS_ALL_DONE = 99;

// 1603 on the failure page, 1602 on any page but the done page, there 3010 when Windows must
// restart or the new driver waits for the restart, else 0.
std::uint32_t window_exit_code(int page, bool restart_needed, bool driver_pending_restart);

// The startup mode of the window's two options.
StartupMode startup_mode_of(bool start_with_windows, bool tray_only);
// The window's two startup options for a command line's mode (not chosen counts as tray).
struct StartupChoice {
  bool start_with_windows = true;
  bool tray_only = true;
};
StartupChoice startup_choice_of(std::optional<StartupMode> mode);

// An update started with --update begins by itself only when nothing stops it: no start-up
// problem, the start button would be enabled, and the driver does not go in now over RAM disks.
// `driver_kind` is the window's value of a `DriverChange`.
bool auto_start_update(bool update, std::optional<StartupProblem> problem, bool can_start, int driver_kind,
                       int disk_count, bool driver_replaced_at_restart);

// The interface language: the command line's, else the app's when it is one of the table's codes,
// else the Programs and Features entry's when it is, else the user's preferred one.
std::string choose_ui_language(const std::optional<std::string>& command_line,
                               const std::optional<std::string>& app_setting,
                               const std::optional<std::string>& entry, std::string_view preferred);

// The appearance: the command line's, else the app's when it is one of the three, else the
// system's.
Appearance choose_appearance_value(const std::optional<Appearance>& command_line,
                                   const std::optional<std::int32_t>& app_setting);

// The first placement (physical pixels): the client size and the outer window's top-left corner,
// centred in the work area.
struct WorkArea {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
};
struct Placement {
  std::int32_t width = 0, height = 0, x = 0, y = 0;
  friend bool operator==(const Placement&, const Placement&) = default;
};
Placement first_placement(const WorkArea& work, std::int32_t frame_width, std::int32_t frame_height,
                          float scale, float logical_width, float logical_height);

// The logical width asked for: the larger of the minimum and the preferred width (the minimum
// when the preferred width is not a number).
float logical_width_of(float min_width, float preferred_width);

}  // namespace qv
