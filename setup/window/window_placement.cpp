#include "setup/window/window_placement.h"

#include <algorithm>

#include "setup/window/window_rules.h"
#include "system/languages.h"
#include "toolkit/win32_dpi.h"

namespace qv {

UINT effective_monitor_dpi(HMONITOR monitor) {
  UINT x = 0, y = 0;
  if (!monitor || FAILED(toolkit::dpi_for_monitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || x == 0) return 96;
  return x;
}

WindowSetUp place_window(ui::SetupWindow& w, toolkit::Win32WindowAdapter& adapter,
                         const MonitorQueries& queries) {
  RECT now{};
  ::GetWindowRect(adapter.hwnd(), &now);
  WindowSetUp setup{now.left, now.top};
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HMONITOR monitor = queries.monitor_from_point(cursor, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{sizeof info};
  if (!queries.monitor_info(monitor, &info)) return setup;
  const UINT dpi = (queries.monitor_dpi ? queries.monitor_dpi : &effective_monitor_dpi)(monitor);
  const float scale = fixed_scale_factor().value_or(static_cast<float>(dpi) / 96.0f);
  const float width = logical_width_of(w.min_width.get_untracked(), w.preferred_width.get_untracked());
  RECT frame{0, 0, 100, 100};
  toolkit::adjust_window_rect_for_dpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  const WorkArea work{info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
                      info.rcWork.bottom - info.rcWork.top};
  // The frame the window keeps once its caption is its own: the borders at the sides and the
  // bottom, no caption and no top border (the client area reaches the top edge).
  const std::int32_t frame_width = frame.right - frame.left - 100, frame_height = frame.bottom - 100;
  // The pages exist before the first frame, so that the height the content asks for at this
  // width is known: the window is centred for the height it is shown at, not for its first one.
  {
    toolkit::EvaluationScope untracked(nullptr);
    (void)w.ensure_dynamic_children();
  }
  // The window may have been made on a monitor of another DPI: it is given the logical size of
  // the placement, which keeps it when the window moves there and takes that monitor's scale.
  const auto give = [&](const Placement& placed) {
    adapter.set_size(static_cast<float>(placed.width) / scale, static_cast<float>(placed.height) / scale);
  };
  Placement placed =
      first_placement(work, frame_width, frame_height, scale, width, w.preferred_height.get_untracked());
  give(placed);
  const float shown_height = std::max(w.preferred_height.get_untracked(), w.content_height.get_untracked());
  if (shown_height > w.preferred_height.get_untracked()) {
    placed = first_placement(work, frame_width, frame_height, scale, width, shown_height);
    give(placed);
  }
  setup.x = placed.x;
  setup.y = placed.y;
  return setup;
}

}  // namespace qv
