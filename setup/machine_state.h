#pragma once
// What the setup finds before it changes anything.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/setup_constants.h"
#include "driver/adapter.h"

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
};

DriverChange driver_disks_for(bool must_install, bool has_disks, DriverState driver_state);

// Never fails: every failure shows as a problem or a neutral field.
MachineState probe_machine_state();

}  // namespace qv
