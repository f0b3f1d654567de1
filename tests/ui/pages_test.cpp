// The start page and the removal confirmation page: which rows exist in which state, and what
// they say.

#include <gtest/gtest.h>
#include <set>
#include <string>

#include "common/languages.h"
#include "tests/ui/setup_window_fixture.h"
#include "toolkit/input_event.h"
#include "toolkit/translation.h"
#include "ui/options_page.h"
#include "ui/start_page.h"
#include "ui/text_table.h"
#include "ui/uninstall_confirm_page.h"

namespace qv::ui::testing {
namespace {

using toolkit::AccessibilityAction;
using toolkit::AccessibleTextKind;

// Dynamic indices of the start page's conditional rows.
enum Row : std::uint32_t {
  // The order is relied on. Each value is passed to the page's row(), and 3 plus the value is the
  // row's cell in the column, because three cells come before the conditional rows: Appearance is
  // row 1 and cell 4. DriverReplaced to DisksStay must also stay next to each other, since a test
  // picks the driver and disk notices by that range.
  Console = 0,
  Appearance,
  DriverReplaced,
  DisksEjected,
  OtherDriver,
  DisksStay,
  FolderProblem,
  ServiceAnswer,
  License,
  StartupProblem
};

// The tests set properties on the window and then read the page again through start() or
// removal(). Both settle first, because conditional pages and rows follow a property change only
// once the window has settled. A page fetched earlier does not show that it is still the one in
// use.
class PagesTest : public SetupWindowTest {
 protected:
  // Null when the body holds another page, and also when there is no body at all, as while the
  // licence page is open.
  std::shared_ptr<StartPage> start() {
    settle();
    auto& body = w->page_body.instance();
    return body ? body->start_page.instance() : nullptr;
  }
  std::shared_ptr<UninstallConfirmPage> removal() {
    settle();
    auto& body = w->page_body.instance();
    return body ? body->uninstall_page.instance() : nullptr;
  }
  // Collects the rows that exist now, and gives an empty set when the start page is not there, so
  // a comparison of sets fails rather than crashes.
  std::set<std::uint32_t> start_rows() {
    std::set<std::uint32_t> out;
    auto page = start();
    if (!page) return out;
    for (std::uint32_t d = 0; d < page->dynamic_count(); ++d)
      if (page->row(d)) out.insert(d);
    return out;
  }
  // A missing component, or a node that gives no label, yields an empty string. A test may
  // therefore pass a row that might be null and get a readable mismatch instead of a crash.
  static std::string label(toolkit::Component* c, std::uint32_t node) {
    std::string s;
    if (c) c->accessible_text(node, AccessibleTextKind::Label, s);
    return s;
  }
};

// Kind 0 can only give DisksStay, kind 1 only DriverReplaced, and both need at least one disk.
// Kind 2 gives DisksEjected when there are disks and, independently of their number, OtherDriver
// when that flag is set: {2, 0, true} shows OtherDriver alone. The flag has no effect with the
// other two kinds.
TEST_F(PagesTest, DriverAndDiskNoticesFollowTheTable) {
  struct Case {
    int kind, disks;
    bool other;
    std::set<std::uint32_t> notices;
  };
  const Case cases[] = {
      {0, 2, false, {DisksStay}},
      {0, 2, true, {DisksStay}},
      {1, 1, false, {DriverReplaced}},
      {1, 3, true, {DriverReplaced}},
      {2, 1, false, {DisksEjected}},
      {2, 3, true, {DisksEjected, OtherDriver}},
      {2, 0, true, {OtherDriver}},
      {2, 0, false, {}},
      {0, 0, false, {}},
      {1, 0, false, {}},
      {0, 0, true, {}},
      {1, 0, true, {}},
  };
  // All three inputs are set in every pass, so no case depends on what the one before it left
  // behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.disks) + " " + std::to_string(c.other));
    w->installed_driver_kind.set(c.kind);
    w->disk_count.set(c.disks);
    w->other_driver.set(c.other);
    std::set<std::uint32_t> notices;
    // Rows outside the range, such as the appearance chooser and the licence line, exist here too
    // and are left out of the comparison.
    for (std::uint32_t d : start_rows())
      if (d >= DriverReplaced && d <= DisksStay) notices.insert(d);
    EXPECT_EQ(notices, c.notices);
  }
}

// The same row is read with one disk and then with three, because the singular and the plural are
// different sentences and only the plural names the number.
TEST_F(PagesTest, NoticeTextsAndTheirOrder) {
  w->installed_driver_kind.set(2);
  w->other_driver.set(true);
  w->disk_count.set(1);
  auto page = start();
  ASSERT_TRUE(page);
  // Node 4 of a notice row carries its text, here and in the other tests that read a notice.
  EXPECT_EQ(
      label(page->row(DisksEjected), 4),
      "The driver is replaced, so the RAM disk there now is ejected. If it keeps its files, it saves them "
      "and comes back; otherwise its files are lost.");
  EXPECT_EQ(
      label(page->row(OtherDriver), 4),
      "The driver there now is from another version, so whether it has RAM disks is not known; any it has "
      "are lost when it is replaced.");
  w->disk_count.set(3);
  settle();
  EXPECT_EQ(
      label(page->row(DisksEjected), 4),
      "The driver is replaced, so the 3 RAM disks there now are ejected. Those that keep their files save "
      "them and come back; the files on the others are lost.");
  // Row 7 stands above row 8.
  adapter->render_frame();
  // Counted from zero these are cells 6 and 7: DisksEjected is 3 and OtherDriver is 4, each after
  // the three fixed cells. Positions exist only after layout, hence the frame rendered first.
  EXPECT_LT(page->column.cell(3 + DisksEjected).position, page->column.cell(3 + OtherDriver).position);
  EXPECT_EQ(static_cast<NoticeRow*>(page->row(DisksEjected))->severity.get(), 1);
}

// While the service is asked, and once it has not answered within the limit, the page says so
// where it shows its notices; only a removal past a silent service may start, and only while
// the driver holds no RAM disks.
TEST_F(PagesTest, TheServicesAnswerOnTheStartAndRemovalPages) {
  const std::string asking = "Asking the service which RAM disks there are…";
  const std::string no_install =
      "The service did not answer within a minute, so the RAM disks there now are not known and nothing can "
      "be installed. Restart Windows and try again.";
  const std::string stops_it =
      "The service did not answer within a minute, so it is stopped for the removal.";
  const std::string no_removal =
      "The service did not answer within a minute, and the driver has RAM disks that only the service can "
      "save and eject: nothing can be removed now. Restart Windows and try again.";
  struct Case {
    bool checking, silent, removal, driver_disks;
    std::string text;  // empty: no notice
    int severity;
    bool can_start;
  };
  // Asking wins over silence: with both flags set the page still says it is asking, at severity 0,
  // and nothing can start. On an install, silence blocks whether or not the driver has disks. On a
  // removal the disks decide: without them the notice is a warning of severity 1 and the removal
  // may start, with them it is severity 2 and may not. Disks alone, with neither flag set, give no
  // notice.
  const Case cases[] = {
      {false, false, false, true, "", 0, true},         {true, false, false, false, asking, 0, false},
      {true, true, true, true, asking, 0, false},       {false, true, false, false, no_install, 2, false},
      {false, true, false, true, no_install, 2, false}, {false, false, true, true, "", 0, true},
      {false, true, true, false, stops_it, 1, true},    {false, true, true, true, no_removal, 2, false},
  };
  w->installed_version.set("1.2.0");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.checking << c.silent << c.removal << c.driver_disks);
    w->checking_machine.set(c.checking);
    w->service_silent.set(c.silent);
    w->driver_has_disks.set(c.driver_disks);
    w->uninstalling.set(c.removal);
    settle();
    EXPECT_EQ(w->can_start.get(), c.can_start);
    // The two pages hold this notice differently: the removal page has a conditional of its own,
    // while the start page keeps it among its numbered rows. Both are the same kind of row, so the
    // checks below serve either.
    NoticeRow* row = nullptr;
    std::uint32_t text_node = 4;
    if (c.removal) {
      auto page = removal();
      ASSERT_TRUE(page);
      row = page->service_notice.instance().get();
    } else {
      auto page = start();
      ASSERT_TRUE(page);
      row = static_cast<NoticeRow*>(page->row(ServiceAnswer));
    }
    // An empty expected text stands for no row at all. This has to be an assertion, as the checks
    // after it go through the pointer.
    ASSERT_EQ(row != nullptr, !c.text.empty());
    if (!row) continue;
    EXPECT_EQ(label(row, text_node), c.text);
    EXPECT_EQ(row->severity.get(), c.severity);
  }
  // In another language, as every text.
  w->uninstalling.set(false);
  w->service_silent.set(false);
  w->checking_machine.set(true);
  // Index 2 is German here, as the expected sentence shows. The notice must change its language
  // while it is in use, with no new page asked for by the test.
  ui_language().set_index(2);
  toolkit::current_translation_index().set(2);
  settle();
  EXPECT_EQ(label(start()->row(ServiceAnswer), 4),
            "Der Dienst wird gefragt, welche RAM-Disks vorhanden sind…");
}

