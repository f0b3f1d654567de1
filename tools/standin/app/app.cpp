// The stand-in of the product's app. It creates the session's events "QuolixRamDisk.App.Quit"
// and "QuolixRamDisk.App.Uninstall" and, when one is set, exits with the hand-off code 21060.
// With "--settings ..." it sets "QuolixRamDisk.App.SettingsTaken" and exits; with
// "--put-back-folders" it puts the user's folders back (its "Folder Redirects.json" keeps no
// redirect), sets "QuolixRamDisk.App.PutBack" and exits; told by "QuolixRamDisk.App.Uninstall"
// it puts them back before it quits; "--forget-data" removes the user's app data folder
// ("%LOCALAPPDATA%\Quolix RamDisk"); "--background" and no argument keep it running (its window
// hidden). A scenario file changes that:
//
//   <ProgramData known folder>\Quolix Standin\app.json
//   { "ignore_signals": true, "exit_code": <code instead of 21060>, "delay_ms": <before quitting> }
//
// Each start is appended, with its arguments, as one line to app.log beside the scenario.
#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr DWORD HANDOFF_EXIT_CODE = 21060;

std::wstring known_folder(const KNOWNFOLDERID& id, const wchar_t* otherwise) {
  wchar_t* path = nullptr;
  std::wstring folder = otherwise;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

std::wstring data_folder() {
  return known_folder(FOLDERID_ProgramData, L"C:\\ProgramData") + L"\\Quolix Standin";
}

// The user's own data, as the product's app keeps it.
std::wstring user_data_folder() {
  return known_folder(FOLDERID_LocalAppData, L"C:\\users\\Public\\AppData\\Local") + L"\\Quolix RamDisk";
}

// The folders come back from the RAM disks: the record keeps no redirect.
void put_back_folders() {
  const std::wstring record = user_data_folder() + L"\\Folder Redirects.json";
  if (::GetFileAttributesW(record.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  std::ofstream(std::filesystem::path(record), std::ios::binary | std::ios::trunc) << R"({"redirects":[]})";
}

void forget_data() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(user_data_folder()), ignored);
}

// The scenario is tiny: a flat JSON object read by hand, so the app needs no JSON library.
std::string scenario_text() {
  std::ifstream in(std::filesystem::path(data_folder() + L"\\app.json"), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

long scenario_number(const std::string& text, const std::string& key, long otherwise) {
  const auto at = text.find("\"" + key + "\"");
  if (at == std::string::npos) return otherwise;
  const auto colon = text.find(':', at);
  if (colon == std::string::npos) return otherwise;
  return std::strtol(text.c_str() + colon + 1, nullptr, 10);
}

bool scenario_flag(const std::string& text, const std::string& key) {
  const auto at = text.find("\"" + key + "\"");
  return at != std::string::npos && text.find("true", at) < text.find_first_of(",}", at);
}

void log_start(const wchar_t* command_line) {
  ::CreateDirectoryW(data_folder().c_str(), nullptr);
  std::wofstream out(std::filesystem::path(data_folder() + L"\\app.log"), std::ios::app);
  out << command_line << L"\n";
}

std::wstring session_name(const wchar_t* name) {
  DWORD session = 0;
  ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
  return L"Session\\" + std::to_wstring(session) + L"\\" + name;
}

void set_event(const wchar_t* name) {
  HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, session_name(name).c_str());
  if (event) {
    ::SetEvent(event);
    ::CloseHandle(event);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
  log_start(arguments);
  const std::wstring args = arguments ? arguments : L"";
  if (args.rfind(L"--settings", 0) == 0) {
    set_event(L"QuolixRamDisk.App.SettingsTaken");
    return 0;
  }
  if (args.rfind(L"--put-back-folders", 0) == 0) {
    put_back_folders();
    set_event(L"QuolixRamDisk.App.PutBack");
    return 0;
  }
  if (args.rfind(L"--forget-data", 0) == 0) {
    forget_data();
    return 0;
  }

  const std::string scenario = scenario_text();
  HANDLE events[] = {
      ::CreateEventW(nullptr, FALSE, FALSE, session_name(L"QuolixRamDisk.App.Quit").c_str()),
      ::CreateEventW(nullptr, FALSE, FALSE, session_name(L"QuolixRamDisk.App.Uninstall").c_str())};
  if (!events[0] || !events[1]) return 1;
  for (;;) {
    const DWORD which = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (scenario_flag(scenario, "ignore_signals")) continue;
    if (which == WAIT_OBJECT_0 + 1) put_back_folders();
    ::Sleep(static_cast<DWORD>(scenario_number(scenario, "delay_ms", 0)));
    return static_cast<int>(scenario_number(scenario, "exit_code", HANDOFF_EXIT_CODE));
  }
}
