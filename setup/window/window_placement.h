#pragma once
// The window's first place and size: centred in the work area of the monitor under the cursor,
// at that monitor's scale, whatever monitor the window was made on.

#include <windows.h>

#include <cstdint>

#include "toolkit/win32_window.h"
#include "ui/setup_window.h"

namespace qv {

// What the placement asks Windows about monitors (a test answers for monitors Wine cannot
// have, of other DPIs).
struct MonitorQueries {
  HMONITOR(WINAPI* monitor_from_point)(POINT, DWORD) = ::MonitorFromPoint;
  BOOL(WINAPI* monitor_info)(HMONITOR, LPMONITORINFO) = ::GetMonitorInfoW;
  // The monitor's effective horizontal DPI; 96 when it cannot say.
  UINT (*monitor_dpi)(HMONITOR) = nullptr;
};

// The effective horizontal DPI of a monitor; 96 when the query fails.
UINT effective_monitor_dpi(HMONITOR monitor);

struct WindowSetUp {
  std::int32_t x = 0, y = 0;
};

// Sizes the window for the monitor under the cursor and answers where its outer top-left corner
// goes there (physical pixels); the window's own position when the monitor cannot be asked.
WindowSetUp place_window(ui::SetupWindow& w, toolkit::Win32WindowAdapter& adapter,
                         const MonitorQueries& queries = {});

}  // namespace qv
