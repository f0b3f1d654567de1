/*
 * Drives the minimize and close buttons of the setup window with a simulated pointer and stepped
 * time, and checks their colours, clicks, tooltips and accessibility data. The colour functions
 * are tested alone from a table; the other tests use the whole window, in which node 13 is
 * minimize and node 15 is close. TitleBarTest puts handlers on the tooltip callbacks that record
 * what is shown and count what is hidden. Tooltip tests follow a fixed order: move the pointer,
 * settle, advance the time in milliseconds, then look at the records.
 */
#include "ui/title_bar.h"

#include <gtest/gtest.h>

#include "tests/ui/setup_window_fixture.h"

namespace qv::ui {
namespace {

using testing::SetupWindowTest;
using toolkit::Color;

TEST(CaptionButtonColors, EachStateAndAppearance) {
  struct Case {
    bool pressed, hovered, close, dark;
    Color background, glyph;
  };
  // Occurs nowhere else in the table, so getting it back shows that the given text colour was
  // passed through.
  const Color text = Color::rgb(0x123456);
  // The first byte is the opacity. Light appearance lays black over the bar, about 6 % (0x0F) for
  // hover and 16 % (0x29) for pressed; dark lays white, 12 % and 18 %. The close button turns red
  // instead, at 80 % when pressed. Its glyph is white only while hovered, so the last row keeps
  // the text colour on red.
  const Case cases[] = {
      {false, false, false, false, colors::transparent, text},
      {false, true, false, false, Color::argb(0x0F000000), text},
      {true, true, false, false, Color::argb(0x29000000), text},
      {false, true, false, true, Color::argb(0x1FFFFFFF), text},
      {true, true, false, true, Color::argb(0x2EFFFFFF), text},
      {false, false, true, false, colors::transparent, text},
      {false, true, true, false, Color::rgb(0xC42B1C), colors::white},
      {true, true, true, true, Color::argb(0xCCC42B1C), colors::white},
      {true, false, true, false, Color::argb(0xCCC42B1C), text},  // pressed, then dragged off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pressed << c.hovered << c.close << c.dark);
    EXPECT_EQ(CaptionButton::background_for(c.pressed, c.hovered, c.close, c.dark), c.background);
    EXPECT_EQ(CaptionButton::glyph_color_for(c.pressed, c.hovered, c.close, text), c.glyph);
  }
}

class TitleBarTest : public SetupWindowTest {
 protected:
  void SetUp() override {
    // Has to come first, as w is used right after it.
    SetupWindowTest::SetUp();
    w->tooltips()->show_tooltip.set_handler(
        [this](toolkit::SharedString text, float x, float y, float wd, float ht) {
          shown.push_back(text.str());
          last = {x, y, wd, ht};
        });
    w->tooltips()->hide_tooltip.set_handler([this] { ++hidden; });
  }
  void hover(std::uint32_t node) {
    auto r = rect_of(w, node);
    adapter->move_pointer(r.x + r.width / 2, r.y + r.height / 2);
    settle();
  }
  void away() {
    // Well below the title bar, which is 32 high, so neither caption button is hovered.
    adapter->move_pointer(200, 200);
    settle();
  }
  // Grows with each show, so its size counts the tooltips and its last entry is the latest.
  std::vector<std::string> shown;
  toolkit::ItemRect last;
  int hidden = 0;
};

TEST_F(TitleBarTest, HoverPaintsTheCaptionButtons) {
  hover(15);
  EXPECT_EQ(w->title_bar.close.button.background.get(), Color::rgb(0xC42B1C));
  EXPECT_EQ(w->title_bar.close.glyph.colorize.get(), colors::white);
  hover(13);
  // Moving to the neighbour must also clear the button that was left.
  EXPECT_EQ(w->title_bar.close.button.background.get(), colors::transparent);
  EXPECT_EQ(w->title_bar.minimize.button.background.get(), Color::argb(0x0F000000));
  EXPECT_EQ(w->title_bar.minimize.glyph.colorize.get(), Color::rgb(0x1D1D1F));
}

TEST_F(TitleBarTest, ClicksMinimiseAndAskToClose) {
  int minimised = 0, asked = 0;
  w->minimize_window.set_handler([&] { ++minimised; });
  w->request_close.set_handler([&] { ++asked; });
  auto click = [&](std::uint32_t node) {
    auto r = rect_of(w, node);
    adapter->click(r.x + r.width / 2, r.y + r.height / 2);
  };
  click(13);
  click(15);
  EXPECT_EQ(minimised, 1);
  EXPECT_EQ(asked, 1);
  // The default accessibility action has to reach the same handler as a click.
  w->accessibility_action(15, toolkit::AccessibilityAction::Default);
  EXPECT_EQ(asked, 2);
}

TEST_F(TitleBarTest, TooltipAfter500MsThen50MsWithin600MsOfTheLastHide) {
  hover(15);
  advance(499);
  EXPECT_TRUE(shown.empty());
  advance(1);
  ASSERT_EQ(shown, std::vector<std::string>{"Close"});
  // The window is 560 wide and the buttons 46 each, so close starts at 514 and minimize, left of
  // it, at 468.
  EXPECT_EQ(last, (toolkit::ItemRect{560 - 46, 0, 46, 32}));
  EXPECT_TRUE(w->tooltips()->shown.get());
  // The button keeps it alive well past the root's 600 ms watch.
  for (int i = 0; i < 10; ++i) advance(200);
  EXPECT_EQ(hidden, 0);
  // Straight to Minimize: Close's tooltip goes, Minimize's comes 50 ms later.
  hover(13);
  EXPECT_EQ(hidden, 1);
  advance(49);
  EXPECT_EQ(shown.size(), 1u);
  advance(1);
  EXPECT_EQ(shown.back(), "Minimize");
  EXPECT_EQ(last, (toolkit::ItemRect{560 - 92, 0, 46, 32}));
  // Gone for more than 600 ms: the next one waits 500 ms again.
  away();
  EXPECT_EQ(hidden, 2);
  // 700 ms after the hide the short wait no longer applies: 100 ms bring nothing, and 500 in all
  // bring the third tooltip.
  advance(700);
  hover(15);
  advance(100);
  EXPECT_EQ(shown.size(), 2u);
  advance(400);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(TitleBarTest, PressingCancelsUntilThePointerComesBack) {
  hover(13);
  // Still within the first 500 ms, so the click cancels a tooltip that is waiting. The 1000 ms
  // that follow would have been enough to show it.
  advance(200);
  auto r = rect_of(w, 13);
  adapter->click(r.x + r.width / 2, r.y + r.height / 2);
  settle();
  advance(1000);
  EXPECT_TRUE(shown.empty());
  away();
  hover(13);
  advance(500);
  EXPECT_EQ(shown, std::vector<std::string>{"Minimize"});
  // Pressing while shown hides it.
  adapter->window().dispatch_pointer(
      {toolkit::PointerEvent::Kind::Press, r.x + 5, r.y + 5, toolkit::PointerButton::Left});
  // No release has been sent, so the press alone must hide the tooltip.
  settle();
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(w->tooltips()->shown.get());
}

TEST_F(TitleBarTest, TheShownButtonTakesTheTooltipBackFromAnotherRequest) {
  hover(15);
  advance(500);
  ASSERT_EQ(shown.size(), 1u);
  w->tooltips()->publish("Something else", {0, 0, 1, 1});
  // The pointer still rests on close, whose refresh within these 200 ms puts its own text back.
  advance(200);
  EXPECT_EQ(shown.back(), "Close");
  EXPECT_EQ(w->tooltips()->text.get().str(), "Close");
}

TEST_F(TitleBarTest, ADismissEndsEveryWish) {
  hover(15);
  advance(100);
  // A new generation is what dismisses. The wish made on hover belongs to the old one and stays
  // dead even after 1100 ms under the pointer.
  w->tooltips()->generation.set(w->tooltips()->generation.get() + 1);
  advance(1000);
  EXPECT_TRUE(shown.empty());
}

TEST_F(TitleBarTest, TheRootHidesATooltipNobodyRefreshes) {
  auto tips = w->tooltips();
  // Published directly with no button hovered, so nothing renews it and its age simply grows.
  tips->publish("Stray", {1, 2, 3, 4});
  settle();
  advance(300);
  EXPECT_EQ(hidden, 0);  // 300 ms old: still fresh
  advance(300);
  EXPECT_EQ(hidden, 0);  // exactly 600: not more than 600
  advance(300);
  EXPECT_EQ(hidden, 1);
  // The moment of hiding is kept because the next wait, 50 or 500 ms, depends on how long ago it
  // was.
  EXPECT_EQ(tips->hidden_at.get(), toolkit::animation_clock().start_time());
  tips->hide();  // nothing shown: nothing happens
  EXPECT_EQ(hidden, 1);
}

TEST_F(TitleBarTest, CaptionButtonsAreAccessible) {
  std::vector<std::string> buttons;
  for (const auto& e : adapter->window().accessible_elements())
    if (e.role == toolkit::AccessibleRole::Button && e.label && e.rect.y < 32) {
      buttons.push_back(*e.label);
      EXPECT_EQ(e.enabled, "true");
      // Compared for equality, so a further action on the button would fail too.
      EXPECT_EQ(e.actions, toolkit::action_bit(toolkit::AccessibilityAction::Default));
    }
  EXPECT_EQ(buttons, (std::vector<std::string>{"Minimize", "Close"}));
  std::vector<std::string> texts;
  // Asks whether there is a label, not whether it has text, so the language box's empty value is
  // listed as "".
  for (const auto& e : adapter->window().accessible_elements())
    if (e.role == toolkit::AccessibleRole::Text && e.label) texts.push_back(*e.label);
  EXPECT_EQ(texts,
            (std::vector<std::string>{
                "Quolix RamDisk Setup", "Install Quolix RamDisk", "Version 1.3.1",
                // the start page
                "RAM disks are fast drives in memory, for builds, caches and temporary files.",
                "The app and the qramdisk command, in ",
                "The RAM disk driver, and the service that makes the disks, also before anyone signs in",
                "The qramdisk command works in every new console",
                "By installing, you accept the license agreement.", "License Agreement…",
                // the bar: the language box's value (the fixture gives no languages), the buttons
                "", "Options…", "Cancel", "Install"}));
}

}  // namespace
}  // namespace qv::ui
