// The patch run. It checks everything it can before it touches a file, builds
// the whole output, and only once the output has replaced the source does it
// consume its inputs (replacement files, dictionary, replacement directory).
// Any failure on the way removes the output and leaves every input as it was.
#include "patch/PatchRun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "patch/FileIdentity.h"
#include "patch/MovieSubtitles.h"
#include "patch/Package.h"
#include "patch/PackageIndex.h"
#include "patch/PatchMessages.h"
#include "patch/ReplacementChoice.h"
#include "patch/ReplacementFolder.h"
#include "patch/RunDictionary.h"
#include "patch/RunPaths.h"
#include "patch/Transfer.h"
#include "platform/Console.h"
#include "platform/RunGuard.h"
#include "platform/WinApi.h"
#include "util/ByteBuffer.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

// The closing shell deletion of the replacement directory: ten attempts,
// each followed by a 100 ms pause, whatever the first one achieved. The host
// contract fixes this second of waiting; it is not a retry to be shortened.
constexpr int kShellDeleteAttempts = 10;
constexpr DWORD kShellDeletePauseMs = 100;

// Brief locks (a scanner or the game looking at a file for a moment) are
// ridden out: an open, rename or deletion refused for sharing or access is
// tried again every kLockRetryPauseMs, for about a second in all (about a
// quarter of a second for the probe before the rebuild, which must fail
// quickly when the game holds the package).
constexpr DWORD kLockRetryPauseMs = 20;
constexpr int kLockRetries = 50;
constexpr int kProbeRetries = 12;

// True when error is one a brief hold of the file by another program gives.
bool IsBriefLockError(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// Calls attempt() until it succeeds, or fails for another reason than a
// brief lock, or *retriesLeft retries are spent (they are taken from it);
// its result.
template <typename Attempt>
bool RetryBriefLocks(int* retriesLeft, Attempt attempt) {
  for (;;) {
    if (attempt()) return true;
    if (*retriesLeft <= 0 || !IsBriefLockError(GetLastError())) return false;
    --*retriesLeft;
    Sleep(kLockRetryPauseMs);
  }
}

template <typename Attempt>
bool RetryBriefLocks(int retries, Attempt attempt) {
  return RetryBriefLocks(&retries, attempt);
}

// Deletes the file at path, retrying as RetryBriefLocks does. A file that
// another program holds open (sharing deletion) goes only when that program
// lets go; it is waited for, from the same retries, so that the caller finds
// it gone.
void DeleteAndWait(const char* path, int* retriesLeft) {
  if (!RetryBriefLocks(retriesLeft, [path] { return DeleteFileA(path) != 0; })) return;
  while (*retriesLeft > 0 && (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ||
                              GetLastError() == ERROR_ACCESS_DENIED)) {  // deletion pending
    --*retriesLeft;
    Sleep(kLockRetryPauseMs);
  }
}

// Deletes an input the run consumed: a read-only one too, and one another
// program holds for a moment once it lets go. Only a file the system keeps
// (held on, or not ours to delete) stays. The retries come from *retriesLeft,
// which all the inputs share, so that a folder whose files cannot be deleted
// at all costs one second, not one a file.
void DeleteInputFile(const char* path, int* retriesLeft) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
  DeleteAndWait(path, retriesLeft);
}

// The attributes of the package that its replacement keeps.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A ByteBuffer constructed with this size has a capacity of exactly
// kCopyWindowSize (capacity = 2n + 32), so the copy window never grows.
constexpr uint32_t kWindowInitialSize = (kCopyWindowSize - 32) / 2;

// The run's outcome for a failed transfer: a short read is charged to the
// file being read (source or replacement).
PatchFailure FailureOf(TransferStatus status, PatchOutcome whenShort) {
  switch (status) {
    case TransferStatus::kOk:
      return std::nullopt;
    case TransferStatus::kSourceShort:
      return whenShort;
    case TransferStatus::kWriteFailed:
      break;
  }
  return PatchOutcome::kWriteFailed;
}

void PrintText(const char* text) {
  if (text != nullptr) ConsoleWriteCp936(text, std::strlen(text));
}

