// The calling conventions and symbol visibility of the library's export, so
// that its header needs no system header.
#ifndef VEMTRA_PLATFORM_EXPORTABI_H_
#define VEMTRA_PLATFORM_EXPORTABI_H_

#if defined(_WIN32)
// The export is cdecl and named by the module-definition file; callbacks use
// the Windows API convention (stdcall on 32-bit Windows, as WINAPI).
#define VEMTRA_CDECL __cdecl
#define VEMTRA_STDCALL __stdcall
#define VEMTRA_EXPORT
#else
#define VEMTRA_CDECL
#define VEMTRA_STDCALL
#define VEMTRA_EXPORT __attribute__((visibility("default")))
#endif

#endif  // VEMTRA_PLATFORM_EXPORTABI_H_
