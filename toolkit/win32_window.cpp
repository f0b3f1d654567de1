/*
 * Runs a toolkit window on a Win32 HWND: messages become pointer events, key events, sizes and
 * scales for the Window, and what it renders passes from a canvas into a DIB that WM_PAINT copies
 * to the screen. The adapter is linked to its HWND through GWLP_USERDATA after creation and
 * unlinked in WM_DESTROY; messages outside that span get the default handling. An optional caption
 * of its own is a comctl32 subclass in front of the window procedure. Native tooltips keep their
 * list, current tip and timer per thread, so they have to be used on the thread of their window.
 */
#ifdef _WIN32

#include "toolkit/win32_window.h"

#include <commctrl.h>
#include <dwmapi.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/fill.h"
#include "common/system_library.h"
#include "common/utf.h"
#include "toolkit/win32_dpi.h"

namespace qv::toolkit {

namespace {

// dwmapi.dll and uxtheme.dll are no KnownDLLs, so they come from the system folder at run time;
// without them the window keeps Windows' own frame and tooltip look.
HRESULT set_window_attribute(HWND hwnd, DWORD attribute, const void* value, DWORD size) {
  static const auto call =
      system_function<decltype(::DwmSetWindowAttribute)>(L"dwmapi.dll", "DwmSetWindowAttribute");
  // A failed lookup is kept in the static as well, so later calls give the same error code without
  // searching again.
  if (!call) return HRESULT_FROM_WIN32(call.error().os_code);
  return (*call)(hwnd, attribute, value, size);
}

HRESULT set_window_theme(HWND hwnd, const wchar_t* app_name, const wchar_t* id_list) {
  static const auto call = system_function<decltype(::SetWindowTheme)>(L"uxtheme.dll", "SetWindowTheme");
  if (!call) return HRESULT_FROM_WIN32(call.error().os_code);
  return (*call)(hwnd, app_name, id_list);
}

// comctl32 is looked up when a window needs it, not imported, so that the quiet road never maps
// it. The manifest's dependency still gives version 6 from WinSxS.
BOOL subclass_window(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  static const auto call =
      system_function<decltype(::SetWindowSubclass)>(L"comctl32.dll", "SetWindowSubclass");
  // FALSE reads as a failed subclassing: use_own_caption then frees its record and leaves the
  // frame as it is.
  return call ? (*call)(hwnd, proc, id, data) : FALSE;
}

BOOL unsubclass_window(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
  static const auto call =
      system_function<decltype(::RemoveWindowSubclass)>(L"comctl32.dll", "RemoveWindowSubclass");
  return call ? (*call)(hwnd, proc, id) : FALSE;
}

// Both subclass procedures below end here, which hands the message on to the window's own
// procedure. Without comctl32 there is no subclass chain to continue, so DefWindowProcW answers.
LRESULT default_subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  static const auto call = system_function<decltype(::DefSubclassProc)>(L"comctl32.dll", "DefSubclassProc");
  return call ? (*call)(hwnd, message, wparam, lparam) : DefWindowProcW(hwnd, message, wparam, lparam);
}

BOOL init_common_controls(const INITCOMMONCONTROLSEX* init) {
  static const auto call =
      system_function<decltype(::InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx");
  return call ? (*call)(init) : FALSE;
}

constexpr wchar_t CLASS_NAME[] = L"QvToolkitWindow";
// Messages the window posts to itself. Each puts its work off to a later turn of the message loop,
// when the message that caused it has been dealt with.
constexpr UINT WM_QV_RENDER = WM_APP + 0x51;
constexpr UINT WM_QV_FIRST_SHOWN = WM_APP + 0x53;
constexpr UINT WM_QV_WIDTH_CHANGED = WM_APP + 0x54;

// The class's procedure is the adapter's from the first message on: a window of per-monitor V1
// awareness must ask for its frame to scale in WM_NCCREATE.
Status register_class(WNDPROC procedure) {
  static bool registered = false;
  if (registered) return {};
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // With these styles a change of width or height invalidates the whole client area, not just the
  // strip that was added.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = CLASS_NAME;
  // A class that already exists under this name counts as registered. After another failure the
  // flag stays false, so the next create tries again.
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return std::unexpected(last_os_error().context("registering the window class"));
  registered = true;
  return {};
}

// Names keys that are handled as keys rather than as characters; an empty result leaves the key to
// WM_CHAR or to Windows. Tab, Return, Escape and Backspace also arrive as control characters,
// which WM_CHAR drops, so one press is dispatched once.
std::string text_of_key(WPARAM vk) {
  switch (vk) {
    case VK_TAB:
      return key::Tab;
    case VK_RETURN:
      return key::Return;
    case VK_ESCAPE:
      return key::Escape;
    case VK_BACK:
      return key::Backspace;
    case VK_DELETE:
      return key::Delete;
    case VK_UP:
      return key::UpArrow;
    case VK_DOWN:
      return key::DownArrow;
    case VK_LEFT:
      return key::LeftArrow;
    case VK_RIGHT:
      return key::RightArrow;
    case VK_HOME:
      return key::Home;
    case VK_END:
      return key::End;
    case VK_PRIOR:
      return key::PageUp;
    case VK_NEXT:
      return key::PageDown;
    default:
      return {};
  }
}

}  // namespace

// The event resets itself and starts unsignalled: one wake ends one wait, and a wake that comes
// before the wait is kept for it. A failure to make it is left in ready_, and the backend is
// attached to the loop either way.
Win32EventLoopBackend::Win32EventLoopBackend(EventLoop& loop)
    : loop_(loop), event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  if (!event_) ready_ = std::unexpected(last_os_error().context("making the event loop's wake-up event"));
  loop_.set_backend(this);
}

// Detaching keeps the loop from holding a pointer to a dead backend. loop_ is a reference, so the
// loop has to outlive this object.
Win32EventLoopBackend::~Win32EventLoopBackend() { loop_.set_backend(nullptr); }

