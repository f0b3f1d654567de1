/*
 * Drives the RAM disk service through the Windows service manager and asks it about its disks. The
 * waits at the top are loops over a state query and a clock, so they also build off Windows; the
 * Windows half feeds them from service handles. There a state read also arms a change
 * notification, whose APC cuts the clock's alertable sleep short, so query and sleep must run on
 * the same thread. Deleting builds on stopping, and listing disks may first start the service and
 * wait for it. A state read that fails is an empty optional, not an error.
 */
#include "setup/service_control.h"

#include <algorithm>
#include <memory>
#include <thread>

#include "common/fill.h"
#include "common/utf.h"

#ifdef _WIN32
#include "common/setup_log.h"
#include "protocol/service_client.h"
#include "protocol/unexpected_answer.h"
#endif

namespace qv {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class SteadyClock final : public MonotonicClock {
 public:
  milliseconds now() override {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  }
#ifdef _WIN32
  // Alertable: a service-state notification queued to this thread ends the sleep early.
  void sleep(milliseconds span) override { ::SleepEx(static_cast<DWORD>(span.count()), TRUE); }
#else
  void sleep(milliseconds span) override { std::this_thread::sleep_for(span); }
#endif
};

// Limit of the wait for a deleted service to disappear; passing it is not reported as a failure.
constexpr seconds GONE_LIMIT{10};

}  // namespace

MonotonicClock& steady_clock() {
  // Built on first use and shared by the callers that name no clock; it holds no state of its own.
  static SteadyClock clock;
  return clock;
}

// Stopped is a failure at once, since a service that ended while starting will not come up by
// itself. Any other state but running, and also a failed read, only costs another poll. The state
// is read before the time is checked, so a service that runs at the last moment still counts.
Status wait_until_service_runs(const ServiceStateQuery& query, MonotonicClock& clock) {
  const milliseconds start = clock.now();
  for (;;) {
    const auto state = query();
    if (state == SERVICE_STATE_STOPPED) {
      return fail("the RamDisk service stopped as it started; see service.log in its data folder");
    }
    if (state == SERVICE_STATE_RUNNING) return {};
    // The comparison is strict: with sleeps of exactly 200 ms, 60000 ms elapsed still gets one
    // more poll, and the wait gives up at 60200 ms.
    if (clock.now() - start > SERVICE_RUN_LIMIT) return fail("the RamDisk service did not start");
    clock.sleep(SERVICE_POLL);
  }
}

// Gives no result because the caller reads the state again anyway. A failed read differs from
// start-pending and so ends the wait, as does the limit.
void wait_while_start_pending(const ServiceStateQuery& query, MonotonicClock& clock) {
  const milliseconds start = clock.now();
  while (query() == SERVICE_STATE_START_PENDING) {
    if (clock.now() - start >= SERVICE_START_PENDING_LIMIT) return;
    clock.sleep(SERVICE_POLL);
  }
}

// A failed read does not count as stopped: it is polled again until the limit, which then gives
// the error.
Status wait_until_service_stopped(const ServiceStateQuery& query, MonotonicClock& clock) {
  const milliseconds start = clock.now();
  for (;;) {
    if (query() == SERVICE_STATE_STOPPED) return {};
    if (clock.now() - start > SERVICE_STOP_LIMIT) return fail("the RamDisk service did not stop");
    clock.sleep(SERVICE_POLL);
  }
}

// Success means only that the service is not stopping now: it may be stopped, running, or
// impossible to read.
Status wait_while_stop_pending(const ServiceStateQuery& query, MonotonicClock& clock) {
  const milliseconds start = clock.now();
  while (query() == SERVICE_STATE_STOP_PENDING) {
    if (clock.now() - start > SERVICE_STOP_LIMIT) {
      return fail("the RamDisk service is still stopping; it starts with Windows");
    }
    clock.sleep(SERVICE_POLL);
  }
  return {};
}

