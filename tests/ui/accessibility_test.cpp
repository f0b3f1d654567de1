// The accessible nodes of the live setup window on each page.

#include "toolkit/accessibility.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/ui/setup_window_fixture.h"

namespace qv::ui::testing {
namespace {

using toolkit::AccessibleRole;

std::string role_name(AccessibleRole role) {
  // There is no default case, so a compiler that checks switches over enums can report a newly
  // added role; until it is named here, such a role comes out as "?".
  switch (role) {
    case AccessibleRole::None:
      return "none";
    case AccessibleRole::Button:
      return "button";
    case AccessibleRole::Checkbox:
      return "checkbox";
    case AccessibleRole::Combobox:
      return "combobox";
    case AccessibleRole::Image:
      return "image";
    case AccessibleRole::Text:
      return "text";
    case AccessibleRole::ListItem:
      return "list-item";
  }
  return "?";
}

// One line per node: its depth, role, texts and actions.
std::vector<std::string> lines(const toolkit::AccessibilitySnapshot& s) {
  std::vector<std::string> out;
  for (const auto& n : s.nodes) {
    int depth = 0;
    // Follows the parent indexes up to a node whose parent is negative, which is a root. An image
    // in a box in a button takes two steps, so its line starts with 4 spaces.
    for (int p = n.parent; p >= 0; p = s.nodes[static_cast<std::size_t>(p)].parent) ++depth;
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += role_name(n.role);
    if (n.label) line += " \"" + *n.label + "\"";
    if (n.value) line += " value=\"" + *n.value + "\"";
    // A state the node does not report is left out of the line, which differs from "false": the
    // combobox lines have no enabled= part at all.
    if (n.checked) line += " checked=" + *n.checked;
    if (n.enabled) line += " enabled=" + *n.enabled;
    // The two actions are tested independently and written in this fixed order, so a combobox that
    // supports both ends in "[default] [expand]".
    if (n.supports(toolkit::AccessibilityAction::Default)) line += " [default]";
    if (n.supports(toolkit::AccessibilityAction::Expand)) line += " [expand]";
    out.push_back(line);
  }
  return out;
}

// The frame's nodes above the page: the title bar and the header.
std::vector<std::string> frame(const std::string& title, const std::string& heading,
                               const std::string& version, bool badge = false) {
  // These lines are in tree order. The window buttons' images sit two levels deep and so have 4
  // spaces, which keeps them apart from the "  image" lines that some tests count.
  std::vector<std::string> out{
      "none",  // the program icon
      "text \"" + title + "\"",
      "button \"Minimize\" enabled=true [default]",
      "  none",
      "    image",
      "button \"Close\" enabled=true [default]",
      "  none",
      "    image",
      "none",  // the product icon
  };
  // The badge comes after the product icon and before the heading, so it has to be inserted at
  // this point; it makes the frame 13 lines long instead of 11.
  if (badge) out.insert(out.end(), {"none", "  image"});
  out.push_back("text \"" + heading + "\"");
  out.push_back("text \"" + version + "\"");
  return out;
}

// The text appears twice, as the button's label and as its text child. A disabled button still
// lists its default action, so only enabled= changes. Buttons with an icon have more children and
// are spelled out in the tests.
std::vector<std::string> bar_button(const std::string& text, bool enabled = true) {
  return {"button \"" + text + "\" enabled=" + (enabled ? "true" : "false") + " [default]",
          "  text \"" + text + "\""};
}

// Strings the parts together in the order given, which must be the tree's order, as the tests
// compare the result line by line.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class AccessibilityTest : public SetupWindowTest {
 protected:
  void SetUp() override {
    SetupWindowTest::SetUp();
    w->languages.set(language_rows([](std::string_view) { return std::string(); }));
    // The start page and the options page both show this folder, so their expected lines have to
    // change along with it.
    w->folder.set("C:\\Program Files\\Quolix RamDisk");
  }
  // Returns a copy that does not follow the window: call it again after changing a property.
  // settle() runs before the snapshot is taken.
  std::vector<std::string> tree() {
    settle();
    return lines(toolkit::accessibility_snapshot(adapter->window()));
  }
};

TEST_F(AccessibilityTest, StartPageOfAFirstInstall) {
  // The whole tree is compared, so a node that is added, lost or moved makes the test fail. The
  // three appearance choices have no label of their own; their wording is found only in the text
  // child.
  const std::vector<std::string> expected = join({
      frame("Quolix RamDisk Setup", "Install Quolix RamDisk", "Version 1.3.1"),
      {
          "text \"RAM disks are fast drives in memory, for builds, caches and temporary files.\"",
          "none",
          "  image",
          "text \"The app and the qramdisk command, in C:\\Program Files\\Quolix RamDisk\"",
          "none",
          "  image",
          "text \"The RAM disk driver, and the service that makes the disks, also before anyone signs in\"",
          "none",
          "  image",
          "text \"The qramdisk command works in every new console\"",
          "text \"Appearance\"",
          "button checked=true enabled=true [default]",
          "  text \"Like Windows\"",
          "button checked=false enabled=true [default]",
          "  text \"Light\"",
          "button checked=false enabled=true [default]",
          "  text \"Dark\"",
          "text \"By installing, you accept the license agreement.\"",
          "button \"License Agreement…\" enabled=true [default]",
          "  text \"License Agreement…\"",
          "combobox value=\"English\" [default] [expand]",
          "  text \"English\"",
          "  none",
          "    image",
      },
      bar_button("Options…"),
      bar_button("Cancel"),
      bar_button("Install"),
  });
  EXPECT_EQ(tree(), expected);
}

TEST_F(AccessibilityTest, StartPageRowsComeAndGoWithTheirConditions) {
  // No console row without the PATH choice; a start-up problem replaces the licence line and
  // disables the primary button.
  w->add_to_path.set(false);
  // Only the rows in question are counted, so the rest of the page may change freely. A count of 0
  // would also result from a changed wording, so these strings must stay equal to those in
  // StartPageOfAFirstInstall, which expects them to be present.
  auto now = tree();
  EXPECT_EQ(std::count(now.begin(), now.end(), "text \"The qramdisk command works in every new console\""),
            0);
  w->startup_problem.set(1);
  now = tree();
  EXPECT_EQ(std::count(now.begin(), now.end(), "text \"By installing, you accept the license agreement.\""),
            0);
  EXPECT_EQ(std::count(now.begin(), now.end(), "button \"License Agreement…\" enabled=true [default]"), 0);
  // The button stays in the tree and keeps its action; only its enabled state changes. add_to_path
  // is still false here, so both conditions apply together.
  EXPECT_EQ(std::count(now.begin(), now.end(), "button \"Install\" enabled=false [default]"), 1);
}

TEST_F(AccessibilityTest, RemovalConfirmation) {
  // The header shows this version when removing, where the install pages show 1.3.1, and the disk
  // count below turns up in the sentence about ejected disks.
  w->installed_version.set("1.2.0");
  w->uninstalling.set(true);
  w->disk_count.set(2);
  const std::vector<std::string> expected = join({
      frame("Uninstall Quolix RamDisk", "Remove Quolix RamDisk?", "Version 1.2.0"),
      {
          "text \"The app, the qramdisk command, the driver and the service are removed.\"",
          "none",
          "  image",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, cut to the column limit
          "text \"The 2 RAM disks there now are ejected. Those that keep their files save them first; the "
          "files on "
          "the others are lost.\"",
          "checkbox \"Also delete saved copies and settings\" checked=false enabled=true [default]",
          "  text \"Also delete saved copies and settings\"",
          "  text \"The saved files of disks that keep them, startup disks, templates and settings. Kept, "
          "they are "
          "there again if Quolix RamDisk is installed again.\"",
          "combobox value=\"English\" [default] [expand]",
          "  text \"English\"",
          "  none",
          "    image",
      },
      bar_button("Cancel"),
      bar_button("Remove"),
  });
  EXPECT_EQ(tree(), expected);
  // The check box's checked text follows the property at once.
  w->delete_data.set(true);
  // Counted from the end: 4 lines for the two bar buttons, 4 for the combobox and 3 for the check
  // box with its texts make 11, so this is the check box's own line, index 15 of 26. Rows added
  // after it change this number.
  EXPECT_EQ(tree().at(expected.size() - 11),
            "checkbox \"Also delete saved copies and settings\" checked=true enabled=true [default]");
}

TEST_F(AccessibilityTest, LicencePage) {
  w->license_text.set("Terms.");
  w->page.set(static_cast<int>(PageState::License));
  // This page has no bar buttons: the tree ends with the Back button, which is spelled out because
  // it holds an icon as well as its text.
  const std::vector<std::string> expected = join({
      frame("Quolix RamDisk Setup", "License Agreement", "Version 1.3.1"),
      {"text \"Terms.\"", "button \"Back\" enabled=true [default]", "  none", "    image", "  text \"Back\""},
  });
  EXPECT_EQ(tree(), expected);
}

TEST_F(AccessibilityTest, BarButtonsOfTheOtherPages) {
  struct Case {
    PageState page;
    std::vector<std::string> bar;
    // How many lines are exactly "  image", that is, images one level deep. Deeper images, such as
    // those in the title bar or in the log button, have 4 spaces and do not count.
    long images;
  };
  const Case cases[] = {
      {PageState::Progress, bar_button("Cancel", false), 0},
      {PageState::Done, bar_button("Done"), 1},
      {PageState::Failed, bar_button("Close"), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.page));
    w->page.set(static_cast<int>(c.page));
    auto now = tree();
    // Has to stop the test when it fails, as the range below starts c.bar.size() lines before the
    // end and would otherwise begin ahead of the vector.
    ASSERT_GE(now.size(), c.bar.size());
    EXPECT_EQ(std::vector<std::string>(now.end() - static_cast<std::ptrdiff_t>(c.bar.size()), now.end()),
              c.bar);
    // The result badge's image, on the done and failure pages only, and the failure page's
    // error icon.
    EXPECT_EQ(std::count(now.begin(), now.end(), "  image"), c.images);
  }
}

