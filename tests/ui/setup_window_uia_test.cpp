// The setup window's root in a real window, read and driven through UI Automation (under Wine
// and Xvfb in the Windows build).

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "tests/ui/uia_client.h"
#include "toolkit/event_loop.h"
#include "toolkit/win32_window.h"
#include "ui/setup_window.h"

namespace qv::ui {
namespace {

using toolkit::Duration;
namespace direct = uia_client::direct;
namespace uia = toolkit::uia;

// What the provider raised, through recording stand-ins of the core library's event functions.
struct Raised {
  int id;  // event or property id
  std::string element, before, after;
};
std::vector<Raised>* raised = nullptr;

std::string text_of(const VARIANT& v) {
  if (v.vt == VT_BSTR) return from_wide(std::wstring(v.bstrVal ? v.bstrVal : L""));
  if (v.vt == VT_I4) return std::to_string(v.lVal);
  if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
  return "";
}
std::string element_name(IRawElementProviderSimple* element) {
  VARIANT v;
  VariantInit(&v);
  element->GetPropertyValue(UIA_NamePropertyId, &v);
  std::string name = text_of(v);
  VariantClear(&v);
  return name;
}
HRESULT WINAPI record_event(IRawElementProviderSimple* element, EVENTID id) {
  if (raised) raised->push_back({id, element_name(element), "", ""});
  return S_OK;
}
HRESULT WINAPI record_property(IRawElementProviderSimple* element, PROPERTYID id, VARIANT before,
                               VARIANT after) {
  if (raised) raised->push_back({id, element_name(element), text_of(before), text_of(after)});
  return S_OK;
}
HRESULT WINAPI record_structure(IRawElementProviderSimple* element, int, int*, int) {
  if (raised) raised->push_back({uia::StructureChangedEvent, element_name(element), "", ""});
  return S_OK;
}
BOOL WINAPI always_listening() { return TRUE; }

// The start page of a first install as a client prints it.
std::vector<std::string> start_page_lines() {
  return {
      "group",
      "text \"Quolix RamDisk Setup\"",
      "button \"Minimize\"",
      "  group",
      "    image",
      "button \"Close\"",
      "  group",
      "    image",
      "group",
      "text \"Install Quolix RamDisk\"",
      "text \"Version 1.3.1\"",
      "text \"RAM disks are fast drives in memory, for builds, caches and temporary files.\"",
      "group",
      "  image",
      "text \"The app and the qramdisk command, in C:\\Program Files\\Quolix RamDisk\"",
      "group",
      "  image",
      "text \"The RAM disk driver, and the service that makes the disks, also before anyone signs in\"",
      "group",
      "  image",
      "text \"The qramdisk command works in every new console\"",
      "text \"Appearance\"",
      "button \"Like Windows\"",
      "  text \"Like Windows\"",
      "button \"Light\"",
      "  text \"Light\"",
      "button \"Dark\"",
      "  text \"Dark\"",
      "text \"By installing, you accept the license agreement.\"",
      "button \"License Agreement…\"",
      "  text \"License Agreement…\"",
      "combobox \"English\"",
      "  text \"English\"",
      "  group",
      "    image",
      "button \"Options…\"",
      "  text \"Options…\"",
      "button \"Cancel\"",
      "  text \"Cancel\"",
      "button \"Install\"",
      "  text \"Install\"",
  };
}

// Ends the test program with a failure when a wait outlives its limit. The window's thread
// itself can be stuck in a call into the core library, so the clock is watched from a thread
// of its own; a stuck client cannot be joined and still uses its caller's frame.
class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, const char* what)
      : thread_([this, limit, what] {
          std::unique_lock lock(mutex_);
          if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
          std::fflush(stdout);
          std::fprintf(stderr, "Failure: %s did not end within %lld ms; ending the test program\n", what,
                       static_cast<long long>(limit.count()));
          std::fflush(stderr);
          TerminateProcess(GetCurrentProcess(), 1);
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

class SetupWindowUia : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = new_setup_window(
        [this](std::shared_ptr<toolkit::Component> root) -> Result<std::shared_ptr<toolkit::WindowAdapter>> {
          auto created = toolkit::Win32WindowAdapter::create(std::move(root), {"Quolix RamDisk Setup"});
          if (!created) return forward(created);
          adapter = *created;
          return adapter;
        });
    ASSERT_TRUE(made) << made.error().message;
    w = *made;
    w->this_version.set("1.3.1");
    w->folder.set("C:\\Program Files\\Quolix RamDisk");
    w->start_job.set_handler([this] { ++jobs_started; });
    w->languages.set(language_rows([](std::string_view) { return std::string(); }));
    ASSERT_TRUE(adapter->show());
    pump_until([&] { return adapter->frames() > 0; });
  }
  // Records what the provider raises from now on.
  void record_events() {
    ASSERT_TRUE(uia::core_api());
    recording = *uia::core_api();
    recording.raise_automation_event = &record_event;
    recording.raise_property_changed_event = &record_property;
    recording.raise_structure_changed_event = &record_structure;
    recording.clients_are_listening = &always_listening;
    raised = &events;
    adapter->uia()->use_api(&recording);
  }
  IRawElementProviderFragment* root() {
    IRawElementProviderSimple* simple = adapter->uia()->root_provider();
    IRawElementProviderFragment* fragment = nullptr;
    simple->QueryInterface(__uuidof(IRawElementProviderFragment), reinterpret_cast<void**>(&fragment));
    simple->Release();
    return fragment;
  }
  void settle() {
    pump_until([] { return false; }, 5);
  }
  void TearDown() override {
    raised = nullptr;
    if (adapter && adapter->alive()) DestroyWindow(adapter->hwnd());
    if (w) w->drop_window();
  }
  template <class F>
  bool pump_until(F condition, int turns = 500) {
    for (int i = 0; i < turns && !condition(); ++i) {
      auto timeout = loop.process_due();
      backend.wait(timeout ? std::min(*timeout, Duration{10}) : Duration{10});
    }
    return condition();
  }
  // Pumps until `condition` holds or `limit` has passed on the clock; under load a turn of
  // the loop takes far longer than its 10 ms, so a count of turns is no bound.
  template <class F>
  bool pump_for_at_most(std::chrono::milliseconds limit, F condition) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < end) {
      auto timeout = loop.process_due();
      backend.wait(timeout ? std::min(*timeout, Duration{10}) : Duration{10});
    }
    return condition();
  }
  // Runs `client` on a thread of its own (as a UI Automation client is) while this thread
  // keeps the window's messages flowing.
  void as_client(std::function<void()> client) {
    Watchdog watchdog(CLIENT_LIMIT, "a client thread");
    std::atomic<bool> done{false};
    std::thread thread([&] {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      client();
      CoUninitialize();
      done = true;
    });
    pump_for_at_most(CLIENT_LIMIT, [&] { return done.load(); });
    thread.join();
  }
  // Wine's COM tears an apartment down when its last reference goes; when that happens inside
  // an incoming call (a client in another process letting go of its last element just as the
  // core library's thread leaves the apartment), the teardown waits for that very call to end
  // and this process hangs. The multithreaded apartment is kept for the whole program.
  static void SetUpTestSuite() { ASSERT_EQ(CoIncrementMTAUsage(&mta_usage), S_OK); }
  static void TearDownTestSuite() { CoDecrementMTAUsage(mta_usage); }

  static constexpr std::chrono::milliseconds CLIENT_LIMIT{120'000};
  static inline CO_MTA_USAGE_COOKIE mta_usage = nullptr;
  toolkit::EventLoop loop;
  toolkit::Win32EventLoopBackend backend{loop};
  std::shared_ptr<toolkit::Win32WindowAdapter> adapter;
  std::shared_ptr<SetupWindow> w;
  int jobs_started = 0;
  uia::CoreApi recording;
  std::vector<Raised> events;
};

