/*
 * Turns each cell's constraints into plain limits, grows or shrinks the cells from their preferred
 * sizes until the room is used, then walks them once to assign positions. The same limits, taken
 * with unbounded room, are folded into one set of constraints, so that a whole layout can stand as
 * a cell of an outer one. The slotted form flattens its cells, runs the same solver and sorts the
 * answers back into slots, so both forms share one arithmetic.
 */
#include "toolkit/layout.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace qv::toolkit {

namespace {

struct Limits {
  float min, max, preferred, stretch;
};

// Percent limits count only when the room is positive and below FLT_MAX; callers pass FLT_MAX to
// have them ignored. The stricter of the fixed and the percent limit wins: with room 200, min 10
// and min_percent 25 the minimum is 50.
Limits limits_of(const LayoutConstraints& c, float room) {
  float min = std::max(c.min, 0.0f);
  if (c.min_percent > 0 && room > 0 && room < FLT_MAX) min = std::max(min, room * c.min_percent / 100);
  float max = c.max;
  if (c.max_percent < 100 && room > 0 && room < FLT_MAX)
    max = std::min(max, room * std::max(c.max_percent, 0.0f) / 100);
  // A minimum above the maximum lifts the maximum. This has to come before the clamp, which is
  // undefined when its lower bound exceeds its upper one.
  max = std::max(max, min);
  float preferred = std::clamp(c.preferred, min, max);
  return {min, max, preferred, std::max(c.stretch, 0.0f)};
}

// Keeps FLT_MAX as the mark for "no limit": adding to it, or overflowing, gives FLT_MAX again
// instead of infinity.
float add_saturated(float a, float b) {
  float sum = a + b;
  return std::isfinite(sum) && sum < FLT_MAX ? sum : FLT_MAX;
}

}  // namespace

float cross_size(const LayoutConstraints& cell, float room) {
  Limits l = limits_of(cell, room);
  return std::clamp(std::max(room, 0.0f), l.min, l.max);
}

std::vector<CellPlacement> solve_box_layout(const BoxLayoutData& data,
                                            std::span<const LayoutConstraints> cells) {
  const std::size_t n = cells.size();
  std::vector<CellPlacement> result(n);
  if (n == 0) return result;
  std::vector<Limits> limits(n);
  // Percentages are taken of the full size, before padding and spacing come off.
  for (std::size_t i = 0; i < n; ++i) limits[i] = limits_of(cells[i], data.size);

  const float spacing_total = data.spacing * static_cast<float>(n - 1);
  const float room = std::max(0.0f, data.size - data.padding.begin - data.padding.end - spacing_total);
  std::vector<float> sizes(n);
  float preferred_total = 0, min_total = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sizes[i] = limits[i].preferred;
    preferred_total += limits[i].preferred;
    min_total += limits[i].min;
  }

  if (room >= preferred_total) {
    // Grow the cells that stretch (all of them when none does) up to their maximums.
    float stretch_total = 0;
    for (const Limits& l : limits) stretch_total += l.stretch;
    // With no stretch factor anywhere, only Stretch alignment grows the cells, all with equal
    // weight; the other alignments turn the surplus into empty space further down.
    const bool everyone = stretch_total <= 0 && data.alignment == LayoutAlignment::Stretch;
    std::vector<bool> growing(n);
    for (std::size_t i = 0; i < n; ++i) growing[i] = everyone ? true : limits[i].stretch > 0;
    float extra = room - preferred_total;
    // A cell that reaches its maximum drops out, and what it could not take goes to the others in
    // the next round. Room 100, two cells of preferred 0 and stretch 1, the first capped at 20:
    // round one gives 20 and 50, round two adds the remaining 30 to the second.
    for (int round = 0; round < 64 && extra > 1e-4f; ++round) {
      float weight = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (growing[i]) weight += everyone ? 1.0f : limits[i].stretch;
      if (weight <= 0) break;
      float handed = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (!growing[i]) continue;
        float share = extra * (everyone ? 1.0f : limits[i].stretch) / weight;
        float grown = std::min(sizes[i] + share, limits[i].max);
        if (grown >= limits[i].max) growing[i] = false;
        handed += grown - sizes[i];
        sizes[i] = grown;
      }
      extra -= handed;
      if (handed <= 0) break;
    }
  } else if (room > min_total) {
    // Shrink from the preferred sizes toward the minimums, in proportion to the room each has.
    float shrink = preferred_total - room;
    // Preferred 60 and 40, minimums 20 and 40, room 80: the missing 20 come wholly from the first
    // cell, the only one with slack, giving 40 and 40.
    float give_total = preferred_total - min_total;
    for (std::size_t i = 0; i < n; ++i) {
      float give = limits[i].preferred - limits[i].min;
      sizes[i] = limits[i].preferred - (give_total > 0 ? shrink * give / give_total : 0);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) sizes[i] = limits[i].min;
  }

  float used = 0;
  for (float s : sizes) used += s;
  // Minimums can add up to more than the room; the excess then runs past the end and does not
  // shift the start.
  float left = std::max(0.0f, room - used);
  float start = data.padding.begin;
  float gap = data.spacing;
  switch (data.alignment) {
    case LayoutAlignment::Stretch:
    case LayoutAlignment::Start:
      break;
    case LayoutAlignment::Center:
      start += left / 2;
      break;
    case LayoutAlignment::End:
      start += left;
      break;
    // A single cell has no gap to widen, so it is centred.
    case LayoutAlignment::SpaceBetween:
      if (n > 1)
        gap += left / static_cast<float>(n - 1);
      else
        start += left / 2;
      break;
    // Half a share goes before the first cell and after the last, a full one between neighbours:
    // 30 left over three cells gives 5, 10, 10, 5.
    case LayoutAlignment::SpaceAround: {
      float around = left / static_cast<float>(n);
      start += around / 2;
      gap += around;
      break;
    }
  }
  float pos = start;
  for (std::size_t i = 0; i < n; ++i) {
    result[i] = {pos, sizes[i]};
    pos += sizes[i] + gap;
  }
  return result;
}

