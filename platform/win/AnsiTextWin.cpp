// Character steps in the ANSI code page, by the system's own rules.
#include "platform/AnsiText.h"

#include "platform/WinApi.h"

namespace vemtra {

const char* NextChar(const char* text) { return CharNextA(text); }

}  // namespace vemtra
