// The options page and the pages of a job: progress, done and failure; and the choosers' keys.

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>

#include "common/languages.h"
#include "setup/window/window_rules.h"
#include "tests/ui/setup_window_fixture.h"
#include "toolkit/animation.h"
#include "toolkit/input_event.h"
#include "toolkit/translation.h"
#include "ui/finish_page.h"
#include "ui/options_page.h"
#include "ui/progress_page.h"
#include "ui/start_page.h"
#include "ui/text_table.h"

namespace qv::ui::testing {
namespace {

using toolkit::AccessibilityAction;
using toolkit::AccessibleTextKind;
using toolkit::Orientation;

// Only the text is filled in; the other members keep their defaults. It serves tests that call a
// chooser's key_pressed handler directly, so the window's focus plays no part in where the key
// goes.
toolkit::KeyEvent key_event(const char* text) {
  toolkit::KeyEvent event;
  event.text = text;
  return event;
}

// The helpers set the window's page property to one state and hand back that page through
// page_of(). They hold no page themselves: the caller's shared_ptr keeps it alive, so a test about
// a page's end has to drop its own pointer first.
class JobPagesTest : public SetupWindowTest {
 protected:
  // The pointer to member picks which conditional child of the page body to read, so one template
  // serves the four kinds of page. The result is null when the body does not exist or does not
  // hold that page, hence the ASSERT_TRUE in the tests that go on to use it.
  template <class Page>
  std::shared_ptr<Page> page_of(toolkit::ConditionalChild<Page> PageBody::*holder) {
    // The caller has just changed the page property, so the children are looked up after the
    // window has settled; read sooner, the body could still hold the page from before.
    settle();
    auto& body = w->page_body.instance();
    return body ? (body.get()->*holder).instance() : nullptr;
  }
  std::shared_ptr<OptionsPage> options() {
    w->page.set(static_cast<int>(PageState::Options));
    return page_of(&PageBody::options_page);
  }
  std::shared_ptr<ProgressPage> progress() {
    w->page.set(static_cast<int>(PageState::Progress));
    return page_of(&PageBody::progress_page);
  }
  std::shared_ptr<FinishPage> done() {
    w->page.set(static_cast<int>(PageState::Done));
    return page_of(&PageBody::finish_page);
  }
  std::shared_ptr<FailurePage> failed() {
    w->page.set(static_cast<int>(PageState::Failed));
    return page_of(&PageBody::failure_page);
  }
  // Reads what a screen reader would be told about one item of the component. A null component and
  // an item that writes nothing both give an empty string, so a comparison with the expected text
  // fails instead of crashing.
  static std::string text(toolkit::Component* c, std::uint32_t node,
                          AccessibleTextKind kind = AccessibleTextKind::Label) {
    std::string s;
    if (c) c->accessible_text(node, kind, s);
    return s;
  }
};

// Checks the link between row and window in both directions: toggling the row changes the window's
// property, and setting the property changes the row.
TEST_F(JobPagesTest, OptionsRowsAreTheRootsSettings) {
  auto page = options();
  ASSERT_TRUE(page);
  struct Row {
    OptionsPage::Cell cell;
    const char* label;
    // A pointer to member, so the table can name the window's property without a window; it is
    // applied to the fixture's window inside the loop.
    Property<bool> SetupWindow::*linked;
  };
  const Row rows[] = {
      {OptionsPage::StartMenu, "In the Start menu", &SetupWindow::start_menu_shortcut},
      {OptionsPage::Desktop, "On the desktop", &SetupWindow::desktop_shortcut},
      {OptionsPage::Path, "The qramdisk command works in every new console", &SetupWindow::add_to_path},
      {OptionsPage::OpenApp, "Open Quolix RamDisk", &SetupWindow::start_with_windows},
      {OptionsPage::TrayOnly, "Only the icon in the notification area, without the window.",
       &SetupWindow::tray_only},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    CheckRow* row = page->check_row(r.cell);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->label.get().str(), r.label);
    EXPECT_TRUE(row->checked.get());
    // The row is on at this point, so one toggle must turn the property off. It is set back to
    // true below for the sake of the next row as well: the tray row comes after the one linked to
    // start_with_windows, and it would ignore toggle() while that is off.
    row->toggle();
    EXPECT_FALSE(((*w).*r.linked).get());
    ((*w).*r.linked).set(true);
    EXPECT_TRUE(row->checked.get());
    // Only the PATH row has a note.
    EXPECT_EQ(row->note_child.instance() != nullptr, r.cell == OptionsPage::Path);
  }
  EXPECT_EQ(page->check_row(OptionsPage::Path)->note.get().str(),
            "Its folder goes in the system PATH, so it is found without its full path.");
  EXPECT_EQ(page->check_row(OptionsPage::TrayOnly)->indent.get(), 20);
  // These two texts are section headings, drawn by the page itself and not by a CheckRow, so they
  // are asked of the page by item number.
  EXPECT_EQ(text(page.get(), 1), "Folder");
  EXPECT_EQ(text(page.get(), 10), "Start with Windows");
}

// The choices live in the window's properties and not in the page, which is why the page can be
// destroyed on leaving and still show the same choices when it is built again.
TEST_F(JobPagesTest, OptionsPageIsMadeAfreshOnEachVisitAndShowsWhatWasLeft) {
  auto first = options();
  ASSERT_TRUE(first);
  first->check_row(OptionsPage::Path)->toggle();
  std::weak_ptr<OptionsPage> gone = first;
  // The test's own pointer has to go before the page changes. Otherwise it would keep the object
  // alive, and expired() would be false even though the window had let go of it.
  first.reset();
  w->page.set(static_cast<int>(PageState::Start));
  settle();
  EXPECT_TRUE(gone.expired());
  // The start page's summary follows the choice: no PATH line.
  EXPECT_FALSE(w->page_body.instance()->start_page.instance()->console_row.instance());
  auto again = options();
  ASSERT_TRUE(again);
  // PATH was switched off on the first visit and the desktop shortcut was left alone, so a page
  // that fell back to its defaults would fail on the first check.
  EXPECT_FALSE(again->check_row(OptionsPage::Path)->checked.get());
  EXPECT_TRUE(again->check_row(OptionsPage::Desktop)->checked.get());
}

TEST_F(JobPagesTest, ScopeChooserGoesWithBothShortcutsAndKeepsItsValue) {
  // Set before the page exists, and to something other than the first option, so the check below
  // shows that a new chooser takes its value from the window.
  w->shortcut_scope.set(1);
  auto page = options();
  ASSERT_TRUE(page && page->scope.instance());
  EXPECT_EQ(page->scope.instance()->chooser.current.get(), 1);
  adapter->render_frame();
  // Measured while the chooser is there, as the base for the comparison once it has gone.
  const float with_chooser = page->layout_constraints(Orientation::Vertical).preferred;
  page->check_row(OptionsPage::StartMenu)->toggle();
  settle();
  EXPECT_TRUE(page->scope.instance());  // the desktop shortcut is still made
  page->check_row(OptionsPage::Desktop)->toggle();
  settle();
  // With both shortcuts off there is nothing for the scope to apply to, so the chooser goes; the
  // value stays in the window and is found again when one shortcut returns.
  EXPECT_FALSE(page->scope.instance());
  EXPECT_EQ(w->shortcut_scope.get(), 1);
  // Ten cells: the chooser's height and one spacing less.
  const float chooser = 32;
  EXPECT_FLOAT_EQ(page->layout_constraints(Orientation::Vertical).preferred,
                  with_chooser - chooser - OptionsPage::SPACING);
  page->check_row(OptionsPage::Desktop)->toggle();
  settle();
  ASSERT_TRUE(page->scope.instance());
  EXPECT_EQ(page->scope.instance()->chooser.current.get(), 1);
}

// Goes through the four combinations of the two properties and checks the row's look, its reaction
// to input and the startup mode worked out from them.
TEST_F(JobPagesTest, TrayRowFollowsStartWithWindowsAndTheModeFollowsBoth) {
  struct Case {
    bool start, tray;
    StartupMode mode;
  };
  // Off whatever the tray row holds.
  using enum StartupMode;
  const Case cases[] = {{false, true, Off}, {false, false, Off}, {true, false, Window}, {true, true, Tray}};
  auto page = options();
  ASSERT_TRUE(page);
  CheckRow* tray = page->check_row(OptionsPage::TrayOnly);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << c.tray);
    // The tray value is set straight on the window, which works even while the row is disabled;
    // only input through the row is blocked.
    w->tray_only.set(c.tray);
    w->start_with_windows.set(c.start);
    settle();
    EXPECT_EQ(tray->enabled.get(), c.start);
    EXPECT_EQ(text(tray, 0, AccessibleTextKind::Enabled), c.start ? "true" : "false");
    EXPECT_FLOAT_EQ(tray->layer.opacity.get(), c.start ? 1.0f : 0.45f);
    // Two attempts, one direct and one as a screen reader would make it. A disabled row ignores
    // both. An enabled row takes both, and they cancel out: with tray off it goes false, true,
    // false. So the same expectation holds in all four cases.
    tray->toggle();  // ignored while disabled
    tray->accessibility_action(0, AccessibilityAction::Default);
    EXPECT_EQ(w->tray_only.get(), c.tray);
    EXPECT_EQ(tray->checked.get(), c.tray);
    // What the job is handed.
    EXPECT_EQ(startup_mode_of(w->start_with_windows.get(), w->tray_only.get()), c.mode);
  }
  // Turning "Open Quolix RamDisk" back on gives the row its old state.
  w->tray_only.set(true);
  // The last case left start_with_windows on, so this first toggle turns it off and the second
  // turns it on. The tray row keeps its check mark throughout and loses only its enabled state.
  page->check_row(OptionsPage::OpenApp)->toggle();
  EXPECT_FALSE(tray->enabled.get());
  page->check_row(OptionsPage::OpenApp)->toggle();
  EXPECT_TRUE(tray->enabled.get());
  EXPECT_TRUE(tray->checked.get());
}

