/*
 * Holds the checks and loaders that verbs run before their own work, along with small text
 * helpers. Those that take a status pointer share one contract: true leaves *status alone and the
 * verb goes on, false means *status holds the value to return. A caller must therefore test the
 * result before it uses *status or the loaded data.
 */
#include "cli/VerbSupport.h"

#include <cstdarg>
#include <cstdio>

#include "tools/safety/HostChecks.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

bool CheckNotSwapped(const Args& args, const std::vector<const char*>& packages,
                     const std::vector<const char*>& others, int* status,
                     const std::vector<const char*>& textOutputs) {
  for (const char* name : textOutputs) {
    const std::string path = args.Operand(name);
    // Only a file that exists is refused, so a new output named like a PO file passes this loop.
    if (!path.empty() && NamedLikePoFile(path) && PathExists(path)) {
      *status = args.UsageError("arguments swapped? " + path + " is a PO file, where " + name +
                                " belongs");
      return false;
    }
  }
  for (const char* name : others) {
    const std::string path = args.Operand(name);
    if (!path.empty() && BeginsLikePackage(path)) {
      *status = args.UsageError("arguments swapped? " + path + " is a package, where " + name +
                                " belongs");
      return false;
    }
  }
  for (const char* name : packages) {
    const std::string path = args.Operand(name);
    // The content outweighs the name: a file that begins like a package is accepted even when it
    // is named like a PO file.
    if (!path.empty() && NamedLikePoFile(path) && !BeginsLikePackage(path)) {
      *status = args.UsageError("arguments swapped? " + path + " is a PO file, where " + name +
                                " belongs");
      return false;
    }
  }
  return true;
}

bool CheckOutputFile(const char* verbName, const std::string& out, bool replace, int* status) {
  if (!PathExists(out)) return true;
  // Tested before replace, so --force does not let a folder through as the output file.
  if (IsDirectory(out)) {
    *status = Fail(verbName, FolderNotFileText(out) + " (give the name of a new file)");
    return false;
  }
  if (replace) return true;
  *status = Fail(verbName,
                 out + ": already exists (choose a new file name, or give --force to replace it)");
  return false;
}

std::string FolderFailureText(const std::string& dir) {
  std::string text = dir + ": cannot create the directory";
  if (PathExists(dir) && !IsDirectory(dir)) text += " (a file of that name is there; give a folder)";
  return text;
}

uint32_t RecordsOfCatalog(const TBCStringDict& dict, const SubtitleCatalog& catalog) {
  uint32_t found = 0;
  // A null entries pointer counts as no records, whatever entryCount says.
  const uint32_t count = dict.entries == nullptr ? 0 : dict.entryCount;
  for (uint32_t i = 0; i < count; ++i) {
    std::string key(EngOf(dict.entries[i]));
    const size_t b = key.find_first_not_of(' ');
    // An empty key or one of spaces alone has nothing to look up and is not counted.
    if (b == std::string::npos) continue;
    // The last non-space exists because b was found. For "  ab " b is 2 and the last is 3, so the
    // length 3 + 1 - 2 = 2 gives "ab". Tabs are kept.
    key = key.substr(b, key.find_last_not_of(' ') + 1 - b);
    if (catalog.Find(key) != nullptr) ++found;
  }
  return found;
}

void NoteDictionaryOfAnotherVersion(const std::string& dictionary, const std::string& package) {
  std::fflush(stdout);
  std::fprintf(stderr,
               "%s: warning: no record of %s is a subtitle of %s: made for another version of the "
               "game? 'rpkgpatch dict migrate OLD_PACKAGE %s %s OUT.txt' carries it over\n",
               kProgramName, dictionary.c_str(), package.c_str(), package.c_str(),
               dictionary.c_str());
}

bool ReadPackageCatalog(const char* verbName, const std::string& package, SubtitleCatalog* catalog,
                        int* status) {
  // A missing path and a folder are sorted out first, so each gets its own message instead of a
  // general read failure.
  if (!PathExists(package)) {
    *status = Fail(verbName, package + ": no such file");
    return false;
  }
  if (IsDirectory(package)) {
    *status = Fail(verbName, FolderNotFileText(package));
    return false;
  }
  std::string refusal;
  switch (ReadSubtitleCatalog(package.c_str(), catalog, &refusal)) {
    case CatalogRead::kOk:
      break;
    case CatalogRead::kNotAPackage:
      *status = Fail(verbName, package + ": not a package the run can patch (" + refusal + ")");
      return false;
    case CatalogRead::kUnreadable:
      *status = Fail(verbName, package + ": cannot be read");
      return false;
  }
  // A readable package without chunks is refused too, so after true the catalog holds at least
  // one.
  if (catalog->chunks.empty()) {
    *status = Fail(verbName, Format("%s: no subtitle chunk to translate (%s)",
                                    package.c_str(),
                                    CountOf(catalog->movies, "movie", "movies").c_str()));
    return false;
  }
  return true;
}

bool LoadTranslations(const char* verbName, const std::string& path, TBCStringDict& dict,
                      int* status, CheckedDictionary* checked) {
  // The returned text is the reason for a refusal; an empty one means the dictionary was loaded.
  const std::string problem = CheckDictionary(path, dict, checked, true);
  if (problem.empty()) return true;
  *status = Fail(verbName, problem);
  return false;
}

std::string_view EngOf(const DictEntry& entry) {
  // A null pointer gives an empty view whatever engLen says. The view does not own the text, so it
  // must not outlive the entry's characters.
  return entry.eng != nullptr ? std::string_view(entry.eng, entry.engLen) : std::string_view();
}

std::string_view ChiOf(const DictEntry& entry) {
  return entry.chi != nullptr ? std::string_view(entry.chi, entry.chiLen) : std::string_view();
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring pass uses up the list it is given, so it gets a copy and args stays fresh for
  // the writing pass.
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  // A length of 0 or a negative one, which reports a formatting error, leaves the result empty.
  if (length > 0) {
    // vsnprintf also writes a terminator: a text of 2 characters needs room for 3, and the second
    // resize cuts it back to 2.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

}  // namespace cli
}  // namespace vemtra