// "\r进度：index / count,percent%": the division by the single-precision
// count and the multiplication are done in double precision. The count goes
// through float on purpose: the host contract fixes the printed line, and for
// counts above 2^24 the float rounding shows in it, so it must stay.
void PrintProgress(uint32_t index, uint32_t count, float countAsFloat) {
  char line[128];
  const double percent = static_cast<double>(index) / static_cast<double>(countAsFloat) * 100.0;
  const int length = std::snprintf(line, sizeof line, kProgressLineFormat, static_cast<int>(index),
                                   static_cast<int>(count), percent);
  if (length > 0) ConsoleWriteCp936(line, static_cast<size_t>(length));
}

// A replacement file an entry used; deleted once the source is replaced.
struct ConsumedReplacement {
  uint32_t index;
  ReplacementKind kind;
};

// The state of one run, from the first look at the source to the end.
class PatchSession {
 public:
  PatchSession(const char* sourcePath, const char* replacementDir, const char* outputPath,
               const char* dictionaryPath, ProgressCallback callback, OutputCompleteHook hook,
               void* hookContext);
  PatchSession(const PatchSession&) = delete;
  PatchSession& operator=(const PatchSession&) = delete;

  // The whole run; kPatched or the first failure, after which the output
  // has been removed. Throws std::bad_alloc (and whatever the callback
  // throws); DiscardOutput then cleans up.
  PatchOutcome Run();
  // Removes the output if this run created it and has not moved it yet.
  void DiscardOutput();
  // True once a progress line has been printed.
  bool progressShown() const { return progressShown_; }

 private:
  // Each step gives nothing when the run goes on, or the outcome it ends with.
  PatchFailure CheckAndCreateOutput();
  PatchFailure GuardPackage(const char* path, RunGuard& guard, PatchOutcome unreadable);
  PatchFailure ProbeReplaceable();
  PatchFailure CreateOutput();
  PatchFailure LoadDictionary();
  PatchFailure ProcessEntry(uint32_t index);
  PatchFailure AppendReplacement(uint32_t index, bool* used);
  PatchFailure CopySourceExtent(uint32_t index, const EntryExtent& extent);
  PatchFailure WriteTableBlock();
  PatchFailure ReplaceSource();
  void ConsumeInputs();
  void DeleteReplacementDirectory();

  const RunPaths paths_;  // every path as the run spells it
  const char* const source_;
  const char* const replacementDir_;  // null when there are no replacements
  const char* const output_;
  const char* const dictionary_;      // null when there is no dictionary
  const ProgressCallback callback_;
  const OutputCompleteHook hook_;  // null when the host set none
  void* const hookContext_;

  RunGuard sourceGuard_;  // the package as it is at the start
  RunGuard outputGuard_;  // the output, which becomes the package at the end
  PackageIndex package_;  // the source's size, header and table block
  ByteBuffer window_;     // the one copy window for all sub-file data
  TBCStringDict dict_;
  std::vector<ConsumedReplacement> consumed_;
  bool outputCreated_;
  bool progressShown_;
};

PatchSession::PatchSession(const char* sourcePath, const char* replacementDir,
                           const char* outputPath, const char* dictionaryPath,
                           ProgressCallback callback, OutputCompleteHook hook,
                           void* hookContext)
    : paths_(sourcePath, replacementDir, outputPath, dictionaryPath),
      source_(paths_.source()),
      replacementDir_(paths_.replacementDir()),
      output_(paths_.output()),
      dictionary_(paths_.dictionary()),
      callback_(callback),
      hook_(hook),
      hookContext_(hookContext),
      window_(0),
      outputCreated_(false),
      progressShown_(false) {}