TEST_F(SetupWindowUia, TheClientWalksTheStartPage) {
  // Carried by Wine's core library: UiaNodeFromHandle (WM_GETOBJECT), UiaNavigate and
  // UiaGetPropertyValue of the control type, name, enabled and focusable properties.
  HWND hwnd = adapter->hwnd();
  std::vector<std::string> lines;
  std::vector<std::string> focusable;
  std::optional<int> root_type;
  const auto started = std::chrono::steady_clock::now();
  as_client([&] {
    uia_client::Node node = uia_client::Node::from_window(hwnd);
    if (!node) return;
    root_type = node.int_property(UIA_ControlTypePropertyId);
    uia_client::walk(node, 0, lines, [&](const uia_client::Node& n, const std::string& name) {
      if (n.bool_property(UIA_IsKeyboardFocusablePropertyId).value_or(false)) focusable.push_back(name);
    });
  });
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  std::printf("walk of %zu elements: %lld ms\n", lines.size(), static_cast<long long>(took.count()));
  EXPECT_EQ(root_type, uia::WindowControlType);
  const std::vector<std::string> expected = start_page_lines();

  EXPECT_EQ(lines, expected);
  EXPECT_EQ(focusable,
            (std::vector<std::string>{"License Agreement…", "English", "Options…", "Cancel", "Install"}));
}

