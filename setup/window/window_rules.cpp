#include "setup/window/window_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/fill.h"
#include "common/languages.h"
#include "common/number_text.h"
#include "common/setup_constants.h"
#include "setup/machine_state.h"

namespace qv {

namespace {

std::optional<std::uint64_t> parse_piece(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::int32_t to_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::optional<std::vector<std::uint64_t>> parse_version(std::string_view text) {
  text = trim_blanks(text);
  std::vector<std::uint64_t> pieces;
  while (true) {
    const auto dot = text.find('.');
    const auto piece = parse_piece(text.substr(0, dot));
    if (!piece) return std::nullopt;
    pieces.push_back(*piece);
    if (dot == std::string_view::npos) return pieces;
    text.remove_prefix(dot + 1);
  }
}

bool installed_is_newer(const std::optional<std::string>& installed, std::string_view this_version) {
  if (!installed) return false;
  auto a = parse_version(*installed), b = parse_version(this_version);
  if (!a || !b) return false;
  const std::size_t n = std::max(a->size(), b->size());
  a->resize(n, 0);
  b->resize(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if ((*a)[i] != (*b)[i]) return (*a)[i] > (*b)[i];
  }
  return false;
}

float text_scale_of(std::optional<std::uint32_t> setting) {
  if (!setting) return 1.0f;
  const std::uint32_t value = std::clamp<std::uint32_t>(*setting, 100, 225);
  return static_cast<float>(value < 101 ? 100 : value) / 100.0f;
}

std::string float_text(float value) { return shortest_float_text(value); }

std::optional<std::string> text_scale_variable(std::optional<std::uint32_t> setting, bool variable_set,
                                               std::uint32_t monitor_dpi) {
  const float text_scale = text_scale_of(setting);
  if (!(text_scale > 1.0f) || variable_set) return std::nullopt;
  const float factor = text_scale * static_cast<float>(monitor_dpi) / 96.0f;
  return float_text(factor);
}

std::uint32_t window_exit_code(int page, bool restart_needed, bool driver_pending_restart) {
  if (page == PAGE_FAILED) return 1603;
  if (page != PAGE_DONE) return 1602;
  if (restart_needed || driver_pending_restart) return 3010;
  return 0;
}

StartupMode startup_mode_of(bool start_with_windows, bool tray_only) {
  if (!start_with_windows) return StartupMode::Off;
  return tray_only ? StartupMode::Tray : StartupMode::Window;
}

StartupChoice startup_choice_of(std::optional<StartupMode> mode) {
  const StartupMode s = mode.value_or(StartupMode::Tray);
  return {s != StartupMode::Off, s != StartupMode::Window};
}

bool auto_start_update(bool update, std::optional<StartupProblem> problem, bool can_start, int driver_kind,
                       int disk_count, bool driver_replaced_at_restart) {
  return update && !problem && can_start &&
         (driver_kind != static_cast<int>(DriverChange::Now) ||
          (disk_count == 0 && !driver_replaced_at_restart));
}

std::string choose_ui_language(const std::optional<std::string>& command_line,
                               const std::optional<std::string>& app_setting,
                               const std::optional<std::string>& entry, std::string_view preferred) {
  if (command_line) return *command_line;
  if (app_setting && find_language(*app_setting)) return *app_setting;
  if (entry && !entry->empty() && find_language(*entry)) return *entry;
  return std::string(preferred);
}

Appearance choose_appearance_value(const std::optional<Appearance>& command_line,
                                   const std::optional<std::int32_t>& app_setting) {
  if (command_line) return *command_line;
  if (app_setting && *app_setting >= 0 && *app_setting <= 2) return static_cast<Appearance>(*app_setting);
  return Appearance::System;
}

Placement first_placement(const WorkArea& work, std::int32_t frame_width, std::int32_t frame_height,
                          float scale, float logical_width, float logical_height) {
  auto fit = [](std::int32_t wanted, std::int64_t room) {
    const std::int64_t size = std::min<std::int64_t>(wanted, room);
    return static_cast<std::int32_t>(size < 2 ? 1 : size);
  };
  Placement p;
  p.width = fit(to_i32(std::trunc(static_cast<double>(logical_width) * scale)),
                std::int64_t{work.width} - frame_width);
  p.height = fit(to_i32(std::trunc(static_cast<double>(logical_height) * scale)),
                 std::int64_t{work.height} - frame_height);
  p.x = static_cast<std::int32_t>(work.left + (std::int64_t{work.width} - frame_width - p.width) / 2);
  p.y = static_cast<std::int32_t>(work.top + (std::int64_t{work.height} - frame_height - p.height) / 2);
  return p;
}

float logical_width_of(float min_width, float preferred_width) {
  if (std::isnan(preferred_width)) return min_width;
  return std::max(min_width, preferred_width);
}

}  // namespace qv
