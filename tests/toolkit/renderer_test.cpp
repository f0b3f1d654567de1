#include <functional>
#include <gtest/gtest.h>

#include "toolkit/animation.h"
#include "toolkit/headless_window.h"
#include "tools/snapshot/sample_window.h"

namespace qv::toolkit {
namespace {

// window → [card (bordered), layer (opacity) → [a, b], dot (moves)]
class Scene final : public Component {
 public:
  WindowItem window;
  BorderedRectangleItem card;
  OpacityLayerItem layer;
  RectangleItem a, b, dot;
  Property<float> dot_x{10.0f};
  static constexpr TreeNode nodes[] = {
      TreeNode::item(false, 3, 1, 0, 0), TreeNode::item(false, 0, 4, 0, 1), TreeNode::item(false, 2, 4, 0, 2),
      TreeNode::item(false, 0, 6, 0, 3), TreeNode::item(false, 0, 6, 2, 4), TreeNode::item(false, 0, 6, 2, 5),
  };
  static constexpr TreeItemEntry items[] = {
      {ItemKind::Window, &item_of<Scene, &Scene::window>},
      {ItemKind::BorderedRectangle, &item_of<Scene, &Scene::card>},
      {ItemKind::OpacityLayer, &item_of<Scene, &Scene::layer>},
      {ItemKind::Rectangle, &item_of<Scene, &Scene::dot>},
      {ItemKind::Rectangle, &item_of<Scene, &Scene::a>},
      {ItemKind::Rectangle, &item_of<Scene, &Scene::b>},
  };
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  ItemRect item_geometry(std::uint32_t i) override {
    switch (i) {
      case 0:
        return {0, 0, window.width.get(), window.height.get()};
      case 1:
        return {10, 10, 60, 40};
      case 2:
        return {100, 10, 60, 40};
      case 3:
        return {dot_x.get(), 70, 10, 10};
      case 4:
        return {0, 0, 40, 40};
      case 5:
        return {20, 0, 40, 40};
      default:
        return {};
    }
  }
  static std::shared_ptr<Scene> make() {
    return make_component<Scene>(std::make_shared<WindowGlobals>(), [](Scene& s) {
      s.window.background.set(Color::rgb(0xFFFFFF));
      s.card.background.set(Color::rgb(0xFF0000));
      s.card.border_color.set(Color::rgb(0x0000FF));
      s.card.border_width.set(1.5f);
      s.card.border_radius.set(8);
      s.layer.opacity.set(0.5f);
      s.a.background.set(Color::rgb(0xFF0000));
      s.b.background.set(Color::rgb(0x00FF00));
      s.dot.background.set(Color::rgb(0x000000));
    });
  }
};

TEST(Renderer, RecordsADisplayListOfWhatItDraws) {
  HeadlessWindowAdapter adapter(200, 100);
  auto scene = Scene::make();
  adapter.set_component(scene);
  DisplayList list;
  adapter.render_frame(&list);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].primitive, DrawCommand::Primitive::Rectangle);
  EXPECT_EQ(list[0].rect, (ItemRect{0, 0, 200, 100}));
  EXPECT_EQ(list[1].primitive, DrawCommand::Primitive::BorderedRectangle);
  EXPECT_EQ(list[1].radius, 8);
  EXPECT_EQ(list[1].border_width, 1.5f);
  EXPECT_EQ(list[1].border, Color::rgb(0x0000FF));
  EXPECT_EQ(list[2].primitive, DrawCommand::Primitive::Layer);
  EXPECT_EQ(list[2].opacity, 0.5f);
  EXPECT_EQ(list[3].rect, (ItemRect{100, 10, 40, 40}));  // children in window coordinates
  EXPECT_EQ(list[3].opacity, 0.5f);
  EXPECT_EQ(list[4].rect, (ItemRect{120, 10, 40, 40}));
  // The layer is a group: where a and b overlap only b shows, at half opacity.
  std::uint32_t overlap = adapter.canvas().pixel(130, 30);
  EXPECT_NEAR(static_cast<int>(overlap >> 16 & 255), 127, 2);
  EXPECT_EQ(overlap >> 8 & 255, 255u);
}

