// The setup window's root in a real window, read and driven through UI Automation (under Wine
// and Xvfb in the Windows build).

#include <windows.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "tests/ui/uia_client.h"
#include "toolkit/event_loop.h"
#include "toolkit/win32_window.h"
#include "ui/setup_window.h"

namespace qv::ui {
namespace {

using toolkit::Duration;

class SetupWindowUia : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = new_setup_window(
        [this](std::shared_ptr<toolkit::Component> root) -> Result<std::shared_ptr<toolkit::WindowAdapter>> {
          auto created = toolkit::Win32WindowAdapter::create(std::move(root), {"Quolix RamDisk Setup"});
          if (!created) return std::unexpected(created.error());
          adapter = *created;
          return adapter;
        });
    ASSERT_TRUE(made) << made.error().message;
    w = *made;
    w->this_version.set("1.3.1");
    w->folder.set("C:\\Program Files\\Quolix RamDisk");
    w->start_job.set_handler([this] { ++jobs_started; });
    ASSERT_TRUE(adapter->show());
    pump_until([&] { return adapter->frames() > 0; });
  }
  void TearDown() override {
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
  // Runs `client` on a thread of its own (as a UI Automation client is) while this thread
  // keeps the window's messages flowing.
  void as_client(std::function<void()> client) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      client();
      CoUninitialize();
      done = true;
    });
    pump_until([&] { return done.load(); }, 3000);
    thread.join();
  }

  toolkit::EventLoop loop;
  toolkit::Win32EventLoopBackend backend{loop};
  std::shared_ptr<toolkit::Win32WindowAdapter> adapter;
  std::shared_ptr<SetupWindow> w;
  int jobs_started = 0;
};

TEST_F(SetupWindowUia, Probe) {
  HWND hwnd = adapter->hwnd();
  as_client([&] {
    HRESULT hr = 0;
    uia_client::Node root = uia_client::Node::from_window(hwnd, &hr);
    printf("node from handle: %s %d\n", uia_client::hex(hr).c_str(), root ? 1 : 0);
    if (!root) return;
    printf("root type %d name %s\n", root.int_property(UIA_ControlTypePropertyId).value_or(-1),
           root.text_property(UIA_NamePropertyId).value_or("?").c_str());
    HRESULT nav = 0;
    uia_client::Node first = root.navigate(3, &nav);
    printf("first child: %s %d\n", uia_client::hex(nav).c_str(), first ? 1 : 0);
    std::vector<std::string> lines;
    uia_client::walk(root, 0, lines);
    for (auto& l : lines) printf("%s\n", l.c_str());
  });
}

}  // namespace
}  // namespace qv::ui