LayoutConstraints box_layout_info(std::span<const LayoutConstraints> cells, float spacing, Padding padding) {
  // The empty case has no gaps, and size() - 1 would wrap round there.
  const float extra =
      padding.begin + padding.end + (cells.empty() ? 0 : spacing * static_cast<float>(cells.size() - 1));
  LayoutConstraints info{0, 100, 0, 0, 0, 0};
  for (const LayoutConstraints& c : cells) {
    Limits l = limits_of(c, FLT_MAX);
    info.min = add_saturated(info.min, l.min);
    info.max = add_saturated(info.max, l.max);
    info.preferred = add_saturated(info.preferred, l.preferred);
    info.stretch += l.stretch;
  }
  info.min = add_saturated(info.min, extra);
  info.preferred = add_saturated(info.preferred, extra);
  // With no cells the summed maximum is 0, which would pin the layout to its padding; an empty
  // layout is left unbounded instead.
  info.max = cells.empty() ? FLT_MAX : add_saturated(info.max, extra);
  return info;
}

LayoutConstraints box_layout_info_ortho(std::span<const LayoutConstraints> cells, Padding padding) {
  const float extra = padding.begin + padding.end;
  LayoutConstraints info{FLT_MAX, 100, 0, 0, 0, cells.empty() ? 0.0f : 1.0f};
  for (const LayoutConstraints& c : cells) {
    Limits l = limits_of(c, FLT_MAX);
    info.min = std::max(info.min, l.min);
    info.max = std::min(info.max, l.max);
    info.preferred = std::max(info.preferred, l.preferred);
    info.stretch = std::min(info.stretch, l.stretch);
  }
  // Cells can contradict each other: a minimum of 50 beside another cell's maximum of 30 gives 50
  // for both limits.
  info.max = std::max(info.max, info.min);
  info.preferred = std::min(info.preferred, info.max);
  info.min = add_saturated(info.min, extra);
  info.preferred = add_saturated(info.preferred, extra);
  info.max = add_saturated(info.max, extra);
  return info;
}

std::vector<LayoutConstraints> BoxLayoutCells::flat() const {
  std::vector<LayoutConstraints> cells;
  for (const Slot& slot : slots_) cells.insert(cells.end(), slot.cells.begin(), slot.cells.end());
  return cells;
}

// This loop visits the slots in the same order as flat(), which keeps next_flat in step with the
// solved cells. A plain slot, a group of two and a plain slot give five pairs: the group's pair is
// (3, 2) and its instances sit at 3 and 4.
std::vector<CellPlacement> BoxLayoutCells::solve(const BoxLayoutData& data) const {
  std::vector<CellPlacement> solved = solve_box_layout(data, flat());
  std::vector<CellPlacement> result(slots_.size());
  std::size_t next_flat = 0;
  std::size_t next_extra = slots_.size();
  for (std::size_t s = 0; s < slots_.size(); ++s) {
    const Slot& slot = slots_[s];
    if (!slot.group) {
      result[s] = solved[next_flat++];
      continue;
    }
    result[s] = {static_cast<float>(next_extra), static_cast<float>(slot.cells.size())};
    for (std::size_t k = 0; k < slot.cells.size(); ++k) result.push_back(solved[next_flat++]);
    next_extra += slot.cells.size();
  }
  return result;
}

}  // namespace qv::toolkit
