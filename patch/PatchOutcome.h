// PatchOutcome: how a patch run ends, and for each outcome the code page 936
// message the run prints and the English reason the host shows. The rows
// below are the one home of these texts.
#ifndef VEMTRA_PATCH_PATCHOUTCOME_H_
#define VEMTRA_PATCH_PATCHOUTCOME_H_

#include <cstddef>
#include <optional>

namespace vemtra {

// How a patch run ended. Every outcome but kPatched leaves the source
// package, the replacement directory with all its files and the dictionary
// file as they were, and no output file behind.
enum class PatchOutcome {
  kPatched,  // the source now holds the rebuilt package; inputs consumed

  // The header test.
  kBadMagic,       // the source's magic is not "GKPR" (or it cannot be read)
  kCountMismatch,  // the index size is not 20 x the sub-file count

  // Refused before anything was touched.
  kNoOutputPath,            // OutputPath null or empty
  kOutputIsSource,          // OutputPath names the source package
  kDictionaryIsSource,      // DictionaryPath names the source package
  kOutputIsDictionary,      // OutputPath names the dictionary file
  kSourceInReplacementDir,  // the source lies inside (or is) ReplacementDir
  kOutputInReplacementDir,  // OutputPath lies inside ReplacementDir
  kReplacementDirIsRoot,    // ReplacementDir is a filesystem root
  kReplacementDirWildcard,  // ReplacementDir holds '*' or '?'
  kReplacementDirTooLong,   // a replacement file name would not fit
  kTableBlockPastEnd,       // the table block runs past the end of the source
  kTableBlockTooLarge,      // the table block cannot be held in memory
  kBadDataOffsets,          // data offsets decrease or pass the end of the source
  kSourcePathTooLong,       // the source does not open and its path is too long
  kRunInProgress,           // another run is patching the package (or writing the output) now

