#pragma once
// Runs the real setup program from inside Wine, so that its whole 32-bit exit code is seen.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>

#include "common/setup_log.h"
#include "common/utf.h"
#include "common/win32.h"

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

struct Run {
  std::uint32_t exit_code = 0;
  bool timed_out = false;
};

// Runs a program and waits for it; one that outlives the timeout is ended and marked.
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

inline std::string read_log() {
  std::ifstream in(std::filesystem::path(setup_log_path()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void remove_log() { ::DeleteFileW(setup_log_path().c_str()); }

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
