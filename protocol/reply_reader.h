#pragma once
// Reading one reply message. A reply is used only when all of it reads; otherwise the error's
// message is the reader's account of what was wrong.

#include <span>
#include <string_view>

#include "common/error.h"
#include "protocol/json_value.h"
#include "protocol/records.h"

namespace qv::protocol {

// The whole message: one JSON object with "version" (u32, not compared) and the reply.
Result<Envelope> read_reply(std::string_view message);

// The reply's members other than "version", in the order received.
Result<Response> read_response(std::span<const JsonMember> members);

// One disk description, as a StartupDisk's `spec` carries it.
Result<DiskSpec> read_disk_spec(const JsonValue& value);
// One validation issue.
Result<ValidationIssue> read_validation_issue(const JsonValue& value);

}  // namespace qv::protocol
