// The library keeps no global state of its own; attach and detach set up and
// give back the GCC runtime linked into the DLL.
#include "platform/ModuleRuntime.h"
#include "platform/WinApi.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) vemtra::AttachModuleRuntime(instance);
  if (reason == DLL_PROCESS_DETACH) vemtra::DetachModuleRuntime();
  return TRUE;
}
