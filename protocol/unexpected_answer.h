#pragma once
// The text a caller puts in its own message when a service call failed or gave a reply it did
// not expect.

#include <string>

#include "common/error.h"
#include "protocol/records.h"

namespace qv::protocol {

// An error text unchanged; an "error" reply's message with the issues after the first, each on
// a line of its own after two blanks; any other reply in its debug form.
std::string unexpected_answer(const Result<Response>& result);

}  // namespace qv::protocol
