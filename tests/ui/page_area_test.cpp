// The page body's and the licence page's scroll views: their trees, the pages' width and
// height, the wheel, the focus kept in view and the licence page's keys.

#include <gtest/gtest.h>
#include <string>

#include "tests/ui/setup_window_fixture.h"
#include "tests/ui/tree_checks.h"
#include "toolkit/accessibility.h"
#include "toolkit/input_event.h"
#include "toolkit/text.h"
#include "ui/license_text.h"
#include "ui/start_page.h"
#include "ui/text_table.h"

namespace qv::ui::testing {
namespace {

using toolkit::ItemKind;
namespace key = toolkit::key;

class PageAreaTest : public SetupWindowTest {
 protected:
  PageBody& body() {
    settle();
    return *w->page_body.instance();
  }
  std::shared_ptr<LicensePage> license() {
    settle();
    return w->license_page.instance();
  }
  // A text long enough to scroll at any window size here.
  static std::string long_text() {
    std::string text;
    for (int i = 1; i <= 120; ++i) text += "Paragraph " + std::to_string(i) + " of the licence agreement.\n";
    return text;
  }
};

TEST_F(PageAreaTest, TreesOfThePageBodyAndTheLicencePage) {
  PageBody& b = body();
  expect_consistent(b, 36, 30);
  auto n = b.node_array();
  EXPECT_EQ(b.get_item_ref(1).kind(), ItemKind::ScrollViewport);
  EXPECT_EQ(b.get_item_ref(2).kind(), ItemKind::ClipArea);
  EXPECT_EQ(b.get_item_ref(3).kind(), ItemKind::ClipArea);
  for (std::uint32_t d = 0; d < 6; ++d) {
    EXPECT_FALSE(n[5 + d].is_item());
    EXPECT_EQ(n[5 + d].dynamic_index, d);
    EXPECT_EQ(n[5 + d].parent_index, 4u);
  }
  EXPECT_EQ(n[12].parent_index, 2u);
  EXPECT_EQ(n[24].parent_index, 3u);

  w->license_text.set(long_text());
  w->page.set(static_cast<int>(PageState::License));
  auto page = license();
  ASSERT_TRUE(page);
  EXPECT_FALSE(w->page_body.instance());
  expect_consistent(*page, 33, 33);
  EXPECT_EQ(page->get_item_ref(0).kind(), ItemKind::KeyFocusArea);
  EXPECT_EQ(page->get_item_ref(7).kind(), ItemKind::Text);
  EXPECT_EQ(page->accessible_role(7), toolkit::AccessibleRole::Text);
  std::string label;
  EXPECT_TRUE(page->accessible_text(7, toolkit::AccessibleTextKind::Label, label));
  EXPECT_EQ(label, long_text());
  EXPECT_EQ(page->get_item_ref(4).kind(), ItemKind::ClipArea);
  EXPECT_EQ(page->get_item_ref(8).kind(), ItemKind::BorderedRectangle);
}

// Tab stops on the licence text: its ring shows there, around the text and inside the page.
TEST_F(PageAreaTest, TheLicenceRingShowsWhileTheTextHasTheFocus) {
  w->license_text.set(long_text());
  w->page.set(static_cast<int>(PageState::License));
  settle();
  auto page = license();
  ASSERT_TRUE(page);
  adapter->render_frame();
  EXPECT_TRUE(adapter->window().focus_item() == (toolkit::ItemWeak{page, 0}));
  EXPECT_FALSE(page->ring_clip.clip.get());
  const toolkit::ItemRect area = rect_of(page, 0), ring = rect_of(page, 8), text = rect_of(page, 7);
  EXPECT_LT(ring.x, text.x);
  EXPECT_GE(ring.x, area.x);
  EXPECT_LE(ring.x + ring.width, rect_of(page, 9).x);  // clear of the scroll bar
  EXPECT_LE(ring.y + ring.height, area.y + area.height);
  EXPECT_TRUE(adapter->key(toolkit::key::Tab));
  EXPECT_FALSE(adapter->window().focus_item() == (toolkit::ItemWeak{page, 0}));
  EXPECT_TRUE(page->ring_clip.clip.get());
}

TEST_F(PageAreaTest, PagesAreMeasuredAtTheBodysWidth) {
  for (float window_width : {440.0f, 720.0f}) {
    SCOPED_TRACE(window_width);
    adapter->set_size(window_width, 420);
    w->page.set(1);
    settle();
    w->page.set(0);
    PageBody& b = body();
    auto page = b.start_page.instance();
    ASSERT_TRUE(page);
    EXPECT_FLOAT_EQ(b.page_width(), window_width - 56);
    adapter->render_frame();
    const toolkit::ItemRect r = rect_of(page, 0);
    EXPECT_FLOAT_EQ(r.width, window_width - 56);
    const float preferred = page->layout_constraints(toolkit::Orientation::Vertical).preferred;
    EXPECT_GE(r.height, preferred);
    // The frame asks for the page's height as it wraps at this width.
    EXPECT_FLOAT_EQ(b.layout_constraints(toolkit::Orientation::Vertical).preferred,
                    preferred + PageBody::SPACING);
  }
}

TEST_F(PageAreaTest, WheelScrollsTheBodyWithinItsEnds) {
  adapter->set_size(560, 330);
  PageBody& b = body();
  adapter->render_frame();
  const float visible = b.scroll.visible_height.get(), content = b.scroll.content_height.get();
  ASSERT_GT(content, visible + 48) << "the start page must be taller than the page area here";
  EXPECT_TRUE(b.scroll.shows_vertical());
  EXPECT_FALSE(b.scroll.shows_horizontal());
  const toolkit::ItemRect area = rect_of(w->page_body.instance(), 0);
  const float x = area.x + area.width / 2, y = area.y + area.height / 2;
  adapter->wheel(x, y, 48);
  EXPECT_FLOAT_EQ(b.scroll.offset_y(), -48);
  adapter->wheel(x, y, 10000);
  EXPECT_FLOAT_EQ(b.scroll.offset_y(), visible - content);
  adapter->wheel(x, y, -10000);
  EXPECT_FLOAT_EQ(b.scroll.offset_y(), 0);
  // The vertical bar's forward arrow moves one line.
  const toolkit::ItemRect arrow = rect_of(w->page_body.instance(), 12 + 10);
  adapter->click(arrow.x + 4, arrow.y + 4);
  EXPECT_FLOAT_EQ(b.scroll.offset_y(), -toolkit::ScrollView::LINE);
}

TEST_F(PageAreaTest, TheBarsHandleDragsAndItsTrackPages) {
  w->license_text.set(long_text());
  w->page.set(static_cast<int>(PageState::License));
  auto page = license();
  ASSERT_TRUE(page);
  adapter->render_frame();
  toolkit::ScrollView& view = page->scroll;
  const float range = -view.min_y();
  // Node 9 is the vertical bar's background: 14 wide at the right edge.
  const toolkit::ItemRect bar = rect_of(page, 9), handle = rect_of(page, 9 + 6), track = rect_of(page, 9 + 4);
  EXPECT_FLOAT_EQ(bar.width, 14);
  EXPECT_FLOAT_EQ(bar.x + bar.width, rect_of(page, 0).x + rect_of(page, 0).width);
  EXPECT_FLOAT_EQ(handle.y, track.y);
  // Dragging the handle by d moves the text by d x range / (track - handle).
  const float x = handle.x + handle.width / 2, y = handle.y + handle.height / 2;
  auto& window = adapter->window();
  window.dispatch_pointer({toolkit::PointerEvent::Kind::Move, x, y});
  window.dispatch_pointer({toolkit::PointerEvent::Kind::Press, x, y, toolkit::PointerButton::Left});
  window.dispatch_pointer({toolkit::PointerEvent::Kind::Move, x, y + 20});
  EXPECT_NEAR(view.offset_y(), -20 * range / (track.height - handle.height), 0.01f);
  window.dispatch_pointer({toolkit::PointerEvent::Kind::Move, x, y + 10000});
  EXPECT_FLOAT_EQ(view.offset_y(), -range);
  window.dispatch_pointer({toolkit::PointerEvent::Kind::Release, x, y + 10000, toolkit::PointerButton::Left});
  // A click on the track above the handle pages back by the visible height.
  adapter->render_frame();
  view.scroll_y_to(-range);
  adapter->click(x, track.y + 2);
  EXPECT_FLOAT_EQ(view.offset_y(), -range + view.visible_height.get());
}

TEST_F(PageAreaTest, FocusScrollsIntoView) {
  adapter->set_size(560, 330);
  PageBody& b = body();
  adapter->render_frame();
  auto* notice = static_cast<LicenseNotice*>(b.start_page.instance()->row(8));
  ASSERT_TRUE(notice);
  // Tab until the licence button, at the page's bottom, has the focus.
  for (int i = 0;
       i < 20 && !(adapter->window().focus_item() == toolkit::ItemWeak{notice->weak_from_this(), 6}); ++i)
    adapter->key(key::Tab);
  ASSERT_TRUE(adapter->window().focus_item() == (toolkit::ItemWeak{notice->weak_from_this(), 6}));
  adapter->render_frame();
  const toolkit::ItemRect button = rect_of(notice->self_rc(), 6), area = rect_of(w->page_body.instance(), 0);
  EXPECT_LT(b.scroll.offset_y(), 0);
  EXPECT_GE(button.y, area.y);
  EXPECT_LE(button.y + button.height, area.y + area.height + 0.01f);
}

TEST_F(PageAreaTest, NarrowContentScrollsSideways) {
  adapter->set_size(90, 420);
  PageBody& b = body();
  adapter->render_frame();
  EXPECT_FLOAT_EQ(b.scroll.visible_width.get(), 90);
  EXPECT_FLOAT_EQ(b.scroll.content_width.get(), std::max(90.0f, b.column_h.get().min));
  EXPECT_GT(b.scroll.content_width.get(), 90);
  EXPECT_TRUE(b.scroll.shows_horizontal());
  adapter->set_size(30, 420);
  settle();
  EXPECT_FLOAT_EQ(rect_of(w->page_body.instance(), 0).width, 50);
}

// A folder longer than the row wraps inside it, after a "\\": nothing of the start page reaches
// past the page's right edge and the page never scrolls sideways.
TEST_F(PageAreaTest, ALongFolderWrapsInsideThePage) {
  w->folder.set(
      "C:\\Tools\\VeryLongFolderNameForTestingTheEllipsis\\AnotherQuiteLongSubfolderName"
      "\\AndOneMore\\Quolix RamDisk");
  adapter->set_size(560, 900);  // the whole page in view
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    apply_ui_language(*w, code, {"Segoe UI", "Segoe UI Light"});
    PageBody& b = body();
    adapter->render_frame();
    auto page = b.start_page.instance();
    ASSERT_TRUE(page);
    EXPECT_FALSE(b.scroll.shows_horizontal());
    EXPECT_FLOAT_EQ(b.scroll.content_width.get(), b.scroll.visible_width.get());
    const toolkit::ItemRect area = rect_of(w->page_body.instance(), 0);
    const auto snapshot = toolkit::accessibility_snapshot(adapter->window());
    bool dark_seen = false;
    for (const toolkit::AccessibleNode& n : snapshot.nodes) {
      if (n.bounds.y < area.y || n.bounds.y >= area.y + area.height) continue;  // the page's nodes
      EXPECT_LE(n.bounds.x + n.bounds.width, area.x + area.width - PageBody::INSET + 0.01f)
          << n.label.value_or("");
      dark_seen = dark_seen || n.label == lookup_text(texts::appearance_dark, *find_language(code));
    }
    EXPECT_TRUE(dark_seen);
    // Each line of the folder's row fits the row's text, the folder broken after a "\\".
    toolkit::TextProperties& text = page->folder_row.text.text;
    const toolkit::ItemRect box = rect_of(page, 17);
    const toolkit::TextLayout layout = toolkit::default_shaper().layout(
        text.text.get().view(), text_style(text), {box.width, 0, toolkit::TextWrap::WordWrap});
    EXPECT_GE(layout.lines.size(), 3u);
    for (const toolkit::TextLine& line : layout.lines) EXPECT_LE(line.width, box.width + 0.01f);
  }
}

// Each page starts at its origin, whatever the page before was scrolled to.
TEST_F(PageAreaTest, APageShowsFromItsOrigin) {
  adapter->set_size(560, 330);
  PageBody& b = body();
  adapter->render_frame();
  ASSERT_TRUE(b.scroll.shows_vertical());
  b.scroll.scroll_y_to(-1000);
  b.scroll.viewport.viewport_x.set(-28);  // as a page too wide for its window would be
  ASSERT_LT(b.scroll.offset_y(), 0);
  w->page.set(static_cast<int>(PageState::Options));
  settle();
  EXPECT_FLOAT_EQ(body().scroll.offset_x(), 0);
  EXPECT_FLOAT_EQ(body().scroll.offset_y(), 0);
  // A change inside the page keeps where it is scrolled to.
  b.scroll.scroll_y_to(-40);
  w->add_to_path.set(!w->add_to_path.get());
  settle();
  EXPECT_FLOAT_EQ(body().scroll.offset_y(), -40);
}

TEST_F(PageAreaTest, PageOutsideTheStatesShowsTheFillerOnly) {
  w->page.set(9);
  PageBody& b = body();
  for (std::uint32_t d = 0; d < PageBody::PAGE_COUNT; ++d) EXPECT_FALSE(b.page(d));
  EXPECT_FLOAT_EQ(b.layout_constraints(toolkit::Orientation::Vertical).preferred, 0);
  EXPECT_FLOAT_EQ(b.layout_constraints(toolkit::Orientation::Vertical).min, 50);
}

TEST_F(PageAreaTest, LicencePageTakesTheFocusAndScrollsByKey) {
  w->license_text.set(long_text());
  w->page.set(static_cast<int>(PageState::License));
  auto page = license();
  ASSERT_TRUE(page);
  EXPECT_TRUE(adapter->window().focus_item() == (toolkit::ItemWeak{page, 0}));
  EXPECT_TRUE(page->focus.has_focus.get());
  const float v = page->scroll.visible_height.get();
  const float t = v - page->scroll.content_height.get();
  ASSERT_LT(t, -3 * v);
  struct Case {
    const char* key;
    float from, to;
  };
  const Case cases[] = {
      {key::DownArrow, 0, -40},  {key::DownArrow, t + 10, t}, {key::UpArrow, -100, -60},
      {key::UpArrow, -10, 0},    {key::UpArrow, 0, 0},        {key::PageDown, 0, -v},
      {key::PageDown, t + 1, t}, {key::PageUp, -v - 5, -5},   {key::PageUp, -5, 0},
      {key::Home, t, 0},         {key::Home, -v, 0},          {key::End, 0, t},
      {key::End, -v, t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key from ") + std::to_string(c.from));
    page->scroll.viewport.viewport_y.set(c.from);
    EXPECT_TRUE(adapter->key(c.key));
    EXPECT_FLOAT_EQ(page->scroll.offset_y(), c.to);
  }
  page->scroll.viewport.viewport_y.set(-80);
  EXPECT_FALSE(adapter->key("a"));
  EXPECT_FLOAT_EQ(page->scroll.offset_y(), -80);
  // The text is 28 in from both sides and ends 14 above the content's bottom.
  adapter->render_frame();
  EXPECT_FLOAT_EQ(page->item_geometry(6).x, 28);
  EXPECT_FLOAT_EQ(page->item_geometry(6).width, page->scroll.content_width.get() - 56);
  EXPECT_FLOAT_EQ(page->item_geometry(6).height + 14, page->scroll.content_height.get());
  // Back on the start page, the page body starts at its top again.
  w->page.set(0);
  EXPECT_FLOAT_EQ(body().scroll.offset_y(), 0);
}

TEST_F(PageAreaTest, ShortLicenceDoesNotScroll) {
  w->license_text.set(std::string(built_in_license_text()));
  ASSERT_FALSE(built_in_license_text().empty());
  w->page.set(static_cast<int>(PageState::License));
  auto page = license();
  ASSERT_TRUE(page);
  adapter->set_size(560, 900);
  settle();
  ASSERT_FALSE(page->scroll.shows_vertical());
  EXPECT_FALSE(adapter->key(key::Home));
  EXPECT_FALSE(adapter->key(key::End));
  EXPECT_TRUE(adapter->key(key::DownArrow));  // consumed, though nothing moves
  EXPECT_FLOAT_EQ(page->scroll.offset_y(), 0);
}

}  // namespace
}  // namespace qv::ui::testing
