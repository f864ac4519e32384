// The system's own narrow encoding, in which paths and command-line
// arguments come (the ANSI code page on Windows, the locale's encoding on
// POSIX), and UTF-8, in which the tools' messages and JSON documents carry
// text.
#ifndef VEMTRA_PLATFORM_HOSTTEXT_H_
#define VEMTRA_PLATFORM_HOSTTEXT_H_

#include <string>
#include <string_view>

namespace vemtra {

// text (a path, say) as valid UTF-8: every byte that does not convert
// becomes U+FFFD. On POSIX the locale's encoding is taken to be UTF-8, so
// valid UTF-8 stays as it is.
std::string HostTextToUtf8(std::string_view text);

// A UTF-8 text in the system's narrow encoding, for output beside paths:
// characters that encoding lacks become '?'. On POSIX the text stays as it
// is.
std::string Utf8ToHostText(std::string_view utf8);

}  // namespace vemtra

#endif  // VEMTRA_PLATFORM_HOSTTEXT_H_
