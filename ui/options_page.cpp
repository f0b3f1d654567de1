#include "ui/options_page.h"

#include "ui/icons.h"
#include "ui/setup_window.h"
#include "ui/text_table.h"

namespace qv::ui {

using namespace toolkit;

namespace {
OptionsPage& op(Component& c) { return static_cast<OptionsPage&>(c); }
constexpr TreeNode options_nodes[] = {
    TreeNode::item(false, 12, 1, 0, 0),  // 0 column
    TreeNode::item(true, 0, 13, 0, 1),   // 1 "Folder"
    TreeNode::item(false, 2, 13, 0, 2),  // 2 folder row
    TreeNode::dynamic(1, 0),             // 3 folder problem
    TreeNode::item(true, 0, 13, 0, 3),   // 4 "Shortcuts"
    TreeNode::dynamic(3, 0),             // 5 "In the Start menu"
    TreeNode::dynamic(4, 0),             // 6 "On the desktop"
    TreeNode::dynamic(2, 0),             // 7 scope chooser
    TreeNode::item(true, 0, 13, 0, 4),   // 8 "Command line"
    TreeNode::dynamic(5, 0),             // 9 PATH row
    TreeNode::item(true, 0, 13, 0, 5),   // 10 "Start with Windows"
    TreeNode::dynamic(6, 0),             // 11 "Open Quolix RamDisk"
    TreeNode::dynamic(7, 0),             // 12 notification-area row
    TreeNode::item(true, 0, 15, 2, 6),   // 13 the path
    TreeNode::dynamic(0, 2),             // 14 "Change…"
};
constexpr TreeItemEntry options_items[] = {
    {ItemKind::EmptyItem, &item_of<OptionsPage, &OptionsPage::column_item>},
    {ItemKind::PlainText, [](Component& c) -> Item& { return op(c).folder_heading.text; }},
    {ItemKind::EmptyItem, &item_of<OptionsPage, &OptionsPage::folder_row>},
    {ItemKind::PlainText, [](Component& c) -> Item& { return op(c).shortcuts_heading.text; }},
    {ItemKind::PlainText, [](Component& c) -> Item& { return op(c).command_line_heading.text; }},
    {ItemKind::PlainText, [](Component& c) -> Item& { return op(c).start_heading.text; }},
    {ItemKind::Text, &item_of<OptionsPage, &OptionsPage::path>},
};
// The node and the cell of each check row, in dynamic-index order.
constexpr std::uint32_t CHECK_NODES[] = {5, 6, 9, 11, 12};
constexpr OptionsPage::Cell CHECK_CELLS[] = {OptionsPage::StartMenu, OptionsPage::Desktop, OptionsPage::Path,
                                             OptionsPage::OpenApp, OptionsPage::TrayOnly};
constexpr float TRAY_INDENT = 20;
}  // namespace

std::shared_ptr<OptionsPage> OptionsPage::create(const std::shared_ptr<SetupWindow>& root,
                                                 const std::shared_ptr<Component>& parent,
                                                 std::uint32_t parent_node) {
  return make_component<OptionsPage>(parent->globals(), [&](OptionsPage& p) {
    p.set_parent(parent, parent_node);
    std::shared_ptr<Theme> theme = p.globals()->global<Theme>();
    std::weak_ptr<SetupWindow> weak = root;
    OptionsPage* self = &p;

    auto heading = [&](SectionHeading& h, const TranslatedText& text) {
      h.init(theme);
      h.text.text.set_binding([&text] { return SharedString(tr(text)); });
    };
    heading(p.folder_heading, texts::options_folder_heading);
    heading(p.shortcuts_heading, texts::options_shortcuts_heading);
    heading(p.command_line_heading, texts::options_command_line_heading);
    heading(p.start_heading, texts::options_start_with_windows_heading);

    p.path.text.set_binding(on_root(weak, [](SetupWindow& w) { return w.folder.get(); }));
    p.path.font_size.set(13);
    p.path.color.set_binding([wt = std::weak_ptr<Theme>(theme)] {
      auto t = wt.lock();
      return t ? primary_color(*t) : colors::text.light;
    });
    p.path.vertical_alignment.set(TextVerticalAlignment::Center);
    p.path.overflow.set(TextOverflow::Elide);

    p.change_button.condition.set(true);
    p.change_button.set_factory([self, weak] {
      return ActionButton::create(self->self_rc(), 14, [&](ActionButton& b) {
        b.text.set_binding([] { return SharedString(tr(texts::options_change_folder)); });
        b.icon.set(icons::open_folder());
        b.clicked.set_handler([weak] {
          if (auto w = weak.lock()) w->browse_folder.call();
        });
        b.placement = [self] {
          const auto& cells = self->folder_cells.get();
          return cells.size() < 2 ? ItemRect{} : ItemRect{cells[1].position, 0, cells[1].size, BUTTON_HEIGHT};
        };
      });
    });
    p.folder_cells.set_binding([self] {
      std::vector<LayoutConstraints> cells{self->path_constraints(Orientation::Horizontal)};
      (void)self->change_button.range();
      if (auto& b = self->change_button.instance())
        cells.push_back(b->layout_constraints(Orientation::Horizontal));
      return solve_box_layout({self->width(), FOLDER_SPACING, {}, LayoutAlignment::Stretch}, cells);
    });

    p.folder_problem.condition.set_binding(
        on_root(weak, [](SetupWindow& w) { return w.folder_problem.get() != 0; }));
    p.folder_problem.set_factory([self, weak] {
      return column_notice(*self, self->column, 3, FolderProblem, 2,
                           on_root(weak, [](SetupWindow& w) { return w.folder_problem_text.get(); }));
    });

    p.scope.condition.set_binding(on_root(
        weak, [](SetupWindow& w) { return w.start_menu_shortcut.get() || w.desktop_shortcut.get(); }));
    p.scope.set_factory([self, weak] {
      return make_component<ScopeChooser>(self->globals(), [&](ScopeChooser& c) {
        c.set_parent(self->self_rc(), 7);
        c.init();
        if (auto w = weak.lock()) c.chooser.current.link(w->shortcut_scope);
        c.chooser.width.set_binding([self] { return self->width(); });
        c.placement = [self] { return self->column.rect(Scope, self->width()); };
      });
    });

    struct RowSpec {
      const TranslatedText* label;
      const TranslatedText* note;
      Property<bool> SetupWindow::*linked;
    };
    const RowSpec rows[CHECK_ROW_COUNT] = {
        {&texts::options_start_menu, nullptr, &SetupWindow::start_menu_shortcut},
        {&texts::options_desktop, nullptr, &SetupWindow::desktop_shortcut},
        {&texts::console_notice, &texts::options_path_note, &SetupWindow::add_to_path},
        {&texts::open_app, nullptr, &SetupWindow::start_with_windows},
        {&texts::options_tray_only, nullptr, &SetupWindow::tray_only},
    };
    for (std::uint32_t k = 0; k < CHECK_ROW_COUNT; ++k) {
      const RowSpec spec = rows[k];
      const bool tray = CHECK_CELLS[k] == TrayOnly;
      p.check_rows[k].condition.set(true);
      p.check_rows[k].set_factory([self, weak, spec, tray, k] {
        auto row = CheckRow::create(self->self_rc(), CHECK_NODES[k]);
        row->label.set_binding([spec] { return SharedString(tr(*spec.label)); });
        if (spec.note) row->note.set_binding([spec] { return SharedString(tr(*spec.note)); });
        if (auto w = weak.lock()) row->checked.link((*w).*spec.linked);
        if (tray) {
          row->enabled.set_binding(on_root(weak, [](SetupWindow& w) { return w.start_with_windows.get(); }));
          row->indent.set(TRAY_INDENT);
        }
        const Cell cell = CHECK_CELLS[k];
        row->placement = [self, cell] { return self->column.rect(cell, self->width()); };
        return row;
      });
    }

    p.column.init(
        SPACING,
        [self] {
          PageColumn::Slots s(CELL_COUNT);
          s[FolderHeading] = self->folder_heading.constraints(Orientation::Vertical);
          s[FolderRow] = self->folder_row_constraints(Orientation::Vertical);
          (void)self->folder_problem.range();
          if (auto& r = self->folder_problem.instance())
            s[FolderProblem] = r->layout_constraints(Orientation::Vertical);
          s[ShortcutsHeading] = self->shortcuts_heading.constraints(Orientation::Vertical);
          (void)self->scope.range();
          if (auto& c = self->scope.instance()) s[Scope] = c->layout_constraints(Orientation::Vertical);
          s[CommandLineHeading] = self->command_line_heading.constraints(Orientation::Vertical);
          s[StartHeading] = self->start_heading.constraints(Orientation::Vertical);
          for (std::uint32_t k = 0; k < CHECK_ROW_COUNT; ++k) {
            (void)self->check_rows[k].range();
            if (auto& r = self->check_rows[k].instance())
              s[CHECK_CELLS[k]] = r->layout_constraints(Orientation::Vertical);
          }
          return s;
        },
        [self] { return self->placed().height; });
  });
}

CheckRow* OptionsPage::check_row(Cell cell) const {
  for (std::uint32_t k = 0; k < CHECK_ROW_COUNT; ++k)
    if (CHECK_CELLS[k] == cell) return check_rows[k].instance().get();
  return nullptr;
}

LayoutConstraints OptionsPage::path_constraints(Orientation orientation) {
  LayoutConstraints c = measure_text(path, orientation);
  if (orientation == Orientation::Horizontal) {
    c.min = 0;  // elided with "…" when it does not fit
    c.stretch = 1;
  }
  return c;
}

LayoutConstraints OptionsPage::folder_row_constraints(Orientation orientation) {
  std::vector<LayoutConstraints> cells{path_constraints(orientation)};
  (void)change_button.range();
  if (auto& b = change_button.instance()) cells.push_back(b->layout_constraints(orientation));
  return orientation == Orientation::Horizontal ? box_layout_info(cells, FOLDER_SPACING, {})
                                                : box_layout_info_ortho(cells, {});
}

DynamicHolder* OptionsPage::dynamic_holder(std::uint32_t dynamic_index) {
  switch (dynamic_index) {
    case 0:
      return &change_button;
    case 1:
      return &folder_problem;
    case 2:
      return &scope;
    default:
      return dynamic_index < FIRST_CHECK_ROW + CHECK_ROW_COUNT ? &check_rows[dynamic_index - FIRST_CHECK_ROW]
                                                               : nullptr;
  }
}

std::span<const TreeNode> OptionsPage::node_array() const { return options_nodes; }
std::span<const TreeItemEntry> OptionsPage::item_array() const { return options_items; }

LayoutConstraints OptionsPage::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Vertical) return column.vertical();
  std::vector<LayoutConstraints> cells{
      folder_heading.constraints(orientation), folder_row_constraints(orientation),
      shortcuts_heading.constraints(orientation), command_line_heading.constraints(orientation),
      start_heading.constraints(orientation)};
  for (std::uint32_t d = 1; d < dynamic_count(); ++d)
    if (auto child = dynamic_holder(d)->instance_at(0))
      cells.push_back(child->layout_constraints(orientation));
  return box_layout_info_ortho(cells, {});
}