PatchOutcome PatchSession::Run() {
  if (const PatchFailure failure = CheckAndCreateOutput()) return *failure;
  if (const PatchFailure failure = LoadDictionary()) return *failure;

  window_.Resize(kWindowInitialSize);
  const uint32_t count = package_.count();
  const float countAsFloat = static_cast<float>(count);
  for (uint32_t index = 0; index < count; ++index) {
    if (callback_ != nullptr) callback_(index, count);
    PrintProgress(index, count, countAsFloat);
    progressShown_ = true;
    if (const PatchFailure failure = ProcessEntry(index)) return *failure;
  }

  PatchFxfgRecord(package_.table, package_.header.infoSize);
  PatchFailure failure = WriteTableBlock();
  if (!failure && hook_ != nullptr) hook_(hookContext_, output_);
  if (!failure) failure = ReplaceSource();
  if (failure) return *failure;
  ConsumeInputs();
  return PatchOutcome::kPatched;
}

void PatchSession::DiscardOutput() {
  if (!outputCreated_) return;
  SetFileAttributesA(output_, FILE_ATTRIBUTE_NORMAL);  // it may carry the package's
  int retriesLeft = kLockRetries;
  DeleteAndWait(output_, &retriesLeft);
  outputCreated_ = false;
}

// The checks before anything is touched, in the run's order: the header, the
// paths, the guard of the package, the table block, whether the package can
// be replaced at all; then the output is created and guarded too (once moved
// it is the package).
PatchFailure PatchSession::CheckAndCreateOutput() {
  PatchFailure failure = ReadPackageHeader(source_, package_);
  if (!failure) {
    failure = CheckRunPaths(paths_, package_.count());
  }
  if (!failure) failure = GuardPackage(source_, sourceGuard_, PatchOutcome::kSourceReadFailed);
  if (!failure) failure = ReadPackageTable(source_, package_);
  if (!failure) failure = ProbeReplaceable();
  // An output left from before is guarded before it is emptied: another run
  // may be writing it (two packages given one output path).
  if (!failure && IsExistingFile(output_)) {
    failure = GuardPackage(output_, outputGuard_, PatchOutcome::kWriteFailed);
  }
  if (!failure) failure = CreateOutput();
  if (!failure && !outputGuard_.held()) {
    failure = GuardPackage(output_, outputGuard_, PatchOutcome::kWriteFailed);
  }
  return failure;
}

// Takes the run guard of the file at path: another run that holds it is
// patching the same package. unreadable is the outcome when the file's
// identity cannot be read.
PatchFailure PatchSession::GuardPackage(const char* path, RunGuard& guard,
                                        PatchOutcome unreadable) {
  FileIdentity identity;
  if (!QueryFileIdentity(path, &identity)) return unreadable;
  if (!guard.Acquire(path, identity.volume, identity.indexHigh, identity.indexLow)) {
    return PatchOutcome::kRunInProgress;
  }
  return std::nullopt;
}

