#pragma once

#include "setup/install.h"

namespace qv {

// Removes the product; with remove_data also the service's data and the user's app data.
JobResult uninstall(bool remove_data, const ProgressCallback& progress);

}  // namespace qv
