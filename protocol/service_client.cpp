#include "protocol/service_client.h"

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

Result<UniqueFile> connect(const std::wstring& pipe) {
  for (;;) {
    // A plain synchronous handle. The service may act as its caller; what guards the caller is
    // that nothing is sent before the server is known to be the service's own process.
    HANDLE h = ::CreateFileW(pipe.c_str(), PIPE_ACCESS, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) return UniqueFile(h);
    DWORD error = ::GetLastError();
    if (error != ERROR_PIPE_BUSY) return fail(service_not_running(error), error);
    if (!::WaitNamedPipeW(pipe.c_str(), 5000))
      return fail(service_not_running(ERROR_PIPE_BUSY), ERROR_PIPE_BUSY);
  }
}

Result<Response> exchange(const Request& request, const ServiceEndpoint& endpoint) {
  auto text = encode_request(request);
  if (!text) return forward(text);

  auto pipe = connect(to_wide(endpoint.pipe));
  if (!pipe) return forward(pipe);
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!::SetNamedPipeHandleState(pipe->get(), &mode, nullptr, nullptr)) {
    DWORD error = ::GetLastError();
    return fail(service_not_running(error), error);
  }

  // Nothing is sent to a process that is not the service: a request may carry a password.
  ULONG server = 0;
  bool known = ::GetNamedPipeServerProcessId(pipe->get(), &server) != FALSE;
  std::optional<DWORD> expected = endpoint.server_process ? endpoint.server_process() : std::nullopt;
  if (!known || !expected || server != *expected) {
    write_log(fill("the service pipe is served by process {}, not by the RamDisk service ({})",
                   known ? std::to_string(server) : std::string("unknown"),
                   expected ? std::to_string(*expected) : std::string("not running")));
    return talking("the pipe is not served by the RamDisk service");
  }

  DWORD written = 0;
  if (!::WriteFile(pipe->get(), text->data(), static_cast<DWORD>(text->length()), &written, nullptr)) {
    DWORD error = ::GetLastError();
    return talking(os_error_text(error), error);
  }
  if (written != text->length()) return talking("message cut short");

  std::string reply;
  DWORD got = 0;
  if (!::ReadFile(pipe->get(), nullptr, 0, &got, nullptr)) {
    DWORD error = ::GetLastError();
    if (error != ERROR_MORE_DATA) return talking(os_error_text(error), error);
    DWORD left = 0;
    if (!::PeekNamedPipe(pipe->get(), nullptr, 0, nullptr, nullptr, &left)) {
      error = ::GetLastError();
      return talking(os_error_text(error), error);
    }
    if (left > MAX_REPLY_SIZE) return talking("message too large");
    reply.assign(left, '\0');
    if (!::ReadFile(pipe->get(), reply.data(), left, &got, nullptr)) {
      error = ::GetLastError();
      return talking(os_error_text(error), error);
    }
    if (got != left) return talking("message cut short");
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
  Result<Response> reply = exchange(request, options.endpoint);
  decliner.finish(what_to_wait_for(reply));
  return reply;
}

}  // namespace qv::protocol
