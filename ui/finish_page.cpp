/*
 * Builds two result pages from fixed node tables plus conditional children. The conditions and
 * texts are bindings on the root window's properties, so a page follows the window's state and
 * keeps no copy of it. When a condition calls for a child, its holder's factory builds it and sets
 * its parent node. PageColumn takes the vertical constraints from the lambda passed to init, and
 * its rects come back through item_geometry and the children's placement lambdas. In both pages a
 * column slot is its node number minus one, so the table, the slots and dynamic_holder must change
 * together.
 */
#include "ui/finish_page.h"

#include "ui/icons.h"
#include "ui/setup_window.h"
#include "ui/text_table.h"

namespace qv::ui {

using namespace toolkit;

namespace {
// The column's entry reads: five children, the first at node 1, parent 0, item 0. Each dynamic
// entry gives its index in dynamic_holder, then its parent node. Dynamic index d is thus node d +
// 1 and column slot d.
constexpr TreeNode finish_nodes[] = {
    TreeNode::item(false, 5, 1, 0, 0),  // 0 column
    TreeNode::dynamic(0, 0),            // 1 restart warning
    TreeNode::dynamic(1, 0),            // 2 driver at restart
    TreeNode::dynamic(2, 0),            // 3 Start-menu note
    TreeNode::dynamic(3, 0),            // 4 kept settings
    TreeNode::dynamic(4, 0),            // 5 open the app
};
constexpr TreeItemEntry finish_items[] = {
    {ItemKind::EmptyItem, &item_of<FinishPage, &FinishPage::column_item>}};

// The returned function holds a reference to the text, so the argument must outlive each binding
// made from it; a temporary would dangle. tr runs at each evaluation, not once here.
std::function<SharedString()> fixed_text(const TranslatedText& text) {
  return [&text] { return SharedString(tr(text)); };
}
}  // namespace

std::shared_ptr<FinishPage> FinishPage::create(const std::shared_ptr<SetupWindow>& root,
                                               const std::shared_ptr<Component>& parent,
                                               std::uint32_t parent_node) {
  return make_component<FinishPage>(parent->globals(), [&](FinishPage& p) {
    p.set_parent(parent, parent_node);
    std::shared_ptr<Theme> theme = p.globals()->global<Theme>();
    std::weak_ptr<SetupWindow> weak = root;
    FinishPage* self = &p;

    // Sets up one notice holder. The factory runs after this lambda has returned, so it copies
    // slot and severity, while the text is captured by reference and must stay alive. Slot s
    // becomes node 1 + s.
    auto notice = [self](ConditionalChild<NoticeRow>& holder, std::uint32_t slot, int severity,
                         std::function<bool()> condition, const TranslatedText& text) {
      holder.condition.set_binding(std::move(condition));
      holder.set_factory([self, slot, severity, &text] {
        return column_notice(*self, self->column, 1 + slot, slot, severity, fixed_text(text));
      });
    };
    // Does the same for a plain note, but builds the component here, since the note also needs its
    // own width rule.
    auto note = [self, theme](ConditionalChild<NoteTree>& holder, std::uint32_t slot,
                              std::function<bool()> condition, const TranslatedText& text) {
      holder.condition.set_binding(std::move(condition));
      holder.set_factory([self, slot, theme, &text] {
        return make_component<NoteTree>(self->globals(), [&](NoteTree& n) {
          n.set_parent(self->self_rc(), 1 + slot);
          n.note.init(theme);
          n.note.text.text.set_binding(fixed_text(text));
          NoteTree* me = &n;
          // The note is as wide as the page, but not narrower than its own minimum: on a page 300
          // wide, a note with a minimum of 340 gets 340 and runs past the page's edge.
          n.note.width.set_binding(
              [self, me] { return std::max(self->width(), me->note.horizontal.get().min); });
          // The column supplies position and height; the width is replaced by the note's own, so
          // that the placed rectangle agrees with the width bound above.
          n.placement = [self, slot, me] {
            ItemRect r = self->column.rect(slot, self->width());
            r.width = me->note.width.get();
            return r;
          };
        });
      });
    };
    // Slot 0. This condition also decides two others: while a restart is needed, the driver notice
    // and the open-app row stay away.
    notice(p.restart_notice, 0, 1, on_root(weak, [](SetupWindow& w) { return w.restart_needed.get(); }),
           texts::done_restart);
    // Excludes the restart warning, so at most one of the two notices is wanted at a time.
    notice(p.driver_notice, 1, 0,
           on_root(weak,
                   [](SetupWindow& w) { return !w.restart_needed.get() && w.driver_pending_restart.get(); }),
           texts::done_driver_on_restart);
    note(p.start_menu_note, 2,
         on_root(weak,
                 [](SetupWindow& w) {
                   return !w.uninstalling.get() && w.start_menu_shortcut.get() && w.add_to_path.get();
                 }),
         texts::done_start_menu_note);
    // Needs uninstalling to be true where the Start-menu note needs it false, so slots 2 and 3 are
    // not wanted together.
    note(p.kept_settings_note, 3,
         on_root(weak, [](SetupWindow& w) { return w.uninstalling.get() && !w.delete_data.get(); }),
         texts::done_kept_settings);
    // Example: an install with restart_needed, driver_pending_restart, start_menu_shortcut and
    // add_to_path all true wants only the restart warning and the Start-menu note.
    p.open_app_row.condition.set_binding(
        on_root(weak, [](SetupWindow& w) { return !w.uninstalling.get() && !w.restart_needed.get(); }));
    p.open_app_row.set_factory([self, weak] {
      auto row = CheckRow::create(self->self_rc(), 5);
      // With the window gone the row is still made, but its check state is not linked to open_app.
      if (auto w = weak.lock()) row->checked.link(w->open_app);
      row->label.set_binding(fixed_text(texts::open_app));
      row->placement = [self] { return self->column.rect(4, self->width()); };
      return row;
    });

    p.column.init(
        SPACING,
        [self] {
          PageColumn::Slots s(5);
          // The bound must match the cases of dynamic_holder: an index of 5 would give null, which
          // the next lines dereference.
          for (std::uint32_t d = 0; d < 5; ++d) {
            // The result of range() is dropped, so the call is here for its effect on the holder;
            // it must stay ahead of instance_at(0).
            DynamicHolder* holder = self->dynamic_holder(d);
            (void)holder->range();
            // A child that does not exist leaves its slot as constructed instead of being skipped,
            // so the later children keep their slot numbers.
            if (auto c = holder->instance_at(0)) s[d] = c->layout_constraints(Orientation::Vertical);
          }
          return s;
        },
        [self] { return self->placed().height; });
  });
}

// Returns null both for an index above 4 and for a child whose condition has not produced an
// instance. The pointer does not own the child; do not keep it across a change of the conditions.
Component* FinishPage::child(std::uint32_t dynamic_index) {
  DynamicHolder* holder = dynamic_holder(dynamic_index);
  return holder ? holder->instance_at(0).get() : nullptr;
}

DynamicHolder* FinishPage::dynamic_holder(std::uint32_t dynamic_index) {
  switch (dynamic_index) {
    case 0:
      return &restart_notice;
    case 1:
      return &driver_notice;
    case 2:
      return &start_menu_note;
    case 3:
      return &kept_settings_note;
    case 4:
      return &open_app_row;
    default:
      return nullptr;
  }
}

std::span<const TreeNode> FinishPage::node_array() const { return finish_nodes; }
std::span<const TreeItemEntry> FinishPage::item_array() const { return finish_items; }

// Heights come from the column's slots. Widths are combined across the children that exist, not
// added up, because they stand one below the other.
LayoutConstraints FinishPage::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Vertical) return column.vertical();
  std::vector<LayoutConstraints> cells;
  for (std::uint32_t d = 0; d < 5; ++d)
    if (auto c = dynamic_holder(d)->instance_at(0)) cells.push_back(c->layout_constraints(orientation));
  return box_layout_info_ortho(cells, {});
}

