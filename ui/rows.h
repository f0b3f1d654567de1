#pragma once
// Small parts that several components inline: the focus frame with its ring, the icon box and
// the measuring of texts in the window's fonts.

#include <memory>

#include "toolkit/item_tree.h"
#include "toolkit/items.h"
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
