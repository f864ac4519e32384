// The patch run. It checks everything it can before it touches a file, builds
// the whole output, and only once the output has replaced the source does it
// consume its inputs (replacement files, dictionary, replacement directory).
// Any failure on the way removes the output and leaves every input as it was.
#include "patch/PatchRun.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dict/TBCStringDict.h"
#include "patch/FileIdentity.h"
#include "patch/MovieSubtitles.h"
#include "patch/Package.h"
#include "patch/PatchMessages.h"
#include "patch/Transfer.h"
#include "patch/UsmChunk.h"
#include "platform/WinApi.h"
#include "util/ByteBuffer.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

// A step that lets the run go on reports this.
constexpr PatchOutcome kGoOn = PatchOutcome::kPatched;

// A dictionary file above this size is not read: the load would refuse it.
constexpr uint64_t kDictionarySizeLimit = 200000000;

// The closing shell deletion of the replacement directory.
constexpr int kShellDeleteAttempts = 10;
constexpr DWORD kShellDeletePauseMs = 100;

// A ByteBuffer constructed with this size has a capacity of exactly
// kCopyWindowSize (capacity = 2n + 32), so the copy window never grows.
constexpr uint32_t kWindowInitialSize = (kCopyWindowSize - 32) / 2;

bool IsBlank(const char* text) { return text == nullptr || text[0] == '\0'; }

bool HasWildcard(const char* path) {
  return std::strchr(path, '*') != nullptr || std::strchr(path, '?') != nullptr;
}

// The run's outcome for a failed transfer: a short read is charged to the
// file being read (source or replacement).
PatchOutcome OutcomeOf(TransferStatus status, PatchOutcome whenShort) {
  switch (status) {
    case TransferStatus::kOk:
      return kGoOn;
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
// count and the multiplication are done in double precision.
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
               const char* dictionaryPath, ProgressCallback callback);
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
  PatchOutcome ReadAndTestHeader();
  PatchOutcome CheckPaths();
  PatchOutcome ReadTableBlock();
  PatchOutcome CreateOutput();
  void LoadDictionary();
  PatchOutcome ProcessEntry(uint32_t index);
  PatchOutcome AppendReplacement(uint32_t index, bool* used);
  PatchOutcome CopySourceExtent(uint32_t index, const EntryExtent& extent);
  PatchOutcome WriteTableBlock();
  PatchOutcome ReplaceSource();
  void ConsumeInputs();
  void DeleteReplacementDirectory();

  const char* const source_;
  const char* const replacementDir_;  // null when there are no replacements
  const char* const output_;
  const char* const dictionary_;
  const ProgressCallback callback_;

  uint64_t sourceSize_;
  PackageHeader header_;
  uint8_t headerBytes_[kPackageHeaderSize];
  uint32_t tableSize_;
  ByteBuffer table_;     // the header first, then the table block
  ByteBuffer dictText_;  // the dictionary file, zero-terminated
  ByteBuffer window_;    // the one copy window for all sub-file data
  TBCStringDict dict_;
  std::vector<ConsumedReplacement> consumed_;
  bool outputCreated_;
  bool progressShown_;
};

PatchSession::PatchSession(const char* sourcePath, const char* replacementDir,
                           const char* outputPath, const char* dictionaryPath,
                           ProgressCallback callback)
    : source_(sourcePath),
      replacementDir_(IsBlank(replacementDir) ? nullptr : replacementDir),
      output_(outputPath),
      dictionary_(dictionaryPath),
      callback_(callback),
      sourceSize_(kFileRegionNoFile),
      header_{0, 0, 0, 0},
      headerBytes_{},
      tableSize_(0),
      table_(kPackageHeaderSize),
      dictText_(0),
      window_(0),
      outputCreated_(false),
      progressShown_(false) {}

PatchOutcome PatchSession::Run() {
  PatchOutcome outcome = ReadAndTestHeader();
  if (outcome == kGoOn) outcome = CheckPaths();
  if (outcome == kGoOn) outcome = ReadTableBlock();
  if (outcome == kGoOn) outcome = CreateOutput();
  if (outcome != kGoOn) return outcome;

  LoadDictionary();
  window_.Resize(kWindowInitialSize);
  const uint32_t count = header_.subFileCount;
  const float countAsFloat = static_cast<float>(count);
  for (uint32_t index = 0; index < count; ++index) {
    if (callback_ != nullptr) callback_(index, count);
    PrintProgress(index, count, countAsFloat);
    progressShown_ = true;
    outcome = ProcessEntry(index);
    if (outcome != kGoOn) return outcome;
  }

  PatchFxfgRecord(table_, header_.infoSize);
  outcome = WriteTableBlock();
  if (outcome == kGoOn) outcome = ReplaceSource();
  if (outcome != kGoOn) return outcome;
  ConsumeInputs();
  return PatchOutcome::kPatched;
}

