// Stand-in for the product's service: registers and starts itself as "QuolixRamDiskService"
// with "install", and as a service answers "\\.\pipe\QuolixRamDisk" with protocol version 2.
// What it reports and how it fails comes from a scenario file that tests write:
//
//   <ProgramData known folder>\Quolix Standin\ramdisk-service.json
//   {
//     "disks":   [ <RamDisk objects, sent as they are> ],
//     "delays":  { "<request kind>": <milliseconds before the reply> },
//     "errors":  { "<request kind>": <ServiceError object sent in an "error" reply> },
//     "replies": { "<request kind>": "<the whole reply text, sent as it is>" or [<its bytes>] },
//     "pad":     { "<request kind>": <pad the reply with blanks to this many bytes> },
//     "holds":   { "<request kind>": "<a file's path: no reply until it exists, two minutes at most>" },
//     "install": "<reason>"   (with "install": fails with this reason before registering)
//     "pipe_gap": <milliseconds the pipe loop waits after a client before its next instance>
//   }
//
// Each request received is appended as one line to ramdisk-service.log beside the scenario.
// "start-app" starts the app beside the service once with "--background", whatever the sessions
// (every Wine process shares one session); without an app beside it, it only answers.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;

constexpr wchar_t SERVICE_NAME[] = L"QuolixRamDiskService";
constexpr wchar_t DISPLAY_NAME[] = L"Quolix RamDisk";
constexpr wchar_t PIPE_NAME[] = L"\\\\.\\pipe\\QuolixRamDisk";

SERVICE_STATUS_HANDLE g_status_handle = nullptr;

std::string narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n =
      ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// The known folder, not %ProgramData%: a service's environment may name another place.
std::wstring data_folder() {
  wchar_t* path = nullptr;
  std::wstring base = L"C:\\ProgramData";
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &path))) base = path;
  ::CoTaskMemFree(path);
  return base + L"\\Quolix Standin";
}

std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = n ? std::wstring(text, n) : std::wstring(L"unknown error");
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                              message.back() == L'.')) {
    message.pop_back();
  }
  return narrow(message) + " (os error " + std::to_string(code) + ")";
}

// ---- the scenario and the answers ----

json load_scenario() {
  std::ifstream in(std::filesystem::path(data_folder() + L"\\ramdisk-service.json"), std::ios::binary);
  if (!in) return json::object();
  json scenario = json::parse(in, nullptr, false);
  return scenario.is_object() ? scenario : json::object();
}

void log_request(const std::string& text) {
  ::CreateDirectoryW(data_folder().c_str(), nullptr);
  std::ofstream out(std::filesystem::path(data_folder() + L"\\ramdisk-service.log"),
                    std::ios::binary | std::ios::app);
  out << text << "\n";
}

std::set<std::string> g_ejected;  // disk ids, for the life of the service process

