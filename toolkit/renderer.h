#pragma once
// Draws a component tree into a canvas. Each item remembers what it read when it was last
// drawn and where; a frame repaints only the regions of items that changed, appeared, moved or
// went away. A display list of what was drawn can be recorded for tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/canvas.h"
#include "toolkit/item_tree.h"
#include "toolkit/text.h"

namespace qv::toolkit {

struct DrawCommand {
  enum class Primitive : std::uint8_t { Rectangle, BorderedRectangle, Text, Image, Path, Clip, Layer };
  Primitive primitive = Primitive::Rectangle;
  ItemRect rect;  // window coordinates, logical pixels
  float radius = 0;
  float border_width = 0;
  Color fill;
  Color border;
  float opacity = 1;  // the product of the opacity layers around it (a Layer's own opacity)
  ItemRect clip;      // the clip in force, window coordinates
  std::string text;
  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

using DisplayList = std::vector<DrawCommand>;

class Renderer {
 public:
  explicit Renderer(FontCollection& fonts = default_fonts());
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void set_scale_factor(float scale);
  float scale_factor() const { return scale_; }
  // Called (once until the next frame) when something drawn changed.
  void set_on_dirty(std::function<void()> on_dirty) { on_dirty_ = std::move(on_dirty); }
  // The next frame repaints everything.
  void invalidate() { full_ = true; }
  bool needs_frame() const { return full_ || dirty_; }

  // Brings dynamic children up to date, then repaints what changed; answers the repainted
  // physical rectangles. With a list, repaints everything and records it.
  std::vector<IntRect> render(Component& root, Canvas& canvas, DisplayList* list = nullptr);

  TextShaper& shaper() { return shaper_; }

 private:
  struct Entry;
  struct Walk;
  void scan(Walk& walk, Component& component, std::uint32_t node, ItemRef item, float ox, float oy,
            const IntRect& clip, IntRect& subtree_out);
  void draw(Walk& walk, Component& component, std::uint32_t node, ItemRef item, float ox, float oy);
  void draw_children(Walk& walk, Component& component, std::uint32_t node, float ox, float oy);
  void draw_text(Walk& walk, Entry& entry, TextProperties& text, const ItemRect& rect, TextWrap wrap,
                 TextOverflow overflow);
  void damage(const IntRect& rect);
  void mark_dirty();

  FontCollection& fonts_;
  TextShaper shaper_;
  float scale_ = 1;
  bool full_ = true;
  bool dirty_ = true;
  std::function<void()> on_dirty_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries_;
  std::unique_ptr<DirtyFlag> structure_;
  std::vector<IntRect> damage_;
  std::uint64_t frame_ = 0;
  SharedString default_family_;
  float default_size_ = 13;
};

}  // namespace qv::toolkit
