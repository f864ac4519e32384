// The runtime's long-lived state is reached through link-time wrappers
// (-Wl,--wrap, see the DLL's link options): around the runtime's own mutex
// and thread-local key functions, and around the DLL's imports of
// CreateSemaphoreW, TlsAlloc and TlsFree, which only the runtime calls (the
// unwinder and the emulated thread-local storage call them directly). Each
// wrapper calls the real function and keeps a note of what it created, so
// that detach can release what is still there.
#include "platform/ModuleRuntime.h"

#include <string.h>

#include "platform/WinApi.h"

// The win32 thread model's mutex and key, as the GCC runtime lays them out.
struct RuntimeMutex {
  LONG counter;
  HANDLE semaphore;
};
typedef DWORD RuntimeKey;
typedef void (*KeyDestructor)(void*);

extern "C" {
// The statically linked unwinder's registration interface.
void __register_frame_info(const void* begin, void* object);
void* __deregister_frame_info(const void* begin);

void __real___gthr_win32_mutex_init_function(RuntimeMutex* mutex);
void __real___gthr_win32_recursive_mutex_init_function(RuntimeMutex* mutex);
int __real___gthr_win32_mutex_destroy(RuntimeMutex* mutex);
int __real___gthr_win32_key_create(RuntimeKey* key, KeyDestructor destructor);
int __real___gthr_win32_key_delete(RuntimeKey key);

typedef HANDLE(WINAPI* CreateSemaphoreFunction)(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR);
typedef DWORD(WINAPI* TlsAllocFunction)();
typedef BOOL(WINAPI* TlsFreeFunction)(DWORD);
// The DLL's import slots of these functions (symbol names as the linker
// spells them); the wrappers that stand in for them are defined below.
extern CreateSemaphoreFunction const realCreateSemaphore __asm__(
    "___real__imp__CreateSemaphoreW@16");
extern TlsAllocFunction const realTlsAlloc __asm__("___real__imp__TlsAlloc@0");
extern TlsFreeFunction const realTlsFree __asm__("___real__imp__TlsFree@4");
}

namespace __gnu_cxx {
// Frees the exception memory pool of the C++ runtime.
void __freeres();
}  // namespace __gnu_cxx

namespace vemtra {

namespace {

// The shared runtime the start-up code looks for, by the name it uses.
constexpr char kSharedRuntime[] = "libgcc_s_dw2-1.dll";
// The unwind tables' section; the link keeps section names to their eight
// PE bytes (--disable-long-section-names), so ".eh_frame" reads as this.
constexpr char kUnwindSection[8] = {'.', 'e', 'h', '_', 'f', 'r', 'a', 'm'};

// The unwinder's bookkeeping for one registered table ("struct object"):
// seven pointer-sized words on 32-bit targets; more room costs nothing.
void* g_frameObject[16];
const void* g_registeredTables = nullptr;

// The runtime creates a handful of each; a full list stops taking notes.
constexpr int kMaxNotes = 32;
RuntimeMutex* g_mutexes[kMaxNotes];
int g_mutexCount = 0;
struct KeyNote {
  RuntimeKey* key;
  KeyDestructor destructor;
};
KeyNote g_keys[kMaxNotes];
int g_keyCount = 0;
// Semaphores the runtime created and has not closed through a mutex's destroy.
HANDLE g_semaphores[kMaxNotes];
int g_semaphoreCount = 0;
// Thread-local slots the runtime took and has not given back.
DWORD g_slots[kMaxNotes];
int g_slotCount = 0;

// The start of the module's unwind section in memory, or null.
const void* FindUnwindSection(HMODULE module) {
  const BYTE* base = reinterpret_cast<const BYTE*>(module);
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return nullptr;
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    if (memcmp(section->Name, kUnwindSection, sizeof kUnwindSection) == 0) {
      return base + section->VirtualAddress;
    }
  }
  return nullptr;
}

void NoteMutex(RuntimeMutex* mutex) {
  if (g_mutexCount < kMaxNotes) g_mutexes[g_mutexCount++] = mutex;
}

// Removes value from list (of count entries), if it is there.
template <typename T>
void Forget(T* list, int* count, T value) {
  for (int i = 0; i < *count; ++i) {
    if (list[i] == value) {
      list[i] = list[--*count];
      return;
    }
  }
}

DWORD WINAPI AllocNotedSlot() {
  const DWORD slot = realTlsAlloc();
  if (slot != TLS_OUT_OF_INDEXES && g_slotCount < kMaxNotes) g_slots[g_slotCount++] = slot;
  return slot;
}

BOOL WINAPI FreeNotedSlot(DWORD slot) {
  Forget(g_slots, &g_slotCount, slot);
  return realTlsFree(slot);
}

HANDLE WINAPI CreateNotedSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial, LONG maximum,
                                   LPCWSTR name) {
  const HANDLE semaphore = realCreateSemaphore(attributes, initial, maximum, name);
  if (semaphore != nullptr && g_semaphoreCount < kMaxNotes) {
    g_semaphores[g_semaphoreCount++] = semaphore;
  }
  return semaphore;
}

}  // namespace

