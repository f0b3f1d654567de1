#include "toolkit/renderer.h"

#include <algorithm>
#include <cmath>

#include "toolkit/path.h"

namespace qv::toolkit {

struct Renderer::Entry {
  explicit Entry(Renderer& r) : geometry([&r] { r.mark_dirty(); }), paint([&r] { r.mark_dirty(); }) {}
  DirtyFlag geometry;  // what the rectangle and the clip of its children came from
  DirtyFlag paint;     // what the drawing read
  ItemRect rect;       // window coordinates, logical
  IntRect own;         // visible pixels of the item itself
  IntRect subtree;     // visible pixels of the item and its descendants
  std::uint64_t seen = 0;
  bool fresh = true;
  // The last text layout, kept while its inputs stay the same.
  struct TextCache {
    std::string text;
    TextStyle style;
    TextBox box;
    float scale = 0;
    int font_changes = 0;  // the collection's count of changes when it was laid out
    TextLayout layout;
  };
  std::unique_ptr<TextCache> text;
};

struct Renderer::Walk {
  Canvas& canvas;
  DisplayList* list;
  float opacity = 1;
  std::vector<ItemRect> clips;
};

namespace {

std::uint64_t key_of(const Component& c, std::uint32_t node) { return (c.id() << 24) ^ node; }

bool is_container(ItemKind kind) {
  return kind == ItemKind::OpacityLayer || kind == ItemKind::ClipArea || kind == ItemKind::ScrollViewport ||
         kind == ItemKind::Window;
}

}  // namespace

Renderer::Renderer(FontCollection& fonts) : fonts_(fonts), shaper_(fonts) {
  structure_ = std::make_unique<DirtyFlag>([this] { mark_dirty(); });
}

Renderer::~Renderer() = default;

void Renderer::set_scale_factor(float scale) {
  if (scale > 0 && scale != scale_) {
    scale_ = scale;
    full_ = true;
    mark_dirty();
  }
}

void Renderer::mark_dirty() {
  if (dirty_) return;
  dirty_ = true;
  if (on_dirty_) on_dirty_();
}

void Renderer::damage(const IntRect& rect) {
  if (rect.empty()) return;
  IntRect grown{rect.x0 - 1, rect.y0 - 1, rect.x1 + 1, rect.y1 + 1};
  for (IntRect& d : damage_) {
    if (!d.intersect(grown).empty()) {
      d = d.unite(grown);
      return;
    }
  }
  damage_.push_back(grown);
  if (damage_.size() > 8) {
    IntRect all;
    for (const IntRect& d : damage_) all = all.unite(d);
    damage_ = {all};
  }
}

void Renderer::scan(Walk& walk, Component& component, std::uint32_t node, ItemRef item, float ox, float oy,
                    const IntRect& clip, IntRect& subtree_out) {
  auto& slot = entries_[key_of(component, node)];
  if (!slot) slot = std::make_unique<Entry>(*this);
  Entry& entry = *slot;
  const bool geometry_changed = entry.geometry.dirty();
  entry.geometry.clear_dependencies();
  ItemRect rect;
  bool clips = false;
  float child_dx = 0, child_dy = 0;
  {
    EvaluationScope scope(&entry.geometry);
    ItemRect g = component.item_geometry(node);
    rect = {ox + g.x, oy + g.y, g.width, g.height};
    if (item.kind() == ItemKind::ClipArea) clips = item.as<ClipAreaItem>().clip.get();
    if (item.kind() == ItemKind::ScrollViewport) {
      clips = true;
      child_dx = item.as<ScrollViewportItem>().viewport_x.get();
      child_dy = item.as<ScrollViewportItem>().viewport_y.get();
    }
    if (item.kind() == ItemKind::Window) clips = true;
  }
  entry.geometry.set_clean();

  // What the item itself may touch: text and strokes can reach a little past the rectangle.
  float pad = 1;
  if (item.kind() == ItemKind::Text || item.kind() == ItemKind::PlainText) pad = 2 + rect.height * 0.25f;
  if (item.kind() == ItemKind::Path) {
    auto& p = item.as<PathItem>();
    float vw = p.view_width.get_untracked(), vh = p.view_height.get_untracked();
    float fit = vw > 0 && vh > 0 ? std::min(rect.width / vw, rect.height / vh) : 1.0f;
    pad = 2 + p.stroke_width.get_untracked() * std::max(fit, 1.0f);
  }
  const float s = scale_;
  IntRect own = IntRect::covering({(rect.x - pad) * s, (rect.y - pad) * s, (rect.width + 2 * pad) * s,
                                   (rect.height + 2 * pad) * s})
                    .intersect(clip);
  if (item.kind() == ItemKind::EmptyItem || item.kind() == ItemKind::PointerArea ||
      item.kind() == ItemKind::KeyFocusArea || item.kind() == ItemKind::ClipArea ||
      item.kind() == ItemKind::ScrollViewport) {
    own = {};
  }
  IntRect child_clip = clip;
  if (clips) {
    auto snap = [](float v) { return static_cast<int>(std::floor(v + 0.5f)); };
    IntRect r{snap(rect.x * s), snap(rect.y * s), snap((rect.x + rect.width) * s),
              snap((rect.y + rect.height) * s)};
    child_clip = clip.intersect(r);
  }
  IntRect subtree = own;
  const float cx = rect.x + child_dx, cy = rect.y + child_dy;
  {
    EvaluationScope scope(structure_.get());
    component.visit_children(node, TraversalOrder::FirstToLast,
                             [&](Component& c, std::uint32_t n, ItemRef i) {
                               IntRect child;
                               scan(walk, c, n, i, cx, cy, child_clip, child);
                               subtree = subtree.unite(child);
                               return VISIT_CONTINUE;
                             });
  }

  const bool moved = entry.fresh || !(entry.rect == rect) || geometry_changed;
  if (moved || entry.paint.dirty()) {
    if (is_container(item.kind())) {
      damage(entry.subtree);
      damage(subtree);
    } else {
      damage(entry.own);
      damage(own);
    }
  }
  // Something that cannot be seen need not be drawn; its geometry still watches for it to
  // become visible.
  if (entry.paint.dirty() && subtree.empty()) {
    entry.paint.clear_dependencies();
    entry.paint.set_clean();
  }
  entry.rect = rect;
  entry.own = own;
  entry.subtree = subtree;
  entry.seen = frame_;
  entry.fresh = false;
  subtree_out = subtree;
}

std::vector<IntRect> Renderer::render(Component& root, Canvas& canvas, DisplayList* list) {
  dirty_ = false;
  ++frame_;
  if (list) full_ = true;
  {
    EvaluationScope untracked(nullptr);
    root.ensure_dynamic_children();
  }
  damage_.clear();
  structure_->clear_dependencies();
  structure_->set_clean();
  Walk walk{canvas, list};
  IntRect bounds{0, 0, canvas.width(), canvas.height()};
  {
    EvaluationScope scope(structure_.get());
    root.visit_children(-1, TraversalOrder::FirstToLast, [&](Component& c, std::uint32_t n, ItemRef i) {
      IntRect subtree;
      scan(walk, c, n, i, 0, 0, bounds, subtree);
      return VISIT_CONTINUE;
    });
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second->seen != frame_) {
      damage(it->second->subtree);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  if (full_) {
    damage_ = {bounds};
    full_ = false;
  }
  std::vector<IntRect> painted;
  for (const IntRect& d : damage_) {
    IntRect area = d.intersect(bounds);
    if (area.empty()) continue;
    painted.push_back(area);
    canvas.push_clip(area);
    canvas.clear(Color{});
    walk.clips = {ItemRect{0, 0, canvas.width() / scale_, canvas.height() / scale_}};
    walk.opacity = 1;
    EvaluationScope scope(structure_.get());
    root.visit_children(-1, TraversalOrder::FirstToLast, [&](Component& c, std::uint32_t n, ItemRef i) {
      draw(walk, c, n, i, 0, 0);
      return VISIT_CONTINUE;
    });
    canvas.pop_clip();
    walk.list = nullptr;  // one copy of the list is enough
  }
  return painted;
}

void Renderer::draw_children(Walk& walk, Component& component, std::uint32_t node, float ox, float oy) {
  component.visit_children(node, TraversalOrder::FirstToLast, [&](Component& c, std::uint32_t n, ItemRef i) {
    draw(walk, c, n, i, ox, oy);
    return VISIT_CONTINUE;
  });
}

void Renderer::draw(Walk& walk, Component& component, std::uint32_t node, ItemRef item, float ox, float oy) {
  auto found = entries_.find(key_of(component, node));
  if (found == entries_.end()) return;
  Entry& entry = *found->second;
  Canvas& canvas = walk.canvas;
  if (entry.subtree.intersect(canvas.clip()).empty() && !walk.list) return;
  const float s = scale_;
  ItemRect g;
  entry.paint.clear_dependencies();
  {
    EvaluationScope scope(&entry.paint);
    g = component.item_geometry(node);
  }
  const ItemRect rect{ox + g.x, oy + g.y, g.width, g.height};
  const RectF px{rect.x * s, rect.y * s, rect.width * s, rect.height * s};
  auto record = [&](DrawCommand command) {
    if (!walk.list) return;
    command.rect = rect;
    command.opacity = command.primitive == DrawCommand::Primitive::Layer ? command.opacity : walk.opacity;
    command.clip = walk.clips.back();
    walk.list->push_back(std::move(command));
  };
  float layer_opacity = 1;

  {
    EvaluationScope scope(&entry.paint);
    switch (item.kind()) {
      case ItemKind::Window: {
        auto& w = item.as<WindowItem>();
        default_family_ = w.default_font_family.get();
        default_size_ = w.default_font_size.get();
        Color bg = w.background.get();
        canvas.fill_rect(px, bg);
        record({DrawCommand::Primitive::Rectangle, {}, 0, 0, bg});
        break;
      }
      case ItemKind::Rectangle: {
        Color bg = item.as<RectangleItem>().background.get();
        canvas.fill_rect(px, bg);
        record({DrawCommand::Primitive::Rectangle, {}, 0, 0, bg});
        break;
      }
      case ItemKind::BorderedRectangle: {
        auto& b = item.as<BorderedRectangleItem>();
        float radius = b.border_radius.get(), width = b.border_width.get();
        Color bg = b.background.get(), border = b.border_color.get();
        canvas.fill_rounded_rect(px, radius * s, bg, width * s, border);
        record({DrawCommand::Primitive::BorderedRectangle, {}, radius, width, bg, border});
        break;
      }
      case ItemKind::Text: {
        auto& t = item.as<TextItem>();
        draw_text(walk, entry, t, rect, t.wrap.get(), t.overflow.get());
        record({DrawCommand::Primitive::Text, {}, 0, 0, t.color.get(), {}, 1, {}, t.text.get().str()});
        break;
      }
      case ItemKind::PlainText: {
        auto& t = item.as<PlainTextItem>();
        draw_text(walk, entry, t, rect, TextWrap::NoWrap, TextOverflow::Clip);
        record({DrawCommand::Primitive::Text, {}, 0, 0, t.color.get(), {}, 1, {}, t.text.get().str()});
        break;
      }
      case ItemKind::Image: {
        auto& image = item.as<ImageItem>();
        Image source = image.source.get();
        Color tint = image.colorize.get();
        if (const VectorImage* v = source.as_vector())
          draw_vector_image(canvas, *v, px, tint);
        else if (const RasterImage* r = source.as_raster())
          canvas.draw_image(*r, px, tint);
        record({DrawCommand::Primitive::Image, {}, 0, 0, tint});
        break;
      }
      case ItemKind::Path: {
        auto& p = item.as<PathItem>();
        PathTransform t{s, s, px.x, px.y};
        float width = p.stroke_width.get();
        // The view box goes into the item less the stroke, so that the stroke stays inside; the
        // stroke's width is the item's, not scaled with the view box.
        if (p.view_width.get() > 0 && p.view_height.get() > 0) {
          const float inset = std::max(width, 0.0f) * s / 2;
          const RectF into{px.x + inset, px.y + inset, std::max(px.width - 2 * inset, 0.0f),
                           std::max(px.height - 2 * inset, 0.0f)};
          t = fit_view_box(p.view_x.get(), p.view_y.get(), p.view_width.get(), p.view_height.get(), into);
        }
        SharedString commands = p.commands.get();
        Color fill = p.fill.get(), stroke = p.stroke.get();
        canvas.push_clip(entry.own);
        if (auto lines = flatten_path(commands.view(), t)) {
          if (fill.a) canvas.fill_polygon(fill_contours(*lines), fill);
          if (stroke.a && width > 0)
            canvas.fill_polygon(stroke_polylines(*lines, width * s, p.stroke_line_cap.get()), stroke);
        }
        canvas.pop_clip();
        record({DrawCommand::Primitive::Path, {}, 0, width, fill, stroke, 1, {}, commands.str()});
        break;
      }
      case ItemKind::OpacityLayer:
        // Read here so that a change of opacity alone damages the layer.
        layer_opacity = std::clamp(item.as<OpacityLayerItem>().opacity.get(), 0.0f, 1.0f);
        break;
      default:
        break;
    }
  }
  entry.paint.set_clean();

  switch (item.kind()) {
    case ItemKind::ClipArea: {
      bool clip = item.as<ClipAreaItem>().clip.get();
      if (clip) {
        canvas.push_clip(px);
        walk.clips.push_back(intersect(walk.clips.back(), rect));
        record({DrawCommand::Primitive::Clip});
        draw_children(walk, component, node, rect.x, rect.y);
        walk.clips.pop_back();
        canvas.pop_clip();
      } else {
        draw_children(walk, component, node, rect.x, rect.y);
      }
      return;
    }
    case ItemKind::ScrollViewport: {
      auto& v = item.as<ScrollViewportItem>();
      float dx = v.viewport_x.get(), dy = v.viewport_y.get();
      canvas.push_clip(px);
      walk.clips.push_back(intersect(walk.clips.back(), rect));
      draw_children(walk, component, node, rect.x + dx, rect.y + dy);
      walk.clips.pop_back();
      canvas.pop_clip();
      return;
    }
    case ItemKind::OpacityLayer: {
      const float opacity = layer_opacity;
      DrawCommand layer{DrawCommand::Primitive::Layer};
      layer.opacity = opacity;
      record(layer);
      if (opacity <= 0 && !walk.list) return;
      if (opacity >= 1) {
        draw_children(walk, component, node, rect.x, rect.y);
        return;
      }
      // True group opacity: the children are drawn together, then blended once.
      canvas.push_clip(entry.subtree);
      canvas.push_layer(opacity);
      float outer = walk.opacity;
      walk.opacity *= opacity;
      draw_children(walk, component, node, rect.x, rect.y);
      walk.opacity = outer;
      canvas.pop_layer();
      canvas.pop_clip();
      return;
    }
    default:
      draw_children(walk, component, node, rect.x, rect.y);
      return;
  }
}

void Renderer::draw_text(Walk& walk, Entry& entry, TextProperties& t, const ItemRect& rect, TextWrap wrap,
                         TextOverflow overflow) {
  SharedString text = t.text.get();
  TextStyle style;
  SharedString family = t.font_family.get();
  style.font.family = family.empty() ? default_family_.str() : family.str();
  int weight = t.font_weight.get();
  style.font.weight = weight <= 0 ? 400 : weight;
  float size = t.font_size.get();
  style.size = size > 0 ? size : default_size_;
  Color color = t.color.get();
  TextBox box{
      rect.width, rect.height, wrap, overflow, t.horizontal_alignment.get(), t.vertical_alignment.get()};
  if (text.empty() || color.a == 0) return;
  auto& cache = entry.text;
  const int font_changes = fonts_.changes();
  if (!cache || cache->font_changes != font_changes || cache->text != text.view() ||
      cache->style.font.family != style.font.family || cache->style.font.weight != style.font.weight ||
      cache->style.size != style.size || cache->box.width != box.width || cache->box.height != box.height ||
      cache->box.wrap != box.wrap || cache->box.overflow != box.overflow ||
      cache->box.horizontal != box.horizontal || cache->box.vertical != box.vertical) {
    cache = std::make_unique<Entry::TextCache>();
    cache->font_changes = font_changes;
    cache->text = text.str();
    cache->style = style;
    cache->box = box;
    cache->layout = shaper_.layout(text.view(), style, box);
  }
  const float s = scale_;
  const float pixel_size = style.size * s;
  // Glyphs stay inside the area the item reported, so that a partial repaint covers them.
  walk.canvas.push_clip(entry.own);
  struct Pop {
    Canvas& canvas;
    ~Pop() { canvas.pop_clip(); }
  } pop{walk.canvas};
  for (const TextLine& line : cache->layout.lines) {
    const int baseline = static_cast<int>(std::lround((rect.y + line.baseline) * s));
    for (const PlacedGlyph& g : line.glyphs) {
      float pen = (rect.x + line.x + g.x) * s;
      float whole = std::floor(pen);
      const FontFace::Bitmap& bitmap = fonts_.glyph_bitmap(g.face, g.glyph, pixel_size, pen - whole);
      if (bitmap.coverage.empty()) continue;
      walk.canvas.fill_mask(bitmap.coverage.data(), bitmap.width, bitmap.height, bitmap.width,
                            static_cast<int>(whole) + bitmap.left, baseline + bitmap.top, color);
    }
  }
}

}  // namespace qv::toolkit
