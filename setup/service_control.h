#pragma once
// The product's service under the Service Control Manager: its waits, stopping, starting,
// deleting and registering it, and asking it for its RAM disks and ejecting them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "driver/adapter.h"
#ifdef _WIN32
#include <windows.h>

#include "common/win32.h"
#endif

namespace qv {

inline constexpr char RAMDISK_SERVICE_NAME[] = "QuolixRamDiskService";

// Service states as the Service Control Manager reports them.
inline constexpr std::uint32_t SERVICE_STATE_STOPPED = 1;
inline constexpr std::uint32_t SERVICE_STATE_START_PENDING = 2;
inline constexpr std::uint32_t SERVICE_STATE_STOP_PENDING = 3;
inline constexpr std::uint32_t SERVICE_STATE_RUNNING = 4;

// Time for the waits; tests give one whose sleep only moves its own hands.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual std::chrono::milliseconds now() = 0;
  virtual void sleep(std::chrono::milliseconds span) = 0;
};
MonotonicClock& steady_clock();

inline constexpr std::chrono::milliseconds SERVICE_POLL{200};
// How long each wait on the service's state lasts at most.
inline constexpr std::chrono::milliseconds SERVICE_RUN_LIMIT{60000};
inline constexpr std::chrono::milliseconds SERVICE_START_PENDING_LIMIT{150000};
inline constexpr std::chrono::milliseconds SERVICE_STOP_LIMIT{150000};

// A state read: none when the query failed.
using ServiceStateQuery = std::function<std::optional<std::uint32_t>()>;

// The waits, on any state source.
Status wait_until_service_runs(const ServiceStateQuery& query, MonotonicClock& clock);
void wait_while_start_pending(const ServiceStateQuery& query, MonotonicClock& clock);
Status wait_until_service_stopped(const ServiceStateQuery& query, MonotonicClock& clock);
// `query` gives none when the service cannot be opened or asked.
Status wait_while_stop_pending(const ServiceStateQuery& query, MonotonicClock& clock);
void wait_until_service_gone(const std::function<bool()>& exists, MonotonicClock& clock);

// The service program's standard error as a reason: decoded, trimmed, and its every leading
// "ramdisk-service: " taken off.
std::string service_program_reason(const std::string& standard_error);

struct ServiceDisk {
  std::string id;
  std::string name;
  std::uint64_t size = 0;  // bytes, as the service reports it
  friend bool operator==(const ServiceDisk&, const ServiceDisk&) = default;
};

// How long a forced eject may take to be answered: the minute any request has, and the time to
// save the disk's bytes at a slow drive's pace, so that only a service that hangs is given up on.
inline constexpr std::chrono::milliseconds EJECT_ANSWER_BASE{60000};
inline constexpr std::uint64_t EJECT_SAVE_BYTES_PER_SECOND = 20'000'000;
inline constexpr std::chrono::hours EJECT_ANSWER_CAP{24};
std::chrono::milliseconds eject_answer_limit(std::uint64_t disk_size);

struct EjectFailure {
  std::string text;
  bool unanswered = false;  // the service did not answer in time: asking it again is no use
};

// The eject of each disk in order, one failure not stopping the next unless the service did not
// answer; when some failed and some were ejected, `restart` runs (it restarts the service). The
// failures joined by "\n".
Status eject_each_disk(const std::vector<ServiceDisk>& disks,
                       const std::function<std::optional<EjectFailure>(const ServiceDisk&)>& eject,
                       const std::function<void()>& restart);

#ifdef _WIN32

std::optional<UniqueServiceHandle> open_service(std::uint32_t access);
bool service_exists();
// The current state; none when the service cannot be opened or asked.
std::optional<std::uint32_t> service_state();

Status check_service_runs(MonotonicClock& clock = steady_clock());
Status stop_service(MonotonicClock& clock = steady_clock());
Status start_service(MonotonicClock& clock = steady_clock());
Status delete_service(MonotonicClock& clock = steady_clock());
Status register_service(const std::string& install_folder);
Result<std::vector<ServiceDisk>> query_service_disks(bool may_start, DriverState driver_state);
Status eject_disks_via_service(const std::vector<ServiceDisk>& disks);
// The service took the question and did not answer in time (not: it refused, or does not run).
bool service_did_not_answer(const Error& error);
#endif

}  // namespace qv
