#include "toolkit/event_loop.h"

#include <gtest/gtest.h>
#include <thread>

#include "toolkit/item_tree.h"

namespace qv::toolkit {
namespace {

using namespace std::chrono_literals;

TEST(EventLoop, TimersAndPostedClosuresRunInOrderOnAFakeClock) {
  auto clock = std::make_shared<ManualClock>();
  EventLoop loop(clock);
  std::vector<std::string> log;
  Timer once, repeating, later;
  once.start(Timer::Mode::SingleShot, 100ms, [&] { log.push_back("once"); });
  repeating.start(Timer::Mode::Repeated, 40ms, [&] { log.push_back("tick"); });
  later.start(Timer::Mode::SingleShot, 500ms, [&] { log.push_back("later"); });
  ASSERT_TRUE(loop.post([&] { log.push_back("posted 1"); }));
  ASSERT_TRUE(loop.post([&] { log.push_back("posted 2"); }));
  EXPECT_EQ(loop.process_due(), 40ms);
  EXPECT_EQ(log, (std::vector<std::string>{"posted 1", "posted 2"}));
  log.clear();
  clock->advance(40ms);
  loop.process_due();
  clock->advance(40ms);
  loop.process_due();
  clock->advance(20ms);  // 100: once is due, the tick at 120 is not
  loop.process_due();
  EXPECT_EQ(log, (std::vector<std::string>{"tick", "tick", "once"}));
  EXPECT_FALSE(once.running());
  EXPECT_TRUE(repeating.running());
  later.stop();
  repeating.stop();
  clock->advance(1000ms);
  log.clear();
  EXPECT_EQ(loop.process_due(), std::nullopt);
  EXPECT_TRUE(log.empty());
}

TEST(EventLoop, TimerRestartedByItsOwnCallbackAndStoppedByDestruction) {
  auto clock = std::make_shared<ManualClock>();
  EventLoop loop(clock);
  int fired = 0;
  Timer timer;
  timer.start(Timer::Mode::SingleShot, 10ms, [&] {
    if (++fired < 3) timer.restart();
  });
  for (int i = 0; i < 5; ++i) {
    clock->advance(10ms);
    loop.process_due();
  }
  EXPECT_EQ(fired, 3);
  {
    Timer gone;
    gone.start(Timer::Mode::Repeated, 5ms, [&] { ++fired; });
  }
  clock->advance(50ms);
  loop.process_due();
  EXPECT_EQ(fired, 3);
}

TEST(EventLoop, PostingWithoutALoopIsAnError) {
  auto status = EventLoop::post_to_main([] {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "no event loop is running");
  EventLoop loop;
  EXPECT_TRUE(EventLoop::post_to_main([] {}));
  loop.quit();
  EXPECT_FALSE(loop.post([] {}));
}

TEST(EventLoop, ClosuresFromOtherThreadsArriveInOrderAndWakeTheLoop) {
  EventLoop loop;
  std::vector<int> seen;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(EventLoop::post_to_main([&seen, i] { seen.push_back(i); }));
    ASSERT_TRUE(EventLoop::post_to_main([&loop] { loop.quit(); }));
  });
  loop.run();
  worker.join();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(EventLoop, WeakHandleResolvesOnlyOnItsThreadAndOnlyWhileAlive) {
  struct Thing {
    int value = 7;
  };
  auto thing = std::make_shared<Thing>();
  ThreadBoundWeak<Thing> handle(thing);
  std::shared_ptr<Thing> elsewhere = std::make_shared<Thing>();
  std::thread([&] { elsewhere = handle.upgrade(); }).join();
  EXPECT_EQ(elsewhere, nullptr);
  ASSERT_NE(handle.upgrade(), nullptr);
  EXPECT_EQ(handle.upgrade()->value, 7);
  thing.reset();
  EXPECT_EQ(handle.upgrade(), nullptr);
}

}  // namespace
}  // namespace qv::toolkit

#include "toolkit/animation.h"

namespace qv::toolkit {
namespace {

TEST(EventLoop, DrivesTheAnimationClockAndTicksWhileAnimating) {
  auto clock = std::make_shared<ManualClock>();
  EventLoop loop(clock);
  int ticks = 0;
  loop.set_animation_tick([&] { ++ticks; });
  Property<bool> on(false);
  AnimatedProperty<float> x;
  x.set_animated_binding([&] { return on.get() ? 100.0f : 0.0f; },
                         [] {
                           return Animation{200, 0, Easing::linear()};
                         });
  EXPECT_EQ(x.get(), 0);
  clock->advance(std::chrono::seconds(5));  // a quiet spell: the clock lags until the next turn
  on.set(true);
  EXPECT_EQ(x.get(), 0);                        // starts now, not five seconds ago
  EXPECT_EQ(loop.process_due(), Duration{16});  // animating: the next frame is due soon
  clock->advance(Duration{100});
  loop.process_due();
  EXPECT_NEAR(x.get(), 50, 0.5f);
  clock->advance(Duration{100});
  loop.process_due();
  EXPECT_EQ(x.get(), 100);
  EXPECT_GE(ticks, 2);
  clock->advance(Duration{16});
  loop.process_due();
  EXPECT_EQ(loop.process_due(), std::nullopt);  // done: nothing to wake up for
}

}  // namespace
}  // namespace qv::toolkit

#include "toolkit/bound_timer.h"

namespace qv::toolkit {
namespace {

TEST(BoundTimer, FollowsItsConditionAndIntervalKeepingThePhaseWhenUnchanged) {
  auto clock = std::make_shared<ManualClock>();
  EventLoop loop(clock);
  Property<bool> hovered(false);
  Property<int> delay(500);
  int ticks = 0;
  BoundTimer timer;
  timer.running.set_binding([&] { return hovered.get(); });
  timer.interval_ms.set_binding([&] { return delay.get(); });
  timer.triggered.set_handler([&] { ++ticks; });
  timer.activate();
  EXPECT_FALSE(timer.active());
  hovered.set(true);
  loop.process_due();
  EXPECT_TRUE(timer.active());
  clock->advance(Duration{300});
  loop.process_due();
  delay.set(500);  // unchanged: the phase stays
  loop.process_due();
  clock->advance(Duration{200});
  loop.process_due();
  EXPECT_EQ(ticks, 1);
  clock->advance(Duration{300});
  delay.set(50);  // changed: starts anew with 50 from now
  loop.process_due();
  clock->advance(Duration{49});
  loop.process_due();
  EXPECT_EQ(ticks, 1);
  clock->advance(Duration{1});
  loop.process_due();
  EXPECT_EQ(ticks, 2);
  // A tick that ends its own condition stops the timer.
  timer.triggered.set_handler([&] {
    ++ticks;
    hovered.set(false);
  });
  clock->advance(Duration{50});
  loop.process_due();
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(timer.active());
  clock->advance(Duration{500});
  loop.process_due();
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace qv::toolkit
