#pragma once
// What the setup finds before it changes anything.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct MachineState {
  std::vector<std::string> service_disks;
  std::optional<std::string> installed_version;
  bool other_driver = false;
  std::uint8_t driver_disks = 0;  // 0 driver stays, 1 waits for the restart, 2 goes in now
  std::uint8_t problem = 255;     // a StartupProblem, 255 for none
};

// What installing this driver now means: 0 it stays, 1 it waits for the restart (disks exist
// and a driver of this interface keeps them), 2 it goes in now.
std::uint8_t driver_disks_for(bool must_install, bool has_disks, std::uint8_t driver_state);

// Never fails: every failure shows as a problem or a neutral field.
MachineState probe_machine_state();

}  // namespace qv