TEST_F(AccessibilityTest, OptionsPage) {
  w->page.set(static_cast<int>(PageState::Options));
  // A check box is labelled with its title only; an explanation below the title is a second text
  // child, as with the console command. The choice between all users and one user is a pair of
  // buttons with a checked state and no label.
  const std::vector<std::string> expected = join({
      frame("Quolix RamDisk Setup", "Options", "Version 1.3.1"),
      {
          "text \"Folder\"",
          "text \"C:\\Program Files\\Quolix RamDisk\"",
          "button \"Change…\" enabled=true [default]",
          "  none",
          "    image",
          "  text \"Change…\"",
          "text \"Shortcuts\"",
          "checkbox \"In the Start menu\" checked=true enabled=true [default]",
          "  text \"In the Start menu\"",
          "checkbox \"On the desktop\" checked=true enabled=true [default]",
          "  text \"On the desktop\"",
          "button checked=true enabled=true [default]",
          "  text \"For all users\"",
          "button checked=false enabled=true [default]",
          "  text \"Only for me\"",
          "text \"Command line\"",
          "checkbox \"The qramdisk command works in every new console\" checked=true enabled=true [default]",
          "  text \"The qramdisk command works in every new console\"",
          "  text \"Its folder goes in the system PATH, so it is found without its full path.\"",
          "text \"Start with Windows\"",
          "checkbox \"Open Quolix RamDisk\" checked=true enabled=true [default]",
          "  text \"Open Quolix RamDisk\"",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line, cut to the column limit
          "checkbox \"Only the icon in the notification area, without the window.\" checked=true "
          "enabled=true "
          "[default]",
          "  text \"Only the icon in the notification area, without the window.\"",
          "combobox value=\"English\" [default] [expand]",
          "  text \"English\"",
          "  none",
          "    image",
      },
      {"button \"Back\" enabled=true [default]", "  none", "    image", "  text \"Back\""},
      bar_button("Install"),
  });
  EXPECT_EQ(tree(), expected);
}

