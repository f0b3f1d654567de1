#pragma once
// The Win32 window adapter: an HWND painted from a DIB section, mouse, keyboard and wheel
// input, per-monitor DPI, a minimum size from the root's constraints and a close request that
// the program may refuse. Also the event loop's Win32 backend (the message loop).

#ifdef _WIN32

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/unique_resource.h"
#include "common/win32.h"
#include "toolkit/event_loop.h"
#include "toolkit/native_geometry.h"
#include "toolkit/uia_provider.h"
#include "toolkit/win32_dpi.h"
#include "toolkit/window.h"

namespace qv::toolkit {

// Waits in MsgWaitForMultipleObjectsEx and dispatches the thread's messages; WM_QUIT ends the
// loop.
class Win32EventLoopBackend final : public EventLoopBackend {
 public:
  explicit Win32EventLoopBackend(EventLoop& loop);
  ~Win32EventLoopBackend() override;
  // Without its wake-up event, posts from other threads would never wake the loop: no window
  // may be made over a backend that is not ready.
  const Status& ready() const { return ready_; }
  void wait(std::optional<Duration> timeout) override;
  void wake() override;

 private:
  EventLoop& loop_;
  UniqueHandle event_;
  Status ready_;
};

struct Win32WindowOptions {
  std::string title;
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD ex_style = 0;
  HWND owner = nullptr;  // a pop-up (the language list) is owned by its window
  // Sets the thread's DPI awareness before the window is made (a test refuses V2 with it, as
  // Windows before 10 1703 does).
  DPI_AWARENESS_CONTEXT(WINAPI* set_thread_dpi_awareness)
  (DPI_AWARENESS_CONTEXT) = &qv::toolkit::set_thread_dpi_awareness_context;
  // Called from WM_NCCREATE for a window of per-monitor V1 awareness, so that Windows scales
  // its frame with the monitor's DPI as it does under V2 (a test sees when it is called).
  BOOL(WINAPI* enable_non_client_dpi_scaling)(HWND) = &qv::toolkit::enable_non_client_dpi_scaling;
};

class Win32WindowAdapter final : public WindowAdapter {
 public:
  // Makes the window (hidden) for a root component; its size is the root's preferred size.
  static Result<std::shared_ptr<Win32WindowAdapter>> create(std::shared_ptr<Component> root,
                                                            const Win32WindowOptions& options = {});
  ~Win32WindowAdapter() override;

  Window& window() override { return window_; }
  Status show() override;
  Status hide() override;
  Status minimize();
  Status show_without_activation();
  // Top-left corner of the window in screen pixels.
  void set_position(int x, int y);
  // Shown without activation at a place outside every monitor.
  Status show_off_screen();
  void request_redraw() override;
  void set_size(float width, float height) override;
  // An owned pop-up without a frame, shown and activated; deactivating it invokes its dismissed.
  std::shared_ptr<WindowAdapter> show_popup(std::shared_ptr<Component> root, const ItemRect& rect) override;
  void keep_popup_at(const std::shared_ptr<WindowAdapter>& popup,
                     std::function<std::optional<ItemRect>()> place) override;
  void set_title(const std::string& title);
  HWND hwnd() const { return hwnd_.get(); }
  bool alive() const { return hwnd_.valid(); }
  float scale_factor() const { return window_.scale_factor(); }
  // The DPI Windows gives the window (96 when it cannot say).
  UINT dpi() const;

  // ---- The native frame ----
  // Gives the window the physical client size (w, h).
  void set_client_size(int width, int height);
  // The DWM cloak: a cloaked window is laid out and painted but not seen.
  void set_cloaked(bool on);
  void set_dark_title_bar(bool dark);
  // Icon resource `id` of the program, at the system's small and large icon sizes; an icon that
  // does not load is skipped.
  void set_icons(int id);
  // Takes away the system caption (the client area reaches the top edge, the frame stays; the
  // window loses the caption's height, so its client area keeps its size) and answers hit
  // tests: a resize band at the top, the caption left of its buttons drags the window. `shown`
  // runs, through a zero-delay timer, whenever the window is shown or restored from minimized.
  void use_own_caption(const CaptionMetrics& caption, std::optional<float> fixed_scale,
                       std::function<void()> shown);
  // Grows the window to hold a logical size, inside its monitor's work area (nothing when it is
  // maximized or full-screen, or the monitor cannot be asked).
  void fit_in_monitor(float width, float height);
  // As fit_in_monitor, one of a run of sizes: each is fitted from the window as it stood before
  // the run (FitRun), so that a size asked for on the way leaves no trace.
  void fit_run_in_monitor(float width, float height);
  // Sets the client height to hold `height` (logical) exactly, taller or shorter, inside the
  // work area; the width stays. Nothing when it is maximized or full-screen.
  void fit_height_in_monitor(float height);
  bool maximized() const;
  bool minimized() const;
  // The foreground window, visible and not minimized.
  bool in_front() const;
  void bring_to_front();

