#pragma once
// The signed-in user's session, running processes by program name, and the error of acting
// as that user.

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace qv {

struct ProcessEntry {
  std::uint32_t process_id = 0;
  std::uint32_t session_id = 0;
  friend bool operator==(const ProcessEntry&, const ProcessEntry&) = default;
};

// The session of this process, or the active console session when that is 0 (the services'
// session, or the question failed).
// True when the process token is elevated; false when it is not or cannot be asked.
bool is_elevated();

std::uint32_t active_session_id();

// The processes whose program file name equals `program_name`, ASCII letters compared without
// regard to case, in snapshot order; empty when the snapshot fails. A session that cannot be
// asked reads as 0.
std::vector<ProcessEntry> list_processes(std::string_view program_name);

// "Acting as the user: {}" with the OS error of this thread's last Windows error; make it right
// after the failed call.
Error acting_as_user_error();

}  // namespace qv
