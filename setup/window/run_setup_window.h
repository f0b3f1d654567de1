#pragma once

#include <cstdint>

#include "setup/command_line.h"

namespace qv {

// Builds and runs the setup window; gives the process's exit code.
std::uint32_t run_setup_window(const CommandLine& command_line);

}  // namespace qv
