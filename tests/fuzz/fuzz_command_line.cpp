// Arguments are the input split at NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  const auto line = qv::parse_command_line(args);
  if (line) {
    // What the parser gives must hold together.
    if (line->remove_data && !line->uninstall) __builtin_trap();
    if (line->uninstall && !line->install_only_args.empty()) __builtin_trap();
    if (line->startup && static_cast<int>(*line->startup) > 2) __builtin_trap();
  } else if (line.error().empty()) {
    __builtin_trap();
  }
  return 0;
}
