/*
 * Turns linear progress into eased progress by numerically inverting a cubic Bezier curve, mixes
 * colours by channel, and holds each thread's animation clock.
 */
#include "toolkit/animation.h"

#include <cmath>

namespace qv::toolkit {

float Easing::apply(float t) const {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (kind == Kind::Linear) return t;
  // Solve x(s) = t for the curve parameter s, then answer y(s).
  auto bezier = [](float p1, float p2, float s) {
    // The curve's end points are fixed at 0 and 1, so only the two control values are passed.
    float u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
  };
  auto slope = [](float p1, float p2, float s) {
    float u = 1 - s;
    return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
  };
  // For ease_in_out at t = 0.5, x(0.5) is already 0.5, so the first pass returns y(0.5) = 0.5.
  float s = t;
  for (int i = 0; i < 8; ++i) {
    float error = bezier(x1, x2, s) - t;
    if (std::fabs(error) < 1e-6f) return bezier(y1, y2, s);
    float d = slope(x1, x2, s);
    if (std::fabs(d) < 1e-6f) break;
    s -= error / d;
  }
  // Newton did not settle (flat spots): bisection always does.
  float lo = 0, hi = 1;
  s = t;
  for (int i = 0; i < 40; ++i) {
    float x = bezier(x1, x2, s);
    if (std::fabs(x - t) < 1e-7f) break;
    if (x < t)
      lo = s;
    else
      hi = s;
    s = (lo + hi) / 2;
  }
  return bezier(y1, y2, s);
}

AnimationClock& animation_clock() {
  thread_local AnimationClock clock;
  return clock;
}

Color interpolate(Color from, Color to, float t) {
  auto mix = [t](std::uint8_t a, std::uint8_t b) {
    // Curves may overshoot, hence the clamp: 0 to 255 at t = 1.1 gives 280.5, stored as 255.
    float v = a + (static_cast<float>(b) - a) * t;
    return static_cast<std::uint8_t>(std::lround(v < 0 ? 0 : v > 255 ? 255 : v));
  };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)};
}

}  // namespace qv::toolkit