TEST_F(SetupWindowUia, AClientInAnotherProcessWalksTheWindow) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring program(self);
  program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"ui_uia_walk.exe";
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, &inherit, 1 << 16));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = write;
  wchar_t handle[32];
  swprintf(handle, 32, L"%llx",
           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(adapter->hwnd())));
  std::wstring command = L"\"" + program + L"\" " + handle;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process));
  CloseHandle(write);
  std::string output;
  std::thread reader([&] {
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(read, buffer, sizeof(buffer), &n, nullptr) && n > 0) output.append(buffer, n);
  });
  // The client's calls arrive as messages: this thread keeps pumping while it runs.
  Watchdog watchdog(CLIENT_LIMIT + std::chrono::seconds(30), "the client program's walk");
  const bool ended = pump_for_at_most(
      CLIENT_LIMIT, [&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; });
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
  }
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  reader.join();
  CloseHandle(read);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  std::vector<std::string> lines;
  std::string line;
  for (char c : output) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  EXPECT_TRUE(ended) << "the client program did not end within " << CLIENT_LIMIT.count() << " ms";
  EXPECT_EQ(code, 0u) << output;
  EXPECT_EQ(lines, start_page_lines());
}

TEST_F(SetupWindowUia, InvokingThePrimaryButtonStartsTheInstall) {
  // Patterns go to the provider directly: Wine 8 has no UiaGetPatternProvider.
  record_events();
  IRawElementProviderFragment* top = root();
  HRESULT invoked = E_FAIL, toggle_offered = E_FAIL;
  bool toggle_missing = false;
  as_client([&] {
    IRawElementProviderFragment* install = direct::find(top, uia::ButtonControlType, "Install");
    if (!install) return;
    toggle_missing = !direct::pattern<uia::IToggleProvider>(install, UIA_TogglePatternId,
                                                            uia::IID_IToggleProvider, &toggle_offered);
    if (auto* invoke =
            direct::pattern<uia::IInvokeProvider>(install, UIA_InvokePatternId, uia::IID_IInvokeProvider)) {
      invoked = invoke->Invoke();
      invoke->Release();
    }
    install->Release();
  });
  top->Release();
  EXPECT_EQ(invoked, S_OK);
  EXPECT_TRUE(toggle_missing);
  EXPECT_EQ(toggle_offered, S_OK);  // no pattern is an answer, not an error
  EXPECT_TRUE(pump_until([&] { return jobs_started == 1; }));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().id, uia::InvokedEvent);
  EXPECT_EQ(events.front().element, "Install");
}

