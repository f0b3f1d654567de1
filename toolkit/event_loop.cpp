/*
 * Runs posted closures, timers and an animation tick on one thread, in turns. post and
 * post_to_main take a mutex and may be called from other threads; the timer map has no lock and
 * belongs to the loop's own thread. run() calls process_due for a turn and sleeps for the time it
 * answers, unless more work has come in. A Timer is a handle that finds its loop through the
 * current thread and keeps the id of an entry in that loop's map.
 */
#include "toolkit/event_loop.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "toolkit/animation.h"
#include "toolkit/property.h"

namespace qv::toolkit {

namespace {
thread_local EventLoop* this_thread_loop = nullptr;
std::mutex main_mutex;
EventLoop* main_loop = nullptr;
constexpr Duration FRAME{16};
}  // namespace

EventLoop::EventLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)), epoch_(clock_->now()) {
  this_thread_loop = this;
  // The source captures this loop, so the destructor has to take it away again.
  animation_clock().set_source([this] { return elapsed_ms(); });
  animation_clock().set_time(elapsed_ms());
  std::lock_guard lock(main_mutex);
  // The first loop stays the main one until it is destroyed; later loops do not replace it.
  if (!main_loop) main_loop = this;
}

EventLoop::~EventLoop() {
  {
    std::lock_guard lock(main_mutex);
    if (main_loop == this) main_loop = nullptr;
  }
  // If a newer loop was made on this thread, the animation clock already reads from that one and
  // is left alone.
  if (this_thread_loop == this) {
    this_thread_loop = nullptr;
    animation_clock().set_source(nullptr);
  }
}

EventLoop* EventLoop::current() { return this_thread_loop; }

Status EventLoop::post_to_main(std::function<void()> closure) {
  // Held through the post: the destructor needs the same mutex to unregister the loop, so the loop
  // cannot go away in between.
  std::lock_guard lock(main_mutex);
  if (!main_loop) return fail("no event loop is running");
  return main_loop->post(std::move(closure));
}

Status EventLoop::post(std::function<void()> closure) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return fail("no event loop is running");
    posted_.push_back(std::move(closure));
    // Remembers a wake-up that comes before the loop has gone to sleep; the notification alone
    // would be lost.
    wake_pending_ = true;
  }
  if (backend_)
    backend_->wake();
  else
    woken_.notify_one();
  return {};
}

std::int64_t EventLoop::elapsed_ms() const {
  return std::chrono::duration_cast<Duration>(clock_->now() - epoch_).count();
}

std::uint64_t EventLoop::add_timer(TimePoint due, Duration interval, bool repeat,
                                   std::function<void()> callback) {
  // Ids begin at 1, which lets Timer use 0 for no timer.
  std::uint64_t id = next_timer_++;
  timers_[id] = {due, interval, repeat, std::make_shared<std::function<void()>>(std::move(callback)),
                 next_sequence_++};
  return id;
}

void EventLoop::remove_timer(std::uint64_t id) { timers_.erase(id); }

std::optional<Duration> EventLoop::next_timeout() const {
  std::optional<Duration> timeout;
  const TimePoint now = clock_->now();
  for (const auto& [id, t] : timers_) {
    // Rounded up: with 0.4 ms left, rounding down would give 0 and run() would spin until the
    // timer is due.
    Duration left = t.due <= now ? Duration{0} : std::chrono::ceil<Duration>(t.due - now);
    if (!timeout || left < *timeout) timeout = left;
  }
  if (animation_clock().animating()) timeout = timeout ? std::min(*timeout, FRAME) : FRAME;
  return timeout;
}

