#include "system/autoplay_decliner.h"

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace qv {
namespace {

using namespace std::chrono_literals;

// Stands in for the system's RAM-disk test: R: and a folder on it are RAM disks.
bool on_ram_disk(std::string_view path) {
  return path.size() >= 2 && (path[0] == 'R' || path[0] == 'r') && path[1] == ':';
}

constexpr DeclinerHelpers HELPERS{on_ram_disk, false};
// A decliner that would wait two minutes: one that ends within a minute did not wait for its
// limit, however loaded the machine.
constexpr DeclinerHelpers WAITING_LONG{on_ram_disk, false, std::chrono::minutes(2)};

TEST(AllowAutoplay, DeclinesOnlyRamDisksAndKeepsTheirPathsUpperCased) {
  auto state = make_decliner_state();
  EXPECT_EQ(allow_autoplay(*state, HELPERS, L"r:\\"), S_FALSE);
  EXPECT_EQ(allow_autoplay(*state, HELPERS, L"E:\\"), S_OK);  // a USB stick
  EXPECT_EQ(allow_autoplay(*state, HELPERS, L"R:\\Mnt\\\u00e9"), S_FALSE);
  EXPECT_EQ(declined_paths(*state), (std::vector<std::string>{"R:\\", "R:\\MNT\\\xC3\xA9"}));
}

// The decliner on its thread, asked through the Running Object Table the way the shell asks.
class Decliner : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
  void TearDown() override {
    if (thread_.joinable()) thread_.join();
    ::CoUninitialize();
  }

  bool start(const DeclinerHelpers& helpers = WAITING_LONG) {
    std::promise<bool> ready;
    auto reported = ready.get_future();
    thread_ = std::thread(autoplay_decliner, std::move(ready), instruction_.get_future(), helpers);
    return reported.get();
  }

  // What the shell does before AutoPlay: find the registered object and ask it.
  static HRESULT shell_asks(const wchar_t* path) {
    static const CLSID clsid = {0x331F1768, 0x05A9, 0x4DDD, {0xB8, 0x6E, 0xDA, 0xE3, 0x4D, 0xDC, 0x99, 0x8A}};
    IRunningObjectTable* table = nullptr;
    IMoniker* moniker = nullptr;
    IUnknown* object = nullptr;
    IQueryCancelAutoPlay* canceller = nullptr;
    HRESULT hr = E_FAIL;
    if (SUCCEEDED(::GetRunningObjectTable(0, &table)) && SUCCEEDED(::CreateClassMoniker(clsid, &moniker)) &&
        table->GetObject(moniker, &object) == S_OK &&
        SUCCEEDED(object->QueryInterface(IID_IQueryCancelAutoPlay, reinterpret_cast<void**>(&canceller)))) {
      hr = canceller->AllowAutoPlay(path, 0, L"", 0);
    } else {
      hr = E_NOINTERFACE;
    }
    if (canceller) canceller->Release();
    if (object) object->Release();
    if (moniker) moniker->Release();
    if (table) table->Release();
    return hr;
  }

  // Tells the thread what to wait for and gives the time until it ended.
  std::chrono::milliseconds finish(DeclineWait wait) {
    auto start = std::chrono::steady_clock::now();
    instruction_.set_value(std::move(wait));
    thread_.join();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }

  std::promise<DeclineWait> instruction_;
  std::thread thread_;
};

TEST_F(Decliner, RegistersDeclinesAndWithdraws) {
  ASSERT_TRUE(start());
  EXPECT_EQ(shell_asks(L"r:\\"), S_FALSE);
  EXPECT_EQ(shell_asks(L"E:\\"), S_OK);
  // The root was declined already: the thread ends at once.
  EXPECT_LT(finish(DeclineWait{DeclineWait::Kind::Roots, {"R:\\"}}), 1min);
  EXPECT_EQ(shell_asks(L"r:\\"), E_NOINTERFACE);  // withdrawn
}

TEST_F(Decliner, WaitsForTheRootsUntilTheyAreDeclined) {
  ASSERT_TRUE(start());
  std::thread shell([] {
    std::this_thread::sleep_for(300ms);
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    shell_asks(L"R:\\");
    ::CoUninitialize();
  });
  auto took = finish(DeclineWait{DeclineWait::Kind::Roots, {"r:\\"}});
  shell.join();
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 1min);
}

TEST_F(Decliner, NothingToWaitForEndsAtOnce) {
  ASSERT_TRUE(start());
  EXPECT_LT(finish(DeclineWait{DeclineWait::Kind::Nothing, {}}), 1min);
}

TEST_F(Decliner, NoDriveLettersEndsAtOnce) {
  ASSERT_TRUE(start());
  EXPECT_LT(finish(DeclineWait{DeclineWait::Kind::Roots, {}}), 1min);
}

TEST_F(Decliner, NoRequestWithdrawsAfterThreeSeconds) {
  ASSERT_TRUE(start(HELPERS));
  auto took = finish(DeclineWait{DeclineWait::Kind::AnyDeclined, {}});
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 5000ms);
}

TEST_F(Decliner, AClientThatGoesAwayCountsAsNothing) {
  ASSERT_TRUE(start());
  auto start_time = std::chrono::steady_clock::now();
  instruction_ = std::promise<DeclineWait>();  // the first promise is dropped unkept
  thread_.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start_time, 1min);
}

}  // namespace
}  // namespace qv
