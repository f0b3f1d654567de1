#pragma once
// What the setup finds before it changes anything.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/setup_constants.h"
#include "driver/adapter.h"
#include "setup/payload.h"

namespace qv {

// What installing this driver means for the one there. The window shows it by its value.
enum class DriverChange : std::uint8_t {
  Stays = 0,      // the same driver stays as it is
  AtRestart = 1,  // disks exist and a driver of this interface keeps them until the restart
  Now = 2,        // it goes in now
};

struct MachineState {
  std::vector<std::string> service_disks;
  std::optional<std::string> installed_version;
  bool other_driver = false;
  DriverChange driver_disks = DriverChange::Stays;
  std::optional<StartupProblem> problem;
  // The service took the "status" question and did not answer within the client's limit, so
  // its disks are not known (not: it does not run, or it refused).
  bool service_silent = false;
};

// The pre-check in two halves: what the machine tells at once, and the service's disks, for
// which the service may be started and asked. The window shows the first half while the
// second waits for the service.
struct MachineProbe {
  MachineState state;  // no disks yet
  bool ask_service = false;
  bool must_install = false;
  DriverState driver_state = DriverState::NotFound;
};

DriverChange driver_disks_for(bool must_install, bool has_disks, DriverState driver_state);

// What the run ahead needs of the payload's files: an install all of them; a removal none, so
// the probe checks the payload whole but keeps only the driver's INF of it.
enum class PayloadUse : std::uint8_t { Install, Removal };

#ifdef _WIN32
// Never fails: every failure shows as a problem or a neutral field.
MachineState probe_machine_state(PayloadUse use = PayloadUse::Install);
MachineProbe probe_machine_at_once(PayloadUse use = PayloadUse::Install);
// The payload's files as the probe for `use` loads them.
std::expected<std::span<const PayloadFile>, std::string> payload_for(PayloadUse use);
// The probe's state with the disks the service reports, when it is to be asked.
MachineState with_service_disks(MachineProbe probe);
#endif

}  // namespace qv
