#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv::toolkit
