#pragma once
// Small parts that several components inline: the focus frame with its ring, the icon box and
// the measuring of texts in the window's fonts.

#include <functional>
#include <memory>
#include <vector>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
#include "toolkit/layout.h"
#include "toolkit/text.h"
#include "ui/theme.h"

namespace qv::ui {

// The style a text item is measured and drawn with.
toolkit::TextStyle text_style(toolkit::TextProperties& text);

// Constraints of a text item, measured with the default shaper.
toolkit::LayoutConstraints measure_text(toolkit::TextProperties& text, toolkit::Orientation orientation,
                                        float width = 0, toolkit::TextWrap wrap = toolkit::TextWrap::NoWrap);

// A key focus area that shows an accent ring 3 px outside its control while it has focus by Tab,
// and turns Space or Return into a click. Nodes, relative: 0 the focus area, 1 the clip, 2 the
// ring's frame, 3 the ring.
struct FocusFrame {
  toolkit::KeyFocusAreaItem area;
  toolkit::ClipAreaItem clip;
  toolkit::EmptyItem ring_frame;
  toolkit::BorderedRectangleItem ring;

  toolkit::Property<bool> enabled{true};
  toolkit::Property<float> radius{0.0f};
  toolkit::Callback<void()> clicked;

  void init(const std::shared_ptr<Theme>& theme);
  // The ring's rectangle around a control of that size, relative to the control.
  static toolkit::ItemRect ring_rect(float width, float height) { return {-3, -3, width + 6, height + 6}; }
};

}  // namespace qv::ui

namespace qv::ui {

// The colour names the pages use, in the current scheme.
Color primary_color(const Theme& theme);
Color secondary_color(const Theme& theme);
// A binding on one colour pair in the current scheme; transparent once the theme is gone.
std::function<Color()> scheme_color(const std::weak_ptr<Theme>& theme, ColorPair pair);

// A word-wrapped text that reports its constraints: the heights are those of its wrapped lines at
// the block's width, and it never gets less height than they need.
struct TextBlock {
  toolkit::EmptyItem block;
  toolkit::TextItem text;
  toolkit::Property<float> width{0.0f};
  toolkit::Property<toolkit::LayoutConstraints> horizontal, vertical;

  // `color` defaults to the primary colour.
  void init(const std::shared_ptr<Theme>& theme, float font_size = 13, int font_weight = 0,
            std::function<Color()> color = {});
};

// A severity icon beside a wrapped text, as a tree of its own. Nodes: 0 the row, 1 the icon box,
// 2 the text block, 3 the icon, 4 the text.
class NoticeRow final : public toolkit::Component {
 public:
  toolkit::EmptyItem row;
  toolkit::EmptyItem icon_box;
  toolkit::ImageItem icon;
  TextBlock body;
  toolkit::Property<int> severity{0};
  toolkit::Property<toolkit::SharedString> text;
  // The row's rectangle in its parent: (0, y, width, height).
  std::function<toolkit::ItemRect()> placement;

  static std::shared_ptr<NoticeRow> create(const std::shared_ptr<toolkit::Component>& parent,
                                           std::uint32_t parent_node);
  // The look of a severity: the icon, its colour and the text's colour.
  struct Look {
    const toolkit::Image* icon;
    Color icon_color, text_color;
  };
  static Look look_for(int severity, const Theme& theme);

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;

 private:
  void init();
  float row_height() const;
};

// A small wrapped note in the secondary colour (size 12); the same metrics as a TextBlock.
struct NoteText : TextBlock {
  void init(const std::shared_ptr<Theme>& theme);
  // The cell a column gives the note: its height is its wrapped lines' at its width.
  toolkit::LayoutConstraints cell() const;
};

// The heading of a group of controls: one line, 13 px, weight 600, primary colour.
struct SectionHeading {
  toolkit::PlainTextItem text;
  void init(const std::shared_ptr<Theme>& theme);
  toolkit::LayoutConstraints constraints(toolkit::Orientation orientation);
};

// A note as a tree of its own: 0 the note, 1 its text. The done and failure pages' notes and
// the note under a check row's label.
class NoteTree final : public toolkit::Component {
 public:
  NoteText note;
  std::function<toolkit::ItemRect()> placement;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
};
using CheckRowNote = NoteTree;

// The slot of a check row's leading icon; no row has one, so it is never made.
class CheckRowMark final : public toolkit::Component {
 public:
  toolkit::EmptyItem box;
  toolkit::ImageItem image;
  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
};

// A yes/no setting: a label (with an optional note) and a switch at the right end. Nodes: 0 the
// row, 1 focus area, 2 opacity layer, 3 pointer area, 4 focus clip, 5 ring frame, 6 ring,
// 7 the mark slot (dynamic 0), 8 label column, 9 track, 10 label block, 11 the note (dynamic 1),
// 12 label text, 13 knob.
class CheckRow final : public toolkit::Component {
 public:
  toolkit::EmptyItem row;
  FocusFrame focus;
  toolkit::OpacityLayerItem layer;
  toolkit::PointerAreaItem pointer;
  toolkit::EmptyItem column;
  toolkit::BorderedRectangleItem track;
  TextBlock label_block;
  toolkit::BorderedRectangleItem knob;
  toolkit::ConditionalChild<CheckRowMark> mark;
  toolkit::ConditionalChild<CheckRowNote> note_child;

  toolkit::Property<bool> checked{false};
  toolkit::Property<bool> enabled{true};
  toolkit::Property<toolkit::SharedString> label;
  toolkit::Property<toolkit::SharedString> note;
  toolkit::Property<float> indent{0.0f};
  std::function<toolkit::ItemRect()> placement;

  toolkit::AnimatedProperty<float> knob_size, knob_x;
  toolkit::Property<std::vector<toolkit::CellPlacement>> row_cells, column_cells;

  static std::shared_ptr<CheckRow> create(const std::shared_ptr<toolkit::Component>& parent,
                                          std::uint32_t parent_node);
  void toggle();

  std::span<const toolkit::TreeNode> node_array() const override;
  std::span<const toolkit::TreeItemEntry> item_array() const override;
  std::uint32_t dynamic_count() const override { return 2; }
  toolkit::DynamicHolder* dynamic_holder(std::uint32_t dynamic_index) override;
  toolkit::LayoutConstraints layout_constraints(toolkit::Orientation orientation) override;
  toolkit::ItemRect item_geometry(std::uint32_t index) override;
  toolkit::AccessibleRole accessible_role(std::uint32_t index) const override;
  bool accessible_text(std::uint32_t index, toolkit::AccessibleTextKind kind, std::string& result) override;
  void accessibility_action(std::uint32_t index, toolkit::AccessibilityAction action) override;
  std::uint32_t supported_accessibility_actions(std::uint32_t index) const override;

  toolkit::ItemRect note_rect() const;
  float note_width() const;

 private:
  void init();
  toolkit::LayoutConstraints column_h() const;
  float height() const { return placement ? placement().height : 0; }
  float width() const { return placement ? placement().width : 0; }
};

}  // namespace qv::ui