// Node 0 is the only fixed item; the children get their rectangles elsewhere. The column is
// refreshed before the page's own rectangle is handed out.
ItemRect FinishPage::item_geometry(std::uint32_t index) {
  if (index != 0) return {};
  column.refresh();
  return placed();
}

// ---- FailurePage ----

namespace {
// The children of a node must be neighbours in the table, as an entry stores only their count and
// first index. That is why the icon box and text block (4, 5) come before the icon and text (6,
// 7). The last number is the position in failure_items: node 3 uses item 2, the button row.
constexpr TreeNode failure_nodes[] = {
    TreeNode::item(false, 3, 1, 0, 0),  // 0 column
    TreeNode::item(false, 2, 4, 0, 1),  // 1 error notice
    TreeNode::dynamic(0, 0),            // 2 undone note
    TreeNode::item(false, 1, 8, 0, 2),  // 3 button row
    TreeNode::item(true, 1, 6, 1, 3),   // 4 icon box
    TreeNode::item(false, 1, 7, 1, 4),  // 5 text block
    TreeNode::item(true, 0, 8, 4, 5),   // 6 icon
    TreeNode::item(true, 0, 8, 5, 6),   // 7 error text
    TreeNode::dynamic(1, 3),            // 8 "Show the Log"
};
FailurePage& fp(Component& c) { return static_cast<FailurePage&>(c); }
constexpr TreeItemEntry failure_items[] = {
    {ItemKind::EmptyItem, &item_of<FailurePage, &FailurePage::column_item>},
    {ItemKind::EmptyItem, &item_of<FailurePage, &FailurePage::notice_row>},
    {ItemKind::EmptyItem, &item_of<FailurePage, &FailurePage::button_row>},
    {ItemKind::EmptyItem, &item_of<FailurePage, &FailurePage::notice_icon_box>},
    {ItemKind::EmptyItem, [](Component& c) -> Item& { return fp(c).notice_text.block; }},
    {ItemKind::Image, &item_of<FailurePage, &FailurePage::notice_icon>},
    {ItemKind::Text, [](Component& c) -> Item& { return fp(c).notice_text.text; }},
};
// The text starts at 16 + 8 = 24, and the 13-wide icon is centred in its 16-wide box.
constexpr float ICON = 13, ICON_BOX = 16, ICON_SPACING = 8;
// Order of the column's cells from top to bottom; the matching nodes are 1, 2 and 3.
enum Slot : std::size_t { NoticeSlot = 0, NoteSlot, ButtonSlot };
}  // namespace