TEST_F(SetupWindowUia, TogglingTheCheckRowFlipsItsSetting) {
  w->installed_version.set("1.2.0");
  w->uninstalling.set(true);
  settle();
  record_events();
  IRawElementProviderFragment* top = root();
  int before = -1, after = -1;
  HRESULT toggled = E_FAIL;
  // Wine 8 answers E_NOTIMPL for pattern properties such as the toggle state, and has no
  // UiaGetPatternProvider: the row's Toggle pattern is used directly.
  as_client([&] {
    IRawElementProviderFragment* row =
        direct::find(top, uia::CheckBoxControlType, "Also delete saved copies and settings");
    if (!row) return;
    if (auto* toggle =
            direct::pattern<uia::IToggleProvider>(row, UIA_TogglePatternId, uia::IID_IToggleProvider)) {
      uia::ToggleState state;
      if (SUCCEEDED(toggle->get_ToggleState(&state))) before = state;
      toggled = toggle->Toggle();
      if (SUCCEEDED(toggle->get_ToggleState(&state))) after = state;
      toggle->Release();
    }
    row->Release();
  });
  top->Release();
  EXPECT_EQ(toggled, S_OK);
  EXPECT_EQ(before, uia::ToggleState_Off);
  EXPECT_EQ(after, uia::ToggleState_On);
  EXPECT_TRUE(w->delete_data.get());
  settle();
  bool seen = false;
  for (const Raised& r : events)
    if (r.id == UIA_ToggleToggleStatePropertyId && r.element == "Also delete saved copies and settings" &&
        r.before == "0" && r.after == "1")
      seen = true;
  EXPECT_TRUE(seen);
}

TEST_F(SetupWindowUia, TheLanguageFieldAnswersItsValue) {
  IRawElementProviderFragment* top = root();
  std::string value;
  BOOL read_only = FALSE;
  HRESULT set = S_OK;
  as_client([&] {
    IRawElementProviderFragment* field = direct::find(top, uia::ComboBoxControlType, "English");
    if (!field) return;
    if (auto* v = direct::pattern<uia::IValueProvider>(field, UIA_ValuePatternId, uia::IID_IValueProvider)) {
      BSTR text = nullptr;
      if (SUCCEEDED(v->get_Value(&text)) && text) value = from_wide(std::wstring(text));
      SysFreeString(text);
      v->get_IsReadOnly(&read_only);
      set = v->SetValue(L"Deutsch");
      v->Release();
    }
    field->Release();
  });
  top->Release();
  EXPECT_EQ(value, "English");
  EXPECT_TRUE(read_only);
  EXPECT_EQ(set, static_cast<HRESULT>(UIA_E_ELEMENTNOTENABLED));
}

TEST_F(SetupWindowUia, FocusAndTextChangesAreRaised) {
  record_events();
  IRawElementProviderFragment* top = root();
  HRESULT focused = E_FAIL;
  // Install has the focus from the start (the page's default button); Cancel takes it.
  as_client([&] {
    if (IRawElementProviderFragment* cancel = direct::find(top, uia::ButtonControlType, "Cancel")) {
      focused = cancel->SetFocus();
      cancel->Release();
    }
  });
  EXPECT_EQ(focused, S_OK);
  w->this_version.set("1.3.2");
  settle();
  bool focus_seen = false, label_seen = false;
  for (const Raised& r : events) {
    if (r.id == uia::FocusChangedEvent && r.element == "Cancel") focus_seen = true;
    if (r.id == UIA_NamePropertyId && r.before == "Version 1.3.1" && r.after == "Version 1.3.2")
      label_seen = true;
  }
  EXPECT_TRUE(focus_seen);
  EXPECT_TRUE(label_seen);
  // The root answers the focused element.
  IRawElementProviderFragmentRoot* fragment_root = nullptr;
  top->QueryInterface(__uuidof(IRawElementProviderFragmentRoot), reinterpret_cast<void**>(&fragment_root));
  ASSERT_TRUE(fragment_root);
  IRawElementProviderFragment* now = nullptr;
  EXPECT_EQ(fragment_root->GetFocus(&now), S_OK);
  ASSERT_TRUE(now);
  EXPECT_EQ(direct::name_of(now), "Cancel");
  now->Release();
  fragment_root->Release();
  top->Release();
}