void AttachModuleRuntime(void* module) {
  if (g_registeredTables != nullptr || GetModuleHandleA(kSharedRuntime) == nullptr) return;
  const void* tables = FindUnwindSection(static_cast<HMODULE>(module));
  if (tables == nullptr) return;
  memset(g_frameObject, 0, sizeof g_frameObject);
  __register_frame_info(tables, g_frameObject);
  g_registeredTables = tables;
}

void DetachModuleRuntime() {
  if (g_registeredTables != nullptr) {
    __deregister_frame_info(g_registeredTables);
    g_registeredTables = nullptr;
  }
  __gnu_cxx::__freeres();
  // The calling thread's values go to their destructors (the others' threads
  // have ended or keep theirs); a key reads as invalid afterwards, so a later
  // delete by the runtime itself does nothing. Its slot is freed below.
  for (int i = 0; i < g_keyCount; ++i) {
    const RuntimeKey key = *g_keys[i].key;
    void* value = TlsGetValue(key);
    if (value != nullptr && g_keys[i].destructor != nullptr) {
      TlsSetValue(key, nullptr);
      g_keys[i].destructor(value);
    }
    *g_keys[i].key = TLS_OUT_OF_INDEXES;
  }
  g_keyCount = 0;
  // An uncontended mutex never waits on its semaphore, so the runtime's
  // mutexes keep working for the rest of the unload; one destroyed later
  // closes a null handle, which does nothing.
  for (int i = 0; i < g_mutexCount; ++i) g_mutexes[i]->semaphore = nullptr;
  g_mutexCount = 0;
  for (int i = 0; i < g_semaphoreCount; ++i) CloseHandle(g_semaphores[i]);
  g_semaphoreCount = 0;
  // The emulated thread-local storage keeps its slot for good; the loader has
  // already run its destructors for this thread.
  for (int i = 0; i < g_slotCount; ++i) realTlsFree(g_slots[i]);
  g_slotCount = 0;
}

}  // namespace vemtra

extern "C" {

void __wrap___gthr_win32_mutex_init_function(RuntimeMutex* mutex) {
  __real___gthr_win32_mutex_init_function(mutex);
  vemtra::NoteMutex(mutex);
}

void __wrap___gthr_win32_recursive_mutex_init_function(RuntimeMutex* mutex) {
  __real___gthr_win32_recursive_mutex_init_function(mutex);
  vemtra::NoteMutex(mutex);
}

int __wrap___gthr_win32_mutex_destroy(RuntimeMutex* mutex) {
  vemtra::Forget(vemtra::g_mutexes, &vemtra::g_mutexCount, mutex);
  vemtra::Forget(vemtra::g_semaphores, &vemtra::g_semaphoreCount, mutex->semaphore);
  return __real___gthr_win32_mutex_destroy(mutex);
}

int __wrap___gthr_win32_key_create(RuntimeKey* key, KeyDestructor destructor) {
  const int status = __real___gthr_win32_key_create(key, destructor);
  if (status == 0 && vemtra::g_keyCount < vemtra::kMaxNotes) {
    vemtra::g_keys[vemtra::g_keyCount++] = vemtra::KeyNote{key, destructor};
  }
  return status;
}

int __wrap___gthr_win32_key_delete(RuntimeKey key) {
  for (int i = 0; i < vemtra::g_keyCount; ++i) {
    if (*vemtra::g_keys[i].key == key) {
      vemtra::g_keys[i] = vemtra::g_keys[--vemtra::g_keyCount];
      break;
    }
  }
  return __real___gthr_win32_key_delete(key);
}

extern CreateSemaphoreFunction const wrappedCreateSemaphore __asm__(
    "___wrap__imp__CreateSemaphoreW@16") = &vemtra::CreateNotedSemaphore;
extern TlsAllocFunction const wrappedTlsAlloc __asm__("___wrap__imp__TlsAlloc@0") =
    &vemtra::AllocNotedSlot;
extern TlsFreeFunction const wrappedTlsFree __asm__("___wrap__imp__TlsFree@4") =
    &vemtra::FreeNotedSlot;

}  // extern "C"
