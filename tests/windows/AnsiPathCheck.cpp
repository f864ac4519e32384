// Checks, on a system whose ANSI code page is 936, that the library walks
// paths by character: the trail byte 0x5C of a double-byte character is not a
// backslash. Run under Wine with LANG=zh_CN.UTF-8.
//
// Prints one line per check ("ok NAME" or "FAIL NAME: detail") and exits 0
// when all pass, 1 when one fails, and kExitSkipped when the code page is not
// 936 (the checks then mean nothing).
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>

#include "dict/DictPath.h"
#include "platform/AnsiText.h"

namespace {

constexpr int kExitSkipped = 77;
constexpr UINT kChineseCodePage = 936;

// U+4E57 in code page 936: lead byte 0x81, trail byte 0x5C.
constexpr const char kTrailBackslashChar[] = "\x81\x5c";

int g_failures = 0;

void Check(bool ok, const char* name, const std::string& detail) {
  if (ok) {
    printf("ok %s\n", name);
  } else {
    printf("FAIL %s: %s\n", name, detail.c_str());
    ++g_failures;
  }
}

std::string Hex(const std::string& text) {
  std::string out;
  char byte[4];
  for (unsigned char c : text) {
    snprintf(byte, sizeof byte, "%02x", c);
    out += byte;
  }
  return out;
}

void CheckNextChar() {
  const std::string text = std::string(kTrailBackslashChar) + "a";
  Check(vemtra::NextChar(text.c_str()) == text.c_str() + 2, "NextChar steps over a double-byte character",
        "stepped " + std::to_string(vemtra::NextChar(text.c_str()) - text.c_str()) + " bytes");
  const char* ascii = "ab";
  Check(vemtra::NextChar(ascii) == ascii + 1, "NextChar steps over one ASCII byte", "");
  const char* end = "";
  Check(vemtra::NextChar(end) == end, "NextChar stays on the terminator", "");
}

// Resolves name in the current directory dir and compares with want.
void CheckResolve(const char* checkName, const std::string& name, const std::string& want) {
  char filePath[260];
  memset(filePath, 0, sizeof filePath);
  const bool ok = vemtra::ResolveDictPath(name.c_str(), filePath);
  Check(ok && want == filePath, checkName,
        std::string(ok ? "" : "not resolved; ") + "got " + Hex(filePath) + ", want " + Hex(want));
}

}  // namespace

int main() {
  if (GetACP() != kChineseCodePage) {
    printf("skipped: the ANSI code page is %u, not %u\n", GetACP(), kChineseCodePage);
    return kExitSkipped;
  }
  CheckNextChar();

  char temp[MAX_PATH];
  const DWORD tempLen = GetTempPathA(sizeof temp, temp);
  if (tempLen == 0 || tempLen >= sizeof temp) {
    printf("FAIL GetTempPathA\n");
    return 1;
  }
  // A working directory whose last character ends in the byte 0x5C.
  const std::string dir = std::string(temp) + "vemtra ansi " + std::to_string(GetCurrentProcessId()) +
                          " " + kTrailBackslashChar;
  if (!CreateDirectoryA(dir.c_str(), nullptr) || !SetCurrentDirectoryA(dir.c_str())) {
    printf("FAIL cannot enter %s\n", Hex(dir).c_str());
    return 1;
  }

  CheckResolve("a bare name is joined to a directory ending in trail byte 0x5C", "a.txt",
               dir + "\\a.txt");
  const std::string chineseName = std::string(kTrailBackslashChar) + ".txt";
  CheckResolve("a bare name holding trail byte 0x5C is still a bare name", chineseName,
               dir + "\\" + chineseName);
  const std::string withBackslash = std::string("sub\\") + chineseName;
  CheckResolve("a path with a real backslash is kept", withBackslash, withBackslash);

  SetCurrentDirectoryA(temp);
  RemoveDirectoryA(dir.c_str());
  return g_failures == 0 ? 0 : 1;
}
