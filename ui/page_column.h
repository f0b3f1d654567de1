#pragma once
// The column a page stacks its rows in: one slot per row, absent rows take no room and no
// spacing. Children read their rectangles from a plain copy of the solved cells, so that a
// child's width binding never waits on the column that measures the child.

#include <cfloat>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/item_tree.h"
#include "toolkit/layout.h"
#include "toolkit/property.h"
#include "ui/page_area.h"
#include "ui/rows.h"

namespace qv::ui {

// A binding on the root's properties that gives its type's default once the root is gone.
template <class Root, class F>
auto on_root(const std::weak_ptr<Root>& weak, F f) {
  return [weak, f] {
    auto w = weak.lock();
    return w ? f(*w) : decltype(f(*w)){};
  };
}

// A wizard page: placed by the page body, which also gives it its width apart from the
// placement, whose height is measured from the page.
class Page : public PlacedComponent {
 public:
  std::function<float()> width_source;
  float width() const { return width_source ? width_source() : placed().width; }
};

class PageColumn;

// A notice row in a slot of a page's column, as wide as the page.
std::shared_ptr<NoticeRow> column_notice(Page& page, const PageColumn& column, std::uint32_t node,
                                         std::size_t slot, int severity,
                                         std::function<toolkit::SharedString()> text);

class PageColumn {
 public:
  using Slots = std::vector<std::optional<toolkit::LayoutConstraints>>;

  // `slots` gives each row's vertical constraints (none while the row is absent); `height` the
  // room the page has.
  void init(float spacing, std::function<Slots()> slots, std::function<float()> height) {
    spacing_ = spacing;
    slots_ = std::move(slots);
    cells.set_binding([this, height = std::move(height)] {
      const Slots s = slots_();
      std::vector<toolkit::LayoutConstraints> present;
      for (const auto& c : s)
        if (c) present.push_back(*c);
      const auto solved =
          toolkit::solve_box_layout({height(), spacing_, {}, toolkit::LayoutAlignment::Start}, present);
      std::vector<toolkit::CellPlacement> out(s.size());
      std::size_t k = 0;
      for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] && k < solved.size()) out[i] = solved[k++];
      return out;
    });
  }
  // The column's constraints along its axis.
  toolkit::LayoutConstraints vertical() const {
    std::vector<toolkit::LayoutConstraints> present;
    for (const auto& c : slots_())
      if (c) present.push_back(*c);
    return toolkit::box_layout_info(present, spacing_, {});
  }
  // Refreshes the copy the children read; the page calls it before its children are placed.
  void refresh() { cache_ = cells.get(); }
  toolkit::CellPlacement cell(std::size_t slot) const {
    return slot < cache_.size() ? cache_[slot] : toolkit::CellPlacement{};
  }
  // The slot's rectangle in the page at width `width`.
  toolkit::ItemRect rect(std::size_t slot, float width) const {
    const auto c = cell(slot);
    return {0, c.position, width, c.size};
  }

  toolkit::Property<std::vector<toolkit::CellPlacement>> cells;

 private:
  float spacing_ = 0;
  std::function<Slots()> slots_;
  std::vector<toolkit::CellPlacement> cache_;
};

inline std::shared_ptr<NoticeRow> column_notice(Page& page, const PageColumn& column, std::uint32_t node,
                                                std::size_t slot, int severity,
                                                std::function<toolkit::SharedString()> text) {
  auto row = NoticeRow::create(page.self_rc(), node);
  if (severity != 0) row->severity.set(severity);
  row->text.set_binding(std::move(text));
  Page* p = &page;
  const PageColumn* c = &column;
  row->placement = [p, c, slot] { return c->rect(slot, p->width()); };
  row->body.width.set_binding([p] { return std::max(0.0f, p->width() - 24); });
  return row;
}

}  // namespace qv::ui