void wait_until_service_gone(const std::function<bool()>& exists, MonotonicClock& clock) {
  const milliseconds start = clock.now();
  while (exists()) {
    // The cast cuts to whole seconds, so 9999 ms counts as 9 and the wait goes on, while 10000 ms
    // ends it.
    if (std::chrono::duration_cast<seconds>(clock.now() - start) >= GONE_LIMIT) return;
    clock.sleep(SERVICE_POLL);
  }
}

std::string service_program_reason(const std::string& standard_error) {
  const std::string text = utf16_to_utf8_lossy(utf8_to_utf16_lossy(standard_error));
  constexpr std::string_view prefix = "ramdisk-service: ";
  // The blanks go first, or the prefix would not be found at the start. "ramdisk-service:
  // ramdisk-service: access denied" followed by a line break becomes "access denied". The view
  // points into text, which therefore has to live until the return.
  std::string_view rest = trim_blanks(text);
  while (rest.starts_with(prefix)) rest.remove_prefix(prefix.size());
  return escape_control_characters(rest);
}

milliseconds eject_answer_limit(std::uint64_t disk_size) {
  const std::uint64_t rate = EJECT_SAVE_BYTES_PER_SECOND;
  // Rounds up without adding to disk_size, which could wrap near the top of the range. A disk of
  // 4294967296 bytes gives 214 whole seconds and a remainder, so 215, and the limit is 275 s.
  const std::uint64_t save = disk_size / rate + (disk_size % rate != 0 ? 1 : 0);
  // The cap is applied to the saving time before the base is added: 86400 - 60 = 86340 s at most,
  // so the sum never passes 24 hours and the cast to the signed count cannot overflow.
  const auto most = std::chrono::duration_cast<seconds>(EJECT_ANSWER_CAP - EJECT_ANSWER_BASE);
  const std::uint64_t bounded = std::min<std::uint64_t>(save, static_cast<std::uint64_t>(most.count()));
  return EJECT_ANSWER_BASE + seconds(static_cast<seconds::rep>(bounded));
}

Status eject_each_disk(const std::vector<ServiceDisk>& disks,
                       const std::function<std::optional<EjectFailure>(const ServiceDisk&)>& eject,
                       const std::function<void()>& restart) {
  std::string failures;
  bool any_ejected = false;
  for (const ServiceDisk& disk : disks) {
    // The callback gives a failure or nothing, so an empty optional is the success case.
    if (auto failure = eject(disk)) {
      if (!failures.empty()) failures += '\n';
      failures += fill("ejecting {}: {}", escape_control_characters(disk.name), failure->text);
      // Each further disk would only wait out its own limit.
      if (failure->unanswered) break;
    } else {
      any_ejected = true;
    }
  }
  // With no failure there is no restart, whether the disks were ejected or the list was empty.
  if (failures.empty()) return {};
  // If the first disk is ejected and the second goes unanswered, the third is not tried, but the
  // restart still runs for the first. If nothing was ejected, the service is left as it is.
  if (any_ejected) restart();
  return fail(failures);
}

#ifdef _WIN32

