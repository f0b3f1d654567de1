#pragma once
// A small UI Automation client over the core library's node functions (the flat client API of
// uiautomationcore.dll, which Wine implements more of than the IUIAutomation objects): it walks
// a window's elements and prints each one's control type, name and patterns, and it invokes
// and toggles elements by name.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf.h"
#include "system/registry.h"
#include "toolkit/uia_interfaces.h"

namespace qv::uia_client {

DECLARE_HANDLE(HUIANODE);
DECLARE_HANDLE(HUIAPATTERNOBJECT);

struct UiaCondition {
  int type;  // 0: true
};
struct UiaCacheRequest {
  UiaCondition* view_condition;
  int scope;  // 1: the element
  PROPERTYID* properties;
  int property_count;
  PATTERNID* patterns;
  int pattern_count;
  int element_mode;  // 1: full
};

struct Api {
  HRESULT(WINAPI* node_from_handle)(HWND, HUIANODE*) = nullptr;
  HRESULT(WINAPI* get_property_value)(HUIANODE, PROPERTYID, VARIANT*) = nullptr;
  HRESULT(WINAPI* navigate)(HUIANODE, int, UiaCondition*, UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
  HRESULT(WINAPI* node_from_variant)(VARIANT*, HUIANODE*) = nullptr;
  BOOL(WINAPI* node_release)(HUIANODE) = nullptr;
  HRESULT(WINAPI* get_pattern_provider)(HUIANODE, PATTERNID, HUIAPATTERNOBJECT*) = nullptr;
  BOOL(WINAPI* pattern_release)(HUIAPATTERNOBJECT) = nullptr;
  HRESULT(WINAPI* invoke)(HUIAPATTERNOBJECT) = nullptr;
  HRESULT(WINAPI* toggle)(HUIAPATTERNOBJECT) = nullptr;

  static const Api& get() {
    static const Api api = [] {
      Api a;
      HMODULE m = LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
      if (!m) return a;
      auto load = [m](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
            reinterpret_cast<void*>(GetProcAddress(m, name)));
      };
      load(a.node_from_handle, "UiaNodeFromHandle");
      load(a.get_property_value, "UiaGetPropertyValue");
      load(a.navigate, "UiaNavigate");
      load(a.node_from_variant, "UiaHUiaNodeFromVariant");
      load(a.node_release, "UiaNodeRelease");
      load(a.get_pattern_provider, "UiaGetPatternProvider");
      load(a.pattern_release, "UiaPatternRelease");
      load(a.invoke, "InvokePattern_Invoke");
      load(a.toggle, "TogglePattern_Toggle");
      return a;
    }();
    return api;
  }
};

inline std::string hex(HRESULT hr) {
  char buffer[16];
  wsprintfA(buffer, "0x%08lX", static_cast<unsigned long>(hr));
  return buffer;
}

inline std::string control_type_name(int id) {
  switch (id) {
    case toolkit::uia::ButtonControlType:
      return "button";
    case toolkit::uia::CheckBoxControlType:
      return "checkbox";
    case toolkit::uia::ComboBoxControlType:
      return "combobox";
    case toolkit::uia::ImageControlType:
      return "image";
    case toolkit::uia::ListItemControlType:
      return "listitem";
    case toolkit::uia::ListControlType:
      return "list";
    case toolkit::uia::TextControlType:
      return "text";
    case toolkit::uia::GroupControlType:
      return "group";
    case toolkit::uia::WindowControlType:
      return "window";
    default:
      return "type " + std::to_string(id);
  }
}

// Wine 8's RPC server, when the last stub of an interface goes, waits for the calls on that
// interface to end, and can miss the end of one that has just sent its answer: it then waits
// for ever, and the client's release with it. Its UI Automation client takes a provider of the
// other process and drops it again around nearly every navigation, so under load a walk of a
// window in another process can hang so. Holding one node and its provider of that window
// keeps both counts above zero; they are never released (the last release would race the last
// call) and go with either process. Windows has no such interfaces: there nothing is held.
inline std::optional<IID> interface_named(std::string_view name) {
  const std::string interfaces = "Software\\Classes\\Interface";
  const auto list = open_registry_key(RegistryRoot::LocalMachine, interfaces, KEY_READ);
  if (!list) return std::nullopt;
  for (const std::string& key : enum_registry_subkeys(list->get())) {
    const auto entry = open_registry_key(RegistryRoot::LocalMachine, interfaces + "\\" + key, KEY_READ);
    IID iid;
    if (entry && read_registry_string(entry->get(), "") == name &&
        SUCCEEDED(IIDFromString(to_wide(key).c_str(), &iid)))
      return iid;
  }
  return std::nullopt;
}

// S_FALSE where there is nothing to hold (Windows).
inline HRESULT hold_wine_provider_stubs(HWND hwnd) {
  static const std::optional<IID> node_iid = interface_named("IWineUiaNode");
  if (!node_iid) return S_FALSE;
  using FromLresult = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);
  // Loaded for the life of the program, as the core library is.
  static const auto from_lresult = [] {
    HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return oleacc ? reinterpret_cast<FromLresult>(
                        reinterpret_cast<void*>(GetProcAddress(oleacc, "ObjectFromLresult")))
                  : nullptr;
  }();
  if (!from_lresult) return E_NOTIMPL;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETOBJECT, 0, static_cast<LPARAM>(UiaRootObjectId), SMTO_ABORTIFHUNG,
                           10000, &result))
    return HRESULT_FROM_WIN32(GetLastError());
  if (!result) return E_NOINTERFACE;
  IUnknown* node = nullptr;
  HRESULT hr = from_lresult(static_cast<LRESULT>(result), *node_iid, 0, reinterpret_cast<void**>(&node));
  if (FAILED(hr)) return hr;
  // Called through its table as C would: the first method after IUnknown's hands out the node's
  // provider. (A C++ interface of our own that nothing implements lets the compiler drop the call.)
  struct Methods {
    void* unknown[3];
    HRESULT(STDMETHODCALLTYPE* get_provider)(IUnknown* self, int index, IUnknown** provider);
  };
  IUnknown* provider = nullptr;
  hr = (*reinterpret_cast<Methods* const*>(node))->get_provider(node, 0, &provider);
  return FAILED(hr) ? hr : provider ? S_OK : E_NOINTERFACE;
}

