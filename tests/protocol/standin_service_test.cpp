// The client against the stand-in service, installed and started through the Service Control
// Manager (each run gets a Wine prefix of its own).
#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

#include "common/utf.h"
#include "common/win32.h"
#include "protocol/service_client.h"
#include "protocol/unexpected_answer.h"
#include "tests/common/holds_within.h"

namespace qv::protocol {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::wstring service_program() {
  std::string path = "Z:" + std::string(QV_RAMDISK_SERVICE_EXE);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return to_wide(path);
}

std::filesystem::path standin_folder() {
  wchar_t* path = nullptr;
  std::filesystem::path base = L"C:\\ProgramData";
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path))) base = path;
  ::CoTaskMemFree(path);
  return base / L"Quolix Standin";
}

void write_scenario(const std::string& json) {
  std::filesystem::create_directories(standin_folder());
  std::ofstream(standin_folder() / L"ramdisk-service.json", std::ios::binary | std::ios::trunc) << json;
}

std::string read_request_log() {
  std::ifstream in(standin_folder() / L"ramdisk-service.log", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with one argument; gives its exit code and standard error.
std::pair<DWORD, std::string> run_service_program(const std::wstring& argument) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ::CreatePipe(&read_end, &write_end, &inherit, 0);
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{sizeof startup};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = write_end;
  startup.hStdOutput = write_end;
  startup.hStdInput = nullptr;
  std::wstring command = L"\"" + service_program() + L"\" " + argument;
  PROCESS_INFORMATION process{};
  BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
  ::CloseHandle(write_end);
  std::string output;
  DWORD code = 0xFFFFFFFF;
  if (started) {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, chunk, sizeof chunk, &got, nullptr) && got > 0) output.append(chunk, got);
    ::WaitForSingleObject(process.hProcess, 30000);
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  ::CloseHandle(read_end);
  return {code, output};
}

void remove_service() {
  SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return;
  if (SC_HANDLE service =
          ::OpenServiceW(manager, SERVICE_NAME, SERVICE_STOP | DELETE | SERVICE_QUERY_STATUS)) {
    SERVICE_STATUS status{};
    ::ControlService(service, SERVICE_CONTROL_STOP, &status);
    (void)test::holds_within(
        [&] { return !::QueryServiceStatus(service, &status) || status.dwCurrentState == SERVICE_STOPPED; },
        std::chrono::seconds(5));
    ::DeleteService(service);
    ::CloseServiceHandle(service);
  }
  ::CloseServiceHandle(manager);
}

const char* SCENARIO = R"({"disks":[
  {"id":"A1","name":"Scratch","size":1073741824,"fileSystem":"ntfs","encrypted":false,"access":"all",
   "mountPoints":["R:\\"],"held":1073741824,"bytesRead":0,"bytesWritten":0},
  {"id":"B2","name":"Build \"x\"","size":2147483648,"fileSystem":"exfat","encrypted":true,"access":"me",
   "mountPoints":[],"held":4096,"bytesRead":5,"bytesWritten":6}]})";

class StandinService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    write_scenario(SCENARIO);
    auto [code, output] = run_service_program(L"install");
    ASSERT_EQ(code, 0u) << output;
  }
  static void TearDownTestSuite() { remove_service(); }
};

TEST_F(StandinService, StatusEjectAndStartApp) {
  auto status = call_service(Request{Request::Status{}});
  ASSERT_TRUE(status) << status.error().message;
  const auto& disks = std::get<Response::Status>(status->kind).status.disks;
  ASSERT_EQ(disks.size(), 2u);
  EXPECT_EQ(disks[0].id, "A1");
  EXPECT_EQ(disks[1].name, "Build \"x\"");

  auto ejected = call_service(Request{Request::Eject{"A1", true}});
  ASSERT_TRUE(ejected) << ejected.error().message;
  EXPECT_EQ(std::get<Response::Ejected>(ejected->kind).name, "Scratch");
  EXPECT_THAT(read_request_log(), HasSubstr(R"({"version":2,"request":"eject","disk":"A1","force":true})"));

  status = call_service(Request{Request::Status{}});
  ASSERT_TRUE(status);
  ASSERT_EQ(std::get<Response::Status>(status->kind).status.disks.size(), 1u);

  auto again = call_service(Request{Request::Eject{"A1", true}});
  ASSERT_TRUE(again);
  ASSERT_TRUE(std::holds_alternative<Response::Error>(again->kind));
  EXPECT_EQ(std::get<Response::Error>(again->kind).error.kind, ServiceErrorKind::NotFound);

  auto started = call_service(Request{Request::StartApp{{1, 3}}});
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_TRUE(std::holds_alternative<Response::Done>(started->kind));
  EXPECT_THAT(read_request_log(), HasSubstr(R"("sessions":[1,3])"));

  auto other = call_service(Request{Request::SaveInterval{5}});
  ASSERT_TRUE(other);
  ASSERT_TRUE(std::holds_alternative<Response::Error>(other->kind));
  EXPECT_EQ(std::get<Response::Error>(other->kind).error.kind, ServiceErrorKind::BadRequest);
  EXPECT_EQ(unexpected_answer(other), "the stand-in service does not handle \"save-interval\"");
}

