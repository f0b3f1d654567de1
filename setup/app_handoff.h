#pragma once
// The hand-off to the product's running app: named events in the session namespace, the app's
// command line and its exit code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "setup/install.h"

#ifdef _WIN32
#include "common/win32.h"
#endif

namespace qv {

inline constexpr std::uint32_t APP_HANDOFF_EXIT_CODE = 21060;
inline constexpr std::string_view APP_PROGRAM = "QuolixRamDisk.exe";
inline constexpr std::string_view APP_EVENT_SDDL = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100002;;;IU)";

enum class AppSignal : std::uint8_t { Quit = 0, Uninstall = 1 };

struct ClosedApps {
  std::vector<std::uint32_t> sessions;
  bool clean = true;
};

// "language=de", "appearance=2", "startup=tray", each only when set.
std::vector<std::string> settings_items(const InstallOptions& options, std::optional<StartupMode> startup);

#ifdef _WIN32
ClosedApps signal_running_app(AppSignal signal);
void wait_for_app_exit();
// None also when someone else made the event first: it may be set already, by anyone.
std::optional<UniqueHandle> create_session_event(std::string_view name);
void pass_settings_to_app(std::string_view app, const InstallOptions& options,
                          std::optional<StartupMode> startup);
Status restart_app_via_service(std::vector<std::uint32_t> sessions);
std::string app_exe_path();
// The app's program in the install folder: only such processes are the product's app.
bool is_app_in_install_folder(std::string_view image_path, std::string_view install_folder);
#endif

}  // namespace qv
