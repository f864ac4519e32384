// The library keeps no global state: attach and detach succeed without work.
#include "platform/WinApi.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
