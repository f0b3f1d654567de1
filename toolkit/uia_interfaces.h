#pragma once
// The UI Automation declarations that MinGW-w64's headers lack: the control pattern provider
// interfaces, control type and event ids, and the core functions, which are looked up in
// uiautomationcore.dll at run time (MinGW-w64 has no import library for it).

#ifdef _WIN32

#include <windows.h>

#include <ole2.h>
#include <oleauto.h>
#include <uiautomationclient.h>
#include <uiautomationcore.h>

// uiautomationcoreapi.h cannot be read by a C++ compiler (a parameter named "new"); its
// constants are here.
#ifndef UIA_E_ELEMENTNOTENABLED
#define UIA_E_ELEMENTNOTENABLED 0x80040200
#define UIA_E_ELEMENTNOTAVAILABLE 0x80040201
#define UIA_E_NOTSUPPORTED 0x80040204
#define UIA_E_INVALIDOPERATION 0x80131509
#define UIA_E_TIMEOUT 0x80131505
#define UiaAppendRuntimeId 3
#define UiaRootObjectId (-25)
#endif

namespace qv::toolkit::uia {

// Interface ids, as the Windows SDK's UIAutomationCore.h gives them.
inline constexpr IID IID_IInvokeProvider = {
    0x54fcb24b, 0xe18e, 0x47a2, {0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2}};
inline constexpr IID IID_IToggleProvider = {
    0x56d00bd0, 0xc4f4, 0x433c, {0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92}};
inline constexpr IID IID_IExpandCollapseProvider = {
    0xd847d3a5, 0xcab0, 0x4a98, {0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24}};
inline constexpr IID IID_IValueProvider = {
    0xc7935180, 0x6fb3, 0x4201, {0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a}};
inline constexpr IID IID_ISelectionItemProvider = {
    0x2acad808, 0xb2d4, 0x452d, {0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2}};

enum ToggleState { ToggleState_Off = 0, ToggleState_On = 1, ToggleState_Indeterminate = 2 };
enum ExpandCollapseState {
  ExpandCollapseState_Collapsed = 0,
  ExpandCollapseState_Expanded = 1,
  ExpandCollapseState_PartiallyExpanded = 2,
  ExpandCollapseState_LeafNode = 3
};
enum StructureChangeType {
  StructureChangeType_ChildAdded = 0,
  StructureChangeType_ChildRemoved = 1,
  StructureChangeType_ChildrenInvalidated = 2,
};

struct IInvokeProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};
struct IToggleProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Toggle() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ToggleState(ToggleState* state) = 0;
};
struct IExpandCollapseProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Expand() = 0;
  virtual HRESULT STDMETHODCALLTYPE Collapse() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(ExpandCollapseState* state) = 0;
};
struct IValueProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(BSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* read_only) = 0;
};
struct ISelectionItemProvider : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Select() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddToSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveFromSelection() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* selected) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** container) = 0;
};

// Control type ids.
inline constexpr int ButtonControlType = 50000;
inline constexpr int CheckBoxControlType = 50002;
inline constexpr int ComboBoxControlType = 50003;
inline constexpr int ImageControlType = 50006;
inline constexpr int ListItemControlType = 50007;
inline constexpr int ListControlType = 50008;
inline constexpr int TextControlType = 50020;
inline constexpr int GroupControlType = 50026;
inline constexpr int WindowControlType = 50032;

// Event ids.
inline constexpr int StructureChangedEvent = 20002;
inline constexpr int FocusChangedEvent = 20005;
inline constexpr int InvokedEvent = 20009;

// The core functions of uiautomationcore.dll; a missing one is null.
struct CoreApi {
  LRESULT(WINAPI* return_raw_element_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
  HRESULT(WINAPI* host_provider_from_hwnd)(HWND, IRawElementProviderSimple**) = nullptr;
  HRESULT(WINAPI* raise_automation_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
  HRESULT(WINAPI* raise_property_changed_event)
  (IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
  HRESULT(WINAPI* raise_structure_changed_event)(IRawElementProviderSimple*, int, int*, int) = nullptr;
  BOOL(WINAPI* clients_are_listening)() = nullptr;
  HRESULT(WINAPI* disconnect_provider)(IRawElementProviderSimple*) = nullptr;
  bool listening() const { return clients_are_listening && clients_are_listening(); }
};
// Loaded once from the system folder; null when the library is not there.
const CoreApi* core_api();

}  // namespace qv::toolkit::uia

#endif