namespace {

constexpr char WINAPI_ERROR[] = "IO error in winapi call";
constexpr char STATUS_VALUE_ERROR[] = "invalid service status value";

std::optional<std::uint32_t> state_of(SC_HANDLE service) {
  SERVICE_STATUS status{};
  if (!::QueryServiceStatus(service, &status)) return std::nullopt;
  // Only the seven defined states pass. WatchedState shifts by the state less one, so a value
  // outside this range must not reach it.
  if (status.dwCurrentState < 1 || status.dwCurrentState > 7) return std::nullopt;
  return status.dwCurrentState;
}

constexpr DWORD EVERY_STATE = SERVICE_NOTIFY_STOPPED | SERVICE_NOTIFY_START_PENDING |
                              SERVICE_NOTIFY_STOP_PENDING | SERVICE_NOTIFY_RUNNING |
                              SERVICE_NOTIFY_CONTINUE_PENDING | SERVICE_NOTIFY_PAUSE_PENDING |
                              SERVICE_NOTIFY_PAUSED;

// Reads the service's state and asks to be told when it leaves that state: the notification
// arrives as an APC that ends the waits' alertable sleep, so a wait wakes when the state
// changes instead of at the next poll. Where notifications cannot be had, the poll remains.
class WatchedState {
 public:
  // The handle is opened apart from the caller's so that closing it cancels only this request. If
  // it cannot be opened, service_ stays empty, no request is made and the waits rely on polling.
  WatchedState() : request_(std::make_unique<Request>()) {
    if (auto service = open_service(SERVICE_QUERY_STATUS)) service_ = std::move(*service);
    request_->notify.dwVersion = SERVICE_NOTIFY_STATUS_CHANGE;
    request_->notify.pfnNotifyCallback = &WatchedState::changed;
    // Leads the callback back to the record, which lives on the heap so that its address holds
    // even if it has to outlive this object.
    request_->notify.pContext = request_.get();
  }
  ~WatchedState() {
    // Closing the handle cancels the request; a notification already queued runs now. One that
    // might still come later finds its record: it is left to the process then.
    service_.reset();
    // A queued callback can run only in an alertable wait of the thread that armed it, so this
    // object has to be destroyed on that thread. The callback clears armed, which the next line
    // reads.
    if (request_->armed) ::SleepEx(0, TRUE);
    if (request_->armed) static_cast<void>(request_.release());
  }
  WatchedState(const WatchedState&) = delete;
  WatchedState& operator=(const WatchedState&) = delete;

  std::optional<std::uint32_t> operator()(SC_HANDLE service) {
    const auto state = state_of(service);
    // A request still armed for another state has fired or is about to: the next sleep ends
    // at once and the next read arms again.
    if (state && service_ && !request_->armed) {
      // The notification bits follow the state numbers: running is 4, its bit is 1 << 3, and
      // taking it out leaves the six other states. If the call fails, armed stays false and the
      // next read tries again.
      request_->armed = ::NotifyServiceStatusChangeW(service_.get(), EVERY_STATE & ~(1u << (*state - 1)),
                                                     &request_->notify) == ERROR_SUCCESS;
    }
    return state;
  }

 private:
  struct Request {
    SERVICE_NOTIFYW notify{};
    bool armed = false;
  };

  // Runs on the waiting thread inside its sleep, not beside it, so armed needs no lock. It only
  // frees the record for the next request; the new state is read by the next query.
  static void CALLBACK changed(void* parameter) {
    auto* notify = static_cast<SERVICE_NOTIFYW*>(parameter);
    static_cast<Request*>(notify->pContext)->armed = false;
  }

  UniqueServiceHandle service_;
  std::unique_ptr<Request> request_;
};

}  // namespace

// None covers a manager that cannot be reached, a service that is not installed and a refused
// access alike. The manager's handle closes on return; the service's handle stays usable without
// it.
std::optional<UniqueServiceHandle> open_service(std::uint32_t access) {
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, SC_MANAGER_CONNECT));
  if (!manager) return std::nullopt;
  UniqueServiceHandle service(::OpenServiceW(manager.get(), to_wide(RAMDISK_SERVICE_NAME).c_str(), access));
  if (!service) return std::nullopt;
  return service;
}

bool service_exists() { return open_service(SERVICE_QUERY_STATUS).has_value(); }

std::optional<std::uint32_t> service_state() {
  auto service = open_service(SERVICE_QUERY_STATUS);
  if (!service) return std::nullopt;
  return state_of(service->get());
}

Status check_service_runs(MonotonicClock& clock) {
  auto service = open_service(SERVICE_QUERY_STATUS);
  if (!service) return fail("there is no RamDisk service");
  // Declared outside the query so that one request and its handle serve the whole wait.
  WatchedState watched;
  return wait_until_service_runs([&] { return watched(service->get()); }, clock);
}

