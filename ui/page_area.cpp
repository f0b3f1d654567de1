#include "ui/page_area.h"

#include "ui/finish_page.h"
#include "ui/icons.h"
#include "ui/options_page.h"
#include "ui/progress_page.h"
#include "ui/setup_window.h"
#include "ui/start_page.h"
#include "ui/theme.h"
#include "ui/uninstall_confirm_page.h"

namespace qv::ui {

using namespace toolkit;

namespace {
constexpr TreeNode body_nodes[] = {
    TreeNode::item(false, 1, 1, 0, 0),  // 0 area
    TreeNode::item(false, 6, 2, 0, 1),  // 1 content
    TreeNode::dynamic(0, 1),            // 2 start page
    TreeNode::dynamic(1, 1),            // 3 removal confirmation page
    TreeNode::dynamic(2, 1),            // 4 options page
    TreeNode::dynamic(3, 1),            // 5 progress page
    TreeNode::dynamic(4, 1),            // 6 done page
    TreeNode::dynamic(5, 1),            // 7 failure page
};
constexpr TreeItemEntry body_items[] = {
    {ItemKind::EmptyItem, &item_of<PageBody, &PageBody::area>},
    {ItemKind::EmptyItem, &item_of<PageBody, &PageBody::content>},
};

constexpr TreeNode license_nodes[] = {TreeNode::item(false, 1, 1, 0, 0), TreeNode::item(true, 0, 2, 0, 1)};
constexpr TreeItemEntry license_items[] = {
    {ItemKind::EmptyItem, &item_of<LicensePage, &LicensePage::area>},
    {ItemKind::Text, &item_of<LicensePage, &LicensePage::text>},
};
constexpr float LICENSE_INSET = 28;

constexpr TreeNode combo_nodes[] = {
    TreeNode::item(true, 3, 1, 0, 0),   // 0 face
    TreeNode::item(false, 0, 4, 0, 1),  // 1 current language
    TreeNode::item(false, 0, 4, 0, 2),  // 2 chevron
    TreeNode::item(false, 0, 4, 0, 3),  // 3 pointer area
};
constexpr TreeItemEntry combo_items[] = {
    {ItemKind::BorderedRectangle, &item_of<LanguageComboBox, &LanguageComboBox::face>},
    {ItemKind::PlainText, &item_of<LanguageComboBox, &LanguageComboBox::current>},
    {ItemKind::Image, &item_of<LanguageComboBox, &LanguageComboBox::chevron>},
    {ItemKind::PointerArea, &item_of<LanguageComboBox, &LanguageComboBox::pointer>},
};
}  // namespace

PageBody::PageBody() = default;
PageBody::~PageBody() = default;

void PageBody::init(const std::shared_ptr<SetupWindow>& root) {
  std::weak_ptr<SetupWindow> weak = root;
  auto on_start = [weak](bool removal) {
    return [weak, removal] {
      auto w = weak.lock();
      return w && page_is(w->page.get(), PageState::Start) && w->uninstalling.get() == removal;
    };
  };
  start_page.condition.set_binding(on_start(false));
  uninstall_page.condition.set_binding(on_start(true));
  start_page.set_factory([this, weak] {
    auto page = StartPage::create(weak.lock(), self_rc(), 2);
    page->placement = [this] { return page_rect(); };
    page->width_source = [this] { return page_width(); };
    return page;
  });
  uninstall_page.set_factory([this, weak] {
    auto page = UninstallConfirmPage::create(weak.lock(), self_rc(), 3);
    page->placement = [this] { return page_rect(); };
    page->width_source = [this] { return page_width(); };
    return page;
  });
  // The other pages, each made afresh on every visit.
  auto pages = [this, weak](auto& holder, PageState state, std::uint32_t node, auto create) {
    holder.condition.set_binding([weak, state] {
      auto w = weak.lock();
      return w && page_is(w->page.get(), state);
    });
    holder.set_factory([this, weak, node, create] {
      auto page = create(weak.lock(), self_rc(), node);
      page->placement = [this] { return page_rect(); };
      page->width_source = [this] { return page_width(); };
      return page;
    });
  };
  pages(options_page, PageState::Options, 4, &OptionsPage::create);
  pages(progress_page, PageState::Progress, 5, &ProgressPage::create);
  pages(finish_page, PageState::Done, 6, &FinishPage::create);
  pages(failure_page, PageState::Failed, 7, &FailurePage::create);
}

float PageBody::page_width() const {
  const float visible = std::max(visible_width ? visible_width() : placed().width, 50.0f);
  return std::max(0.0f, visible - 2 * INSET);
}

Component* PageBody::current_page() const {
  for (std::uint32_t d = 0; d < 6; ++d)
    if (auto page = const_cast<PageBody*>(this)->dynamic_holder(d)->instance_at(0)) return page.get();
  return nullptr;
}

ItemRect PageBody::page_rect() {
  Component* page = current_page();
  const float preferred = page ? page->layout_constraints(Orientation::Vertical).preferred : 0;
  return {INSET, 0, page_width(), std::max(preferred, placed().height)};
}

DynamicHolder* PageBody::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index == 0) return &start_page;
  if (dynamic_index == 1) return &uninstall_page;
  if (dynamic_index == 2) return &options_page;
  if (dynamic_index == 3) return &progress_page;
  if (dynamic_index == 4) return &finish_page;
  if (dynamic_index == 5) return &failure_page;
  return nullptr;
}
std::span<const TreeNode> PageBody::node_array() const { return body_nodes; }
std::span<const TreeItemEntry> PageBody::item_array() const { return body_items; }
LayoutConstraints PageBody::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) return {FLT_MAX, 100, 50, 0, 0, 1};
  for (std::uint32_t d = 0; d < 6; ++d) (void)dynamic_holder(d)->range();
  Component* page = current_page();
  const float preferred = page ? page->layout_constraints(Orientation::Vertical).preferred : 0;
  return {FLT_MAX, 100, 50, 0, preferred, 1};
}
ItemRect PageBody::item_geometry(std::uint32_t index) {
  const ItemRect r = placed();
  if (index == 0) return r;
  if (index == 1) return {0, 0, r.width, std::max(r.height, page_rect().height)};
  return {};
}

