#include "toolkit/item_tree.h"

#include <gtest/gtest.h>

#include "toolkit/layout.h"

namespace qv::toolkit {
namespace {

// A row instance: one text item.
class RowComponent final : public RepeatedComponent<SharedString> {
 public:
  TextItem label;
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  static constexpr TreeNode nodes[] = {TreeNode::item(true, 0, 1, 0, 0)};
  static constexpr TreeItemEntry items[] = {{ItemKind::Text, &item_of<RowComponent, &RowComponent::label>}};
};

class BadgeComponent final : public Component {
 public:
  EmptyItem root;
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  static constexpr TreeNode nodes[] = {TreeNode::item(false, 0, 1, 0, 0)};
  static constexpr TreeItemEntry items[] = {
      {ItemKind::EmptyItem, &item_of<BadgeComponent, &BadgeComponent::root>}};
};

// node 0 root: children 1..3; node 1 a text, node 2 dynamic 0 (badge), node 3 dynamic 1 (rows).
class PageComponent final : public Component {
 public:
  EmptyItem root;
  TextItem heading;
  ConditionalChild<BadgeComponent> badge;
  RepeatedChildren<RowComponent, SharedString> rows;
  Property<bool> show_badge{false};
  int badges_made = 0;

  static constexpr TreeNode nodes[] = {
      TreeNode::item(false, 3, 1, 0, 0),
      TreeNode::item(true, 0, 4, 0, 1),
      TreeNode::dynamic(0, 0),
      TreeNode::dynamic(1, 0),
  };
  static constexpr TreeItemEntry items[] = {
      {ItemKind::EmptyItem, &item_of<PageComponent, &PageComponent::root>},
      {ItemKind::Text, &item_of<PageComponent, &PageComponent::heading>},
  };
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  std::uint32_t dynamic_count() const override { return 2; }
  DynamicHolder* dynamic_holder(std::uint32_t index) override {
    if (index == 0) return &badge;
    if (index == 1) return &rows;
    return Component::dynamic_holder(index);
  }
  AccessibleRole accessible_role(std::uint32_t index) const override {
    return index == 1 ? AccessibleRole::Text : AccessibleRole::None;
  }
  bool accessible_text(std::uint32_t index, AccessibleTextKind kind, std::string& result) override {
    if (index == 1 && kind == AccessibleTextKind::Label) {
      result = heading.text.get().str();
      return true;
    }
    return false;
  }

