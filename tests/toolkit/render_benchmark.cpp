// Frame times of a 560 x 360 scene of 42 items: cards with icons, titles and wrapping texts
// in Latin and CJK, an opacity layer, and one 20 x 20 animated icon.

#include <array>
#include <benchmark/benchmark.h>
#include <utility>

#include "toolkit/headless_window.h"

namespace qv::toolkit {
namespace {

constexpr std::size_t CARDS = 8, NODES = 42;

constexpr std::array<TreeNode, NODES> make_nodes() {
  std::array<TreeNode, NODES> n{};
  n[0] = TreeNode::item(false, 13, 1, 0, 0);
  for (std::uint32_t i = 0; i < CARDS; ++i) n[1 + i] = TreeNode::item(false, 3, 14 + 3 * i, 0, 1 + i);
  n[9] = TreeNode::item(false, 4, 38, 0, 9);
  for (std::uint32_t i = 10; i < 14; ++i) n[i] = TreeNode::item(false, 0, 0, 0, i);
  for (std::uint32_t i = 0; i < CARDS; ++i)
    for (std::uint32_t k = 0; k < 3; ++k)
      n[14 + 3 * i + k] = TreeNode::item(false, 0, 0, 1 + i, 14 + 3 * i + k);
  for (std::uint32_t i = 38; i < 42; ++i) n[i] = TreeNode::item(false, 0, 0, 9, i);
  return n;
}

constexpr std::array<ItemKind, NODES> make_kinds() {
  std::array<ItemKind, NODES> k{};
  k[0] = ItemKind::Window;
  for (std::size_t i = 1; i <= CARDS; ++i) k[i] = ItemKind::BorderedRectangle;
  k[9] = ItemKind::OpacityLayer;
  k[10] = ItemKind::PlainText;
  k[11] = ItemKind::Image;
  k[12] = ItemKind::Rectangle;
  k[13] = ItemKind::Image;
  for (std::size_t i = 0; i < CARDS; ++i) {
    k[14 + 3 * i] = ItemKind::Image;
    k[15 + 3 * i] = ItemKind::PlainText;
    k[16 + 3 * i] = ItemKind::Text;
  }
  k[38] = ItemKind::BorderedRectangle;
  k[39] = ItemKind::Text;
  k[40] = ItemKind::Image;
  k[41] = ItemKind::PlainText;
  return k;
}

class BenchScene;
template <std::size_t I>
Item& item_at(Component& c);

template <std::size_t... I>
constexpr std::array<TreeItemEntry, NODES> make_items(std::index_sequence<I...>) {
  constexpr auto kinds = make_kinds();
  return {TreeItemEntry{kinds[I], &item_at<I>}...};
}

class BenchScene final : public Component {
 public:
  static constexpr auto nodes = make_nodes();
  static constexpr auto items = make_items(std::make_index_sequence<NODES>());
  std::span<const TreeNode> node_array() const override { return nodes; }
  std::span<const TreeItemEntry> item_array() const override { return items; }

  WindowItem window;
  std::array<BorderedRectangleItem, CARDS> cards;
  OpacityLayerItem layer;
  PlainTextItem header;
  ImageItem header_icon, spinner;
  RectangleItem separator;
  std::array<ImageItem, CARDS> icons;
  std::array<PlainTextItem, CARDS> titles;
  std::array<TextItem, CARDS> bodies;
  BorderedRectangleItem layer_card;
  TextItem cjk;
  ImageItem layer_icon;
  PlainTextItem layer_text;
  std::array<Item*, NODES> table{};
  std::array<ItemRect, NODES> rects{};

  ItemRect item_geometry(std::uint32_t i) override { return i < NODES ? rects[i] : ItemRect{}; }

