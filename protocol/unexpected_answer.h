#pragma once
// The text a caller puts in its own message when a service call failed or gave a reply it did
// not expect.

#include <cstddef>
#include <string>

#include "common/error.h"
#include "protocol/records.h"

namespace qv::protocol {

// How much of a reply's debug form the text keeps.
inline constexpr std::size_t MAX_DEBUG_TEXT_BYTES = 4096;

// An error text unchanged; an "error" reply's message with the issues after the first, each on
// a line of its own after two blanks; any other reply in its debug form, cut after
// MAX_DEBUG_TEXT_BYTES.
std::string unexpected_answer(const Result<Response>& result);

}  // namespace qv::protocol
