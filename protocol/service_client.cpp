#include "protocol/service_client.h"

#include <algorithm>
#include <future>
#include <thread>

#include "common/fill.h"
#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "protocol/reply_reader.h"
#include "system/registry.h"

namespace qv::protocol {
namespace {

constexpr DWORD PIPE_ACCESS = FILE_GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;  // 0x12018B
static_assert(PIPE_ACCESS == 0x12018B);

std::unexpected<Error> talking(std::string cause, std::uint32_t code = 0) {
  return fail("talking to the service: " + cause, code);
}

bool makes_a_volume_appear(const Request& request) {
  const Request::Kind& kind = request.kind;
  if (const auto* resize = std::get_if<Request::Resize>(&kind)) return !resize->dry_run;
  return std::holds_alternative<Request::Create>(kind) ||
         std::holds_alternative<Request::StartupCreate>(kind) ||
         std::holds_alternative<Request::RestoreCopy>(kind) || std::holds_alternative<Request::Import>(kind);
}

// Another program of the product declining already, no taskbar, or AutoPlay switched off: no.
bool should_decline_autoplay() {
  HANDLE other = ::OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\Quolix RamDisk declines AutoPlay");
  if (other) {
    UniqueHandle close(other);
    return false;
  }
  if (::GetLastError() == ERROR_ACCESS_DENIED) return false;
  if (!::FindWindowW(L"Shell_TrayWnd", nullptr)) return false;
  std::uint32_t disabled = 0;
  if (auto key = open_registry_key(RegistryRoot::CurrentUser,
                                   "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers",
                                   KEY_QUERY_VALUE)) {
    disabled = read_registry_dword(key->get(), "DisableAutoplay").value_or(0);
  }
  return disabled == 0;
}

// The decliner thread for one call; joined on every path.
class Decliner {
 public:
  void start(const DeclinerHelpers& helpers) {
    std::promise<bool> ready;
    std::future<bool> reported = ready.get_future();
    std::promise<DeclineWait> instruction;
    std::future<DeclineWait> received = instruction.get_future();
    try {
      thread_ = std::thread(autoplay_decliner, std::move(ready), std::move(received), helpers);
    } catch (const std::system_error&) {
      return;  // no thread, no declining
    }
    bool registered = false;
    try {
      registered = reported.get();
    } catch (const std::future_error&) {
    }
    if (!registered) {
      thread_.join();
      return;
    }
    instruction_ = std::move(instruction);
    running_ = true;
  }
  void finish(DeclineWait wait) {
    if (!running_) return;
    instruction_.set_value(std::move(wait));
    thread_.join();
    running_ = false;
  }
  ~Decliner() { finish(DeclineWait{}); }

 private:
  std::thread thread_;
  std::promise<DeclineWait> instruction_;
  bool running_ = false;
};

DeclineWait what_to_wait_for(const Result<Response>& reply) {
  DeclineWait wait;
  if (!reply) return wait;
  if (const auto* created = std::get_if<Response::Created>(&reply->kind)) {
    wait.kind = DeclineWait::Kind::Roots;
    for (const std::string& point : created->disk.mount_points) {
      if (point.size() <= 3) wait.roots.push_back(point);
    }
  } else if (const auto* resized = std::get_if<Response::Resized>(&reply->kind)) {
    if (resized->done && resized->new_size < resized->old) wait.kind = DeclineWait::Kind::AnyDeclined;
  }
  return wait;
}

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::string span_text(milliseconds span) {
  if (span.count() % 1000 == 0) return std::to_string(span.count() / 1000) + " s";
  return std::to_string(span.count()) + " ms";
}

DWORD left_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  // Below INFINITE: a long limit is still a limit.
  return static_cast<DWORD>(std::clamp<decltype(left)>(left, 0, INFINITE - 1));
}

// The call's bound ran out: logged with what the service left unanswered.
std::unexpected<Error> unanswered(const Request& request, milliseconds limit, bool connected) {
  const std::string within = span_text(limit);
  if (connected) {
    write_log(fill("the RamDisk service did not answer \"{}\" within {}", request_tag(request), within));
    return talking("no answer within " + within, NO_ANSWER_CODE);
  }
  write_log(fill("the RamDisk service did not take the connection for \"{}\" within {}", request_tag(request),
                 within));
  return talking("no connection within " + within, NO_ANSWER_CODE);
}

struct Connection {
  UniqueFile pipe;
  bool timed_out = false;
};

Result<Connection> connect(const std::wstring& pipe, Clock::time_point deadline) {
  for (;;) {
    // Overlapped, so that every transfer can be bounded. The service may act as its caller;
    // what guards the caller is that nothing is sent before the server is known to be the
    // service's own process.
    HANDLE h =
        ::CreateFileW(pipe.c_str(), PIPE_ACCESS, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h != INVALID_HANDLE_VALUE) return Connection{UniqueFile(h)};
    DWORD error = ::GetLastError();
    if (error != ERROR_PIPE_BUSY) return fail(service_not_running(error), error);
    const DWORD left = left_until(deadline);
    if (left == 0) return Connection{UniqueFile(), true};
    if (!::WaitNamedPipeW(pipe.c_str(), std::min<DWORD>(5000, left))) {
      if (left <= 5000) return Connection{UniqueFile(), true};
      return fail(service_not_running(ERROR_PIPE_BUSY), ERROR_PIPE_BUSY);
    }
  }
}

// One overlapped read or write, waited for until the deadline and cancelled after it.
struct Transfer {
  DWORD bytes = 0;
  DWORD error = 0;  // 0 when it succeeded
  bool timed_out = false;
};

Transfer transfer(HANDLE pipe, bool reading, void* data, DWORD size, Clock::time_point deadline) {
  Transfer t;
  UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event) {
    t.error = ::GetLastError();
    return t;
  }
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.get();
  const BOOL done = reading ? ::ReadFile(pipe, data, size, nullptr, &overlapped)
                            : ::WriteFile(pipe, data, size, nullptr, &overlapped);
  if (!done) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_IO_PENDING) {
      t.error = error;
      return t;
    }
    if (::WaitForSingleObject(event.get(), left_until(deadline)) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe, &overlapped);
      t.timed_out = true;
    }
  }
  // Waits for the cancelled transfer too: the record and the buffer must outlive it.
  if (::GetOverlappedResult(pipe, &overlapped, &t.bytes, TRUE)) {
    t.timed_out = false;  // it finished as the time ran out
    return t;
  }
  const DWORD error = ::GetLastError();
  if (t.timed_out && error == ERROR_OPERATION_ABORTED) return t;
  t.timed_out = false;
  t.error = error;
  return t;
}