// The row needs both a problem other than 0 and no installed version. Problem 2 shows it, 0 takes
// it away, and problem 1 stays hidden once a version is installed.
TEST_F(PagesTest, FolderProblemOnlyOnAFirstInstall) {
  w->folder.set("D:\\Tools\\Quolix RamDisk");
  w->folder_problem.set(2);
  auto page = start();
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->row(FolderProblem));
  EXPECT_EQ(label(page->row(FolderProblem), 4),
            "D:\\Tools\\Quolix RamDisk has other files in it: choose an empty folder or another place.");
  EXPECT_EQ(static_cast<NoticeRow*>(page->row(FolderProblem))->severity.get(), 2);
  // Node 18 belongs to the page itself, not to a notice: the line that says where the app goes
  // must name the chosen folder too, even while that folder has a problem.
  EXPECT_EQ(label(page.get(), 18), "The app and the qramdisk command, in D:\\Tools\\Quolix RamDisk");
  w->folder_problem.set(0);
  EXPECT_FALSE(start()->row(FolderProblem));
  w->folder_problem.set(1);
  w->installed_version.set("1.2.0");  // an update: the folder is not chosen
  EXPECT_FALSE(start()->row(FolderProblem));
}

// A folder holding "%" is named as such in every language, on the start page and on the options
// page alike.
TEST_F(PagesTest, APercentInTheFolderIsShownInEveryLanguage) {
  w->folder.set("C:\\x%OS%y\\Quolix RamDisk");
  // Before "::" the language looks up only namespaces, types and templates, so this finds the type
  // FolderProblem and not the row index of the same name in the enum above.
  w->folder_problem.set(folder_problem_value(FolderProblem::HoldsPercent));
  std::set<std::string> seen;
  for (std::size_t i = 0; i < LANGUAGE_COUNT; ++i) {
    SCOPED_TRACE(LANGUAGES[i].code);
    apply_ui_language(*w, LANGUAGES[i].code, {"Segoe UI", "Segoe UI Light"});
    const std::string wanted = lookup_text(texts::folder_problem_percent, static_cast<int>(i));
    // The sentence itself has to name the sign. A translation that lost it, for instance by
    // treating it as formatting, would otherwise still match what the page shows.
    EXPECT_NE(wanted.find('%'), std::string::npos);
    seen.insert(wanted);
    // The pass before ended on the options page, so each one has to go back to the start page
    // first.
    w->page.set(static_cast<int>(PageState::Start));
    auto page = start();
    ASSERT_TRUE(page && page->row(FolderProblem));
    EXPECT_EQ(label(page->row(FolderProblem), 4), wanted);
    w->page.set(static_cast<int>(PageState::Options));
    settle();
    auto& options = w->page_body.instance()->options_page.instance();
    ASSERT_TRUE(options && options->folder_problem.instance());
    EXPECT_EQ(label(options->folder_problem.instance().get(), 4), wanted);
    EXPECT_FALSE(w->can_start.get());
  }
  // A set drops duplicates, so the sizes agree only if every language has its own sentence. A
  // language that fell back to the English one would make the set smaller.
  EXPECT_EQ(seen.size(), LANGUAGE_COUNT);
}

