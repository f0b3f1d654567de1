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

// Never fails: every failure shows as a problem or a neutral field.
MachineState probe_machine_state();

}  // namespace qv
