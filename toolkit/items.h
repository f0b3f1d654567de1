#pragma once
// The 13 item kinds and their properties. Where an item sits is not its own business: its
// component's item_geometry answers its rectangle.

#include <cstdint>

#include "toolkit/animation.h"
#include "toolkit/color.h"
#include "toolkit/image.h"
#include "toolkit/input_event.h"
#include "toolkit/property.h"
#include "toolkit/shared_string.h"

namespace qv::toolkit {

enum class ItemKind : std::uint8_t {
  EmptyItem,
  BorderedRectangle,
  Rectangle,
  ClipArea,
  OpacityLayer,
  Text,
  PlainText,
  Image,
  Path,
  PointerArea,
  KeyFocusArea,
  ScrollViewport,
  Window,
};

enum class TextHorizontalAlignment : std::uint8_t { Left, Center, Right };
enum class TextVerticalAlignment : std::uint8_t { Top, Center, Bottom };
enum class TextWrap : std::uint8_t { NoWrap, WordWrap };
enum class TextOverflow : std::uint8_t { Clip, Elide };

class Item {
 public:
  explicit Item(ItemKind kind) : kind_(kind) {}
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;
  virtual ~Item() = default;
  ItemKind kind() const { return kind_; }

 private:
  ItemKind kind_;
};

struct EmptyItem : Item {
  EmptyItem() : Item(ItemKind::EmptyItem) {}
};

struct BorderedRectangleItem : Item {
  BorderedRectangleItem() : Item(ItemKind::BorderedRectangle) {}
  AnimatedProperty<Color> background;
  AnimatedProperty<Color> border_color;
  Property<float> border_width{0.0f};
  Property<float> border_radius{0.0f};
};

struct RectangleItem : Item {
  RectangleItem() : Item(ItemKind::Rectangle) {}
  AnimatedProperty<Color> background;
};

struct ClipAreaItem : Item {
  ClipAreaItem() : Item(ItemKind::ClipArea) {}
  Property<bool> clip{true};
};

struct OpacityLayerItem : Item {
  OpacityLayerItem() : Item(ItemKind::OpacityLayer) {}
  AnimatedProperty<float> opacity{1.0f};
};

// The properties that Text and PlainText share.
struct TextProperties {
  Property<float> width{0.0f};
  Property<float> height{0.0f};
  Property<SharedString> text;
  Property<SharedString> font_family;  // empty: the window's default family
  Property<float> font_size{0.0f};     // 0: the window's default size
  Property<int> font_weight{0};        // 0: normal (400)
  AnimatedProperty<Color> color{Color::rgb(0)};
  Property<TextHorizontalAlignment> horizontal_alignment{TextHorizontalAlignment::Left};
  Property<TextVerticalAlignment> vertical_alignment{TextVerticalAlignment::Top};
};

struct TextItem : Item, TextProperties {
  TextItem() : Item(ItemKind::Text) {}
  Property<TextWrap> wrap{TextWrap::NoWrap};
  Property<TextOverflow> overflow{TextOverflow::Clip};
};

struct PlainTextItem : Item, TextProperties {
  PlainTextItem() : Item(ItemKind::PlainText) {}
};

struct ImageItem : Item {
  ImageItem() : Item(ItemKind::Image) {}
  Property<Image> source;
  AnimatedProperty<Color> colorize;  // transparent: the image's own colours
};

struct PathItem : Item {
  PathItem() : Item(ItemKind::Path) {}
  Property<SharedString> commands;
  // The path's coordinate box, fitted into the item; zero width: the item's own coordinates.
  Property<float> view_x{0.0f}, view_y{0.0f}, view_width{0.0f}, view_height{0.0f};
  AnimatedProperty<Color> fill;
  AnimatedProperty<Color> stroke;
  Property<float> stroke_width{0.0f};
  Property<LineCap> stroke_line_cap{LineCap::Butt};
};

struct PointerAreaItem : Item {
  PointerAreaItem() : Item(ItemKind::PointerArea) {}
  Property<bool> enabled{true};
  Property<bool> pressed{false};                 // output
  Property<bool> has_hover{false};               // output
  Property<float> mouse_x{0.0f}, mouse_y{0.0f};  // output, item coordinates
  Callback<void()> clicked;
  // A wheel step over the area; Accept keeps it from the scroll views below.
  Callback<EventResult(const PointerEvent&)> scrolled;
};

struct KeyFocusAreaItem : Item {
  KeyFocusAreaItem() : Item(ItemKind::KeyFocusArea) {}
  Property<bool> enabled{true};
  Property<bool> focus_on_click{true};
  Property<bool> focus_on_tab_navigation{true};
  Property<bool> has_focus{false};  // output
  Callback<EventResult(const KeyEvent&)> key_pressed;
  Callback<EventResult(const KeyEvent&)> key_released;
  Callback<void(FocusReason)> focus_gained;
  Callback<void(FocusReason)> focus_lost;
};

struct ScrollViewportItem : Item {
  ScrollViewportItem() : Item(ItemKind::ScrollViewport) {}
  // The content's offset (0 or negative) and size; the item's own size is its geometry.
  Property<float> viewport_x{0.0f}, viewport_y{0.0f};
  Property<float> viewport_width{0.0f}, viewport_height{0.0f};
  Property<bool> interactive{true};
};

struct WindowItem : Item {
  WindowItem() : Item(ItemKind::Window) {}
  Property<SharedString> title;
  AnimatedProperty<Color> background{Color::rgb(0xFFFFFF)};
  Property<SharedString> default_font_family;
  Property<float> default_font_size{13.0f};
  Property<float> width{0.0f};
  Property<float> height{0.0f};
};

}  // namespace qv::toolkit
