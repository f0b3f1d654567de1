#pragma once
// The client of the product's service: one request and one reply per connection to the
// service's message-mode pipe.
#ifdef _WIN32

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "common/error.h"
#include "protocol/records.h"
#include "protocol/request.h"
#include "system/autoplay_decliner.h"
#include "system/processes.h"
#include "system/volumes.h"

namespace qv::protocol {

inline constexpr char SERVICE_PIPE[] = "\\\\.\\pipe\\QuolixRamDisk";
inline constexpr wchar_t SERVICE_NAME[] = L"QuolixRamDiskService";
inline constexpr std::size_t MAX_REPLY_SIZE = 4194304;

// How long a call waits for the connection, and then for the reply once the request is sent: a
// service that takes the connection and never answers must not hold the setup.
inline constexpr std::chrono::milliseconds SERVICE_ANSWER_LIMIT{60000};
// The code of the error of a call that the service did not answer in time.
inline constexpr std::uint32_t NO_ANSWER_CODE = WAIT_TIMEOUT;

// Where a call goes, and which process must be serving it.
struct ServiceEndpoint {
  std::string pipe = SERVICE_PIPE;
  // Asked after connecting and before sending; none means no process may serve the pipe.
  std::function<std::optional<DWORD>()> server_process;
};

// The process of the service as the Service Control Manager reports it; none when it does not
// run or cannot be asked.
std::optional<DWORD> service_process_id();

struct ServiceCallOptions {
  ServiceEndpoint endpoint{SERVICE_PIPE, service_process_id};
  // Without a RAM-disk test no call declines AutoPlay.
  DeclinerHelpers autoplay{is_ram_disk_path, is_elevated()};
  std::chrono::milliseconds answer_limit = SERVICE_ANSWER_LIMIT;
};

// The reply, or the text of where the call failed.
Result<Response> call_service(const Request& request);
Result<Response> call_service(const Request& request, const ServiceCallOptions& options);

// The call failed because the service did not take the connection or did not answer in time.
inline bool no_answer(const Error& error) { return error.os_code == NO_ANSWER_CODE; }

// The text of the "not running" failure, with the OS error in it.
std::string service_not_running(std::uint32_t os_code);

}  // namespace qv::protocol

#endif