// The package opens for deletion with every kind of sharing unless a program
// holds it without sharing deletion (the game running, say): then the
// closing move could never succeed, and the run ends before the rebuild.
PatchFailure PatchSession::ProbeReplaceable() {
  const bool replaceable = RetryBriefLocks(kProbeRetries, [this] {
    HANDLE file =
        CreateFileA(source_, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  });
  return replaceable ? PatchFailure() : PatchFailure(PatchOutcome::kMoveFailed);
}

// The output: the header (created or emptied), then the source's table block.
PatchFailure PatchSession::CreateOutput() {
  outputCreated_ = true;
  if (FileRegionWrite(output_, package_.headerBytes, 0, kPackageHeaderSize, CREATE_ALWAYS) !=
      int64_t{kPackageHeaderSize}) {
    return PatchOutcome::kWriteFailed;
  }
  return WriteTableBlock();
}

// The whole dictionary file as zero-terminated text; a file that is missing,
// empty or above the load's limit gives an empty dictionary. One that exists
// but does not open or read (held open by an editor, say) ends the run. The
// text is freed once loaded: the dictionary holds its own copy.
PatchFailure PatchSession::LoadDictionary() {
  std::vector<char> text;
  const DictionaryFileState state = ReadDictionaryText(dictionary_, text);
  if (state == DictionaryFileState::kUnreadable ||
      (state == DictionaryFileState::kMissing && IsExistingFile(dictionary_))) {
    return PatchOutcome::kDictionaryReadFailed;
  }
  LoadRunDictionary(text, dict_);
  return std::nullopt;
}

// Entry index: its new data offset is the output's current end; its data is
// a replacement file, or its extent of the source (rebuilt when a movie).
PatchFailure PatchSession::ProcessEntry(uint32_t index) {
  const EntryExtent extent = package_.Extent(index);
  const uint64_t position = FileRegionRead(output_, 0, 0, nullptr);
  if (position == kFileRegionNoFile) return PatchOutcome::kWriteFailed;
  SetEntryDataOffset(package_.table, index, position);
  if (extent.length() == 0) return std::nullopt;
  if (replacementDir_ != nullptr) {
    bool used = false;
    const PatchFailure failure = AppendReplacement(index, &used);
    if (failure || used) return failure;
  }
  return CopySourceExtent(index, extent);
}

// Appends the replacement file ChooseReplacement takes for entry index, if
// any, and sets the entry's size word.
PatchFailure PatchSession::AppendReplacement(uint32_t index, bool* used) {
  const ReplacementChoice choice = ChooseReplacement(replacementDir_, index);
  if (choice.unopenable) return PatchOutcome::kReplacementReadFailed;
  if (!choice.found) return std::nullopt;
  if (choice.kind == ReplacementKind::kPlain && choice.size >= kPlainReplacementLimit) {
    return PatchOutcome::kReplacementTooLarge;
  }
  char name[kReplacementPathSize];
  FormatReplacementName(name, replacementDir_, index, choice.kind);
  const PatchFailure failure = FailureOf(CopyExtent(name, 0, choice.size, output_, window_),
                                         PatchOutcome::kReplacementReadFailed);
  if (failure) return failure;
  SetEntryStoredSizeWord(package_.table, index, ReplacementSizeWord(choice.kind, choice.size));
  consumed_.push_back(ConsumedReplacement{index, choice.kind});
  *used = true;
  return std::nullopt;
}

// Appends the source bytes of the extent; a movie (first four bytes "CRID")
// has its subtitles rebuilt on the way. The extent's first window is read
// once: it tells a movie, which is rebuilt from its start, and otherwise is
// the first piece of the copy.
PatchFailure PatchSession::CopySourceExtent(uint32_t index, const EntryExtent& extent) {
  const uint64_t length = extent.length();
  const uint32_t first = static_cast<uint32_t>(std::min<uint64_t>(length, kCopyWindowSize));
  if (window_.size < first) window_.Resize(first);
  TransferStatus status = ReadExact(source_, extent.start, first, window_.data);
  if (status == TransferStatus::kOk && IsMovieStart(window_.data, first)) {
    status = StreamMovieSubtitles(index, source_, extent.start, length, dict_, output_, window_,
                                  nullptr);
  } else if (status == TransferStatus::kOk) {
    status = AppendToOutput(output_, window_.data, first);
    if (status == TransferStatus::kOk) {
      status = CopyExtent(source_, extent.start + first, length - first, output_, window_);
    }
  }
  return FailureOf(status, PatchOutcome::kSourceReadFailed);
}

PatchFailure PatchSession::WriteTableBlock() {
  const ByteBuffer& table = package_.table;
  if (table.size == 0) return std::nullopt;
  const int64_t written =
      FileRegionWrite(output_, table.data, kPackageHeaderSize, table.size, OPEN_ALWAYS);
  if (written != int64_t{table.size}) return PatchOutcome::kWriteFailed;
  return std::nullopt;
}

// Flushes the output, gives it the package's read-only, hidden and system
// attributes and renames it over the source in one step, riding out brief
// holds of either file.
PatchFailure PatchSession::ReplaceSource() {
  if (FlushOutput(output_) != TransferStatus::kOk) return PatchOutcome::kWriteFailed;
  const DWORD attributes = GetFileAttributesA(source_);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes) != 0) {
    SetFileAttributesA(output_, attributes & kKeptAttributes);
  }
  if (!RetryBriefLocks(kLockRetries, [this] {
        return MoveFileExA(output_, source_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
               0;
      })) {
    return PatchOutcome::kMoveFailed;
  }
  outputCreated_ = false;
  return std::nullopt;
}

