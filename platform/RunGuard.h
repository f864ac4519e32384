// RunGuard: at most one patch run per package at a time, across the threads
// of a process and across processes. A guard is keyed by a file's identity
// (its volume serial number and file index), so every spelling of a path, and
// a link, lead to the same guard; it is held until it is released or its
// holder ends (a process that dies gives its guards up).
//
// On Windows a guard is a named semaphore of the session ("Local\..."), which
// unlike a mutex also keeps a second call on the same thread out; on POSIX an
// advisory lock (flock) on the file itself, which open descriptions of one
// process contend for like those of two processes.
#ifndef VEMTRA_PLATFORM_RUNGUARD_H_
#define VEMTRA_PLATFORM_RUNGUARD_H_

#include <cstdint>

namespace vemtra {

class RunGuard {
 public:
  RunGuard() = default;
  RunGuard(const RunGuard&) = delete;
  RunGuard& operator=(const RunGuard&) = delete;
  ~RunGuard() { Release(); }

  // Takes the guard of the file at path, whose identity the caller has just
  // read as (volume, indexHigh, indexLow). False, without waiting, when
  // another holder has it, when the file at path is no longer that file, or
  // when the guard cannot be made. A guard that is held is released first.
  bool Acquire(const char* path, uint32_t volume, uint32_t indexHigh, uint32_t indexLow);

  // Gives the guard up; nothing when none is held.
  void Release();

  bool held() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;  // the semaphore, or the locked descriptor plus one
};

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_RUNGUARD_H_