std::span<const TreeNode> LicensePage::node_array() const { return license_nodes; }
std::span<const TreeItemEntry> LicensePage::item_array() const { return license_items; }
LayoutConstraints LicensePage::layout_constraints(Orientation) { return LayoutConstraints::stretchable(); }
ItemRect LicensePage::item_geometry(std::uint32_t index) {
  const ItemRect r = placed();
  if (index == 0) return r;
  if (index == 1) return {LICENSE_INSET, 0, std::max(0.0f, r.width - 2 * LICENSE_INSET), r.height};
  return {};
}
AccessibleRole LicensePage::accessible_role(std::uint32_t index) const {
  return index == 1 ? AccessibleRole::Text : AccessibleRole::None;
}
bool LicensePage::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 1 || kind != AccessibleTextKind::Label) return false;
  result = text.text.get().str();
  return true;
}

void LanguageComboBox::init() {
  std::weak_ptr<Theme> theme = globals()->global<Theme>();
  face.border_radius.set(8);
  face.border_width.set(1);
  face.background.set_binding([theme] {
    auto t = theme.lock();
    return t ? t->control_background.get() : colors::white;
  });
  face.border_color.set_binding([theme] {
    auto t = theme.lock();
    return t ? t->hover_overlay.get() : colors::transparent;
  });
  current.text.set_binding([this] {
    auto rows = model.get();
    if (!rows) return SharedString();
    auto row = rows->row_data(static_cast<std::size_t>(std::max(0, current_index.get())));
    return row ? row->native_name : SharedString();
  });
  current.font_size.set(13);
  current.vertical_alignment.set(TextVerticalAlignment::Center);
  current.color.set_binding([theme] {
    auto t = theme.lock();
    return t ? t->text.get() : colors::text.light;
  });
  chevron.source.set(icons::chevron_down());
  chevron.colorize.set_binding([theme] {
    auto t = theme.lock();
    return t ? t->secondary_text.get() : colors::secondary_text.light;
  });
}

std::span<const TreeNode> LanguageComboBox::node_array() const { return combo_nodes; }
std::span<const TreeItemEntry> LanguageComboBox::item_array() const { return combo_items; }
LayoutConstraints LanguageComboBox::layout_constraints(Orientation orientation) {
  return LayoutConstraints::fixed(orientation == Orientation::Horizontal ? WIDTH : HEIGHT);
}
ItemRect LanguageComboBox::item_geometry(std::uint32_t index) {
  switch (index) {
    case 0: {
      ItemRect r = placed();
      return {r.x, r.y, WIDTH, HEIGHT};
    }
    case 1:
      return {12, 0, WIDTH - 12 - 36, HEIGHT};
    case 2:
      return {WIDTH - 30, (HEIGHT - 20) / 2, 20, 20};
    case 3:
      return {0, 0, WIDTH, HEIGHT};
    default:
      return {};
  }
}
AccessibleRole LanguageComboBox::accessible_role(std::uint32_t index) const {
  return index == 0 ? AccessibleRole::Combobox : AccessibleRole::None;
}
bool LanguageComboBox::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 0 || kind != AccessibleTextKind::Value) return false;
  result = current.text.get().str();
  return true;
}

}  // namespace qv::ui