TEST_F(PagesTest, LicenceLineWordingAndLink) {
  struct Case {
    const char* installed;
    bool updating_sentence;
  };
  const Case cases[] = {{"", false}, {"1.2.0", true}, {"1.3.1", false}, {"2.0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    w->installed_version.set(c.installed);
    w->installed_is_newer.set(std::string(c.installed) == "2.0");
    auto page = start();
    ASSERT_TRUE(page && page->row(License));
    EXPECT_EQ(label(page->row(License), 3), tr(c.updating_sentence ? texts::license_acceptance_updating
                                                                   : texts::license_acceptance_installing));
  }
  // This plain pointer does not keep the row alive. It must not be used after the settle below,
  // when the page body that held the row is gone.
  auto* notice = static_cast<LicenseNotice*>(start()->row(License));
  EXPECT_EQ(label(notice, 5), "License Agreement…");
  // The default action must be the only one offered, so the whole mask is compared and not just
  // the one bit.
  EXPECT_EQ(notice->supported_accessibility_actions(5), toolkit::action_bit(AccessibilityAction::Default));
  notice->accessibility_action(5, AccessibilityAction::Default);
  EXPECT_EQ(w->page.get(), static_cast<int>(PageState::License));
  settle();
  EXPECT_FALSE(w->page_body.instance());
}

// A startup problem hides the notices, the appearance chooser and the licence line. Only the
// Console row may stand beside it, and that follows add_to_path alone. Problems 4 and 7 share one
// text.
TEST_F(PagesTest, StartupProblemStandsAlone) {
  struct Case {
    int problem;
    bool path;
    const char* text;
  };
  const Case cases[] = {
      {1, true, "The installer needs an administrator. Start it again and allow it to make changes."},
      {2, false, "Quolix RamDisk needs Windows 10 version 1607 or later, or Windows Server 2016 or later."},
      {3, true, "Quolix RamDisk runs on 64-bit Windows, on x64 and ARM64 processors."},
      {4, false, "This installer carries nothing to install on this computer. Download it again."},
      {7, false, "This installer carries nothing to install on this computer. Download it again."},
  };
  // Everything that would show a driver or folder note.
  w->installed_driver_kind.set(2);
  w->disk_count.set(2);
  w->other_driver.set(true);
  w->folder_problem.set(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    w->startup_problem.set(c.problem);
    w->add_to_path.set(c.path);
    std::set<std::uint32_t> expected{StartupProblem};
    if (c.path) expected.insert(Console);
    EXPECT_EQ(start_rows(), expected);
    EXPECT_EQ(label(start()->row(StartupProblem), 4), c.text);
  }
}

// A row that does not exist takes neither height nor a gap. Between the third cell and the chooser
// lies the empty Console cell, and between the chooser (cell 4) and the licence line (cell 11) lie
// six empty notices, yet each distance is a single spacing.
TEST_F(PagesTest, RowsCloseUpFourteenApart) {
  w->add_to_path.set(false);
  w->startup_problem.set(0);
  auto page = start();
  ASSERT_TRUE(page);
  adapter->render_frame();
  const auto third = page->column.cell(2), chooser = page->column.cell(3 + Appearance),
             licence = page->column.cell(3 + License);
  EXPECT_FLOAT_EQ(chooser.position, third.position + third.size + StartPage::SPACING);
  EXPECT_FLOAT_EQ(licence.position, chooser.position + chooser.size + StartPage::SPACING);
  EXPECT_EQ(page->column.cell(3 + Console).size, 0);
}

TEST_F(PagesTest, RemovalReplacesTheStartPage) {
  ASSERT_TRUE(start());
  w->uninstalling.set(true);
  EXPECT_FALSE(start());
  EXPECT_TRUE(removal());
}

// The eject notice depends only on the number of disks and the folder warning only on the user
// names, so the last case shows a warning with no disks. The paragraph and the delete row are
// there in each case.
TEST_F(PagesTest, RemovalPageRows) {
  struct Case {
    int disks;
    const char* users;
    std::string eject;  // empty: no eject notice
    bool warning;
  };
  const Case cases[] = {
      {0, "", "", false},
      {1, "",
       "The RAM disk there now is ejected. If it keeps its files, it saves them first; otherwise its files "
       "are "
       "lost.",
       false},
      {3, "anna, ben",
       "The 3 RAM disks there now are ejected. Those that keep their files save them first; the files on the "
       "others are lost.",
       true},
      {0, "anna", "", true},
  };
  w->uninstalling.set(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.disks);
    w->disk_count.set(c.disks);
    w->ram_disk_folder_users.set(c.users);
    auto page = removal();
    ASSERT_TRUE(page);
    EXPECT_EQ(label(page.get(), 6), "The app, the qramdisk command, the driver and the service are removed.");
    EXPECT_EQ(page->eject_notice.instance() != nullptr, !c.eject.empty());
    if (!c.eject.empty()) {
      EXPECT_EQ(label(page->eject_notice.instance().get(), 4), c.eject);
    }
    ASSERT_EQ(page->folders_warning.instance() != nullptr, c.warning);
    if (c.warning) {
      // Searching backwards from position 0 can match only at the very start, so this checks that
      // the warning begins with the names.
      EXPECT_EQ(label(page->folders_warning.instance().get(), 4).rfind(c.users, 0), 0u);
    }
    ASSERT_TRUE(page->delete_data_row.instance());
  }
}

