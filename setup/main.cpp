#include <windows.h>

#include "setup/startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { qv::setup_main(); }