TEST(Renderer, RepaintsOnlyWhatChanged) {
  HeadlessWindowAdapter adapter(200, 100, 2);
  auto scene = Scene::make();
  adapter.set_component(scene);
  adapter.render_frame();
  ASSERT_EQ(adapter.last_repaint().size(), 1u);
  EXPECT_EQ(adapter.last_repaint()[0], (IntRect{0, 0, 400, 200}));
  adapter.render_frame();
  EXPECT_TRUE(adapter.last_repaint().empty());
  EXPECT_FALSE(adapter.redraw_requested());

  scene->dot_x.set(30);  // moves by 20: the old and the new place
  EXPECT_TRUE(adapter.redraw_requested());
  adapter.render_frame();
  IntRect all;
  for (const IntRect& r : adapter.last_repaint()) all = all.unite(r);
  EXPECT_LE(all.x0, 20);
  EXPECT_GE(all.x1, 80);
  EXPECT_LT(all.width() * all.height(), 120 * 40);
  EXPECT_EQ(adapter.canvas().pixel(70, 150), 0xFF000000u);  // the dot at its new place
  EXPECT_EQ(adapter.canvas().pixel(30, 150), 0xFFFFFFFFu);  // the old place repainted

  scene->b.background.set(Color::rgb(0x0000FF));  // inside the layer: the layer's area
  adapter.render_frame();
  all = {};
  for (const IntRect& r : adapter.last_repaint()) all = all.unite(r);
  EXPECT_TRUE(all.intersect(IntRect{240, 20, 320, 100}) == (IntRect{240, 20, 320, 100}));
  EXPECT_EQ(adapter.canvas().pixel(260, 60) & 0xFF, 255u);
}

TEST(Renderer, PartialFramesMatchAFullRepaint) {
  HeadlessWindowAdapter adapter(360, 240, 1.5f);
  auto sample = demo::SampleWindow::create();
  sample->body_text.set("A wrapping text under the button, long enough to take two lines here.");
  adapter.set_component(sample);
  adapter.render_frame();
  sample->button_text.set("Pressed");
  sample->body_text.set("Shorter now.");
  adapter.render_frame();
  Canvas partial = adapter.canvas();
  adapter.window().renderer().invalidate();
  adapter.render_frame();
  ASSERT_EQ(partial.width(), adapter.canvas().width());
  int differing = 0;
  for (int y = 0; y < partial.height(); ++y)
    for (int x = 0; x < partial.width(); ++x)
      differing += partial.pixel(x, y) != adapter.canvas().pixel(x, y);
  EXPECT_EQ(differing, 0);
}

// One item of every kind the renderer draws, each driven by a property a test can change:
// window → [card, layer (opacity) → [a, label], clip → [inner], icon, path, dot]
class Kinds final : public Component {
 public:
  WindowItem window;
  BorderedRectangleItem card;
  OpacityLayerItem layer;
  RectangleItem a;
  TextItem label;
  ClipAreaItem clip;
  BorderedRectangleItem inner;
  ImageItem icon;
  PathItem path;
  RectangleItem dot;
  Property<float> dot_x{10.0f};
  Property<float> clip_width{30.0f};
  Property<Color> card_goal{Color::rgb(0xFF0000)};
  static constexpr TreeNode nodes[] = {
      TreeNode::item(false, 6, 1, 0, 0),  TreeNode::item(false, 0, 7, 0, 1),
      TreeNode::item(false, 2, 7, 0, 2),  TreeNode::item(false, 1, 9, 0, 3),
      TreeNode::item(false, 0, 10, 0, 4), TreeNode::item(false, 0, 10, 0, 5),
      TreeNode::item(false, 0, 10, 0, 6), TreeNode::item(false, 0, 10, 2, 7),
      TreeNode::item(false, 0, 10, 2, 8), TreeNode::item(false, 0, 10, 3, 9),
  };
  static constexpr TreeItemEntry items[] = {
      {ItemKind::Window, &item_of<Kinds, &Kinds::window>},
      {ItemKind::BorderedRectangle, &item_of<Kinds, &Kinds::card>},
      {ItemKind::OpacityLayer, &item_of<Kinds, &Kinds::layer>},
      {ItemKind::ClipArea, &item_of<Kinds, &Kinds::clip>},
      {ItemKind::Image, &item_of<Kinds, &Kinds::icon>},
      {ItemKind::Path, &item_of<Kinds, &Kinds::path>},
      {ItemKind::Rectangle, &item_of<Kinds, &Kinds::dot>},
      {ItemKind::Rectangle, &item_of<Kinds, &Kinds::a>},
      {ItemKind::Text, &item_of<Kinds, &Kinds::label>},
      {ItemKind::BorderedRectangle, &item_of<Kinds, &Kinds::inner>},
  };
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }
  ItemRect item_geometry(std::uint32_t i) override {
    switch (i) {
      case 0:
        return {0, 0, window.width.get(), window.height.get()};
      case 1:
        return {10, 10, 60, 40};
      case 2:
        return {90, 10, 120, 40};
      case 3:
        return {10, 60, clip_width.get(), 30};
      case 4:
        return {80, 60, 20, 20};
      case 5:
        return {110, 60, 30, 30};
      case 6:
        return {dot_x.get(), 100, 10, 10};
      case 7:
        return {0, 0, 40, 40};
      case 8:
        return {30, 0, 90, 40};
      case 9:
        return {-5, -5, 60, 40};
      default:
        return {};
    }
  }
  static Image square(Color color) {
    VectorImage v{0, 0, 20, 20};
    v.paths.push_back({"M2 2h16v16H2z", color, {}, 0});
    return Image::vector(std::move(v));
  }
  static std::shared_ptr<Kinds> make() {
    return make_component<Kinds>(std::make_shared<WindowGlobals>(), [](Kinds& k) {
      k.window.background.set(Color::rgb(0xFFFFFF));
      k.card.background.set_animated_binding([&k] { return k.card_goal.get(); },
                                             [] {
                                               return Animation{100, 0, Easing::linear()};
                                             });
      k.card.border_color.set(Color::rgb(0x0000FF));
      k.card.border_width.set(1.5f);
      k.card.border_radius.set(8);
      k.layer.opacity.set(0.45f);
      k.a.background.set(Color::rgb(0x00A000));
      k.label.text.set(SharedString("Dimmed label"));
      k.label.color.set(Color::rgb(0x1D1D1F));
      k.label.font_size.set(14);
      k.inner.background.set(Color::rgb(0x3070FF));
      k.inner.border_radius.set(6);
      k.icon.source.set(square(Color::rgb(0x000000)));
      k.path.commands.set(SharedString("M 2 2 L 28 28"));
      k.path.stroke.set(Color::rgb(0xC00000));
      k.path.stroke_width.set(2);
      k.dot.background.set(Color::rgb(0x000000));
    });
  }
};

