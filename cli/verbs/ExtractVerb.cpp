// rpkgpatch extract PACKAGE DIR [INDEX...]: writes sub-files into DIR under
// the names the patch run looks for as plain replacements (No.%08d), so that
// one can be edited and put into a replacement directory.
#include <cstdio>
#include <vector>

#include "cli/render/TerminalText.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "patch/PackageIndex.h"
#include "tools/base/Files.h"
#include "tools/package/PatchPlan.h"
#include "tools/package/SubFileExtract.h"

namespace vemtra {
namespace cli {

namespace {

// Reads a decimal entry index; false for anything else.
bool ParseIndex(const std::string& text, uint32_t* index) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return false;
  *index = static_cast<uint32_t>(value);
  return true;
}

enum class ExtractResult {
  kWritten,      // or skipped because the entry is empty
  kExists,       // a file of that name is there already; it is kept
  kWriteFailed,  // nothing of the entry is left behind
};

// Extracts entry index (tools/package/SubFileExtract.h) and reports it; the
// reason of a failure is on stderr.
ExtractResult ExtractEntry(const std::string& package, const std::string& dir, PackageIndex& index,
                           uint32_t entry, ByteBuffer& window) {
  const ExtractedEntry extracted = ExtractSubFile(package.c_str(), dir, index, entry, window);
  const std::string& leaf = extracted.leaf;
  switch (extracted.status) {
    case ExtractStatus::kEmpty:
      PrintPlain(Format("%s  skipped: the entry holds no data (the run ignores replacements for it)\n",
                        leaf.c_str()));
      return ExtractResult::kWritten;
    case ExtractStatus::kExists:
      Fail("extract", leaf + " in " + dir + ": already exists; not overwritten");
      return ExtractResult::kExists;
    case ExtractStatus::kPartialExists:
      Fail("extract", leaf + kPartialSuffix + " in " + dir + ": already exists; not overwritten");
      return ExtractResult::kExists;
    case ExtractStatus::kWriteFailed:
      Fail("extract", leaf + " in " + dir + ": could not be written");
      return ExtractResult::kWriteFailed;
    case ExtractStatus::kWritten:
      break;
  }
  PrintPlain(Format("%s  %llu bytes, size word 0x%08X", leaf.c_str(),
                    static_cast<unsigned long long>(extracted.length), extracted.sizeWord));
  if (extracted.length >= kPlainReplacementLimit) {
    PrintPlain("  (2 GiB or more: too large to serve as a plain replacement)");
  }
  PrintPlain("\n");
  return ExtractResult::kWritten;
}

int RunExtract(const Args& args) {
  const std::string package = args.Operand("PACKAGE");
  const std::string dir = args.Operand("DIR");
  const std::vector<std::string> indexes = args.Operands("INDEX");

  PackageIndex index;
  const PatchFailure failure = OpenPackage(package.c_str(), index);
  if (failure) {
    return Fail("extract", package + ": not a package the run can patch (" +
                         PatchOutcomeReason(*failure) + ")");
  }

  std::vector<uint32_t> entries;
  for (const std::string& text : indexes) {
    uint32_t entry = 0;
    if (!ParseIndex(text, &entry)) return args.UsageError("not an entry index: " + text);
    if (entry >= index.count()) {
      return Fail("extract", Format("no entry %u: the package has %u", entry, index.count()));
    }
    entries.push_back(entry);
  }
  if (indexes.empty()) {
    for (uint32_t entry = 0; entry < index.count(); ++entry) entries.push_back(entry);
  }
  if (!ReplacementNamesFit(dir.c_str(), index.count())) {
    return Fail("extract", dir + ": path too long for the replacement file names");
  }
  if (!CreateDirectories(dir)) return Fail("extract", FolderFailureText(dir));

  ByteBuffer window(0);
  bool allWritten = true;
  for (uint32_t entry : entries) {
    const ExtractResult result = ExtractEntry(package, dir, index, entry, window);
    if (result != ExtractResult::kWritten) allWritten = false;
    if (result == ExtractResult::kWriteFailed) break;  // the first write failure ends it
  }
  PrintPlain("used as plain replacements, these files give their entries the size word\n"
             "size | 0x80000000\n");
  return allWritten ? kExitSuccess : kExitFailure;
}

const Form kExtractForm = {
    nullptr,
    {},
    {},
    {{"PACKAGE"}, {"DIR"}, {"INDEX", kOptional | kMany}},
    "    Write sub-files (all, or the given entry indexes) into DIR as No.%08d\n"
    "    files, named as the patch expects plain replacements.\n",
    RunExtract};

}  // namespace

const Verb kExtractVerb = {"extract", {&kExtractForm}};

}  // namespace cli
}  // namespace vemtra
