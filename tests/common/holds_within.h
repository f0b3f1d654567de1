#pragma once
// The tests' one wait on what another thread or process shows or writes: no event tells them.

#include <chrono>
#include <thread>

namespace qv::test {

// True once the condition holds, false when it still does not at the limit; it is looked at
// again every `step`.
template <class Condition>
bool holds_within(Condition condition, std::chrono::milliseconds limit,
                  std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace qv::test
