#pragma once
// A timer driven by bindings: it runs while its condition holds, with the interval its binding
// gives. When either changes, the timer is brought up to date: a running timer whose interval
// is unchanged keeps its phase; otherwise it starts anew with the current interval, or stops.

#include <functional>

#include "toolkit/event_loop.h"
#include "toolkit/property.h"

namespace qv::toolkit {

class BoundTimer {
 public:
  BoundTimer() = default;
  BoundTimer(const BoundTimer&) = delete;
  BoundTimer& operator=(const BoundTimer&) = delete;

  Property<bool> running{false};
  Property<int> interval_ms{0};
  Callback<void()> triggered;

  // Starts following the two properties (call once their bindings are installed).
  void activate() {
    watcher_.init(
        [this] {
          return State{running.get(), interval_ms.get()};
        },
        [this](const State& state) { apply(state); });
    apply(State{running.get_untracked(), interval_ms.get_untracked()});
  }
  // Brings the timer up to date now, without waiting for the change handlers' turn.
  void update() {
    watcher_.run();
    apply(State{running.get_untracked(), interval_ms.get_untracked()});
  }
  bool active() const { return timer_.running(); }

 private:
  struct State {
    bool running = false;
    int interval = 0;
    friend bool operator==(const State&, const State&) = default;
  };
  void apply(const State& state) {
    if (!state.running || state.interval < 0) {
      timer_.stop();
      return;
    }
    if (timer_.running() && timer_.interval() == Duration{state.interval}) return;
    timer_.start(Timer::Mode::Repeated, Duration{state.interval}, [this] {
      triggered.call();
      update();  // the tick may have changed the condition
    });
  }

  Timer timer_;
  ChangeHandler<State> watcher_;
};

}  // namespace qv::toolkit
