// Steps of the setup that are not built yet. Each gives a plain error, or the least it can
// tell, so that the start-up road runs end to end; each goes when its real code lands.

#include "setup/setup_log.h"
#include "setup/uninstall.h"

namespace qv {

namespace {

JobResult not_built(const char* what) {
  write_log(what);
  return std::unexpected(std::string(what));
}

}  // namespace

JobResult uninstall(bool, const ProgressCallback&) { return not_built("removing is not built yet"); }

}  // namespace qv