TEST_F(AccessibilityTest, TheDefaultActionOfACheckRowTogglesItAndDimsItsDependant) {
  w->page.set(static_cast<int>(PageState::Options));
  settle();
  // Must stay alive for as long as start is used, since start points into its nodes.
  toolkit::AccessibilitySnapshot s = toolkit::accessibility_snapshot(adapter->window());
  const toolkit::AccessibleNode* start = nullptr;
  // The label is unique among this page's check boxes, but the done page has one with the same
  // label, so the page set above determines which one is found.
  for (const auto& n : s.nodes)
    if (n.role == AccessibleRole::Checkbox && n.label == "Open Quolix RamDisk") start = &n;
  // The key is read through this pointer next, so a missing row has to end the test here.
  ASSERT_TRUE(start);
  EXPECT_TRUE(toolkit::run_accessibility_action(adapter->window(), start->key,
                                                toolkit::AccessibilityAction::Default));
  // A new snapshot is needed, as s still holds the state from before the action.
  auto now = tree();
  EXPECT_EQ(std::count(now.begin(), now.end(),
                       "checkbox \"Open Quolix RamDisk\" checked=false enabled=true [default]"),
            1);
  // The dependent row keeps checked=true and only becomes disabled, so the user's choice is not
  // lost while the row above is off.
  EXPECT_EQ(
      std::count(now.begin(), now.end(),
                 "checkbox \"Only the icon in the notification area, without the window.\" checked=true "
                 "enabled=false [default]"),
      1);
}