// After the source was replaced: deletes the used replacement files (after
// an s0 or s1 file also the plain one), the dictionary file and the
// replacement directory, never through a link out of the folder
// (ReplacementFolder). Results are not checked; the package is done.
void PatchSession::ConsumeInputs() {
  int retriesLeft = kLockRetries;
  if (replacementDir_ != nullptr) {
    const ReplacementFolder folder(replacementDir_);
    for (const ConsumedReplacement& used : consumed_) {
      char name[kReplacementPathSize];
      FormatReplacementName(name, replacementDir_, used.index, used.kind);
      if (folder.MayDeleteFile(name)) DeleteInputFile(name, &retriesLeft);
      if (used.kind != ReplacementKind::kPlain) {
        FormatReplacementName(name, replacementDir_, used.index, ReplacementKind::kPlain);
        if (folder.MayDeleteFile(name)) DeleteInputFile(name, &retriesLeft);
      }
    }
  }
  if (dictionary_ != nullptr) DeleteInputFile(dictionary_, &retriesLeft);
  if (replacementDir_ != nullptr) DeleteReplacementDirectory();
}

// RemoveDirectoryA succeeds only on an empty directory; the shell deletion
// after it takes whatever no entry consumed, but only when the folder holds
// nothing it must not delete through. The shell deletes files too, so a path
// that names an existing file (not a directory) is left alone.
void PatchSession::DeleteReplacementDirectory() {
  FileIdentity identity;
  bool isDirectory = false;
  if (QueryFileIdentity(replacementDir_, &identity, &isDirectory) && !isDirectory) return;
  RemoveDirectoryA(replacementDir_);
  std::string from(replacementDir_);
  from.push_back('\0');  // the list of paths ends with an empty one
  SHFILEOPSTRUCTA operation;
  std::memset(&operation, 0, sizeof operation);
  for (int attempt = 0; attempt < kShellDeleteAttempts; ++attempt) {
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.pTo = nullptr;
    operation.fFlags = FOF_NOCONFIRMATION;
    // Looked at again before each attempt: a link that turned up meanwhile
    // stops the deletion as well. A folder that is gone needs no attempt.
    if (ReplacementFolder(replacementDir_).MayDeleteTree()) SHFileOperationA(&operation);
    Sleep(kShellDeletePauseMs);
  }
}

// Runs a session; on any failure or exception its output is removed.
PatchOutcome RunSession(PatchSession& session) {
  PatchOutcome outcome;
  try {
    outcome = session.Run();
  } catch (const std::bad_alloc&) {
    outcome = PatchOutcome::kOutOfMemory;
  } catch (...) {
    outcome = PatchOutcome::kUnexpectedError;
  }
  if (outcome != PatchOutcome::kPatched) session.DiscardOutput();
  return outcome;
}

}  // namespace

PatchOutcome PatchRun(const char* sourcePath, const char* replacementDir, const char* outputPath,
                      const char* dictionaryPath, ProgressCallback callback) noexcept {
  return PatchRun(sourcePath, replacementDir, outputPath, dictionaryPath, callback, nullptr, nullptr);
}

PatchOutcome PatchRun(const char* sourcePath, const char* replacementDir, const char* outputPath,
                      const char* dictionaryPath, ProgressCallback callback,
                      OutputCompleteHook hook, void* hookContext) noexcept {
  PatchOutcome outcome;
  bool progressShown = false;
  try {
    PatchSession session(sourcePath, replacementDir, outputPath, dictionaryPath, callback, hook,
                         hookContext);
    outcome = RunSession(session);
    progressShown = session.progressShown();
  } catch (const std::bad_alloc&) {
    outcome = PatchOutcome::kOutOfMemory;  // the session itself could not be set up
  } catch (...) {
    outcome = PatchOutcome::kUnexpectedError;
  }
  // Printed once the session's memory is back; a failure during the entry
  // loop first ends the progress line, so the message stands on its own.
  if (outcome != PatchOutcome::kPatched) {
    try {
      if (progressShown) PrintText("\n");
      PrintText(PatchOutcomeMessage(outcome));
    } catch (...) {
    }
  }
  return outcome;
}

}  // namespace vemtra