TEST_F(StandinService, ScenarioFailuresReachTheCaller) {
  write_scenario(R"({"disks":[],"replies":{"status":""},
    "errors":{"start-app":{"kind":"denied","message":"Not now.","issues":[{"issue":"empty-name"},
    {"issue":"letter-in-use","letter":"R"}]}},"pad":{"eject":4194305}})");
  auto empty = call_service(Request{Request::Status{}});
  ASSERT_FALSE(empty);
  EXPECT_THAT(empty.error().message,
              StartsWith("unexpected answer from the service: unexpected end of input"));
  auto denied = call_service(Request{Request::StartApp{{1}}});
  EXPECT_EQ(unexpected_answer(denied), "Not now.\n  Drive R: is taken.");
  auto large = call_service(Request{Request::Eject{"B2", true}});
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message, "talking to the service: message too large");
  write_scenario(SCENARIO);
}

// The service's state once it has left the pending states, or the last state seen when the
// time ran out.
DWORD settled_state(SC_HANDLE service, std::chrono::milliseconds limit) {
  SERVICE_STATUS status{};
  (void)test::holds_within(
      [&] {
        if (!::QueryServiceStatus(service, &status)) status.dwCurrentState = 0;
        return status.dwCurrentState != SERVICE_STOP_PENDING &&
               status.dwCurrentState != SERVICE_START_PENDING;
      },
      limit, std::chrono::milliseconds(10));
  return status.dwCurrentState;
}

// A stop that comes as one client has gone and before the next pipe instance listens, or while
// a client waits for an answer the service holds back, ends the service all the same. Both holds
// last an hour, so a stop that waited for either would not end within the minute allowed.
TEST_F(StandinService, StopsWhateverItsPipeLoopIsDoing) {
  using std::chrono::milliseconds;
  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), SERVICE_NAME, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS));
  ASSERT_TRUE(service);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const bool held_answer = round % 3 == 2;
    const char* scenarios[] = {SCENARIO, R"({"pipe_gap":3600000})", R"({"delays":{"status":3600000}})"};
    write_scenario(scenarios[round % 3]);
    if (settled_state(service.get(), milliseconds(10000)) != SERVICE_RUNNING) {
      ASSERT_TRUE(::StartServiceW(service.get(), 0, nullptr));
      ASSERT_EQ(settled_state(service.get(), milliseconds(10000)), static_cast<DWORD>(SERVICE_RUNNING));
    }
    std::thread waiting;
    if (held_answer) {
      waiting = std::thread([] { (void)call_service(Request{Request::Status{}}); });
      ASSERT_TRUE(test::holds_within([] { return read_request_log().find("status") != std::string::npos; },
                                     std::chrono::seconds(10)));
    } else {
      // A client that comes and goes: the loop is then on its way to the next instance (and
      // held there for a while with a gap).
      auto status = call_service(Request{Request::Status{}});
      ASSERT_TRUE(status) << status.error().message;
    }
    SERVICE_STATUS status{};
    ASSERT_TRUE(::ControlService(service.get(), SERVICE_CONTROL_STOP, &status));
    const DWORD state = settled_state(service.get(), milliseconds(60000));
    if (waiting.joinable()) waiting.join();
    ::DeleteFileW((standin_folder() / L"ramdisk-service.log").c_str());
    ASSERT_EQ(state, static_cast<DWORD>(SERVICE_STOPPED));
  }
}

TEST(StandinServiceProgram, RefusesOtherArguments) {
  auto [code, output] = run_service_program(L"frobnicate");
  EXPECT_NE(code, 0u);
  EXPECT_THAT(output, StartsWith("ramdisk-service: "));
}

}  // namespace
}  // namespace qv::protocol