std::shared_ptr<FailurePage> FailurePage::create(const std::shared_ptr<SetupWindow>& root,
                                                 const std::shared_ptr<Component>& parent,
                                                 std::uint32_t parent_node) {
  return make_component<FailurePage>(parent->globals(), [&](FailurePage& p) {
    p.set_parent(parent, parent_node);
    std::shared_ptr<Theme> theme = p.globals()->global<Theme>();
    std::weak_ptr<Theme> wt = theme;
    std::weak_ptr<SetupWindow> weak = root;
    FailurePage* self = &p;

    // The error notice: the error look of a notice row, inlined.
    p.notice_text.init(theme, 12.5f, 0, [wt] {
      auto t = wt.lock();
      return t ? t->error.get() : colors::error.light;
    });
    p.notice_text.text.text.set_binding(on_root(weak, [](SetupWindow& w) { return w.error_text.get(); }));
    // What is left beside the icon: a page 400 wide gives the text 376. The clamp keeps the width
    // from going negative on a page narrower than 24.
    p.notice_text.width.set_binding(
        [self] { return std::max(0.0f, self->width() - ICON_BOX - ICON_SPACING); });
    p.notice_icon.source.set(icons::error_mark());
    p.notice_icon.colorize.set_binding([wt] {
      auto t = wt.lock();
      return t ? t->error.get() : colors::transparent;
    });

    // Wanted only when an install was rolled back; an uninstall does not show it, whatever
    // rolled_back says.
    p.undone_note.condition.set_binding(
        on_root(weak, [](SetupWindow& w) { return !w.uninstalling.get() && w.rolled_back.get(); }));
    p.undone_note.set_factory([self, theme] {
      return make_component<NoteTree>(self->globals(), [&](NoteTree& n) {
        n.set_parent(self->self_rc(), 2);
        n.note.init(theme);
        n.note.text.text.set_binding([] { return SharedString(tr(texts::failure_undone)); });
        NoteTree* me = &n;
        n.note.width.set_binding(
            [self, me] { return std::max(self->width(), me->note.horizontal.get().min); });
        n.placement = [self, me] {
          ItemRect r = self->column.rect(NoteSlot, self->width());
          r.width = me->note.width.get();
          return r;
        };
      });
    });
    // The condition is a constant, unlike the note's, so the button does not depend on the
    // window's state.
    p.log_button.condition.set(true);
    p.log_button.set_factory([self, weak] {
      return ActionButton::create(self->self_rc(), 8, [&](ActionButton& b) {
        b.text.set_binding([] { return SharedString(tr(texts::failure_show_log)); });
        b.icon.set(icons::external_link());
        // The handler holds the window weakly: a click after the window is gone does nothing.
        b.clicked.set_handler([weak] {
          if (auto w = weak.lock()) w->show_log.call();
        });
      });
    });

    p.column.init(
        SPACING,
        [self] {
          PageColumn::Slots s(3);
          s[NoticeSlot] = self->notice_constraints(Orientation::Vertical);
          (void)self->undone_note.range();
          // Without the note its slot stays empty, and the button keeps slot 2.
          if (auto& n = self->undone_note.instance())
            s[NoteSlot] = n->layout_constraints(Orientation::Vertical);
          // A fixed height, since minimum, maximum and preferred size are equal; the button itself
          // is not asked.
          s[ButtonSlot] = LayoutConstraints{BUTTON_HEIGHT, 100, BUTTON_HEIGHT, 0, BUTTON_HEIGHT, 0};
          return s;
        },
        [self] { return self->placed().height; });
  });
}