// Sleeps until the event, a message or the timeout, then empties the thread's message queue.
// MWMO_INPUTAVAILABLE makes it return also for messages that were seen earlier but left in the
// queue; without it the wait could sleep on them.
void Win32EventLoopBackend::wait(std::optional<Duration> timeout) {
  HANDLE handles[] = {event_.get()};
  // No timeout means waiting without end. A given one is held one below INFINITE: a count of
  // 5,000,000,000 becomes 4,294,967,294 and not the value that means forever.
  DWORD ms = timeout ? static_cast<DWORD>(std::min<long long>(timeout->count(), INFINITE - 1)) : INFINITE;
  MsgWaitForMultipleObjectsEx(1, handles, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT belongs to no window, so it is passed to the loop instead of being dispatched, and
    // the draining stops.
    if (msg.message == WM_QUIT) {
      loop_.quit();
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void Win32EventLoopBackend::wake() { SetEvent(event_.get()); }

Win32WindowAdapter::Win32WindowAdapter() = default;

// The link is cut before the members go, so that messages sent during their destruction do not
// reach a half-destroyed adapter. The DC gets its first bitmap back because GDI does not delete a
// bitmap that is still selected into a DC.
Win32WindowAdapter::~Win32WindowAdapter() {
  if (hwnd_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
  if (dc_ && old_bitmap_) SelectObject(dc_.get(), old_bitmap_);
}

// Makes the HWND, links it to the adapter, then sets the scale, the title, the root and
// accessibility. The size comes last: it needs the scale and the width and height the Window has
// with its root, and 400 by 300 logical pixels serve where it has none. The size given to
// CreateWindowExW is only provisional.
Result<std::shared_ptr<Win32WindowAdapter>> Win32WindowAdapter::create(std::shared_ptr<Component> root,
                                                                       const Win32WindowOptions& options) {
  if (auto registered = register_class(&window_procedure); !registered) return forward(registered);
  // Per-monitor DPI for the windows of this thread; the program's manifest may say so already.
  // Windows 10 before 1703 knows no V2: under per-monitor V1 Windows scales the frame only of a
  // window that asks for it while it is being made (WM_NCCREATE, see window_procedure).
  if (!options.set_thread_dpi_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
    options.set_thread_dpi_awareness(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
  std::shared_ptr<Win32WindowAdapter> self(new Win32WindowAdapter());
  // May live on the stack: CreateWindowExW sends WM_NCCREATE before it returns, and
  // window_procedure reads the pointer during that message.
  Creation creation{options.enable_non_client_dpi_scaling};
  HWND hwnd = CreateWindowExW(options.ex_style, CLASS_NAME, to_wide(options.title).c_str(), options.style,
                              CW_USEDEFAULT, CW_USEDEFAULT, 400, 300, options.owner, nullptr,
                              GetModuleHandleW(nullptr), &creation);
  if (!hwnd) return std::unexpected(last_os_error().context("creating the window"));
  // hwnd_ is filled before the link is set, because handle takes the window from hwnd_ for its own
  // calls.
  self->hwnd_.reset(hwnd);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self.get()));
  // A window that cannot be maximized offers no Maximize in its system menu either.
  if (!(options.style & WS_MAXIMIZEBOX) && !(options.style & WS_POPUP)) {
    if (HMENU menu = GetSystemMenu(hwnd, FALSE)) DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
  }

  // A factor from the environment wins over the monitor's DPI, and from_environment_ later makes
  // WM_DPICHANGED leave the scale alone.
  std::optional<float> forced = scale_factor_from_environment();
  self->from_environment_ = forced.has_value();
  self->window_.set_scale_factor(forced.value_or(self->dpi_scale()));
  // The callback holds a raw pointer because it is kept inside the adapter's own window_; a
  // shared_ptr would make the adapter keep itself alive.
  self->window_.set_redraw_request([raw = self.get()] { raw->request_redraw(); });
  if (root) {
    // The root's window item gives the native title when it has one.
    auto nodes = root->node_array();
    if (!nodes.empty() && nodes[0].is_item() && root->get_item_ref(0).kind() == ItemKind::Window) {
      auto& item = root->get_item_ref(0).as<WindowItem>();
      if (options.title.empty()) self->set_title(item.title.get_untracked().str());
      // The weak reference keeps the title binding from holding the root alive. Once the root is
      // gone the title reads as empty.
      std::weak_ptr<Component> weak = root;
      self->title_.init(
          [weak] {
            auto strong = weak.lock();
            return strong ? strong->get_item_ref(0).as<WindowItem>().title.get() : SharedString();
          },
          [raw = self.get()](const SharedString& title) { raw->set_title(title.str()); });
    }
    // Moved only here, since the title code above still reads root.
    self->window_.set_component(std::move(root));
  }
  self->uia_ = std::make_unique<UiaHost>(hwnd, self->window_);
  self->set_size(self->window_.width() > 0 ? self->window_.width() : 400,
                 self->window_.height() > 0 ? self->window_.height() : 300);
  return self;
}

// Physical pixels for one logical pixel: 144 DPI gives 144 / 96 = 1.5. Without a window, or where
// its DPI reads as 0, the scale is 1.
float Win32WindowAdapter::dpi_scale() const {
  UINT dpi = hwnd_ ? dpi_for_window(hwnd_.get()) : 0;
  return dpi ? static_cast<float>(dpi) / 96.0f : 1.0f;
}

// Leaves the native window's size to the caller: WM_DPICHANGED follows with the suggested
// rectangle, and show_popup with place_popup.
void Win32WindowAdapter::apply_scale(float scale) {
  window_.set_scale_factor(scale);
  request_redraw();
}

// Rounds up so that no fraction of the content is cut off, after taking 0.001 off for float noise.
// At scale 1.5 a width of 333.4 gives 500.1 and so 501 pixels, while a product of 500.0004 still
// gives 500.
SIZE Win32WindowAdapter::client_size_at(UINT dpi) const {
  const float scale = from_environment_ ? window_.scale_factor() : static_cast<float>(dpi) / 96.0f;
  return {static_cast<LONG>(std::ceil(window_.width() * scale - 1e-3f)),
          static_cast<LONG>(std::ceil(window_.height() * scale - 1e-3f))};
}

// Lays the frame around a client rectangle at the origin, which makes left and top negative. If
// {0, 0, 400, 300} grows to {-8, -31, 408, 308}, the outer size is 416 by 339; with the window's
// own caption top goes back to 0 and the height is 308, the bottom border still counted.
SIZE Win32WindowAdapter::outer_size(int client_width, int client_height, UINT dpi) const {
  RECT r{0, 0, client_width, client_height};
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_.get(), GWL_STYLE));
  DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd_.get(), GWL_EXSTYLE));
  adjust_window_rect_for_dpi(&r, style, FALSE, ex, dpi);
  // With its own caption a restored window's client area reaches the top edge: no caption and
  // no top border above it.
  if (own_caption_ && !IsZoomed(hwnd_.get())) r.top = 0;
  return {r.right - r.left, r.bottom - r.top};
}

