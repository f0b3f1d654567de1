// Times a window program's first frame on the screen: from just before CreateProcess to the
// first poll (every 2 ms) that finds a visible window of that process wholly on the screen with
// at least half of its area changed from what the screen showed before the start. The pixels are
// read back from the screen, so the measure sees what is presented. Two times per start: the
// first such frame wherever the window is, and the first at the place where it then stays for a
// second (a window that is moved in after its first show counts from its arrival).
//
// usage: first_frame <runs> <command A> <command B> [more commands]
// Runs the commands in turn, each round starting one further along, after one untimed start of
// each, and prints every time, the medians and each median's ratio to A's.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Screen {
  int x = 0, y = 0, width = 0, height = 0;
};

Screen virtual_screen() {
  return {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
          ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The screen's pixels inside `area`, row by row.
std::vector<std::uint32_t> grab(const RECT& area) {
  const int w = area.right - area.left, h = area.bottom - area.top;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
  ::GdiFlush();
  const auto* from = static_cast<const std::uint32_t*>(bits);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = from[i] & 0xFFFFFFu;
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}

struct Search {
  DWORD process;
  RECT screen;
  RECT found;
  bool any;
  wchar_t name[64];
};

// The first visible top-level window of the process that lies wholly on the screen. Wine shows
// a window placed just off the screen at the screen's edge: that is not the window's place yet.
bool window_on_screen(DWORD process, const RECT& screen, RECT& out, std::wstring& name) {
  Search search{process, screen, {}, false, {}};
  ::EnumWindows(
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if (owner != s->process || !::IsWindowVisible(hwnd)) return TRUE;
        RECT r{}, clipped{};
        ::GetWindowRect(hwnd, &r);
        if (!::IntersectRect(&clipped, &r, &s->screen) || !::EqualRect(&clipped, &r)) return TRUE;
        s->found = r;
        s->any = true;
        ::GetClassNameW(hwnd, s->name, 64);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  out = search.found;
  name = search.name;
  return search.any;
}

double seconds_since(LARGE_INTEGER start) {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Times {
  double first = -1;   // the first painted frame, wherever the window is
  double placed = -1;  // the first painted frame at the place where the window then stays
};

// Whether at least half of the window's area differs from the screen before the start.
bool painted(const RECT& area, const std::vector<std::uint32_t>& before, const Screen& s) {
  const std::vector<std::uint32_t> now = grab(area);
  const int w = area.right - area.left, h = area.bottom - area.top;
  std::size_t changed = 0;
  for (int row = 0; row < h; ++row) {
    const std::size_t from = static_cast<std::size_t>(area.top - s.y + row) * s.width + (area.left - s.x);
    for (int column = 0; column < w; ++column)
      changed += now[static_cast<std::size_t>(row) * w + column] != before[from + column];
  }
  return changed * 2 >= now.size();
}

// Polls until the window has been painted for a second, then ends the process.
Times time_first_frame(const std::wstring& command) {
  const Screen s = virtual_screen();
  const RECT screen{s.x, s.y, s.x + s.width, s.y + s.height};
  const std::vector<std::uint32_t> before = grab(screen);

  std::wstring line = command;
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  LARGE_INTEGER start;
  ::QueryPerformanceCounter(&start);
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    std::fprintf(stderr, "cannot start %ls: error %lu\n", command.c_str(), ::GetLastError());
    return {};
  }
  Times times;
  RECT placed_at{};
  std::wstring name;
  for (double t = 0; t < 60 && (times.first < 0 || t < times.first + 1.0); t = seconds_since(start)) {
    RECT area{};
    if (window_on_screen(process.dwProcessId, screen, area, name) && painted(area, before, s)) {
      if (times.first < 0) times.first = t;
      if (times.placed < 0 || !::EqualRect(&area, &placed_at)) {
        times.placed = t;
        placed_at = area;
      }
    } else if (times.first >= 0) {
      times.placed = -1;
    }
    if (::WaitForSingleObject(process.hProcess, 2) == WAIT_OBJECT_0) break;
  }
  if (times.placed >= 0)
    std::fprintf(stderr, "  %ls at %ld,%ld-%ld,%ld\n", name.c_str(), placed_at.left, placed_at.top,
                 placed_at.right, placed_at.bottom);
  ::TerminateProcess(process.hProcess, 1);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  ::Sleep(500);  // the screen shows the desktop again before the next start
  return times;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: first_frame <runs> <command A> <command B> [more commands]\n");
    return 2;
  }
  const int runs = std::max(1, _wtoi(argv[1]));
  const std::vector<std::wstring> commands(argv + 2, argv + argc);
  const std::size_t n = commands.size();
  for (const auto& command : commands) {
    if (time_first_frame(command).placed < 0) {
      std::fprintf(stderr, "no first frame from %ls\n", command.c_str());
      return 1;
    }
  }
  std::vector<std::vector<double>> first(n), placed(n);
  for (int round = 0; round < runs; ++round) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t which = (k + static_cast<std::size_t>(round)) % n;
      const Times t = time_first_frame(commands[which]);
      if (t.placed < 0) {
        std::fprintf(stderr, "no first frame from %ls\n", commands[which].c_str());
        return 1;
      }
      first[which].push_back(t.first);
      placed[which].push_back(t.placed);
      std::printf("round %d %c first %.3f s  placed %.3f s\n", round + 1, static_cast<char>('A' + which),
                  t.first, t.placed);
    }
  }
  const double a = median(first[0]), pa = median(placed[0]);
  for (std::size_t k = 0; k < n; ++k) {
    const double b = median(first[k]), pb = median(placed[k]);
    std::printf("median %c  first %.3f s (%.2f x A)  placed %.3f s (%.2f x A)\n", static_cast<char>('A' + k),
                b, b / a, pb, pb / pa);
  }
  return 0;
}
