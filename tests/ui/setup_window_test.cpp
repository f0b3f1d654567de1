#include "ui/setup_window.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

#include "tests/ui/setup_window_fixture.h"
#include "toolkit/text.h"
#include "ui/icons.h"
#include "ui/start_page.h"
#include "ui/text_table.h"

namespace qv::ui {
namespace {

using testing::SetupWindowTest;

TEST(ProblemValue, IsThePlusOneIn8BitsSoNoneIsZero) {
  EXPECT_EQ(problem_value(0xFF), 0);  // plain integer arithmetic would give 256
  EXPECT_EQ(folder_problem_value(std::nullopt), 0);
  EXPECT_EQ(folder_problem_value(FolderProblem::NotLocalNtfs), 1);
  EXPECT_EQ(folder_problem_value(FolderProblem::LeadsElsewhere), 3);
  EXPECT_EQ(folder_problem_value(FolderProblem::ServiceData), 5);
  EXPECT_EQ(folder_problem_value(FolderProblem::HoldsPercent), 6);
  EXPECT_EQ(folder_problem_value(FolderProblem::TooLong), 7);
  EXPECT_EQ(startup_problem_value(std::nullopt), 0);
  EXPECT_EQ(startup_problem_value(StartupProblem::NoPayload), 4);
}

TEST(PageIs, ComparesWithATolerance) {
  EXPECT_TRUE(page_is(2, PageState::Done));
  EXPECT_TRUE(page_is(2.0000005, PageState::Done));
  EXPECT_TRUE(page_is(1.9999995, PageState::Done));
  EXPECT_FALSE(page_is(2.00001, PageState::Done));
  EXPECT_FALSE(page_is(1.99999, PageState::Done));
  EXPECT_FALSE(page_is(3, PageState::Done));
  EXPECT_FALSE(page_is(-1, PageState::Start));
}

TEST_F(SetupWindowTest, DerivedFlagsFollowTheVersions) {
  struct Case {
    const char* installed;
    const char* mine;
    bool newer, uninstalling;
    bool changes, updating, already, choosable;
  };
  const Case cases[] = {
      {"", "1.3.1", false, false, false, false, false, true},       // first install
      {"1.2.0", "1.3.1", false, false, true, true, false, false},   // update
      {"1.3.1", "1.3.1", false, false, false, false, true, false},  // install again
      {"2.0", "1.3.1", true, false, true, false, false, false},     // downgrade: a plain install
      {"", "", false, false, false, false, true, true},             // both empty count as the same
      {"", "1.3.1", false, true, false, false, false, false},       // removal: no folder to choose
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed) + " / " + c.mine);
    w->installed_version.set(c.installed);
    w->this_version.set(c.mine);
    w->installed_is_newer.set(c.newer);
    w->uninstalling.set(c.uninstalling);
    EXPECT_EQ(w->version_changes.get(), c.changes);
    EXPECT_EQ(w->updating.get(), c.updating);
    EXPECT_EQ(w->installed_already.get(), c.already);
    EXPECT_EQ(w->folder_choosable.get(), c.choosable);
  }
}

TEST_F(SetupWindowTest, CanStartNeedsNoStartupProblemAndAGoodFolderWhenOneIsChosen) {
  struct Case {
    const char* installed;
    int startup, folder;
    bool can;
  };
  const Case cases[] = {
      {"", 0, 0, true},       {"", 0, 2, false}, {"", 1, 0, false},
      {"1.2.0", 0, 3, true},  // the folder is the installed one: its problem does not count
      {"1.2.0", 4, 0, false},
  };
  for (const Case& c : cases) {
    w->installed_version.set(c.installed);
    w->startup_problem.set(c.startup);
    w->folder_problem.set(c.folder);
    EXPECT_EQ(w->can_start.get(), c.can) << c.installed << " " << c.startup << " " << c.folder;
  }
}

