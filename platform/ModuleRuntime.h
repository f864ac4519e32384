// The DLL's part of the GCC runtime linked into it, set up and given back
// with the DLL, so that hosts may load it next to their own GCC runtime and
// load and unload it any number of times. Windows only: the DLL's entry point
// calls these at process attach and detach.
#ifndef VEMTRA_PLATFORM_MODULERUNTIME_H_
#define VEMTRA_PLATFORM_MODULERUNTIME_H_

namespace vemtra {

// At process attach, with the DLL's instance handle. The start-up code of a
// MinGW DLL registers the DLL's unwind tables with the shared GCC runtime
// (libgcc_s_dw2-1.dll) when the host has already loaded it, and with the
// unwinder linked into the DLL only otherwise; the DLL's own throw goes
// through the linked-in unwinder, which would then find no tables and end
// the host. This registers them with the linked-in unwinder in that case.
void AttachModuleRuntime(void* module);

// At process detach: undoes AttachModuleRuntime and releases what the
// linked-in runtime keeps for the life of the process and never gives back
// on its own (the exception memory pool, the mutexes and thread-local keys
// it created, the calling thread's thread-local block).
void DetachModuleRuntime();

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_MODULERUNTIME_H_
