// The app's per-user files, "App Settings.json" and "Folder Redirects.json": read the bytes as
// each, and print what reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "setup/app_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto chosen = qv::read_chosen(bytes)) (void)qv::debug_chosen(*chosen);
  if (auto file = qv::read_redirects(bytes)) (void)qv::debug_redirects(*file);
  return 0;
}
