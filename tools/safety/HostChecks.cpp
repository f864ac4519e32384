#include "tools/safety/HostChecks.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "dict/TxtForm.h"
#include "patch/FileIdentity.h"
#include "patch/RunDictionary.h"
#include "platform/HostSystem.h"
#include "platform/WinApi.h"
#include "tools/base/CountText.h"
#include "tools/base/HostPaths.h"
#include "tools/dictionary/DictFileCheck.h"
#include "util/FileRegion.h"

namespace vemtra {

namespace {

// A record begins on a line of its own with this; the load finds it only
// with a CR LF in front.
constexpr char kRecordHeader[] = "dravn_res_No.";
constexpr char kRecordStart[] = "\r\ndravn_res_No.";

// A marker as people read it: without its line end.
std::string MarkerName(const char* marker) {
  std::string name(marker);
  while (!name.empty() && (name.back() == '\r' || name.back() == '\n')) name.pop_back();
  return name;
}

// The 1-based line of text[offset].
uint64_t LineOf(const char* text, uint64_t offset) {
  uint64_t line = 1;
  for (uint64_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

// The first of the six section markers, in the load's order, that the load
// does not find for the record at record before limit (the next record's
// header): each is searched from one byte past the start of the previous
// section's end marker, as the load does. A marker found only after limit
// belongs to a later record, which the load then takes into this one.
const char* MissingMarker(const char* record, const char* limit) {
  static const char* const kSections[][2] = {
      {kTxtEngStart, kTxtEngEnd}, {kTxtChiStart, kTxtChiEnd}, {kTxtRemarkStart, kTxtRemarkEnd}};
  const char* scan = record;
  for (const auto& section : kSections) {
    const char* start = std::strstr(scan, section[0]);
    if (start == nullptr || (limit != nullptr && start >= limit)) return section[0];
    const char* end = std::strstr(start + std::strlen(section[0]), section[1]);
    if (end == nullptr || (limit != nullptr && end >= limit)) return section[1];
    scan = end + 1;
  }
  return nullptr;
}

// The dictionary's text as ReadDictionaryText reads it (the same states, the
// size query's result in *fileSize, one read call) and the file's identity,
// all from one open of the file.
DictionaryFileState ReadDictionaryFile(const std::string& path, std::vector<char>& text,
                                       uint64_t* fileSize, std::optional<FileIdentity>* identity) {
  text.assign(1, '\0');
  *fileSize = kFileRegionNoFile;
  identity->reset();
  if (path.empty()) return DictionaryFileState::kNoPath;
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return DictionaryFileState::kMissing;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    *identity = FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  }
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  const uint64_t size = (uint64_t{high} << 32) | low;
  *fileSize = size;
  DictionaryFileState state = DictionaryFileState::kRead;
  if (size == 0) {
    state = DictionaryFileState::kEmpty;
  } else if (size > kRunDictionarySizeLimit) {
    state = DictionaryFileState::kTooLarge;
  } else {
    const DWORD length = static_cast<DWORD>(size);
    text.assign(size_t{length} + 1, '\0');
    DWORD got = 0;
    if (!ReadFile(file, text.data(), length, &got, nullptr) || got != length) {
      text.assign(1, '\0');
      state = DictionaryFileState::kUnreadable;
    }
  }
  CloseHandle(file);
  return state;
}

}  // namespace

std::string WithSystemError(const std::string& what, uint32_t code) {
  return what + ": " + SystemErrorText(code);
}

std::string CheckPackageFile(const std::string& source, PackageIndex& index) {
  const PathStatus status = QueryPath(source.c_str(), true);
  if (!status.exists) return WithSystemError("package " + source, status.error);
  if (!status.isRegular) return "package " + source + ": not a regular file";
  const PatchFailure header = ReadPackageHeader(source.c_str(), index);
  switch (header ? *header : PatchOutcome::kPatched) {
    case PatchOutcome::kPatched:
      break;
    case PatchOutcome::kCountMismatch:
      return source +
             ": not a pc_rpkg package: it fails the header test of the index size "
             "(20 bytes per sub-file)";
    default:
      if (index.sourceSize == kFileRegionNoFile) {
        return WithSystemError(source + ": cannot be read", LastSystemError());
      }
      return source + ": not a pc_rpkg package: it fails the header test of the magic \"GKPR\"";
  }
  return std::string();
}

std::string CheckSourcePackage(const std::string& source, PackageIndex& index) {
  std::string problem = CheckPackageFile(source, index);
  if (!problem.empty()) return problem;
  if (QueryPath(source.c_str(), true).readOnly) {
    return source + ": the file is read-only, so the patched package could not replace it";
  }
  const std::string folder = FolderOfPath(source);
  if (!CanCreateFilesIn(folder.c_str())) {
    return WithSystemError(folder + ": cannot create files in the package's folder",
                           LastSystemError());
  }
  return std::string();
}

std::string CheckReplacementDir(const std::string& dir) {
  const PathStatus status = QueryPath(dir.c_str(), true);
  if (!status.exists) return WithSystemError("replacement directory " + dir, status.error);
  if (!status.isDirectory) {
    return "replacement directory " + dir + ": not a directory (give - for no replacements)";
  }
  return std::string();
}

std::string DictionaryLoadProblem(const std::string& path, const char* text, uint64_t size,
                                  uint32_t records) {
  if (size == 0) return path + ": the dictionary is empty";
  if (size > kRunDictionarySizeLimit) {
    return path + ": the dictionary is larger than the " + std::to_string(kRunDictionarySizeLimit) +
           " bytes the load accepts";
  }
  const uint64_t zero = std::strlen(text);
  // The record headers: lines that begin with the header, up to the first
  // zero byte (the load reads no further).
  std::vector<uint64_t> headers;
  for (const char* hit = std::strstr(text, kRecordHeader); hit != nullptr;
       hit = std::strstr(hit + 1, kRecordHeader)) {
    if (hit == text || hit[-1] == '\n') headers.push_back(static_cast<uint64_t>(hit - text));
  }
  // Records behind a zero byte are hidden from the load.
  if (zero < size && records == headers.size() &&
      std::strstr(text + zero + 1, kRecordHeader) != nullptr) {
    return path + ":" + std::to_string(LineOf(text, zero)) +
           ": a zero byte ends the text the load reads; the records after it are not loaded";
  }
  if (headers.empty()) {
    if (records > 0) return std::string();
    return path + ": the dictionary holds no record (no line begins with \"dravn_res_No.\")";
  }
  if (records >= headers.size()) return std::string();
  if (std::strstr(text, "\r\n") == nullptr) {
    return path +
           ": the dictionary has LF line ends; the TXT form needs CR LF, so no record "
           "loads";
  }
  // The load's records are the headers with CR LF in front; the first that
  // lacks one of its markers before the next header stopped it (or made it
  // swallow the next record).
  for (size_t i = 0; i < headers.size(); ++i) {
    const uint64_t at = headers[i];
    const std::string where =
        path + ":" + std::to_string(LineOf(text, at)) + ": record " + std::to_string(i);
    if (at < 2 || std::strncmp(text + at - 2, kRecordStart, 2) != 0) {
      return where + " is not loaded: the line before it does not end in CR LF";
    }
    const char* limit = i + 1 < headers.size() ? text + headers[i + 1] : nullptr;
    const char* missing = MissingMarker(text + at - 2, limit);
    if (missing != nullptr) {
      return where + " lacks the marker \"" + MarkerName(missing) +
             "\" (on a line of its own, ending in CR LF)";
    }
  }
  return path + ": " + std::to_string(records) + " of " + std::to_string(headers.size()) +
         " records load";
}

std::string CheckDictionary(const std::string& path, TBCStringDict& dict,
                            CheckedDictionary* checked, bool saveAndLoad,
                            std::optional<FileIdentity>* identity) {
  const PathStatus status = QueryPath(path.c_str(), true);
  if (!status.exists) return WithSystemError("dictionary " + path, status.error);
  if (!status.isRegular) {
    return "dictionary " + path + ": not a regular file (give - for no dictionary)";
  }
  std::vector<char> text;
  uint64_t fileSize = 0;
  std::optional<FileIdentity> fileIdentity;
  const DictionaryFileState state = ReadDictionaryFile(path, text, &fileSize, &fileIdentity);
  if (identity != nullptr) *identity = fileIdentity;
  if (state == DictionaryFileState::kMissing || state == DictionaryFileState::kUnreadable) {
    return WithSystemError(path + ": cannot be read", LastSystemError());
  }
  if (checked != nullptr) {
    *checked = CheckDictionaryText(path, state, fileSize, text, dict, saveAndLoad);
  } else {
    LoadRunDictionary(text, dict);
  }
  const uint32_t records = dict.entries != nullptr ? dict.entryCount : 0;
  const uint64_t size = state == DictionaryFileState::kRead ? text.size() - 1 : fileSize;
  return DictionaryLoadProblem(path, text.data(), size, records);
}

std::string CheckOutputPath(const std::string& output, const std::string& source) {
  const PathStatus status = QueryPath(output.c_str());
  if (status.exists) return "output " + output + ": the file already exists; it is not overwritten";
  const std::string folder = FolderOfPath(output);
  FileIdentity folderId, sourceId;
  bool isDirectory = false;
  if (!QueryFileIdentity(folder.c_str(), &folderId, &isDirectory) || !isDirectory) {
    const PathStatus folderStatus = QueryPath(folder.c_str(), true);
    if (!folderStatus.exists) {
      return WithSystemError("output " + output + ": its folder " + folder + " does not exist",
                             folderStatus.error);
    }
    return "output " + output + ": its folder " + folder + " is not a directory";
  }
  if (QueryFileIdentity(source.c_str(), &sourceId) && folderId.volume != sourceId.volume) {
    return "output " + output +
           ": the output must be on the package's volume (it replaces the package "
           "by a rename), but it is on another";
  }
  return std::string();
}

std::string DefaultOutputPath(const std::string& source) {
  for (uint32_t n = 0;; ++n) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".rpkgpatch-%u-%u.tmp", ProcessId(), n);
    const std::string candidate = source + suffix;
    if (!QueryPath(candidate.c_str()).exists) return candidate;
  }
}

std::string CheckFreeSpace(const std::string& folder, uint64_t needed) {
  uint64_t free = 0;
  if (!QueryFreeSpace(folder.c_str(), &free)) {
    return WithSystemError(folder + ": cannot query the free space", LastSystemError());
  }
  if (free >= needed) return std::string();
  return folder + ": not enough free space: the run writes " + ByteCountText(needed) +
         ", the volume has " + ByteCountText(free) + " free";
}

}  // namespace vemtra