// The real window copies only what the renderer repaints: a row or a button that only dims or
// comes back must be repainted as a full frame draws it.
TEST_F(JobPagesTest, DimmingAndUndimmingIsRepainted) {
  auto page = options();
  ASSERT_TRUE(page);
  // The changes come in pairs, off and then on again, and build on each other: the first two dim
  // and restore the tray row, the last two do the same to the Install button.
  const std::function<void()> changes[] = {
      [&] { w->start_with_windows.set(false); },
      [&] { w->start_with_windows.set(true); },
      [&] { w->startup_problem.set(1); },
      [&] { w->startup_problem.set(0); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    SCOPED_TRACE(i);
    changes[i]();
    // Both pictures must show the same moment. With an animation still running, the second frame
    // could differ for that reason alone and hide what is being tested.
    advance(200);  // past the switch's animation
    // A copy, not a reference: the full frame is drawn into the adapter's canvas next and would
    // overwrite the picture to compare with.
    const toolkit::Canvas partial = adapter->canvas();
    // Discards what the renderer holds as up to date, so the next frame is drawn in full and
    // serves as the reference for the partial one.
    adapter->window().renderer().invalidate();
    adapter->render_frame();
    // Counts the pixels that differ, each comparison adding 0 or 1; a failure then tells how large
    // the stale area is.
    int differing = 0;
    for (int y = 0; y < partial.height(); ++y)
      for (int x = 0; x < partial.width(); ++x)
        differing += partial.pixel(x, y) != adapter->canvas().pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

// Covers the notice's place in the column, its effect on starting the job, and how the folder row
// shares its width between path and button.
TEST_F(JobPagesTest, FolderProblemSitsUnderTheFolderRowAndChangeBrowses) {
  int browses = 0;
  w->browse_folder.set_handler([&] { ++browses; });
  w->folder.set("D:\\Tools\\Quolix RamDisk");
  auto page = options();
  ASSERT_TRUE(page && page->change_button.instance());
  EXPECT_FALSE(page->folder_problem.instance());
  adapter->render_frame();
  // The heading is the next thing below the notice's cell, so its position before and after shows
  // how much room the notice takes.
  const float shortcuts = page->column.cell(OptionsPage::ShortcutsHeading).position;
  w->folder_problem.set(2);
  adapter->render_frame();
  settle();
  auto notice = page->folder_problem.instance();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->severity.get(), 2);
  EXPECT_EQ(text(notice.get(), 4),
            "D:\\Tools\\Quolix RamDisk has other files in it: choose an empty folder or another place.");
  const auto cell = page->column.cell(OptionsPage::FolderProblem);
  // The heading moves down by the notice's height and one spacing. Without a problem the empty
  // cell takes neither, so no gap is left above the heading.
  EXPECT_FLOAT_EQ(page->column.cell(OptionsPage::ShortcutsHeading).position,
                  shortcuts + cell.size + OptionsPage::SPACING);
  EXPECT_FALSE(w->can_start.get());
  // The button keeps its full width however long the path is; the path is cut.
  auto button = page->change_button.instance();
  const float button_width = button->item_geometry(0).width;
  // The 28 is the padding of both sides together, 14 each, as on the buttons of the bar.
  EXPECT_FLOAT_EQ(button_width, button->row_h.get().preferred + 28);
  // A path far wider than the page: if the row shared the shortage between its items, the button
  // would shrink and the next check would fail.
  w->folder.set("D:\\" + std::string(300, 'x') + "\\Quolix RamDisk");
  settle();
  EXPECT_FLOAT_EQ(button->item_geometry(0).width, button_width);
  // Path, a gap of 12 and the button fill the page exactly, so the path takes up whatever the
  // button leaves.
  EXPECT_FLOAT_EQ(page->item_geometry(13).width + 12 + button_width, page->width());
  // The cut is one of drawing only; the accessible text still gives the whole path.
  EXPECT_EQ(text(page.get(), 13), w->folder.get().str());
  button->accessibility_action(1, AccessibilityAction::Default);
  EXPECT_EQ(browses, 1);
}

// A row's look follows from comparing its index with the step: below it is done, equal to it is
// running, above it is pending. For step 2, rows 0 and 1 are done, row 2 runs, and rows 3 and 4
// wait: "vvo..".
TEST_F(JobPagesTest, ProgressRowsByStep) {
  // The indicator of each row: . pending, o running, v done.
  struct Case {
    int step;
    const char* rows;
  };
  // Steps outside 0 to 4 have no running row: 5 and 99 lie beyond the last row, so all are done,
  // and -1 lies before the first, so all are pending. The step jumps back and forth, so a row must
  // also be able to lose its check mark again.
  const Case cases[] = {{0, "o...."}, {1, "vo..."},  {2, "vvo.."}, {3, "vvvo."},
                        {4, "vvvvo"}, {99, "vvvvv"}, {5, "vvvvv"}, {-1, "....."}};
  w->progress_step.set(0);
  auto page = progress();
  ASSERT_TRUE(page);
  ASSERT_EQ(page->rows.entry_count(), 5u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    w->progress_step.set(c.step);
    settle();
    std::string got;
    for (std::size_t i = 0; i < 5; ++i) {
      auto row = page->row(i);
      const bool arc = row->arc.instance() != nullptr, check = row->check.instance() != nullptr,
                 dot = row->dot.instance() != nullptr;
      // The three flags add up as 0 or 1 each, so a sum of 1 rules out both a row without an
      // indicator and one that still shows its old indicator beside the new.
      EXPECT_EQ(arc + check + dot, 1);
      got += arc ? 'o' : check ? 'v' : '.';
      EXPECT_EQ(row->text.font_weight.get(), arc ? 600 : 400);
    }
    EXPECT_EQ(got, c.rows);
  }
  EXPECT_EQ(text(page->row(1).get(), 2), "Copying the files");
  // Rows 26 high, 4 apart; the text from x 32.
  adapter->render_frame();
  for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(page->row(i)->item_geometry(0).y, 30.0f * i);
  // Five rows of 26 and four gaps of 4: 130 + 16 = 146.
  EXPECT_FLOAT_EQ(page->layout_constraints(Orientation::Vertical).preferred, 146);
  EXPECT_FLOAT_EQ(page->row(0)->item_geometry(2).x, 32);
  EXPECT_FLOAT_EQ(page->row(0)->item_geometry(2).width, page->width() - 32);
}

TEST_F(JobPagesTest, ProgressArcTurnsWithTheClockAndRemovalHasItsOwnSteps) {
  // A three-quarter circle of radius 8 round the point 10, 10: it starts at the right, at 18, 10,
  // and runs clockwise by the bottom and the left to the top, at 10, 2. The first flag after the
  // radii asks for the longer of the two possible arcs.
  EXPECT_EQ(step_arc_path(0), "M18.0000 10.0000 A8 8 0 1 1 10.0000 2.0000");
  // 225 ms is a quarter turn, 900 ms a whole one.
  EXPECT_EQ(step_arc_path(225), "M10.0000 18.0000 A8 8 0 1 1 18.0000 10.0000");
  EXPECT_EQ(step_arc_path(900), step_arc_path(0));
  // The running row's arc follows the animation clock.
  w->progress_step.set(0);
  auto running = progress();
  ASSERT_TRUE(running && running->row(0)->arc.instance());
  auto& arc = running->row(0)->arc.instance()->arc;
  // 1225 ms is one whole turn and 325 ms more, so the arc must also be right past the first turn.
  // The second time differs, which shows that the path is worked out again when the clock moves.
  toolkit::animation_clock().set_time(1225);
  EXPECT_EQ(arc.commands.get().str(), step_arc_path(1225));
  toolkit::animation_clock().set_time(1300);
  EXPECT_EQ(arc.commands.get().str(), step_arc_path(1300));
  // The progress page is left before the job changes to a removal, so that the page shown next is
  // built with the removal's steps.
  w->page.set(0);
  settle();
  w->uninstalling.set(true);
  w->progress_step.set(1);
  auto page = progress();
  ASSERT_TRUE(page);
  EXPECT_EQ(text(page->row(1).get(), 2), "Ejecting the RAM disks");
  EXPECT_TRUE(page->row(1)->arc.instance());
}

// The done page has five places for children, and this checks which of them are filled for each
// outcome of the job.
TEST_F(JobPagesTest, DonePageChildren) {
  // The values are the indexes given to child() below, so their order must match the page's.
  enum : std::uint32_t { Restart = 0, Driver, StartMenuNote, KeptNote, OpenAppRow };
  struct Case {
    bool removal, restart, driver, start_menu, path, delete_data;
    std::set<std::uint32_t> children;
  };
  // The table bears out these rules: a restart notice takes the place of the driver notice and of
  // the row to open the app; the Start menu note needs both the shortcut and the PATH entry; a
  // removal shows the kept note unless the data is deleted too.
  const Case cases[] = {
      {false, false, false, true, true, false, {StartMenuNote, OpenAppRow}},
      {false, false, false, true, false, false, {OpenAppRow}},
      {false, false, false, false, true, false, {OpenAppRow}},
      {false, true, false, true, true, false, {Restart, StartMenuNote}},
      {false, false, true, true, true, false, {Driver, StartMenuNote, OpenAppRow}},
      {false, true, true, false, false, false, {Restart}},
      {true, false, false, true, true, false, {KeptNote}},
      {true, false, false, true, true, true, {}},
      {true, true, false, false, false, true, {Restart}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.removal << c.restart << c.driver << c.start_menu << c.path << c.delete_data);
    // Going by the start page makes the done page anew for each case, with the properties set
    // before it is built.
    w->page.set(0);
    settle();
    w->uninstalling.set(c.removal);
    w->restart_needed.set(c.restart);
    w->driver_pending_restart.set(c.driver);
    w->start_menu_shortcut.set(c.start_menu);
    w->add_to_path.set(c.path);
    w->delete_data.set(c.delete_data);
    auto page = done();
    ASSERT_TRUE(page);
    std::set<std::uint32_t> children;
    for (std::uint32_t d = 0; d < 5; ++d)
      if (page->child(d)) children.insert(d);
    EXPECT_EQ(children, c.children);
    // A removal that also deletes the data and needs no restart has nothing to add, and then the
    // page must not ask for any height, not even for spacing.
    if (c.children.empty()) {
      EXPECT_FLOAT_EQ(page->layout_constraints(Orientation::Vertical).preferred, 0);
    }
  }
}

TEST_F(JobPagesTest, DonePageTextsAndTheOpenAppRow) {
  w->driver_pending_restart.set(true);
  auto page = done();
  ASSERT_TRUE(page);
  // child() gives the general component type, and the cast is not checked at run time: it relies
  // on the index, with 0 and 1 for notices and 4 for the check row.
  auto* driver = static_cast<NoticeRow*>(page->child(1));
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->severity.get(), 0);
  EXPECT_EQ(text(driver, 4),
            "The driver of this version is used once Windows restarts; until then the RAM disks stay as they "
            "are.");
  // One text covers both the shortcut and the command, as both choices are still on here.
  EXPECT_EQ(text(page->child(2), 1),
            "Quolix RamDisk is in the Start menu, and the qramdisk command works in new consoles.");
  auto* row = static_cast<CheckRow*>(page->child(4));
  ASSERT_TRUE(row);
  EXPECT_EQ(text(row, 0), "Open Quolix RamDisk");
  EXPECT_EQ(text(row, 0, AccessibleTextKind::Checked), "true");
  row->accessibility_action(0, AccessibilityAction::Default);
  EXPECT_FALSE(w->open_app.get());
  EXPECT_EQ(text(row, 0, AccessibleTextKind::Checked), "false");
  // Notice, note and row 16 apart.
  adapter->render_frame();
  // Cells 0 and 3 are empty in this state. The sums below therefore also show that an empty cell
  // between two filled ones adds no second spacing.
  const auto notice = page->column.cell(1), note = page->column.cell(2), check = page->column.cell(4);
  EXPECT_FLOAT_EQ(note.position, notice.position + notice.size + FinishPage::SPACING);
  EXPECT_FLOAT_EQ(check.position, note.position + note.size + FinishPage::SPACING);
  w->page.set(0);
  w->restart_needed.set(true);
  page = done();
  // A needed restart is marked 1, the pending driver above only 0: the two notices differ in
  // severity as well as in text.
  EXPECT_EQ(static_cast<NoticeRow*>(page->child(0))->severity.get(), 1);
  EXPECT_EQ(text(page->child(0), 4), "Restart Windows to finish.");
}

// The note appears only where an installation was rolled back; a removal goes without it whatever
// rolled_back says.
TEST_F(JobPagesTest, FailurePageWithAndWithoutTheUndoneNote) {
  struct Case {
    bool removal, rolled_back, note;
  };
  const Case cases[] = {
      {false, true, true}, {false, false, false}, {true, true, false}, {true, false, false}};
  int logs = 0;
  w->show_log.set_handler([&] { ++logs; });
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.removal << c.rolled_back);
    w->page.set(1);
    settle();
    w->uninstalling.set(c.removal);
    w->rolled_back.set(c.rolled_back);
    w->error_text.set("copying the files: the disk is full");
    auto page = failed();
    ASSERT_TRUE(page);
    adapter->render_frame();
    EXPECT_EQ(text(page.get(), 7), "copying the files: the disk is full");
    EXPECT_EQ(page->undone_note.instance() != nullptr, c.note);
    if (c.note) {
      EXPECT_EQ(text(page->undone_note.instance().get(), 1),
                "What was done is undone: everything is as it was before.");
    }
    // The button row 14 below the note, or below the notice.
    const auto above = page->column.cell(c.note ? 1 : 0), button = page->column.cell(2);
    EXPECT_FLOAT_EQ(button.position, above.position + above.size + FailurePage::SPACING);
    EXPECT_FLOAT_EQ(button.size, 32);
    auto log = page->log_button.instance();
    ASSERT_TRUE(log);
    EXPECT_EQ(text(log.get(), 1), "Show the Log");
    // The button is as wide as its content and padding and is not stretched over the page, which
    // the next check confirms.
    EXPECT_FLOAT_EQ(log->item_geometry(0).width, log->row_h.get().preferred + 28);
    EXPECT_LT(log->item_geometry(0).width, page->width());
    log->accessibility_action(1, AccessibilityAction::Default);
  }
  // One click in each of the four cases, so the button works with and without the note.
  EXPECT_EQ(logs, 4);
  EXPECT_EQ(static_cast<Color>(page_of(&PageBody::failure_page)->notice_icon.colorize.get()),
            Color::rgb(0xD92D20));
}