// The choice is bound both ways: the window's value ticks the row, and toggling the row writes
// back to the window.
TEST_F(PagesTest, RemovalPageColumnAndDeleteChoice) {
  w->uninstalling.set(true);
  w->delete_data.set(true);
  auto page = removal();
  ASSERT_TRUE(page);
  adapter->render_frame();
  auto row = page->delete_data_row.instance();
  EXPECT_TRUE(row->checked.get());
  EXPECT_EQ(row->label.get().str(), "Also delete saved copies and settings");
  row->toggle();
  EXPECT_FALSE(w->delete_data.get());
  // Paragraph and check row only: one gap of 16.
  const auto para = page->column.cell(0), check = page->column.cell(4);
  EXPECT_FLOAT_EQ(check.position, para.position + para.size + UninstallConfirmPage::SPACING);
}

// Node 5 is the button, node 8 its label and node 10 the focus ring. The button must be 28 wider
// than its label and stay narrower than the row, so it does not stretch with the page.
TEST_F(PagesTest, LicenceButtonIsItsLabelWideAndRingsOnlyWithFocus) {
  auto* notice = static_cast<LicenseNotice*>(start()->row(License));
  ASSERT_TRUE(notice);
  adapter->render_frame();
  const float sentence = notice->sentence.vertical.get().preferred;
  EXPECT_FLOAT_EQ(notice->layout_constraints(toolkit::Orientation::Vertical).preferred,
                  sentence + LicenseNotice::SPACING + LicenseNotice::BUTTON_HEIGHT);
  EXPECT_FLOAT_EQ(notice->item_geometry(5).width, notice->item_geometry(8).width + 28);
  EXPECT_LT(notice->item_geometry(5).width, notice->width.get());
  // At rest the clip hides the ring.
  EXPECT_TRUE(notice->focus.clip.clip.get());
  EXPECT_EQ(notice->item_geometry(10).width, 0);
  // The second Tab (after the appearance chooser) reaches the link; Space opens the licence page.
  adapter->key(toolkit::key::Tab);
  adapter->key(toolkit::key::Tab);
  settle();
  EXPECT_TRUE(notice->focus.area.has_focus.get());
  adapter->key(toolkit::key::Space);
  EXPECT_EQ(w->page.get(), static_cast<int>(PageState::License));
}

// Russian has three forms in use here: 1 and 21 take the first, 2 and 22 the second, 5 the third.
// Choosing by "one or more than one" would go wrong at 21.
TEST_F(PagesTest, EjectCountFollowsTheLanguagesPluralRule) {
  w->uninstalling.set(true);
  const int ru = static_cast<int>(*find_language("ru"));
  toolkit::current_translation_index().set(ru);
  for (int disks : {1, 2, 5, 21, 22}) {
    SCOPED_TRACE(disks);
    w->disk_count.set(disks);
    auto page = removal();
    ASSERT_TRUE(page && page->eject_notice.instance());
    EXPECT_EQ(label(page->eject_notice.instance().get(), 4),
              lookup_plural(texts::removal_eject_notice, ru, disks));
  }
  // 1 and 21 share a form; 2 and 5 do not.
  EXPECT_NE(lookup_plural(texts::removal_eject_notice, ru, 2),
            lookup_plural(texts::removal_eject_notice, ru, 5));
}

}  // namespace
}  // namespace qv::ui::testing
