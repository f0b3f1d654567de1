#pragma once
// The animation clock, easing curves and animated float and colour properties.

#include <cstdint>
#include <functional>
#include <memory>

#include "toolkit/color.h"
#include "toolkit/property.h"

namespace qv::toolkit {

struct Easing {
  enum class Kind { Linear, CubicBezier } kind = Kind::Linear;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;

  static constexpr Easing linear() { return {}; }
  static constexpr Easing cubic_bezier(float x1, float y1, float x2, float y2) {
    return {Kind::CubicBezier, x1, y1, x2, y2};
  }
  static constexpr Easing ease() { return cubic_bezier(0.25f, 0.1f, 0.25f, 1.0f); }
  static constexpr Easing ease_in() { return cubic_bezier(0.42f, 0.0f, 1.0f, 1.0f); }
  static constexpr Easing ease_out() { return cubic_bezier(0.0f, 0.0f, 0.58f, 1.0f); }
  static constexpr Easing ease_in_out() { return cubic_bezier(0.42f, 0.0f, 0.58f, 1.0f); }

  // The eased progress for a linear progress t in [0, 1].
  float apply(float t) const;
  friend constexpr bool operator==(const Easing&, const Easing&) = default;
};

struct Animation {
  std::int64_t duration_ms = 0;
  std::int64_t delay_ms = 0;
  Easing easing;
};

// The time that animations sample, in milliseconds. The window's animation tick advances it;
// tests set it. Reading it inside a binding keeps that binding dirty until the clock moves.
class AnimationClock {
 public:
  std::int64_t now() const {
    source_.track();
    return now_;
  }
  std::int64_t now_untracked() const { return now_; }
  // The time an animation starts at: the live time of the loop when one drives the clock (the
  // clock itself moves once per turn and may lag behind after a quiet spell).
  std::int64_t start_time() const { return live_ ? live_() : now_; }
  void set_source(std::function<std::int64_t()> source) { live_ = std::move(source); }
  void set_time(std::int64_t ms) {
    if (ms == now_) return;
    now_ = ms;
    source_.notify();
  }
  // True while a running animation waits for the next tick.
  bool animating() const { return source_.has_observers(); }

 private:
  std::int64_t now_ = 0;
  Source source_;
  std::function<std::int64_t()> live_;
};

// The thread's clock (the UI thread has one).
AnimationClock& animation_clock();

inline float interpolate(float from, float to, float t) { return from + (to - from) * t; }
Color interpolate(Color from, Color to, float t);

// A float or colour property whose bound value, when it changes, is reached over the duration
// and with the easing that the animation's own binding gives at that moment.
template <class T>
class AnimatedProperty {
 public:
  AnimatedProperty() = default;
  explicit AnimatedProperty(T value) : property_(std::move(value)) {}

  T get() const { return property_.get(); }
  T get_untracked() const { return property_.get_untracked(); }
  void set(T value) { property_.set(std::move(value)); }
  void set_binding(std::function<T()> binding) { property_.set_binding(std::move(binding)); }

  void set_animated_binding(std::function<T()> target, std::function<Animation()> animation) {
    struct State {
      bool started = false;
      T from{}, to{}, shown{};
      std::int64_t start = 0;
      Animation animation;
    };
    auto state = std::make_shared<State>();
    property_.set_binding([state, target = std::move(target), animation = std::move(animation)]() -> T {
      T goal = target();
      AnimationClock& clock = animation_clock();
      if (!state->started) {
        state->started = true;
        state->from = state->to = state->shown = goal;
        return goal;
      }
      if (!(goal == state->to)) {
        state->from = state->shown;
        state->to = goal;
        state->start = clock.start_time();
        state->animation = animation ? animation() : Animation{};
      }
      if (state->shown == state->to) return state->shown;
      const Animation& a = state->animation;
      std::int64_t elapsed = clock.now_untracked() - state->start - a.delay_ms;
      float t = a.duration_ms <= 0 ? 1.0f : static_cast<float>(elapsed) / static_cast<float>(a.duration_ms);
      if (t < 1) (void)clock.now();  // stays dirty until the clock moves, only while it runs
      if (t <= 0) {
        state->shown = state->from;
      } else if (t >= 1) {
        state->shown = state->to;
      } else {
        state->shown = interpolate(state->from, state->to, a.easing.apply(t));
      }
      return state->shown;
    });
  }
  Property<T>& property() { return property_; }

 private:
  Property<T> property_;
};

}  // namespace qv::toolkit
