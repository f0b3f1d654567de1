#include "toolkit/scroll_view.h"

#include <algorithm>

namespace qv::toolkit {

namespace {

// Filled triangles on an 8 x 8 box, pointing up, down, left and right.
const Image& arrow(int direction) {
  auto make = [](const char* commands) {
    VectorPath p;
    p.commands = commands;
    p.fill = Color::rgb(0);
    return Image::vector(VectorImage{0, 0, 8, 8, {p}});
  };
  static const Image arrows[4] = {make("M4 2L7 6H1Z"), make("M4 6L1 2H7Z"), make("M2 4L6 1V7Z"),
                                  make("M6 4L2 7V1Z")};
  return arrows[direction];
}

constexpr float ARROW = ScrollView::THICKNESS, ICON = 8, HANDLE_INSET = 3;

}  // namespace

Item& ScrollBar::part(std::uint32_t relative) {
  switch (relative) {
    case 0:
      return background;
    case 1:
      return track_clip;
    case 2:
      return back_layer;
    case 3:
      return forward_layer;
    case 4:
      return track;
    case 5:
      return track_pointer;
    case 6:
      return handle;
    case 7:
      return handle_pointer;
    case 8:
      return back_pointer;
    case 9:
      return back_icon;
    case 10:
      return forward_pointer;
    default:
      return forward_icon;
  }
}

void ScrollView::init() {
  viewport.viewport_width.set_binding([this] { return content_width.get(); });
  viewport.viewport_height.set_binding([this] { return content_height.get(); });
  init_bar(true);
  init_bar(false);
}

void ScrollView::init_bar(bool is_vertical) {
  ScrollBar& bar = is_vertical ? vertical : horizontal;
  bar.background.background.set_binding([this] { return track_color.get(); });
  bar.track.background.set(Color::argb(0));
  bar.handle.background.set_binding([this, &bar] {
    const Color c = handle_color.get();
    return bar.handle_pointer.pressed.get() || bar.handle_pointer.has_hover.get() ? c.with_alpha(1.5f) : c;
  });
  bar.handle.border_radius.set((THICKNESS - 2 * HANDLE_INSET) / 2);
  for (OpacityLayerItem* layer : {&bar.back_layer, &bar.forward_layer}) {
    PointerAreaItem& pointer = layer == &bar.back_layer ? bar.back_pointer : bar.forward_pointer;
    layer->opacity.set_binding([&pointer] { return pointer.has_hover.get() ? 1.0f : 0.6f; });
  }
  bar.back_icon.source.set(arrow(is_vertical ? 0 : 2));
  bar.forward_icon.source.set(arrow(is_vertical ? 1 : 3));
  bar.back_icon.colorize.set_binding([this] { return arrow_color.get(); });
  bar.forward_icon.colorize.set_binding([this] { return arrow_color.get(); });

  bar.back_pointer.clicked.set_handler([this, is_vertical] { scroll_by(is_vertical, LINE); });
  bar.forward_pointer.clicked.set_handler([this, is_vertical] { scroll_by(is_vertical, -LINE); });
  bar.track_pointer.clicked.set_handler([this, is_vertical, &bar] {
    const float at =
        is_vertical ? bar.track_pointer.mouse_y.get_untracked() : bar.track_pointer.mouse_x.get_untracked();
    const float page = is_vertical ? visible_height.get_untracked() : visible_width.get_untracked();
    const float start = handle_position(is_vertical);
    if (at < start) scroll_by(is_vertical, page);
    if (at > start + handle_length(is_vertical)) scroll_by(is_vertical, -page);
  });
  // Dragging the handle: the pointer's place in the handle at the press is kept under it.
  auto& drag = is_vertical ? drag_vertical_ : drag_horizontal_;
  float& grab = is_vertical ? grab_vertical_ : grab_horizontal_;
  drag.init(
      [&bar, is_vertical] {
        const bool pressed = bar.handle_pointer.pressed.get();
        return std::pair{pressed, pressed ? (is_vertical ? bar.handle_pointer.mouse_y.get()
                                                         : bar.handle_pointer.mouse_x.get())
                                          : 0.0f};
      },
      [this, is_vertical, &grab, was_pressed = false](const std::pair<bool, float>& now) mutable {
        if (now.first && was_pressed) {
          const float room = length(is_vertical) - 2 * ARROW - handle_length(is_vertical);
          const float range = -(is_vertical ? min_y() : min_x());
          if (room > 0) scroll_by(is_vertical, -(now.second - grab) * range / room);
        } else if (now.first) {
          grab = now.second;
        }
        was_pressed = now.first;
      });
}

bool ScrollView::shows_vertical() const { return content_height.get() > visible_height.get() + 0.5f; }
bool ScrollView::shows_horizontal() const { return content_width.get() > visible_width.get() + 0.5f; }
float ScrollView::min_x() const { return std::min(0.0f, visible_width.get() - content_width.get()); }
float ScrollView::min_y() const { return std::min(0.0f, visible_height.get() - content_height.get()); }

void ScrollView::scroll_x_to(float x) { viewport.viewport_x.set(std::clamp(x, min_x(), 0.0f)); }
void ScrollView::scroll_y_to(float y) { viewport.viewport_y.set(std::clamp(y, min_y(), 0.0f)); }

void ScrollView::scroll_by(bool is_vertical, float amount) {
  if (is_vertical)
    scroll_y_to(viewport.viewport_y.get_untracked() + amount);
  else
    scroll_x_to(viewport.viewport_x.get_untracked() + amount);
}

void ScrollView::show_rect(const ItemRect& r) {
  const float vw = visible_width.get_untracked(), vh = visible_height.get_untracked();
  float x = viewport.viewport_x.get_untracked(), y = viewport.viewport_y.get_untracked();
  // The far edge first, so that a rectangle larger than the view shows its start.
  if (r.y + r.height + y > vh) y = vh - r.y - r.height;
  if (r.y + y < 0) y = -r.y;
  if (r.x + r.width + x > vw) x = vw - r.x - r.width;
  if (r.x + x < 0) x = -r.x;
  scroll_x_to(x);
  scroll_y_to(y);
}

ItemRect ScrollView::viewport_rect() const { return {0, 0, visible_width.get(), visible_height.get()}; }

ItemRect ScrollView::bar_rect(bool is_vertical) const {
  const float vw = visible_width.get(), vh = visible_height.get();
  if (is_vertical) {
    if (!shows_vertical()) return {vw - THICKNESS, 0, 0, 0};
    return {vw - THICKNESS, 0, THICKNESS, std::max(0.0f, vh - (shows_horizontal() ? THICKNESS : 0))};
  }
  if (!shows_horizontal()) return {0, vh - THICKNESS, 0, 0};
  return {0, vh - THICKNESS, std::max(0.0f, vw - (shows_vertical() ? THICKNESS : 0)), THICKNESS};
}

float ScrollView::length(bool is_vertical) const {
  const ItemRect r = bar_rect(is_vertical);
  return is_vertical ? r.height : r.width;
}

float ScrollView::handle_length(bool is_vertical) const {
  const float track = std::max(0.0f, length(is_vertical) - 2 * ARROW);
  const float visible = is_vertical ? visible_height.get() : visible_width.get();
  const float content = is_vertical ? content_height.get() : content_width.get();
  if (!(content > 0)) return track;
  return std::min(track, std::max(MIN_HANDLE, track * visible / content));
}

float ScrollView::handle_position(bool is_vertical) const {
  const float track = std::max(0.0f, length(is_vertical) - 2 * ARROW);
  const float lowest = is_vertical ? min_y() : min_x();
  if (lowest >= 0) return 0;
  const float offset = is_vertical ? viewport.viewport_y.get() : viewport.viewport_x.get();
  return (track - handle_length(is_vertical)) * std::clamp(offset / lowest, 0.0f, 1.0f);
}

ItemRect ScrollView::part_rect(bool is_vertical, std::uint32_t relative) const {
  const ItemRect bar = bar_rect(is_vertical);
  if (bar.width <= 0 || bar.height <= 0) return {};
  const float l = length(is_vertical), track = std::max(0.0f, l - 2 * ARROW);
  // Along and across the bar, turned into x and y.
  auto r = [is_vertical](float along, float across, float length_, float thickness) {
    return is_vertical ? ItemRect{across, along, thickness, length_}
                       : ItemRect{along, across, length_, thickness};
  };
  switch (relative) {
    case 0:
      return {0, 0, bar.width, bar.height};
    case 1:
      return r(ARROW, 0, track, THICKNESS);
    case 2:
      return r(0, 0, ARROW, THICKNESS);
    case 3:
      return r(l - ARROW, 0, ARROW, THICKNESS);
    case 4:
    case 5:
      return r(0, 0, track, THICKNESS);
    case 6:
      return r(handle_position(is_vertical), HANDLE_INSET, handle_length(is_vertical),
               THICKNESS - 2 * HANDLE_INSET);
    case 7:
      return r(0, -HANDLE_INSET, handle_length(is_vertical), THICKNESS);
    case 8:
    case 10:
      return {0, 0, ARROW, ARROW};
    case 9:
    case 11:
      return {(ARROW - ICON) / 2, (ARROW - ICON) / 2, ICON, ICON};
    default:
      return {};
  }
}

}  // namespace qv::toolkit