std::optional<Duration> EventLoop::process_due() {
  // Posted closures, in order; those posted while these run wait for the next turn.
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // The closures run without the lock, so they may post again without a deadlock.
    batch.swap(posted_);
    wake_pending_ = false;
  }
  for (auto& closure : batch) {
    if (closure) closure();
    flush_change_handlers();
  }

  // Due timers, earliest first; a timer started by a callback waits for the next turn.
  const TimePoint now = clock_->now();
  // Copies, because callbacks may start and stop timers and so change the map.
  std::vector<std::pair<std::uint64_t, TimerEntry>> due;
  for (const auto& [id, t] : timers_)
    if (t.due <= now) due.emplace_back(id, t);
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a.second.due != b.second.due ? a.second.due < b.second.due : a.second.sequence < b.second.sequence;
  });
  for (auto& [id, t] : due) {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second.sequence != t.sequence) continue;  // stopped or restarted meanwhile
    if (t.repeat) {
      // Rescheduled before the callback runs, so that the callback can stop or restart its own
      // timer. Counting from the due time keeps lateness from adding up: due at 100 with interval
      // 10 and run at 103, the next is 110; run at 125, it is 135.
      TimePoint next = t.due + t.interval;
      if (next <= now) next = now + t.interval;  // fell behind: no burst of ticks
      it->second.due = next;
      it->second.sequence = next_sequence_++;
    } else {
      timers_.erase(it);
    }
    auto callback = t.callback;
    (*callback)();
    flush_change_handlers();
  }

  // The animation clock follows the loop's clock.
  AnimationClock& clock = animation_clock();
  clock.set_time(elapsed_ms());
  if (clock.animating() && animation_tick_ && clock_->now() - last_tick_ >= FRAME) {
    last_tick_ = clock_->now();
    animation_tick_();
  }
  flush_change_handlers();
  return next_timeout();
}

void EventLoop::run() {
  quit_ = false;
  {
    std::lock_guard lock(mutex_);
    closed_ = false;
  }
  while (!quit_) {
    std::optional<Duration> timeout = process_due();
    if (quit_) break;
    {
      std::lock_guard lock(mutex_);
      // A callback or another thread may have posted during the turn, so the loop goes round again
      // without sleeping.
      if (!posted_.empty()) continue;
    }
    if (timeout && timeout->count() == 0) continue;
    if (backend_) {
      backend_->wait(timeout);
    } else {
      std::unique_lock lock(mutex_);
      if (timeout)
        woken_.wait_for(lock, *timeout, [this] { return wake_pending_; });
      else
        woken_.wait(lock, [this] { return wake_pending_; });
    }
  }
}

void EventLoop::quit() {
  quit_ = true;
  {
    std::lock_guard lock(mutex_);
    // From here on post() fails; closures already queued stay there until another turn is run.
    closed_ = true;
    wake_pending_ = true;
  }
  if (backend_)
    backend_->wake();
  else
    woken_.notify_one();
}

void Timer::start(Mode mode, Duration interval, std::function<void()> callback) {
  stop();
  loop_ = EventLoop::current();
  mode_ = mode;
  interval_ = interval;
  callback_ = std::make_shared<std::function<void()>>(std::move(callback));
  if (!loop_) return;
  // The loop's entry holds its own share of the callback, which therefore survives a restart or
  // the end of the Timer while it runs.
  auto cb = callback_;
  id_ = loop_->add_timer(loop_->now() + interval, interval, mode == Mode::Repeated, [cb] { (*cb)(); });
}

void Timer::stop() {
  // A loop that was destroyed is no longer the current one, so its stale pointer is compared but
  // not followed.
  if (loop_ && id_ && EventLoop::current() == loop_) loop_->remove_timer(id_);
  id_ = 0;
}

void Timer::restart() {
  if (!callback_) return;
  auto cb = callback_;
  start(mode_, interval_, [cb] { (*cb)(); });
}

bool Timer::running() const { return loop_ && id_ && EventLoop::current() == loop_ && loop_->has_timer(id_); }

// Gives back no handle, so the call cannot be cancelled; on a thread without a loop the callback
// is dropped.
void Timer::single_shot(Duration delay, std::function<void()> callback) {
  if (EventLoop* loop = EventLoop::current())
    loop->add_timer(loop->now() + delay, delay, false, std::move(callback));
}

}  // namespace qv::toolkit
