/*
 * Finds the DPI functions of user32 and shcore by name and forwards to them under the same
 * signatures. Each wrapper looks its function up on its first call and keeps the outcome in a
 * static of its own, a failed lookup included, so nothing is searched for twice. When the function
 * is there, the arguments pass through unchanged; when it is not, the wrapper gives its fallback.
 */
#ifdef _WIN32

#include "toolkit/win32_dpi.h"

#include "common/system_library.h"

namespace qv::toolkit {

namespace {

template <class Function>
Function* user32(const char* name) {
  // The lookup's error is dropped here: the user32 wrappers need only know whether there is a
  // function to call, and a null pointer says so.
  const auto found = system_function<Function>(L"user32.dll", name);
  return found ? *found : nullptr;
}

}  // namespace

UINT WINAPI dpi_for_window(HWND hwnd) {
  static const auto call = user32<decltype(::GetDpiForWindow)>("GetDpiForWindow");
  return call ? call(hwnd) : 0;
}

BOOL WINAPI adjust_window_rect_for_dpi(RECT* rect, DWORD style, BOOL menu, DWORD ex_style, UINT dpi) {
  static const auto call = user32<decltype(::AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
  return call ? call(rect, style, menu, ex_style, dpi) : ::AdjustWindowRectEx(rect, style, menu, ex_style);
}

int WINAPI system_metrics_for_dpi(int index, UINT dpi) {
  static const auto call = user32<decltype(::GetSystemMetricsForDpi)>("GetSystemMetricsForDpi");
  return call ? call(index, dpi) : ::GetSystemMetrics(index);
}

DPI_AWARENESS_CONTEXT WINAPI window_dpi_awareness_context(HWND hwnd) {
  static const auto call = user32<decltype(::GetWindowDpiAwarenessContext)>("GetWindowDpiAwarenessContext");
  return call ? call(hwnd) : nullptr;
}

BOOL WINAPI dpi_awareness_contexts_equal(DPI_AWARENESS_CONTEXT a, DPI_AWARENESS_CONTEXT b) {
  static const auto call = user32<decltype(::AreDpiAwarenessContextsEqual)>("AreDpiAwarenessContextsEqual");
  return call ? call(a, b) : FALSE;
}

DPI_AWARENESS_CONTEXT WINAPI set_thread_dpi_awareness_context(DPI_AWARENESS_CONTEXT context) {
  static const auto call = user32<decltype(::SetThreadDpiAwarenessContext)>("SetThreadDpiAwarenessContext");
  return call ? call(context) : nullptr;
}

BOOL WINAPI enable_non_client_dpi_scaling(HWND hwnd) {
  static const auto call = user32<decltype(::EnableNonClientDpiScaling)>("EnableNonClientDpiScaling");
  return call ? call(hwnd) : FALSE;
}

HRESULT WINAPI dpi_for_monitor(HMONITOR monitor, MONITOR_DPI_TYPE type, UINT* x, UINT* y) {
  static const auto call = system_function<decltype(::GetDpiForMonitor)>(L"shcore.dll", "GetDpiForMonitor");
  // HRESULT_FROM_WIN32(0) is S_OK, which would report success with x and y unwritten; an error
  // without a system code therefore becomes E_NOTIMPL.
  if (!call) return call.error().os_code ? HRESULT_FROM_WIN32(call.error().os_code) : E_NOTIMPL;
  return (*call)(monitor, type, x, y);
}

}  // namespace qv::toolkit

#endif
