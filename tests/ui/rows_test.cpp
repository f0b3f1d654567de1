#include "ui/rows.h"

#include <gtest/gtest.h>

#include "toolkit/event_loop.h"
#include "toolkit/headless_window.h"
#include "tools/snapshot/sample_window.h"
#include "ui/icons.h"

namespace qv::ui {
namespace {

using toolkit::Color;

class RowsTest : public ::testing::Test {
 protected:
  std::shared_ptr<toolkit::ManualClock> clock = std::make_shared<toolkit::ManualClock>();
  toolkit::EventLoop loop{clock};
  std::shared_ptr<toolkit::WindowGlobals> globals = std::make_shared<toolkit::WindowGlobals>();
  std::shared_ptr<toolkit::Component> parent = toolkit::demo::SampleWindow::create(globals);
  std::shared_ptr<Theme> theme = globals->global<Theme>();
  std::shared_ptr<StylePalette> palette = globals->global<StylePalette>();
  toolkit::ItemRect rect{0, 0, 400, 0};

  void SetUp() override {
    theme->attach(palette);
    palette->color_scheme.set(StylePalette::Light);
  }
  void settle() {
    loop.process_due();
    toolkit::flush_change_handlers();
  }
};

TEST_F(RowsTest, NoticeLooksBySeverityInBothSchemes) {
  struct Case {
    int severity;
    bool dark;
    const toolkit::Image* icon;
    Color icon_color, text_color;
  };
  const Case cases[] = {
      {2, false, &icons::error_mark(), Color::rgb(0xD92D20), Color::rgb(0xD92D20)},
      {2, true, &icons::error_mark(), Color::rgb(0xFF6961), Color::rgb(0xFF6961)},
      {1, false, &icons::warning_mark(), Color::rgb(0xE07800), Color::rgb(0x1D1D1F)},
      {1, true, &icons::warning_mark(), Color::rgb(0xFFA83D), Color::rgb(0xF5F5F7)},
      {0, false, &icons::info_mark(), Color::argb(0x993C3C43), Color::rgb(0x1D1D1F)},
      {3, true, &icons::info_mark(), Color::argb(0x99EBEBF5), Color::rgb(0xF5F5F7)},
      {-1, false, &icons::info_mark(), Color::argb(0x993C3C43), Color::rgb(0x1D1D1F)},
  };
  auto row = NoticeRow::create(parent, 0);
  row->placement = [this] { return rect; };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.severity << " " << c.dark);
    palette->color_scheme.set(c.dark ? StylePalette::Dark : StylePalette::Light);
    row->severity.set(c.severity);
    EXPECT_EQ(row->icon.source.get(), *c.icon);
    EXPECT_EQ(row->icon.colorize.get(), c.icon_color);
    EXPECT_EQ(row->body.text.color.get(), c.text_color);
  }
}

TEST_F(RowsTest, NoticeHeightIsItsWrappedTextButNeverBelow13) {
  auto row = NoticeRow::create(parent, 0);
  row->placement = [this] { return rect; };
  EXPECT_GE(row->layout_constraints(toolkit::Orientation::Vertical).min, 13);
  row->text.set("One line.");
  const float one = row->layout_constraints(toolkit::Orientation::Vertical).min;
  EXPECT_GT(one, 13);
  row->text.set(
      "A notice long enough to wrap onto more than one line at a narrow width, and then some more.");
  rect.width = 160;
  row->placement = [this] { return rect; };
  row->body.width.set_binding([this] { return rect.width - 24; });
  const float wrapped = row->layout_constraints(toolkit::Orientation::Vertical).min;
  EXPECT_GT(wrapped, 2 * one);
  rect.height = wrapped;
  EXPECT_EQ(row->item_geometry(3), (toolkit::ItemRect{1.5f, 0, 13, 13}));  // the icon stays at the top
  EXPECT_EQ(row->item_geometry(2).x, 24);
}

