// PoExport: a PO file for translators from a package's subtitle chunks and,
// optionally, the dictionary translated so far.
//
// One entry per chunk the patch run looks up, in key order: msgctxt is the
// subtitle key, msgid the chunk's current text in UTF-8 (LF line breaks),
// msgstr the dictionary's text for the key when it differs from the current
// text (fitted to the msgid's leading and trailing line breaks), otherwise
// empty. Extracted comments tell the entry, subtitle number, time and the
// dictionary's remark; a reference "No.%08d:N" names the sub-file (as
// extract writes it) and the subtitle number, for display only. A current
// text that is not valid code page 936 is exported with U+FFFD in place of
// the bad bytes and its bytes in hex in a comment; U+FFFD cannot be written
// back, so such a text never returns unchanged. A dictionary text that is
// not valid code page 936 is exported the same way and marked fuzzy. A
// translation whose record's remark holds another source text than the
// chunk's current one (the line changed after it was translated) is
// marked fuzzy with "#| msgid" that old source. A source that begins or
// ends with a line break gets a translator comment saying the import
// restores those line breaks.
#ifndef VEMTRA_TOOLS_POEXPORT_H_
#define VEMTRA_TOOLS_POEXPORT_H_

#include <cstdint>
#include <string>

#include "dict/TBCStringDict.h"
#include "tools/formats/PoFile.h"
#include "tools/package/SubtitleCatalog.h"

namespace vemtra {

// The language the patched texts are in: code page 936 is the code page of
// Simplified Chinese.
constexpr char kDefaultPoLanguage[] = "zh_CN";

struct PoExportOptions {
  std::string packageName;  // the package's file name, for the header
  std::string language = kDefaultPoLanguage;
  std::string date;  // "YYYY-MM-DD HH:MM+0000" for the header's dates
};

struct PoExport {
  PoCatalog po;
  uint32_t entries = 0;
  uint32_t translated = 0;          // entries with a msgstr
  uint32_t invalidSources = 0;      // current texts not valid in code page 936
  uint32_t invalidTranslations = 0;  // dictionary texts not valid in code page 936 (fuzzy)
  uint32_t stale = 0;                // translations of a line that has changed since (fuzzy)
  uint32_t records = 0;              // dictionary records that are subtitles of the package
};

// Builds the PO file of catalog; dict (null: none) is the dictionary as the
// run loads it. Throws std::bad_alloc.
PoExport ExportPo(const SubtitleCatalog& catalog, TBCStringDict* dict, const PoExportOptions& options);

// The same messages handed one at a time, in file order (the header first),
// to sink (which may take them over), which returns false to stop; nothing
// is kept, so memory does not
// grow with the catalog. The result's po stays empty; its counts are those
// of the messages handed on.
typedef bool (*PoMessageSink)(void* context, PoMessage& message);
PoExport ExportPoTo(const SubtitleCatalog& catalog, TBCStringDict* dict,
                    const PoExportOptions& options, PoMessageSink sink, void* context);

// The current UTC time as a PO header date.
std::string PoDateNow();

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_POEXPORT_H_