bool start_app() {
  wchar_t own[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, own, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  std::wstring folder(own, length);
  folder.resize(folder.find_last_of(L'\\'));
  const std::wstring app = folder + L"\\QuolixRamDisk.exe";
  if (::GetFileAttributesW(app.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  std::wstring command = L"\"" + app + L"\" --background";
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &info)) {
    return false;
  }
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return true;
}

json error_reply(const std::string& kind, const std::string& message) {
  return json{{"version", 2}, {"response", "error"}, {"error", {{"kind", kind}, {"message", message}}}};
}

std::string answer(const std::string& request_text) {
  json scenario = load_scenario();
  json request = json::parse(request_text, nullptr, false);
  std::string kind = request.is_object() && request.contains("request") && request["request"].is_string()
                         ? request["request"].get<std::string>()
                         : std::string();

  if (auto delays = scenario.find("delays"); delays != scenario.end() && delays->contains(kind)) {
    ::Sleep((*delays)[kind].get<DWORD>());
  }
  if (auto holds = scenario.find("holds"); holds != scenario.end() && holds->contains(kind)) {
    // A test acts while the setup waits for this reply, and lets it go by making the file.
    const std::filesystem::path release(
        std::u8string(reinterpret_cast<const char8_t*>((*holds)[kind].get<std::string>().c_str())));
    std::error_code ignored;
    for (int waited = 0; waited < 120000 && !std::filesystem::exists(release, ignored); waited += 50)
      ::Sleep(50);
  }
  if (auto replies = scenario.find("replies"); replies != scenario.end() && replies->contains(kind)) {
    const json& given = (*replies)[kind];
    if (!given.is_array()) return given.get<std::string>();
    std::string bytes;
    for (const json& b : given) bytes += static_cast<char>(b.get<int>());
    return bytes;
  }

  json reply;
  if (auto errors = scenario.find("errors"); errors != scenario.end() && errors->contains(kind)) {
    reply = json{{"version", 2}, {"response", "error"}, {"error", (*errors)[kind]}};
  } else if (kind.empty()) {
    reply = error_reply("bad-request", "the request is not one this service understands");
  } else if (kind == "status") {
    json disks = json::array();
    std::uint64_t held = 0;
    for (const json& disk : scenario.value("disks", json::array())) {
      if (disk.is_object() && g_ejected.count(disk.value("id", "")) != 0) continue;
      if (disk.is_object() && disk.contains("held") && disk["held"].is_number_unsigned()) {
        held += disk["held"].get<std::uint64_t>();
      }
      disks.push_back(disk);
    }
    MEMORYSTATUSEX memory{sizeof memory};
    ::GlobalMemoryStatusEx(&memory);
    reply =
        json{{"version", 2},
             {"response", "status"},
             {"memory",
              {{"physical", memory.ullTotalPhys}, {"available", memory.ullAvailPhys}, {"ramDisks", held}}},
             {"disks", disks}};
  } else if (kind == "eject") {
    std::string id = request.value("disk", "");
    reply = error_reply("not-found", "there is no RAM disk " + id);
    for (const json& disk : scenario.value("disks", json::array())) {
      if (!disk.is_object() || disk.value("id", "") != id || g_ejected.count(id) != 0) continue;
      g_ejected.insert(id);
      reply = json{{"version", 2}, {"response", "ejected"}, {"id", id}, {"name", disk.value("name", "")}};
      break;
    }
  } else if (kind == "start-app") {
    reply = start_app() ? json{{"version", 2}, {"response", "done"}}
                        : error_reply("system", "the stand-in service could not start the app");
  } else {
    reply = error_reply("bad-request", "the stand-in service does not handle \"" + kind + "\"");
  }

  std::string text = reply.dump(-1, ' ', false, json::error_handler_t::replace);
  if (auto pad = scenario.find("pad"); pad != scenario.end() && pad->contains(kind)) {
    std::size_t size = (*pad)[kind].get<std::size_t>();
    if (text.size() < size) text.append(size - text.size(), ' ');
  }
  return text;
}

// ---- the pipe ----

HANDLE g_stop = nullptr;  // set at a stop; the pipe loop waits on it beside each connection

// The pipe's instances are overlapped, so that a stop ends the wait for a client; a transfer
// on them is waited for to its end here, as a synchronous one would be.
BOOL transfer(HANDLE pipe, bool reading, void* data, DWORD size, DWORD& done) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!overlapped.hEvent) return FALSE;
  BOOL ok = reading ? ::ReadFile(pipe, data, size, nullptr, &overlapped)
                    : ::WriteFile(pipe, data, size, nullptr, &overlapped);
  if (ok || ::GetLastError() == ERROR_IO_PENDING) ok = ::GetOverlappedResult(pipe, &overlapped, &done, TRUE);
  const DWORD error = ::GetLastError();
  ::CloseHandle(overlapped.hEvent);
  ::SetLastError(error);
  return ok;
}

bool read_message(HANDLE pipe, std::string& message) {
  message.clear();
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    BOOL ok = transfer(pipe, true, chunk, sizeof chunk, got);
    message.append(chunk, got);
    if (ok) return true;
    if (::GetLastError() != ERROR_MORE_DATA) return false;
  }
}

std::mutex g_answering;  // one answer at a time: the scenario state is shared

void serve_client(HANDLE pipe) {
  std::string request;
  if (read_message(pipe, request)) {
    std::string reply;
    {
      std::lock_guard lock(g_answering);
      log_request(request);
      reply = answer(request);
    }
    DWORD written = 0;
    transfer(pipe, false, reply.data(), static_cast<DWORD>(reply.size()), written);
    ::FlushFileBuffers(pipe);
  }
  ::DisconnectNamedPipe(pipe);
  ::CloseHandle(pipe);
}

HANDLE g_listening = nullptr;  // set once the first pipe instance exists

bool stopping() { return ::WaitForSingleObject(g_stop, 0) == WAIT_OBJECT_0; }

// Waits for a client on the instance, or for the stop, whichever comes first.
bool client_connected(HANDLE pipe) {
  HANDLE connected = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!connected) return false;
  OVERLAPPED overlapped{};
  overlapped.hEvent = connected;
  bool ok = ::ConnectNamedPipe(pipe, &overlapped) != FALSE;
  if (!ok) {
    const DWORD error = ::GetLastError();
    ok = error == ERROR_PIPE_CONNECTED;
    if (error == ERROR_IO_PENDING) {
      HANDLE waits[] = {connected, g_stop};
      DWORD ignored = 0;
      if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        ok = ::GetOverlappedResult(pipe, &overlapped, &ignored, FALSE) != FALSE;
      } else {
        ::CancelIoEx(pipe, &overlapped);
        ::GetOverlappedResult(pipe, &overlapped, &ignored, TRUE);
      }
    }
  }
  ::CloseHandle(connected);
  return ok;
}

