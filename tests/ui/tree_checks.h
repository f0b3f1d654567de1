#pragma once
// Checks of a component's static tree that hold for every component.

#include <gtest/gtest.h>

#include "toolkit/item_tree.h"

namespace qv::ui::testing {

// The node arrays hold together: each child names its parent, blocks lie where the parents say.
inline void expect_consistent(toolkit::Component& c, std::size_t nodes, std::size_t items) {
  auto n = c.node_array();
  ASSERT_EQ(n.size(), nodes);
  EXPECT_EQ(c.item_array().size(), items);
  for (std::uint32_t i = 0; i < n.size(); ++i) {
    if (!n[i].is_item()) continue;
    EXPECT_EQ(c.item_array()[n[i].item_array_index].kind, c.get_item_ref(i).kind());
    for (std::uint32_t k = 0; k < n[i].children_count; ++k)
      EXPECT_EQ(n[n[i].children_index + k].parent_index, i) << "child " << k << " of node " << i;
  }
}

}  // namespace qv::ui::testing