TEST_F(SetupWindowUia, ElementsOfGoneNodesAreNotAvailable) {
  IRawElementProviderFragment* top = root();
  IRawElementProviderFragment* options = nullptr;
  as_client([&] { options = direct::find(top, uia::ButtonControlType, "Options…"); });
  ASSERT_TRUE(options);
  w->page.set(static_cast<int>(PageState::Progress));  // the bar has only "Cancel" now
  settle();
  HRESULT invoked = S_OK, named = S_OK;
  as_client([&] {
    if (auto* invoke = direct::pattern<uia::IInvokeProvider>(options, UIA_InvokePatternId,
                                                             uia::IID_IInvokeProvider, &named)) {
      invoked = invoke->Invoke();
      invoke->Release();
    }
  });
  EXPECT_EQ(named, static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE));
  EXPECT_EQ(invoked, S_OK);  // no pattern was handed out to invoke
  DestroyWindow(adapter->hwnd());
  IRawElementProviderFragment* child = nullptr;
  HRESULT navigated = S_OK;
  as_client([&] { navigated = top->Navigate(NavigateDirection_FirstChild, &child); });
  EXPECT_EQ(navigated, static_cast<HRESULT>(UIA_E_ELEMENTNOTAVAILABLE));
  EXPECT_FALSE(child);
  options->Release();
  top->Release();
}

TEST_F(SetupWindowUia, TheLanguageFieldExpandsAndCollapses) {
  IRawElementProviderFragment* top = root();
  int before = -1, after = -1;
  HRESULT expanded = E_FAIL;
  as_client([&] {
    IRawElementProviderFragment* field = direct::find(top, uia::ComboBoxControlType, "English");
    if (!field) return;
    if (auto* e = direct::pattern<uia::IExpandCollapseProvider>(field, UIA_ExpandCollapsePatternId,
                                                                uia::IID_IExpandCollapseProvider)) {
      uia::ExpandCollapseState state;
      if (SUCCEEDED(e->get_ExpandCollapseState(&state))) before = state;
      expanded = e->Expand();
      e->Release();
    }
    field->Release();
  });
  EXPECT_EQ(expanded, S_OK);
  EXPECT_EQ(before, uia::ExpandCollapseState_Collapsed);
  // The list is a pop-up window of its own, with an element tree of its own.
  HWND popup = nullptr;
  pump_until([&] {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM found) -> BOOL {
          if (GetWindow(h, GW_OWNER) && IsWindowVisible(h)) *reinterpret_cast<HWND*>(found) = h;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&popup));
    return popup != nullptr;
  });
  ASSERT_TRUE(popup);
  std::vector<std::string> rows;
  std::optional<int> list_type;
  as_client([&] {
    uia_client::Node node = uia_client::Node::from_window(popup);
    if (!node) return;
    list_type = node.int_property(UIA_ControlTypePropertyId);
    uia_client::walk(node, 0, rows);
    IRawElementProviderFragment* field = direct::find(top, uia::ComboBoxControlType, "English");
    if (!field) return;
    if (auto* e = direct::pattern<uia::IExpandCollapseProvider>(field, UIA_ExpandCollapsePatternId,
                                                                uia::IID_IExpandCollapseProvider)) {
      uia::ExpandCollapseState state;
      if (SUCCEEDED(e->get_ExpandCollapseState(&state))) after = state;
      e->Collapse();
      e->Release();
    }
    field->Release();
  });
  top->Release();
  EXPECT_EQ(list_type, uia::ListControlType);
  EXPECT_EQ(after, uia::ExpandCollapseState_Expanded);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], "listitem \"English\"");
  EXPECT_TRUE(pump_until([&] { return !IsWindowVisible(popup) || !IsWindow(popup); }));
}

}  // namespace
}  // namespace qv::ui
