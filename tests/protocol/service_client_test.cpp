/*
 * Runs call_service over real named pipes and checks its result, its duration and its side
 * effects. Most tests start a PipeServer with a canned reply and direct the call to it through
 * served_by_this_process; those that look at the request or at what the server's callback recorded
 * call wait() first. BusyPipe instead keeps the only pipe instance occupied. The AutoPlay tests
 * query the Running Object Table from the callback, while the exchange is still open. Tests that
 * use the default endpoint need a machine where the service is not running, and the setup log is
 * one file shared by the tests that read it.
 */
#include "protocol/service_client.h"

#include <objbase.h>
#include <shobjidl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "protocol/unexpected_answer.h"
#include "tests/protocol/pipe_server.h"

namespace qv::protocol {
namespace {

using ::testing::HasSubstr;
using testing::PipeServer;
using ::testing::StartsWith;

// The client refuses a pipe whose server process is not the expected one. PipeServer lives in the
// test process, so the expected id is the process's own.
ServiceCallOptions served_by_this_process(const std::string& pipe) {
  ServiceCallOptions options;
  options.endpoint.pipe = pipe;
  options.endpoint.server_process = [] { return std::optional<DWORD>(::GetCurrentProcessId()); };
  return options;
}

// Run before a case that reads the log, so that lines of earlier cases cannot satisfy it. A log
// that does not exist is fine, as the result is ignored.
void remove_setup_log() { ::DeleteFileW(setup_log_path().c_str()); }

// Binary mode keeps line ends as they were written, so the "\n" in the expectations is matched
// exactly. A missing log reads as an empty string.
std::string setup_log() {
  std::ifstream in(std::filesystem::path(setup_log_path()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Trailing spaces are JSON white space, so the reply stays valid at any size. The size must not be
// below text.size(), because the unsigned difference would wrap.
std::string padded(std::string text, std::size_t size) {
  text.append(size - text.size(), ' ');
  return text;
}

// Calls the default endpoint. Error 2 is ERROR_FILE_NOT_FOUND, meaning that no pipe of that name
// exists, unlike the 231 of a busy pipe.
TEST(CallService, NoServiceGivesTheNotRunningText) {
  auto r = call_service(Request{Request::Status{}});
  ASSERT_FALSE(r);
  EXPECT_THAT(r.error().message, StartsWith("the RamDisk service is not running ("));
  EXPECT_THAT(r.error().message, HasSubstr("(os error 2)); start \"Quolix RamDisk\" in Services"));
}

TEST(CallService, SendsTheRequestAsOneMessageAndReadsTheReply) {
  std::string pipe = PipeServer::unique_name();
  PipeServer server(pipe, R"({"version":2,"response":"ejected","id":"A1","name":"R"})");
  auto r = call_service(Request{Request::Eject{"A1", true}}, served_by_this_process(pipe));
  server.wait();
  EXPECT_EQ(server.request(), R"({"version":2,"request":"eject","disk":"A1","force":true})");
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(std::get<Response::Ejected>(r->kind).name, "R");
}

// The limit is inclusive: a reply of exactly MAX_REPLY_SIZE bytes is read, and one more space
// makes it fail although the JSON is still valid.
TEST(CallService, ReplySizeLimit) {
  const std::string done = R"({"version":2,"response":"done"})";
  {
    std::string pipe = PipeServer::unique_name();
    PipeServer server(pipe, padded(done, MAX_REPLY_SIZE));
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_TRUE(std::holds_alternative<Response::Done>(r->kind));
  }
  {
    std::string pipe = PipeServer::unique_name();
    PipeServer server(pipe, padded(done, MAX_REPLY_SIZE + 1));
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "talking to the service: message too large");
  }
}

// Covers an empty reply, a variant in the wrong case, a missing version and a byte that is not
// UTF-8. The expected texts are prefixes, so the parser's further detail stays open.
TEST(CallService, UnreadableReplies) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "unexpected answer from the service: unexpected end of input"},
      {R"({"version":2,"response":"Done"})", "unexpected answer from the service: unknown variant `Done`"},
      {R"({"response":"done"})", "unexpected answer from the service: missing field `version`"},
      {"{\"version\":2,\"response\":\"\xFF\"}", "unexpected answer from the service: "},
  };
  for (const auto& [reply, start] : cases) {
    std::string pipe = PipeServer::unique_name();
    PipeServer server(pipe, reply);
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    ASSERT_FALSE(r) << reply;
    EXPECT_THAT(r.error().message, StartsWith(start));
    // Must hold even for the reply with the byte FF, so raw reply bytes may not leak into the
    // message.
    EXPECT_TRUE(is_valid_utf8(r.error().message)) << r.error().message;
  }
}

TEST(CallService, RefusesAPipeNotServedByTheService) {
  // This process serves the service's own pipe name; no service runs, so nothing is sent.
  PipeServer squatter(SERVICE_PIPE, R"({"version":2,"response":"done"})");
  // The request carries a password, so a refusal after the write would come too late. The empty
  // request() below shows that the server is checked before anything is sent.
  Request request{Request::Export{"A1", 1, *Password::from_bytes(std::vector<std::uint8_t>{1, 2, 3})}};
  auto r = call_service(request);
  squatter.wait();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "talking to the service: the pipe is not served by the RamDisk service");
  EXPECT_FALSE(squatter.got_request());
  EXPECT_EQ(squatter.request(), "");