class CheckRowTest : public RowsTest {
 protected:
  void SetUp() override {
    RowsTest::SetUp();
    row = CheckRow::create(parent, 0);
    row->label.set("Start with Windows");
    // The parent column gives the row its height; here a property stands in for it.
    row->placement = [this] { return toolkit::ItemRect{0, 0, 400, row_height.get()}; };
    adapter.set_component(row);
    adapter.render_frame();
  }
  void click() {
    auto r = adapter.window().item_rect({row, 12});
    adapter.click(r->x + 5, r->y + 5);
    settle();
  }
  std::shared_ptr<CheckRow> row;
  toolkit::Property<float> row_height{40.0f};
  toolkit::HeadlessWindowAdapter adapter{400, 100};
};

TEST_F(CheckRowTest, ClickSpaceAndTheActionToggleWhileEnabled) {
  click();
  EXPECT_TRUE(row->checked.get());
  EXPECT_FALSE(row->focus.area.has_focus.get());  // a click shows no ring
  row->accessibility_action(0, toolkit::AccessibilityAction::Default);
  EXPECT_FALSE(row->checked.get());
  adapter.key(toolkit::key::Tab);
  EXPECT_TRUE(row->focus.area.has_focus.get());
  adapter.key(toolkit::key::Return);
  EXPECT_TRUE(row->checked.get());
  EXPECT_FALSE(adapter.key("a"));
  std::string text;
  ASSERT_TRUE(row->accessible_text(0, toolkit::AccessibleTextKind::Checked, text));
  EXPECT_EQ(text, "true");
}

TEST_F(CheckRowTest, ADisabledRowIsDimmedAndIgnoresEverything) {
  row->enabled.set(false);
  adapter.render_frame();
  click();
  row->accessibility_action(0, toolkit::AccessibilityAction::Default);
  row->focus.clicked.call();
  EXPECT_FALSE(row->checked.get());
  EXPECT_FLOAT_EQ(row->layer.opacity.get(), 0.45f);
  EXPECT_FALSE(adapter.key(toolkit::key::Tab) && row->focus.area.has_focus.get());
  std::string text;
  ASSERT_TRUE(row->accessible_text(0, toolkit::AccessibleTextKind::Enabled, text));
  EXPECT_EQ(text, "false");
}

TEST_F(CheckRowTest, ANoteMakesTheRowTallerByTwoAndItsHeight) {
  const float bare = row->layout_constraints(toolkit::Orientation::Vertical).min;
  EXPECT_GE(bare, 20);
  row->note.set("Its folder goes in the system PATH.");
  row->ensure_dynamic_children();
  ASSERT_NE(row->note_child.instance(), nullptr);
  const float note = row->note_child.instance()->note.vertical.get().preferred;
  EXPECT_FLOAT_EQ(row->layout_constraints(toolkit::Orientation::Vertical).min, bare + 2 + note);
  row->note.set("");
  row->ensure_dynamic_children();
  EXPECT_EQ(row->note_child.instance(), nullptr);
  EXPECT_FLOAT_EQ(row->layout_constraints(toolkit::Orientation::Vertical).min, bare);
}

TEST_F(CheckRowTest, TheSwitchMovesOver150MsAndTheTrackOver120Ms) {
  EXPECT_EQ(row->item_geometry(9).x, 400 - 40);
  EXPECT_EQ(row->item_geometry(13), (toolkit::ItemRect{4, 4, 12, 12}));
  EXPECT_EQ(row->track.border_width.get(), 1.5f);
  row->checked.set(true);
  adapter.render_frame();                       // the frame that starts the animations
  EXPECT_EQ(row->track.border_width.get(), 0);  // at once
  EXPECT_EQ(row->knob.background.get(), colors::white);
  clock->advance(toolkit::Duration{75});
  settle();
  const auto mid = row->item_geometry(13);
  EXPECT_GT(mid.x, 4);
  EXPECT_LT(mid.x, 23);
  clock->advance(toolkit::Duration{80});
  settle();
  EXPECT_EQ(row->item_geometry(13), (toolkit::ItemRect{23, 3, 14, 14}));
  EXPECT_EQ(row->track.background.get(), Color::rgb(0x3D59FF));
  EXPECT_EQ(row->item_geometry(6), (toolkit::ItemRect{-3, -3, 406, row->item_geometry(1).height + 6}));
  EXPECT_EQ(row->focus.ring.border_radius.get(), 11);
}

}  // namespace
}  // namespace qv::ui
