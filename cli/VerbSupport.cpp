#include "cli/VerbSupport.h"

#include <cstdarg>
#include <cstdio>

#include "tools/safety/HostChecks.h"
#include "tools/base/CountText.h"

namespace vemtra {
namespace cli {

bool ReadPackageCatalog(const char* verbName, const std::string& package, SubtitleCatalog* catalog,
                        int* status) {
  if (!PathExists(package)) {
    *status = Fail(verbName, package + ": no such file");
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
  const std::string problem = CheckDictionary(path, dict, checked, true);
  if (problem.empty()) return true;
  *status = Fail(verbName, problem);
  return false;
}

std::string_view EngOf(const DictEntry& entry) {
  return entry.eng != nullptr ? std::string_view(entry.eng, entry.engLen) : std::string_view();
}

std::string_view ChiOf(const DictEntry& entry) {
  return entry.chi != nullptr ? std::string_view(entry.chi, entry.chiLen) : std::string_view();
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

}  // namespace cli
}  // namespace vemtra