  void init() {
    table[0] = &window;
    for (std::size_t i = 0; i < CARDS; ++i) {
      table[1 + i] = &cards[i];
      table[14 + 3 * i] = &icons[i];
      table[15 + 3 * i] = &titles[i];
      table[16 + 3 * i] = &bodies[i];
    }
    table[9] = &layer;
    table[10] = &header;
    table[11] = &header_icon;
    table[12] = &separator;
    table[13] = &spinner;
    table[38] = &layer_card;
    table[39] = &cjk;
    table[40] = &layer_icon;
    table[41] = &layer_text;

    Image icon = *Image::from_svg(
        R"(<svg viewBox="0 0 20 20" fill="none" stroke="#000" stroke-width="1.5" stroke-linecap="round">)"
        R"(<circle cx="10" cy="10" r="7.25"/><path d="M10 6.5v4.5M10 13.5v.01"/></svg>)");
    window.background.set(Color::rgb(0xF5F5F7));
    rects[0] = {0, 0, 560, 360};
    header.text.set("Quolix RamDisk Setup");
    header.font_size.set(20);
    header.font_weight.set(600);
    header.color.set(Color::rgb(0x1D1D1F));
    rects[10] = {64, 16, 400, 28};
    header_icon.source.set(icon);
    header_icon.colorize.set(Color::rgb(0x0A64D8));
    rects[11] = {20, 14, 32, 32};
    separator.background.set(Color::rgb(0xD2D2D7));
    rects[12] = {0, 300, 560, 1};
    spinner.source.set(icon);
    spinner.colorize.set(Color::rgb(0x0A64D8));
    rects[13] = {520, 320, 20, 20};
    const char* titles_text[] = {"Closing the app",      "Copying the files", "Installing the driver",
                                 "Starting the service", "Adding to Windows", "ドライバーをインストール",
                                 "서비스를 시작하는 중", "正在复制文件"};
    for (std::size_t i = 0; i < CARDS; ++i) {
      float x = 20 + static_cast<float>(i % 2) * 270, y = 56 + static_cast<float>(i >> 1) * 60;
      rects[1 + i] = {x, y, 250, 52};
      cards[i].background.set(Color::rgb(0xFFFFFF));
      cards[i].border_color.set(Color::rgb(0xD2D2D7));
      cards[i].border_width.set(1);
      cards[i].border_radius.set(10);
      rects[14 + 3 * i] = {10, 10, 16, 16};
      icons[i].source.set(icon);
      icons[i].colorize.set(Color::rgb(0x6E6E73));
      rects[15 + 3 * i] = {34, 6, 200, 18};
      titles[i].text.set(titles_text[i]);
      titles[i].font_size.set(13);
      titles[i].font_weight.set(600);
      titles[i].color.set(Color::rgb(0x1D1D1F));
      rects[16 + 3 * i] = {34, 24, 206, 26};
      bodies[i].text.set(i % 3 == 2 ? "新しいドライバーは次回の再起動後に有効になります。"
                                    : "The RAM disks stay while the driver waits for the restart.");
      bodies[i].font_size.set(11);
      bodies[i].wrap.set(TextWrap::WordWrap);
      bodies[i].overflow.set(TextOverflow::Elide);
      bodies[i].color.set(Color::rgb(0x6E6E73));
    }
    layer.opacity.set(0.45f);
    rects[9] = {20, 306, 480, 48};
    rects[38] = {0, 0, 480, 48};
    layer_card.background.set(Color::rgb(0xE8F0FE));
    layer_card.border_color.set(Color::rgb(0x0A64D8));
    layer_card.border_width.set(1.5f);
    layer_card.border_radius.set(16);
    rects[39] = {40, 4, 200, 40};
    cjk.text.set("安装完成后需要重新启动计算机");
    cjk.font_size.set(12.5f);
    cjk.wrap.set(TextWrap::WordWrap);
    cjk.color.set(Color::rgb(0x1D1D1F));
    rects[40] = {12, 14, 20, 20};
    layer_icon.source.set(icon);
    layer_icon.colorize.set(Color::rgb(0xD92D20));
    rects[41] = {250, 14, 220, 20};
    layer_text.text.set("Show the Log");
    layer_text.font_size.set(13.5f);
    layer_text.color.set(Color::rgb(0x1D1D1F));
  }
};

template <std::size_t I>
Item& item_at(Component& c) {
  return *static_cast<BenchScene&>(c).table[I];
}

std::unique_ptr<HeadlessWindowAdapter> make_adapter(float scale, std::shared_ptr<BenchScene>& scene) {
  auto adapter = std::make_unique<HeadlessWindowAdapter>(560, 360, scale);
  scene = make_component<BenchScene>(std::make_shared<WindowGlobals>(), [](BenchScene& s) { s.init(); });
  adapter->set_component(scene);
  adapter->render_frame();  // warm the glyph cache
  return adapter;
}

void full_frame(benchmark::State& state) {
  std::shared_ptr<BenchScene> scene;
  auto adapter = make_adapter(static_cast<float>(state.range(0)), scene);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    adapter->window().renderer().invalidate();
    adapter->render_frame();
    benchmark::DoNotOptimize(adapter->canvas().pixel(10, 10));
  }
}
BENCHMARK(full_frame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void icon_frame(benchmark::State& state) {
  std::shared_ptr<BenchScene> scene;
  auto adapter = make_adapter(1, scene);
  std::uint8_t shade = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
    scene->spinner.colorize.set(Color{shade, 100, 216, 255});
    shade = static_cast<std::uint8_t>(shade + 7);
    adapter->render_frame();
    benchmark::DoNotOptimize(adapter->last_repaint().size());
  }
}
BENCHMARK(icon_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv::toolkit