// The Window takes the logical size first, because the physical size used below is read from it,
// and because SetWindowPos sends WM_SIZE back into handle before it returns. Without an HWND the
// logical size is still kept.
void Win32WindowAdapter::set_size(float width, float height) {
  window_.set_size(width, height);
  if (!hwnd_) return;
  // The frame is DefWindowProc's at the window's DPI, which a fixed scale factor does not change.
  const SIZE outer = outer_size(window_.physical_width(), window_.physical_height(), dpi());
  SetWindowPos(hwnd_.get(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  request_redraw();
}

void Win32WindowAdapter::set_title(const std::string& title) {
  if (hwnd_) SetWindowTextW(hwnd_.get(), to_wide(title).c_str());
}

Status Win32WindowAdapter::show() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_SHOW);
  // Sends WM_PAINT at once if anything is invalid, so the first picture does not wait for the
  // message loop.
  UpdateWindow(hwnd_.get());
  return {};
}

Status Win32WindowAdapter::hide() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_HIDE);
  return {};
}

// Makes a pop-up without a frame. This window is its owner, so Windows keeps the pop-up above it
// and destroys the two together. Null comes back when this window is gone or the pop-up could not
// be made.
std::shared_ptr<WindowAdapter> Win32WindowAdapter::show_popup(std::shared_ptr<Component> root,
                                                              const ItemRect& rect) {
  if (!hwnd_) return nullptr;
  Win32WindowOptions options;
  options.style = WS_POPUP;
  options.ex_style = WS_EX_TOOLWINDOW;
  options.owner = hwnd_.get();
  auto made = create(std::move(root), options);
  if (!made) return nullptr;
  auto popup = *made;
  // Set before the pop-up is shown, so that losing the activation dismisses it from the start.
  popup->popup_ = true;
  // The pop-up takes this window's scale before it is placed, since place_popup gives its size in
  // logical pixels.
  popup->apply_scale(window_.scale_factor());
  place_popup(*popup, rect);
  (void)popup->show();
  return popup;
}

void Win32WindowAdapter::place_popup(Win32WindowAdapter& popup, const ItemRect& rect) {
  popup.set_size(rect.width, rect.height);
  const float s = window_.scale_factor();
  POINT corner{static_cast<LONG>(std::lround(rect.x * s)), static_cast<LONG>(std::lround(rect.y * s))};
  ClientToScreen(hwnd_.get(), &corner);
  popup.set_position(corner.x, corner.y);
}

// Registers a pop-up to follow this window: place is asked again whenever the window moves or
// changes size. The list holds the pop-up weakly, so being kept does not keep it alive. A null
// pop-up, one of another adapter class or an empty place is ignored.
void Win32WindowAdapter::keep_popup_at(const std::shared_ptr<WindowAdapter>& popup,
                                       std::function<std::optional<ItemRect>()> place) {
  auto native = std::dynamic_pointer_cast<Win32WindowAdapter>(popup);
  if (!native || !place) return;
  kept_popups_.push_back({native, std::move(place)});
}

void Win32WindowAdapter::place_kept_popups() {
  std::erase_if(kept_popups_, [](const KeptPopup& kept) { return kept.popup.expired(); });
  // A copy: placing may run code that keeps another pop-up.
  const std::vector<KeptPopup> kept = kept_popups_;
  for (const KeptPopup& k : kept) {
    auto popup = k.popup.lock();
    // A hidden pop-up keeps its entry and is placed again by the first move or resize after it is
    // shown.
    if (!popup || !popup->hwnd_ || !IsWindowVisible(popup->hwnd_.get())) continue;
    // No rectangle from place leaves the pop-up where it is.
    if (const std::optional<ItemRect> rect = k.place()) place_popup(*popup, *rect);
  }
}

Status Win32WindowAdapter::show_without_activation() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_SHOWNOACTIVATE);
  return {};
}