  // Sees every message first; a value answers the message instead of the adapter.
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> message_filter;
  // After the window was destroyed (a close that was not refused, or DestroyWindow).
  Callback<void()> destroyed;
  // Once, from the message loop, after the native window was first shown (off screen or not).
  Callback<void()> first_shown;
  // From the message loop, after the user ended moving or sizing the window (its edge dragged,
  // or the system menu's Size) with another client width than when it began.
  Callback<void()> width_changed_by_user;
  // Frames painted so far (tests).
  int frames() const { return frames_; }
  // The window's UI Automation provider.
  UiaHost* uia() const { return uia_.get(); }

 private:
  Win32WindowAdapter();
  // What WM_NCCREATE needs before the adapter is known to the window.
  struct Creation {
    BOOL(WINAPI* enable_non_client_dpi_scaling)(HWND) = nullptr;
  };
  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void render_now();
  void ensure_dib();
  // The window's size for a client size, with the frame it has now (its own caption or not) at
  // a DPI: the window's own, or the one it is about to take.
  SIZE outer_size(int client_width, int client_height, UINT dpi) const;
  // The physical client size that holds the window's logical size at a DPI (the scale factor
  // follows the DPI unless the environment fixes it).
  SIZE client_size_at(UINT dpi) const;
  // Sets the outer rectangle `fit` gives for the window's outer and client rectangles and its
  // monitor's work area; nothing when it is maximized, full-screen or the monitor cannot say.
  template <class Fit>
  void fit_with(Fit fit);
  float dpi_scale() const;
  void apply_scale(float scale);
  PointerEvent pointer_at(PointerEvent::Kind kind, LPARAM lparam) const;
  void key(KeyEvent::Kind kind, const std::string& text);
  KeyboardModifiers modifiers() const;

  Window window_;
  UniqueWindow hwnd_;
  Canvas canvas_;
  UniqueMemoryDc dc_;
  UniqueGdiObject dib_;
  HGDIOBJ old_bitmap_ = nullptr;
  void* dib_bits_ = nullptr;
  int dib_width_ = 0, dib_height_ = 0;
  bool render_posted_ = false;
  bool first_shown_posted_ = false;
  bool tracking_leave_ = false;
  bool from_environment_ = false;
  bool popup_ = false;
  struct KeptPopup {
    std::weak_ptr<Win32WindowAdapter> popup;
    std::function<std::optional<ItemRect>()> place;
  };
  std::vector<KeptPopup> kept_popups_;
  void place_popup(Win32WindowAdapter& popup, const ItemRect& rect);
  void place_kept_popups();
  FitRun fit_run_;
  bool own_caption_ = false;
  int width_at_size_move_ = -1;
  wchar_t high_surrogate_ = 0;
  int frames_ = 0;
  ChangeHandler<SharedString> title_;
  std::unique_ptr<UiaHost> uia_;
};

// The native tracking tooltips of this thread's windows, and the listeners that are told when a
// tooltip must go (a menu loop starts or the window is disabled, or the pointer left the item).
namespace native_tooltips {

// Adds a listener for a window; the window's entries go when it is destroyed.
void add_listener(HWND window, std::function<void()> listener);
// Calls the listeners of one window (or every window) after copying them.
void run_listeners(bool only_this_window, HWND window);
// Shows `text` for an item (logical rectangle in the window's client area) of a window that is
// in front; themed dark or light; `scale` is the window's scale factor.
void show(HWND window, const std::string& text, float x, float y, float width, float height, float scale,
          bool dark);
// Hides the tooltip on screen; answers the owner of the one it hid.
std::optional<HWND> hide();

}  // namespace native_tooltips

}  // namespace qv::toolkit

#endif
