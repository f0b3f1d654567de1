#include "toolkit/property.h"

#include <gtest/gtest.h>

#include "toolkit/animation.h"
#include "toolkit/model.h"
#include "toolkit/shared_string.h"

namespace qv::toolkit {
namespace {

TEST(Property, BindingIsEvaluatedOnlyWhenReadAndOnlyOnce) {
  Property<int> a(2);
  Property<int> sum;
  int evaluations = 0;
  sum.set_binding([&] {
    ++evaluations;
    return a.get() + 1;
  });
  EXPECT_EQ(evaluations, 0);
  EXPECT_EQ(sum.get(), 3);
  EXPECT_EQ(sum.get(), 3);
  EXPECT_EQ(evaluations, 1);
  a.set(5);
  a.set(6);
  EXPECT_EQ(evaluations, 1);  // dirty, not yet evaluated
  EXPECT_EQ(sum.get(), 7);
  EXPECT_EQ(evaluations, 2);
  a.set(6);  // same value: nothing is dirty
  EXPECT_EQ(sum.get(), 7);
  EXPECT_EQ(evaluations, 2);
}

TEST(Property, ShortCircuitConditionRecordsItsDependenciesAfresh) {
  Property<bool> use_b(false);
  Property<bool> b(false);
  Property<bool> result;
  int evaluations = 0;
  result.set_binding([&] {
    ++evaluations;
    return use_b.get() && b.get();
  });
  EXPECT_FALSE(result.get());
  b.set(true);  // not read last time: not a dependency
  EXPECT_FALSE(result.get());
  EXPECT_EQ(evaluations, 1);
  use_b.set(true);
  EXPECT_TRUE(result.get());
  EXPECT_EQ(evaluations, 2);
  b.set(false);  // read now: a dependency
  EXPECT_FALSE(result.get());
  EXPECT_EQ(evaluations, 3);
}

TEST(Property, ChainsPropagateDirtiness) {
  Property<int> a(1), b, c;
  b.set_binding([&] { return a.get() * 10; });
  c.set_binding([&] { return b.get() + 1; });
  EXPECT_EQ(c.get(), 11);
  a.set(2);
  EXPECT_EQ(c.get(), 21);
}

TEST(Property, SettingAValueDropsTheBinding) {
  Property<int> a(1), b;
  b.set_binding([&] { return a.get(); });
  EXPECT_EQ(b.get(), 1);
  b.set(9);
  a.set(3);
  EXPECT_EQ(b.get(), 9);
  EXPECT_FALSE(b.has_binding());
}

TEST(Property, TwoWayLinkSharesOneCell) {
  Property<bool> page_choice(true);
  Property<bool> row_checked(false);
  Property<bool> reader;
  reader.set_binding([&] { return row_checked.get(); });
  EXPECT_FALSE(reader.get());
  row_checked.link(page_choice);
  EXPECT_TRUE(row_checked.get());
  EXPECT_TRUE(reader.get());  // readers of the old cell learn of the switch
  row_checked.set(false);
  EXPECT_FALSE(page_choice.get());
  page_choice.set(true);
  EXPECT_TRUE(row_checked.get());
  EXPECT_TRUE(reader.get());
}

TEST(PropertyDeathTest, BindingLoopStopsWithAMessage) {
  auto loop = [] {
    Property<int> a;
    Property<int> b;
    a.set_binding([&] { return b.get() + 1; });
    b.set_binding([&] { return a.get() + 1; });
    (void)a.get();
  };
  EXPECT_DEATH(loop(), "binding loop");
}

TEST(Property, WeakBindingYieldsTheDefaultOnceTheComponentIsGone) {
  struct Holder {
    Property<SharedString> text{SharedString("hello")};
  };
  auto holder = std::make_shared<Holder>();
  Property<SharedString> shown;
  shown.set_binding(weak_binding(holder, [](Holder& h) { return h.text.get(); }));
  EXPECT_EQ(shown.get().view(), "hello");
  holder->text.set("bye");
  holder.reset();  // the source is gone: the binding is dirty and yields the default
  EXPECT_TRUE(shown.get().empty());
}

TEST(ChangeHandler, RunsAfterTheChangeWithTheNewValueOnlyWhenItDiffers) {
  Property<int> a(1);
  std::vector<int> seen;
  ChangeHandler<int> handler([&] { return a.get(); }, [&](const int& v) { seen.push_back(v); });
  a.set(2);
  EXPECT_TRUE(seen.empty());  // not during the change
  flush_change_handlers();
  a.set(3);
  a.set(2);  // changed and changed back: the handler sees no change
  flush_change_handlers();
  a.set(4);
  flush_change_handlers();
  EXPECT_EQ(seen, (std::vector<int>{2, 4}));
}

TEST(Callback, OneHandlerEmptySlotDoesNothing) {
  Callback<int(int)> callback;
  EXPECT_EQ(callback.call(3), 0);
  callback.set_handler([](int v) { return v * 2; });
  EXPECT_EQ(callback.call(3), 6);
}

TEST(CallbackDeathTest, ReplacingTheHandlerWhileItRunsStops) {
  EXPECT_DEATH(
      {
        Callback<void()> callback;
        callback.set_handler([&] { callback.set_handler([] {}); });
        callback.call();
      },
      "replaced while it ran");
}

TEST(Easing, ValuesOfTheCurves) {
  struct Case {
    Easing easing;
    float t = 0, expected = 0;
  };
  const Case cases[] = {
      {Easing::linear(), 0.25f, 0.25f},
      {Easing::linear(), 1.5f, 1.0f},
      {Easing::linear(), -1.0f, 0.0f},
      {Easing::cubic_bezier(0, 0, 1, 1), 0.3f, 0.3f},  // the diagonal is linear
      {Easing::ease_out(), 0.5f, 0.6854f},             // cubic-bezier(0, 0, 0.58, 1)
      {Easing::ease_in_out(), 0.5f, 0.5f},
      {Easing::ease(), 0.25f, 0.4094f},
      {Easing::ease_in(), 0.0f, 0.0f},
      {Easing::ease_in(), 1.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.easing.apply(c.t), c.expected, 2e-3f) << c.t;
}

TEST(AnimatedProperty, MovesToTheNewValueOverTheDurationAndThenHoldsIt) {
  AnimationClock& clock = animation_clock();
  clock.set_time(1000);
  Property<bool> checked(false);
  AnimatedProperty<float> knob_x;
  knob_x.set_animated_binding([&] { return checked.get() ? 23.0f : 4.0f; },
                              [] {
                                return Animation{100, 0, Easing::linear()};
                              });
  EXPECT_FLOAT_EQ(knob_x.get(), 4.0f);  // the first value is not animated
  EXPECT_FALSE(clock.animating());
  checked.set(true);
  EXPECT_FLOAT_EQ(knob_x.get(), 4.0f);
  EXPECT_TRUE(clock.animating());
  clock.set_time(1050);
  EXPECT_FLOAT_EQ(knob_x.get(), 13.5f);
  clock.set_time(1100);
  EXPECT_FLOAT_EQ(knob_x.get(), 23.0f);
  clock.set_time(1200);
  EXPECT_FLOAT_EQ(knob_x.get(), 23.0f);
  EXPECT_FALSE(clock.animating());
}

TEST(AnimatedProperty, ColourAnimationStartsFromTheShownValueWhenRetargeted) {
  AnimationClock& clock = animation_clock();
  clock.set_time(0);
  Property<bool> hovered(false);
  AnimatedProperty<Color> face;
  face.set_animated_binding([&] { return hovered.get() ? Color::rgb(0xFFFFFF) : Color::rgb(0x000000); },
                            [] {
                              return Animation{100, 0, Easing::linear()};
                            });
  EXPECT_EQ(face.get(), Color::rgb(0));
  hovered.set(true);
  (void)face.get();
  clock.set_time(50);
  EXPECT_EQ(face.get().r, 128);
  hovered.set(false);  // back from the grey, not from white
  (void)face.get();
  clock.set_time(100);
  EXPECT_EQ(face.get().r, 64);
  clock.set_time(150);
  EXPECT_EQ(face.get(), Color::rgb(0));
}

TEST(Model, RowCountIsADependency) {
  auto model = std::make_shared<VectorModel<int>>(std::vector<int>{1, 2, 3});
  Property<int> count;
  count.set_binding([&] { return static_cast<int>(model->row_count()); });
  EXPECT_EQ(count.get(), 3);
  model->push_back(4);
  EXPECT_EQ(count.get(), 4);
  model->erase(0, 2);
  EXPECT_EQ(count.get(), 2);
  EXPECT_EQ(model->row_data(0), 3);
  EXPECT_FALSE(model->row_data(5).has_value());
}

}  // namespace
}  // namespace qv::toolkit

#include "toolkit/translation.h"

namespace qv::toolkit {
namespace {

TEST(Translation, ChangingTheIndexEvaluatesTheTextsAgain) {
  const char* texts[] = {"Done", "Gotovo"};
  Property<SharedString> label;
  label.set_binding([&] { return SharedString(texts[current_translation_index().get() == 1 ? 1 : 0]); });
  EXPECT_EQ(label.get().view(), "Done");
  current_translation_index().set(1);
  EXPECT_EQ(label.get().view(), "Gotovo");
  current_translation_index().set(0);
}

}  // namespace
}  // namespace qv::toolkit
