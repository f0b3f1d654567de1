#pragma once
// What the root holds in its page area: the page body with the pages, and the licence page.

#include <functional>
#include <memory>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/model.h"
#include "toolkit/scroll_view.h"
#include "ui/rows.h"
#include "ui/theme.h"

namespace qv::ui {

struct LanguageRow {
  toolkit::SharedString font_family;
  toolkit::SharedString native_name;
  friend bool operator==(const LanguageRow&, const LanguageRow&) = default;
};

// A child placed by its parent: the rectangle of its root relative to the parent's item.
class PlacedComponent : public toolkit::Component {
 public:
  std::function<toolkit::ItemRect()> placement;
  toolkit::ItemRect placed() const { return placement ? placement() : toolkit::ItemRect{}; }
};

class SetupWindow;
class StartPage;
class UninstallConfirmPage;
class OptionsPage;
class ProgressPage;
class FinishPage;
class FailurePage;

// The scroll bars' colours in the window's scheme.
void style_scroll_view(toolkit::ScrollView& view, const std::shared_ptr<Theme>& theme);

// The page body: a scroll view whose content is a column holding the current page, inset 28
// from both sides, above a filler that takes the height left over. Nodes: 0 the area, 1 the
// viewport, 2 and 3 the vertical and horizontal scroll bars, 4 the content (the column), 5 to
// 10 the pages (dynamic 0 to 5), 11 the filler, 12 to 23 and 24 to 35 the bars' parts.
class PageBody final : public PlacedComponent {
 public:
  PageBody();
  ~PageBody() override;
  toolkit::EmptyItem area;
  toolkit::ScrollView scroll;
  toolkit::EmptyItem content;
  toolkit::EmptyItem filler;
  toolkit::ConditionalChild<StartPage> start_page;                 // dynamic 0
  toolkit::ConditionalChild<UninstallConfirmPage> uninstall_page;  // dynamic 1
  toolkit::ConditionalChild<OptionsPage> options_page;             // dynamic 2
  toolkit::ConditionalChild<ProgressPage> progress_page;           // dynamic 3
  toolkit::ConditionalChild<FinishPage> finish_page;               // dynamic 4
  toolkit::ConditionalChild<FailurePage> failure_page;             // dynamic 5
  // The visible width, given by the root apart from the placement so that the pages' widths
  // never wait on the root's column, which measures the pages.
  std::function<float()> visible_width;
  // The column's cells: the six pages' slots and the filler (solved over the content height).
  toolkit::Property<std::vector<toolkit::CellPlacement>> column;
  toolkit::Property<toolkit::LayoutConstraints> column_h, column_v;

  static constexpr float INSET = 28, SPACING = 14;
  static constexpr std::uint32_t PAGE_COUNT = 6;

  void init(const std::shared_ptr<SetupWindow>& root);
  // The pages' width: the content's width less both insets.
  float page_width() const;
  toolkit::Component* page(std::uint32_t dynamic_index);
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return PAGE_COUNT; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  // Also scrolls back to the origin when another page has appeared.
  bool ensure_dynamic_children() override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;

 private:
  // The rectangle of a page's root in the content.
  toolkit::ItemRect page_rect(std::uint32_t dynamic_index);
  std::uint32_t shown_page_ = PAGE_COUNT;  // the holder whose page shows; PAGE_COUNT: none
};

// The licence agreement in a scroll view that takes the keyboard focus and scrolls by key.
// Nodes: 0 the focus area, 1 the viewport, 2 and 3 the scroll bars, 4 the content, 5 the text
// block, 6 the text, 7 to 18 and 19 to 30 the bars' parts.
class LicensePage final : public PlacedComponent {
 public:
  toolkit::KeyFocusAreaItem focus;
  toolkit::ScrollView scroll;
  toolkit::EmptyItem content;
  TextBlock text;
  toolkit::ClipAreaItem ring_clip;
  toolkit::BorderedRectangleItem ring;
  toolkit::Property<float> block_width{0.0f};
  toolkit::Property<toolkit::LayoutConstraints> content_h, content_v;

  static constexpr float INSET = 28, BOTTOM = 14, LINE = 40, FONT_SIZE = 12, RING_GAP = 8;

  void init(const std::shared_ptr<SetupWindow>& root);
  // The key handler's work: scrolls for Up, Down, Page Up, Page Down, Home and End.
  toolkit::EventResult key(const toolkit::KeyEvent& event);
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  bool ensure_dynamic_children() override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;

 private:
  toolkit::ItemRect ring_rect();
  bool focused_once_ = false;
};

}  // namespace qv::ui
