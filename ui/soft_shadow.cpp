/*
 * Turns a blur radius into a stack of faint rounded outlines, more of them for a larger blur.
 * SoftShadow::init binds the list of row numbers to the blur and gives the holder a factory that
 * makes a ShadowLayer for a row. Each layer reads its size, radius, offset and colour from the
 * shadow it points to, so a layer must not outlive that shadow.
 */
#include "ui/soft_shadow.h"

#include <cmath>
#include <limits>
#include <vector>

#include "toolkit/model.h"
#include "ui/theme.h"

namespace qv::ui {

using namespace toolkit;

int shadow_layer_count(float blur) {
  const float half = std::round(blur * 0.5f);
  int n = 0;
  // The range is checked before the cast, because converting a NaN or a float that int cannot hold
  // is undefined.
  if (std::isnan(half))
    n = 0;
  else if (half >= static_cast<float>(std::numeric_limits<int>::max()))
    n = std::numeric_limits<int>::max();
  else if (half <= static_cast<float>(std::numeric_limits<int>::min()))
    n = std::numeric_limits<int>::min();
  else
    n = static_cast<int>(half);
  // A blur of 16 gives 8 rings, 5 gives 3 and 40 is cut to 12.
  return n < 4 ? 3 : n > 12 ? 12 : n;
}

void SoftShadow::init(Component& owner, std::uint32_t layers_node) {
  root.background.set(colors::transparent);
  root.border_color.set(colors::transparent);
  layers.model.set_binding([this]() -> ModelRc<int> {
    const int n = shadow_layer_count(blur.get());
    std::vector<int> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) rows[static_cast<std::size_t>(i)] = i;
    return std::make_shared<VectorModel<int>>(std::move(rows));
  });
  Component* holder = &owner;
  layers.set_factory([this, holder, layers_node] {
    return make_component<ShadowLayer>(holder->globals(), [&](ShadowLayer& layer) {
      layer.set_parent(holder->self_rc(), layers_node);
      layer.shadow = this;
      ShadowLayer* self = &layer;
      layer.ring.background.set(colors::transparent);
      // The offset in the width makes the lower border end exactly at the element's bottom edge:
      // the ring's bottom is height + offset + r, less a border of r + offset.
      layer.ring.border_width.set_binding([this, self] { return self->spread() + offset_y.get(); });
      layer.ring.border_radius.set_binding([this, self] { return radius.get() + self->spread(); });
      layer.ring.border_color.set_binding(
          [this] { return ShadowLayer::ring_color(color.get(), shadow_layer_count(blur.get())); });
    });
  });
}

float ShadowLayer::spread() const {
  if (!shadow) return 0;
  const float blur = shadow->blur.get();
  return static_cast<float>(model_data.get() + 1) * blur / static_cast<float>(shadow_layer_count(blur));
}

Color ShadowLayer::ring_color(Color color, int layer_count) {
  // Alpha 100 over 4 rings gives 12.5, and the ceiling of 12.0 keeps 12.
  const float a = static_cast<float>(color.a) * 0.5f / static_cast<float>(layer_count);
  Color out = color;
  out.a = static_cast<std::uint8_t>(std::clamp(std::ceil(a - 0.5f), 0.0f, 255.0f));
  return out;
}

namespace {
constexpr TreeNode layer_nodes[] = {TreeNode::item(false, 0, 1, 0, 0)};
constexpr TreeItemEntry layer_items[] = {
    {ItemKind::BorderedRectangle, &item_of<ShadowLayer, &ShadowLayer::ring>}};
}  // namespace

std::span<const TreeNode> ShadowLayer::node_array() const { return layer_nodes; }
std::span<const TreeItemEntry> ShadowLayer::item_array() const { return layer_items; }
LayoutConstraints ShadowLayer::layout_constraints(Orientation) { return LayoutConstraints::stretchable(); }
ItemRect ShadowLayer::item_geometry(std::uint32_t index) {
  if (index != 0 || !shadow) return {};
  const float r = spread();
  return {-r, shadow->offset_y.get() - r, shadow->width.get() + 2 * r, shadow->height.get() + 2 * r};
}

}  // namespace qv::ui