TEST_F(SetupWindowTest, FolderProblemTextForEveryValue) {
  w->folder.set("D:\\Tools");
  w->folder_problem.set(1);
  EXPECT_EQ(w->folder_problem_text.get().str(),
            "Choose a folder on a local NTFS or ReFS drive: not on a network drive, a removable one or a RAM "
            "disk.");
  w->folder_problem.set(2);
  EXPECT_EQ(w->folder_problem_text.get().str(),
            "D:\\Tools has other files in it: choose an empty folder or another place.");
  w->folder_problem.set(4);
  EXPECT_EQ(
      w->folder_problem_text.get().str(),
      "The folder’s path holds “;”, which separates the folders in the PATH: choose a folder without it.");
  w->folder_problem.set(5);
  EXPECT_EQ(
      w->folder_problem_text.get().str(),
      "The Quolix RamDisk service keeps its data here: choose a folder neither inside its data folder nor "
      "around it.");
  w->folder_problem.set(6);
  EXPECT_EQ(w->folder_problem_text.get().str(),
            "The folder’s path holds “%”, which Windows takes for part of an environment variable: choose a "
            "folder without it.");
  w->folder_problem.set(7);
  EXPECT_EQ(w->folder_problem_text.get().str(),
            "The folder’s path is too long for Windows once the files are in it: choose a folder with a "
            "shorter path.");
  w->folder_problem.set(8);
  EXPECT_EQ(w->folder_problem_text.get().str(),
            "A folder name in the path ends in a space, which Windows does not always keep: choose a folder "
            "whose names do not end in a space.");
  w->folder_problem.set(9);
  EXPECT_EQ(w->folder_problem_text.get().str(),
            "Users other than administrators can rename, delete or change the access of a folder above this "
            "one: choose a folder that only administrators can change.");
  w->folder_problem.set(10);
  EXPECT_EQ(w->folder_problem_text.get().str(),
            "A folder above this one cannot be read to tell who else may change it: choose a folder whose "
            "folders above can be read.");
  for (int value : {0, 3, 11}) {
    w->folder_problem.set(value);
    EXPECT_TRUE(w->folder_problem_text.get().view().starts_with("The place chosen leads elsewhere")) << value;
  }
  EXPECT_EQ(w->folder_dialog_title.get().str(), "Where to install Quolix RamDisk");
}

TEST_F(SetupWindowTest, ProgressStepTextsFollowTheMode) {
  auto rows = [&] {
    std::vector<std::string> out;
    auto model = w->progress_step_texts.get();
    for (std::size_t i = 0; i < model->row_count(); ++i) out.push_back(model->row_data(i)->str());
    return out;
  };
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"Closing Quolix RamDisk", "Copying the files", "Installing the driver",
                                      "Starting the service", "Adding Quolix RamDisk to Windows"}));
  w->uninstalling.set(true);
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"Closing Quolix RamDisk", "Ejecting the RAM disks",
                                      "Removing the service", "Removing the driver", "Removing the files"}));
}

