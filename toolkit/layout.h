#pragma once
// The box-layout solver: a row or a column of cells with spacing, padding, stretch and
// alignment. Cells of absent conditional children are not passed and add no spacing.

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/item_tree.h"

namespace qv::toolkit {

enum class LayoutAlignment : std::uint8_t { Stretch, Center, Start, End, SpaceBetween, SpaceAround };

struct Padding {
  float begin = 0, end = 0;
};

struct BoxLayoutData {
  float size = 0;  // the room along the axis
  float spacing = 0;
  Padding padding;
  LayoutAlignment alignment = LayoutAlignment::Stretch;
};

struct CellPlacement {
  float position = 0, size = 0;
  friend bool operator==(const CellPlacement&, const CellPlacement&) = default;
};

// Positions and sizes of the cells along the axis, in cell order. Preferred sizes below the
// minimum are raised to it; with less room than the minimums the cells keep their minimums.
std::vector<CellPlacement> solve_box_layout(const BoxLayoutData& data,
                                            std::span<const LayoutConstraints> cells);

// The constraints of a box layout along its axis.
LayoutConstraints box_layout_info(std::span<const LayoutConstraints> cells, float spacing, Padding padding);
// The combined constraints of the cells across the axis, with the paddings of that axis.
LayoutConstraints box_layout_info_ortho(std::span<const LayoutConstraints> cells, Padding padding);

// A cell's size across the axis of a box layout: the room clamped to its limits.
float cross_size(const LayoutConstraints& cell, float room);

// Cells in slots, for layouts whose children are conditional or repeated: a slot is a plain
// cell or a group of instances. The result keeps one (position, size) pair per slot, in slot
// order; a group's pair holds (index of its first instance pair, instance count) and the
// instance pairs follow the slots' pairs.
class BoxLayoutCells {
 public:
  void add(const LayoutConstraints& cell) { slots_.push_back({false, {cell}}); }
  void add_group(std::span<const LayoutConstraints> instances) {
    slots_.push_back({true, std::vector<LayoutConstraints>(instances.begin(), instances.end())});
  }
  // A conditional child: one instance while present, none while absent.
  void add_optional(const LayoutConstraints* cell) {
    if (cell)
      add_group(std::span<const LayoutConstraints>(cell, 1));
    else
      add_group({});
  }
  std::vector<LayoutConstraints> flat() const;
  std::vector<CellPlacement> solve(const BoxLayoutData& data) const;
  LayoutConstraints info(float spacing, Padding padding) const {
    return box_layout_info(flat(), spacing, padding);
  }
  LayoutConstraints info_ortho(Padding padding) const { return box_layout_info_ortho(flat(), padding); }

 private:
  struct Slot {
    bool group;
    std::vector<LayoutConstraints> cells;
  };
  std::vector<Slot> slots_;
};

}  // namespace qv::toolkit
