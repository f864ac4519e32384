// ShownText: text from a file someone else made (a bundle's manifest, say)
// made fit for a terminal or a log. Control characters cannot move the
// cursor, clear the screen or retitle a window, direction overrides cannot
// reorder what follows, and a long field cannot flood the screen.
#ifndef VEMTRA_TOOLS_SHOWNTEXT_H_
#define VEMTRA_TOOLS_SHOWNTEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace vemtra {

// The characters a field keeps when shown, unless told otherwise.
constexpr size_t kShownFieldChars = 200;

// utf8 as one line of UTF-8 that is safe to print: C0 and C1 controls and
// DEL become \n, \r, \t or \xNN (C1 as \u0085 and the like), the
// invisible direction marks and overrides and the line and paragraph
// separators \u202e and the like, a byte that is not UTF-8 \xNN. More than
// maxChars characters are cut to maxChars with "…" after them.
std::string ShownText(std::string_view utf8, size_t maxChars = kShownFieldChars);

}  // namespace vemtra

#endif  // VEMTRA_TOOLS_SHOWNTEXT_H_
