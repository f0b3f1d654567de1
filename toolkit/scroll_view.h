#pragma once
// The scroll view, inlined into the component that uses it: a viewport over the scrolled
// content and two scroll bars, 14 px thick, drawn over the right and the bottom edge while the
// content exceeds the visible area. The user puts the viewport and the two bars' root clip
// areas into its own node array, each bar's twelve parts through scroll_bar_nodes and
// scroll_bar_items, and answers their rectangles from viewport_rect, bar_rect and part_rect.

#include <array>
#include <cstdint>
#include <utility>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/property.h"

namespace qv::toolkit {

// One scroll bar's parts under its root clip area. Relative nodes: 0 the background, 1 the
// track's clip, 2 and 3 the arrow buttons' layers (back, forward), 4 the track, 5 the track's
// pointer area (pages), 6 the handle, 7 the handle's pointer area (drags), 8 and 9 the back
// arrow's pointer area and icon, 10 and 11 the forward arrow's.
struct ScrollBar {
  static constexpr std::uint32_t NODE_COUNT = 12;
  static constexpr ItemKind KINDS[NODE_COUNT] = {
      ItemKind::BorderedRectangle, ItemKind::ClipArea,    ItemKind::OpacityLayer,      ItemKind::OpacityLayer,
      ItemKind::BorderedRectangle, ItemKind::PointerArea, ItemKind::BorderedRectangle, ItemKind::PointerArea,
      ItemKind::PointerArea,       ItemKind::Image,       ItemKind::PointerArea,       ItemKind::Image,
  };

  BorderedRectangleItem background;
  ClipAreaItem track_clip;
  OpacityLayerItem back_layer, forward_layer;
  BorderedRectangleItem track;
  PointerAreaItem track_pointer;
  BorderedRectangleItem handle;
  PointerAreaItem handle_pointer;
  PointerAreaItem back_pointer;
  ImageItem back_icon;
  PointerAreaItem forward_pointer;
  ImageItem forward_icon;

  Item& part(std::uint32_t relative);
};

// The twelve nodes of a bar whose root clip area is node `root`: nodes `first` to `first` + 11,
// items `first_item` to `first_item` + 11.
constexpr std::array<TreeNode, ScrollBar::NODE_COUNT> scroll_bar_nodes(std::uint32_t root,
                                                                       std::uint32_t first,
                                                                       std::uint32_t first_item) {
  const std::uint32_t f = first, i = first_item;
  return {TreeNode::item(false, 3, f + 1, root, i + 0),      // 0 background
          TreeNode::item(false, 3, f + 4, f, i + 1),         // 1 track's clip
          TreeNode::item(false, 2, f + 8, f, i + 2),         // 2 back arrow's layer
          TreeNode::item(false, 2, f + 10, f, i + 3),        // 3 forward arrow's layer
          TreeNode::item(false, 0, f + 7, f + 1, i + 4),     // 4 track
          TreeNode::item(false, 0, f + 7, f + 1, i + 5),     // 5 track's pointer area
          TreeNode::item(false, 1, f + 7, f + 1, i + 6),     // 6 handle
          TreeNode::item(false, 0, f + 8, f + 6, i + 7),     // 7 handle's pointer area
          TreeNode::item(false, 0, f + 10, f + 2, i + 8),    // 8 back arrow's pointer area
          TreeNode::item(false, 0, f + 10, f + 2, i + 9),    // 9 back arrow's icon
          TreeNode::item(false, 0, f + 12, f + 3, i + 10),   // 10 forward arrow's pointer area
          TreeNode::item(false, 0, f + 12, f + 3, i + 11)};  // 11 forward arrow's icon
}

class ScrollView {
 public:
  ScrollView() = default;
  ScrollView(const ScrollView&) = delete;
  ScrollView& operator=(const ScrollView&) = delete;

  ScrollViewportItem viewport;
  ClipAreaItem vertical_root, horizontal_root;
  ScrollBar vertical, horizontal;

  // Given by the user (plain values or bindings).
  Property<float> visible_width{0.0f}, visible_height{0.0f};
  Property<float> content_width{0.0f}, content_height{0.0f};
  Property<Color> track_color{Color::argb(0x0F000000)};
  Property<Color> handle_color{Color::argb(0x66000000)};
  Property<Color> arrow_color{Color::argb(0x99000000)};

  static constexpr float THICKNESS = 14, LINE = 40, MIN_HANDLE = 20;

  // Installs the bindings and handlers; the view must not move afterwards.
  void init();

  bool shows_vertical() const;
  bool shows_horizontal() const;
  // The lowest scroll offsets (0 when the content fits).
  float min_x() const;
  float min_y() const;
  float offset_x() const { return viewport.viewport_x.get(); }
  float offset_y() const { return viewport.viewport_y.get(); }
  // Sets an offset, kept between the lowest offset and 0.
  void scroll_x_to(float x);
  void scroll_y_to(float y);
  // Scrolls as little as needed to show a rectangle of the content.
  void show_rect(const ItemRect& rect);

  // Rectangles relative to the scroll view's origin (viewport and bar roots) and to a bar's
  // root (its parts, relative nodes 0 to 11; each part relative to its parent node).
  ItemRect viewport_rect() const;
  ItemRect bar_rect(bool vertical) const;
  ItemRect part_rect(bool vertical, std::uint32_t relative) const;

 private:
  void init_bar(bool vertical);
  float length(bool vertical) const;         // the bar's length
  float handle_length(bool vertical) const;  // along the track
  float handle_position(bool vertical) const;
  void scroll_by(bool vertical, float amount);

  ChangeHandler<std::pair<bool, float>> drag_vertical_, drag_horizontal_;
  float grab_vertical_ = 0, grab_horizontal_ = 0;
};

namespace detail {
template <class C, auto View, bool Vertical, std::uint32_t K>
Item& scroll_bar_part(Component& component) {
  ScrollView& view = static_cast<C&>(component).*View;
  return (Vertical ? view.vertical : view.horizontal).part(K);
}
template <class C, auto View, bool Vertical, std::uint32_t... K>
constexpr std::array<TreeItemEntry, ScrollBar::NODE_COUNT> scroll_bar_items(
    std::integer_sequence<std::uint32_t, K...>) {
  return {TreeItemEntry{ScrollBar::KINDS[K], &scroll_bar_part<C, View, Vertical, K>}...};
}
}  // namespace detail

// The item-table entries of a bar of the scroll view `View` (a member of C), in node order.
template <class C, auto View, bool Vertical>
constexpr std::array<TreeItemEntry, ScrollBar::NODE_COUNT> scroll_bar_items() {
  return detail::scroll_bar_items<C, View, Vertical>(
      std::make_integer_sequence<std::uint32_t, ScrollBar::NODE_COUNT>{});
}

}  // namespace qv::toolkit
