// rpkgpatch list PACKAGE: the header and one line per index entry.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "tools/package/PackageListing.h"

namespace vemtra {
namespace cli {

namespace {

// Prints a package's header, its FXFG record and a table with one row per entry as plain text.
// Opening the listing yields a single failure value that is tested in two rounds: failures that
// leave no usable header return before any output, those of the table block only after the header
// lines. Rows are then fetched and printed one at a time. An entry with a bad extent is marked in
// its row without ending the table, and the exit status reflects it afterwards.
int FailOn(const char* path, const char* reason) {
  return Fail("list", std::string(path) + ": " + reason);
}

// The content column of an entry's line.
void DescribeContent(const ListedEntry& entry, char (&out)[64]) {
  // There is no default, so compiler warnings can point out a value that is not handled. An
  // invalid extent leaves the switch and gets the text below it.
  switch (entry.content) {
    case ListedContent::kEmpty:
      std::snprintf(out, sizeof out, "empty");
      return;
    case ListedContent::kOther:
      std::snprintf(out, sizeof out, "-");
      return;
    case ListedContent::kMovie:
      // out is a reference to the array, so sizeof gives 64 and not a pointer's size. The longest
      // text here, with a ten-digit count, is 42 characters.
      std::snprintf(out, sizeof out, "movie, %" PRIu32 " subtitle chunk%s selected",
                    entry.selectedChunks, entry.selectedChunks == 1 ? "" : "s");
      return;
    case ListedContent::kUnreadableMovie:
      std::snprintf(out, sizeof out, "movie (unreadable)");
      return;
    case ListedContent::kInvalidExtent:
      break;
  }
  std::snprintf(out, sizeof out, "(offsets out of order or past the end)");
}

int ListPackageFile(const char* path) {
  PackageListing listing;
  const ListingFailure failure = listing.Open(path);
  if (failure == ListingFailure::kCannotOpen) return FailOn(path, "cannot open the file");
  if (failure == ListingFailure::kShortHeader) return FailOn(path, "too short for a package header");
  // A file without the magic is no package: its header words mean nothing.
  if (failure == ListingFailure::kBadMagic) return FailOn(path, "not a pc_rpkg package (wrong magic)");
  // The header can be shown from here on although failure may still be set: what remains concerns
  // the table block, and the header values help to explain it.
  const PackageHeader& header = listing.header();
  std::printf("package: %s (%" PRIu64 " bytes)\n", path, listing.size());
  // %.4s stops after four bytes, so the magic needs no terminator.
  std::printf("header: magic %.4s, %" PRIu32 " sub-files, index %" PRIu32
              " bytes, extra table %" PRIu32 " bytes\n",
              reinterpret_cast<const char*>(listing.headerBytes()), header.subFileCount,
              header.infoSize, header.extraSize);
  switch (failure) {
    case ListingFailure::kCountMismatch:
      return FailOn(path, "the index size does not match the sub-file count");
    case ListingFailure::kTablePastEnd:
      return FailOn(path, "the table block runs past the end");
    case ListingFailure::kTableTooLarge:
      return FailOn(path, "the table block is too large");
    case ListingFailure::kTableUnreadable:
      return FailOn(path, "cannot read the table block");
    default:
      break;
  }
  // Offset 0 is a valid place for the record, so only a negative value means none.
  if (listing.fxfgOffset() < 0) {
    std::printf("FXFG record: none\n");
  } else {
    std::printf("FXFG record: at table offset %" PRId64 ", value 0x%08" PRIX32 "\n",
                listing.fxfgOffset(), listing.fxfgValue());
  }

  bool malformed = false;
  std::printf("%8s  %18s  %12s  %10s  %s\n", "index", "data offset", "length", "size word",
              "content");
  // Entries are asked for only after the table failures have returned, the mismatch between index
  // size and subFileCount among them.
  for (uint32_t i = 0; i < header.subFileCount; ++i) {
    const ListedEntry entry = listing.Entry(i);
    // A 64-bit length has at most 20 digits, so 24 bytes hold it with its terminator.
    char length[24];
    char content[64];
    if (entry.content != ListedContent::kInvalidExtent) {
      std::snprintf(length, sizeof length, "%" PRIu64, entry.length);
    } else {
      std::snprintf(length, sizeof length, "invalid");
      // The flag only marks the run as failed; this row and those after it are still printed.
      malformed = true;
    }
    DescribeContent(entry, content);
    std::printf("%8" PRIu32 "  %18" PRIu64 "  %12s  0x%08" PRIX32 "  %s\n", i, entry.dataOffset,
                length, entry.sizeWord, content);
  }
  if (malformed) return FailOn(path, "some data offsets decrease or point past the end");
  return kExitSuccess;
}

// The operand's string lives until the end of the full expression, so the pointer stays valid
// throughout the call.
int RunList(const Args& args) { return ListPackageFile(args.Operand("PACKAGE").c_str()); }

const Form kListForm = {
    nullptr,
    {},
    {},
    {{"PACKAGE"}},
    "    Show the header of PACKAGE and one line per entry: index, data offset,\n"
    "    extent length, stored size word, and for a movie the number of subtitle\n"
    "    chunks the rewrite would select.\n",
    RunList};

}  // namespace

const Verb kListVerb = {"list", {&kListForm}};

}  // namespace cli
}  // namespace vemtra