Status stop_service(MonotonicClock& clock) {
  auto service = open_service(SERVICE_STOP | SERVICE_QUERY_STATUS);
  // A service that cannot be opened counts as nothing to stop.
  if (!service) return {};
  WatchedState watched;
  const auto query = [&] { return watched(service->get()); };
  // A service that is still starting may not take a stop request yet, so its start is waited out
  // first, up to the limit.
  wait_while_start_pending(query, clock);
  if (query() == SERVICE_STATE_STOPPED) return {};
  // One already stopping gets no second request and is only waited for.
  if (query() != SERVICE_STATE_STOP_PENDING) {
    SERVICE_STATUS status{};
    if (!::ControlService(service->get(), SERVICE_CONTROL_STOP, &status)) {
      // Stopped by itself between the query and the request: that is what was asked.
      if (::GetLastError() == ERROR_SERVICE_NOT_ACTIVE) return {};
      return fail(fill("stopping the RamDisk service: {}", WINAPI_ERROR), ::GetLastError());
    }
    if (status.dwCurrentState < 1 || status.dwCurrentState > 7) {
      return fail(fill("stopping the RamDisk service: {}", STATUS_VALUE_ERROR));
    }
  }
  return wait_until_service_stopped(query, clock);
}

Status start_service(MonotonicClock& clock) {
  // A service that is still stopping cannot be started, so the stop is waited out first. This
  // query opens the service anew for each read and arms no notification, so it moves at the pace
  // of the poll.
  auto pending = wait_while_stop_pending([] { return service_state(); }, clock);
  if (!pending) return pending;
  auto service = open_service(SERVICE_START);
  if (!service) return {};
  // One already running is accepted. Success means the request was taken, not that the service
  // runs: callers that need that go on to check_service_runs.
  if (!::StartServiceW(service->get(), 0, nullptr) && ::GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
    return fail(fill("starting the RamDisk service: {}", WINAPI_ERROR), ::GetLastError());
  }
  return {};
}

Status delete_service(MonotonicClock& clock) {
  auto stopped = stop_service(clock);
  if (!stopped) return stopped;
  {
    // Windows only marks the service for deletion while a handle to it is open. This scope closes
    // ours before the wait below, which would otherwise keep the service in existence itself.
    auto service = open_service(DELETE);
    if (!service) return {};
    if (!::DeleteService(service->get())) {
      return fail(fill("removing the RamDisk service: {}", WINAPI_ERROR), ::GetLastError());
    }
  }
  wait_until_service_gone([] { return service_exists(); }, clock);
  return {};
}

namespace {

// Reads one pipe to its end on a thread of its own, so that neither pipe can block the other.
class PipeReader {
 public:
  explicit PipeReader(UniqueHandle pipe) : pipe_(std::move(pipe)), thread_([this] { run(); }) {}
  // Blocks until the pipe ends, so this process must have closed its copy of the writing end
  // before a reader is destroyed.
  ~PipeReader() {
    if (thread_.joinable()) thread_.join();
  }
  std::string take() {
    // The join comes before the text is touched, as the thread appends to it without a lock.
    if (thread_.joinable()) thread_.join();
    return std::move(text_);
  }

 private:
  void run() {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(pipe_.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) text_.append(chunk, got);
  }
  UniqueHandle pipe_;
  std::string text_;
  // Declared last, so that the pipe and the text exist before the thread starts using them.
  std::thread thread_;
};

}  // namespace

