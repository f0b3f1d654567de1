// The root's node table and its live children, compared with tables written out by hand.

#include <gtest/gtest.h>
#include <sstream>

#include "common/fill.h"
#include "tests/ui/setup_window_fixture.h"

namespace qv::ui {
namespace {

using testing::SetupWindowTest;
using toolkit::ItemKind;

// Kinds the root is not expected to hold come out as "?", so a new one shows up as a difference in
// the dump.
const char* kind_name(ItemKind kind) {
  switch (kind) {
    case ItemKind::EmptyItem:
      return "Empty";
    case ItemKind::Rectangle:
      return "Rectangle";
    case ItemKind::Text:
      return "Text";
    case ItemKind::PlainText:
      return "PlainText";
    case ItemKind::Image:
      return "Image";
    case ItemKind::PointerArea:
      return "PointerArea";
    case ItemKind::Window:
      return "Window";
    default:
      return "?";
  }
}

// Any role beyond these three reads "none", so the dump cannot tell such roles apart.
const char* role_name(toolkit::AccessibleRole role) {
  switch (role) {
    case toolkit::AccessibleRole::Button:
      return "button";
    case toolkit::AccessibleRole::Image:
      return "image";
    case toolkit::AccessibleRole::Text:
      return "text";
    default:
      return "none";
  }
}

// One line per node: index, kind or dynamic index, parent, children, and the accessible role.
std::string dump(SetupWindow& w) {
  std::ostringstream out;
  auto nodes = w.node_array();
  for (std::uint32_t i = 0; i < nodes.size(); ++i) {
    const auto& n = nodes[i];
    // A dynamic node is only a place for a child component and has no item of its own, so it is
    // written out before anything asks for its kind or role.
    if (!n.is_item()) {
      out << i << " dyn" << n.dynamic_index << " p" << n.parent_index << "\n";
      continue;
    }
    out << i << " " << kind_name(w.get_item_ref(i).kind()) << " p" << n.parent_index;
    // Children lie next to each other, so a first index and a count describe them. The dump shows
    // the last one inclusively: index 1 with 8 children is "c1-8". A leaf has no range to show.
    if (n.children_count) out << " c" << n.children_index << "-" << n.children_index + n.children_count - 1;
    if (n.is_accessible) out << " acc " << role_name(w.accessible_role(i));
    out << "\n";
  }
  return out.str();
}

// The table can be checked against itself: "1 Empty p0 c9-11" means that nodes 9, 10 and 11 each
// say p1. The root names itself as its parent. Adding a node shifts the numbers after it, and with
// them the node numbers expected from the live children below.
TEST_F(SetupWindowTest, NodeTableIsTheRootTree) {
  const char* expected =
      "0 Window p0 c1-8\n"
      "1 Empty p0 c9-11\n"
      "2 Empty p0 c24-25\n"
      "3 dyn1 p0\n"
      "4 dyn2 p0\n"
      "5 Rectangle p0\n"
      "6 Empty p0 c31-39\n"
      "7 Empty p0\n"
      "8 Rectangle p0\n"
      "9 Empty p1 c12-12\n"
      "10 Text p1 acc text\n"
      "11 Empty p1 c13-15\n"
      "12 Image p9 acc none\n"
      "13 Rectangle p11 c16-18 acc button\n"
      "14 dyn11 p11\n"
      "15 Rectangle p11 c20-22 acc button\n"
      "16 Empty p13 c19-19 acc none\n"
      "17 PointerArea p13\n"
      "18 PointerArea p13\n"
      "19 Image p16 acc image\n"
      "20 Empty p15 c23-23 acc none\n"
      "21 PointerArea p15\n"
      "22 PointerArea p15\n"
      "23 Image p20 acc image\n"
      "24 Empty p2 c26-27\n"
      "25 Empty p2 c28-29\n"
      "26 Image p24 acc none\n"
      "27 dyn0 p24\n"
      "28 Empty p25 c30-30\n"
      "29 PlainText p25 acc text\n"
      "30 Text p28 acc text\n"
      "31 dyn3 p6\n"
      "32 Empty p6\n"
      "33 dyn4 p6\n"
      "34 dyn5 p6\n"
      "35 dyn6 p6\n"
      "36 dyn7 p6\n"
      "37 dyn8 p6\n"
      "38 dyn9 p6\n"
      "39 dyn10 p6\n";
  EXPECT_EQ(dump(*w), expected);
  // The 40 nodes include 12 dynamic ones, which take no place in the item array: 40 - 12 = 28.
  EXPECT_EQ(w->item_array().size(), 28u);
}

// The live children, by dynamic index, with the node each reports in the root.
std::string live(SetupWindow& w) {
  // The position in this list is the dynamic index, so the order has to match the root's: PageBody
  // is 1 and belongs to the node shown as dyn1.
  const char* names[ROOT_DYNAMIC_COUNT] = {"HeaderBadge",          "PageBody",      "LicensePage",
                                           "LanguageComboBox",     "OptionsButton", "RemoveButton",
                                           "LeadingCancelButton",  "BackButton",    "PrimaryButton",
                                           "TrailingCancelButton", "CloseButton",   "MaximizeCaptionButton"};
  std::string out;
  for (std::uint32_t d = 0; d < ROOT_DYNAMIC_COUNT; ++d) {
    // The range {0, 0} marks a conditional that has no child now. Skipping it matters, because the
    // slot would stay empty and the lock below would give null.
    if (w.subtree_range(d) == toolkit::IndexRange{0, 0}) continue;
    std::weak_ptr<toolkit::Component> slot;
    w.subtree(d, 0, slot);
    toolkit::ItemWeak parent;
    // The child itself reports where it hangs, which checks the link upwards as well: PageBody
    // must answer 3, the node that holds dyn1 in the table.
    slot.lock()->parent_node(parent);
    out += fill("{}@{} ", names[d], parent.node);
  }
  return out;
}

// Expected names stand in order of dynamic index, not of place on the screen. On page 0 an
// installed version swaps the options button for the remove button, and uninstalling drops that
// one too. Page 5 has the licence page in place of the page body.
TEST_F(SetupWindowTest, LiveChildrenForSomeStates) {
  struct Case {
    int page;
    const char* installed;
    bool uninstalling;
    const char* expected;
  };
  const Case cases[] = {
      {0, "", false,
       "PageBody@3 LanguageComboBox@31 OptionsButton@33 LeadingCancelButton@35 PrimaryButton@37 "},
      {0, "1.2.0", false,
       "PageBody@3 LanguageComboBox@31 RemoveButton@34 LeadingCancelButton@35 PrimaryButton@37 "},
      {0, "1.2.0", true, "PageBody@3 LanguageComboBox@31 LeadingCancelButton@35 PrimaryButton@37 "},
      {1, "", false, "PageBody@3 TrailingCancelButton@38 "},
      {2, "", false, "HeaderBadge@27 PageBody@3 CloseButton@39 "},
      {3, "", false, "HeaderBadge@27 PageBody@3 CloseButton@39 "},
      {4, "", false, "PageBody@3 LanguageComboBox@31 BackButton@36 PrimaryButton@37 "},
      {5, "", false, "LicensePage@4 BackButton@36 "},
  };
  // Each case sets all three properties before settling, so the children seen belong to that state
  // alone and the order of the cases does not matter.
  for (const Case& c : cases) {
    w->page.set(c.page);
    w->installed_version.set(c.installed);
    w->uninstalling.set(c.uninstalling);
    settle();
    EXPECT_EQ(live(*w), c.expected) << c.page;
  }
  // A conditional's only instance is 0: asking for 1 leaves the slot as it was.
  std::weak_ptr<toolkit::Component> slot;
  w->subtree(1, 1, slot);
  EXPECT_TRUE(slot.expired());
}

}  // namespace
}  // namespace qv::ui