void Win32WindowAdapter::set_position(int x, int y) {
  if (hwnd_) SetWindowPos(hwnd_.get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Status Win32WindowAdapter::minimize() {
  if (!hwnd_) return fail("the window is gone");
  ShowWindow(hwnd_.get(), SW_MINIMIZE);
  return {};
}

Status Win32WindowAdapter::show_off_screen() {
  if (!hwnd_) return fail("the window is gone");
  RECT r;
  GetWindowRect(hwnd_.get(), &r);
  // One hundred pixels beyond the right edge of all monitors together. The virtual screen can
  // begin at a negative x: from -1920 with a width of 3840 the window goes to 2020. It is moved
  // before it is shown, so that it does not flash up on a monitor.
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) + 100;
  int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  SetWindowPos(hwnd_.get(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd_.get(), SW_SHOWNOACTIVATE);
  return {};
}

// Folds many requests into one message: while one is queued, others do nothing, and render_now
// opens the way again. If posting fails the flag stays false, so the next request tries anew.
void Win32WindowAdapter::request_redraw() {
  if (!hwnd_ || render_posted_) return;
  render_posted_ = PostMessageW(hwnd_.get(), WM_QV_RENDER, 0, 0) != 0;
}

// Keeps a DIB as large as the physical window, at least 1 by 1, and replaces it when that size
// changes. If a new one cannot be made, the old bitmap, its bits and its recorded size stay
// together, and render_now clips to that size.
void Win32WindowAdapter::ensure_dib() {
  const int w = std::max(1, window_.physical_width()), h = std::max(1, window_.physical_height());
  if (dib_ && w == dib_width_ && h == dib_height_) return;
  if (!dc_) {
    HDC screen = GetDC(nullptr);
    dc_.reset(CreateCompatibleDC(screen));
    ReleaseDC(nullptr, screen);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down, like the canvas
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return;
  // With the first bitmap back in the DC, the next SelectObject returns it again. old_bitmap_ thus
  // keeps holding the DC's original bitmap and not the DIB that dib_.reset is about to replace.
  if (old_bitmap_) SelectObject(dc_.get(), old_bitmap_);
  old_bitmap_ = SelectObject(dc_.get(), bitmap);
  dib_.reset(bitmap);
  dib_bits_ = bits;
  dib_width_ = w;
  dib_height_ = h;
  // The new DIB holds nothing of the earlier picture, so drawing just what changed since the last
  // frame would leave it incomplete.
  window_.renderer().invalidate();
}

void Win32WindowAdapter::render_now() {
  // Cleared before rendering, so that a redraw asked for while the frame is being drawn posts a
  // message of its own.
  render_posted_ = false;
  if (!hwnd_) return;
  ensure_dib();
  if (!dib_bits_) return;
  // The Window draws into canvas_ and returns the rectangles it changed. Those are copied to the
  // DIB and invalidated; WM_PAINT brings them to the screen.
  std::vector<IntRect> rects = window_.render(canvas_);
  auto* bits = static_cast<std::uint32_t*>(dib_bits_);
  for (const IntRect& r : rects) {
    // Canvas and DIB can differ in size and so in row length. The rectangle is cut to what both
    // hold, and each side steps through its rows by its own width.
    IntRect area =
        r.intersect({0, 0, std::min(canvas_.width(), dib_width_), std::min(canvas_.height(), dib_height_)});
    for (int y = area.y0; y < area.y1; ++y) {
      const std::uint32_t* src = canvas_.pixels() + static_cast<std::ptrdiff_t>(y) * canvas_.width();
      std::copy(src + area.x0, src + area.x1, bits + static_cast<std::ptrdiff_t>(y) * dib_width_ + area.x0);
    }
    RECT dirty{area.x0, area.y0, area.x1, area.y1};
    InvalidateRect(hwnd_.get(), &dirty, FALSE);
  }
  if (!rects.empty()) ++frames_;
}

// Turns client pixels into logical ones: at scale 1.5 an x of 300 becomes 200. The macros keep the
// sign, which matters under mouse capture, when positions left of or above the client area are
// negative.
PointerEvent Win32WindowAdapter::pointer_at(PointerEvent::Kind kind, LPARAM lparam) const {
  const float s = window_.scale_factor();
  return {kind, static_cast<float>(GET_X_LPARAM(lparam)) / s, static_cast<float>(GET_Y_LPARAM(lparam)) / s};
}

// GetKeyState tells how the keys stood at the message being handled, not at this instant; its high
// bit means down. Either Windows key sets the last flag.
KeyboardModifiers Win32WindowAdapter::modifiers() const {
  return {(GetKeyState(VK_SHIFT) & 0x8000) != 0, (GetKeyState(VK_CONTROL) & 0x8000) != 0,
          (GetKeyState(VK_MENU) & 0x8000) != 0,
          (GetKeyState(VK_LWIN) & 0x8000) != 0 || (GetKeyState(VK_RWIN) & 0x8000) != 0};
}

void Win32WindowAdapter::key(KeyEvent::Kind kind, const std::string& text) {
  KeyEvent event{kind, text, modifiers()};
  window_.dispatch_key(event);
}

// Finds the adapter through the link in the window. With no link the default handling answers,
// apart from the frame scaling asked for in WM_NCCREATE. With one, message_filter is asked first
// and can end the message with an answer of its own.
LRESULT CALLBACK Win32WindowAdapter::window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<Win32WindowAdapter*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      const auto* creation = create ? static_cast<const Creation*>(create->lpCreateParams) : nullptr;
      const DPI_AWARENESS_CONTEXT awareness = window_dpi_awareness_context(hwnd);
      // Only a top-level window under per-monitor V1 has to ask; V2 scales the frame by itself.
      // The function is empty when the options gave none.
      if (creation && creation->enable_non_client_dpi_scaling && !(create->style & WS_CHILD) &&
          dpi_awareness_contexts_equal(awareness, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
        creation->enable_non_client_dpi_scaling(hwnd);
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  if (self->message_filter) {
    if (std::optional<LRESULT> answer = self->message_filter(hwnd, message, wparam, lparam)) return *answer;
  }
  return self->handle(message, wparam, lparam);
}

// UI Automation sees each message first. Below, a case that returns has finished the message,
// while one that breaks still needs what DefWindowProcW does with it.
LRESULT Win32WindowAdapter::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND hwnd = hwnd_.get();
  if (uia_) {
    if (std::optional<LRESULT> answer = uia_->handle(message, wparam, lparam)) return *answer;
  }
  switch (message) {
    case WM_QV_RENDER:
      render_now();
      return 0;
    case WM_QV_FIRST_SHOWN:
      first_shown.call();
      return 0;
    case WM_SHOWWINDOW:
      // Posted: the handler runs after ShowWindow has returned to whoever showed the window.
      if (wparam && !first_shown_posted_)
        first_shown_posted_ = PostMessageW(hwnd, WM_QV_FIRST_SHOWN, 0, 0) != 0;
      break;
    // Renders before BeginPaint, so that the rectangles render_now invalidates join the region
    // this paint covers; after it they would cause another WM_PAINT.
    case WM_PAINT: {
      if (window_.needs_redraw() || !dib_) render_now();
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc_ && dib_) {
        const RECT& r = ps.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, dc_.get(), r.left, r.top, SRCCOPY);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased: WM_PAINT copies finished pixels over it, and an erase
      // before that would flicker.
      return 1;
    case WM_SIZE: {
      // A minimized window reports a client area of 0 by 0, which must not become the content's
      // size.
      if (wparam == SIZE_MINIMIZED) return 0;
      // Another program may maximize any window (ShowWindow with SW_MAXIMIZE); one made without
      // a Maximize button goes back to its own size, as when nothing maximized it.
      if (wparam == SIZE_MAXIMIZED && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX) && !popup_)
        PostMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
      const float s = window_.scale_factor();
      // Brings the pixels back to logical units: 600 at scale 1.5 is 400. The tolerance lets the
      // WM_SIZE that echoes set_size count as no change when the two differ by float noise.
      float w = LOWORD(lparam) / s, h = HIWORD(lparam) / s;
      if (std::fabs(w - window_.width()) > 0.01f || std::fabs(h - window_.height()) > 0.01f) {
        window_.set_size(w, h);
        request_redraw();
      }
      // Runs after the Window has its new size, so that the place callbacks work from that one.
      place_kept_popups();
      return 0;
    }
    case WM_MOVE:
      place_kept_popups();
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      const float s = window_.scale_factor();
      // Turns the content's minimum into an outer size in pixels: 200 logical pixels at scale 1.5
      // need a client width of 300, and with 16 pixels of frame the window needs 316.
      float min_w = window_.constraints(Orientation::Horizontal).min;
      float min_h = window_.constraints(Orientation::Vertical).min;
      const SIZE outer =
          outer_size(static_cast<int>(std::ceil(min_w * s)), static_cast<int>(std::ceil(min_h * s)), dpi());
      SIZE least = outer;
      // Never more than the work area of the window's monitor: with large text on a small
      // screen the content's minimum would put the caption and the bottom edge off the screen,
      // and the content scrolls instead.
      MONITORINFO monitor{sizeof monitor};
      if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        least.cx = std::min<LONG>(least.cx, monitor.rcWork.right - monitor.rcWork.left);
        least.cy = std::min<LONG>(least.cy, monitor.rcWork.bottom - monitor.rcWork.top);
      }
      // Only raises the minimum Windows proposes: with 136 proposed, a need of 316 gives 316, and
      // a need of 100 leaves 136.
      info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, least.cx);
      info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, least.cy);
      return 0;
    }
    case WM_GETDPISCALEDSIZE: {
      // Not linear: the client keeps its logical size at the new scale, inside the frame of the
      // new DPI (the DPI the window was made at may not be the one it was sized for).
      const UINT new_dpi = static_cast<UINT>(wparam);
      const SIZE client = client_size_at(new_dpi);
      *reinterpret_cast<SIZE*>(lparam) = outer_size(client.cx, client.cy, new_dpi);
      // TRUE makes Windows use the size just written for the rectangle it suggests in
      // WM_DPICHANGED.
      return TRUE;
    }
    case WM_ENTERSIZEMOVE: {
      RECT client{};
      GetClientRect(hwnd, &client);
      // Remembered so that the end of the drag can tell a change of width from a mere move or a
      // change of height.
      width_at_size_move_ = client.right;
      break;
    }
    case WM_EXITSIZEMOVE: {
      RECT client{};
      GetClientRect(hwnd, &client);
      // -1 means that no drag was begun. Comparing at the end gives one notice for the whole drag
      // instead of one for each WM_SIZE, and a width dragged away and back gives none.
      if (width_at_size_move_ >= 0 && client.right != width_at_size_move_)
        PostMessageW(hwnd, WM_QV_WIDTH_CHANGED, 0, 0);
      width_at_size_move_ = -1;
      break;
    }
    case WM_QV_WIDTH_CHANGED:
      width_changed_by_user.call();
      return 0;
    // Windows uses the low four bits of wparam for itself, so they are masked off before the
    // command is compared.
    case WM_SYSCOMMAND:
      // No double-click, menu or key maximizes a window made without a Maximize button.
      if ((wparam & 0xFFF0) == SC_MAXIMIZE && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        return 0;
      break;
    case WM_DPICHANGED: {
      // The scale changes before the window does: SetWindowPos sends WM_SIZE, which divides by the
      // scale factor, and the old one would give a wrong logical size. A new DPI of 144 gives 1.5.
      if (!from_environment_) apply_scale(HIWORD(wparam) / 96.0f);
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      // Windows sends WM_MOUSELEAVE once for each request, so the flag is cleared when it comes
      // and the next move asks again.
      if (!tracking_leave_) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
        tracking_leave_ = TrackMouseEvent(&track) != 0;
      }
      window_.dispatch_pointer(pointer_at(PointerEvent::Kind::Move, lparam));
      return 0;
    }
    case WM_MOUSELEAVE:
      tracking_leave_ = false;
      window_.dispatch_pointer({PointerEvent::Kind::Leave});
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // Capture keeps the moves and the release coming to this window when the pointer leaves it
      // with the button down.
      SetCapture(hwnd);
      PointerEvent e = pointer_at(PointerEvent::Kind::Press, lparam);
      e.button = message == WM_LBUTTONDOWN   ? PointerButton::Left
                 : message == WM_RBUTTONDOWN ? PointerButton::Right
                                             : PointerButton::Middle;
      window_.dispatch_pointer(e);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      // Let go before the event is dispatched, so that the release handlers run without capture; a
      // capture that has passed to another window is not touched.
      if (GetCapture() == hwnd) ReleaseCapture();
      PointerEvent e = pointer_at(PointerEvent::Kind::Release, lparam);
      e.button = message == WM_LBUTTONUP   ? PointerButton::Left
                 : message == WM_RBUTTONUP ? PointerButton::Right
                                           : PointerButton::Middle;
      window_.dispatch_pointer(e);
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // Wheel messages carry screen coordinates, unlike the other mouse messages here, so the
      // point is moved into the client area before it is scaled.
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ScreenToClient(hwnd, &p);
      const float s = window_.scale_factor();
      PointerEvent e{PointerEvent::Kind::Wheel, p.x / s, p.y / s};
      // One notch is three lines of about 16 logical pixels.
      float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wparam)) / WHEEL_DELTA;
      // WHEEL_DELTA is 120: a full notch away from the user gives wheel_dy -48, and a finer
      // wheel's step of 60 gives -24. The vertical sign is turned round, the horizontal one is
      // kept.
      if (message == WM_MOUSEWHEEL)
        e.wheel_dy = -notches * 48;
      else
        e.wheel_dx = notches * 48;
      window_.dispatch_pointer(e);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Named keys end here. The others go on to DefWindowProcW, so that Alt+F4, for one, still
      // closes the window.
      std::string text = text_of_key(wparam);
      if (!text.empty()) {
        key(KeyEvent::Kind::Press, text);
        return 0;
      }
      break;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      std::string text = text_of_key(wparam);
      // The press of Space arrives as a character through WM_CHAR, so text_of_key does not name
      // it. Its release has no such message and gets its name here.
      if (wparam == VK_SPACE) text = key::Space;
      if (!text.empty()) {
        key(KeyEvent::Kind::Release, text);
        return 0;
      }
      break;
    }
    case WM_CHAR: {
      wchar_t c = static_cast<wchar_t>(wparam);
      if (c < 0x20 || c == 0x7F) return 0;  // control keys came with WM_KEYDOWN
      // A character above U+FFFF comes as two WM_CHAR messages: U+1F600 as D83D, then DE00. The
      // high half waits for the low one and both go out as one key text. A low half on its own is
      // dropped, and an ordinary character discards a waiting high half.
      if (c >= 0xD800 && c < 0xDC00) {
        high_surrogate_ = c;
        return 0;
      }
      std::wstring units;
      if (c >= 0xDC00 && c < 0xE000) {
        if (!high_surrogate_) return 0;
        units = {high_surrogate_, c};
      } else {
        units = {c};
      }
      high_surrogate_ = 0;
      key(KeyEvent::Kind::Press, from_wide(units));
      return 0;
    }
    case WM_ACTIVATE:
      // Only gives notice: the pop-up is not hidden here, that is up to whoever handles dismissed.
      if (popup_ && LOWORD(wparam) == WA_INACTIVE) dismissed.call();
      break;
    case WM_CLOSE:
      // The Window may refuse. If it agrees, DestroyWindow sends WM_DESTROY into this same
      // function before it returns.
      if (window_.request_close()) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: {
      // Cutting the link first leaves the messages still to come, such as WM_NCDESTROY, to the
      // default handling. hwnd_ is emptied before destroyed is called, so that methods called from
      // its handler find the window gone.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      (void)hwnd_.release();  // being destroyed already
      uia_.reset();
      destroyed.call();
      // The root's globals may hold this adapter: letting go of the root ends that cycle.
      window_.set_component(nullptr);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// ---- The native frame ----

namespace {

// Shared by the caption and the tooltip subclass. Windows tells subclasses apart by procedure and
// id together, so one number serves both on the same window.
constexpr UINT_PTR SUBCLASS_ID = 1;
constexpr DWORD CLOAK_ATTRIBUTE = DWMWA_CLOAK;
constexpr DWORD DARK_MODE_ATTRIBUTE = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

// Falls back to 96, the DPI of scale 1, so that callers can measure frames and divide without
// checking for 0.
UINT dpi_of(HWND hwnd) {
  const UINT dpi = hwnd ? dpi_for_window(hwnd) : 0;
  return dpi ? dpi : 96;
}

// The resize band: the sizing frame and the padded border at the window's DPI.
int frame_band(UINT dpi) {
  // With a frame of 4 pixels and a padded border of 4 the band is 8.
  return system_metrics_for_dpi(SM_CYFRAME, dpi) + system_metrics_for_dpi(SM_CXPADDEDBORDER, dpi);
}

// What the caption subclass knows of its window. use_own_caption allocates it, Windows carries the
// pointer as the subclass's data, and WM_NCDESTROY deletes it. A fixed_scale replaces the scale
// that would follow from the DPI.
struct CaptionRecord {
  std::optional<float> fixed_scale;
  std::function<void()> shown;
  CaptionMetrics caption;
  bool minimized = false;
};

// Goes through a timer of zero length, so that the callback runs after the message that showed the
// window has been handled.
void notify_shown(const CaptionRecord& record) {
  if (record.shown) Timer::single_shot(Duration{0}, record.shown);
}

LRESULT CALLBACK caption_subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                       DWORD_PTR data) {
  auto* record = reinterpret_cast<CaptionRecord*>(data);
  switch (message) {
    case WM_NCCALCSIZE: {
      // Without wparam, lparam points to a single rectangle and not to NCCALCSIZE_PARAMS, so the
      // default handles it.
      if (!wparam) break;
      auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam);
      // The default takes the borders and the caption off the rectangle. Putting the top back
      // gives the caption and top border to the client area and leaves the other borders. A
      // maximized window reaches past the work area by its frame, so its client area starts one
      // band lower: a top of -8 and a band of 8 give 0.
      const LONG top = params->rgrc[0].top;
      const LRESULT answer = default_subclass_proc(hwnd, message, wparam, lparam);
      params->rgrc[0].top = top + (IsZoomed(hwnd) ? frame_band(dpi_of(hwnd)) : 0);
      return answer;
    }
    case WM_NCHITTEST: {
      const LRESULT answer = default_subclass_proc(hwnd, message, wparam, lparam);
      // The side and bottom borders are still the default's to answer. The caption and the top
      // resize band now lie in the client area, so points there are decided by caption_hit_test.
      if (answer != HTCLIENT) return answer;
      // The casts to short keep the sign: on a monitor left of the primary one, 0xFF38 means x =
      // -200, not 65336.
      POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      ScreenToClient(hwnd, &point);
      RECT client{};
      GetClientRect(hwnd, &client);
      const UINT dpi = dpi_of(hwnd);
      // The caption is content and follows a fixed scale if there is one; the resize band belongs
      // to the frame and stays at the window's DPI.
      const float scale = record->fixed_scale.value_or(static_cast<float>(dpi) / 96.0f);
      return static_cast<LRESULT>(caption_hit_test(point.x, point.y, client.right, IsZoomed(hwnd) != 0,
                                                   frame_band(dpi), scale, record->caption));
    }
    case WM_SIZE:
      // A minimized window still counts as visible, so its return is recognised by the first
      // WM_SIZE after the minimized one and reported like a showing.
      if (wparam == SIZE_MINIMIZED) {
        record->minimized = true;
      } else if (record->minimized) {
        record->minimized = false;
        notify_shown(*record);
      }
      break;
    case WM_SHOWWINDOW:
      if (wparam) notify_shown(*record);
      break;
    // The last message of the window, and so the place where the record ends. Nothing may read it
    // afterwards; the call below uses only the message's own arguments.
    case WM_NCDESTROY:
      unsubclass_window(hwnd, &caption_subclass_proc, SUBCLASS_ID);
      delete record;
      break;
    default:
      break;
  }
  return default_subclass_proc(hwnd, message, wparam, lparam);
}

}  // namespace

