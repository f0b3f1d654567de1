#include "system/autoplay_decliner.h"

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "common/utf.h"
#include "system/com.h"

namespace qv {

// {331F1768-05A9-4DDD-B86E-DAE34DDC998A}
static const CLSID QUERY_CANCEL_AUTOPLAY_CLSID = {
    0x331F1768, 0x05A9, 0x4DDD, {0xB8, 0x6E, 0xDA, 0xE3, 0x4D, 0xDC, 0x99, 0x8A}};

class DeclinerState {
 public:
  void add(std::string path) {
    {
      std::lock_guard lock(mutex_);
      declined_.push_back(std::move(path));
    }
    added_.notify_all();
  }

  // Waits until the instruction is met or the deadline has passed.
  void wait(const DeclineWait& wait, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    auto done = [&] {
      switch (wait.kind) {
        case DeclineWait::Kind::Nothing:
          return true;
        case DeclineWait::Kind::AnyDeclined:
          return !declined_.empty();
        case DeclineWait::Kind::Roots:
          return std::all_of(wait.roots.begin(), wait.roots.end(), [&](const std::string& root) {
            std::string upper = ascii_upper(root);
            return std::find(declined_.begin(), declined_.end(), upper) != declined_.end();
          });
      }
      return true;
    };
    added_.wait_until(lock, deadline, done);
  }

  std::vector<std::string> paths() const {
    std::lock_guard lock(mutex_);
    return declined_;
  }

  static std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable added_;
  std::vector<std::string> declined_;
};

std::shared_ptr<DeclinerState> make_decliner_state() { return std::make_shared<DeclinerState>(); }
std::vector<std::string> declined_paths(const DeclinerState& state) { return state.paths(); }

long allow_autoplay(DeclinerState& state, const DeclinerHelpers& helpers, const wchar_t* path) {
  std::string text = path ? utf16_to_utf8_lossy(as_u16(path)) : std::string();
  if (!helpers.is_ram_disk_path || !helpers.is_ram_disk_path(text)) return S_OK;
  state.add(DeclinerState::ascii_upper(text));
  return S_FALSE;
}

namespace {

// The object the shell asks before it starts AutoPlay; calls come on COM's pool threads.
class AutoplayCanceller final : public IQueryCancelAutoPlay {
 public:
  AutoplayCanceller(std::shared_ptr<DeclinerState> state, DeclinerHelpers helpers)
      : state_(std::move(state)), helpers_(helpers) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IQueryCancelAutoPlay)) {
      *out = static_cast<IQueryCancelAutoPlay*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE AllowAutoPlay(LPCWSTR path, DWORD, LPCWSTR, DWORD) override {
    // The thread's COM error information stays as it was: nothing here sets it.
    return static_cast<HRESULT>(allow_autoplay(*state_, helpers_, path));
  }

 private:
  std::atomic<ULONG> references_{1};
  std::shared_ptr<DeclinerState> state_;
  DeclinerHelpers helpers_;
};

}  // namespace

void autoplay_decliner(std::promise<bool> ready, std::future<DeclineWait> instruction,
                       DeclinerHelpers helpers) {
  const ComApartment apartment(COINIT_MULTITHREADED);
  if (!apartment.ready()) {
    ready.set_value(false);
    return;
  }
  auto state = make_decliner_state();
  ComPtr<IRunningObjectTable> table;
  ComPtr<IMoniker> moniker;
  if (FAILED(::GetRunningObjectTable(0, table.put())) || !table ||
      FAILED(::CreateClassMoniker(QUERY_CANCEL_AUTOPLAY_CLSID, moniker.put())) || !moniker) {
    ready.set_value(false);
    return;
  }
  DWORD cookie = 0;
  {
    ComPtr<AutoplayCanceller> object;
    *object.put() = new AutoplayCanceller(state, helpers);
    const DWORD flags = ROTFLAGS_REGISTRATIONKEEPSALIVE | (helpers.elevated ? ROTFLAGS_ALLOWANYCLIENT : 0);
    if (FAILED(table->Register(flags, object.get(), moniker.get(), &cookie))) {
      ready.set_value(false);
      return;
    }
  }
  // The table holds its own references now.
  moniker.reset();
  ready.set_value(true);

  DeclineWait wait;
  try {
    wait = instruction.get();
  } catch (const std::future_error&) {
    wait = DeclineWait{};  // the client went away without telling
  }
  state->wait(wait, std::chrono::steady_clock::now() + helpers.wait_limit);
  table->Revoke(cookie);
}

}  // namespace qv
