// PoFile: reading and writing GNU gettext PO files, as the gettext manual
// describes them ("The Format of PO Files").
//
// Layout of a file, one entry after another, entries separated by blank
// lines (a blank line is not required: a comment or keyword after a msgstr
// starts the next entry):
//
//   #  translator comment            (free text)
//   #. extracted comment             (written by the program that made the file)
//   #: reference ...                 (file:line, whitespace separated)
//   #, flag, flag                    (fuzzy, c-format, ...)
//   #| msgid "previous source"       (the source a fuzzy translation was made for)
//   msgctxt "context"                (optional; tells apart equal msgids)
//   msgid "source"
//   msgid_plural "sources"           (optional; then msgstr[0], msgstr[1], ...)
//   msgstr "translation"
//   #~ msgid "..."                   (an obsolete entry; every line starts with #~)
//   #~| msgid "..."                  (an obsolete entry's previous source)
//
// A string is one or more double-quoted parts on consecutive lines (or on
// one line), joined without separator. Escapes inside the quotes are those
// of C that gettext accepts: \n \t \r \a \b \f \v \\ \", up to three octal
// digits \ooo and \xHH. The entry with an empty msgid and no msgctxt is the
// header; its msgstr holds "Name: value" lines, among them
// "Content-Type: text/plain; charset=NAME", the encoding of every string of
// the file.
//
// The reader works on bytes: it finds the header's charset first, converts
// a file in another charset to UTF-8 through the system's converter and then
// reads it, so that a trail byte that equals '\\' or '"' in a double-byte
// charset is never taken for syntax. Every string it hands out is UTF-8.
#ifndef VEMTRA_TOOLS_POFILE_H_
#define VEMTRA_TOOLS_POFILE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemtra {

// One entry of a PO file. Strings are UTF-8 without escapes.
struct PoMessage {
  std::vector<std::string> translatorComments;  // "# " lines, without "# "
  std::vector<std::string> extractedComments;   // "#." lines
  std::vector<std::string> references;          // "#:" items
  std::vector<std::string> flags;               // "#," items
  bool hasContext = false;
  std::string context;  // msgctxt
  std::string id;       // msgid
  bool hasPlural = false;
  std::string idPlural;                // msgid_plural
  std::vector<std::string> plurals;    // msgstr[0], msgstr[1], ... (hasPlural)
  std::string str;                     // msgstr (not hasPlural)
  // "#| msgctxt" and "#| msgid": what the translation was made for, kept
  // by the tools that mark an entry fuzzy after its source changed.
  bool hasPreviousContext = false;
  std::string previousContext;
  bool hasPreviousId = false;
  std::string previousId;
  uint32_t line = 0;     // line of the entry's first keyword (msgctxt or msgid)
  uint32_t strLine = 0;  // line of its msgstr (or msgstr[0])

  bool HasFlag(std::string_view flag) const;
  bool IsFuzzy() const { return HasFlag("fuzzy"); }
  // The header: empty msgid, no msgctxt.
  bool IsHeader() const { return !hasContext && id.empty(); }
  // True when the entry's (first) translation is non-empty.
  bool IsTranslated() const;
};

// A problem of the file, with the line it is on (1-based; 0 for the file).
struct PoProblem {
  uint32_t line;
  std::string what;
};

struct PoCatalog {
  std::vector<PoMessage> messages;  // file order, header included, obsolete entries left out
  std::string charset;              // the header's charset as written ("UTF-8" without a header)
  uint32_t obsolete = 0;            // obsolete entries read (obsoleteMessages.size())
  // The "#~" entries, read leniently (gettext's programs pass over them):
  // what is wrong in them is not an error of the file.
  std::vector<PoMessage> obsoleteMessages;

  // The header entry, or null.
  const PoMessage* Header() const;
};

// Reads a PO file held in text. Returns false with at least one problem in
// *errors when the file is not a valid PO file (a syntax error, an unknown
// escape, an entry without msgid or msgstr, a duplicate entry, an unknown
// charset or bytes that are not valid in it); *catalog then holds what could
// be read. Throws std::bad_alloc.
bool ReadPoFile(std::string_view text, PoCatalog* catalog, std::vector<PoProblem>* errors);

// The value of header field name ("Language", ...) in a header msgstr, or
// an empty string; *found tells whether the field is there.
std::string PoHeaderField(std::string_view header, std::string_view name, bool* found = nullptr);

// Writes catalog as a PO file in UTF-8: comments, flags, previous source,
// then msgctxt, msgid and msgstr, entries separated by a blank line; the
// obsolete entries follow, their keyword lines behind "#~". A string
// holding a line break is written as "" followed by one line per
// "\n"-ended part, the way gettext's tools write them. charset is not
// written (the header's msgstr states it).
std::string WritePoFile(const PoCatalog& catalog);
// Appends the text of one message as WritePoFile writes it; every message
// but the file's first is preceded by a blank line.
void AppendPoMessage(std::string& out, const PoMessage& m, bool first);

// The quoted, escaped form of a UTF-8 string: "...", with \\ \" \n \t \r and
// other control bytes escaped.
std::string PoQuoted(std::string_view text);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_POFILE_H_