Status register_service(const std::string& install_folder) {
  const std::string program = install_folder + "\\ramdisk-service.exe";
  const auto cannot_start = [](DWORD code) {
    return fail(fill("starting ramdisk-service.exe: {}", os_error_text(code)), code);
  };
  // Makes the handles inheritable, as the new program needs for its standard streams. The two
  // reading ends are taken out again below, since they belong to this process alone.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueHandle out_read, out_write, err_read, err_write;
  if (!::CreatePipe(out_read.put(), out_write.put(), &inherit, 0) ||
      !::CreatePipe(err_read.put(), err_write.put(), &inherit, 0)) {
    return cannot_start(::GetLastError());
  }
  ::SetHandleInformation(out_read.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
  UniqueFile nul(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr));

  STARTUPINFOW startup{sizeof startup};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = out_write.get();
  startup.hStdError = err_write.get();
  // The quotes keep a folder with spaces in one argument. The string is not const because
  // CreateProcessW may write into the command line it is given.
  std::wstring command = L"\"" + to_wide(program) + L"\" install";
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(to_wide(program).c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info)) {
    return cannot_start(::GetLastError());
  }
  UniqueHandle process(info.hProcess), thread(info.hThread);
  // Our copies of the writing ends go, so that the readers see the end when the program ends.
  out_write.reset();
  err_write.reset();
  nul.reset();
  // Reading starts before the wait: a program that fills a pipe nobody empties would block on its
  // write and never end.
  PipeReader output(std::move(out_read)), error(std::move(err_read));
  if (::WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) return cannot_start(::GetLastError());
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.get(), &code)) return cannot_start(::GetLastError());
  output.take();
  const std::string standard_error = error.take();
  if (code != 0) {
    return fail(fill("registering the RamDisk service: {}", service_program_reason(standard_error)));
  }
  // Exit code 0 is not enough; the service must also be seen running within the limit.
  return check_service_runs();
}

Result<std::vector<ServiceDisk>> query_service_disks(bool may_start, DriverState driver_state) {
  // A failed read and a service still starting also land here. For the latter, start_service
  // accepts that it is already running and the check after it waits for the start to finish.
  if (service_state() != SERVICE_STATE_RUNNING) {
    // With no disks in the driver there is nothing to ask about, so the service is not started
    // just to give an empty list.
    if (driver_state == DriverState::NoDisks || driver_state == DriverState::NotFound)
      return std::vector<ServiceDisk>{};
    if (!may_start || !service_exists()) {
      return fail("the driver has RAM disks, and the RamDisk service does not run to save them");
    }
    if (auto started = start_service(); !started) return forward(started);
    if (auto runs = check_service_runs(); !runs) return forward(runs);
  }
  const auto reply = protocol::call_service(protocol::Request{protocol::Request::Status{}});
  if (reply) {
    if (const auto* status = std::get_if<protocol::Response::Status>(&reply->kind)) {
      std::vector<ServiceDisk> disks;
      for (const auto& disk : status->status.disks) disks.push_back({disk.id, disk.name, disk.size.bytes});
      return disks;
    }
  }
  // The call's code stays, so that a service that did not answer can be told from one that refused.
  return fail(fill("asking the RamDisk service for the RAM disks: {}", protocol::unexpected_answer(reply)),
              reply ? 0 : reply.error().os_code);
}

bool service_did_not_answer(const Error& error) { return protocol::no_answer(error); }

// Ties the header's base time to the protocol's limit: changing one alone no longer compiles.
static_assert(EJECT_ANSWER_BASE == protocol::SERVICE_ANSWER_LIMIT);

Status eject_disks_via_service(const std::vector<ServiceDisk>& disks) {
  return eject_each_disk(
      disks,
      [](const ServiceDisk& disk) -> std::optional<EjectFailure> {
        const std::string name = escape_control_characters(disk.name);
        write_log(fill("ejecting {}", name));
        protocol::ServiceCallOptions options;
        options.answer_limit = eject_answer_limit(disk.size);
        write_log(fill("waiting up to {} s for the service to save and eject {}",
                       std::chrono::duration_cast<seconds>(options.answer_limit).count(), name));
        const auto reply =
            protocol::call_service(protocol::Request{protocol::Request::Eject{disk.id, true}}, options);
        if (reply && std::holds_alternative<protocol::Response::Ejected>(reply->kind)) return std::nullopt;
        // Only a call that failed for want of an answer ends the loop over the disks; a refusal
        // lets the next disk have its turn.
        return EjectFailure{protocol::unexpected_answer(reply), !reply && protocol::no_answer(reply.error())};
      },
      [] {
        write_log("starting the service again, for the disks ejected");
        // Trouble here is only logged, so the result stays the eject failures, and the start is
        // tried even when the stop failed.
        if (auto stopped = stop_service(); !stopped) write_log(stopped.error().message);
        if (auto started = start_service(); !started) write_log(started.error().message);
      });
}

#endif

}  // namespace qv