int differing_pixels(const Canvas& a, const Canvas& b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) != b.pixel(x, y);
  return differing;
}

// After each kind of change the frame that repaints only what the renderer reports equals a
// full repaint, pixel for pixel.
TEST(Renderer, PartialFramesMatchAFullRepaintForEveryKindOfChange) {
  struct Case {
    const char* change;
    std::function<void(Kinds&)> apply;
  };
  const Case cases[] = {
      {"opacity up to whole", [](Kinds& k) { k.layer.opacity.set(1.0f); }},
      {"opacity down", [](Kinds& k) { k.layer.opacity.set(0.2f); }},
      {"opacity to nothing", [](Kinds& k) { k.layer.opacity.set(0.0f); }},
      {"colour", [](Kinds& k) { k.card.border_color.set(Color::rgb(0x00C000)); }},
      {"colour inside a layer", [](Kinds& k) { k.a.background.set(Color::rgb(0xFF00FF)); }},
      {"geometry", [](Kinds& k) { k.dot_x.set(150); }},
      {"clip", [](Kinds& k) { k.clip_width.set(55); }},
      {"visibility", [](Kinds& k) { k.clip.clip.set(false); }},
      {"text", [](Kinds& k) { k.label.text.set(SharedString("Now whole")); }},
      {"image", [](Kinds& k) { k.icon.source.set(Kinds::square(Color::rgb(0x00FF00))); }},
      {"image tint", [](Kinds& k) { k.icon.colorize.set(Color::rgb(0x0000FF)); }},
      {"path", [](Kinds& k) { k.path.commands.set(SharedString("M 28 2 L 2 28")); }},
      {"animation tick", [](Kinds& k) { k.card_goal.set(Color::rgb(0x0000FF)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    HeadlessWindowAdapter adapter(240, 120, 1.5f);
    auto scene = Kinds::make();
    adapter.set_component(scene);
    adapter.render_frame();
    const Canvas before = adapter.canvas();
    c.apply(*scene);
    adapter.render_frame();
    if (c.change == std::string_view("animation tick")) {
      // The first frame after the change shows where the animation starts; the next one is
      // drawn when the clock has moved on.
      animation_clock().set_time(animation_clock().now_untracked() + 40);
      adapter.render_frame();
    }
    const Canvas partial = adapter.canvas();
    adapter.window().renderer().invalidate();
    adapter.render_frame();
    ASSERT_EQ(partial.width(), adapter.canvas().width());
    EXPECT_GT(differing_pixels(before, adapter.canvas()), 0) << "the change does not show";
    EXPECT_EQ(differing_pixels(partial, adapter.canvas()), 0);
  }
  animation_clock().set_time(0);
}

}  // namespace
}  // namespace qv::toolkit