UINT Win32WindowAdapter::dpi() const { return dpi_of(hwnd_.get()); }

// Takes physical pixels, where set_size takes logical ones. The Window is not told here: it learns
// its new size from the WM_SIZE that follows.
void Win32WindowAdapter::set_client_size(int width, int height) {
  if (!hwnd_) return;
  const SIZE outer = outer_size(width, height, dpi());
  SetWindowPos(hwnd_.get(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A cloaked window counts as shown for Windows but is not seen on the screen. A failure is ignored
// and leaves the window as it was.
void Win32WindowAdapter::set_cloaked(bool on) {
  if (!hwnd_) return;
  const BOOL value = on ? TRUE : FALSE;
  (void)set_window_attribute(hwnd_.get(), CLOAK_ATTRIBUTE, &value, sizeof value);
}

void Win32WindowAdapter::set_dark_title_bar(bool dark) {
  if (!hwnd_) return;
  const BOOL value = dark ? TRUE : FALSE;
  (void)set_window_attribute(hwnd_.get(), DARK_MODE_ATTRIBUTE, &value, sizeof value);
}

void Win32WindowAdapter::set_icons(int id) {
  if (!hwnd_) return;
  struct Size {
    int metric;
    WPARAM which;
  };
  // Each icon is loaded at the size Windows asks for, so that the small one is not the big one
  // scaled down. An icon missing from the resources leaves the present one in place.
  for (const Size size : {Size{SM_CXSMICON, ICON_SMALL}, Size{SM_CXICON, ICON_BIG}}) {
    const int side = GetSystemMetrics(size.metric);
    HANDLE icon =
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, side, side, LR_DEFAULTCOLOR);
    if (icon) SendMessageW(hwnd_.get(), WM_SETICON, size.which, reinterpret_cast<LPARAM>(icon));
  }
}

void Win32WindowAdapter::use_own_caption(const CaptionMetrics& caption, std::optional<float> fixed_scale,
                                         std::function<void()> shown) {
  if (!hwnd_) return;
  // Belongs to the subclass once subclass_window succeeds. If it fails, the record is freed here
  // and the window keeps the frame Windows draws.
  auto* record = new CaptionRecord{fixed_scale, std::move(shown), caption, false};
  if (!subclass_window(hwnd_.get(), &caption_subclass_proc, SUBCLASS_ID,
                       reinterpret_cast<DWORD_PTR>(record))) {
    delete record;
    return;
  }
  // Read while the old frame still stands. SWP_FRAMECHANGED then has Windows send WM_NCCALCSIZE,
  // which adds the caption to the client area: a height of 300 under a top of 31 becomes 331, and
  // set_client_size brings it back to 300. own_caption_ has to be set by then, so that outer_size
  // leaves the top out.
  RECT client{};
  GetClientRect(hwnd_.get(), &client);
  own_caption_ = true;
  SetWindowPos(hwnd_.get(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The caption and the top border became client area: the window loses their height, so that
  // its client area stays the size it was given.
  if (!IsZoomed(hwnd_.get()) && !IsIconic(hwnd_.get())) set_client_size(client.right, client.bottom);
}

// The common part of the fits below: gathers the window's outer rectangle, its client area and its
// monitor's work area, lets fit choose, and applies the outcome. A maximized or full-screen window
// is left alone, as is one for which fit gives nothing. The client rectangle starts at 0, so its
// right and bottom are its width and height.
template <class Fit>
void Win32WindowAdapter::fit_with(Fit fit) {
  HWND hwnd = hwnd_.get();
  if (!hwnd || IsZoomed(hwnd)) return;
  RECT outer{};
  if (!GetWindowRect(hwnd, &outer)) return;
  MONITORINFO monitor{sizeof monitor};
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  // Compared with the whole monitor and not the work area, since a full-screen window covers the
  // taskbar too.
  if (EqualRect(&outer, &monitor.rcMonitor)) return;  // full-screen
  RECT client{};
  GetClientRect(hwnd, &client);
  const PixelRect work{monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
  const std::optional<PixelRect> fitted =
      fit({outer.left, outer.top, outer.right, outer.bottom}, client, work);
  if (!fitted) return;
  SetWindowPos(hwnd, nullptr, fitted->left, fitted->top, static_cast<int>(fitted->width()),
               static_cast<int>(fitted->height()), SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32WindowAdapter::fit_height_in_monitor(float height) {
  // The rectangle of a minimized window is not the one it will be restored to, so there is nothing
  // to fit.
  if (IsIconic(hwnd_.get())) return;
  fit_with([&](const PixelRect& outer, const RECT& client, const PixelRect& work) {
    return fit_height_in_work_area(outer, client.bottom, work, window_.scale_factor(), height);
  });
}

bool Win32WindowAdapter::maximized() const { return hwnd_ && IsZoomed(hwnd_.get()); }
bool Win32WindowAdapter::minimized() const { return hwnd_ && IsIconic(hwnd_.get()); }

bool Win32WindowAdapter::in_front() const {
  HWND hwnd = hwnd_.get();
  return hwnd && GetForegroundWindow() == hwnd && IsWindowVisible(hwnd) && !IsIconic(hwnd);
}

// Windows may refuse to change the foreground window; in_front tells whether it did.
void Win32WindowAdapter::bring_to_front() {
  if (hwnd_) SetForegroundWindow(hwnd_.get());
}

void Win32WindowAdapter::fit_in_monitor(float width, float height) {
  fit_with([&](const PixelRect& outer, const RECT& client, const PixelRect& work) {
    return fit_in_work_area(outer, client.right, client.bottom, work, window_.scale_factor(), width, height);
  });
}

void Win32WindowAdapter::fit_run_in_monitor(float width, float height) {
  fit_with([&](const PixelRect& outer, const RECT& client, const PixelRect& work) {
    return fit_run_.fit(outer, client.right, client.bottom, work, window_.scale_factor(), width, height);
  });
}

// ---- Native tooltips ----

namespace native_tooltips {

namespace {

constexpr std::uint8_t NO_TOOLTIP_WINDOW = 2;

// One for each add_listener call, so a window can have several; show keeps the tooltip window in
// the first of them. The listener is shared so that run_listeners can hold on to it while the list
// changes.
struct Entry {
  std::shared_ptr<std::function<void()>> listener;
  HWND owner = nullptr;
  HWND tooltip = nullptr;
  std::uint8_t state = NO_TOOLTIP_WINDOW;  // else the dark flag it was themed with
  int max_width = 0;
};

// The tip that is up on this thread, at most one. rect is the hovered item's rectangle on the
// screen, not the tooltip's own.
struct Current {
  bool shown = false;
  RECT rect{};
  HWND tooltip = nullptr;
  HWND owner = nullptr;
};

// The list, the current tip and the hover timer are per thread, as windows are, and so need no
// lock. A call from another thread would find an empty list.
std::vector<Entry>& entries() {
  thread_local std::vector<Entry> list;
  return list;
}
Current& current() {
  thread_local Current tip;
  return tip;
}
Timer& hover_timer() {
  thread_local Timer timer;
  return timer;
}

// The control finds a tool by its window and id, so each message has to carry this same pair. The
// flags make it a tracking tip: it appears when told to, exactly at the position it is given.
TTTOOLINFOW tool_of(HWND owner) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool.hwnd = owner;
  tool.uId = 1;
  return tool;
}

void theme(HWND tooltip, bool dark, int max_width) {
  set_window_theme(tooltip, dark ? L"DarkMode_Explorer" : L"Explorer", nullptr);
  // A maximum width also makes the control break longer text into lines; without one it stays on a
  // single line.
  SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, max_width);
}

// True when the pointer has left the item or the owner is no longer in front and visible; a
// pointer that cannot be read counts as gone. PtInRect leaves out the right and bottom edges: in
// an item from 100 to 200, x = 199 is inside and 200 is not.
bool should_close() {
  const Current& tip = current();
  if (!tip.shown) return false;
  POINT cursor{};
  if (!GetCursorPos(&cursor) || !PtInRect(&tip.rect, cursor)) return true;
  return !(GetForegroundWindow() == tip.owner && IsWindowVisible(tip.owner) && !IsIconic(tip.owner));
}

// Runs from the hover timer. The tip is taken down before the owner's listeners are called, so
// they find none shown.
void check_hover() {
  if (!should_close()) return;
  if (std::optional<HWND> owner = hide()) run_listeners(true, *owner);
}

LRESULT CALLBACK listener_subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                        DWORD_PTR) {
  // A disabled owner, as under a modal dialog, or an opening menu ends the tip. The listeners wait
  // for a timer so that they do not run inside this message; if the window is gone by then, no
  // entry matches and nothing runs.
  if ((message == WM_ENABLE && !wparam) || message == WM_ENTERMENULOOP) {
    hide();
    Timer::single_shot(Duration{0}, [hwnd] { run_listeners(true, hwnd); });
  } else if (message == WM_NCDESTROY) {
    // Entries go with their window, since Windows may give the same handle to a later one. The
    // tooltip window needs no call of its own: it is owned by this window and destroyed with it.
    std::erase_if(entries(), [hwnd](const Entry& e) { return e.owner == hwnd; });
    if (current().owner == hwnd) current() = {};
    unsubclass_window(hwnd, &listener_subclass_proc, SUBCLASS_ID);
  }
  return default_subclass_proc(hwnd, message, wparam, lparam);
}

}  // namespace

void add_listener(HWND window, std::function<void()> listener) {
  entries().push_back({std::make_shared<std::function<void()>>(std::move(listener)), window});
  // For a window that has this subclass already, the call only renews its data, so several
  // listeners share one subclass.
  subclass_window(window, &listener_subclass_proc, SUBCLASS_ID, 0);
}

// Gathers the listeners before calling them: one of them may add or remove entries, which would
// break a loop over the list itself. When only_this_window is false, window is ignored and the
// listeners of the whole thread run.
void run_listeners(bool only_this_window, HWND window) {
  std::vector<std::shared_ptr<std::function<void()>>> copied;
  for (const Entry& e : entries())
    if (!only_this_window || e.owner == window) copied.push_back(e.listener);
  for (const auto& listener : copied)
    if (*listener) (*listener)();
}

// Shows text for the item at x, y, width and height, in logical pixels of the window's client
// area. A window without an entry from add_listener gets no tooltip. A repeated call for the same
// item updates text and place without taking the tip down first.
void show(HWND window, const std::string& text, float x, float y, float width, float height, float scale,
          bool dark) {
  if (!window) return;
  const int max_width = round_to_i32(400 * scale);
  auto found = std::find_if(entries().begin(), entries().end(),
                            [window](const Entry& e) { return e.owner == window; });
  if (found == entries().end()) return;
  Entry& entry = *found;
  // The tooltip window is made at the first need and then kept. Later calls theme it again only
  // when the dark flag or the width limit changed, as from 400 to 600 pixels when the scale goes
  // from 1 to 1.5.
  if (entry.state == NO_TOOLTIP_WINDOW) {
    // comctl32 registers the tooltip class here, so this has to come before CreateWindowExW.
    INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
    init_common_controls(&init);
    HWND tooltip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, window, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    if (!tooltip) return;
    TTTOOLINFOW tool = tool_of(window);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    entry.tooltip = tooltip;
    entry.state = dark ? 1 : 0;
    entry.max_width = max_width;
    theme(tooltip, dark, max_width);
  } else if (entry.state != (dark ? 1 : 0) || entry.max_width != max_width) {
    entry.state = dark ? 1 : 0;
    entry.max_width = max_width;
    theme(entry.tooltip, dark, max_width);
  }
  HWND tooltip = entry.tooltip;

  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  RECT rect{};
  rect.left = origin.x + round_to_i32(x * scale);
  rect.top = origin.y + round_to_i32(y * scale);
  rect.right = rect.left + round_to_i32(width * scale);
  rect.bottom = rect.top + round_to_i32(height * scale);

  const Current& now = current();
  // The same item at the same place rounds to the same pixels, so comparing rectangles is enough
  // to recognise it.
  const bool same = now.shown && now.owner == window && EqualRect(&now.rect, &rect);
  if (!same) {
    // Another item: the old tip goes first. If the window is not in front, no new one appears, and
    // its listeners are run to let them know that none is up.
    hide();
    if (GetForegroundWindow() != window || !IsWindowVisible(window) || IsIconic(window)) {
      run_listeners(true, window);
      return;
    }
  }

  std::wstring wide = to_wide(text);
  TTTOOLINFOW tool = tool_of(window);
  tool.lpszText = wide.data();
  // The text is set before the size is asked for, as the bubble's size depends on it and the
  // position depends on the size.
  SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  TTTOOLINFOW asked = tool_of(window);
  const LRESULT bubble = SendMessageW(tooltip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&asked));

  // Serves when the monitor cannot be read: so wide that it does not confine the tip, while right
  // minus left is 2,147,483,647 and still fits a signed 32-bit number.
  PixelRect work{-1'073'741'824, -1'073'741'824, 1'073'741'823, 1'073'741'823};
  MONITORINFO monitor{sizeof monitor};
  if (GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &monitor))
    work = {monitor.rcWork.left, monitor.rcWork.top, monitor.rcWork.right, monitor.rcWork.bottom};
  const PixelPoint at = place_tooltip({rect.left, rect.top, rect.right, rect.bottom}, LOWORD(bubble),
                                      HIWORD(bubble), work, round_to_i32(6 * scale));
  // The position travels as two signed 16-bit halves: an x of -200, on a monitor to the left, goes
  // as 0xFF38.
  SendMessageW(tooltip, TTM_TRACKPOSITION, 0,
               MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(at.x)),
                          static_cast<WORD>(static_cast<std::int16_t>(at.y))));
  SendMessageW(tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
  current() = {true, rect, tooltip, window};
  // For the same item the timer is already running, and starting it again at each update would
  // keep pushing the next check back.
  if (!same) hover_timer().start(Timer::Mode::Repeated, Duration{100}, &check_hover);
}

// Takes the tip down and gives its owner, so that the caller can run that window's listeners;
// without a tip it gives nothing.
std::optional<HWND> hide() {
  hover_timer().stop();
  // The state is cleared before any message is sent, so a nested call finds nothing shown.
  const Current was = std::exchange(current(), Current{});
  if (!was.shown) return std::nullopt;
  TTTOOLINFOW tool = tool_of(was.owner);
  // The tooltip window may have been destroyed together with its owner.
  if (IsWindow(was.tooltip))
    SendMessageW(was.tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
  return was.owner;
}

}  // namespace native_tooltips

}  // namespace qv::toolkit

#endif
