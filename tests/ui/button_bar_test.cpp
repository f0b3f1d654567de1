#include "ui/button_bar.h"

#include <gtest/gtest.h>
#include <optional>

#include "tests/ui/setup_window_fixture.h"

namespace qv::ui {
namespace {

using testing::SetupWindowTest;
using toolkit::Color;

TEST(ButtonColours, EachLookStateAndAppearance) {
  Theme theme;
  auto palette = std::make_shared<StylePalette>();
  theme.attach(palette);
  struct Case {
    bool dark;
    ButtonState state;
    ButtonColors colors;
  };
  const Color accent = Color::rgb(0x3D59FF), error = Color::rgb(0xD92D20);
  const Color dark_accent = Color::rgb(0x6B85FF);
  const Color text = Color::rgb(0x1D1D1F), secondary = Color::argb(0x993C3C43);
  const Color clear = colors::transparent, white = colors::white;
  const Case cases[] = {
      // neutral
      {false, {false, false, false, false}, {Color::argb(0x0F000000), clear, text, secondary}},
      {false,
       {false, false, true, false},
       {with_alpha(accent, 0.13f), with_alpha(accent, 0.35f), accent, accent}},
      {false,
       {false, false, true, true},
       {with_alpha(accent, 0.24f), with_alpha(accent, 0.35f), accent, accent}},
      {true,
       {false, false, false, false},
       {Color::argb(0x1FFFFFFF), clear, Color::rgb(0xF5F5F7), Color::argb(0x99EBEBF5)}},
      {true,
       {false, false, true, false},
       {with_alpha(dark_accent, 0.13f), with_alpha(dark_accent, 0.35f), dark_accent, dark_accent}},
      // destructive, not primary
      {false, {false, true, false, false}, {Color::argb(0x0F000000), clear, error, secondary}},
      {false, {false, true, true, false}, {with_alpha(error, 0.13f), with_alpha(error, 0.35f), error, error}},
      // primary
      {false, {true, false, false, false}, {accent, clear, white, white}},
      {false, {true, false, true, false}, {darkened(accent, 0.07f), with_alpha(accent, 0.35f), white, white}},
      {false, {true, false, true, true}, {darkened(accent, 0.15f), with_alpha(accent, 0.35f), white, white}},
      // primary and destructive
      {false, {true, true, false, false}, {error, clear, white, white}},
      {true,
       {true, true, true, true},
       {darkened(Color::rgb(0xFF6961), 0.15f), with_alpha(Color::rgb(0xFF6961), 0.35f), white, white}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.dark << c.state.primary << c.state.destructive << c.state.hovered << c.state.pressed);
    palette->color_scheme.set(c.dark ? StylePalette::Dark : StylePalette::Light);
    EXPECT_EQ(button_colors(theme, c.state), c.colors);
  }
}

TEST(ButtonColours, AlphaAndDarkening) {
  EXPECT_EQ(with_alpha(Color::rgb(0x3D59FF), 0.13f), (Color{0x3D, 0x59, 0xFF, 33}));
  EXPECT_EQ(with_alpha(Color::rgb(0x3D59FF), 2.0f).a, 255);
  EXPECT_EQ(with_alpha(Color::rgb(0x3D59FF), -1.0f).a, 0);
  // Value 255 / 1.15 = 221.7: the brightest channel goes to 222, the others in proportion.
  EXPECT_EQ(darkened(Color::rgb(0x3D59FF), 0.15f), (Color{53, 77, 222, 255}));
  EXPECT_EQ(darkened(Color::argb(0x80FF0000), 0).a, 0x80);
}

TEST_F(SetupWindowTest, ButtonsAreAccessibleWithTheirEnabledState) {
  w->startup_problem.set(1);
  settle();
  std::vector<std::pair<std::string, std::string>> found;
  for (const auto& e : adapter->window().accessible_elements())
    if (e.role == toolkit::AccessibleRole::Button && e.rect.y > 32) found.push_back({*e.label, *e.enabled});
  EXPECT_EQ(found,
            (std::vector<std::pair<std::string, std::string>>{{"Cancel", "true"}, {"Install", "false"}}));
}

TEST_F(SetupWindowTest, ButtonsAreContentPlus28WideAndDimmedWhenDisabled) {
  auto& cancel = w->button(BarButton::LeadingCancel);
  const float label = cancel->row.get().at(1).size;
  EXPECT_GT(label, 20);
  EXPECT_FLOAT_EQ(cancel->layout_constraints(toolkit::Orientation::Horizontal).min, label + 28);
  EXPECT_EQ(cancel->layout_constraints(toolkit::Orientation::Vertical).min, 32);
  EXPECT_EQ(cancel->layer.opacity.get(), 1.0f);
  EXPECT_FLOAT_EQ(cancel->item_geometry(4).x, 14);
  w->page.set(5);
  settle();
  auto& back = w->button(BarButton::Back);  // with its icon: 13 + 7 + label + 28
  const float back_label = back->row.get().at(1).size;
  EXPECT_FLOAT_EQ(back->layout_constraints(toolkit::Orientation::Horizontal).min, 13 + 7 + back_label + 28);
  EXPECT_FLOAT_EQ(back->row.get().at(0).position, 14);
  w->page.set(1);
  settle();
  EXPECT_FLOAT_EQ(w->button(BarButton::TrailingCancel)->layer.opacity.get(), 0.45f);
}

TEST_F(SetupWindowTest, TabShowsTheFocusRingAndSpaceClicks) {
  int finishes = 0;
  w->finish.set_handler([&] { ++finishes; });
  auto& cancel = w->button(BarButton::LeadingCancel);
  EXPECT_TRUE(cancel->focus.clip.clip.get());  // ring hidden
  // The focus starts on Install; Tab goes round: the start page's appearance chooser and
  // "License Agreement…", the language box, Options…, Cancel.
  adapter->key(toolkit::key::Tab);
  adapter->key(toolkit::key::Tab);
  adapter->key(toolkit::key::Tab);
  adapter->key(toolkit::key::Tab);
  adapter->key(toolkit::key::Tab);
  settle();
  EXPECT_TRUE(cancel->focus.area.has_focus.get());
  EXPECT_FALSE(cancel->focus.clip.clip.get());
  EXPECT_EQ(cancel->item_geometry(8).height, 38);
  EXPECT_EQ(cancel->focus.ring.border_radius.get(), 19);
  adapter->key(toolkit::key::Space);
  EXPECT_EQ(finishes, 1);
  EXPECT_FALSE(adapter->key("x"));
}

// A page that appears gives the focus to its default button, so Enter works at once; Escape
// asks the window to close, as the caption's Close does, on every page but the progress page,
// and never presses a page's button (Done would start the app).
TEST_F(SetupWindowTest, DefaultButtonsAndEscapeOnEveryPage) {
  int finishes = 0, starts = 0, close_requests = 0;
  w->finish.set_handler([&] { ++finishes; });
  w->start_job.set_handler([&] { ++starts; });
  w->request_close.set_handler([&] { ++close_requests; });
  struct Case {
    int page;
    int startup_problem;
    std::optional<BarButton> focused;  // none: no bar button has the focus
    int close_requests_on_escape;
  };
  const Case cases[] = {
      {0, 0, BarButton::Primary, 1}, {4, 0, BarButton::Primary, 1}, {5, 0, std::nullopt, 1},
      {1, 0, std::nullopt, 0},       {2, 0, BarButton::Close, 1},   {3, 0, BarButton::Close, 1},
      {0, 1, std::nullopt, 1},  // Install is disabled: nothing takes the focus
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    w->startup_problem.set(c.startup_problem);
    w->page.set(c.page == 0 ? 1 : 0);  // from another page, so that this one appears
    settle();
    adapter->window().clear_focus();
    w->page.set(c.page);
    settle();
    for (std::size_t k = 0; k < BAR_BUTTON_COUNT; ++k) {
      const auto which = static_cast<BarButton>(k);
      if (auto& b = w->button(which)) {
        EXPECT_EQ(b->focus.area.has_focus.get(), c.focused == which) << bar_button_name(which);
      }
    }
    finishes = close_requests = 0;
    EXPECT_TRUE(adapter->key(toolkit::key::Escape));  // taken, also where it does nothing
    settle();
    EXPECT_EQ(close_requests, c.close_requests_on_escape);
    EXPECT_EQ(finishes, 0);
  }
  // Enter on the done page's Done, and on the start page's Install.
  w->startup_problem.set(0);
  w->page.set(2);
  settle();
  finishes = 0;
  EXPECT_TRUE(adapter->key(toolkit::key::Return));
  EXPECT_EQ(finishes, 1);
  w->page.set(0);
  settle();
  EXPECT_TRUE(adapter->key(toolkit::key::Return));
  EXPECT_EQ(starts, 1);
}

// The service answers after the page has appeared: the primary button takes the focus as it
// comes on, Install and Remove alike, unless the user has moved the focus meanwhile.
TEST_F(SetupWindowTest, APrimaryButtonComingOnLaterTakesTheFocus) {
  int starts = 0;
  w->start_job.set_handler([&] { ++starts; });
  for (const bool removal : {false, true}) {
    for (const bool user_moved : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << (removal ? "removal" : "install") << (user_moved ? ", moved" : ""));
      w->page.set(1);
      w->uninstalling.set(removal);
      w->checking_machine.set(true);
      settle();
      adapter->window().clear_focus();
      w->page.set(0);
      settle();
      auto& primary = w->button(BarButton::Primary);
      ASSERT_TRUE(primary);
      EXPECT_FALSE(primary->focus.area.has_focus.get());
      if (user_moved) adapter->key(toolkit::key::Tab);
      const toolkit::ItemWeak before = adapter->window().focus_item();
      w->checking_machine.set(false);
      settle();
      if (user_moved) {
        EXPECT_TRUE(adapter->window().focus_item() == before);
        continue;
      }
      EXPECT_TRUE(primary->focus.area.has_focus.get());
      starts = 0;
      EXPECT_TRUE(adapter->key(toolkit::key::Return));
      EXPECT_EQ(starts, 1);
    }
  }
}

// The placement shows the page before the loop first turns, and a late answer may still come
// before that turn: no watch sees the button go off and on again, yet it takes the focus.
TEST_F(SetupWindowTest, AnAnswerBeforeTheLoopsFirstTurnGivesTheFocusAsWell) {
  w->page.set(1);
  settle();
  adapter->window().clear_focus();
  w->checking_machine.set(true);
  w->page.set(0);
  (void)w->ensure_dynamic_children();
  auto& primary = w->button(BarButton::Primary);
  ASSERT_TRUE(primary);
  EXPECT_FALSE(primary->enabled.get());
  EXPECT_FALSE(primary->focus.area.has_focus.get());
  w->checking_machine.set(false);
  settle();
  EXPECT_TRUE(primary->focus.area.has_focus.get());
}

TEST_F(SetupWindowTest, FaceColoursMoveOver120Ms) {
  auto& cancel = w->button(BarButton::LeadingCancel);
  auto r = rect_of(cancel, 1);
  const Color rest = cancel->face.background.get();
  adapter->move_pointer(r.x + 10, r.y + 10);
  settle();
  advance(60);
  const Color half = cancel->face.background.get();
  EXPECT_NE(half, rest);
  advance(70);
  EXPECT_EQ(cancel->face.background.get(), with_alpha(Color::rgb(0x3D59FF), 0.13f));
  EXPECT_EQ(cancel->label.color.get(), Color::rgb(0x3D59FF));  // at once
}

}  // namespace
}  // namespace qv::ui