SectionHeading* OptionsPage::heading_at(std::uint32_t node) {
  switch (node) {
    case 1:
      return &folder_heading;
    case 4:
      return &shortcuts_heading;
    case 8:
      return &command_line_heading;
    case 10:
      return &start_heading;
    default:
      return nullptr;
  }
}

ItemRect OptionsPage::item_geometry(std::uint32_t index) {
  const float w = width();
  switch (index) {
    case 0:
      column.refresh();
      return placed();
    case 1:
      return column.rect(FolderHeading, w);
    case 2:
      return column.rect(FolderRow, w);
    case 4:
      return column.rect(ShortcutsHeading, w);
    case 8:
      return column.rect(CommandLineHeading, w);
    case 10:
      return column.rect(StartHeading, w);
    case 13: {
      const auto& cells = folder_cells.get();
      if (cells.empty()) return {};
      return {cells[0].position, 0, cells[0].size, column.cell(FolderRow).size};
    }
    default:
      return {};
  }
}

AccessibleRole OptionsPage::accessible_role(std::uint32_t index) const {
  return index == 1 || index == 4 || index == 8 || index == 10 || index == 13 ? AccessibleRole::Text
                                                                              : AccessibleRole::None;
}

bool OptionsPage::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (kind != AccessibleTextKind::Label) return false;
  if (index == 13) {
    result = path.text.get().str();
    return true;
  }
  if (SectionHeading* h = heading_at(index)) {
    result = h->text.text.get().str();
    return true;
  }
  return false;
}

}  // namespace qv::ui
