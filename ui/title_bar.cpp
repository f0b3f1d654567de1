/*
 * Runs the drawn title bar: caption buttons that colour themselves and ask for tooltips, and the
 * layout that places them beside the logo and title. Bindings set in init() turn pointer state
 * into colours and into a wish for a tooltip; start_tooltips(), called after init(), adds the
 * watchers and timers that carry this wish to the shared Tooltips object. Clicks pass through
 * activate() to the callbacks of TitleBar. Two nested rows are solved, the outer for logo, title
 * and button box, the inner for the buttons within that box, and geometry() reads both.
 */
#include "ui/title_bar.h"

#include <algorithm>

#include "ui/icons.h"
#include "ui/rows.h"

namespace qv::ui {

using namespace toolkit;

namespace {
// Centres the glyph across the button: (46 - 10) / 2 = 18.
constexpr float GLYPH_X = (CAPTION_BUTTON_WIDTH - CAPTION_GLYPH_SIZE) / 2;
constexpr float LOGO_SIZE = 16;
}  // namespace

// Pressed is tested before hovered, so a button that is both shows the pressed colour. The close
// style uses the same reds in light and dark; the other buttons take the veil of the current
// scheme.
Color CaptionButton::background_for(bool pressed, bool hovered, bool close_style, bool dark) {
  const ColorPair pressed_veil = colors::pressed_overlay, hover_veil = colors::subtle_overlay;
  if (pressed)
    return close_style ? colors::close_red_pressed : (dark ? pressed_veil.dark : pressed_veil.light);
  if (hovered) return close_style ? colors::close_red : (dark ? hover_veil.dark : hover_veil.light);
  return colors::transparent;
}

Color CaptionButton::glyph_color_for(bool pressed, bool hovered, bool close_style, Color text) {
  (void)pressed;  // a press without hover leaves the glyph as it is
  return close_style && hovered ? colors::white : text;
}

// The bindings and handlers capture this, so the button must stay at its address while they are in
// use. Theme and tooltips are held weakly; once the theme is gone the colours fall back to the
// light values.
void CaptionButton::init(const std::shared_ptr<Theme>& theme, const std::shared_ptr<Tooltips>& tooltips,
                         std::function<ItemRect()> anchor) {
  tooltips_ = tooltips;
  anchor_ = std::move(anchor);
  std::weak_ptr<Theme> weak_theme = theme;
  button.background.set_binding([this, weak_theme] {
    auto t = weak_theme.lock();
    return background_for(click_area.pressed.get(), click_area.has_hover.get(), close_style.get(),
                          t && t->dark.get());
  });
  glyph.source.set_binding([this] { return icon.get(); });
  glyph.colorize.set_binding([this, weak_theme] {
    auto t = weak_theme.lock();
    const Color text = t ? t->text.get() : colors::text.light;
    return glyph_color_for(click_area.pressed.get(), click_area.has_hover.get(), close_style.get(), text);
  });
  click_area.clicked.set_handler([this] { activate(); });
  // The click area lies over the hover area, so the pointer being on either one counts as hover.
  hovered_any.set_binding([this] { return hover_area.has_hover.get() || click_area.has_hover.get(); });
  // The wish holds only while the button is hovered, has a label and the generation recorded at
  // the start of the hover is still current. A change of the shared generation therefore ends it
  // even if the pointer has not moved.
  wanted.set_binding([this, weak = tooltips_] {
    auto t = weak.lock();
    return t && hovered_any.get() && !label.get().empty() && recorded_generation.get() == t->generation.get();
  });
  // Setting tooltip_shown turns this false, so the show timer stops once it has fired, and the
  // same flag starts the keep-alive timer.
  show_timer.running.set_binding([this] { return wanted.get() && !tooltip_shown.get(); });
  show_timer.interval_ms.set_binding([this] { return show_delay.get(); });
  show_timer.triggered.set_handler([this] {
    // A timer due in the same turn as the change that ended the wish must not show it.
    if (!wanted.get_untracked() || tooltip_shown.get_untracked()) return;
    tooltip_shown.set(true);
    show_request();
  });
  keep_alive_timer.running.set_binding([this] { return tooltip_shown.get(); });
  keep_alive_timer.interval_ms.set(TOOLTIP_KEEP_ALIVE_MS);
  keep_alive_timer.triggered.set_handler([this] {
    auto t = tooltips_.lock();
    if (!t) return;
    if (t->text.get_untracked() == label.get_untracked())
      t->touch();
    else
      show_request();  // take the global back from whatever replaced this request
  });
}

// Needs init() first: the watchers read hovered_any and wanted, whose bindings are set there, and
// use tooltips_.
void CaptionButton::start_tooltips() {
  hover_watch_.init([this] { return hovered_any.get(); },
                    [this](const bool& hovered) {
                      if (!hovered) return;
                      if (auto t = tooltips_.lock()) recorded_generation.set(t->generation.get_untracked());
                    });
  press_watch_.init([this] { return click_area.pressed.get(); },
                    [this](const bool& pressed) {
                      // A press ends the wish, because -1 stands for no generation. It stays ended
                      // until hovered_any goes from false to true again, since only that records a
                      // new one.
                      if (pressed) recorded_generation.set(-1);
                    });
  wanted_watch_.init([this] { return wanted.get(); },
                     [this](const bool& now_wanted) {
                       auto t = tooltips_.lock();
                       if (!t) return;
                       if (now_wanted) {
                         // Decided as the wish begins: a tooltip hidden 300 ms ago gives the 50 ms
                         // delay, one hidden 600 ms ago or more gives the full 500 ms.
                         const bool just_hidden =
                             tooltip_now() - t->hidden_at.get_untracked() < TOOLTIP_QUICK_WINDOW_MS;
                         show_delay.set(just_hidden ? TOOLTIP_QUICK_DELAY_MS : TOOLTIP_DELAY_MS);
                       } else if (tooltip_shown.get_untracked()) {
                         // Reached only when this button's own tooltip is up; a wish that ends
                         // before the delay has run out leaves the shared object alone.
                         tooltip_shown.set(false);
                         t->hide();
                       }
                     });
  show_timer.activate();
  keep_alive_timer.activate();
}

void CaptionButton::show_request() {
  auto t = tooltips_.lock();
  if (!t) return;
  ItemRect rect = anchor_ ? anchor_() : ItemRect{};
  // Only the position is taken from the anchor; the size is overwritten here and on the next line.
  rect.width = CAPTION_BUTTON_WIDTH;
  rect.height = height.get_untracked();
  t->publish(label.get_untracked(), rect);
}

// Positions are relative to the parent node: 1 to 3 to the button, 4 to the glyph box, which is
// why the glyph sits at 0, 0. At height 32 the glyph box lands at 18, 11. Node 0 gets an empty
// rectangle, as its place depends on the row that holds it.
ItemRect CaptionButton::node_geometry(std::uint32_t relative) const {
  const float h = height.get_untracked();
  switch (relative) {
    case 1:
      return {GLYPH_X, (h - CAPTION_GLYPH_SIZE) / 2, CAPTION_GLYPH_SIZE, CAPTION_GLYPH_SIZE};
    case 2:
    case 3:
      return {0, 0, CAPTION_BUTTON_WIDTH, h};
    case 4:
      return {0, 0, CAPTION_GLYPH_SIZE, CAPTION_GLYPH_SIZE};
    default:
      return {};
  }
}

// ---- MaximizeCaptionButton ----

namespace {
// The second and third values give the child count and the first child: the button has three
// children from 1, the glyph box has one at 4. Children of a node must therefore stay next to each
// other, and the last value indexes maximize_items.
constexpr TreeNode maximize_nodes[] = {
    TreeNode::item(true, 3, 1, 0, 0),   // 0 button
    TreeNode::item(true, 1, 4, 0, 1),   // 1 glyph box
    TreeNode::item(false, 0, 5, 0, 2),  // 2 hover area
    TreeNode::item(false, 0, 5, 0, 3),  // 3 click area
    TreeNode::item(true, 0, 5, 1, 4),   // 4 glyph
};
// The casts in these accessors are unchecked, so this table may only be used with a
// MaximizeCaptionButton.
Item& max_button(Component& c) { return static_cast<MaximizeCaptionButton&>(c).caption.button; }
Item& max_glyph_box(Component& c) { return static_cast<MaximizeCaptionButton&>(c).caption.glyph_box; }
Item& max_hover(Component& c) { return static_cast<MaximizeCaptionButton&>(c).caption.hover_area; }
Item& max_click(Component& c) { return static_cast<MaximizeCaptionButton&>(c).caption.click_area; }
Item& max_glyph(Component& c) { return static_cast<MaximizeCaptionButton&>(c).caption.glyph; }
// The order must match the last value of each entry in maximize_nodes.
constexpr TreeItemEntry maximize_items[] = {
    {ItemKind::Rectangle, &max_button},  {ItemKind::EmptyItem, &max_glyph_box},
    {ItemKind::PointerArea, &max_hover}, {ItemKind::PointerArea, &max_click},
    {ItemKind::Image, &max_glyph},
};
}  // namespace

std::span<const TreeNode> MaximizeCaptionButton::node_array() const { return maximize_nodes; }
std::span<const TreeItemEntry> MaximizeCaptionButton::item_array() const { return maximize_items; }
LayoutConstraints MaximizeCaptionButton::layout_constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal)
    return {CAPTION_BUTTON_WIDTH, 100, CAPTION_BUTTON_WIDTH, 0, 10, 0};
  return {FLT_MAX, 100, 10, 0, 10, 0};
}
ItemRect MaximizeCaptionButton::item_geometry(std::uint32_t index) {
  // Only the button itself needs its place in the row, 0 while x_in_row is unset; indices 1 to 4
  // equal the relative numbers of node_geometry().
  if (index == 0) return {x_in_row ? x_in_row() : 0, 0, CAPTION_BUTTON_WIDTH, caption.height.get()};
  return caption.node_geometry(index);
}
AccessibleRole MaximizeCaptionButton::accessible_role(std::uint32_t index) const {
  if (index == 0) return AccessibleRole::Button;
  if (index == 4) return AccessibleRole::Image;
  return AccessibleRole::None;
}
// The result is written only when true is returned; other nodes and other kinds leave it
// untouched.
bool MaximizeCaptionButton::accessible_text(std::uint32_t index, AccessibleTextKind kind,
                                            std::string& result) {
  if (index != 0) return false;
  if (kind == AccessibleTextKind::Label) {
    result = caption.label.get().str();
    return true;
  }
  if (kind == AccessibleTextKind::Enabled) {
    result = "true";
    return true;
  }
  return false;
}
// Takes the same path as a click. The test must agree with the mask that
// supported_accessibility_actions() reports.
void MaximizeCaptionButton::accessibility_action(std::uint32_t index, AccessibilityAction action) {
  if (index == 0 && action == AccessibilityAction::Default) caption.activate();
}
std::uint32_t MaximizeCaptionButton::supported_accessibility_actions(std::uint32_t index) const {
  return index == 0 ? action_bit(AccessibilityAction::Default) : 0;
}

