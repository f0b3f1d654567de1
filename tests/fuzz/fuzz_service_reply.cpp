// Reply messages from the service's pipe: read them, and print what reads.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/debug_text.h"
#include "protocol/reply_reader.h"
#include "protocol/unexpected_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view message(reinterpret_cast<const char*>(data), size);
  auto envelope = qv::protocol::read_reply(message);
  if (envelope) {
    qv::Result<qv::protocol::Response> response = std::move(envelope->response);
    (void)qv::protocol::unexpected_answer(response);
  }
  return 0;
}
