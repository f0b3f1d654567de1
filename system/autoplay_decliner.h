#pragma once
// Keeps Windows from offering AutoPlay for a RAM disk that a service request makes appear: a
// short-lived thread registers an IQueryCancelAutoPlay object in the Running Object Table and
// declines for the product's RAM disks only.
#ifdef _WIN32

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// What the decliner waits for once the request has been answered.
struct DeclineWait {
  enum class Kind { Nothing, Roots, AnyDeclined };
  Kind kind = Kind::Nothing;
  std::vector<std::string> roots;  // drive roots such as "R:\", for Roots
};

// What the decliner needs of the rest of the system.
struct DeclinerHelpers {
  // True when the path lies on one of the product's RAM disks; never fails.
  bool (*is_ram_disk_path)(std::string_view path) = nullptr;
  bool elevated = false;
  // How long the thread waits, from the instruction's arrival, before it withdraws regardless.
  std::chrono::milliseconds wait_limit = std::chrono::seconds(3);
};

// Declined paths, upper-cased with ASCII rules; shared by the thread and the COM object.
class DeclinerState;

// The decliner's COM object, for tests: gives S_FALSE (decline) or S_OK for one drive path.
long allow_autoplay(DeclinerState& state, const DeclinerHelpers& helpers, const wchar_t* path);
std::shared_ptr<DeclinerState> make_decliner_state();
std::vector<std::string> declined_paths(const DeclinerState& state);

// The thread's body: reports once whether it registered, then receives one instruction, waits
// for it (at most the helpers' wait limit from its arrival) and withdraws the registration.
void autoplay_decliner(std::promise<bool> ready, std::future<DeclineWait> instruction,
                       DeclinerHelpers helpers);

}  // namespace qv

#endif