// Every page state and mode: the bar's buttons with their enabled state, the heading, the version
// line, the title and the badge.
TEST_F(SetupWindowTest, EachStateShowsItsButtonsHeadingVersionTitleAndBadge) {
  struct Case {
    const char* name;
    const char* installed;
    bool newer, uninstalling;
    int startup, folder, page;
    std::vector<std::string> buttons;
    bool primary_enabled;
    const char* heading;
    const char* version;
    const char* title;
    bool badge, language_box;
  };
  const Case cases[] = {
      {"first install",
       "",
       false,
       false,
       0,
       0,
       0,
       {"Options…", "Cancel", "Install"},
       true,
       "Install Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"update",
       "1.2.0",
       false,
       false,
       0,
       0,
       0,
       {"Remove…", "Cancel", "Update"},
       true,
       "Update Quolix RamDisk",
       "Version 1.3.1 replaces 1.2.0",
       "Quolix RamDisk Setup",
       false,
       true},
      {"install again",
       "1.3.1",
       false,
       false,
       0,
       0,
       0,
       {"Remove…", "Cancel", "Install Again"},
       true,
       "Install Quolix RamDisk again",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"downgrade",
       "2.0",
       true,
       false,
       0,
       0,
       0,
       {"Remove…", "Cancel", "Install"},
       true,
       "Install Quolix RamDisk",
       "Version 1.3.1 replaces 2.0",
       "Quolix RamDisk Setup",
       false,
       true},
      {"removal",
       "1.2.0",
       false,
       true,
       0,
       0,
       0,
       {"Cancel", "Remove"},
       true,
       "Remove Quolix RamDisk?",
       "Version 1.2.0",
       "Uninstall Quolix RamDisk",
       false,
       true},
      {"removal, nothing installed",
       "",
       false,
       true,
       0,
       0,
       0,
       {"Cancel", "Remove"},
       true,
       "Remove Quolix RamDisk?",
       "Version ",
       "Uninstall Quolix RamDisk",
       false,
       true},
      {"not administrator",
       "",
       false,
       false,
       1,
       0,
       0,
       {"Cancel", "Install"},
       false,
       "Install Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"old windows",
       "",
       false,
       false,
       2,
       0,
       0,
       {"Cancel", "Install"},
       false,
       "Install Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"other processor",
       "",
       false,
       false,
       3,
       0,
       0,
       {"Cancel", "Install"},
       false,
       "Install Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"no payload",
       "",
       false,
       false,
       4,
       0,
       0,
       {"Cancel", "Install"},
       false,
       "Install Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"folder not local",
       "",
       false,
       false,
       0,
       1,
       0,
       {"Options…", "Cancel", "Install"},
       false,
       "Install Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"folder not empty",
       "",
       false,
       false,
       0,
       2,
       4,
       {"Back", "Install"},
       false,
       "Options",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"folder leads elsewhere",
       "",
       false,
       false,
       0,
       3,
       4,
       {"Back", "Install"},
       false,
       "Options",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       true},
      {"licence",
       "",
       false,
       false,
       0,
       0,
       5,
       {"Back"},
       true,
       "License Agreement",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       false},
      {"progress",
       "",
       false,
       false,
       0,
       0,
       1,
       {"Cancel"},
       true,
       "Installing Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       false},
      {"progress, update",
       "1.2.0",
       false,
       false,
       0,
       0,
       1,
       {"Cancel"},
       true,
       "Updating Quolix RamDisk",
       "Version 1.3.1 replaces 1.2.0",
       "Quolix RamDisk Setup",
       false,
       false},
      {"progress, removal",
       "1.2.0",
       false,
       true,
       0,
       0,
       1,
       {"Cancel"},
       true,
       "Removing Quolix RamDisk",
       "Version 1.2.0",
       "Uninstall Quolix RamDisk",
       false,
       false},
      {"done",
       "",
       false,
       false,
       0,
       0,
       2,
       {"Done"},
       true,
       "Quolix RamDisk is installed",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       true,
       false},
      {"done, update",
       "1.2.0",
       false,
       false,
       0,
       0,
       2,
       {"Done"},
       true,
       "Quolix RamDisk is updated",
       "Version 1.3.1 replaces 1.2.0",
       "Quolix RamDisk Setup",
       true,
       false},
      {"done, removal",
       "1.2.0",
       false,
       true,
       0,
       0,
       2,
       {"Done"},
       true,
       "Quolix RamDisk is removed",
       "Version 1.2.0",
       "Uninstall Quolix RamDisk",
       true,
       false},
      {"failed",
       "",
       false,
       false,
       0,
       0,
       3,
       {"Close"},
       true,
       "Quolix RamDisk was not installed",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       true,
       false},
      {"failed, update",
       "1.2.0",
       false,
       false,
       0,
       0,
       3,
       {"Close"},
       true,
       "Quolix RamDisk was not installed",
       "Version 1.3.1 replaces 1.2.0",
       "Quolix RamDisk Setup",
       true,
       false},
      {"failed, removal",
       "1.2.0",
       false,
       true,
       0,
       0,
       3,
       {"Close"},
       true,
       "Quolix RamDisk was not removed completely",
       "Version 1.2.0",
       "Uninstall Quolix RamDisk",
       true,
       false},
      {"page out of range",
       "",
       false,
       false,
       0,
       0,
       9,
       {},
       true,
       "Install Quolix RamDisk",
       "Version 1.3.1",
       "Quolix RamDisk Setup",
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w->installed_version.set(c.installed);
    w->installed_is_newer.set(c.newer);
    w->uninstalling.set(c.uninstalling);
    w->startup_problem.set(c.startup);
    w->folder_problem.set(c.folder);
    w->page.set(c.page);
    settle();
    EXPECT_EQ(bar_texts(), c.buttons);
    if (auto& primary = w->button(BarButton::Primary)) {
      EXPECT_EQ(primary->enabled.get(), c.primary_enabled);
      EXPECT_EQ(primary->destructive.get(), c.uninstalling);
    }
    if (auto& cancel = w->button(BarButton::TrailingCancel)) {
      EXPECT_FALSE(cancel->enabled.get());
    }
    EXPECT_EQ(w->heading_text.get().str(), c.heading);
    EXPECT_EQ(w->version_text.get().str(), c.version);
    EXPECT_EQ(w->window_title.get().str(), c.title);
    EXPECT_EQ(w->window.title.get().str(), c.title);
    EXPECT_EQ(w->title_bar.caption_text.text.get().str(), c.title);
    EXPECT_EQ(w->badge.instance() != nullptr, c.badge);
    EXPECT_EQ(w->language_box.instance() != nullptr, c.language_box);
    EXPECT_EQ(w->license_page.instance() != nullptr, c.page == 5);
    EXPECT_EQ(w->page_body.instance() != nullptr, c.page != 5);
    EXPECT_EQ(w->title_bar.maximize.instance(), nullptr);
    if (auto& b = w->badge.instance()) {
      EXPECT_EQ(b->done.get(), c.page == 2);
    }
  }
}

TEST_F(SetupWindowTest, ButtonsActAsTheirTableSays) {
  int finishes = 0, removals = 0, starts = 0;
  w->finish.set_handler([&] { ++finishes; });
  w->prepare_removal.set_handler([&] { ++removals; });
  w->start_job.set_handler([&] { ++starts; });
  w->button(BarButton::Options)->activate();
  EXPECT_EQ(w->page.get(), 4);
  settle();
  w->button(BarButton::Back)->activate();
  EXPECT_EQ(w->page.get(), 0);
  settle();
  w->button(BarButton::Primary)->activate();
  w->button(BarButton::LeadingCancel)->activate();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(finishes, 1);
  w->installed_version.set("1.2.0");
  settle();
  w->button(BarButton::Remove)->activate();
  EXPECT_EQ(removals, 1);
  // A disabled primary button does nothing, by click or by the accessibility action.
  w->startup_problem.set(1);
  settle();
  w->button(BarButton::Primary)->accessibility_action(1, toolkit::AccessibilityAction::Default);
  auto r = rect_of(w->button(BarButton::Primary), 1);
  adapter->click(r.x + r.width / 2, r.y + r.height / 2);
  EXPECT_EQ(starts, 1);
  w->page.set(1);
  settle();
  w->button(BarButton::TrailingCancel)->activate();
  EXPECT_EQ(finishes, 1);
  w->page.set(2);
  settle();
  r = rect_of(w->button(BarButton::Close), 1);
  adapter->click(r.x + r.width / 2, r.y + r.height / 2);
  EXPECT_EQ(finishes, 1 + 1);
}

TEST_F(SetupWindowTest, BackIsFilledOnlyOnTheLicencePage) {
  w->page.set(4);
  settle();
  EXPECT_FALSE(w->button(BarButton::Back)->primary.get());
  w->page.set(5);
  settle();
  EXPECT_TRUE(w->button(BarButton::Back)->primary.get());
  EXPECT_NE(w->button(BarButton::Back)->icon_child.instance(), nullptr);
}

TEST_F(SetupWindowTest, TheBadgeComesAndGoesWithTheResultPages) {
  w->page.set(2);
  settle();
  auto first = w->badge.instance();
  ASSERT_NE(first, nullptr);
  w->page.set(3);
  settle();
  EXPECT_EQ(w->badge.instance(), first);  // kept while its condition holds
  EXPECT_FALSE(first->done.get());
  w->page.set(0);
  settle();
  EXPECT_EQ(w->badge.instance(), nullptr);
  w->page.set(2);
  settle();
  EXPECT_NE(w->badge.instance(), first);  // a new instance the second time
}

TEST_F(SetupWindowTest, JapaneseVersionLineTakesTheVersionsByNumber) {
  apply_ui_language(*w, "ja", {"Yu Gothic UI", "Yu Gothic UI Light"});
  w->installed_version.set("1.2.0");
  settle();
  EXPECT_EQ(w->version_text.get().str(), "バージョン1.2.0からバージョン1.3.1へ");
  EXPECT_EQ(w->button(BarButton::Primary)->text.get().str(), "更新");
  EXPECT_EQ(w->title_bar.minimize.label.get().str(), "最小化");
  EXPECT_EQ(w->theme()->font_family.get().str(), "Yu Gothic UI");
  EXPECT_EQ(w->window.default_font_family.get().str(), "Yu Gothic UI");
}

// Japanese and Traditional Chinese texts are drawn from different faces: each language's forms
// of the ideographs (here Noto Sans CJK's JP and TC faces, which Debian's fonts give).
TEST_F(SetupWindowTest, EachLanguageIsDrawnInItsOwnForms) {
  std::map<std::string, const toolkit::FontFace*> faces;
  for (const char* code : {"ja", "zh_TW"}) {
    apply_ui_language(*w, code, {"Segoe UI", "Segoe UI Light"});
    settle();
    auto page = w->page_body.instance()->start_page.instance();
    ASSERT_TRUE(page);
    const toolkit::SharedString text = page->introduction.text.text.get();
    const std::u32string chars = toolkit::decode_utf8(toolkit::strip_break_marks(text.view()));
    const toolkit::TextLayout layout =
        toolkit::default_shaper().layout(text.view(), text_style(page->introduction.text), {});
    ASSERT_FALSE(layout.lines.empty());
    // "高" (high, of high speed) is in both texts.
    const std::size_t at = chars.find(U'高');
    ASSERT_NE(at, std::u32string::npos) << code;
    std::size_t glyph = 0;
    for (std::size_t i = 0; i < at; ++i) glyph += chars[i] == U' ' ? 0 : 1;
    ASSERT_LT(glyph, layout.lines[0].glyphs.size());
    faces[code] = layout.lines[0].glyphs[glyph].face;
  }
  ASSERT_TRUE(faces["ja"] && faces["zh_TW"]);
  EXPECT_TRUE(faces["ja"]->has_family("Noto Sans CJK JP"));
  EXPECT_TRUE(faces["zh_TW"]->has_family("Noto Sans CJK TC"));
}

TEST_F(SetupWindowTest, UnknownLanguageKeepsTheIndexButSetsTheFonts) {
  apply_ui_language(*w, "de", {"Segoe UI", "Segoe UI Light"});
  EXPECT_EQ(w->window_title.get().str(), "Quolix RamDisk-Setup");
  apply_ui_language(*w, "xx", {"Other", "Other Light"});
  EXPECT_EQ(ui_language().index(), 2);
  EXPECT_EQ(w->window_title.get().str(), "Quolix RamDisk-Setup");
  EXPECT_EQ(w->theme()->light_font_family.get().str(), "Other Light");
  apply_ui_language(*w, "en", {"Segoe UI", "Segoe UI Light"});
  EXPECT_EQ(ui_language().index(), 0);
  EXPECT_EQ(w->window_title.get().str(), "Quolix RamDisk Setup");
}

TEST_F(SetupWindowTest, DarkSwitchesThePaletteAndEveryThemeColour) {
  auto theme = w->theme();
  EXPECT_EQ(w->palette()->color_scheme.get(), StylePalette::Light);
  EXPECT_EQ(w->window.background.get(), toolkit::Color::rgb(0xF5F5F7));
  EXPECT_EQ(theme->accent.get(), toolkit::Color::rgb(0x3D59FF));
  w->dark.set(true);
  settle();
  EXPECT_EQ(w->palette()->color_scheme.get(), StylePalette::Dark);
  EXPECT_TRUE(theme->dark.get());
  EXPECT_EQ(w->window.background.get(), toolkit::Color::rgb(0x1C1C1E));
  EXPECT_EQ(theme->text.get(), toolkit::Color::rgb(0xF5F5F7));
  EXPECT_EQ(theme->secondary_text.get(), toolkit::Color::argb(0x99EBEBF5));
  EXPECT_EQ(theme->accent.get(), toolkit::Color::rgb(0x6B85FF));
  EXPECT_EQ(w->separator.background.get(), toolkit::Color::argb(0x17FFFFFF));
  theme->accent_kind.set(2);
  EXPECT_EQ(theme->accent.get(), toolkit::Color::rgb(0xFF733D));
}

TEST_F(SetupWindowTest, SizeRequestsFollowTheContent) {
  EXPECT_EQ(w->layout_constraints(toolkit::Orientation::Horizontal).min,
            std::max(440.0f, w->bar_h.get().min));
  EXPECT_EQ(w->layout_constraints(toolkit::Orientation::Horizontal).preferred, 560);
  EXPECT_EQ(w->layout_constraints(toolkit::Orientation::Vertical).min, 360);
  EXPECT_EQ(w->layout_constraints(toolkit::Orientation::Vertical).preferred, 360);
  EXPECT_EQ(w->caption_buttons_width.get(), 92);
  EXPECT_EQ(w->caption_height.get(), 32);
  EXPECT_EQ(w->min_width.get(), 560);
  // Title bar 32, header (one-line heading) 28 + heading + 3 + version + 20, page body (the
  // start page's height), separator 1, bar 16 + 36 + 16.
  const float content = w->content_height.get();
  const float start_page =
      w->page_body.instance()->layout_constraints(toolkit::Orientation::Vertical).preferred;
  EXPECT_GT(start_page, 50);
  EXPECT_GT(content, 32 + 48 + start_page + 1 + 68);
  EXPECT_LT(content, 32 + 48 + start_page + 1 + 68 + 60);
  EXPECT_GE(w->preferred_width.get(), 28 + 170 + 8 + 8 + 28);
  resizes.clear();
  // A longer heading that wraps in a language makes the content taller, and the window is asked
  // again; the Progress page's bar is lower (no language box).
  w->page.set(1);
  settle();
  ASSERT_FALSE(resizes.empty());
  EXPECT_EQ(resizes.back().height, w->content_height.get());
  EXPECT_LT(resizes.back().height, content);
  // A bar wider than 560 asks for a wider window, and the window's minimum follows it.
  w->page.set(0);
  apply_ui_language(*w, "ja", {"Yu Gothic UI", "Yu Gothic UI Light"});
  settle();
  EXPECT_GT(w->preferred_width.get(), 560);
  EXPECT_EQ(resizes.back().width, w->preferred_width.get());
  EXPECT_EQ(w->layout_constraints(toolkit::Orientation::Horizontal).min, w->bar_h.get().min);
}

// At its narrowest the window still holds every button of its bar whole, in each language and
// on each page: the minimum follows the language and the page.
TEST_F(SetupWindowTest, TheWindowIsNeverNarrowerThanItsButtonBar) {
  for (const char* code : {"en", "de", "ru", "ja", "fr"}) {
    apply_ui_language(*w, code, {"Segoe UI", "Segoe UI Light"});
    for (const int page : {0, 4, 2}) {
      SCOPED_TRACE(std::string(code) + " page " + std::to_string(page));
      w->page.set(page);
      settle();
      const float narrowest = w->layout_constraints(toolkit::Orientation::Horizontal).min;
      EXPECT_GE(narrowest, 440);
      adapter->set_size(narrowest, height);
      settle();
      for (std::size_t k = 0; k < BAR_BUTTON_COUNT; ++k) {
        auto& b = w->button(static_cast<BarButton>(k));
        if (!b) continue;
        const toolkit::ItemRect cell =
            w->bar_cell(std::to_underlying(RootChild::FirstButton) + static_cast<std::uint32_t>(k));
        EXPECT_FLOAT_EQ(cell.width, b->layout_constraints(toolkit::Orientation::Horizontal).preferred)
            << b->text.get().str();
        EXPECT_LE(cell.x + cell.width, narrowest - 28 + 0.01f) << b->text.get().str();
      }
    }
  }
}

TEST_F(SetupWindowTest, FrameGeometry) {
  auto rect = [&](std::uint32_t node) { return rect_of(w, node); };
  EXPECT_EQ(rect(1), (toolkit::ItemRect{0, 0, 560, 32}));
  EXPECT_EQ(rect(12), (toolkit::ItemRect{12, 8, 16, 16}));
  EXPECT_EQ(rect(13), (toolkit::ItemRect{560 - 92, 0, 46, 32}));
  EXPECT_EQ(rect(15), (toolkit::ItemRect{560 - 46, 0, 46, 32}));
  EXPECT_EQ(rect(19), (toolkit::ItemRect{560 - 92 + 18, 11, 10, 10}));
  EXPECT_EQ(rect(26), (toolkit::ItemRect{28, 32 + 28, 56, 56}));
  const toolkit::ItemRect bar = rect(6);
  EXPECT_EQ(bar.y + bar.height, 420);
  EXPECT_EQ(rect(5), (toolkit::ItemRect{0, bar.y - 1, 560, 1}));
  EXPECT_EQ(rect(7), (toolkit::ItemRect{280, 210, 0, 0}));
  // The buttons sit at the right end, 8 apart, 28 from the edge; the language box at the left.
  auto primary = rect_of(w->button(BarButton::Primary), 0);
  auto cancel = rect_of(w->button(BarButton::LeadingCancel), 0);
  EXPECT_FLOAT_EQ(primary.x + primary.width, 560 - 28);
  EXPECT_FLOAT_EQ(cancel.x + cancel.width + 8, primary.x);
  EXPECT_EQ(primary.height, 32);
  EXPECT_FLOAT_EQ(primary.y, bar.y + 16 + 2);  // centred against the 36-high language box
  auto box = rect_of(w->language_box.instance(), 0);
  EXPECT_EQ(box, (toolkit::ItemRect{28, bar.y + 16, 170, 36}));
  w->page.set(2);
  settle();
  auto badge = rect_of(w->badge.instance(), 0);
  EXPECT_EQ(badge, (toolkit::ItemRect{28 + 38, 32 + 28 + 36, 22, 22}));
}

TEST_F(SetupWindowTest, ALongTitleIsCutAndTheCaptionButtonsKeepTheirWidth) {
  w->uninstalling.set(true);
  adapter->set_size(200, 420);
  settle();
  auto text = rect_of(w, 10);
  EXPECT_LE(text.x + text.width, 200 - 92 - 8 + 0.01f);
  EXPECT_EQ(rect_of(w, 15), (toolkit::ItemRect{200 - 46, 0, 46, 32}));
  EXPECT_EQ(w->title_bar.caption_text.overflow.get(), toolkit::TextOverflow::Elide);
}

TEST_F(SetupWindowTest, TheLogoPictureFollowsTheScale) {
  EXPECT_EQ(icons::logo_pixel_size(16, 1), 16);
  EXPECT_EQ(icons::logo_pixel_size(16, 1.5f), 24);
  EXPECT_EQ(icons::logo_pixel_size(56, 1.5f), 96);
  EXPECT_EQ(icons::logo_pixel_size(56, 1), 64);
  EXPECT_EQ(icons::logo_pixel_size(56, 8), 256);
  EXPECT_EQ(w->header.product_icon.source.get().natural_width(), 64);
  EXPECT_EQ(w->title_bar.logo.source.get().natural_width(), 16);
  // The window moves to a monitor of another DPI.
  adapter->window().set_scale_factor(1.5f);
  settle();
  EXPECT_EQ(w->header.product_icon.source.get().natural_width(), 96);
  EXPECT_EQ(w->title_bar.logo.source.get().natural_width(), 24);
}

// A child that outlives its root gives its bindings' defaults and its handlers do nothing.
TEST_F(SetupWindowTest, AChildWhoseRootIsGoneGivesDefaults) {
  int starts = 0;
  w->start_job.set_handler([&] { ++starts; });
  std::shared_ptr<ActionButton> primary = w->button(BarButton::Primary);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->text.get().str(), "Install");
  w->drop_window();
  w.reset();
  adapter.reset();
  // A language change makes the label's binding run again, without its root.
  toolkit::current_translation_index().set(2);
  EXPECT_EQ(primary->text.get().str(), "");
  EXPECT_EQ(primary->item_geometry(0).width, 0);
  primary->activate();
  EXPECT_EQ(starts, 0);
}

}  // namespace
}  // namespace qv::ui
