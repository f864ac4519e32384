// Console output of code page 936 text, as the Windows console shows it.
#ifndef VEMTRA_PLATFORM_CONSOLE_H_
#define VEMTRA_PLATFORM_CONSOLE_H_

#include <cstddef>

namespace vemtra {

// Writes len bytes of code page 936 text to standard output as the Windows
// console shows it: converted to the terminal's encoding when standard output
// is a terminal, passed through unchanged when it is redirected.
// A sink set by SetConsoleSink receives the text instead.
void ConsoleWriteCp936(const char* text, size_t len);

// A host-set destination for the library's console text. By default (no
// sink) ConsoleWriteCp936 writes to standard output as it always has; a host
// that shows its own progress sets a sink and receives the code page 936
// text instead (or drops it). Set it before a run, never during one.
typedef void (*ConsoleSink)(void* context, const char* text, size_t len);

// sink null: standard output again.
void SetConsoleSink(ConsoleSink sink, void* context);
// The sink set now (null when none) and its context.
ConsoleSink CurrentConsoleSink(void** context);

// Writes code page 936 text to standard output for people, whether it is a
// terminal or a pipe: on POSIX converted to the locale's encoding (bytes
// unchanged where that is code page 936 or GBK), on Windows as
// ConsoleWriteCp936 writes it. Never goes to the sink: a host's sink calls
// it.
void WriteCp936ForLocale(const char* text, size_t len);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_CONSOLE_H_