TEST_F(JobPagesTest, LongFrenchErrorIsFullyVisibleAtTheMinimumWidth) {
  // The fixture's own width is changed together with the adapter's, so that both speak of the same
  // window size.
  width = 440;
  adapter->set_size(440, height);
  apply_ui_language(*w, "fr", {"Segoe UI", "Segoe UI Light"});
  const std::string error =
      "copie de C:\\Program Files\\Quolix RamDisk\\QuolixRamDisk.exe : Le processus ne peut pas accéder au "
      "fichier car ce fichier est utilisé par un autre processus. (os error 32)\n"
      "Tout n’a pas pu être annulé : installez de nouveau pour le remettre en ordre.";
  w->error_text.set(error);
  w->rolled_back.set(true);
  auto page = failed();
  ASSERT_TRUE(page);
  settle();
  adapter->render_frame();
  const float text_width = page->notice_text.width.get();
  EXPECT_FLOAT_EQ(text_width, page->width() - 24);
  // The height is worked out apart from the page, with the same text, style, width and wrapping as
  // the notice uses, and the layout is then held against it.
  const float needed = toolkit::default_shaper().height_for_width(error, text_style(page->notice_text.text),
                                                                  text_width, toolkit::TextWrap::WordWrap);
  // Guards the checks that follow: if the text took a single line, they would pass even for a page
  // that ignored wrapping. The limit is 4 x 12.5 = 50.
  EXPECT_GT(needed, 4 * 12.5f);  // it wraps onto several lines
  EXPECT_GE(page->column.cell(0).size, std::ceil(needed));
  EXPECT_GE(page->item_geometry(7).height, std::ceil(needed));
  // The page asks for all of it, and the window is asked to grow to show it.
  const auto button = page->column.cell(2);
  EXPECT_GE(page->placed().height, button.position + button.size);
  // The button's position is relative to the page, so the top of the page area is added to get its
  // lower edge within the window.
  EXPECT_GE(w->content_height.get(), w->page_area_cell(1).y + button.position + button.size);
  ASSERT_TRUE(page->undone_note.instance());
  // Compared through the translation table, since the window now speaks French and an English
  // literal would not match.
  EXPECT_EQ(text(page->undone_note.instance().get(), 1), tr(texts::failure_undone));
}

