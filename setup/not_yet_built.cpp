// Steps of the setup that are not built yet. Each gives a plain error, or the least it can
// tell, so that the start-up road runs end to end; each goes when its real code lands.

#include "common/setup_constants.h"
#include "setup/install.h"
#include "setup/machine_state.h"
#include "setup/payload.h"
#include "setup/registrations.h"
#include "setup/setup_log.h"
#include "setup/startup.h"
#include "setup/uninstall.h"
#include "setup/window/run_setup_window.h"

namespace qv {

MachineState probe_machine_state() {
  MachineState state;
  state.installed_version = read_uninstall_value("DisplayVersion");
  const auto problem = [&](StartupProblem p) { state.problem = static_cast<std::uint8_t>(p); };
  if (!is_elevated()) {
    problem(StartupProblem::NotAdministrator);
  } else if (windows_build_number() < MIN_WINDOWS_BUILD) {
    problem(StartupProblem::OldWindows);
  } else if (processor_architecture().empty()) {
    problem(StartupProblem::OtherProcessor);
  } else if (!payload_files()) {
    problem(StartupProblem::NoPayload);
  }
  return state;
}

namespace {

JobResult not_built(const char* what) {
  write_log(what);
  return std::unexpected(std::string(what));
}

}  // namespace

JobResult install(const ProgressCallback&, bool, const InstallOptions&) {
  return not_built("installing is not built yet");
}

JobResult uninstall(bool, const ProgressCallback&) { return not_built("removing is not built yet"); }

std::uint32_t run_setup_window(const CommandLine&) {
  write_log("the setup window is not built yet: run the setup with --quiet");
  return 1603;
}

}  // namespace qv