// One element: its node handle, released with the object.
class Node {
 public:
  Node() = default;
  explicit Node(HUIANODE node) : node_(node) {}
  Node(Node&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
  Node& operator=(Node&& other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~Node() {
    if (node_ && Api::get().node_release) Api::get().node_release(node_);
  }
  explicit operator bool() const { return node_ != nullptr; }
  HUIANODE get() const { return node_; }

  static Node from_window(HWND hwnd, HRESULT* hr = nullptr) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    HRESULT r = process != GetCurrentProcessId() ? hold_wine_provider_stubs(hwnd) : S_OK;
    HUIANODE node = nullptr;
    if (SUCCEEDED(r)) r = Api::get().node_from_handle ? Api::get().node_from_handle(hwnd, &node) : E_NOTIMPL;
    if (hr) *hr = r;
    return Node(SUCCEEDED(r) ? node : nullptr);
  }

  // NavigateDirection: 0 parent, 1 next sibling, 2 previous sibling, 3 first child, 4 last child.
  Node navigate(int direction, HRESULT* hr = nullptr) const {
    UiaCondition everything{0};
    UiaCacheRequest request{&everything, 1, nullptr, 0, nullptr, 0, 1};
    SAFEARRAY* data = nullptr;
    BSTR structure = nullptr;
    const Api& api = Api::get();
    HRESULT r = api.navigate && api.node_from_variant
                    ? api.navigate(node_, direction, &everything, &request, &data, &structure)
                    : E_NOTIMPL;
    if (hr) *hr = r;
    if (structure) SysFreeString(structure);
    if (FAILED(r) || !data) return {};
    Node found;
    LONG at[2] = {0, 0};
    VARIANT v;
    VariantInit(&v);
    if (SUCCEEDED(SafeArrayGetElement(data, at, &v))) {
      HUIANODE node = nullptr;
      if (SUCCEEDED(api.node_from_variant(&v, &node)))
        found = Node(node);
      else
        VariantClear(&v);
    }
    SafeArrayDestroy(data);
    return found;
  }

  std::optional<int> int_property(PROPERTYID id) const {
    VARIANT v;
    VariantInit(&v);
    const auto get_value = Api::get().get_property_value;
    if (!get_value || FAILED(get_value(node_, id, &v))) return std::nullopt;
    std::optional<int> out;
    if (v.vt == VT_I4) out = v.lVal;
    VariantClear(&v);
    return out;
  }
  std::optional<bool> bool_property(PROPERTYID id) const {
    VARIANT v;
    VariantInit(&v);
    const auto get_value = Api::get().get_property_value;
    if (!get_value || FAILED(get_value(node_, id, &v))) return std::nullopt;
    std::optional<bool> out;
    if (v.vt == VT_BOOL) out = v.boolVal != VARIANT_FALSE;
    VariantClear(&v);
    return out;
  }
  std::optional<std::string> text_property(PROPERTYID id) const {
    VARIANT v;
    VariantInit(&v);
    const auto get_value = Api::get().get_property_value;
    if (!get_value || FAILED(get_value(node_, id, &v))) return std::nullopt;
    std::optional<std::string> out;
    if (v.vt == VT_BSTR) out = from_wide(std::wstring(v.bstrVal ? v.bstrVal : L""));
    VariantClear(&v);
    return out;
  }

  // Runs a pattern's action through the core library (InvokePattern_Invoke, TogglePattern_Toggle).
  HRESULT run_pattern(PATTERNID pattern) const {
    const Api& api = Api::get();
    const auto action = pattern == UIA_InvokePatternId ? api.invoke : api.toggle;
    if (!api.get_pattern_provider || !action || !api.pattern_release) return E_NOTIMPL;
    HUIAPATTERNOBJECT object = nullptr;
    HRESULT hr = api.get_pattern_provider(node_, pattern, &object);
    if (FAILED(hr)) return hr;
    if (!object) return E_NOINTERFACE;
    hr = action(object);
    api.pattern_release(object);
    return hr;
  }

 private:
  HUIANODE node_ = nullptr;
};

// The walk: one line per element, indented by depth: "control type \"name\" [patterns]".
inline void walk(const Node& node, int depth, std::vector<std::string>& out,
                 const std::function<void(const Node&, const std::string&)>& visit = {}) {
  for (Node child = node.navigate(3); child; child = child.navigate(1)) {
    std::string line(static_cast<std::size_t>(depth) * 2, ' ');
    line += control_type_name(child.int_property(UIA_ControlTypePropertyId).value_or(-1));
    const std::string name = child.text_property(UIA_NamePropertyId).value_or("");
    if (!name.empty()) line += " \"" + name + "\"";
    if (child.bool_property(UIA_IsInvokePatternAvailablePropertyId).value_or(false)) line += " [invoke]";
    if (child.bool_property(UIA_IsTogglePatternAvailablePropertyId).value_or(false)) line += " [toggle]";
    if (child.bool_property(UIA_IsEnabledPropertyId) == false) line += " (disabled)";
    out.push_back(line);
    if (visit) visit(child, name);
    walk(child, depth + 1, out, visit);
  }
}

// Where Wine's core library cannot carry a call (control patterns: UiaGetPatternProvider is
// not implemented in Wine 8), the client talks to the provider's interfaces directly, from its
// own thread, as the core library would.
namespace direct {

inline std::optional<std::string> name_of(IRawElementProviderFragment* element) {
  IRawElementProviderSimple* simple = nullptr;
  if (FAILED(element->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&simple))))
    return std::nullopt;
  VARIANT v;
  VariantInit(&v);
  HRESULT hr = simple->GetPropertyValue(UIA_NamePropertyId, &v);
  simple->Release();
  if (FAILED(hr) || v.vt != VT_BSTR) return std::nullopt;
  std::string name = from_wide(std::wstring(v.bstrVal ? v.bstrVal : L""));
  VariantClear(&v);
  return name;
}