// ---- TitleBar ----

void TitleBar::init(Component& owner, const std::shared_ptr<Theme>& theme,
                    const std::shared_ptr<Tooltips>& tooltips, std::function<float()> window_x_of_bar,
                    std::function<float()> window_y_of_bar) {
  std::weak_ptr<Theme> weak_theme = theme;
  caption_text.text.set_binding([this] { return title.get(); });
  caption_text.font_size.set(12);
  caption_text.color.set_binding([weak_theme] {
    auto t = weak_theme.lock();
    return t ? t->secondary_text.get() : colors::secondary_text.light;
  });
  caption_text.vertical_alignment.set(TextVerticalAlignment::Center);
  caption_text.overflow.set(TextOverflow::Elide);
  caption_text.wrap.set(TextWrap::NoWrap);
  logo.source.set_binding(
      [this] { return icons::logo(icons::logo_pixel_size(LOGO_SIZE, scale_factor.get())); });

  // The returned function outlives init(), so it copies both position callbacks and the flag
  // rather than referring to locals.
  auto anchor_of = [this, window_x_of_bar, window_y_of_bar](bool is_close) {
    return [this, is_close, window_x_of_bar, window_y_of_bar] {
      // Adds three offsets: with the bar at 0, the button box at 408 and the button at 46 inside
      // it, the tooltip anchor is at 454.
      const float box_x = row.get_untracked().at(2).position;
      const float x = is_close ? close_x() : minimize_x();
      return ItemRect{window_x_of_bar() + box_x + x, window_y_of_bar(), CAPTION_BUTTON_WIDTH, CAPTION_HEIGHT};
    };
  };
  minimize.icon.set(icons::minimize());
  minimize.close_style.set(false);
  minimize.clicked.set_handler([this] { on_minimize.call(); });
  minimize.init(theme, tooltips, anchor_of(false));
  close.icon.set(icons::close());
  close.close_style.set(true);
  close.clicked.set_handler([this] { on_close.call(); });
  close.init(theme, tooltips, anchor_of(true));

  maximize.condition.set_binding([this] { return maximizable.get(); });
  // The factory keeps owner by reference, so owner must outlive it, while theme and tooltips are
  // held as shared pointers for as long as the factory exists.
  maximize.set_factory([this, &owner, theme, tooltips] {
    auto parent = owner.self_rc();
    return make_component<MaximizeCaptionButton>(owner.globals(), [&](MaximizeCaptionButton& button) {
      // 14 is this button's node in the root. geometry() has no case for it, because the component
      // reports its own rectangle through item_geometry().
      button.set_parent(parent, 9 + 5);
      button.caption.icon.set(icons::maximize());
      button.caption.clicked.set_handler([this] { on_maximize.call(); });
      button.caption.init(theme, tooltips, {});
      button.x_in_row = [this] {
        const auto& cells = caption_row.get();
        return cells.size() > 3 ? cells[3].position : 0.0f;
      };
    });
  });

  caption_h.set_binding([this] {
    LayoutConstraints c = measure_text(caption_text, Orientation::Horizontal);
    c.min = 0;  // a title that does not fit is cut with an ellipsis
    c.stretch = 1;
    return c;
  });
  // Gives the outer row the space the buttons need. It must add the same cells as caption_row,
  // which is solved at the minimum found here: 92 for two buttons, 138 for three.
  buttons_h.set_binding([this] {
    BoxLayoutCells cells;
    LayoutConstraints button{CAPTION_BUTTON_WIDTH, 100, CAPTION_BUTTON_WIDTH, 0, 10, 0};
    cells.add(button);
    cells.add_optional(maximize.instance() ? &button : nullptr);
    (void)maximize.range();
    cells.add(button);
    return cells.info(0, {});
  });
  caption_row.set_binding([this] {
    BoxLayoutCells cells;
    LayoutConstraints button{CAPTION_BUTTON_WIDTH, 100, CAPTION_BUTTON_WIDTH, 0, 10, 0};
    cells.add(button);
    (void)maximize.range();
    cells.add_optional(maximize.instance() ? &button : nullptr);
    cells.add(button);
    return cells.solve({buttons_h.get().min, 0, {}, LayoutAlignment::Stretch});
  });
  // The order of the cells fixes the indices used by geometry() and the tooltip anchors: 0 logo, 1
  // title, 2 button box.
  row.set_binding([this] {
    BoxLayoutCells cells;
    cells.add(LayoutConstraints::fixed(LOGO_SIZE));
    cells.add(caption_h.get());
    cells.add(buttons_h.get());
    return cells.solve({width.get(), 8, {12, 0}, LayoutAlignment::Stretch});
  });
}