  // The same for a pipe whose server is some other process than the one expected.
  std::string pipe = PipeServer::unique_name();
  PipeServer other(pipe, R"({"version":2,"response":"done"})");
  ServiceCallOptions options;
  options.endpoint.pipe = pipe;
  // Differs from the id of the process that really serves the pipe, so the comparison fails even
  // though the pipe itself answers.
  options.endpoint.server_process = [] { return std::optional<DWORD>(::GetCurrentProcessId() + 4); };
  r = call_service(Request{Request::Status{}}, options);
  other.wait();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "talking to the service: the pipe is not served by the RamDisk service");
  EXPECT_FALSE(other.got_request());
}

TEST(CallService, TheServiceMayActAsItsCaller) {
  // A service that does a request's work as the user who asked needs an impersonation token of
  // the caller, not one that only tells who it is. Wine gives every pipe server the client's
  // token at impersonation level whatever the client asked; Windows keeps to the client's flags.
  std::string pipe = PipeServer::unique_name();
  // Starts at the lowest level, so the final comparison cannot pass on a value that was never
  // filled in.
  SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous;
  bool took_token = false;
  // The callback needs the server's handle, but it is written before the server exists. The
  // pointer is set right after construction and before the call that brings the callback its
  // client.
  PipeServer* server_of_test = nullptr;
  PipeServer server(pipe, R"({"version":2,"response":"done"})", [&] {
    if (!::ImpersonateNamedPipeClient(server_of_test->handle())) return;
    HANDLE token = nullptr;
    // TRUE has the access check made against the process's own token and not the caller's, which
    // the thread is wearing at this point.
    if (::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
      DWORD size = 0;
      took_token =
          ::GetTokenInformation(token, TokenImpersonationLevel, &level, sizeof level, &size) != FALSE;
      ::CloseHandle(token);
    }
    ::RevertToSelf();
  });
  server_of_test = &server;
  auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
  // The callback writes level and took_token on the server's side, so they are read only after
  // this.
  server.wait();
  ASSERT_TRUE(r) << r.error().message;
  ASSERT_TRUE(took_token);
  EXPECT_EQ(level, SecurityImpersonation);
}

TEST(CallService, AReplyIsWaitedForUpToTheLimit) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    milliseconds answer_after;
    milliseconds limit;
    const char* error;  // none: the reply is read
  };
  // A negative answer_after stands for a server that never answers by itself; it is held until the
  // event is set.
  const Case cases[] = {
      {"a late answer within the limit", milliseconds(400), milliseconds(5000), nullptr},
      {"no answer", milliseconds(-1), milliseconds(500), "talking to the service: no answer within 500 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_setup_log();
    // The server takes the request and answers after the span, or, without one, holds the
    // connection unanswered until the call has ended (two minutes at most, far past the limit).
    UniqueHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const std::string pipe = PipeServer::unique_name();
    // The wait doubles as the delay: with 400 ms it simply times out and the reply follows. The
    // event is declared before the server and so outlives the callback that waits on it.
    PipeServer server(pipe, R"({"version":2,"response":"done"})", [&] {
      ::WaitForSingleObject(release.get(), c.answer_after.count() < 0 ? 120000 : c.answer_after.count());
    });
    ServiceCallOptions options = served_by_this_process(pipe);
    options.answer_limit = c.limit;
    const auto start = std::chrono::steady_clock::now();
    const auto r = call_service(Request{Request::Status{}}, options);
    // Measured before the event is set, so the time the server needs to finish is not counted.
    const auto took = std::chrono::steady_clock::now() - start;
    ::SetEvent(release.get());
    server.wait();
    EXPECT_EQ(server.request(), R"({"version":2,"request":"status"})");
    if (!c.error) {
      ASSERT_TRUE(r) << r.error().message;
      EXPECT_TRUE(std::holds_alternative<Response::Done>(r->kind));
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, c.error);
    EXPECT_TRUE(no_answer(r.error()));
    EXPECT_GE(took, c.limit);
    // Leaves a slow machine plenty of room, yet stays well below the server's two minutes, so the
    // call must have ended by its own limit.
    EXPECT_LT(took, c.limit + std::chrono::minutes(1));
    EXPECT_THAT(setup_log(), HasSubstr("  the RamDisk service did not answer \"status\" within 500 ms\n"));
  }
}

