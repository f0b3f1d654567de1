// install_bench_runner "<command line>": runs one command line as it is, inside Wine (or
// Windows), and prints its whole exit code, its wall time from CreateProcess to its end, and
// its peak working set. The peak is polled every 5 ms while the program runs: Windows keeps it
// after the process ends, but Wine reads it from the live Linux process (VmHWM), so the last
// poll before the end is the most Wine can tell.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <string>

namespace {

SIZE_T peak_of(HANDLE process, SIZE_T known) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (::K32GetProcessMemoryInfo(process, &counters, sizeof counters) && counters.PeakWorkingSetSize > known)
    return counters.PeakWorkingSetSize;
  return known;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: install_bench_runner \"<command line>\"\n");
    return 2;
  }
  // Taken as it is: an uninstaller may want an argument that no quoting rule makes.
  std::wstring command = argv[1];
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  LARGE_INTEGER frequency{}, start{}, end{};
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    std::fprintf(stderr, "cannot start the program: error %lu\n", ::GetLastError());
    return 2;
  }
  SIZE_T peak = 0;
  while (::WaitForSingleObject(info.hProcess, 5) == WAIT_TIMEOUT) peak = peak_of(info.hProcess, peak);
  ::QueryPerformanceCounter(&end);
  peak = peak_of(info.hProcess, peak);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  const double ms = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
  std::printf("exit=%lu ms=%.1f peak_kib=%llu\n", code, ms, static_cast<unsigned long long>(peak / 1024));
  return 0;
}