TEST_F(AccessibilityTest, ProgressPage) {
  w->page.set(static_cast<int>(PageState::Progress));
  // Steps count from 0, so 1 means the first step is finished. It alone gets a check mark, placed
  // before its text; the other four are plain text lines.
  w->progress_step.set(1);
  const std::vector<std::string> expected = join({
      frame("Quolix RamDisk Setup", "Installing Quolix RamDisk", "Version 1.3.1"),
      {
          "none",  // the finished step's check mark
          "  image",
          "text \"Closing Quolix RamDisk\"",
          "text \"Copying the files\"",
          "text \"Installing the driver\"",
          "text \"Starting the service\"",
          "text \"Adding Quolix RamDisk to Windows\"",
      },
      bar_button("Cancel", false),
  });
  EXPECT_EQ(tree(), expected);
}

TEST_F(AccessibilityTest, DonePage) {
  w->page.set(static_cast<int>(PageState::Done));
  // The last argument adds the result badge to the frame, which accounts for the single "  image"
  // line that BarButtonsOfTheOtherPages counts on this page.
  const std::vector<std::string> expected = join({
      frame("Quolix RamDisk Setup", "Quolix RamDisk is installed", "Version 1.3.1", true),
      {
          "text \"Quolix RamDisk is in the Start menu, and the qramdisk command works in new consoles.\"",
          "checkbox \"Open Quolix RamDisk\" checked=true enabled=true [default]",
          "  text \"Open Quolix RamDisk\"",
      },
      bar_button("Done"),
  });
  EXPECT_EQ(tree(), expected);
}

TEST_F(AccessibilityTest, FailurePage) {
  w->page.set(static_cast<int>(PageState::Failed));
  // The message is shown as it is in a node of its own, apart from the sentence about undoing. Its
  // icon and the header's badge are the two images counted for this page in
  // BarButtonsOfTheOtherPages.
  w->error_text.set("It broke.");
  const std::vector<std::string> expected = join({
      frame("Quolix RamDisk Setup", "Quolix RamDisk was not installed", "Version 1.3.1", true),
      {
          "none",  // the error notice's icon box
          "  image",
          "text \"It broke.\"",
          "text \"What was done is undone: everything is as it was before.\"",
          "button \"Show the Log\" enabled=true [default]",
          "  none",
          "    image",
          "  text \"Show the Log\"",
      },
      bar_button("Close"),
  });
  EXPECT_EQ(tree(), expected);
}

// The break marks of the Japanese and Chinese texts only steer line breaks: accessible names are
// the texts as they read.
TEST_F(AccessibilityTest, JapaneseAndChineseNamesCarryNoBreakMarks) {
  struct Case {
    const char* code;
    PageState page;
    bool uninstalling;
  };
  const Case cases[] = {
      {"ja", PageState::Start, false},     {"ja", PageState::Start, true},
      {"ja", PageState::Options, false},   {"ja", PageState::Progress, false},
      {"ja", PageState::Done, false},      {"ja", PageState::Failed, true},
      {"zh_CN", PageState::Start, true},   {"zh_CN", PageState::Done, false},
      {"zh_TW", PageState::Start, false},  {"zh_TW", PageState::Options, false},
      {"zh_TW", PageState::Failed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(static_cast<int>(c.page)));
    apply_ui_language(*w, c.code, {"Segoe UI", "Segoe UI Light"});
    // One window serves all the cases, so version, mode and page are set every time; otherwise a
    // removal case such as the Japanese failure page would leave its values to the next one.
    w->installed_version.set(c.uninstalling ? "1.2.0" : "");
    w->uninstalling.set(c.uninstalling);
    w->page.set(static_cast<int>(c.page));
    const std::vector<std::string> nodes = tree();
    // Guards the loop below, which would pass without checking anything if the tree were empty.
    EXPECT_GT(nodes.size(), 10u);
    // U+200B is the zero width space. It cannot be seen in a printed line, so a node reported here
    // may look just like a correct one.
    for (const std::string& node : nodes) EXPECT_EQ(node.find("\u200B"), std::string::npos) << node;
  }
  // The loop ended in Traditional Chinese on the failure page, so language and state are set anew.
  // Searching for complete lines shows that the wording itself is intact, which the search for
  // marks alone would not.
  apply_ui_language(*w, "ja", {"Segoe UI", "Segoe UI Light"});
  w->installed_version.set("");
  w->uninstalling.set(false);
  w->page.set(static_cast<int>(PageState::Done));
  const std::vector<std::string> nodes = tree();
  EXPECT_NE(std::ranges::find(nodes, "text \"Quolix RamDiskがインストールされました\""), nodes.end());
  // The adjoining literals form one string, and the node has to equal it entirely, so a mark left
  // at any point in the sentence would make the search fail.
  EXPECT_NE(std::ranges::find(nodes,
                              "text \"Quolix RamDiskはスタートメニューから起動でき、qramdiskコマンドは新しい"
                              "コンソールで使用できます。\""),
            nodes.end());
}

}  // namespace
}  // namespace qv::ui::testing