void PatchSession::DiscardOutput() {
  if (!outputCreated_) return;
  DeleteFileA(output_);
  outputCreated_ = false;
}

// Source size, the 16 header bytes (zero when they cannot be read), and the
// header test.
PatchOutcome PatchSession::ReadAndTestHeader() {
  if (source_ != nullptr) {
    sourceSize_ = FileRegionRead(source_, 0, 0, nullptr);
    FileRegionRead(source_, 0, kPackageHeaderSize, table_.data);
  }
  std::memcpy(headerBytes_, table_.data, kPackageHeaderSize);
  header_ = DecodePackageHeader(headerBytes_);
  switch (TestPackageHeader(header_)) {
    case HeaderVerdict::kBadMagic:
      return PatchOutcome::kBadMagic;
    case HeaderVerdict::kCountMismatch:
      return PatchOutcome::kCountMismatch;
    case HeaderVerdict::kValid:
      break;
  }
  return kGoOn;
}

// Refusals of paths that would make the run destroy an input or delete more
// than the replacement directory.
PatchOutcome PatchSession::CheckPaths() {
  if (IsBlank(output_)) return PatchOutcome::kNoOutputPath;
  if (IsSameFile(output_, source_)) return PatchOutcome::kOutputIsSource;
  if (!IsBlank(dictionary_) && IsSameFile(dictionary_, source_)) {
    return PatchOutcome::kDictionaryIsSource;
  }
  if (!IsBlank(dictionary_) && IsSameFile(output_, dictionary_)) {
    return PatchOutcome::kOutputIsDictionary;
  }
  if (replacementDir_ == nullptr) return kGoOn;
  // A root holds everything, so it is named as such before the inside tests.
  if (HasWildcard(replacementDir_)) return PatchOutcome::kReplacementDirWildcard;
  if (IsFilesystemRoot(replacementDir_)) return PatchOutcome::kReplacementDirIsRoot;
  if (IsSameFile(replacementDir_, source_) || LiesInside(source_, replacementDir_)) {
    return PatchOutcome::kSourceInReplacementDir;
  }
  if (LiesInside(output_, replacementDir_)) return PatchOutcome::kOutputInReplacementDir;
  if (!ReplacementNamesFit(replacementDir_, header_.subFileCount)) {
    return PatchOutcome::kReplacementDirTooLong;
  }
  return kGoOn;
}

// Reads the table block into the table buffer and checks that every
// entry's data lies in index order within the source.
PatchOutcome PatchSession::ReadTableBlock() {
  const uint64_t tableSize = TableBlockSize(header_);
  if (sourceSize_ == kFileRegionNoFile || kPackageHeaderSize + tableSize > sourceSize_) {
    return PatchOutcome::kTableBlockPastEnd;
  }
  if (tableSize > ByteBuffer::kMaxSize) return PatchOutcome::kTableBlockTooLarge;
  tableSize_ = static_cast<uint32_t>(tableSize);
  try {
    table_.Resize(tableSize_);
  } catch (const std::bad_alloc&) {
    return PatchOutcome::kTableBlockTooLarge;
  }
  if (tableSize_ > 0 &&
      ReadExact(source_, kPackageHeaderSize, tableSize_, table_.data) != TransferStatus::kOk) {
    return PatchOutcome::kSourceReadFailed;
  }
  if (FirstInvalidExtent(table_, header_.subFileCount, sourceSize_) < header_.subFileCount) {
    return PatchOutcome::kBadDataOffsets;
  }
  return kGoOn;
}

// The output: the header (created or emptied), then the source's table block.
PatchOutcome PatchSession::CreateOutput() {
  outputCreated_ = true;
  if (FileRegionWrite(output_, headerBytes_, 0, kPackageHeaderSize, CREATE_ALWAYS) !=
      int64_t{kPackageHeaderSize}) {
    return PatchOutcome::kWriteFailed;
  }
  return WriteTableBlock();
}

// The whole dictionary file as zero-terminated text; a file that is
// missing, unreadable or above the load's limit gives an empty dictionary.
void PatchSession::LoadDictionary() {
  const uint64_t size = dictionary_ != nullptr ? FileRegionRead(dictionary_, 0, 0, nullptr)
                                               : kFileRegionNoFile;
  const char* text = "";
  if (size != kFileRegionNoFile && size > 0 && size <= kDictionarySizeLimit) {
    dictText_.Resize(static_cast<uint32_t>(size));
    if (ReadExact(dictionary_, 0, dictText_.size, dictText_.data) == TransferStatus::kOk) {
      text = reinterpret_cast<const char*>(dictText_.data);
    }
  }
  dict_.LoadFromTXTText(text);
}