// One pipe instance, taken by another client until `busy_for` has passed (or for good).
class BusyPipe {
 public:
  // The pipe allows a single instance, so once other_client_ holds it, a further open fails with
  // ERROR_PIPE_BUSY. The thread starts last, when both handles are set.
  BusyPipe(std::string pipe, std::chrono::milliseconds busy_for) : pipe_(std::move(pipe)) {
    server_ = ::CreateNamedPipeW(to_wide(pipe_).c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 65536, 65536, 0,
                                 nullptr);
    // Opened before ConnectNamedPipe, which then finds its client present and returns at once. In
    // the reverse order this thread would block with nobody left to connect.
    other_client_ = ::CreateFileW(to_wide(pipe_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ::ConnectNamedPipe(server_, nullptr);
    thread_ = std::thread([this, busy_for] {
      // For good: the thread ends here and the pipe stays taken until the destructor.
      if (busy_for.count() < 0) return;
      std::this_thread::sleep_for(busy_for);
      ::CloseHandle(other_client_);
      // Marks the handle as closed, so the destructor does not close it a second time.
      other_client_ = INVALID_HANDLE_VALUE;
      ::DisconnectNamedPipe(server_);
      // ERROR_PIPE_CONNECTED is a success too: the waiting client got in between the disconnect
      // and this call.
      if (!::ConnectNamedPipe(server_, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) return;
      char request[4096];
      DWORD got = 0;
      if (!::ReadFile(server_, request, sizeof request, &got, nullptr)) return;
      // Sent without its terminating zero, which would otherwise become a stray byte after the
      // JSON.
      const char reply[] = R"({"version":2,"response":"done"})";
      ::WriteFile(server_, reply, sizeof reply - 1, &got, nullptr);
      ::ReadFile(server_, request, sizeof request, &got, nullptr);  // until the client goes
    });
  }
  ~BusyPipe() {
    // Joined first, because the thread may still be using both handles and changing other_client_.
    thread_.join();
    if (other_client_ != INVALID_HANDLE_VALUE) ::CloseHandle(other_client_);
    ::CloseHandle(server_);
  }
  // The constructor cannot report a failure, so tests ask here, and right away: once busy_for has
  // passed, the thread clears other_client_ and this turns false.
  bool ready() const { return server_ != INVALID_HANDLE_VALUE && other_client_ != INVALID_HANDLE_VALUE; }

 private:
  std::string pipe_;
  HANDLE server_ = INVALID_HANDLE_VALUE;
  HANDLE other_client_ = INVALID_HANDLE_VALUE;
  std::thread thread_;
};

TEST(CallService, ABusyPipeIsWaitedForUpToFiveSeconds) {
  using std::chrono::milliseconds;
  {
    std::string pipe = PipeServer::unique_name();
    BusyPipe busy(pipe, milliseconds(700));
    ASSERT_TRUE(busy.ready());
    auto start = std::chrono::steady_clock::now();
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_TRUE(std::holds_alternative<Response::Done>(r->kind));
    // Less than the 700 ms, because the thread's sleep began before start was taken. It still
    // proves that the call waited for the pipe.
    EXPECT_GE(took, milliseconds(500));
  }
  {
    std::string pipe = PipeServer::unique_name();
    BusyPipe busy(pipe, milliseconds(-1));
    ASSERT_TRUE(busy.ready());
    auto start = std::chrono::steady_clock::now();
    auto r = call_service(Request{Request::Status{}}, served_by_this_process(pipe));
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    // The busy pipe's own error, not the wait's.
    EXPECT_THAT(r.error().message, StartsWith("the RamDisk service is not running ("));
    // Error 231 is ERROR_PIPE_BUSY.
    EXPECT_THAT(r.error().message, HasSubstr("(os error 231)); start"));
    EXPECT_GE(took, milliseconds(4900));
    // A pipe that stays busy for the full five seconds counts as a service that is not running;
    // the shorter limit below counts as no answer.
    EXPECT_FALSE(no_answer(r.error()));
  }
  {
    // Below the five seconds, the call's own limit ends the wait.
    remove_setup_log();
    std::string pipe = PipeServer::unique_name();
    BusyPipe busy(pipe, milliseconds(-1));
    ASSERT_TRUE(busy.ready());
    ServiceCallOptions options = served_by_this_process(pipe);
    options.answer_limit = milliseconds(1000);
    auto start = std::chrono::steady_clock::now();
    auto r = call_service(Request{Request::Status{}}, options);
    auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r);
    // A limit of whole seconds is worded in seconds: 1000 ms reads "1 s", while 500 ms stays in
    // milliseconds.
    EXPECT_EQ(r.error().message, "talking to the service: no connection within 1 s");
    EXPECT_TRUE(no_answer(r.error()));
    EXPECT_GE(took, milliseconds(900));
    // Below five seconds, so it was the call's limit and not the general wait that ended it.
    EXPECT_LT(took, milliseconds(4000));
    EXPECT_THAT(setup_log(),
                HasSubstr("  the RamDisk service did not take the connection for \"status\" within 1 s\n"));
  }
}

// ---- declining AutoPlay around requests that make a volume appear ----

bool on_ram_disk(std::string_view path) { return path.size() >= 2 && (path[0] == 'R' || path[0] == 'r'); }

// What the shell does before AutoPlay: ask the object registered in the Running Object Table.
// E_NOINTERFACE when none is registered.
HRESULT shell_asks(const wchar_t* path) {
  // Has to equal the id under which the client registers its object; otherwise the lookup finds
  // nothing and declining looks like not declining.
  static const CLSID clsid = {0x331F1768, 0x05A9, 0x4DDD, {0xB8, 0x6E, 0xDA, 0xE3, 0x4D, 0xDC, 0x99, 0x8A}};
  ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // All start as null, because the chain below stops at its first failure and the releases then
  // cover just what was obtained.
  IRunningObjectTable* table = nullptr;
  IMoniker* moniker = nullptr;
  IUnknown* object = nullptr;
  IQueryCancelAutoPlay* canceller = nullptr;
  HRESULT hr = E_NOINTERFACE;
  if (SUCCEEDED(::GetRunningObjectTable(0, &table)) && SUCCEEDED(::CreateClassMoniker(clsid, &moniker)) &&
      table->GetObject(moniker, &object) == S_OK &&
      SUCCEEDED(object->QueryInterface(IID_IQueryCancelAutoPlay, reinterpret_cast<void**>(&canceller)))) {
    // S_FALSE cancels AutoPlay for the path, S_OK lets it go ahead.
    hr = canceller->AllowAutoPlay(path, 0, L"", 0);
  }
  // The interfaces must be released before CoUninitialize ends COM on this thread.
  if (canceller) canceller->Release();
  if (object) object->Release();
  if (moniker) moniker->Release();
  if (table) table->Release();
  ::CoUninitialize();
  return hr;
}

// A window of the taskbar's class, which the client looks for before declining.
class FakeTaskbar {
 public:
  FakeTaskbar() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Shell_TrayWnd";
    ::RegisterClassW(&wc);
    // Never shown and without size, since it only has to be found by its class name.
    window_ =
        ::CreateWindowExW(0, L"Shell_TrayWnd", L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  }
  // The window goes first, as a class cannot be unregistered while a window of it exists. Windows
  // lets only the creating thread destroy a window, so the object must die on the thread that made
  // it.
  ~FakeTaskbar() {
    ::DestroyWindow(window_);
    ::UnregisterClassW(L"Shell_TrayWnd", ::GetModuleHandleW(nullptr));
  }
  bool made() const { return window_ != nullptr; }

 private:
  HWND window_ = nullptr;
};

const std::string CREATED =
    R"({"version":2,"response":"created","disk":{"id":"A","name":"N","size":1,"fileSystem":"ntfs","encrypted":false,)"
    R"("access":"all","mountPoints":["R:\\","C:\\Mnt\\R"],"held":1,"bytesRead":0,"bytesWritten":0},"issues":[]})";

struct GateCase {
  const char* what;
  Request request;
  std::string reply;
  // Whether an object must be registered while the server holds the request.
  bool declines;
};

TEST(CallService, DeclinesAutoplayOnlyAroundRequestsThatMakeAVolume) {
  FakeTaskbar taskbar;
  ASSERT_TRUE(taskbar.made());
  std::vector<GateCase> cases;
  cases.push_back({"status", Request{Request::Status{}}, R"({"version":2,"response":"done"})", false});
  cases.push_back({"create", Request{Request::Create{DiskSpec{"N", ByteCount{1}}}}, CREATED, true});
  // The same kind as the next case apart from the dry-run flag, so the choice cannot rest on the
  // kind of request alone.
  cases.push_back({"resize, dry run", Request{Request::Resize{"A", ByteCount{2}, true}},
                   R"({"version":2,"response":"done"})", false});
  cases.push_back({"resize", Request{Request::Resize{"A", ByteCount{2}, false}},
                   R"({"version":2,"response":"resized","name":"N","old":4,"new":2,"done":true})", true});
  cases.push_back(
      {"startup-create", Request{Request::StartupCreate{"S"}}, R"({"version":2,"response":"done"})", true});
  cases.push_back({"restore-copy", Request{Request::RestoreCopy{"S", 1, false}},
                   R"({"version":2,"response":"done"})", true});
  cases.push_back({"import", Request{Request::Import{}}, R"({"version":2,"response":"done"})", true});
  for (const GateCase& c : cases) {
    std::string pipe = PipeServer::unique_name();
    // Neither expected value is S_OK, so a callback that never ran cannot pass.
    HRESULT during = S_OK;
    PipeServer server(pipe, c.reply, [&] { during = shell_asks(L"R:\\"); });
    ServiceCallOptions options = served_by_this_process(pipe);
    options.autoplay.is_ram_disk_path = on_ram_disk;
    // A decliner that waited for the folder mount point would take the two minutes.
    options.autoplay.wait_limit = std::chrono::minutes(2);
    auto start = std::chrono::steady_clock::now();
    auto r = call_service(c.request, options);
    auto took = std::chrono::steady_clock::now() - start;
    server.wait();
    ASSERT_TRUE(r) << c.what << ": " << r.error().message;
    EXPECT_EQ(during, c.declines ? S_FALSE : E_NOINTERFACE) << c.what;
    // R:\ was declined during the exchange, and the folder mount point is not waited for.
    EXPECT_LT(took, std::chrono::minutes(1)) << c.what;
    // Asked again from the test's own thread: the registration must be gone when call_service
    // returns, in the declining cases as well.
    EXPECT_EQ(shell_asks(L"R:\\"), E_NOINTERFACE) << c.what << ": still registered after the call";
  }
}

// The reply names R:\, but no callback asks about it, so the client waits in vain under the
// default limit. The bounds show that it does wait and that it gives up after about three seconds.
TEST(CallService, WaitsForTheCreatedDrivesRootAtMostThreeSeconds) {
  FakeTaskbar taskbar;
  std::string pipe = PipeServer::unique_name();
  PipeServer server(pipe, CREATED);  // nobody asks: the decliner waits for R:\ in vain
  ServiceCallOptions options = served_by_this_process(pipe);
  options.autoplay.is_ram_disk_path = on_ram_disk;
  auto start = std::chrono::steady_clock::now();
  auto r = call_service(Request{Request::Create{DiskSpec{"N", ByteCount{1}}}}, options);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_GE(took, std::chrono::milliseconds(2900));
  EXPECT_LT(took, std::chrono::milliseconds(6000));
}

TEST(CallService, AnotherDeclinerOfTheProductMeansNoDeclining) {
  FakeTaskbar taskbar;
  // Created without being owned, so its mere existence under this name has to stop the client. The
  // name must match the client's exactly. It is closed before the first assertion on the result,
  // so a failure does not carry it into later tests.
  HANDLE other = ::CreateMutexW(nullptr, FALSE, L"Local\\Quolix RamDisk declines AutoPlay");
  ASSERT_NE(other, nullptr);
  std::string pipe = PipeServer::unique_name();
  HRESULT during = S_OK;
  PipeServer server(pipe, CREATED, [&] { during = shell_asks(L"R:\\"); });
  ServiceCallOptions options = served_by_this_process(pipe);
  options.autoplay.is_ram_disk_path = on_ram_disk;
  auto r = call_service(Request{Request::Create{DiskSpec{"N", ByteCount{1}}}}, options);
  server.wait();
  ::CloseHandle(other);
  ASSERT_TRUE(r);
  // The call itself succeeds; only the registration is left out.
  EXPECT_EQ(during, E_NOINTERFACE);
}

// Uses the default endpoint to get a failed result without a server. Such a result holds no
// response, so its error text must come back unchanged.
TEST(UnexpectedAnswer, OfAFailedCallIsItsText) {
  auto r = call_service(Request{Request::Status{}});
  ASSERT_FALSE(r);
  EXPECT_EQ(unexpected_answer(r), r.error().message);
}

}  // namespace
}  // namespace qv::protocol