inline int control_type_of(IRawElementProviderFragment* element) {
  IRawElementProviderSimple* simple = nullptr;
  if (FAILED(element->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&simple))))
    return -1;
  VARIANT v;
  VariantInit(&v);
  simple->GetPropertyValue(UIA_ControlTypePropertyId, &v);
  simple->Release();
  return v.vt == VT_I4 ? v.lVal : -1;
}

// The first element, depth first, with that control type and name; a new reference or null.
inline IRawElementProviderFragment* find(IRawElementProviderFragment* parent, int control_type,
                                         const std::string& name) {
  IRawElementProviderFragment* child = nullptr;
  parent->Navigate(NavigateDirection_FirstChild, &child);
  while (child) {
    if (control_type_of(child) == control_type && name_of(child) == name) return child;
    if (IRawElementProviderFragment* inner = find(child, control_type, name)) {
      child->Release();
      return inner;
    }
    IRawElementProviderFragment* next = nullptr;
    child->Navigate(NavigateDirection_NextSibling, &next);
    child->Release();
    child = next;
  }
  return nullptr;
}

// A pattern interface of an element: GetPatternProvider, then QueryInterface.
template <class Interface>
Interface* pattern(IRawElementProviderFragment* element, PATTERNID id, const IID& iid,
                   HRESULT* hr = nullptr) {
  IRawElementProviderSimple* simple = nullptr;
  element->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&simple));
  IUnknown* object = nullptr;
  HRESULT r = simple ? simple->GetPatternProvider(id, &object) : E_NOINTERFACE;
  if (simple) simple->Release();
  if (hr) *hr = r;
  if (!object) return nullptr;
  Interface* out = nullptr;
  object->QueryInterface(iid, reinterpret_cast<void**>(&out));
  object->Release();
  return out;
}

}  // namespace direct

}  // namespace qv::uia_client