TEST_F(JobPagesTest, AppearanceChooserKeysAndClicks) {
  std::vector<int> chosen;
  w->choose_appearance.set_handler([&](int i) { chosen.push_back(i); });
  w->appearance.set(0);
  settle();
  auto body = w->page_body.instance();
  auto chooser = body->start_page.instance()->appearance_chooser.instance();
  ASSERT_TRUE(chooser);
  EXPECT_EQ(text(chooser.get(), 1), "Appearance");
  // The focus starts on Install, and one Tab from there reaches the chooser.
  adapter->key(toolkit::key::Tab);
  settle();
  ASSERT_TRUE(chooser->chooser.focus.area.has_focus.get());
  EXPECT_FALSE(adapter->key(toolkit::key::LeftArrow));  // at the first option: passed on
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(adapter->key(toolkit::key::RightArrow));
  // From option 0 the two accepted presses choose 1 and then 2. The third finds no option beyond
  // and must not call the handler, so the list holds two entries.
  EXPECT_TRUE(adapter->key(toolkit::key::RightArrow));
  EXPECT_FALSE(adapter->key(toolkit::key::RightArrow));  // at "Dark": passed on
  EXPECT_EQ(chosen, (std::vector<int>{1, 2}));
  // The handler above just records the index, so it is the chooser that has moved the property.
  EXPECT_EQ(w->appearance.get(), 2);
  EXPECT_FALSE(adapter->key("x"));
  // A click on the selected segment chooses it again; the chooser does not take the focus.
  settle();
  auto dark = chooser->chooser.segments.instance(2);
  EXPECT_EQ(text(dark.get(), 0, AccessibleTextKind::Checked), "true");
  adapter->key(toolkit::key::Tab);  // away (the page may scroll to show the focus)
  settle();
  // Taken after the window has settled, because a rectangle from before the scrolling could put
  // the click on something else.
  const auto r = rect_of(dark, 0);
  adapter->click(r.x + r.width / 2, r.y + r.height / 2);
  EXPECT_EQ(chosen, (std::vector<int>{1, 2, 2}));
  EXPECT_FALSE(chooser->chooser.focus.area.has_focus.get());
  // Set from elsewhere, the selection follows.
  w->appearance.set(0);
  EXPECT_TRUE(chooser->chooser.segments.instance(0)->is_selected());
}

