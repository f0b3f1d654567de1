#pragma once
// Runs the real setup program from inside Wine, so that its whole 32-bit exit code is seen.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"
#include "protocol/service_client.h"
#include "setup/service_control.h"

namespace qv::test {

// A program the build hands in: the variable holds its Unix path, which Wine shows on Z:.
inline std::wstring program_from_environment(const char* variable) {
  const char* unix_path = std::getenv(variable);
  std::string path = std::string("Z:") + (unix_path ? unix_path : "");
  for (char& c : path) c = c == '/' ? '\\' : c;
  return to_wide(path);
}

// The setup program's path, from QV_SETUP_EXE.
inline std::wstring setup_exe() { return program_from_environment("QV_SETUP_EXE"); }

// The setup program that reads the prefix user as Administrators, from QV_TRUSTING_SETUP_EXE:
// Wine names that user as the owner of every folder, which the shipped program rightly refuses
// to install below.
inline std::wstring trusting_setup_exe() { return program_from_environment("QV_TRUSTING_SETUP_EXE"); }

// A run that talks to the service may wait out each of the setup's own bounds on it once (an
// answer, a start still pending, a stop, a start) and still be right: its limit follows from
// them, with a minute for the rest, so that only a run past all of them counts as a hang.
inline constexpr DWORD SCENARIO_LIMIT_MS =
    static_cast<DWORD>((protocol::SERVICE_ANSWER_LIMIT + SERVICE_START_PENDING_LIMIT + SERVICE_STOP_LIMIT +
                        SERVICE_RUN_LIMIT + std::chrono::minutes(1))
                           .count());

struct Run {
  std::uint32_t exit_code = 0;
  bool timed_out = false;
};

inline std::string read_log() {
  std::ifstream in(std::filesystem::path(setup_log_path()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void remove_log() { ::DeleteFileW(setup_log_path().c_str()); }

// Where each thread of the process waits, and of our programs beside it (the setups, the app,
// the stand-in service), as Wine's debugger tells. A run past its limit shows this before it
// is ended, so that a rare hang names its cause instead of its symptom. When none of the
// debugger's blocks is the run's, all that it wrote is shown: a report that names nothing is
// itself a finding.
inline std::string backtraces_of(DWORD process_id, DWORD timeout_ms = 120000) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  UniqueHandle read_end, write_end;
  if (!::CreatePipe(read_end.put(), write_end.put(), &inherit, 0)) {
    return "no pipe for the debugger: os error " + std::to_string(::GetLastError()) + "\n";
  }
  ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{sizeof startup};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end.get();
  startup.hStdError = write_end.get();
  std::wstring command = L"winedbg.exe --command \"bt all\"";
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info)) {
    return "the debugger did not start: os error " + std::to_string(::GetLastError()) + "\n";
  }
  UniqueHandle debugger(info.hProcess), thread(info.hThread);
  write_end.reset();
  std::string text;
  std::thread reader([&] {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(read_end.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  });
  const bool ended = ::WaitForSingleObject(debugger.get(), timeout_ms) == WAIT_OBJECT_0;
  if (!ended) ::TerminateProcess(debugger.get(), 1);
  reader.join();
  // One block per thread, each headed "Backtracing for thread {} in process {} ({program}):".
  char own[32];
  std::snprintf(own, sizeof own, "in process %04lx ", static_cast<unsigned long>(process_id));
  std::string kept;
  std::size_t at = text.find("Backtracing for thread");
  while (at != std::string::npos) {
    const std::size_t next = text.find("Backtracing for thread", at + 1);
    const std::string block = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
    const std::string header = block.substr(0, block.find('\n'));
    if (header.find(own) != std::string::npos || header.find("Quolix") != std::string::npos ||
        header.find("Setup") != std::string::npos || header.find("ramdisk-service") != std::string::npos ||
        header.find("standin") != std::string::npos) {
      kept += block;
    }
    at = next;
  }
  if (!ended) kept += "(the debugger had not ended after " + std::to_string(timeout_ms) + " ms)\n";
  if (kept.find("Backtracing for thread") == std::string::npos) {
    kept += "no thread of the run in the debugger's report; all it wrote:\n" + text + "\n";
  }
  return kept;
}

// Runs a program and waits for it; one that outlives the timeout is ended and marked, after the
// stacks of its threads and the setup log as they stood at the limit are shown.
inline Run run_program(const std::wstring& program, const std::wstring& arguments, DWORD timeout_ms) {
  std::wstring command = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    return {0xFFFFFFFF, false};
  }
  UniqueHandle process(info.hProcess), thread(info.hThread);
  Run run;
  if (::WaitForSingleObject(process.get(), timeout_ms) != WAIT_OBJECT_0) {
    std::cout << "the run passed its limit of " << timeout_ms << " ms; where its threads wait:\n"
              << backtraces_of(info.dwProcessId) << "the setup log at the limit:\n"
              << read_log() << "(end of the setup log)\n"
              << std::flush;
    ::TerminateProcess(process.get(), 1);
    run.timed_out = true;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  run.exit_code = code;
  return run;
}

inline Run run_setup(const std::wstring& arguments, DWORD timeout_ms = 60000) {
  return run_program(setup_exe(), arguments, timeout_ms);
}

// A setup log that a test read, printed when the test has failed by the end of this scope: a
// passing run stays short, a failing one shows the story behind the failure.
class LogOnFailure {
 public:
  explicit LogOnFailure(std::string log) : log_(std::move(log)) {}
  LogOnFailure(const LogOnFailure&) = delete;
  LogOnFailure& operator=(const LogOnFailure&) = delete;
  ~LogOnFailure() {
    if (::testing::Test::HasFailure()) std::cout << "the setup log:\n" << log_;
  }

 private:
  std::string log_;
};

}  // namespace qv::test