// Each client gets a thread of its own, so that a fresh instance is listening again at once.
void serve_pipe() {
  bool first = true;
  while (!stopping()) {
    // The scenario may hold the loop between one client and the next instance, the place where
    // a stop finds no instance listening; the stop ends the hold.
    if (!first) ::WaitForSingleObject(g_stop, load_scenario().value("pipe_gap", 0u));
    HANDLE pipe = ::CreateNamedPipeW(
        PIPE_NAME, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        PIPE_UNLIMITED_INSTANCES, 65536, 65536, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      ::WaitForSingleObject(g_stop, 100);
      continue;
    }
    if (first) ::SetEvent(g_listening);
    first = false;
    if (!client_connected(pipe) || stopping()) {
      ::DisconnectNamedPipe(pipe);
      ::CloseHandle(pipe);
      continue;
    }
    std::thread(serve_client, pipe).detach();
  }
}

// ---- the service ----

void report(DWORD state, DWORD exit_code = NO_ERROR) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWin32ExitCode = exit_code;
  status.dwWaitHint = state == SERVICE_RUNNING || state == SERVICE_STOPPED ? 0 : 3000;
  ::SetServiceStatus(g_status_handle, &status);
}

DWORD WINAPI control(DWORD code, DWORD, void*, void*) {
  if (code == SERVICE_CONTROL_STOP || code == SERVICE_CONTROL_SHUTDOWN) {
    report(SERVICE_STOP_PENDING);
    ::SetEvent(g_stop);
    return NO_ERROR;
  }
  return code == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI service_main(DWORD, wchar_t**) {
  g_stop = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!g_stop) return;
  g_status_handle = ::RegisterServiceCtrlHandlerExW(SERVICE_NAME, control, nullptr);
  if (!g_status_handle) return;
  report(SERVICE_START_PENDING);
  // Running means serving: a client that sees the state must find the pipe.
  g_listening = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread server(serve_pipe);
  if (g_listening) ::WaitForSingleObject(g_listening, 10000);
  report(SERVICE_RUNNING);
  server.join();
  report(SERVICE_STOPPED);
}

// ---- install ----

int fail_install(const std::string& reason) {
  std::fprintf(stderr, "ramdisk-service: %s\n", reason.c_str());
  return 1;
}

int install() {
  if (json scenario = load_scenario(); scenario.contains("install") && scenario["install"].is_string()) {
    return fail_install(scenario["install"].get<std::string>());
  }
  wchar_t path[MAX_PATH];
  DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH)
    return fail_install("finding this program: " + system_message(::GetLastError()));
  std::wstring command = L"\"" + std::wstring(path, n) + L"\"";

  SC_HANDLE manager = ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
  if (!manager) return fail_install("opening the service manager: " + system_message(::GetLastError()));
  SC_HANDLE service = ::CreateServiceW(manager, SERVICE_NAME, DISPLAY_NAME, SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                       command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
  if (!service && ::GetLastError() == ERROR_SERVICE_EXISTS) {
    service = ::OpenServiceW(manager, SERVICE_NAME, SERVICE_ALL_ACCESS);
    if (service) {
      ::ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_AUTO_START, SERVICE_NO_CHANGE,
                             command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, DISPLAY_NAME);
    }
  }
  if (!service) {
    DWORD error = ::GetLastError();
    ::CloseServiceHandle(manager);
    return fail_install("registering the service: " + system_message(error));
  }
  int rc = 0;
  if (!::StartServiceW(service, 0, nullptr) && ::GetLastError() != ERROR_SERVICE_ALREADY_RUNNING) {
    rc = fail_install("starting the service: " + system_message(::GetLastError()));
  } else {
    SERVICE_STATUS status{};
    for (int i = 0;
         i < 100 && ::QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_RUNNING; ++i) {
      ::Sleep(100);
    }
    if (status.dwCurrentState != SERVICE_RUNNING) rc = fail_install("the service did not start");
  }
  ::CloseServiceHandle(service);
  ::CloseServiceHandle(manager);
  return rc;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wstring(argv[1]) == L"install") return install();
  if (argc >= 2) return fail_install("unknown argument; the only one is \"install\"");
  SERVICE_TABLE_ENTRYW table[] = {{const_cast<wchar_t*>(SERVICE_NAME), service_main}, {nullptr, nullptr}};
  if (!::StartServiceCtrlDispatcherW(table)) {
    return fail_install("not started as a service: " + system_message(::GetLastError()));
  }
  return 0;
}
