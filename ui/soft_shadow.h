#pragma once
// A soft shadow under a raised element, drawn as overlapping rings instead of a blur: the
// software renderer draws a few outlined rounded rectangles much faster than it blurs.

#include <memory>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"

namespace qv::ui {

// The number of rings for a spread: one per 2 px, between 3 and 12 (not a number: 3).
int shadow_layer_count(float blur);

class ShadowLayer;

// Inlined into its user: the root item sits where the raised element is, and its one child is
// the repeated holder of the rings.
struct SoftShadow {
  toolkit::BorderedRectangleItem root;
  toolkit::Property<float> width{0.0f}, height{0.0f}, radius{0.0f}, blur{0.0f}, offset_y{0.0f};
  toolkit::Property<toolkit::Color> color;
  toolkit::RepeatedChildren<ShadowLayer, int> layers;

  // `owner` holds the shadow; `layers_node` is the node of the rings' holder in it.
  void init(toolkit::Component& owner, std::uint32_t layers_node);
};

// One ring of a soft shadow: r outside the element (shifted down by the offset), its border
// reaching into the element, which covers the inner part.
class ShadowLayer final : public toolkit::RepeatedComponent<int> {
 public:
  toolkit::BorderedRectangleItem ring;
  const SoftShadow* shadow = nullptr;

  // The ring's spread: (row + 1) x blur / n.
  float spread() const;
  // The shadow's colour with its alpha times 0.5 / n, rounded to nearest (a half down).
  static toolkit::Color ring_color(toolkit::Color color, int layer_count);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
};

}  // namespace qv::ui
