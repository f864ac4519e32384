// Walking narrow texts in the system's ANSI code page, such as paths, one
// character at a time.
#ifndef VEMTRA_PLATFORM_ANSITEXT_H_
#define VEMTRA_PLATFORM_ANSITEXT_H_

namespace vemtra {

// Returns a pointer to the character after the one at text, stepping over
// both bytes of a double-byte character (on Windows by CharNextA, so the
// trail byte of a code page 936 character is never taken for a character of
// its own, such as a backslash). Returns text itself when it points at the
// terminating zero. Elsewhere a character is one byte.
const char* NextChar(const char* text);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_ANSITEXT_H_
