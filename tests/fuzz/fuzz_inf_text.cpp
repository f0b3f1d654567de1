// The driver INF as the setup reads it: decoding, the DriverVer line and the package-copy test.
#include <cstddef>
#include <cstdint>
#include <span>

#include "setup/driver_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = qv::decode_inf_text(std::span<const std::uint8_t>(data, size));
  (void)qv::inf_driver_ver(text);
  (void)qv::is_driver_oem_inf("oem1.inf", text);
  return 0;
}
