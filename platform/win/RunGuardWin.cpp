// Run guards on Windows: a named semaphore of count one per file identity.
#include <cstdio>

#include "platform/RunGuard.h"
#include "platform/WinApi.h"

namespace vemtra {

bool RunGuard::Acquire(const char*, uint32_t volume, uint32_t indexHigh, uint32_t indexLow) {
  // A guard holds one semaphore at most, so the earlier one is given back even if the new one is
  // then refused.
  Release();
  char name[80];
  std::snprintf(name, sizeof name, "Local\\vemtra-pc_rpkg-run-%08lX-%08lX%08lX",
                static_cast<unsigned long>(volume), static_cast<unsigned long>(indexHigh),
                static_cast<unsigned long>(indexLow));
  HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 1, name);
  if (semaphore == nullptr) return false;
  // A timeout of zero never waits: when the single count is taken, Acquire fails at once.
  if (WaitForSingleObject(semaphore, 0) != WAIT_OBJECT_0) {
    CloseHandle(semaphore);
    return false;
  }
  handle_ = semaphore;
  return true;
}

void RunGuard::Release() {
  if (handle_ == nullptr) return;
  // The count goes back before the handle closes, as another holder may keep the semaphore alive.
  ReleaseSemaphore(static_cast<HANDLE>(handle_), 1, nullptr);
  CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

}  // namespace vemtra
