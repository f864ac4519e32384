/*
 * Runs the native rpkgpatch as a child process, and makes movies and TXT dictionary texts for
 * tests. RunRpkgpatch sends both output streams to files in the temporary directory, waits for the
 * child, then reads the files back and deletes them. The movie helpers build a movie from subtitle
 * texts, rewrite chosen chunks and split a movie by its stored sizes. The record helpers write
 * dictionary text by hand, without the library.
 */
#include "tests/cli/WorkbenchTestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vemtra {
namespace test {

const char kChineseWord936[] = "\xD6\xD0\xCE\xC4";
const char kChineseWordUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";

std::string WorkbenchToolPath() {
  const char* buildDir = std::getenv("VEMTRA_BUILD_DIR");
  if (buildDir == nullptr || buildDir[0] == '\0') return std::string();
  return std::string(buildDir) + "/cli/rpkgpatch";
}

WorkbenchRun RunRpkgpatch(const ScopedTempDir& tmp, const std::vector<std::string>& args) {
  WorkbenchRun run;
  const std::string outPath = tmp.File(".workbench-stdout");
  const std::string errPath = tmp.File(".workbench-stderr");
  const std::string tool = WorkbenchToolPath();
  std::vector<char*> argv;
  // execv wants non-const pointers but does not change the strings. The pointers lead into tool
  // and args, which must stay alive and unchanged until the fork.
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Text still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers and buffers inherited from the test program. 126 means that
    // the output could not be redirected, and 127 below that the tool could not be started.
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  // After a failed fork or a child ended by a signal, run.status keeps its initial value.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  // Read only after the wait, when the child has finished writing.
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return run;
}

bool TextContains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

SubtitledMovie::SubtitledMovie(const std::vector<std::string>& texts) {
  movie.TypicalStart();
  uint32_t time = 0;
  for (const std::string& text : texts) {
    movie.Video(time, 300);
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
    // Each byte is widened before its shift, since as an int a top byte of 0x80 or more would not
    // fit. The bytes 00 00 01 00 give 256, so a chunk of 264.
    const size_t length = 8 + (size_t{movie[at + 4]} << 24 | size_t{movie[at + 5]} << 16 |
                               size_t{movie[at + 6]} << 8 | size_t{movie[at + 7]});
    if (length > movie.size() - at) break;
    chunks.push_back(ChunkAt(movie, at));
    at += length;
  }
  return chunks;
}

std::string TxtRecord(uint32_t index, const std::string& eng, const std::string& chi,
                      const std::string& remark) {
  char number[32];
  // Pads to eight digits: index 7 becomes 00000007.
  std::snprintf(number, sizeof number, "%08u", index);
  // Each record begins and ends with CR LF, so joined records have an empty line between them.
  return "\r\ndravn_res_No." + std::string(number) + "\r\ndravn_res_ENG_Start\r\n" + eng +
         "\r\ndravn_res_ENG_End\r\ndravn_res_CHI_Start\r\n" + chi +
         "\r\ndravn_res_CHI_End\r\ndravn_res_Remark00_Start\r\n" + remark +
         "\r\ndravn_res_Remark00_End\r\n";
}

std::string TxtRecords(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Numbers follow the position in the list and start at 00000000. The entries are not sorted
    // here.
    text += TxtRecord(static_cast<uint32_t>(i), entries[i].first, entries[i].second);
  }
  return text;
}

}  // namespace test
}  // namespace vemtra