Result<Response> exchange(const Request& request, const ServiceEndpoint& endpoint, milliseconds limit) {
  auto text = encode_request(request);
  if (!text) return forward(text);

  auto connection = connect(to_wide(endpoint.pipe), Clock::now() + limit);
  if (!connection) return forward(connection);
  if (connection->timed_out) return unanswered(request, limit, false);
  const HANDLE pipe = connection->pipe.get();
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!::SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr)) {
    DWORD error = ::GetLastError();
    return fail(service_not_running(error), error);
  }

  // Nothing is sent to a process that is not the service: a request may carry a password.
  ULONG server = 0;
  bool known = ::GetNamedPipeServerProcessId(pipe, &server) != FALSE;
  std::optional<DWORD> expected = endpoint.server_process ? endpoint.server_process() : std::nullopt;
  if (!known || !expected || server != *expected) {
    write_log(fill("the service pipe is served by process {}, not by the RamDisk service ({})",
                   known ? std::to_string(server) : std::string("unknown"),
                   expected ? std::to_string(*expected) : std::string("not running")));
    return talking("the pipe is not served by the RamDisk service");
  }

  const Clock::time_point deadline = Clock::now() + limit;
  const Transfer sent = transfer(pipe, false, text->data(), static_cast<DWORD>(text->length()), deadline);
  if (sent.timed_out) return unanswered(request, limit, true);
  if (sent.error) return talking(os_error_text(sent.error), sent.error);
  if (sent.bytes != text->length()) return talking("message cut short");

  std::string reply;
  const Transfer first = transfer(pipe, true, nullptr, 0, deadline);
  if (first.timed_out) return unanswered(request, limit, true);
  if (first.error) {
    if (first.error != ERROR_MORE_DATA) return talking(os_error_text(first.error), first.error);
    DWORD left = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, &left)) {
      DWORD error = ::GetLastError();
      return talking(os_error_text(error), error);
    }
    if (left > MAX_REPLY_SIZE) return talking("message too large");
    reply.assign(left, '\0');
    const Transfer rest = transfer(pipe, true, reply.data(), left, deadline);
    if (rest.timed_out) return unanswered(request, limit, true);
    if (rest.error) return talking(os_error_text(rest.error), rest.error);
    if (rest.bytes != left) return talking("message cut short");
  }

  auto envelope = read_reply(reply);
  if (!envelope) return fail("unexpected answer from the service: " + envelope.error().message);
  return std::move(envelope->response);
}

}  // namespace

std::string service_not_running(std::uint32_t os_code) {
  return "the RamDisk service is not running (" + os_error_text(os_code) +
         "); start \"Quolix RamDisk\" in Services";
}

std::optional<DWORD> service_process_id() {
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return std::nullopt;
  UniqueServiceHandle service(::OpenServiceW(manager.get(), SERVICE_NAME, SERVICE_QUERY_STATUS));
  if (!service) return std::nullopt;
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!::QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof status, &needed)) {
    return std::nullopt;
  }
  if (status.dwProcessId == 0) return std::nullopt;
  return status.dwProcessId;
}

Result<Response> call_service(const Request& request) { return call_service(request, ServiceCallOptions{}); }

Result<Response> call_service(const Request& request, const ServiceCallOptions& options) {
  Decliner decliner;
  if (options.autoplay.is_ram_disk_path && makes_a_volume_appear(request) && should_decline_autoplay()) {
    decliner.start(options.autoplay);
  }
  Result<Response> reply = exchange(request, options.endpoint, options.answer_limit);
  decliner.finish(what_to_wait_for(reply));
  return reply;
}

}  // namespace qv::protocol
