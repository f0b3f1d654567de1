#pragma once
// The per-window DPI functions of user32 came with Windows 10 1607, and shcore.dll with its
// monitor DPI with Windows 8.1. The setup has to start on older Windows to say that it needs a
// newer one, so none of them is imported: each is found at run time, and where it is missing
// the call answers as a Windows without per-monitor DPI would.

#include <windows.h>

#include <shellscalingapi.h>

namespace qv::toolkit {

// GetDpiForWindow; 0 (as for a window that is gone) where it is missing.
UINT WINAPI dpi_for_window(HWND hwnd);
// AdjustWindowRectExForDpi; AdjustWindowRectEx at the system's DPI where it is missing.
BOOL WINAPI adjust_window_rect_for_dpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi);
// GetSystemMetricsForDpi; GetSystemMetrics where it is missing.
int WINAPI system_metrics_for_dpi(int index, UINT dpi);
// GetWindowDpiAwarenessContext; none where it is missing.
DPI_AWARENESS_CONTEXT WINAPI window_dpi_awareness_context(HWND hwnd);
// AreDpiAwarenessContextsEqual; FALSE where it is missing.
BOOL WINAPI dpi_awareness_contexts_equal(DPI_AWARENESS_CONTEXT a, DPI_AWARENESS_CONTEXT b);
// SetThreadDpiAwarenessContext; none (refused) where it is missing.
DPI_AWARENESS_CONTEXT WINAPI set_thread_dpi_awareness_context(DPI_AWARENESS_CONTEXT context);
// EnableNonClientDpiScaling; FALSE where it is missing.
BOOL WINAPI enable_non_client_dpi_scaling(HWND hwnd);
// GetDpiForMonitor of shcore.dll; the loader's error as an HRESULT where it is missing.
HRESULT WINAPI dpi_for_monitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* x, UINT* y);

}  // namespace qv::toolkit
