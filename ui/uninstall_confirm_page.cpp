/*
 * Builds the removal page as one column of five slots: a paragraph, three conditional notices and
 * a check row. The bindings set up in create read the setup window's state; a row's condition
 * decides whether it exists and its factory builds it. The column's slot callback gathers the
 * vertical limits of the existing rows, and the geometry code reads the resulting cells back. Node
 * numbers, dynamic indices and column slots are separate numberings that must change together: the
 * eject notice is node 2, dynamic 0 and slot 1.
 */
#include "ui/uninstall_confirm_page.h"

#include <array>
#include <string>

#include "toolkit/translation.h"
#include "ui/setup_window.h"
#include "ui/text_table.h"
#include "ui/texts.h"

namespace qv::ui {

using namespace toolkit;

namespace {
// Node 0 has five children starting at node 1, and node 1 has one child at node 6. A node's
// children sit next to each other in the array, so the paragraph's text comes after the rows.
constexpr TreeNode page_nodes[] = {
    TreeNode::item(false, 5, 1, 0, 0),  // 0 column
    TreeNode::item(false, 1, 6, 0, 1),  // 1 paragraph
    TreeNode::dynamic(0, 0),            // 2 eject notice
    TreeNode::dynamic(1, 0),            // 3 folders warning
    TreeNode::dynamic(2, 0),            // 4 the service's answer
    TreeNode::dynamic(3, 0),            // 5 delete-data row
    TreeNode::item(true, 0, 7, 1, 2),   // 6 paragraph's text
};
// A member pointer cannot name a field nested inside paragraph, so two functions reach it instead.
// The cast is unchecked and needs a component of this page's type.
Item& paragraph_block(Component& c) { return static_cast<UninstallConfirmPage&>(c).paragraph.block; }
Item& paragraph_text(Component& c) { return static_cast<UninstallConfirmPage&>(c).paragraph.text; }
// The last argument of each item node above is an index into this table.
constexpr TreeItemEntry page_items[] = {
    {ItemKind::EmptyItem, &item_of<UninstallConfirmPage, &UninstallConfirmPage::column_item>},
    {ItemKind::EmptyItem, &paragraph_block},
    {ItemKind::Text, &paragraph_text},
};

}  // namespace

std::shared_ptr<UninstallConfirmPage> UninstallConfirmPage::create(const std::shared_ptr<SetupWindow>& root,
                                                                   const std::shared_ptr<Component>& parent,
                                                                   std::uint32_t parent_node) {
  return make_component<UninstallConfirmPage>(parent->globals(), [&](UninstallConfirmPage& p) {
    p.set_parent(parent, parent_node);
    std::shared_ptr<Theme> theme = p.globals()->global<Theme>();
    // Weak, because the closures stored in the page would otherwise keep the window alive.
    std::weak_ptr<SetupWindow> weak = root;
    // A raw pointer, since a shared one held by the page's own members would be a cycle that keeps
    // the page alive.
    UninstallConfirmPage* self = &p;

    p.paragraph.init(theme, 12, 0, [wt = std::weak_ptr<Theme>(theme)] {
      auto t = wt.lock();
      return t ? secondary_color(*t) : colors::secondary_text.light;
    });
    p.paragraph.text.text.set_binding([] { return SharedString(tr(texts::removal_summary)); });
    // Never narrower than the paragraph's minimum: with a page 300 wide and a minimum of 340 the
    // width is 340.
    p.paragraph.width.set_binding(
        [self] { return std::max(self->width(), self->paragraph.horizontal.get().min); });

    p.eject_notice.condition.set_binding(
        on_root(weak, [](SetupWindow& w) { return w.disk_count.get() > 0; }));
    p.eject_notice.set_factory([self, weak] {
      return column_notice(*self, self->column, 2, 1, 1, on_root(weak, [](SetupWindow& w) {
        return SharedString(lookup_plural(texts::removal_eject_notice, current_translation_index().get(),
                                          w.disk_count.get()));
      }));
    });
    p.folders_warning.condition.set_binding(
        on_root(weak, [](SetupWindow& w) { return !w.ram_disk_folder_users.get().empty(); }));
    p.folders_warning.set_factory([self, weak] {
      return column_notice(*self, self->column, 3, 2, 1, on_root(weak, [](SetupWindow& w) {
        const std::string users = w.ram_disk_folder_users.get().str();
        // The view points into users, so that local string must live until tr returns.
        const std::array<std::string_view, 1> args{users};
        return SharedString(tr(texts::ram_disk_folders_warning, args));
      }));
    });
    p.service_notice.condition.set_binding(on_root(weak, [](SetupWindow& w) {
      return service_notice_text(static_cast<ServiceNotice>(w.service_notice.get())) != nullptr;
    }));
    p.service_notice.set_factory([self, weak] {
      auto row = column_notice(*self, self->column, 4, 3, 0, on_root(weak, [](SetupWindow& w) {
        const TranslatedText* text = service_notice_text(static_cast<ServiceNotice>(w.service_notice.get()));
        return SharedString(text ? tr(*text) : std::string());
      }));
      row->severity.set_binding(on_root(weak, [](SetupWindow& w) {
        return service_notice_severity(static_cast<ServiceNotice>(w.service_notice.get()));
      }));
      return row;
    });
    p.delete_data_row.condition.set(true);
    p.delete_data_row.set_factory([self, weak] {
      auto row = CheckRow::create(self->self_rc(), 5);
      row->label.set_binding([] { return SharedString(tr(texts::delete_data_label)); });
      row->note.set_binding([] { return SharedString(tr(texts::delete_data_note)); });
      // If the window is already gone, the row keeps a checked state of its own.
      if (auto w = weak.lock()) row->checked.link(w->delete_data);
      // Slot 4, although the row is node 5, because the column itself takes node 0.
      row->placement = [self] { return self->column.rect(4, self->width()); };
      return row;
    });

    p.column.init(
        SPACING,
        [self] {
          // Slots are fixed by position, so an absent row leaves its slot at the initial value and
          // the others do not shift: with only the folders warning shown, slots 0, 2 and 4 are
          // filled. Each range() call is made for its effect alone and comes before instance() is
          // read; keep that order.
          PageColumn::Slots s(5);
          LayoutConstraints para = self->paragraph.vertical.get();
          s[0] = para;
          (void)self->eject_notice.range();
          if (auto& r = self->eject_notice.instance()) s[1] = r->layout_constraints(Orientation::Vertical);
          (void)self->folders_warning.range();
          if (auto& r = self->folders_warning.instance()) s[2] = r->layout_constraints(Orientation::Vertical);
          (void)self->service_notice.range();
          if (auto& r = self->service_notice.instance()) s[3] = r->layout_constraints(Orientation::Vertical);
          (void)self->delete_data_row.range();
          if (auto& r = self->delete_data_row.instance()) s[4] = r->layout_constraints(Orientation::Vertical);
          return s;
        },
        [self] { return self->placed().height; });
  });
}

// The indices follow the dynamic nodes in page_nodes and must stay below dynamic_count.
DynamicHolder* UninstallConfirmPage::dynamic_holder(std::uint32_t dynamic_index) {
  switch (dynamic_index) {
    case 0:
      return &eject_notice;
    case 1:
      return &folders_warning;
    case 2:
      return &service_notice;
    case 3:
      return &delete_data_row;
    default:
      return nullptr;
  }
}

std::span<const TreeNode> UninstallConfirmPage::node_array() const { return page_nodes; }
std::span<const TreeItemEntry> UninstallConfirmPage::item_array() const { return page_items; }

// Heights come from the column, which stacks the rows. Across the column the rows share one width,
// so their limits are combined instead, and a row that does not exist adds no cell.
LayoutConstraints UninstallConfirmPage::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Vertical) return column.vertical();
  std::vector<LayoutConstraints> cells{paragraph.horizontal.get()};
  if (auto& r = eject_notice.instance()) cells.push_back(r->layout_constraints(orientation));
  if (auto& r = folders_warning.instance()) cells.push_back(r->layout_constraints(orientation));
  if (auto& r = service_notice.instance()) cells.push_back(r->layout_constraints(orientation));
  if (auto& r = delete_data_row.instance()) cells.push_back(r->layout_constraints(orientation));
  return box_layout_info_ortho(cells, {});
}

// Covers the static nodes only; the dynamic rows take their places from the column slots given to
// them in their factories.
ItemRect UninstallConfirmPage::item_geometry(std::uint32_t index) {
  switch (index) {
    case 0:
      column.refresh();
      return placed();
    case 1: {
      const auto c = column.cell(0);
      return {0, c.position, paragraph.width.get(), c.size};
    }
    // Relative to the paragraph's block, which already carries the cell's offset, so y is 0 here;
    // adding the position again would shift the text twice.
    case 6:
      return {0, 0, paragraph.width.get(), column.cell(0).size};
    default:
      return {};
  }
}

AccessibleRole UninstallConfirmPage::accessible_role(std::uint32_t index) const {
  return index == 6 ? AccessibleRole::Text : AccessibleRole::None;
}
// Only the text node has a label; for other requests result is left untouched.
bool UninstallConfirmPage::accessible_text(std::uint32_t index, AccessibleTextKind kind,
                                           std::string& result) {
  if (index != 6 || kind != AccessibleTextKind::Label) return false;
  result = paragraph.text.text.get().str();
  return true;
}

}  // namespace qv::ui
