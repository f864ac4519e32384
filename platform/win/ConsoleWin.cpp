// Console output of code page 936 text on Windows. Redirected output (a file
// or a pipe) receives the bytes unchanged. A console whose output code page
// is 936 receives them unchanged as well; any other console is given the
// text as UTF-16, so that it shows the Chinese characters instead of the
// bytes read in its own code page.
#include "platform/Console.h"
#include "platform/WinApi.h"

#include <stdio.h>

#include <string>

namespace vemtra {

namespace {

constexpr UINT kChineseCodePage = 936;

// Writes the text to the console behind handle as UTF-16. Returns false when
// it cannot be converted or written, so that the caller falls back to bytes.
bool WriteConsoleFromCp936(HANDLE handle, const char* text, size_t len) {
  if (len > 0x7FFFFFFF) return false;
  const int chars = MultiByteToWideChar(kChineseCodePage, 0, text, static_cast<int>(len), nullptr, 0);
  if (chars <= 0) return false;
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(kChineseCodePage, 0, text, static_cast<int>(len), &wide[0], chars);
  DWORD written = 0;
  return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(chars), &written, nullptr) != 0;
}

}  // namespace

void ConsoleWriteCp936(const char* text, size_t len) {
  if (text == nullptr || len == 0) return;
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) &&
      GetConsoleOutputCP() != kChineseCodePage) {
    fflush(stdout);  // keep earlier buffered output first
    if (WriteConsoleFromCp936(handle, text, len)) return;
  }
  fwrite(text, 1, len, stdout);
  fflush(stdout);
}

}  // namespace vemtra