  // Failures during the run; the output is removed.
  kWriteFailed,            // the output could not be created, written or flushed
  kSourceReadFailed,       // the source exists but does not open, or fell short of an extent
  kReplacementReadFailed,  // a replacement file exists but did not open or read fully
  kDictionaryReadFailed,   // the dictionary file exists but did not open or read fully
  kReplacementTooLarge,    // a plain replacement file of 2^31 bytes or more
  kMoveFailed,             // the output could not be moved over the source
  kOutOfMemory,            // an allocation failed
  kUnexpectedError,        // any other exception inside the run
};

// What a check or a step of the run gives: nothing when the run goes on,
// otherwise the outcome the run ends with.
using PatchFailure = std::optional<PatchOutcome>;

// One outcome's texts. message is the fatal message as code page 936 bytes
// (beginning with the words for "fatal error" and ending in a line feed),
// null for kPatched; reason is the same in English for people, without a
// line end.
struct PatchOutcomeRow {
  PatchOutcome outcome;
  const char* message;
  const char* reason;
};

// One row per outcome, in the enum's order. Each message is shown in UTF-8
// above its row.
// clang-format off
inline constexpr PatchOutcomeRow kPatchOutcomeRows[] = {
    {PatchOutcome::kPatched, nullptr, "patched"},
    // 致命错误：来源pc_rpkg文件头标记非法！
    {PatchOutcome::kBadMagic,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xCD\xB7\xB1\xEA"
     "\xBC\xC7\xB7\xC7\xB7\xA8\xA3\xA1\n",
     "the source is not a pc_rpkg package (or cannot be read)"},
    // 致命错误：子文件数量与信息数据大小不符合！
    {PatchOutcome::kCountMismatch,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xD7\xD3\xCE\xC4\xBC\xFE\xCA\xFD\xC1\xBF\xD3\xEB\xD0\xC5"
     "\xCF\xA2\xCA\xFD\xBE\xDD\xB4\xF3\xD0\xA1\xB2\xBB\xB7\xFB\xBA\xCF\xA3\xA1\n",
     "the index size does not match the sub-file count"},
    // 致命错误：未指定输出文件路径！
    {PatchOutcome::kNoOutputPath,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCE\xB4\xD6\xB8\xB6\xA8\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE"
     "\xC2\xB7\xBE\xB6\xA3\xA1\n",
     "no output path given"},
    // 致命错误：输出文件与来源pc_rpkg文件是同一个文件！
    {PatchOutcome::kOutputIsSource,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE\xD3\xEB\xC0\xB4\xD4\xB4"
     "pc_rpkg\xCE\xC4\xBC\xFE\xCA\xC7\xCD\xAC\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xA3\xA1\n",
     "the output is the source package itself"},
    // 致命错误：字典文件与来源pc_rpkg文件是同一个文件！
    {PatchOutcome::kDictionaryIsSource,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xD7\xD6\xB5\xE4\xCE\xC4\xBC\xFE\xD3\xEB\xC0\xB4\xD4\xB4"
     "pc_rpkg\xCE\xC4\xBC\xFE\xCA\xC7\xCD\xAC\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xA3\xA1\n",
     "the dictionary is the source package itself"},
    // 致命错误：输出文件与字典文件是同一个文件！
    {PatchOutcome::kOutputIsDictionary,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE\xD3\xEB\xD7\xD6\xB5\xE4"
     "\xCE\xC4\xBC\xFE\xCA\xC7\xCD\xAC\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE\xA3\xA1\n",
     "the output is the dictionary file itself"},
    // 致命错误：来源pc_rpkg文件位于替换文件目录中！
    {PatchOutcome::kSourceInReplacementDir,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xCE\xBB\xD3\xDA"
     "\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xC4\xBF\xC2\xBC\xD6\xD0\xA3\xA1\n",
     "the source package lies inside the replacement directory"},
    // 致命错误：输出文件位于替换文件目录中！
    {PatchOutcome::kOutputInReplacementDir,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE\xCE\xBB\xD3\xDA\xCC\xE6"
     "\xBB\xBB\xCE\xC4\xBC\xFE\xC4\xBF\xC2\xBC\xD6\xD0\xA3\xA1\n",
     "the output lies inside the replacement directory"},
    // 致命错误：替换文件目录不能是文件系统根目录！
    {PatchOutcome::kReplacementDirIsRoot,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xC4\xBF\xC2\xBC\xB2\xBB"
     "\xC4\xDC\xCA\xC7\xCE\xC4\xBC\xFE\xCF\xB5\xCD\xB3\xB8\xF9\xC4\xBF\xC2\xBC\xA3\xA1\n",
     "the replacement directory is a filesystem root"},
    // 致命错误：替换文件目录路径含有通配符（*或?）！
    {PatchOutcome::kReplacementDirWildcard,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xC4\xBF\xC2\xBC\xC2\xB7"
     "\xBE\xB6\xBA\xAC\xD3\xD0\xCD\xA8\xC5\xE4\xB7\xFB\xA3\xA8*\xBB\xF2?\xA3\xA9\xA3\xA1\n",
     "the replacement directory holds a wildcard character (* or ?)"},
    // 致命错误：替换文件目录路径过长！
    {PatchOutcome::kReplacementDirTooLong,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xC4\xBF\xC2\xBC\xC2\xB7"
     "\xBE\xB6\xB9\xFD\xB3\xA4\xA3\xA1\n",
     "the replacement directory path is too long for the replacement file names"},
    // 致命错误：信息数据超出来源pc_rpkg文件末尾！
    {PatchOutcome::kTableBlockPastEnd,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xD0\xC5\xCF\xA2\xCA\xFD\xBE\xDD\xB3\xAC\xB3\xF6\xC0\xB4"
     "\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xC4\xA9\xCE\xB2\xA3\xA1\n",
     "the package's table block runs past the end of the file"},
    // 致命错误：信息数据过大，无法载入内存！
    {PatchOutcome::kTableBlockTooLarge,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xD0\xC5\xCF\xA2\xCA\xFD\xBE\xDD\xB9\xFD\xB4\xF3\xA3\xAC"
     "\xCE\xDE\xB7\xA8\xD4\xD8\xC8\xEB\xC4\xDA\xB4\xE6\xA3\xA1\n",
     "the package's table block is too large to hold in memory"},
    // 致命错误：子文件数据偏移量递减或超出来源pc_rpkg文件末尾！
    {PatchOutcome::kBadDataOffsets,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xD7\xD3\xCE\xC4\xBC\xFE\xCA\xFD\xBE\xDD\xC6\xAB\xD2\xC6"
     "\xC1\xBF\xB5\xDD\xBC\xF5\xBB\xF2\xB3\xAC\xB3\xF6\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xC4\xA9"
     "\xCE\xB2\xA3\xA1\n",
     "the package's data offsets decrease or point past the end of the file"},
    // 致命错误：来源pc_rpkg文件路径过长！
    {PatchOutcome::kSourcePathTooLong,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xC2\xB7"
     "\xBE\xB6\xB9\xFD\xB3\xA4\xA3\xA1\n",
     "the source package's path is too long to open"},
    // 致命错误：另一个补丁运行正在处理来源pc_rpkg文件！
    {PatchOutcome::kRunInProgress,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xC1\xED\xD2\xBB\xB8\xF6\xB2\xB9\xB6\xA1\xD4\xCB"
     "\xD0\xD0\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xA3\xA1\n",
     "another patch run is working on the same package (or writing the same output); nothing "
     "was changed"},
    // 致命错误：写入输出文件失败！
    {PatchOutcome::kWriteFailed,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xD0\xB4\xC8\xEB\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE\xCA\xA7"
     "\xB0\xDC\xA3\xA1\n",
     "the output could not be written (disk full?)"},
    // 致命错误：读取来源pc_rpkg文件失败！
    {PatchOutcome::kSourceReadFailed,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xB6\xC1\xC8\xA1\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE"
     "\xCA\xA7\xB0\xDC\xA3\xA1\n",
     "the source package exists but could not be opened or read completely"},
    // 致命错误：读取替换文件失败！
    {PatchOutcome::kReplacementReadFailed,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xB6\xC1\xC8\xA1\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xCA\xA7"
     "\xB0\xDC\xA3\xA1\n",
     "a replacement file could not be read completely"},
    // 致命错误：读取字典文件失败！
    {PatchOutcome::kDictionaryReadFailed,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xB6\xC1\xC8\xA1\xD7\xD6\xB5\xE4\xCE\xC4\xBC\xFE"
     "\xCA\xA7\xB0\xDC\xA3\xA1\n",
     "the dictionary file exists but could not be opened or read completely"},
    // 致命错误：替换文件过大（必须小于2GB）！
    {PatchOutcome::kReplacementTooLarge,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xB9\xFD\xB4\xF3\xA3\xA8"
     "\xB1\xD8\xD0\xEB\xD0\xA1\xD3\xDA"
     "2GB\xA3\xA9\xA3\xA1\n",
     "a plain replacement file is 2 GiB or larger"},
    // 致命错误：无法用输出文件替换来源pc_rpkg文件！
    {PatchOutcome::kMoveFailed,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xCE\xDE\xB7\xA8\xD3\xC3\xCA\xE4\xB3\xF6\xCE\xC4\xBC\xFE"
     "\xCC\xE6\xBB\xBB\xC0\xB4\xD4\xB4pc_rpkg\xCE\xC4\xBC\xFE\xA3\xA1\n",
     "the output could not be moved over the source (read-only, or another volume?)"},
    // 致命错误：内存不足！
    {PatchOutcome::kOutOfMemory,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3\xA3\xA1\n",
     "out of memory"},
    // 致命错误：发生内部错误！
    {PatchOutcome::kUnexpectedError,
     "\xD6\xC2\xC3\xFC\xB4\xED\xCE\xF3\xA3\xBA\xB7\xA2\xC9\xFA\xC4\xDA\xB2\xBF\xB4\xED\xCE\xF3\xA3\xA1\n",
     "unexpected internal error"},
};
// clang-format on

inline constexpr size_t kPatchOutcomeCount = sizeof kPatchOutcomeRows / sizeof kPatchOutcomeRows[0];

// The row of outcome; an outcome outside the enum gets kUnexpectedError's.
constexpr const PatchOutcomeRow& PatchOutcomeRowOf(PatchOutcome outcome) {
  const size_t at = static_cast<size_t>(outcome);
  return kPatchOutcomeRows[at < kPatchOutcomeCount
                               ? at
                               : static_cast<size_t>(PatchOutcome::kUnexpectedError)];
}

// The code page 936 fatal message the run prints for outcome, or null for
// kPatched. The texts are static.
constexpr const char* PatchOutcomeMessage(PatchOutcome outcome) {
  return PatchOutcomeRowOf(outcome).message;
}

// The English reason for outcome ("patched" for kPatched).
constexpr const char* PatchOutcomeReason(PatchOutcome outcome) {
  return PatchOutcomeRowOf(outcome).reason;
}

namespace internal {
constexpr bool PatchOutcomeRowsInOrder() {
  for (size_t i = 0; i < kPatchOutcomeCount; ++i) {
    if (static_cast<size_t>(kPatchOutcomeRows[i].outcome) != i) return false;
  }
  return kPatchOutcomeCount == static_cast<size_t>(PatchOutcome::kUnexpectedError) + 1;
}
static_assert(PatchOutcomeRowsInOrder(), "one row per outcome, in the enum's order");
}  // namespace internal

}  // namespace vemtra

#endif  // VEMTRA_PATCH_PATCHOUTCOME_H_
