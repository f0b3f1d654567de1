#pragma once
// UI Automation for a Win32 window of the toolkit: a fragment root for the window and one
// fragment per node of its accessibility snapshot. UI Automation calls providers on threads of
// its own; every call is carried to the window's thread (a message sent to the window) and
// answered there from the live tree. Elements of nodes that are gone answer
// UIA_E_ELEMENTNOTAVAILABLE.

#ifdef _WIN32

#include <windows.h>

#include <memory>
#include <optional>

#include "toolkit/accessibility.h"
#include "toolkit/uia_interfaces.h"
#include "toolkit/window.h"

namespace qv::toolkit {

struct UiaShared;

class UiaHost {
 public:
  UiaHost(HWND hwnd, Window& window);
  ~UiaHost();
  UiaHost(const UiaHost&) = delete;
  UiaHost& operator=(const UiaHost&) = delete;

  // Answers WM_GETOBJECT for the UI Automation root and the calls carried to this thread.
  std::optional<LRESULT> handle(UINT message, WPARAM wparam, LPARAM lparam);

  // A new reference to the window's fragment root (tests, and clients in this process).
  IRawElementProviderSimple* root_provider();
  // The current tree, read without recording dependencies.
  AccessibilitySnapshot snapshot();
  HWND hwnd() const { return hwnd_; }
  Window& window() { return window_; }
  // The core functions that raise events (tests put recording ones in).
  const uia::CoreApi* api() const { return api_; }
  void use_api(const uia::CoreApi* api) { api_ = api; }

 private:
  void start_watching();
  void raise(const AccessibilitySnapshot& now, const std::vector<AccessibilityChange>& changes);

  HWND hwnd_;
  Window& window_;
  std::shared_ptr<UiaShared> shared_;
  std::unique_ptr<AccessibilityWatch> watch_;
  bool served_ = false;
  const uia::CoreApi* api_ = nullptr;
};

}  // namespace qv::toolkit

#endif