// Constraints of the icon and text as one row. Horizontally they add up with the spacing between
// them, and the text takes the spare width; vertically the taller of the two counts.
LayoutConstraints FailurePage::notice_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    LayoutConstraints text_cell = notice_text.horizontal.get();
    text_cell.stretch = 1;
    std::vector<LayoutConstraints> cells{{ICON_BOX, 100, ICON_BOX, 0, ICON, 0}, text_cell};
    return box_layout_info(cells, ICON_SPACING, {});
  }
  LayoutConstraints text_cell = notice_text.vertical.get();
  // The wrapped text may not be squeezed below its full height, or its last lines would lose their
  // room.
  text_cell.min = text_cell.preferred;
  std::vector<LayoutConstraints> cells{{FLT_MAX, 100, ICON, 0, ICON, 0}, text_cell};
  return box_layout_info_ortho(cells, {});
}

DynamicHolder* FailurePage::dynamic_holder(std::uint32_t dynamic_index) {
  if (dynamic_index == 0) return &undone_note;
  if (dynamic_index == 1) return &log_button;
  return nullptr;
}

std::span<const TreeNode> FailurePage::node_array() const { return failure_nodes; }
std::span<const TreeItemEntry> FailurePage::item_array() const { return failure_items; }

// As on the other page, the column answers for height. For width the notice counts each time, the
// note and button only while their instances exist.
LayoutConstraints FailurePage::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Vertical) return column.vertical();
  std::vector<LayoutConstraints> cells{notice_constraints(orientation)};
  if (auto& n = undone_note.instance()) cells.push_back(n->layout_constraints(orientation));
  if (auto& b = log_button.instance()) cells.push_back(b->layout_constraints(orientation));
  return box_layout_info_ortho(cells, {});
}

// Rectangles are relative to the parent node, so nodes 4 to 7 start from the notice and not from
// the page. The dynamic nodes 2 and 8 fall to the empty default.
ItemRect FailurePage::item_geometry(std::uint32_t index) {
  const float w = width();
  const float h = column.cell(NoticeSlot).size;
  switch (index) {
    case 0:
      column.refresh();
      return placed();
    case 1:
      return column.rect(NoticeSlot, w);
    case 3:
      return column.rect(ButtonSlot, w);
    case 4:
      return {0, 0, ICON_BOX, std::max(h, ICON)};
    // The height is the larger of the notice's cell and the text's preferred height, so a cell
    // that is too small does not cut the text's rectangle.
    case 5:
      return {ICON_BOX + ICON_SPACING, 0, notice_text.width.get(),
              std::max(h, notice_text.vertical.get().preferred)};
    case 6:
      // Centred only across: (16 - 13) / 2 = 1.5 from the left, at the top, level with the first
      // line of text.
      return {(ICON_BOX - ICON) / 2, 0, ICON, ICON};
    case 7:
      return {0, 0, notice_text.width.get(), std::max(h, notice_text.vertical.get().preferred)};
    default:
      return {};
  }
}

AccessibleRole FailurePage::accessible_role(std::uint32_t index) const {
  return index == 6 ? AccessibleRole::Image : index == 7 ? AccessibleRole::Text : AccessibleRole::None;
}

// Only the error text has a label. For other nodes or kinds the result is left untouched and false
// is returned.
bool FailurePage::accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) {
  if (index != 7 || kind != AccessibleTextKind::Label) return false;
  result = notice_text.text.text.get().str();
  return true;
}

}  // namespace qv::ui
