/*
 * Builds in memory an old package, the files that patch it and the new package expected from them,
 * then lets tests run the patch in a child process that can be stopped at a chosen byte or entry.
 * Build runs once per scenario, and Reset writes the same starting files to disk again before each
 * trial. FaultLimits turns the layout of the expected package into byte limits worth trying.
 * ChildRun forks, applies the options and runs the patch; the outcome comes back as the exit code
 * and the printed text through a pipe, so results can be read only after Wait.
 */
#include "tests/patch/FaultScenario.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "gtest/gtest.h"
#include "patch/Transfer.h"
#include "platform/WinApi.h"
#include "tests/patch/MovieTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {

const char kFatalPrefix[] = "\xd6\xc2\xc3\xfc\xb4\xed\xce\xf3\xa3\xba";

namespace {

// Set in the size word expected for an entry replaced by a plain file: 5 bytes of data give
// 0x80000005.
constexpr uint32_t kPlainFlag = 0x80000000u;
// Both sizes must stay above kCopyWindowSize, or the large scenario no longer reaches the code
// that works through several windows.
constexpr size_t kLargeSubFileSize = (5u << 19) + 123;  // 2.5 MiB and a bit
constexpr size_t kLargeVideoSize = 3u << 19;            // 1.5 MiB

// Callback for nftw. A nonzero return ends the walk, so the first entry that cannot be removed
// leaves the rest in place.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
  return (type == FTW_DP || type == FTW_D) ? rmdir(path) : unlink(path);
}

