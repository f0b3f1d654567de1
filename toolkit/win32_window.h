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

#include "common/error.h"
#include "common/unique_resource.h"
#include "common/win32.h"
#include "toolkit/event_loop.h"
#include "toolkit/uia_provider.h"
#include "toolkit/window.h"

namespace qv::toolkit {

struct WindowHandleTraits {
  using Type = HWND;
  static Type invalid() { return nullptr; }
  static void close(Type h) { DestroyWindow(h); }
};
struct GdiObjectTraits {
  using Type = HGDIOBJ;
  static Type invalid() { return nullptr; }
  static void close(Type h) { DeleteObject(h); }
};
struct MemoryDcTraits {
  using Type = HDC;
  static Type invalid() { return nullptr; }
  static void close(Type h) { DeleteDC(h); }
};
using UniqueWindow = UniqueResource<WindowHandleTraits>;
using UniqueGdiObject = UniqueResource<GdiObjectTraits>;
using UniqueMemoryDc = UniqueResource<MemoryDcTraits>;

// Waits in MsgWaitForMultipleObjectsEx and dispatches the thread's messages; WM_QUIT ends the
// loop.
class Win32EventLoopBackend final : public EventLoopBackend {
 public:
  explicit Win32EventLoopBackend(EventLoop& loop);
  ~Win32EventLoopBackend() override;
  void wait(std::optional<Duration> timeout) override;
  void wake() override;

 private:
  EventLoop& loop_;
  UniqueHandle event_;
};

struct Win32WindowOptions {
  std::string title;
  DWORD style = WS_OVERLAPPEDWINDOW;
  DWORD ex_style = 0;
  HWND owner = nullptr;  // a pop-up (the language list) is owned by its window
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
  void set_title(const std::string& title);
  HWND hwnd() const { return hwnd_.get(); }
  bool alive() const { return hwnd_.valid(); }
  float scale_factor() const { return window_.scale_factor(); }

  // Sees every message first; a value answers the message instead of the adapter.
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> message_filter;
  // After the window was destroyed (a close that was not refused, or DestroyWindow).
  Callback<void()> destroyed;
  // Frames painted so far (tests).
  int frames() const { return frames_; }
  // The window's UI Automation provider.
  UiaHost* uia() const { return uia_.get(); }

 private:
  Win32WindowAdapter();
  static LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
  void render_now();
  void ensure_dib();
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
  bool tracking_leave_ = false;
  bool from_environment_ = false;
  wchar_t high_surrogate_ = 0;
  int frames_ = 0;
  ChangeHandler<SharedString> title_;
  std::unique_ptr<UiaHost> uia_;
};

}  // namespace qv::toolkit

#endif
