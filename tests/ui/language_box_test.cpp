// The language combo box and its pop-up list: keys, opening and scrolling, choosing, fonts,
// looks and accessibility.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "tests/ui/setup_window_fixture.h"
#include "tests/ui/tree_checks.h"
#include "toolkit/input_event.h"

namespace qv::ui::testing {
namespace {

using toolkit::AccessibilityAction;
using toolkit::ItemWeak;
namespace key = toolkit::key;

class LanguageBoxTest : public SetupWindowTest {
 protected:
  void SetUp() override {
    SetupWindowTest::SetUp();
    // Japanese has a font of its own, the others take the theme's.
    w->languages.set(language_rows([](std::string_view code) { return code == "ja" ? "Yu Gothic UI" : ""; }));
    w->choose_language.set_handler([this](int index) { chosen.push_back(index); });
    settle();
  }
  LanguageComboBox& box() {
    settle();
    return *w->language_box.instance();
  }
  void focus_box() { adapter->window().set_focus(ItemWeak{w->language_box.instance(), 4}); }
  toolkit::HeadlessWindowAdapter* list_window() {
    auto popups = adapter->popups();
    return popups.empty() ? nullptr : popups.back().adapter.get();
  }
  std::vector<int> chosen;
};

TEST_F(LanguageBoxTest, TreesOfTheFieldTheListAndARow) {
  LanguageComboBox& b = box();
  expect_consistent(b, 7, 7);
  b.open_list();
  ASSERT_TRUE(b.list());
  expect_consistent(*b.list(), 37, 35);
  EXPECT_EQ(b.list()->node_array()[12].dynamic_index, 0u);
  EXPECT_EQ(b.list()->node_array()[5].dynamic_index, 1u);
  settle();
  ASSERT_EQ(b.list()->rows.entry_count(), 16u);
  expect_consistent(*b.list()->rows.instance(0), 4, 4);
  // Texts 12 in and 129 wide, the chevron's box at 149, 11 wide.
  EXPECT_EQ(b.item_geometry(2), (toolkit::ItemRect{12, 0, 129, 36}));
  EXPECT_EQ(b.item_geometry(3), (toolkit::ItemRect{149, 0, 11, 36}));
}

TEST_F(LanguageBoxTest, ClosedFieldKeys) {
  focus_box();
  EXPECT_TRUE(adapter->key(key::UpArrow));  // on the first language: taken, nothing chosen
  EXPECT_EQ(w->language_index.get(), 0);
  EXPECT_TRUE(chosen.empty());
  EXPECT_TRUE(adapter->key(key::DownArrow));
  EXPECT_EQ(w->language_index.get(), 1);
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_FALSE(box().list());
  EXPECT_FALSE(adapter->key("x"));
  w->language_index.set(15);
  EXPECT_TRUE(adapter->key(key::DownArrow));  // on the last: taken, nothing chosen
  EXPECT_EQ(chosen, std::vector<int>{1});
  for (const char* opener : {key::Return, key::Space}) {
    EXPECT_TRUE(adapter->key(opener));
    EXPECT_TRUE(box().list());
    box().close_list();
  }
}

TEST_F(LanguageBoxTest, ListOpensAboveTheFieldWithTheCurrentRowInView) {
  struct Case {
    int current;
    float position;
  };
  // The current row's top sits about 96 from the list's top, never past the list's ends.
  const Case cases[] = {{0, 0}, {2, 0}, {5, -68}, {15, 272 - 520}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    w->language_index.set(c.current);
    box().open_list();
    settle();
    auto list = box().list();
    ASSERT_TRUE(list);
    EXPECT_FLOAT_EQ(list->height.get(), 272);
    EXPECT_FLOAT_EQ(list->content_height(), 520);
    EXPECT_FLOAT_EQ(list->scroll.offset_y(), c.position);
    {
      auto popups = adapter->popups();
      ASSERT_EQ(popups.size(), 1u);
      const toolkit::ItemRect field = rect_of(w->language_box.instance(), 0);
      EXPECT_EQ(popups[0].rect, (toolkit::ItemRect{field.x, field.y - 4 - 272, 170, 272}));
      // The focus is in the list.
      EXPECT_TRUE(popups[0].adapter->window().focus_item() == (ItemWeak{list, 1}));
    }
    list.reset();
    box().close_list();
    settle();
    EXPECT_TRUE(adapter->popups().empty());
  }
  EXPECT_FLOAT_EQ(LanguageComboBox::list_height(8), 264);
}

TEST_F(LanguageBoxTest, TheOpenListFollowsItsFieldWhenTheWindowChangesItsSize) {
  box().open_list();
  settle();
  for (const auto& [width, height] : {std::pair{760.0f, 700.0f}, std::pair{640.0f, 560.0f}}) {
    adapter->set_size(width, height);
    settle();
    auto popups = adapter->popups();
    ASSERT_EQ(popups.size(), 1u);
    const toolkit::ItemRect field = rect_of(w->language_box.instance(), 0);
    EXPECT_EQ(popups[0].rect, (toolkit::ItemRect{field.x, field.y - 4 - 272, 170, 272})) << width;
  }
}

TEST_F(LanguageBoxTest, KeysAndWheelInTheOpenList) {
  w->language_index.set(1);
  box().open_list();
  settle();
  auto* popup = list_window();
  ASSERT_TRUE(popup);
  auto list = box().list();
  EXPECT_TRUE(popup->key(key::UpArrow));
  EXPECT_TRUE(popup->key(key::UpArrow));  // on the first language: taken, nothing more chosen
  EXPECT_EQ(chosen, std::vector<int>{0});
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(popup->key(key::DownArrow));
  EXPECT_EQ(w->language_index.get(), 15);
  // The last row is the list's bottom row.
  EXPECT_FLOAT_EQ(list->scroll.offset_y(), 272 - (15 * 32 + 4) - 32);
  popup->wheel(80, 100, -60);  // three rows back
  EXPECT_FLOAT_EQ(list->scroll.offset_y(), 272 - 516 + 96);
  popup->wheel(80, 100, -6000);
  EXPECT_FLOAT_EQ(list->scroll.offset_y(), 0);
  EXPECT_FALSE(popup->key("x"));
  EXPECT_TRUE(popup->key(key::Escape));
  settle();
  EXPECT_FALSE(box().list());
  EXPECT_EQ(w->language_index.get(), 15);  // what the arrows chose stays
  EXPECT_TRUE(adapter->window().focus_item() == (ItemWeak{w->language_box.instance(), 4}));
}

TEST_F(LanguageBoxTest, ClickingARowChoosesItAndCloses) {
  auto field = w->language_box.instance();
  const toolkit::ItemRect r = rect_of(field, 0);
  adapter->click(r.x + 20, r.y + 10);
  settle();
  ASSERT_TRUE(box().list());
  auto* popup = list_window();
  ASSERT_TRUE(popup);
  popup->render_frame();
  // Row 3 (Spanish): 4 + 3 x 32 from the list's top.
  popup->click(40, 4 + 3 * 32 + 16);
  settle();
  EXPECT_EQ(chosen, std::vector<int>{3});
  EXPECT_FALSE(box().list());
  // Choosing the current row again calls nothing.
  box().open_list();
  settle();
  list_window()->click(40, 4 + 3 * 32 + 16 + box().list()->scroll.offset_y());
  EXPECT_EQ(chosen, std::vector<int>{3});
}

TEST_F(LanguageBoxTest, RowsLookAndFonts) {
  w->language_index.set(6);  // Japanese
  LanguageComboBox& b = box();
  EXPECT_EQ(b.value.font_family.get().str(), "Yu Gothic UI");
  b.open_list();
  settle();
  auto list = b.list();
  auto theme = w->theme();
  auto japanese = list->rows.instance(6), english = list->rows.instance(0);
  EXPECT_EQ(japanese->name.font_family.get().str(), "Yu Gothic UI");
  EXPECT_EQ(english->name.font_family.get(), theme->font_family.get());
  EXPECT_EQ(japanese->name.font_weight.get(), 600);
  EXPECT_EQ(english->name.font_weight.get(), 400);
  EXPECT_EQ(japanese->mark.background.get(), theme->accent.get());
  EXPECT_EQ(english->mark.background.get().a, 0);
  // The row under the pointer only gets the hover background.
  auto korean = list->rows.instance(7);
  list_window()->render_frame();
  list_window()->move_pointer(40, 4 + 7 * 32 + 16 + list->scroll.offset_y());
  EXPECT_EQ(korean->row.background.get(), theme->subtle_overlay.get());
  EXPECT_EQ(korean->mark.background.get().a, 0);
  EXPECT_EQ(japanese->row.background.get().a, 0);
  // The field: focus wins over hover.
  b.close_list();
  settle();
  adapter->window().clear_focus();
  const toolkit::ItemRect r = rect_of(w->language_box.instance(), 0);
  adapter->move_pointer(r.x + 5, r.y + 5);
  EXPECT_EQ(b.frame.border_color.get(), with_alpha(theme->accent.get(), 0.6f));
  focus_box();
  EXPECT_EQ(b.frame.border_color.get(), theme->accent.get());
  EXPECT_FLOAT_EQ(b.frame.border_width.get(), 2);
  // An empty family follows the theme when the language changes the theme's font.
  w->language_index.set(0);
  theme->font_family.set(toolkit::SharedString("Other Face"));
  EXPECT_EQ(b.value.font_family.get().str(), "Other Face");
}

TEST_F(LanguageBoxTest, AccessibilityOfTheFieldAndTheRows) {
  LanguageComboBox& b = box();
  std::string value;
  ASSERT_TRUE(b.accessible_text(1, toolkit::AccessibleTextKind::Value, value));
  EXPECT_EQ(value, "English");
  EXPECT_EQ(b.accessible_role(1), toolkit::AccessibleRole::Combobox);
  for (auto action : {AccessibilityAction::Default, AccessibilityAction::Expand}) {
    EXPECT_TRUE(adapter->window().accessibility_action(ItemWeak{w->language_box.instance(), 1}, action));
    settle();
    ASSERT_TRUE(b.list());
    b.close_list();
  }
  b.open_list();
  settle();
  auto row = b.list()->rows.instance(4);
  std::string label;
  ASSERT_TRUE(row->accessible_text(0, toolkit::AccessibleTextKind::Label, label));
  EXPECT_EQ(label, "Français");
  EXPECT_EQ(row->accessible_role(0), toolkit::AccessibleRole::ListItem);
  row->accessibility_action(0, AccessibilityAction::Default);
  EXPECT_EQ(chosen, std::vector<int>{4});
  EXPECT_FALSE(b.list());
}

TEST_F(LanguageBoxTest, ThePlatformClosingTheListClosesIt) {
  box().open_list();
  settle();
  ASSERT_TRUE(list_window());
  list_window()->dismissed.call();
  settle();
  EXPECT_FALSE(box().list());
  EXPECT_TRUE(adapter->popups().empty());
  // Leaving the start page for the progress page takes the box and its list away.
  box().open_list();
  settle();
  w->page.set(1);
  settle();
  EXPECT_FALSE(w->language_box.instance());
  EXPECT_TRUE(adapter->popups().empty());
}

}  // namespace
}  // namespace qv::ui::testing