TEST_F(JobPagesTest, ScopeChooserKeysCallNothing) {
  int appearance_calls = 0;
  w->choose_appearance.set_handler([&](int) { ++appearance_calls; });
  auto page = options();
  ASSERT_TRUE(page && page->scope.instance());
  auto& chooser = page->scope.instance()->chooser;
  // The handler is called directly, so the result tells Accept from Reject without the chooser
  // having the focus. At the first option, the left arrow has nowhere to go.
  const auto first = chooser.focus.area.key_pressed.call(key_event(toolkit::key::LeftArrow));
  EXPECT_EQ(first, toolkit::EventResult::Reject);
  EXPECT_EQ(w->shortcut_scope.get(), 0);
  EXPECT_EQ(chooser.focus.area.key_pressed.call(key_event(toolkit::key::RightArrow)),
            toolkit::EventResult::Accept);
  EXPECT_EQ(w->shortcut_scope.get(), 1);
  EXPECT_EQ(chooser.focus.area.key_pressed.call(key_event(toolkit::key::RightArrow)),
            toolkit::EventResult::Reject);
  // Both choosers move by the same keys, but a change of scope must not reach the handler for the
  // appearance.
  EXPECT_EQ(appearance_calls, 0);
  settle();
  EXPECT_EQ(text(chooser.segments.instance(1).get(), 5), "Only for me");
}

