/*
 * Keeps the one table of subtitle formats and answers from it: the two lookups walk it row by row
 * and give null on a miss, and the list texts for messages are built from the same rows in the
 * same order. A format added to the table so reaches lookups and messages alike.
 */
#include "tools/formats/SubtitleFormats.h"

#include "tools/formats/AssFile.h"
#include "tools/formats/SrtFile.h"
#include "tools/formats/VttFile.h"

namespace vemtra {

namespace {

std::string Joined(const char* prefix, bool extensions, const char* separator,
                   const char* lastSeparator) {
  const std::vector<const SubtitleFormat*>& formats = SubtitleFormats();
  std::string text;
  for (size_t i = 0; i < formats.size(); ++i) {
    // With two rows lastSeparator alone would show, since the second item is also the last.
    if (i > 0) text += i + 1 == formats.size() ? lastSeparator : separator;
    text += prefix;
    text += extensions ? formats[i]->extension : formats[i]->name;
  }
  return text;
}

}  // namespace

const std::vector<const SubtitleFormat*>& SubtitleFormats() {
  // Holds addresses only, so the first call can build it even before the descriptors in other
  // source files are initialised.
  static const std::vector<const SubtitleFormat*> formats = {
      &kSrtFormat,
      &kVttFormat,
      &kAssFormat,
  };
  return formats;
}

const SubtitleFormat* FindSubtitleFormat(std::string_view name) {
  for (const SubtitleFormat* format : SubtitleFormats()) {
    if (name == format->name) return format;
  }
  return nullptr;
}

const SubtitleFormat* SubtitleFormatOfExtension(std::string_view extension) {
  for (const SubtitleFormat* format : SubtitleFormats()) {
    if (extension == format->extension) return format;
  }
  return nullptr;
}

std::string SubtitleFormatNames(const char* separator, const char* lastSeparator) {
  return Joined("", false, separator, lastSeparator);
}

std::string SubtitleFormatExtensions(const char* prefix, const char* separator,
                                     const char* lastSeparator) {
  return Joined(prefix, true, separator, lastSeparator);
}

}  // namespace vemtra
