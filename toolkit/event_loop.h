#pragma once
// The event loop of the UI thread: closures posted from any thread run in the order posted;
// single-shot and repeating timers; the animation tick; change handlers after each turn.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "common/error.h"

namespace qv::toolkit {

using Duration = std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

// A clock that moves only when told to (tests).
class ManualClock final : public Clock {
 public:
  TimePoint now() const override { return now_; }
  void advance(Duration by) { now_ += by; }

 private:
  TimePoint now_{std::chrono::hours(1)};
};

// How the loop sleeps and is woken: the platform's message wait, or a condition variable.
class EventLoopBackend {
 public:
  virtual ~EventLoopBackend() = default;
  // Sleeps until woken, a platform event arrives or the timeout passes (none: no limit).
  virtual void wait(std::optional<Duration> timeout) = 0;
  // Any thread.
  virtual void wake() = 0;
};

class EventLoop {
 public:
  explicit EventLoop(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // The loop of this thread, if one was made on it.
  static EventLoop* current();
  // Posts to the running loop of the process from any thread; an error when there is none.
  static Status post_to_main(std::function<void()> closure);
  // Any thread; an error once the loop has quit.
  Status post(std::function<void()> closure);

  void set_backend(EventLoopBackend* backend) { backend_ = backend; }
  // Runs until quit(): each turn runs the posted closures, the due timers, the animation tick
  // and the change handlers, then sleeps until the next timer or a wake-up.
  void run();
  void quit();
  bool quitting() const { return quit_; }
  // One turn without sleeping; answers the time until the next timer (none: no timer).
  std::optional<Duration> process_due();

  TimePoint now() const { return clock_->now(); }
  // Milliseconds since the loop was made: the animation clock's time.
  std::int64_t elapsed_ms() const;
  // Called on every turn while an animation runs (at most every 16 ms), before painting.
  void set_animation_tick(std::function<void()> tick) { animation_tick_ = std::move(tick); }

  // Timers (used through Timer).
  std::uint64_t add_timer(TimePoint due, Duration interval, bool repeat, std::function<void()> callback);
  void remove_timer(std::uint64_t id);
  bool has_timer(std::uint64_t id) const { return timers_.count(id) != 0; }

 private:
  struct TimerEntry {
    TimePoint due;
    Duration interval;
    bool repeat;
    std::shared_ptr<std::function<void()>> callback;
    std::uint64_t sequence;
  };
  std::optional<Duration> next_timeout() const;

  std::shared_ptr<Clock> clock_;
  TimePoint epoch_;
  EventLoopBackend* backend_ = nullptr;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_pending_ = false;
  std::deque<std::function<void()>> posted_;
  bool closed_ = false;
  bool quit_ = false;
  std::map<std::uint64_t, TimerEntry> timers_;
  std::uint64_t next_timer_ = 1;
  std::uint64_t next_sequence_ = 1;
  std::function<void()> animation_tick_;
  TimePoint last_tick_{};
};

// A timer of the current thread's loop; stops when it is destroyed.
class Timer {
 public:
  enum class Mode { SingleShot, Repeated };
  Timer() = default;
  ~Timer() { stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  void start(Mode mode, Duration interval, std::function<void()> callback);
  void stop();
  // Starts again with the last mode, interval and callback.
  void restart();
  bool running() const;
  Duration interval() const { return interval_; }

  // Runs `callback` once after `delay` on the current loop.
  static void single_shot(Duration delay, std::function<void()> callback);

 private:
  EventLoop* loop_ = nullptr;
  std::uint64_t id_ = 0;
  Mode mode_ = Mode::SingleShot;
  Duration interval_{0};
  std::shared_ptr<std::function<void()>> callback_;
};

}  // namespace qv::toolkit
