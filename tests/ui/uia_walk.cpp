// A UI Automation client program: prints the element tree of a window of another process, one
// element a line ("control type \"name\" [patterns]"), indented by depth.
//   ui_uia_walk <window handle, hexadecimal>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/ui/uia_client.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_uia_walk <window handle>\n");
    return 2;
  }
  HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(argv[1], nullptr, 16)));
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  HRESULT hr = S_OK;
  qv::uia_client::Node root = qv::uia_client::Node::from_window(hwnd, &hr);
  if (!root) {
    std::printf("no element for the window: %s\n", qv::uia_client::hex(hr).c_str());
    return 1;
  }
  std::vector<std::string> lines;
  qv::uia_client::walk(root, 0, lines);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}
