#include "setup/app_handoff.h"

#include <algorithm>

#include "common/fill.h"
#include "common/utf.h"

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>

#include "common/setup_log.h"
#include "protocol/service_client.h"
#include "protocol/unexpected_answer.h"
#include "setup/install_folder.h"
#include "system/desktop_user.h"
#include "system/paths.h"
#include "system/processes.h"
#include "system/security.h"
#endif

namespace qv {

std::vector<std::string> settings_items(const InstallOptions& options, std::optional<StartupMode> startup) {
  std::vector<std::string> items;
  if (options.language) items.push_back("language=" + *options.language);
  if (options.appearance) {
    items.push_back(fill("appearance={}", std::to_string(static_cast<unsigned>(*options.appearance))));
  }
  static constexpr const char* STARTUP_NAMES[] = {"off", "window", "tray"};
  if (startup) items.push_back(std::string("startup=") + STARTUP_NAMES[static_cast<std::size_t>(*startup)]);
  return items;
}

#ifdef _WIN32

namespace {

std::string session_event_name(std::uint32_t session, std::string_view name) {
  return fill("Session\\{}\\{}", std::to_string(session), name);
}

std::optional<std::string> image_path(HANDLE process) {
  wchar_t path[32768];
  DWORD size = static_cast<DWORD>(std::size(path));
  if (!::QueryFullProcessImageNameW(process, 0, path, &size)) return std::nullopt;
  return from_wide(std::wstring_view(path, size));
}

struct AppProcess {
  std::uint32_t id = 0;
  std::uint32_t session = 0;
  UniqueHandle handle;
};

// The app processes of the product's install folder, opened; a process of that name that
// cannot be opened counts (it may be ours), one that is another program's is left alone.
std::vector<AppProcess> open_app_processes() {
  const std::string folder = install_location();
  std::vector<AppProcess> apps;
  for (const ProcessEntry& entry : list_processes(APP_PROGRAM)) {
    UniqueHandle handle(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                                      FALSE, entry.process_id));
    if (handle) {
      const auto path = image_path(handle.get());
      if (!path || !is_app_in_install_folder(*path, folder)) continue;
    }
    apps.push_back({entry.process_id, entry.session_id, std::move(handle)});
  }
  return apps;
}

}  // namespace

bool is_app_in_install_folder(std::string_view image_path, std::string_view install_folder) {
  return paths_equal(long_path(image_path), join_path(long_path(install_folder), APP_PROGRAM));
}

ClosedApps signal_running_app(AppSignal signal) {
  const std::string_view event_name =
      signal == AppSignal::Quit ? "QuolixRamDisk.App.Quit" : "QuolixRamDisk.App.Uninstall";
  const DWORD timeout = signal == AppSignal::Quit ? 5000 : 30000;
  std::vector<AppProcess> apps = open_app_processes();
  ClosedApps closed;
  for (const AppProcess& app : apps) closed.sessions.push_back(app.session);
  std::sort(closed.sessions.begin(), closed.sessions.end());
  closed.sessions.erase(std::unique(closed.sessions.begin(), closed.sessions.end()), closed.sessions.end());
  for (std::uint32_t session : closed.sessions) {
    UniqueHandle event(
        ::OpenEventW(EVENT_MODIFY_STATE, FALSE, to_wide(session_event_name(session, event_name)).c_str()));
    if (event) ::SetEvent(event.get());
  }
  for (AppProcess& app : apps) {
    if (!app.handle) {
      closed.clean = false;
      continue;
    }
    if (::WaitForSingleObject(app.handle.get(), timeout) == WAIT_TIMEOUT) {
      write_log(fill("the app (process {}) did not quit; ending it", std::to_string(app.id)));
      ::TerminateProcess(app.handle.get(), 0);
      ::WaitForSingleObject(app.handle.get(), 5000);
      closed.clean = false;
      continue;
    }
    DWORD code = 0;
    if (!::GetExitCodeProcess(app.handle.get(), &code) || code != APP_HANDOFF_EXIT_CODE) closed.clean = false;
  }
  return closed;
}

void wait_for_app_exit() {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  while (list_processes(APP_PROGRAM).empty() &&
         std::chrono::duration_cast<std::chrono::seconds>(clock::now() - start).count() <= 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const auto gone_start = clock::now();
  while (!list_processes(APP_PROGRAM).empty() && clock::now() - gone_start < std::chrono::seconds(30)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

std::optional<UniqueHandle> create_session_event(std::string_view name) {
  auto descriptor = security_descriptor_from_sddl(APP_EVENT_SDDL);
  if (!descriptor) return std::nullopt;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor->get(), FALSE};
  UniqueHandle event(::CreateEventW(&attributes, FALSE, FALSE,
                                    to_wide(session_event_name(active_session_id(), name)).c_str()));
  if (!event || ::GetLastError() == ERROR_ALREADY_EXISTS) return std::nullopt;
  return event;
}

void pass_settings_to_app(std::string_view app, const InstallOptions& options,
                          std::optional<StartupMode> startup) {
  const std::vector<std::string> items = settings_items(options, startup);
  if (items.empty()) return;
  std::string listed, arguments = "--settings";
  for (const std::string& item : items) {
    listed += (listed.empty() ? "" : ", ") + item;
    arguments += " " + item;
  }
  write_log(fill("setting {} for the user signed in", listed));
  auto event = create_session_event("QuolixRamDisk.App.SettingsTaken");
  if (auto started = run_as_desktop_user(app, arguments, SW_HIDE); !started) {
    write_log(fill("the user's settings stay as they are: {}", started.error().message));
    return;
  }
  if (!event || ::WaitForSingleObject(event->get(), 10000) != WAIT_OBJECT_0) {
    write_log("the app did not say it set the user's settings");
  }
}

Status restart_app_via_service(std::vector<std::uint32_t> sessions) {
  if (sessions.empty()) return {};
  const bool user_session_listed =
      std::find(sessions.begin(), sessions.end(), active_session_id()) != sessions.end();
  const auto reply =
      protocol::call_service(protocol::Request{protocol::Request::StartApp{std::move(sessions)}});
  if (reply) {
    if (std::holds_alternative<protocol::Response::Done>(reply->kind)) return {};
    if (const auto* error = std::get_if<protocol::Response::Error>(&reply->kind);
        error && error->error.kind != protocol::ServiceErrorKind::BadRequest) {
      return fail(fill("starting the app again: {}", escape_control_characters(error->error.message)));
    }
  }
  const std::string text =
      fill("the service could not start the app again: {}", protocol::unexpected_answer(reply));
  if (!user_session_listed) return fail(text);
  ::AllowSetForegroundWindow(ASFW_ANY);
  if (auto started = run_as_desktop_user(app_exe_path(), "--background", SW_SHOWNORMAL); !started) {
    return fail(text + "\n" + started.error().message);
  }
  return fail(text);
}

std::string app_exe_path() { return join_path(install_location(), APP_PROGRAM); }

#endif

}  // namespace qv
