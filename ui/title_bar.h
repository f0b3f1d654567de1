#pragma once
// The drawn title bar: the logo, the window title and the caption buttons Minimize, (Maximize)
// and Close, each with a tooltip that comes after the pointer rests on it.

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/bound_timer.h"
#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/layout.h"
#include "ui/theme.h"
#include "ui/tooltips.h"

namespace qv::ui {

inline constexpr float CAPTION_HEIGHT = 32;
inline constexpr float CAPTION_BUTTON_WIDTH = 46;
inline constexpr float CAPTION_GLYPH_SIZE = 10;
inline constexpr int TOOLTIP_DELAY_MS = 500;
inline constexpr int TOOLTIP_QUICK_DELAY_MS = 50;
inline constexpr std::int64_t TOOLTIP_QUICK_WINDOW_MS = 600;
inline constexpr int TOOLTIP_KEEP_ALIVE_MS = 200;

// One caption button, inlined into its user. Nodes, relative: 0 the button, 1 the glyph box,
// 2 the hover area, 3 the click area (above the hover area), 4 the glyph.
struct CaptionButton {
  toolkit::RectangleItem button;
  toolkit::EmptyItem glyph_box;
  toolkit::PointerAreaItem hover_area;
  toolkit::PointerAreaItem click_area;
  toolkit::ImageItem glyph;

  toolkit::Property<toolkit::SharedString> label;
  toolkit::Property<toolkit::Image> icon;
  toolkit::Property<bool> close_style{false};
  toolkit::Callback<void()> clicked;
  toolkit::Property<float> height{CAPTION_HEIGHT};

  // Tooltip state: the generation the wish was made at (-1: none), whether this button's tooltip
  // is shown, and the delay before it shows.
  toolkit::Property<int> recorded_generation{-1};
  toolkit::Property<bool> tooltip_shown{false};
  toolkit::Property<int> show_delay{TOOLTIP_DELAY_MS};
  toolkit::Property<bool> hovered_any{false};
  toolkit::Property<bool> wanted{false};
  toolkit::BoundTimer show_timer;
  toolkit::BoundTimer keep_alive_timer;

  // `anchor` gives the button's rectangle in window coordinates.
  void init(const std::shared_ptr<Theme>& theme, const std::shared_ptr<Tooltips>& tooltips,
            std::function<toolkit::ItemRect()> anchor);
  // Starts the tooltip timers and their watchers (once the window's bindings are in place).
  void start_tooltips();
  void activate() { clicked.call(); }

  // Geometry of the button's own nodes (relative 1 to 4).
  toolkit::ItemRect node_geometry(std::uint32_t relative) const;

  static toolkit::Color background_for(bool pressed, bool hovered, bool close_style, bool dark);
  static toolkit::Color glyph_color_for(bool pressed, bool hovered, bool close_style, toolkit::Color text);

 private:
  void show_request();
  std::weak_ptr<Tooltips> tooltips_;
  std::function<toolkit::ItemRect()> anchor_;
  toolkit::ChangeHandler<bool> hover_watch_, press_watch_, wanted_watch_;
};

struct TitleBar;

// The tree of the Maximize button, held by the title bar's conditional; the setup window keeps
// it switched off.
class MaximizeCaptionButton final : public toolkit::Component {
 public:
  CaptionButton caption;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, toolkit::AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;
  std::function<float()> x_in_row;  // its cell of the caption row
};

// The title bar, inlined into the root: node 1 (its area) and nodes 9 to 23, dynamic index 11.
struct TitleBar {
  toolkit::EmptyItem area;                                    // 1
  toolkit::EmptyItem icon_box;                                // 9
  toolkit::TextItem caption_text;                             // 10
  toolkit::EmptyItem button_box;                              // 11
  toolkit::ImageItem logo;                                    // 12
  CaptionButton minimize;                                     // 13, 16-19
  CaptionButton close;                                        // 15, 20-23
  toolkit::ConditionalChild<MaximizeCaptionButton> maximize;  // 14

  toolkit::Property<bool> maximizable{true};
  toolkit::Property<toolkit::SharedString> title;
  toolkit::Property<float> width{0.0f};
  toolkit::Property<float> scale_factor{1.0f};
  toolkit::Callback<void()> on_minimize, on_close, on_maximize;

  // Cached layouts: the title-bar row (icon, text, button box) and the caption row.
  toolkit::Property<toolkit::LayoutConstraints> caption_h;
  toolkit::Property<toolkit::LayoutConstraints> buttons_h;
  toolkit::Property<std::vector<toolkit::CellPlacement>> row;
  toolkit::Property<std::vector<toolkit::CellPlacement>> caption_row;

  void init(toolkit::Component& owner, const std::shared_ptr<Theme>& theme,
            const std::shared_ptr<Tooltips>& tooltips, std::function<float()> window_x_of_bar,
            std::function<float()> window_y_of_bar);
  toolkit::LayoutConstraints constraints(toolkit::Orientation orientation);
  // Geometry of the nodes 9 to 23 (absolute indices of the root).
  toolkit::ItemRect geometry(std::uint32_t node) const;
  float minimize_x() const;
  float close_x() const;
};

}  // namespace qv::ui
