#include "ui/language_box.h"

#include "ui/icons.h"
#include "ui/theme.h"

namespace qv::ui {

using namespace toolkit;

namespace {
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
