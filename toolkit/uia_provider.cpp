#ifdef _WIN32

#include "toolkit/uia_provider.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <type_traits>

#include "common/system_library.h"
#include "common/utf.h"

namespace qv::toolkit {

namespace uia {

const CoreApi* core_api() {
  static const CoreApi api = [] {
    CoreApi a;
    auto get = [](auto& slot, const char* name) {
      const Result<void*> found = system_procedure(L"uiautomationcore.dll", name);
      slot = found ? reinterpret_cast<std::remove_reference_t<decltype(slot)>>(*found) : nullptr;
    };
    get(a.return_raw_element_provider, "UiaReturnRawElementProvider");
    get(a.host_provider_from_hwnd, "UiaHostProviderFromHwnd");
    get(a.raise_automation_event, "UiaRaiseAutomationEvent");
    get(a.raise_property_changed_event, "UiaRaiseAutomationPropertyChangedEvent");
    get(a.raise_structure_changed_event, "UiaRaiseStructureChangedEvent");
    get(a.clients_are_listening, "UiaClientsAreListening");
    get(a.disconnect_provider, "UiaDisconnectProvider");
    return a;
  }();
  return api.return_raw_element_provider ? &api : nullptr;
}

}  // namespace uia

namespace {

constexpr UINT WM_QV_UIA_CALL = WM_APP + 0x52;
constexpr UINT CALL_TIMEOUT_MS = 10000;

}  // namespace

// What every provider of one window shares. `host` is read and used on the window's thread
// only; it is null once the window is gone.
struct UiaShared {
  HWND hwnd = nullptr;
  DWORD thread = 0;
  std::atomic<UiaHost*> host{nullptr};
};

namespace {

// A call carried to the window's thread. A caller that gave up marks it abandoned under the
// lock, so a late delivery never runs a body whose captures are gone.
struct CallTask {
  std::mutex lock;
  bool abandoned = false;
  UiaShared* target = nullptr;
  std::function<HRESULT(UiaHost&)> body;
  HRESULT result = static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
};

HRESULT on_window_thread(const std::shared_ptr<UiaShared>& shared, std::function<HRESULT(UiaHost&)> body) {
  if (GetCurrentThreadId() == shared->thread) {
    UiaHost* host = shared->host.load();
    return host ? body(*host) : static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
  }
  if (!shared->host.load()) return static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
  auto task = std::make_shared<CallTask>();
  task->target = shared.get();
  task->body = std::move(body);
  auto* carried = new std::shared_ptr<CallTask>(task);
  DWORD_PTR delivered = 0;
  // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): UiaHost::handle deletes what the message carries
  LRESULT sent = SendMessageTimeoutW(shared->hwnd, WM_QV_UIA_CALL, 0, reinterpret_cast<LPARAM>(carried),
                                     SMTO_NORMAL, CALL_TIMEOUT_MS, &delivered);
  std::lock_guard guard(task->lock);
  if (!sent || delivered != 1) {
    task->abandoned = true;
    // When the message never arrived the carried reference is lost; a few bytes, only when
    // the window died or hung under a call.
    return shared->host.load() ? static_cast<HRESULT>(UIA_E_TIMEOUT)
                               : static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
  }
  return task->result;
}

int control_type_of(const AccessibleNode& node) {
  switch (node.role) {
    case AccessibleRole::Button:
      return uia::ButtonControlType;
    case AccessibleRole::Checkbox:
      return uia::CheckBoxControlType;
    case AccessibleRole::Combobox:
      return uia::ComboBoxControlType;
    case AccessibleRole::Image:
      return uia::ImageControlType;
    case AccessibleRole::Text:
      return uia::TextControlType;
    case AccessibleRole::ListItem:
      return uia::ListItemControlType;
    case AccessibleRole::None:
      break;
  }
  return uia::GroupControlType;
}

bool has_invoke(const AccessibleNode& n) {
  return n.role == AccessibleRole::Button && !n.checked && n.supports(AccessibilityAction::Default);
}
bool has_toggle(const AccessibleNode& n) {
  return (n.role == AccessibleRole::Checkbox || n.role == AccessibleRole::Button) && n.checked &&
         n.supports(AccessibilityAction::Default);
}
bool has_expand_collapse(const AccessibleNode& n) {
  return n.role == AccessibleRole::Combobox && n.supports(AccessibilityAction::Expand);
}
bool has_value(const AccessibleNode& n) { return n.role == AccessibleRole::Combobox; }
bool has_selection_item(const AccessibleNode& n) { return n.role == AccessibleRole::ListItem; }

// A node's name: its label; a control without one (a chooser's segment) takes its text's.
std::string name_of(const AccessibilitySnapshot& s, int index) {
  const AccessibleNode& n = s.nodes[static_cast<std::size_t>(index)];
  if (n.label) return *n.label;
  if (n.role == AccessibleRole::None) return {};
  for (int child : s.children_of(index)) {
    const AccessibleNode& c = s.nodes[static_cast<std::size_t>(child)];
    if (c.role == AccessibleRole::Text && c.label) return *c.label;
  }
  return {};
}

VARIANT bstr_variant(const std::string& text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(to_wide(text).c_str());
  return v;
}
VARIANT bool_variant(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
VARIANT int_variant(int value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

std::vector<int> runtime_id_of(const AccessibleKey& key) {
  return {UiaAppendRuntimeId, static_cast<int>(key.component & 0xFFFFFFFFu),
          static_cast<int>(key.component >> 32), static_cast<int>(key.node)};
}

// The visible pop-up that this window owns (the open list of a combo box), if any.
HWND owned_popup(HWND owner) {
  struct Search {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  EnumThreadWindows(
      GetWindowThreadProcessId(owner, nullptr),
      [](HWND h, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (GetWindow(h, GW_OWNER) == s->owner && IsWindowVisible(h)) {
          s->found = h;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class Element final : public IRawElementProviderSimple,
                      public IRawElementProviderFragment,
                      public IRawElementProviderFragmentRoot,
                      public uia::IInvokeProvider,
                      public uia::IToggleProvider,
                      public uia::IExpandCollapseProvider,
                      public uia::IValueProvider,
                      public uia::ISelectionItemProvider {
 public:
  Element(std::shared_ptr<UiaShared> shared, std::optional<AccessibleKey> key)
      : shared_(std::move(shared)), key_(key) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IRawElementProviderSimple)))
      *out = static_cast<IRawElementProviderSimple*>(this);
    else if (IsEqualIID(riid, __uuidof(IRawElementProviderFragment)))
      *out = static_cast<IRawElementProviderFragment*>(this);
    else if (IsEqualIID(riid, __uuidof(IRawElementProviderFragmentRoot)) && !key_)
      *out = static_cast<IRawElementProviderFragmentRoot*>(this);
    else if (IsEqualIID(riid, uia::IID_IInvokeProvider) && key_)
      *out = static_cast<uia::IInvokeProvider*>(this);
    else if (IsEqualIID(riid, uia::IID_IToggleProvider) && key_)
      *out = static_cast<uia::IToggleProvider*>(this);
    else if (IsEqualIID(riid, uia::IID_IExpandCollapseProvider) && key_)
      *out = static_cast<uia::IExpandCollapseProvider*>(this);
    else if (IsEqualIID(riid, uia::IID_IValueProvider) && key_)
      *out = static_cast<uia::IValueProvider*>(this);
    else if (IsEqualIID(riid, uia::IID_ISelectionItemProvider) && key_)
      *out = static_cast<uia::ISelectionItemProvider*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IRawElementProviderSimple
  HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* out) override {
    if (!out) return E_POINTER;
    *out = ProviderOptions_ServerSideProvider;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!key_) return on_window_thread(shared_, [](UiaHost&) { return S_OK; });
    return with_node([&](UiaHost&, const AccessibilitySnapshot&, int, const AccessibleNode& n) {
      bool supported = (pattern == UIA_InvokePatternId && has_invoke(n)) ||
                       (pattern == UIA_TogglePatternId && has_toggle(n)) ||
                       (pattern == UIA_ExpandCollapsePatternId && has_expand_collapse(n)) ||
                       (pattern == UIA_ValuePatternId && has_value(n)) ||
                       (pattern == UIA_SelectionItemPatternId && has_selection_item(n));
      if (supported) {
        *out = static_cast<IRawElementProviderSimple*>(this);
        AddRef();
      }
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID id, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    if (!key_) {
      return on_window_thread(shared_, [&](UiaHost& host) {
        if (id == UIA_ControlTypePropertyId)
          *out =
              int_variant(GetWindow(host.hwnd(), GW_OWNER) ? uia::ListControlType : uia::WindowControlType);
        else if (id == UIA_ProviderDescriptionPropertyId)
          *out = bstr_variant("Quolix toolkit");
        return S_OK;
      });
    }
    return with_node([&](UiaHost&, const AccessibilitySnapshot& s, int index, const AccessibleNode& n) {
      switch (id) {
        case UIA_ControlTypePropertyId:
          *out = int_variant(control_type_of(n));
          break;
        case UIA_NamePropertyId:
          *out = bstr_variant(name_of(s, index));
          break;
        case UIA_IsEnabledPropertyId:
          *out = bool_variant(n.is_enabled());
          break;
        case UIA_IsKeyboardFocusablePropertyId:
          *out = bool_variant(n.focusable);
          break;
        case UIA_HasKeyboardFocusPropertyId:
          *out = bool_variant(n.focused);
          break;
        case UIA_IsOffscreenPropertyId:
          *out = bool_variant(n.offscreen);
          break;
        case UIA_IsControlElementPropertyId:
        case UIA_IsContentElementPropertyId:
          *out = bool_variant(n.role != AccessibleRole::None);
          break;
        case UIA_IsInvokePatternAvailablePropertyId:
          *out = bool_variant(has_invoke(n));
          break;
        case UIA_IsTogglePatternAvailablePropertyId:
          *out = bool_variant(has_toggle(n));
          break;
        case UIA_ToggleToggleStatePropertyId:
          if (has_toggle(n)) *out = int_variant(n.is_checked() ? uia::ToggleState_On : uia::ToggleState_Off);
          break;
        case UIA_ValueValuePropertyId:
          if (has_value(n)) *out = bstr_variant(n.value.value_or(""));
          break;
        case UIA_ProviderDescriptionPropertyId:
          *out = bstr_variant("Quolix toolkit");
          break;
        default:
          break;
      }
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (key_) return S_OK;
    const uia::CoreApi* api = uia::core_api();
    if (!api || !api->host_provider_from_hwnd) return S_OK;
    return api->host_provider_from_hwnd(shared_->hwnd, out);
  }

  // IRawElementProviderFragment
  HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction,
                                     IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return on_window_thread(shared_, [&](UiaHost& host) -> HRESULT {
      AccessibilitySnapshot s = host.snapshot();
      int self = -1;
      if (key_) {
        self = s.index_of(*key_);
        if (self < 0) return static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
      }
      int target = -2;  // -1: the root
      switch (direction) {
        case NavigateDirection_Parent:
          if (key_) target = s.nodes[static_cast<std::size_t>(self)].parent;
          break;
        case NavigateDirection_FirstChild:
        case NavigateDirection_LastChild: {
          std::vector<int> children = s.children_of(self);
          if (!children.empty())
            target = direction == NavigateDirection_FirstChild ? children.front() : children.back();
          break;
        }
        case NavigateDirection_NextSibling:
        case NavigateDirection_PreviousSibling: {
          if (!key_) break;
          std::vector<int> siblings = s.children_of(s.nodes[static_cast<std::size_t>(self)].parent);
          for (std::size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i] != self) continue;
            if (direction == NavigateDirection_NextSibling && i + 1 < siblings.size())
              target = siblings[i + 1];
            if (direction == NavigateDirection_PreviousSibling && i > 0) target = siblings[i - 1];
          }
          break;
        }
      }
      if (target == -2) return S_OK;
      *out =
          fragment(target < 0 ? std::nullopt : std::optional(s.nodes[static_cast<std::size_t>(target)].key));
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!key_) return S_OK;  // the window's host provider gives the root's
    return with_node([&](UiaHost&, const AccessibilitySnapshot&, int, const AccessibleNode&) -> HRESULT {
      std::vector<int> id = runtime_id_of(*key_);
      SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(id.size()));
      if (!array) return E_OUTOFMEMORY;
      for (LONG i = 0; i < static_cast<LONG>(id.size()); ++i) SafeArrayPutElement(array, &i, &id[i]);
      *out = array;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
    if (!out) return E_POINTER;
    *out = {};
    if (!key_) return S_OK;  // the window's host provider gives the root's
    return with_node([&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) {
      POINT origin{0, 0};
      ClientToScreen(host.hwnd(), &origin);
      const double scale = host.window().scale_factor();
      *out = {origin.x + n.bounds.x * scale, origin.y + n.bounds.y * scale, n.bounds.width * scale,
              n.bounds.height * scale};
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFocus() override {
    if (!key_) return on_window_thread(shared_, [](UiaHost&) { return S_OK; });
    return with_node(
        [&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
          if (!n.is_enabled()) return static_cast<HRESULT>(UIA_E_ELEMENTNOTENABLED);
          return focus_accessible_node(host.window(), n.key) ? S_OK
                                                             : static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
        });
  }
  HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
    if (!out) return E_POINTER;
    *out = new Element(shared_, std::nullopt);
    return S_OK;
  }

  // IRawElementProviderFragmentRoot
  HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y,
                                                     IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return on_window_thread(shared_, [&](UiaHost& host) {
      POINT origin{0, 0};
      ClientToScreen(host.hwnd(), &origin);
      const double scale = host.window().scale_factor();
      AccessibilitySnapshot s = host.snapshot();
      int at =
          s.node_at(static_cast<float>((x - origin.x) / scale), static_cast<float>((y - origin.y) / scale));
      if (at >= 0) *out = fragment(s.nodes[static_cast<std::size_t>(at)].key);
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return on_window_thread(shared_, [&](UiaHost& host) {
      AccessibilitySnapshot s = host.snapshot();
      int focused = s.focused();
      if (focused >= 0) *out = fragment(s.nodes[static_cast<std::size_t>(focused)].key);
      return S_OK;
    });
  }

  // IInvokeProvider
  HRESULT STDMETHODCALLTYPE Invoke() override {
    return with_node(
        [&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
          if (!has_invoke(n)) return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
          if (!n.is_enabled()) return static_cast<HRESULT>(UIA_E_ELEMENTNOTENABLED);
          // Clients hear of the invocation before the action changes the tree.
          const uia::CoreApi* api = host.api();
          if (api && api->raise_automation_event && api->listening())
            api->raise_automation_event(static_cast<IRawElementProviderSimple*>(this), uia::InvokedEvent);
          run_accessibility_action(host.window(), n.key, AccessibilityAction::Default);
          return S_OK;
        });
  }

  // IToggleProvider
  HRESULT STDMETHODCALLTYPE Toggle() override {
    return with_node(
        [&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
          if (!has_toggle(n)) return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
          if (!n.is_enabled()) return static_cast<HRESULT>(UIA_E_ELEMENTNOTENABLED);
          run_accessibility_action(host.window(), n.key, AccessibilityAction::Default);
          return S_OK;
        });
  }
  HRESULT STDMETHODCALLTYPE get_ToggleState(uia::ToggleState* out) override {
    if (!out) return E_POINTER;
    return with_node([&](UiaHost&, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
      if (!has_toggle(n)) return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
      *out = n.is_checked() ? uia::ToggleState_On : uia::ToggleState_Off;
      return S_OK;
    });
  }

  // IExpandCollapseProvider
  HRESULT STDMETHODCALLTYPE Expand() override {
    return with_node(
        [&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
          if (!has_expand_collapse(n)) return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
          if (!n.is_enabled()) return static_cast<HRESULT>(UIA_E_ELEMENTNOTENABLED);
          if (!owned_popup(host.hwnd()))
            run_accessibility_action(host.window(), n.key, AccessibilityAction::Expand);
          return S_OK;
        });
  }
  HRESULT STDMETHODCALLTYPE Collapse() override {
    return with_node(
        [&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
          if (!has_expand_collapse(n)) return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
          // The open list closes as it does when asked to close.
          if (HWND popup = owned_popup(host.hwnd())) PostMessageW(popup, WM_CLOSE, 0, 0);
          return S_OK;
        });
  }
  HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(uia::ExpandCollapseState* out) override {
    if (!out) return E_POINTER;
    return with_node(
        [&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
          if (!has_expand_collapse(n)) return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
          *out = owned_popup(host.hwnd()) ? uia::ExpandCollapseState_Expanded
                                          : uia::ExpandCollapseState_Collapsed;
          return S_OK;
        });
  }

  // IValueProvider: the combo box's value is chosen from its list, not typed.
  HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR) override {
    return static_cast<HRESULT>(UIA_E_ELEMENTNOTENABLED);
  }
  HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return with_node([&](UiaHost&, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
      if (!has_value(n)) return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
      *out = SysAllocString(to_wide(n.value.value_or("")).c_str());
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
    if (!out) return E_POINTER;
    *out = TRUE;
    return with_node([](UiaHost&, const AccessibilitySnapshot&, int, const AccessibleNode&) { return S_OK; });
  }

  // ISelectionItemProvider: a list entry is chosen by its default action.
  HRESULT STDMETHODCALLTYPE Select() override {
    return with_node(
        [&](UiaHost& host, const AccessibilitySnapshot&, int, const AccessibleNode& n) -> HRESULT {
          if (!has_selection_item(n) || !n.supports(AccessibilityAction::Default))
            return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);
          run_accessibility_action(host.window(), n.key, AccessibilityAction::Default);
          return S_OK;
        });
  }
  HRESULT STDMETHODCALLTYPE AddToSelection() override { return Select(); }
  HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
    return static_cast<HRESULT>(UIA_E_INVALIDOPERATION);  // one entry is always chosen
  }
  HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) override {
    if (!out) return E_POINTER;
    *out = FALSE;
    return with_node([&](UiaHost&, const AccessibilitySnapshot&, int, const AccessibleNode& n) {
      *out = n.is_checked() ? TRUE : FALSE;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override {
    if (!out) return E_POINTER;
    *out = static_cast<IRawElementProviderSimple*>(new Element(shared_, std::nullopt));
    return S_OK;
  }

  const std::optional<AccessibleKey>& key() const { return key_; }

 private:
  ~Element() = default;

  // Runs `body` on the window's thread with this element's node in a fresh snapshot.
  template <class Body>
  HRESULT with_node(Body body) {
    return on_window_thread(shared_, [&](UiaHost& host) -> HRESULT {
      AccessibilitySnapshot s = host.snapshot();
      int index = s.index_of(*key_);
      if (index < 0) return static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE);
      return body(host, s, index, s.nodes[static_cast<std::size_t>(index)]);
    });
  }
  IRawElementProviderFragment* fragment(std::optional<AccessibleKey> key) {
    return static_cast<IRawElementProviderFragment*>(new Element(shared_, key));
  }

  std::atomic<ULONG> refs_{1};
  std::shared_ptr<UiaShared> shared_;
  std::optional<AccessibleKey> key_;
};

}  // namespace

UiaHost::UiaHost(HWND hwnd, Window& window)
    : hwnd_(hwnd), window_(window), shared_(std::make_shared<UiaShared>()) {
  shared_->hwnd = hwnd;
  shared_->thread = GetWindowThreadProcessId(hwnd, nullptr);
  shared_->host.store(this);
  api_ = uia::core_api();
}

UiaHost::~UiaHost() {
  shared_->host.store(nullptr);
  watch_.reset();
  const uia::CoreApi* api = served_ ? uia::core_api() : nullptr;
  if (api) {
    // Clients let go of the window's elements; later calls on them answer "not available".
    api->return_raw_element_provider(hwnd_, 0, 0, nullptr);
    if (api->disconnect_provider) {
      // No exception may leave the window procedure: without memory there is nothing to disconnect.
      if (IRawElementProviderSimple* root = new (std::nothrow) Element(shared_, std::nullopt)) {
        api->disconnect_provider(root);
        root->Release();
      }
    }
  }
}

IRawElementProviderSimple* UiaHost::root_provider() {
  start_watching();
  return new Element(shared_, std::nullopt);
}

AccessibilitySnapshot UiaHost::snapshot() {
  EvaluationScope untracked(nullptr);
  return accessibility_snapshot(window_);
}

void UiaHost::start_watching() {
  if (watch_) return;
  watch_ = std::make_unique<AccessibilityWatch>(
      window_, [this](const AccessibilitySnapshot& now, const std::vector<AccessibilityChange>& changes) {
        raise(now, changes);
      });
}

void UiaHost::raise(const AccessibilitySnapshot& now, const std::vector<AccessibilityChange>& changes) {
  const uia::CoreApi* api = api_;
  if (!api || !api->listening()) return;
  using Kind = AccessibilityChange::Kind;
  for (const AccessibilityChange& change : changes) {
    const AccessibleNode* node =
        change.kind == Kind::Structure && change.key == AccessibleKey{} ? nullptr : now.find(change.key);
    Element* element = new Element(shared_, node ? std::optional(node->key) : std::nullopt);
    auto* simple = static_cast<IRawElementProviderSimple*>(element);
    auto text = [](const std::optional<std::string>& t) { return bstr_variant(t.value_or("")); };
    auto property = [&](PROPERTYID id, VARIANT before, VARIANT after) {
      if (api->raise_property_changed_event) api->raise_property_changed_event(simple, id, before, after);
      VariantClear(&before);
      VariantClear(&after);
    };
    switch (change.kind) {
      case Kind::Structure:
        if (api->raise_structure_changed_event) {
          std::vector<int> id = node ? runtime_id_of(node->key) : std::vector<int>{};
          api->raise_structure_changed_event(simple, uia::StructureChangeType_ChildrenInvalidated, id.data(),
                                             static_cast<int>(id.size()));
        }
        break;
      case Kind::Label:
        property(UIA_NamePropertyId, text(change.before), text(change.after));
        break;
      case Kind::Value:
        property(UIA_ValueValuePropertyId, text(change.before), text(change.after));
        break;
      case Kind::Checked: {
        const bool was = change.before == "true", is = change.after == "true";
        if (node && has_selection_item(*node))
          property(UIA_SelectionItemIsSelectedPropertyId, bool_variant(was), bool_variant(is));
        else
          property(UIA_ToggleToggleStatePropertyId,
                   int_variant(was ? uia::ToggleState_On : uia::ToggleState_Off),
                   int_variant(is ? uia::ToggleState_On : uia::ToggleState_Off));
        break;
      }
      case Kind::Enabled:
        property(UIA_IsEnabledPropertyId, bool_variant(change.before != "false"),
                 bool_variant(change.after != "false"));
        break;
      case Kind::Focus:
        if (api->raise_automation_event) api->raise_automation_event(simple, uia::FocusChangedEvent);
        break;
    }
    element->Release();
  }
}

std::optional<LRESULT> UiaHost::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_QV_UIA_CALL) {
    std::unique_ptr<std::shared_ptr<CallTask>> carried(reinterpret_cast<std::shared_ptr<CallTask>*>(lparam));
    CallTask& task = **carried;
    if (task.target != shared_.get()) return 0;
    std::lock_guard guard(task.lock);
    if (!task.abandoned) task.result = task.body(*this);
    return 1;
  }
  if (message == WM_GETOBJECT && static_cast<long>(lparam) == static_cast<long>(UiaRootObjectId)) {
    const uia::CoreApi* api = uia::core_api();
    if (!api) return std::nullopt;
    served_ = true;
    IRawElementProviderSimple* root = root_provider();
    LRESULT answer = api->return_raw_element_provider(hwnd_, wparam, lparam, root);
    root->Release();
    return answer;
  }
  return std::nullopt;
}

}  // namespace qv::toolkit

#endif