// Removes path and everything below it; links are removed, never followed.
void RemoveTree(const std::string& path) {
  // FTW_DEPTH reports a directory after its contents, as rmdir needs it empty; FTW_PHYS reports
  // links themselves. The walk keeps at most 32 descriptors open.
  if (FileExists(path)) nftw(path.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
}

// The whole file in one read loop (packages here run to megabytes).
Bytes ReadWholeFile(const std::string& path) {
  // A file that cannot be opened reads as empty, so a vanished source shows up as bytes that equal
  // neither package.
  Bytes out;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  uint8_t chunk[1 << 16];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  close(fd);
  return out;
}

// Makes each parent in turn: "/a/b/c" creates "/a", "/a/b" and then the whole path. Searching from
// index 1 skips the leading slash. Results of mkdir are ignored because most parents exist
// already.
void MakeDirectories(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

// One movie with translated, untranslated and other-language subtitles.
struct Movie {
  UsmBuilder builder;
  std::vector<std::pair<size_t, std::string>> translated;  // chunk offset, chi
};

// The two translated subtitles come before the untranslated one because AddTranslations numbers
// them 0 and 1. The subtitle with first argument 1 stands between them and must not advance that
// count.
Movie ShortMovie() {
  Movie m;
  m.builder.TypicalStart();
  const size_t first = m.builder.Subtitle(0, 0, 900, "First line");
  m.builder.Video(0, 600);
  m.builder.Subtitle(1, 0, 900, "Premiere ligne");
  const size_t second = m.builder.Subtitle(0, 1000, 900, "Second line");
  m.builder.Audio(0, 200);
  m.builder.Subtitle(0, 2000, 900, "Left untranslated");
  m.builder.TypicalEnd();
  // One translation is shorter than its original (6 bytes for 10) and one longer (32 for 11), so
  // the rebuilt chunks change size in both directions.
  m.translated = {{first, "\xb5\xda\xd2\xbb\xd0\xd0"},
                  {second, "a longer second translation text"}};
  return m;
}

// A movie whose video chunk alone spans more than one copy window, with a
// translated subtitle on each side of it.
Movie WindowSpanningMovie() {
  Movie m;
  m.builder.TypicalStart();
  const size_t first = m.builder.Subtitle(0, 0, 900, "Before the big chunk");
  m.builder.Video(0, kLargeVideoSize);
  const size_t second = m.builder.Subtitle(0, 1000, 900, "After the big chunk");
  m.builder.TypicalEnd();
  m.translated = {{first, "\xd6\xd0\xce\xc4"}, {second, "translated after the big chunk"}};
  return m;
}

// The dictionary entries of the movie at entry index. Its translated
// subtitles are the first ones the walk selects, so their subtitle counters
// are their positions in the list.
void AddTranslations(const Movie& movie, uint32_t entryIndex,
                     std::vector<std::pair<std::string, std::string>>* out) {
  for (size_t k = 0; k < movie.translated.size(); ++k) {
    const size_t chunk = movie.translated[k].first;
    // The key is made from the chunk in the original movie, since that is the text a run meets
    // when it looks for a translation.
    out->push_back({SubtitleKeyOf(entryIndex, static_cast<uint32_t>(k),
                                  movie.builder.bytes().data() + chunk),
                    movie.translated[k].second});
  }
}

}  // namespace

// Members are initialized in the order of their declaration, so dir_ and runDir_ must be declared
// ahead of the paths built from them. The spare directory lies outside runDir_ and is made once;
// Reset does not clear it.
FaultScenario::FaultScenario(Size size)
    : runDir_(dir_.File("run")),
      spareDir_(dir_.File("spare")),
      source_(runDir_ + "/data.pc_rpkg"),
      replacementDir_(runDir_ + "/replacements"),
      output_(runDir_ + "/data.pc_rpkg.tmp"),
      dictionary_(runDir_ + "/dict.txt") {
  MakeDirectory(spareDir_);
  Build(size);
  Reset();
}

// Fills both packages in step: each AddSubFile on before has its partner on after, so an index
// means the same entry in both. The numbers in the replacement names and in the calls to
// AddTranslations are these indexes, and must follow if an entry is inserted.
void FaultScenario::Build(Size size) {
  PackageBuilder before;
  PackageBuilder after;
  std::vector<std::pair<std::string, std::string>> translations;

  // 0: replaced by a plain file.
  before.AddSubFile(Pattern(300, 1));
  const Bytes plain = B("ABCDE");
  after.AddSubFile(plain, kPlainFlag | static_cast<uint32_t>(plain.size()));
  replacements_.push_back({"No.00000000", plain});

  // 1: a movie, copied with two of its subtitles translated.
  const Movie small = ShortMovie();
  const Bytes& movie = small.builder.bytes();
  before.AddSubFile(movie);
  // The size word expected here is the length of the original movie, even though the translated
  // data may differ in length.
  after.AddSubFile(ExpectedMovie(small.builder, small.translated),
                   static_cast<uint32_t>(movie.size()));
  AddTranslations(small, 1, &translations);

  // 2: replaced by its s0 file; the s1 file beside it stays unused, and the
  // plain file goes with the s0 file.
  before.AddSubFile(Pattern(200, 2));
  const Bytes s0 = Pattern(77, 0x20);
  // With an s0 replacement the expected size word is 0, without the flag or length a plain file
  // gets.
  after.AddSubFile(s0, 0);
  replacements_.push_back({"No.00000002.s0", s0});
  replacements_.push_back({"No.00000002.s1", B("s1 file, not used")});
  replacements_.push_back({"No.00000002", B("plain file, deleted with the s0 file")});

  // 3: an empty extent, whose replacement file is ignored.
  before.AddSubFile(Bytes{});
  after.AddSubFile(Bytes{});
  replacements_.push_back({"No.00000003", B("ignored: the extent is empty")});

  // 4: copied; its empty replacement file is ignored.
  before.AddSubFile(Pattern(500, 4));
  after.AddSubFile(Pattern(500, 4));
  replacements_.push_back({"No.00000004", Bytes{}});

  if (size == Size::kLarge) {
    // 5 (kFirstLargeEntry): copied through several windows.
    before.AddSubFile(Pattern(kLargeSubFileSize, 5));
    after.AddSubFile(Pattern(kLargeSubFileSize, 5));
    // 6: a movie larger than the window, streamed.
    const Movie large = WindowSpanningMovie();
    const Bytes& big = large.builder.bytes();
    before.AddSubFile(big);
    after.AddSubFile(ExpectedMovie(large.builder, large.translated),
                     static_cast<uint32_t>(big.size()));
    AddTranslations(large, 6, &translations);
  }

  // Files no entry uses; the closing deletion takes them.
  replacements_.push_back({"No.00000099", B("no entry has this number")});
  replacements_.push_back({"notes/readme.txt", B("a subdirectory's file")});

  // The record that the patch changes stands between 16 zero bytes and 8 pattern bytes, which must
  // come through unchanged.
  Bytes extra(16, 0);
  Bytes patchedExtra(16, 0);
  Append(extra, FxfgRecord());
  Append(patchedExtra, PatchedFxfgRecord());
  Append(extra, Pattern(8, 0x33));
  Append(patchedExtra, Pattern(8, 0x33));
  const Bytes trailer = Pattern(7, 9);  // travels with the last entry
  before.SetExtraTable(extra).SetTrailer(trailer);
  after.SetExtraTable(patchedExtra).SetTrailer(trailer);

  oldPackage_ = before.Build();
  newPackage_ = after.Build();
  dictionaryText_ = DictionaryText(translations);
  // Entries 0 to 4 make five for the small scenario; the large one adds 5 and 6 for a total of
  // seven.
  entryCount_ = size == Size::kLarge ? kFirstLargeEntry + 2 : kFirstLargeEntry;
}

// Clearing the whole run directory also removes the temporary output of a killed run and brings
// back inputs that a finished run deleted, so no trial depends on the one before.
void FaultScenario::Reset() {
  RemoveTree(runDir_);
  MakeDirectory(runDir_);
  WriteBytes(source_, oldPackage_);
  WriteText(dictionary_, dictionaryText_);
  MakeDirectory(replacementDir_);
  for (const auto& file : replacements_) {
    const std::string path = replacementDir_ + "/" + file.first;
    // Needed for names with a subdirectory, such as notes/readme.txt, whose parent must exist
    // before the file is written.
    MakeDirectories(path.substr(0, path.rfind('/')));
    WriteBytes(path, file.second);
  }
}

// Offsets in the new package where a write may begin or end: the start and end of each sub-file,
// every copy window counted from its start, and each chunk of a movie. An empty sub-file adds a
// single offset, since its start and end coincide.
std::vector<uint64_t> FaultScenario::WriteBoundaries() const {
  const ReadPackage read = ReadPackageBytes(newPackage_);
  std::vector<uint64_t> at = {0, 16, newPackage_.size()};
  for (size_t i = 0; i < read.entries.size(); ++i) {
    const uint64_t start = read.entries[i].dataOffset;
    const uint64_t end = start + read.subFiles[i].size();
    for (uint64_t p = start; p < end; p += kCopyWindowSize) at.push_back(p);
    at.push_back(end);
    const Bytes& data = read.subFiles[i];
    if (data.size() < 4 || !std::equal(data.begin(), data.begin() + 4, "CRID")) continue;
    // A chunk has an 8-byte head whose last four bytes hold, big-endian, the size of what follows.
    // With a size of 24 the next chunk starts 32 bytes on. The loop stops once fewer than 8 bytes
    // remain, so the size is not read past the end.
    for (size_t p = 0; p + 8 <= data.size(); p += 8 + size_t{LoadU32BE(data.data() + p + 4)}) {
      at.push_back(start + p);
    }
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  return at;
}

// Sorted, distinct limits from the start of fromEntry up to, but not including, the package size.
// A boundary at 1000 gives 999, 1000 and 1001: a byte short of it, exactly on it and one byte into
// the next write.
std::vector<uint64_t> FaultScenario::FaultLimits(uint64_t stride, uint32_t fromEntry) const {
  const uint64_t total = newPackage_.size();
  const uint64_t from =
      fromEntry == 0 ? 0 : ReadPackageBytes(newPackage_).entries.at(fromEntry).dataOffset;
  std::vector<uint64_t> limits;
  for (uint64_t boundary : WriteBoundaries()) {
    // The limits are unsigned, so taking 1 from boundary 0 would wrap to the largest value.
    if (boundary > 0) limits.push_back(boundary - 1);
    limits.push_back(boundary);
    limits.push_back(boundary + 1);
  }
  for (uint64_t limit = from; limit < total; limit += stride) limits.push_back(limit);
  std::sort(limits.begin(), limits.end());
  limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
  // A limit equal to the total leaves room for the complete package and stops nothing, so it is
  // dropped along with larger ones. Both trims use lower_bound and depend on the sort above.
  limits.erase(std::lower_bound(limits.begin(), limits.end(), total), limits.end());
  limits.erase(limits.begin(), std::lower_bound(limits.begin(), limits.end(), from));
  return limits;
}

Bytes FaultScenario::SourceBytes() const { return ReadWholeFile(source_); }

// Returns the path of the first input that is gone or has different contents, or an empty string
// when all are intact. The source package is not included; tests compare it through SourceBytes.
std::string FaultScenario::MissingInputs() const {
  if (!FileExists(dictionary_) || ReadText(dictionary_) != dictionaryText_) return dictionary_;
  for (const auto& file : replacements_) {
    const std::string path = replacementDir_ + "/" + file.first;
    if (!FileExists(path) || ReadBytes(path) != file.second) return path;
  }
  return std::string();
}

bool FaultScenario::InputsConsumed() const {
  return !FileExists(dictionary_) && !FileExists(replacementDir_);
}

namespace {

// Global because the progress callback receives no context. It is set in the child after the fork,
// so the parent's copy stays -1, which no 32-bit entry index can equal once widened.
int64_t g_killAtEntry = -1;

void VEMTRA_STDCALL KillAtEntry(uint32_t index, uint32_t) {
  // SIGKILL cannot be caught, so the run gets no chance to clean up at this point.
  if (static_cast<int64_t>(index) == g_killAtEntry) raise(SIGKILL);
}

void KillSelf(int) { raise(SIGKILL); }

// The child's side: set up the limits, run, return the outcome.
int RunInChild(const FaultScenario& scenario, const ChildOptions& options) {
  if (options.killAtLimit) {
    // The platform layer leaves a handler of the host's in place.
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = KillSelf;
    sigemptyset(&action.sa_mask);
    // A write that crosses the limit is first cut short there; the next attempt, with no room
    // left, raises SIGXFSZ. The handler turns that into SIGKILL, so the child dies with the file
    // filled exactly up to the limit. It must be installed before the run starts writing.
    sigaction(SIGXFSZ, &action, nullptr);
  }
  if (options.fileSizeLimited) {
    struct rlimit limit;
    limit.rlim_cur = options.fileSizeLimit;
    limit.rlim_max = options.fileSizeLimit;
    // This code travels back in the same way as an outcome, so a failed setup appears in the test
    // as an unexpected result.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 126;
  }
  g_killAtEntry = options.killAtEntry;
  const PatchOutcome outcome =
      PatchRun(scenario.source().c_str(), scenario.replacementDir().c_str(),
               scenario.output().c_str(), scenario.dictionary().c_str(),
               options.killAtEntry >= 0 ? KillAtEntry : nullptr);
  // Standard output is a pipe here and therefore buffered, and the child leaves through _exit,
  // which flushes nothing. Without this the printed message would be lost.
  fflush(stdout);
  return static_cast<int>(outcome);
}

}  // namespace

ChildRun::ChildRun(const FaultScenario& scenario, const ChildOptions& options) {
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  // Text still buffered at the fork would exist in both processes and could be printed twice.
  fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    // _exit skips destructors and exit handlers, so the child does not tear down the scenario or
    // the test framework it has copied from the parent.
    _exit(RunInChild(scenario, options));
  }
  // While the parent holds the write end open, its read in Wait would never see the end of the
  // output.
  close(fds[1]);
  pipe_ = fds[0];
  if (pid_ < 0) ADD_FAILURE() << "fork failed";
}

// Covers tests that return early: a child not yet waited for is killed and reaped, so it neither
// runs on nor stays behind as a zombie.
ChildRun::~ChildRun() {
  if (pid_ > 0) {
    Kill();
    Wait();
  }
  if (pipe_ >= 0) close(pipe_);
}

void ChildRun::Kill() {
  // Until Wait has reaped the child its process id cannot be reused, so a signal to one that has
  // already finished does no harm. Afterwards pid_ is -1 and nothing is sent.
  if (pid_ > 0) kill(pid_, SIGKILL);
}

// Reads the output to its end before waiting for the exit. In the other order, a child that
// printed more than the pipe holds would block on its write while the parent blocked in waitpid. A
// second call returns at once.
void ChildRun::Wait() {
  if (pid_ <= 0) return;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(pipe_, chunk, sizeof chunk);
    if (n > 0) {
      printed_.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  // A child that ended by itself has an exit code and signal 0; a killed one has its signal and
  // exit code -1. After Kill either can be true, since the run may have finished first.
  exited_ = WIFEXITED(status);
  exitCode_ = exited_ ? WEXITSTATUS(status) : -1;
  signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace test
}  // namespace vemtra
