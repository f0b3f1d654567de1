/*
 * Gathers the pre-check in two passes over one MachineProbe. The first ends at the first obstacle
 * it meets, or else weighs the payload's driver against the one present. The second adds the
 * service's disks and decides the driver change again, since disks can put it off until the
 * restart.
 */
#include "setup/machine_state.h"

#include "common/setup_constants.h"
#include "driver/adapter.h"
#include "setup/driver_package.h"
#include "setup/payload.h"
#include "setup/registrations.h"
#include "setup/service_control.h"
#include "system/processes.h"
#include "system/windows_version.h"

namespace qv {

DriverChange driver_disks_for(bool must_install, bool has_disks, DriverState driver_state) {
  if (!must_install) return DriverChange::Stays;
  if (!has_disks) return DriverChange::Now;
  return is_own_interface(driver_state) ? DriverChange::AtRestart : DriverChange::Now;
}

#ifdef _WIN32
std::expected<std::span<const PayloadFile>, std::string> payload_for(PayloadUse use) {
  return use == PayloadUse::Install ? payload_files() : checked_payload_keeping(DRIVER_INF);
}

MachineProbe probe_machine_at_once(PayloadUse use) {
  MachineProbe probe;
  MachineState& state = probe.state;
  state.installed_version = read_uninstall_value("DisplayVersion");
  const auto problem = [&](StartupProblem p) { state.problem = p; };
  // The processor is tested before the payload because load_payload fails on an unsupported one
  // too, which would then show as NoPayload.
  if (!is_elevated()) {
    problem(StartupProblem::NotAdministrator);
  } else if (windows_build_number() < MIN_WINDOWS_BUILD) {
    problem(StartupProblem::OldWindows);
  } else if (processor_architecture().empty()) {
    problem(StartupProblem::OtherProcessor);
  } else if (!payload_for(use)) {
    problem(StartupProblem::NoPayload);
  }
  // ask_service is still false here, so with_service_disks hands this state back unchanged. Past
  // this line payload_for holds a value, which its store keeps, so it can be dereferenced.
  if (state.problem) return probe;

  probe.driver_state = query_driver_disks();
  probe.must_install = read_inf_driver_ver(*payload_for(use), probe.driver_state);
  probe.ask_service = true;
  state.driver_disks = driver_disks_for(probe.must_install, false, probe.driver_state);
  state.other_driver = probe.driver_state == DriverState::OtherInterface;
  return probe;
}

MachineState with_service_disks(MachineProbe probe) {
  MachineState& state = probe.state;
  if (!probe.ask_service) return std::move(state);
  const auto disks = query_service_disks(probe.must_install, probe.driver_state);
  if (disks) {
    for (const ServiceDisk& disk : *disks) state.service_disks.push_back(disk.name);
  } else {
    state.service_silent = service_did_not_answer(disks.error());
  }
  // With must_install, our own interface and one disk, the earlier Now becomes AtRestart. A failed
  // query leaves the list empty, so Now stands.
  state.driver_disks = driver_disks_for(probe.must_install, !state.service_disks.empty(), probe.driver_state);
  return std::move(state);
}

MachineState probe_machine_state(PayloadUse use) { return with_service_disks(probe_machine_at_once(use)); }
#endif

}  // namespace qv