TEST_F(JobPagesTest, SoftShadowRings) {
  struct Case {
    float blur;
    int layers;
  };
  // The results fit half the blur held between 3 and 12: 12 gives 6, 4 would give 2 and is raised
  // to 3, 30 would give 15 and is cut to 12. NAN has no order, so a plain comparison could let it
  // through; it must give the lowest count.
  const Case cases[] = {{3, 3}, {4, 3}, {12, 6}, {30, 12}, {0, 3}, {NAN, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blur);
    EXPECT_EQ(shadow_layer_count(c.blur), c.layers);
  }
  // Neither value fits an int, and converting such a float is undefined in C++, so the limits have
  // to apply before the conversion.
  EXPECT_EQ(shadow_layer_count(1e30f), 12);
  EXPECT_EQ(shadow_layer_count(-1e30f), 3);
  // 0x26 x 0.5 / 3 = 6.33: 6; 0x26 x 0.5 / 12 = 1.58: 2; 3 x 0.5 / 3 = 0.5: a half rounds down.
  EXPECT_EQ(ShadowLayer::ring_color(Color::argb(0x26000000), 3).a, 6);
  EXPECT_EQ(ShadowLayer::ring_color(Color::argb(0x26000000), 12).a, 2);
  EXPECT_EQ(ShadowLayer::ring_color(Color::argb(0x03000000), 3).a, 0);
  // The selected segment stands out: three rings of spread 1, 2 and 3 in the shadow colour.
  w->appearance.set(1);
  settle();
  auto chooser = w->page_body.instance()->start_page.instance()->appearance_chooser.instance();
  auto light = chooser->chooser.segments.instance(1), system = chooser->chooser.segments.instance(0);
  ASSERT_EQ(light->shadow.layers.entry_count(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    auto layer = light->shadow.layers.instance(i);
    // Ring i reaches r = i + 1 beyond the segment on each side and sits 1 lower. For i = 2 that is
    // x -3, y -2, a width 6 larger and a height of 26 + 6 = 32.
    const float r = static_cast<float>(i + 1);
    EXPECT_EQ(layer->item_geometry(0),
              (toolkit::ItemRect{-r, 1 - r, light->item_geometry(0).width + 2 * r, 26 + 2 * r}));
    // A border 1 wider than the spread brings the inner edge of each ring to the same line, so the
    // rings overlap and the shadow is densest next to the segment.
    EXPECT_FLOAT_EQ(layer->ring.border_width.get(), r + 1);
    EXPECT_EQ(layer->ring.border_color.get().a, 6);
  }
  // An unselected segment keeps its rings but paints them, like its face, with no opacity.
  EXPECT_EQ(system->shadow.layers.instance(0)->ring.border_color.get().a, 0);
  EXPECT_EQ(system->face.background.get().a, 0);
  EXPECT_EQ(light->face.background.get(), Color::rgb(0xFFFFFF));
}

}  // namespace
}  // namespace qv::ui::testing

namespace qv::ui::testing {
namespace {

// A heading that wraps at the window's width pushes the version line down instead of running
// into it.
TEST_F(JobPagesTest, WrappedHeadingKeepsTheVersionLineBelowIt) {
  apply_ui_language(*w, "ja", {"Segoe UI", "Segoe UI Light"});
  w->page.set(static_cast<int>(PageState::Progress));
  settle();
  adapter->render_frame();
  const auto heading = w->header.geometry(28), version = w->header.geometry(29);
  EXPECT_GT(heading.height, 40);  // two lines at 560
  EXPECT_GE(version.y, heading.y + heading.height);
  // The header is tall enough for both: the page starts below the version line.
  EXPECT_GE(w->header.height.get(), 28 + heading.height + 3 + version.height + 20);
}

}  // namespace
}  // namespace qv::ui::testing