// The horizontal case repeats the cells, the 8 and the {12, 0} of the row binding; changing one
// without the other would make the reported size disagree with the solved layout.
LayoutConstraints TitleBar::constraints(Orientation orientation) {
  if (orientation == Orientation::Horizontal) {
    BoxLayoutCells cells;
    cells.add(LayoutConstraints::fixed(LOGO_SIZE));
    cells.add(caption_h.get());
    cells.add(buttons_h.get());
    return cells.info(8, {12, 0});
  }
  LayoutConstraints v = LayoutConstraints::fixed(CAPTION_HEIGHT);
  return v;
}

// These two read without tracking because they serve the tooltip anchors, which are asked on
// demand; geometry() uses tracked reads instead.
float TitleBar::minimize_x() const { return caption_row.get_untracked().at(0).position; }
float TitleBar::close_x() const { return caption_row.get_untracked().at(2).position; }

// Nodes 9 to 11 are placed in the bar, while 12, 13 and 15 are relative to their own boxes. The
// logo, for example, sits at (32 - 16) / 2 = 8 from the top of its box.
ItemRect TitleBar::geometry(std::uint32_t node) const {
  auto cell = [this](std::size_t i) { return row.get().at(i); };
  switch (node) {
    case 9:
      return {cell(0).position, 0, cell(0).size, CAPTION_HEIGHT};
    case 10:
      return {cell(1).position, 0, cell(1).size, CAPTION_HEIGHT};
    case 11:
      return {cell(2).position, 0, cell(2).size, CAPTION_HEIGHT};
    case 12:
      return {0, std::max(0.0f, (CAPTION_HEIGHT - LOGO_SIZE) / 2), LOGO_SIZE, LOGO_SIZE};
    case 13:
      return {caption_row.get().at(0).position, 0, CAPTION_BUTTON_WIDTH, minimize.height.get()};
    case 15:
      return {caption_row.get().at(2).position, 0, CAPTION_BUTTON_WIDTH, close.height.get()};
    case 16:
    case 17:
    case 18:
    case 19:
      // Maps 16 to 19 onto the relative nodes 1 to 4.
      return minimize.node_geometry(node == 16 ? 1 : node == 17 ? 2 : node == 18 ? 3 : 4);
    case 20:
    case 21:
    case 22:
    case 23:
      // Subtracting 19 maps 20 to 23 onto 1 to 4, so node 22 is the click area of Close.
      return close.node_geometry(node - 19);
    default:
      return {};
  }
}

}  // namespace qv::ui
