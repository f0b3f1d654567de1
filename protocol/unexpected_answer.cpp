#include "protocol/unexpected_answer.h"

#include "common/utf.h"
#include "protocol/debug_text.h"
#include "protocol/validation_message.h"

namespace qv::protocol {

std::string unexpected_answer(const Result<Response>& result) {
  if (!result) return result.error().message;
  if (const auto* error = std::get_if<Response::Error>(&result->kind)) {
    // The service's words, and the names its issues carry, never begin a line of their own.
    std::string text = escape_control_characters(error->error.message);
    // The first issue is what the message says already.
    for (std::size_t i = 1; i < error->error.issues.size(); ++i) {
      text += "\n  ";
      text += escape_control_characters(validation_issue_message(error->error.issues[i]));
    }
    return text;
  }
  // A reply may be 4 MiB; its start tells what it was.
  return "unexpected answer from the service: " + shorten_utf8(debug_response(*result), MAX_DEBUG_TEXT_BYTES);
}

}  // namespace qv::protocol
