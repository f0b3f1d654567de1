// Steps of the setup that are not built yet. Each gives a plain error, or the least it can
// tell, so that the start-up road runs end to end; each goes when its real code lands.

#include "setup/setup_log.h"
#include "setup/window/run_setup_window.h"

namespace qv {

std::uint32_t run_setup_window(const CommandLine&) {
  write_log("the setup window is not built yet: run the setup with --quiet");
  return 1603;
}

}  // namespace qv
