// SubtitleFormats: the subtitle file formats the subtitle verbs read and
// write, one row each. A format is one module (its reader, writer and
// SubtitleFormat descriptor) and its row in SubtitleFormats.cpp; every name
// a message or a file name shows comes from here.
#ifndef VEMTRA_TOOLS_SUBTITLEFORMATS_H_
#define VEMTRA_TOOLS_SUBTITLEFORMATS_H_

#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/SubtitleFile.h"

namespace vemtra {

// Every format, in the order messages list them.
const std::vector<const SubtitleFormat*>& SubtitleFormats();

// The format of that name (as --format takes it), or null.
const SubtitleFormat* FindSubtitleFormat(std::string_view name);

// The format whose files have that extension (without the dot), or null.
const SubtitleFormat* SubtitleFormatOfExtension(std::string_view extension);

// The formats' names (or, with extensions, their extensions each after
// prefix) joined for a message: "srt, vtt or ass" with ", " and " or ";
// "srt|vtt|ass" with "|" twice.
std::string SubtitleFormatNames(const char* separator, const char* lastSeparator);
std::string SubtitleFormatExtensions(const char* prefix, const char* separator,
                                     const char* lastSeparator);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SUBTITLEFORMATS_H_
