/*
 * Builds the command lines the verb tests run and the texts they expect back, with two environment
 * variables choosing between the native program and the Windows one under Wine. UnderWine is asked
 * anew on each call and steers both sides: RpkgpatchCommand turns arguments into Windows paths,
 * and the Shown functions and JsonPath turn expected text the same way, so the two must change
 * together. The rest makes test data: subtitled movies whose chunk offsets serve as keys for
 * rewriting, and movies split back into chunks.
 */
#include "tests/cli/VerbTestSupport.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "dict/TBCStringDict.h"
#include "platform/TextConversion.h"
#include "tests/support/WineHostRun.h"

namespace vemtra {
namespace test {

// The header's extern declaration gives these constants external linkage; without it a const at
// namespace scope would be private to this file.
const char kChineseWord936[] = "\xD6\xD0\xCE\xC4";
const char kChineseWordUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";

std::string RpkgpatchPath() {
  const char* buildDir = std::getenv("VEMTRA_BUILD_DIR");
  if (buildDir == nullptr || buildDir[0] == '\0') return std::string();
  return std::string(buildDir) + "/cli/rpkgpatch";
}

std::string WineRpkgpatchPath() {
  const char* exe = std::getenv("VEMTRA_WINE_RPKGPATCH");
  return exe != nullptr ? exe : "";
}

bool UnderWine() { return !WineRpkgpatchPath().empty(); }

bool HaveRpkgpatch() { return UnderWine() || !RpkgpatchPath().empty(); }

std::vector<std::string> RpkgpatchCommand(const std::vector<std::string>& args,
                                          const std::string& cwd) {
  // env comes first so that callers can insert NAME=value settings: at index 1, or at index 3 when
  // "-C" and the folder are present, since env takes its options before the settings.
  std::vector<std::string> command = {"env"};
  if (!cwd.empty()) command.insert(command.end(), {"-C", cwd});
  if (UnderWine()) {
    command.insert(command.end(), {"wine", WineRpkgpatchPath()});
    for (const std::string& arg : args) {
      // Options and the lone "-" pass through unchanged, as do empty and one-character arguments.
      command.push_back(arg.size() > 1 && arg[0] != '-' ? ToWinePath(arg) : arg);
    }
  } else {
    // Code page 936 texts reach the output as UTF-8 under this locale.
    command.insert(command.end(), {"LC_ALL=C.UTF-8", RpkgpatchPath()});
    command.insert(command.end(), args.begin(), args.end());
  }
  return command;
}

VerbRun WithLineFeeds(VerbRun run) {
  for (std::string* text : {&run.out, &run.err}) {
    // Removes carriage returns anywhere in the text, not just those before a line feed.
    text->erase(std::remove(text->begin(), text->end(), '\r'), text->end());
  }
  return run;
}

VerbRun RunRpkgpatch(const ScopedTempDir& tmp, const std::vector<std::string>& args) {
  VerbRun run = RunProgram(tmp, RpkgpatchCommand(args));
  return UnderWine() ? WithLineFeeds(run) : run;
}

std::string ShownUtf8(const std::string& text) {
  if (!UnderWine()) return text;
  const char* lang = std::getenv("LC_ALL");
  const bool chinese = lang != nullptr && std::string(lang).compare(0, 5, "zh_CN") == 0;
  // Character by character: the Windows build shows one '?' for each
  // character the code page lacks.
  std::string shown;
  for (size_t at = 0; at < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[at]);
    // The lead byte gives the length: E4 starts three bytes, F0 four. A stray continuation byte
    // counts as one, so the loop moves on even in malformed text.
    const size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string one = text.substr(at, n);
    ConvertedText converted{one, true};
    ConvertText(one, kEncodingUtf8, chinese ? "CP936" : "CP1252", "?", &converted);
    // A character of several bytes that does not convert becomes a single "?", whatever the
    // converter left in its place.
    shown += converted.lossless ? converted.text : "?";
    at += n;
  }
  return shown;
}

std::string ShownPath(const std::string& path) {
  return UnderWine() ? ShownUtf8(ToWinePath(path)) : path;
}

std::string JsonPath(const std::string& path) { return UnderWine() ? ToWinePath(path) : path; }

std::string ShownCp936(const std::string& text) {
  if (UnderWine()) return text;
  ConvertedText shown{text, true};
  ConvertText(text, kEncodingCp936, kEncodingUtf8, "?", &shown);
  return shown.text;
}

uint32_t DeadProcessId() {
  for (;;) {
    const pid_t child = fork();
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or appear twice.
    if (child == 0) _exit(0);
    int status = 0;
    // Until the child is reaped its id stays taken. An id such as 4120 is then rejected as a
    // multiple of four and another child is tried; 4121 would do.
    waitpid(child, &status, 0);
    if (child % 4 != 0) return static_cast<uint32_t>(child);
  }
}

bool TextContains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool SaysMissing(const std::string& err) {
  return TextContains(err, "No such file or directory") || TextContains(err, "File not found") ||
         TextContains(err, "Path not found") || TextContains(err, "cannot find the") ||
         TextContains(err, "\xD5\xD2\xB2\xBB\xB5\xBD");  // "找不到" in code page 936
}

std::vector<std::pair<std::string, std::string>> DictionaryRecords(const std::string& path) {
  TBCStringDict dict;
  dict.LoadFromTXTText(ReadText(path).c_str());
  std::vector<std::pair<std::string, std::string>> records;
  for (uint32_t i = 0; i < dict.entryCount; ++i) {
    // Copied with explicit lengths, so the pairs outlive the dictionary object.
    records.emplace_back(std::string(dict.entries[i].eng, dict.entries[i].engLen),
                         std::string(dict.entries[i].chi, dict.entries[i].chiLen));
  }
  return records;
}

SubtitledMovie::SubtitledMovie(const std::vector<std::string>& texts) {
  movie.TypicalStart();
  uint32_t time = 0;
  for (const std::string& text : texts) {
    movie.Video(time, 300);
    // The offset of the language-0 chunk is kept as a key for RewrittenMovie; the one for language
    // 1 at the same time is dropped.
    subs.push_back(movie.Subtitle(0, time, 900, text));
    movie.Subtitle(1, time, 900, "other language");
    time += 1000;
  }
  movie.TypicalEnd();
}

Bytes RewrittenMovie(const UsmBuilder& movie, const std::map<size_t, std::string>& translations) {
  Bytes out;
  for (size_t offset : movie.chunks()) {
    const Bytes chunk = ChunkAt(movie.bytes(), offset);
    // Keys are offsets in the movie as built, not in the output, where a longer translation shifts
    // what follows.
    const auto found = translations.find(offset);
    const Bytes piece = found == translations.end() ? chunk : RewrittenChunk(chunk, found->second);
    out.insert(out.end(), piece.begin(), piece.end());
  }
  return out;
}

std::vector<Bytes> SplitChunks(const Bytes& movie) {
  std::vector<Bytes> chunks;
  size_t at = 0;
  while (at + 8 <= movie.size()) {
    // Bytes 4 to 7 hold the size without the 8 bytes before it: a stored 24 means a chunk of 32.
    // Widening to size_t comes before the addition, and comparing with the bytes left avoids a sum
    // that could wrap.
    const size_t length = 8 + size_t{LoadU32BE(&movie[at + 4])};
    if (length > movie.size() - at) break;
    chunks.push_back(ChunkAt(movie, at));
    at += length;
  }
  return chunks;
}

}  // namespace test
}  // namespace vemtra
