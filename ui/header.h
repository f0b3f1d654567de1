#pragma once
// The header under the title bar: the product icon with the result badge, the page heading and
// the version line.

#include <memory>
#include <vector>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/layout.h"
#include "ui/theme.h"

namespace qv::ui {

inline constexpr float HEADER_ICON_SIZE = 56;
inline constexpr float HEADER_PADDING_SIDE = 28, HEADER_PADDING_TOP = 28, HEADER_PADDING_BOTTOM = 20;
inline constexpr float HEADER_SPACING = 16, HEADER_TEXT_SPACING = 3;

// The round result mark over the product icon on the done and failure pages.
class HeaderBadge final : public toolkit::Component {
 public:
  toolkit::BorderedRectangleItem disc;  // 0
  toolkit::EmptyItem mark_box;          // 1
  toolkit::ImageItem mark;              // 2
  toolkit::Property<bool> done{false};

  // `done` follows the binding; colours follow the theme.
  static std::shared_ptr<HeaderBadge> create(const std::shared_ptr<toolkit::Component>& parent,
                                             std::function<bool()> done_binding);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
};

// The header, inlined into the root: node 2 (its area) and nodes 24 to 30; the badge is the
// root's dynamic index 0.
struct Header {
  toolkit::EmptyItem area;              // 2
  toolkit::EmptyItem icon_box;          // 24
  toolkit::EmptyItem text_column;       // 25
  toolkit::ImageItem product_icon;      // 26
  toolkit::EmptyItem heading_box;       // 28
  toolkit::PlainTextItem version_line;  // 29
  toolkit::TextItem heading;            // 30

  toolkit::Property<float> width{0.0f};           // the header's width
  toolkit::Property<float> height{0.0f};          // the header's height, from the root's column
  toolkit::Property<float> layout_width{560.0f};  // the width the vertical constraints are solved for
  toolkit::Property<float> scale_factor{1.0f};

  toolkit::Property<toolkit::LayoutConstraints> heading_h, version_h;
  toolkit::Property<std::vector<toolkit::CellPlacement>> row;     // H: icon box, text column
  toolkit::Property<std::vector<toolkit::CellPlacement>> column;  // V: heading box, version line
  toolkit::Property<float> heading_box_width{0.0f}, heading_box_height{0.0f};

  void init(const std::shared_ptr<Theme>& theme);
  toolkit::LayoutConstraints constraints(toolkit::Orientation orientation);
  // Geometry of nodes 24 to 30 (absolute indices of the root).
  toolkit::ItemRect geometry(std::uint32_t node) const;

 private:
  toolkit::LayoutConstraints text_column_h() const;
  float heading_height_for(float column_width) const;
};

}  // namespace qv::ui
