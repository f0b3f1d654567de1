// The stand-in of the product's command-line tool.
#include <cstdio>

int wmain(int, wchar_t**) {
  std::fputs("qramdisk: the stand-in of the command-line tool\n", stdout);
  return 0;
}
