#include "setup/startup.h"

#include "common/setup_constants.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include <thread>

#include "common/fill.h"
#include "common/languages.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "setup/command_line.h"
#include "setup/install.h"
#include "setup/install_folder.h"
#include "setup/machine_state.h"
#include "setup/payload.h"
#include "setup/registrations.h"
#include "setup/uninstall.h"
#include "setup/window/run_setup_window.h"
#include "system/languages.h"
#include "system/registry.h"
#include "system/signer.h"
#endif

namespace qv {

std::string_view old_windows_message(std::string_view code) {
  for (const auto& row : OLD_WINDOWS_MESSAGES) {
    if (row.code == code) return row.text;
  }
  return OLD_WINDOWS_ENGLISH;
}

std::string_view startup_problem_name(StartupProblem problem) {
  switch (problem) {
    case StartupProblem::NotAdministrator:
      return "NotAdministrator";
    case StartupProblem::OldWindows:
      return "OldWindows";
    case StartupProblem::OtherProcessor:
      return "OtherProcessor";
    case StartupProblem::NoPayload:
      return "NoPayload";
  }
  return {};
}

#ifdef _WIN32

namespace {

// Held from the moment it is made until the process ends.
UniqueHandle g_setup_mutex;

std::uint32_t quiet_road(const CommandLine& line) {
  const PayloadUse use = line.uninstall ? PayloadUse::Removal : PayloadUse::Install;
  const MachineState state = probe_machine_state(use);
  if (state.problem) {
    write_log(fill("cannot go on: {}", startup_problem_name(*state.problem)));
    if (*state.problem != StartupProblem::NoPayload) return 1633;
    // Say what is wrong with the payload, so that a damaged download is told apart.
    if (const auto payload = payload_for(use); !payload) write_log(payload.error());
    return 1603;
  }
  const ProgressCallback no_progress = [](std::uint64_t) {};
  JobResult result;
  bool restart = false;
  if (line.uninstall) {
    result = uninstall(line.remove_data, no_progress);
    restart = result && result->restart_needed;
  } else {
    InstallOptions options;
    options.folder = default_install_folder(line.folder);
    options.language = line.language;
    options.appearance = line.appearance;
    options.start_menu_shortcut = line.start_menu_shortcut;
    options.desktop_shortcut = line.desktop_shortcut;
    options.shortcuts_for_me = line.shortcuts_for_me;
    options.add_to_path = line.add_to_path;
    options.startup = line.startup;
    result = install(no_progress, false, options);
    restart = result && (result->restart_needed || result->driver_pending_restart);
  }
  if (!result) return 1603;  // the job has logged its error
  if (restart) {
    write_log("restart Windows to finish");
    return 3010;
  }
  return 0;
}

std::vector<std::string> program_arguments() {
  int count = 0;
  UniqueLocal owner;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  owner.reset(reinterpret_cast<HLOCAL>(argv));
  std::vector<std::string> args;
  for (int i = 1; argv && i < count; ++i) args.push_back(utf16_to_wtf8(as_u16(argv[i])));
  return args;
}

}  // namespace

void attach_parent_console() {
  if (::AttachConsole(ATTACH_PARENT_PROCESS)) set_console_attached();
}

std::uint32_t run_setup(const std::vector<std::string>& args) {
  // An empty card reader or removable drive met by a volume check, a listing or a path fails
  // the call; otherwise Windows asks for a disk in a box that the run (perhaps unattended)
  // would wait on.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS);
  const auto parsed = parse_command_line(args);
  if (!parsed) {
    attach_parent_console();
    write_log(parsed.error() + "\n" + std::string(USAGE));
    return 87;
  }
  const CommandLine& line = *parsed;
  if (line.quiet) attach_parent_console();

  if (windows_build_number() < MIN_WINDOWS_BUILD) {
    write_log(OLD_WINDOWS_ENGLISH);
    if (!line.quiet) {
      const std::string_view code = line.language && find_language(*line.language)
                                        ? std::string_view(*line.language)
                                        : preferred_language();
      ::MessageBoxW(nullptr, to_wide(old_windows_message(code)).c_str(), L"Quolix RamDisk",
                    MB_ICONERROR | MB_OK);
    }
    return 1633;
  }

  if (!is_elevated()) {
    write_log("the installer needs an administrator: run it as administrator");
    return line.quiet ? 1603 : run_setup_window(line);
  }

  UniqueHandle mutex(::CreateMutexW(nullptr, FALSE, to_wide(SETUP_MUTEX_NAME).c_str()));
  if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) {
    write_log("another Quolix RamDisk installer is running");
    return 1618;
  }
  g_setup_mutex = std::move(mutex);
  // The first signature check would load the trust functions and the machine's certificate
  // stores; that happens beside the checks of the payload and the machine that come first.
  const std::jthread prepared([] {
    if (const Result<std::string> own = own_program_path()) prepare_signature_checks(*own);
  });

  if (!line.install_only_args.empty() && read_uninstall_value("DisplayVersion")) {
    write_log(fill("installed already, where it stays: {} left aside",
                   escape_control_characters(join(line.install_only_args, ", "))));
  }
  return line.quiet ? quiet_road(line) : run_setup_window(line);
}

void setup_main() { ::ExitProcess(run_setup(program_arguments())); }

#endif

}  // namespace qv