  static std::shared_ptr<PageComponent> make() {
    auto globals = std::make_shared<WindowGlobals>();
    return make_component<PageComponent>(globals, [](PageComponent& page) {
      page.heading.text.set("Heading");
      page.badge.condition.set_binding([&page] { return page.show_badge.get(); });
      page.badge.set_factory([&page] {
        ++page.badges_made;
        return make_component<BadgeComponent>(
            page.globals(), [&page](BadgeComponent& b) { b.set_parent(page.shared_from_this(), 2); });
      });
      page.rows.set_factory([&page] {
        return make_component<RowComponent>(page.globals(), [&page](RowComponent& row) {
          row.set_parent(page.shared_from_this(), 3);
          row.label.text.set_binding([&row] { return row.model_data.get(); });
        });
      });
    });
  }
};

std::vector<std::pair<std::uint64_t, std::uint32_t>> visited(Component& c, std::int64_t node,
                                                             TraversalOrder order) {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> seen;
  c.visit_children(node, order, [&](Component& owner, std::uint32_t index, ItemRef) {
    seen.emplace_back(owner.id(), index);
    return VISIT_CONTINUE;
  });
  return seen;
}

TEST(ItemTree, VisitChildrenWalksItemsAndDynamicInstancesInBothOrders) {
  auto page = PageComponent::make();
  auto model = std::make_shared<VectorModel<SharedString>>(std::vector<SharedString>{"a", "b"});
  page->rows.model.set(model);
  page->show_badge.set(true);
  EXPECT_TRUE(page->ensure_dynamic_children());
  auto badge = page->badge.instance();
  auto r0 = page->rows.instance(0), r1 = page->rows.instance(1);
  using V = std::vector<std::pair<std::uint64_t, std::uint32_t>>;
  EXPECT_EQ(visited(*page, 0, TraversalOrder::FirstToLast),
            (V{{page->id(), 1}, {badge->id(), 0}, {r0->id(), 0}, {r1->id(), 0}}));
  EXPECT_EQ(visited(*page, 0, TraversalOrder::LastToFirst),
            (V{{r1->id(), 0}, {r0->id(), 0}, {badge->id(), 0}, {page->id(), 1}}));
  EXPECT_EQ(visited(*page, -1, TraversalOrder::FirstToLast), (V{{page->id(), 0}}));
  EXPECT_EQ(r1->label.text.get().view(), "b");
  EXPECT_EQ(r1->index_in_repeater(), 1u);
}

TEST(ItemTree, WalkAnswersWhereTheVisitorStopped) {
  auto page = PageComponent::make();
  auto model = std::make_shared<VectorModel<SharedString>>(std::vector<SharedString>{"a", "b", "c"});
  page->rows.model.set(model);
  page->ensure_dynamic_children();
  // Stopping inside the second row's walk stops the page's walk at the dynamic node (3).
  std::uint64_t second = page->rows.instance(1)->id();
  auto result =
      page->visit_children(0, TraversalOrder::FirstToLast, [&](Component& owner, std::uint32_t, ItemRef) {
        return owner.id() == second ? std::uint64_t{0} : VISIT_CONTINUE;
      });
  EXPECT_EQ(result, 3u);
  EXPECT_EQ(page->rows.visit(TraversalOrder::FirstToLast,
                             [&](Component& owner, std::uint32_t, ItemRef) {
                               return owner.id() == second ? std::uint64_t{0} : VISIT_CONTINUE;
                             }),
            1u);
}

TEST(ItemTree, NodeWithoutChildrenContinuesWithoutCallingTheVisitor) {
  auto page = PageComponent::make();
  int calls = 0;
  EXPECT_EQ(page->visit_children(1, TraversalOrder::FirstToLast,
                                 [&](Component&, std::uint32_t, ItemRef) {
                                   ++calls;
                                   return VISIT_CONTINUE;
                                 }),
            VISIT_CONTINUE);
  EXPECT_EQ(calls, 0);
}

TEST(ItemTree, ConditionalTrueFalseTrueGivesAFreshInstance) {
  auto page = PageComponent::make();
  EXPECT_EQ(page->subtree_range(0), (IndexRange{0, 0}));
  page->show_badge.set(true);
  EXPECT_TRUE(page->ensure_dynamic_children());
  EXPECT_FALSE(page->ensure_dynamic_children());  // nothing changed: kept, not re-created
  std::weak_ptr<Component> first;
  page->subtree(0, 0, first);
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(page->subtree_range(0), (IndexRange{0, 1}));
  ItemWeak parent;
  first.lock()->parent_node(parent);
  EXPECT_EQ(parent.node, 2u);

  page->show_badge.set(false);
  EXPECT_TRUE(page->ensure_dynamic_children());
  EXPECT_TRUE(first.expired());
  page->show_badge.set(true);
  page->ensure_dynamic_children();
  std::weak_ptr<Component> second;
  page->subtree(0, 0, second);
  EXPECT_NE(second.lock(), nullptr);
  EXPECT_EQ(page->badges_made, 2);

  std::weak_ptr<Component> slot = second;
  page->subtree(0, 1, slot);  // a conditional has only instance 0: the slot is left alone
  EXPECT_EQ(slot.lock(), second.lock());
}

TEST(ItemTree, ConditionChangeReachesWhatWalkedTheTree) {
  auto page = PageComponent::make();
  DirtyFlag render;
  {
    EvaluationScope scope(&render);
    visited(*page, 0, TraversalOrder::FirstToLast);
  }
  render.set_clean();
  page->show_badge.set(true);
  EXPECT_TRUE(render.dirty());
}

TEST(ItemTree, ModelShrinkingFrom5To3KeepsRows0To2) {
  auto page = PageComponent::make();
  auto model =
      std::make_shared<VectorModel<SharedString>>(std::vector<SharedString>{"0", "1", "2", "3", "4"});
  page->rows.model.set(model);
  page->ensure_dynamic_children();
  std::vector<std::shared_ptr<RowComponent>> before;
  for (int i = 0; i < 5; ++i) before.push_back(page->rows.instance(i));
  std::weak_ptr<RowComponent> row3 = before[3];
  model->erase(3, 2);
  EXPECT_TRUE(page->ensure_dynamic_children());
  ASSERT_EQ(page->rows.entry_count(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(page->rows.instance(i), before[i]);
    EXPECT_EQ(before[i]->index.get(), i);
  }
  before.clear();
  EXPECT_TRUE(row3.expired());
  EXPECT_EQ(page->subtree_range(1), (IndexRange{0, 3}));
}

TEST(ItemTree, RepeatedHolderUpdatesOnlyChangedRowsAndResetsOnANewModel) {
  auto page = PageComponent::make();
  auto model = std::make_shared<VectorModel<SharedString>>(std::vector<SharedString>{"a", "b"});
  page->rows.model.set(model);
  page->ensure_dynamic_children();
  auto r0 = page->rows.instance(0);
  model->set_row_data(1, "B");
  page->ensure_dynamic_children();
  EXPECT_EQ(page->rows.instance(0), r0);
  EXPECT_EQ(page->rows.instance(1)->label.text.get().view(), "B");
  page->rows.model.set(std::make_shared<VectorModel<SharedString>>(std::vector<SharedString>{"x"}));
  page->ensure_dynamic_children();
  EXPECT_NE(page->rows.instance(0), r0);
  EXPECT_EQ(page->rows.entry_count(), 1u);
}

TEST(ItemTree, DefaultAnswersOfTheOperations) {
  auto page = PageComponent::make();
  EXPECT_EQ(page->index_in_repeater(), NOT_REPEATED);
  std::string text = "unchanged";
  EXPECT_FALSE(page->accessible_text(1, AccessibleTextKind::Checked, text));
  EXPECT_EQ(text, "unchanged");
  EXPECT_TRUE(page->accessible_text(1, AccessibleTextKind::Label, text));
  EXPECT_EQ(text, "Heading");
  EXPECT_FALSE(page->element_info(1, text));
  EXPECT_EQ(page->supported_accessibility_actions(1), 0u);
  EXPECT_FALSE(page->embed_tree(nullptr, 0));
  ItemWeak parent;
  page->parent_node(parent);
  EXPECT_TRUE(parent.empty());
  EXPECT_EQ(page->layout_constraints(Orientation::Horizontal), LayoutConstraints::unconstrained());
}

TEST(ItemTreeDeathTest, ProgrammingErrorsStopWithTheirMessages) {
  auto page = PageComponent::make();
  EXPECT_DEATH((void)page->subtree_range(7), "invalid dyn_index 7");
  EXPECT_DEATH((void)page->get_item_ref(2), "get_item_ref called on dynamic tree");
  auto model = std::make_shared<VectorModel<SharedString>>(std::vector<SharedString>{"a"});
  page->rows.model.set(model);
  page->ensure_dynamic_children();
  auto change_while_walking = [&] {
    page->visit_children(0, TraversalOrder::FirstToLast, [&](Component&, std::uint32_t, ItemRef) {
      model->push_back("b");
      return VISIT_CONTINUE;
    });
  };
  EXPECT_DEATH(change_while_walking(), "a holder was changed while it was being read");
}

// --- box layout -------------------------------------------------------------------------

std::vector<CellPlacement> solve(BoxLayoutData data, std::vector<LayoutConstraints> cells) {
  return solve_box_layout(data, cells);
}

constexpr LayoutConstraints fixed(float size) { return LayoutConstraints::fixed(size); }
constexpr LayoutConstraints text_cell(float min, float preferred) {
  return {FLT_MAX, 100, min, 0, preferred, 1};
}

TEST(BoxLayout, TitleBarRow) {
  // logo 16, caption text (stretch 1), caption buttons 92; spacing 8, padding 12 left.
  auto r = solve({560, 8, {12, 0}}, {fixed(16), text_cell(20, 150), fixed(92)});
  EXPECT_EQ(r, (std::vector<CellPlacement>{{12, 16}, {36, 424}, {468, 92}}));
}

TEST(BoxLayout, ButtonBarWithASpacer) {
  auto r = solve({560, 8, {16, 16}}, {fixed(170), LayoutConstraints::stretchable(), fixed(80), fixed(96)});
  EXPECT_EQ(r, (std::vector<CellPlacement>{{16, 170}, {194, 158}, {360, 80}, {448, 96}}));
}

TEST(BoxLayout, RootColumnGivesTheRestToThePageBody) {
  LayoutConstraints page_body{FLT_MAX, 100, 50, 0, 120, 1};
  LayoutConstraints separator{1, 100, 1, 0, 0, 1};
  auto r = solve({360, 0, {0, 0}}, {fixed(32), fixed(104), page_body, separator, fixed(68)});
  EXPECT_EQ(r, (std::vector<CellPlacement>{{0, 32}, {32, 104}, {136, 155}, {291, 1}, {292, 68}}));
}

TEST(BoxLayout, LessRoomThanPreferredShrinksTowardTheMinimums) {
  auto r = solve({100, 0, {}}, {text_cell(20, 80), text_cell(40, 60)});
  // 40 too much: taken in proportion to the room each has above its minimum (60 and 20).
  EXPECT_EQ(r, (std::vector<CellPlacement>{{0, 50}, {50, 50}}));
}

TEST(BoxLayout, LessRoomThanTheMinimumsStaysWellDefined) {
  auto r = solve({50, 10, {5, 5}}, {fixed(100), text_cell(30, 10)});
  EXPECT_EQ(r, (std::vector<CellPlacement>{{5, 100}, {115, 30}}));  // preferred 10 clamped to 30
}

TEST(BoxLayout, AlignmentOfCellsThatDoNotStretch) {
  struct Case {
    LayoutAlignment alignment = LayoutAlignment::Stretch;
    std::vector<CellPlacement> expected;
  };
  const Case cases[] = {
      {LayoutAlignment::Start, {{0, 20}, {30, 20}}},   {LayoutAlignment::End, {{50, 20}, {80, 20}}},
      {LayoutAlignment::Center, {{25, 20}, {55, 20}}}, {LayoutAlignment::SpaceBetween, {{0, 20}, {80, 20}}},
      {LayoutAlignment::Stretch, {{0, 20}, {30, 20}}},  // fixed cells cannot grow
  };
  for (const Case& c : cases)
    EXPECT_EQ(solve({100, 10, {}, c.alignment}, {fixed(20), fixed(20)}), c.expected) << int(c.alignment);
}

TEST(BoxLayout, AbsentConditionalCellsAddNoSpacing) {
  LayoutConstraints row{FLT_MAX, 100, 20, 0, 30, 0};
  BoxLayoutCells column;
  column.add_optional(nullptr);
  column.add(row);
  column.add_optional(nullptr);
  LayoutConstraints info = column.info(16, {10, 10});
  EXPECT_EQ(info.min, 40);
  EXPECT_EQ(info.preferred, 50);
  LayoutConstraints across = column.info_ortho({4, 4});
  EXPECT_EQ(across.min, 28);

  BoxLayoutCells two;
  two.add(row);
  two.add_optional(&row);
  auto placed = two.solve({200, 16, {0, 0}, LayoutAlignment::Start});
  // slot 0 plain, slot 1 a group: (index of its first pair, count), then the instance pair.
  EXPECT_EQ(placed, (std::vector<CellPlacement>{{0, 30}, {2, 1}, {46, 30}}));
}

TEST(BoxLayout, InfoSumsAlongAndCombinesAcross) {
  std::vector<LayoutConstraints> cells{fixed(32), {FLT_MAX, 100, 50, 0, 120, 1}, fixed(68)};
  LayoutConstraints along = box_layout_info(cells, 0, {});
  EXPECT_EQ(along.min, 150);
  EXPECT_EQ(along.preferred, 220);
  EXPECT_EQ(along.max, FLT_MAX);
  EXPECT_EQ(along.stretch, 1);
  LayoutConstraints across =
      box_layout_info_ortho(std::vector<LayoutConstraints>{fixed(56), text_cell(40, 300)}, {28, 28});
  EXPECT_EQ(across.min, 112);
  EXPECT_EQ(across.max, 112);
}

}  // namespace
}  // namespace qv::toolkit
