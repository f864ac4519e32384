// Character steps on POSIX: paths are byte strings, and a byte below 0x80
// (a backslash among them) never belongs to a multi-byte UTF-8 character.
#include "platform/AnsiText.h"

namespace vemtra {

const char* NextChar(const char* text) { return *text == '\0' ? text : text + 1; }

}  // namespace vemtra