// Entry index: its new data offset is the output's current end; its data is
// a replacement file, or its extent of the source (rebuilt when a movie).
PatchOutcome PatchSession::ProcessEntry(uint32_t index) {
  const EntryExtent extent = ComputeEntryExtent(table_, index, header_.subFileCount, sourceSize_);
  const uint64_t position = FileRegionRead(output_, 0, 0, nullptr);
  if (position == kFileRegionNoFile) return PatchOutcome::kWriteFailed;
  SetEntryDataOffset(table_, index, position);
  if (extent.length() == 0) return kGoOn;
  if (replacementDir_ != nullptr) {
    bool used = false;
    const PatchOutcome outcome = AppendReplacement(index, &used);
    if (outcome != kGoOn || used) return outcome;
  }
  return CopySourceExtent(index, extent);
}

// Appends the first usable replacement file of entry index (s0, s1, plain;
// usable: it opens and is not empty) and sets the entry's size word.
PatchOutcome PatchSession::AppendReplacement(uint32_t index, bool* used) {
  for (ReplacementKind kind : kReplacementSearchOrder) {
    char name[kReplacementPathSize];
    FormatReplacementName(name, replacementDir_, index, kind);
    const uint64_t size = FileRegionRead(name, 0, 0, nullptr);
    if (size == 0 || size == kFileRegionNoFile) continue;
    if (kind == ReplacementKind::kPlain && size >= kPlainReplacementLimit) {
      return PatchOutcome::kReplacementTooLarge;
    }
    const PatchOutcome outcome = OutcomeOf(CopyExtent(name, 0, size, output_, window_),
                                           PatchOutcome::kReplacementReadFailed);
    if (outcome != kGoOn) return outcome;
    SetEntryStoredSizeWord(table_, index, ReplacementSizeWord(kind, size));
    consumed_.push_back(ConsumedReplacement{index, kind});
    *used = true;
    return kGoOn;
  }
  return kGoOn;
}

// Appends the source bytes of the extent; a movie (first four bytes "CRID")
// has its subtitles rebuilt on the way.
PatchOutcome PatchSession::CopySourceExtent(uint32_t index, const EntryExtent& extent) {
  uint8_t signature[usm::kSignatureSize] = {};
  if (extent.length() >= usm::kSignatureSize &&
      ReadExact(source_, extent.start, usm::kSignatureSize, signature) != TransferStatus::kOk) {
    return PatchOutcome::kSourceReadFailed;
  }
  const TransferStatus status =
      usm::HasSignature(signature, usm::kMovieSignature)
          ? StreamMovieSubtitles(index, source_, extent.start, extent.length(), dict_, output_,
                                 window_, nullptr)
          : CopyExtent(source_, extent.start, extent.length(), output_, window_);
  return OutcomeOf(status, PatchOutcome::kSourceReadFailed);
}

PatchOutcome PatchSession::WriteTableBlock() {
  if (tableSize_ == 0) return kGoOn;
  const int64_t written =
      FileRegionWrite(output_, table_.data, kPackageHeaderSize, tableSize_, OPEN_ALWAYS);
  return written == int64_t{tableSize_} ? kGoOn : PatchOutcome::kWriteFailed;
}

// Flushes the output and renames it over the source in one step.
PatchOutcome PatchSession::ReplaceSource() {
  if (FlushOutput(output_) != TransferStatus::kOk) return PatchOutcome::kWriteFailed;
  if (!MoveFileExA(output_, source_, MOVEFILE_REPLACE_EXISTING)) return PatchOutcome::kMoveFailed;
  outputCreated_ = false;
  return kGoOn;
}

// After the source was replaced: deletes the used replacement files (after
// an s0 or s1 file also the plain one), the dictionary file and the
// replacement directory. Results are not checked; the package is done.
void PatchSession::ConsumeInputs() {
  for (const ConsumedReplacement& used : consumed_) {
    char name[kReplacementPathSize];
    FormatReplacementName(name, replacementDir_, used.index, used.kind);
    DeleteFileA(name);
    if (used.kind != ReplacementKind::kPlain) {
      FormatReplacementName(name, replacementDir_, used.index, ReplacementKind::kPlain);
      DeleteFileA(name);
    }
  }
  if (dictionary_ != nullptr) DeleteFileA(dictionary_);
  if (replacementDir_ != nullptr) DeleteReplacementDirectory();
}

// RemoveDirectoryA succeeds only on an empty directory; the shell deletion
// after it takes whatever no entry consumed.
void PatchSession::DeleteReplacementDirectory() {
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
    SHFileOperationA(&operation);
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
  PatchOutcome outcome;
  bool progressShown = false;
  try {
    PatchSession session(sourcePath, replacementDir, outputPath, dictionaryPath, callback);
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
