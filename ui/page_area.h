#pragma once
// What the root holds in its page area and at the start of its button bar: the page body (its
// pages come later), the licence page and the language combo box.

#include <functional>
#include <memory>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/model.h"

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

// The page body: the pages' area, holding the current page in a column inset 28 from both
// sides. Nodes: 0 the area, 1 the content, 2 to 7 the start, removal confirmation, options,
// progress, done and failure pages (dynamic 0 to 5).
class PageBody final : public PlacedComponent {
 public:
  PageBody();
  ~PageBody() override;
  toolkit::EmptyItem area;
  toolkit::EmptyItem content;
  toolkit::ConditionalChild<StartPage> start_page;
  toolkit::ConditionalChild<UninstallConfirmPage> uninstall_page;
  toolkit::ConditionalChild<OptionsPage> options_page;
  toolkit::ConditionalChild<ProgressPage> progress_page;
  toolkit::ConditionalChild<FinishPage> finish_page;
  toolkit::ConditionalChild<FailurePage> failure_page;
  // The visible width, given by the root apart from the placement so that the pages' widths
  // never wait on the root's column, which measures the pages.
  std::function<float()> visible_width;

  static constexpr float INSET = 28;

  void init(const std::shared_ptr<SetupWindow>& root);
  // The pages' width: the content's width less both insets.
  float page_width() const;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 6; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;

 private:
  toolkit::Component* current_page() const;
  toolkit::ItemRect page_rect();
};

// The licence agreement's text over the whole page area.
class LicensePage final : public PlacedComponent {
 public:
  toolkit::EmptyItem area;
  toolkit::TextItem text;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};

// The language combo box, 170 x 36: the current language's native name and a chevron.
class LanguageComboBox final : public PlacedComponent {
 public:
  toolkit::BorderedRectangleItem face;  // 0
  toolkit::PlainTextItem current;       // 1
  toolkit::ImageItem chevron;           // 2
  toolkit::PointerAreaItem pointer;     // 3

  toolkit::Property<toolkit::ModelRc<LanguageRow>> model;
  toolkit::Property<int> current_index{0};
  toolkit::Callback<void(int)> selected;

  static constexpr float WIDTH = 170, HEIGHT = 36;

  void init();
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};

}  // namespace qv::ui
