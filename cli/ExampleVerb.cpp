// rpkgpatch example DIR: writes a small, complete set of patch inputs.
//
//   DIR/pc_rpkg         a package of six sub-files: a text, a blob with a
//                       plain replacement, a CRI USM movie with subtitles,
//                       an empty entry (its replacement file is ignored), a
//                       blob with s0 and s1 replacements, and a last blob;
//                       its extra table holds the FXFG record
//   DIR/replacements/   No.00000001, No.00000003, No.00000004.s0, .s1
//   DIR/dictionary.txt  translations of two of the movie's three language-0
//                       subtitles, in key order
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/ExampleMovie.h"
#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "patch/MovieSubtitles.h"
#include "patch/Package.h"

namespace vemtra {
namespace cli {

namespace {

constexpr char kPackageName[] = "pc_rpkg";
constexpr char kReplacementDirName[] = "replacements";
constexpr char kDictionaryName[] = "dictionary.txt";
constexpr char kOutputName[] = "pc_rpkg.tmp";

// The package's entries. The movie's index enters its subtitle keys.
constexpr uint32_t kMovieIndex = 2;

// Code page 936 texts: 欢迎来到示例。 / 剧终。 / 这是替换文件的内容。
constexpr char kWelcomeTranslation[] = "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xCA\xBE\xC0\xFD\xA1\xA3";
constexpr char kEndTranslation[] = "\xBE\xE7\xD6\xD5\xA1\xA3";
constexpr char kReplacementText[] =
    "\xD5\xE2\xCA\xC7\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xB5\xC4\xC4\xDA\xC8\xDD\xA1\xA3\n";

// The TXT dictionary form: one record per entry, numbered from 0, each text
// between its start and end marker lines, and a closing marker.
constexpr char kDictionaryHead[] = "rpkgpatch example dictionary\r\n\r\n\r\n";
constexpr char kRecordFormat[] =
    "\r\ndravn_res_No.%08u\r\n"
    "dravn_res_ENG_Start\r\n%s\r\ndravn_res_ENG_End\r\n"
    "dravn_res_CHI_Start\r\n%s\r\ndravn_res_CHI_End\r\n"
    "dravn_res_Remark00_Start\r\n%s\r\ndravn_res_Remark00_End\r\n";
constexpr char kDictionaryFooter[] = "\r\n\r\n\r\ndravn_res_All_End\r\n";

void PutU32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutU64(Bytes& out, uint64_t v) {
  PutU32(out, static_cast<uint32_t>(v));
  PutU32(out, static_cast<uint32_t>(v >> 32));
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A package holding subFiles in order; every entry's size word is its size.
Bytes BuildPackage(const std::vector<Bytes>& subFiles, const Bytes& extraTable) {
  const uint32_t count = static_cast<uint32_t>(subFiles.size());
  Bytes out;
  PutU32(out, kPackageMagic);
  PutU32(out, count);
  PutU32(out, count * kIndexEntrySize);
  PutU32(out, static_cast<uint32_t>(extraTable.size()));
  uint64_t offset = kPackageHeaderSize + count * kIndexEntrySize + extraTable.size();
  for (uint32_t i = 0; i < count; ++i) {
    // Head bytes: an entry tag and a made-up name hash.
    PutU32(out, 0x00010000 | i);
    PutU32(out, 0x9E3779B9u * (i + 1));
    PutU64(out, offset);
    PutU32(out, static_cast<uint32_t>(subFiles[i].size()));
    offset += subFiles[i].size();
  }
  out.insert(out.end(), extraTable.begin(), extraTable.end());
  for (const Bytes& data : subFiles) out.insert(out.end(), data.begin(), data.end());
  return out;
}

// 16 bytes of its own, the FXFG record, and a few more bytes.
Bytes ExtraTable() {
  Bytes extra = TextBytes("EXTRA TABLE HEAD");
  const Bytes record = {'F', 'X', 'F', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0xC9, 0x77, 0x05, 0x00};
  extra.insert(extra.end(), record.begin(), record.end());
  PutU32(extra, 0xA5A5A5A5);
  PutU32(extra, 0);
  return extra;
}

ExampleMovie Movie() {
  return ExampleMovie({
      {0, 0, 2500, "Welcome to the example."},
      {1, 0, 2500, "Bienvenue dans l'exemple."},
      {0, 2500, 2500, "This line has no translation."},
      {1, 2500, 2500, "Cette ligne n'a pas de traduction."},
      {0, 5000, 2000, "The end."},
  });
}

// Dictionary entries (key, translation, remark) for the movie's first and
// third selected subtitle chunks, sorted by key.
std::vector<std::vector<std::string>> DictionaryEntries(const ExampleMovie& movie) {
  const std::pair<uint32_t, const char*> translated[] = {{0, kWelcomeTranslation},
                                                         {2, kEndTranslation}};
  std::vector<std::vector<std::string>> entries;
  for (const auto& t : translated) {
    uint32_t words[kSubtitleKeyWordCount];
    movie.KeyWords(movie.selectedChunks().at(t.first), words);
    char key[kSubtitleKeyCapacity];
    const uint32_t length = FormatSubtitleKey(kMovieIndex, t.first, words, key);
    entries.push_back({std::string(key, length), t.second, "example subtitle"});
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string DictionaryText(const ExampleMovie& movie) {
  std::string text = kDictionaryHead;
  uint32_t number = 0;
  for (const auto& e : DictionaryEntries(movie)) {
    std::vector<char> record(e[0].size() + e[1].size() + e[2].size() + sizeof kRecordFormat + 16);
    const int n = std::snprintf(record.data(), record.size(), kRecordFormat, number++, e[0].c_str(),
                                e[1].c_str(), e[2].c_str());
    text.append(record.data(), static_cast<size_t>(n));
  }
  return text + kDictionaryFooter;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

int Fail(const std::string& what, const std::string& reason) {
  std::fprintf(stderr, "rpkgpatch example: %s: %s\n", what.c_str(), reason.c_str());
  return kExitFailure;
}

int WriteExample(const std::string& dir) {
  namespace fs = std::filesystem;
  const std::string package = dir + "/" + kPackageName;
  const std::string replacements = dir + "/" + kReplacementDirName;
  const std::string dictionary = dir + "/" + kDictionaryName;
  // Never overwrite: DIR might hold a real package.
  std::error_code ec;
  for (const std::string& path : {package, replacements, dictionary}) {
    if (fs::exists(fs::symlink_status(path, ec))) return Fail(path, "already exists; choose a new directory");
  }
  fs::create_directories(replacements, ec);
  if (ec) return Fail(replacements, ec.message());

  const ExampleMovie movie = Movie();
  const std::vector<Bytes> subFiles = {
      TextBytes("This sub-file is copied unchanged.\n"),
      Bytes(64, 0x11),  // replaced by No.00000001
      movie.bytes(),
      {},               // an empty entry: No.00000003 is ignored
      Bytes(48, 0x44),  // replaced by No.00000004.s0
      TextBytes("The last sub-file.\n"),
  };
  const std::pair<const char*, Bytes> replacementFiles[] = {
      {"No.00000001", TextBytes(kReplacementText)},
      {"No.00000003", TextBytes("ignored: entry 3 has no data\n")},
      {"No.00000004.s0", TextBytes("s0 replacement of entry 4\n")},
      {"No.00000004.s1", TextBytes("s1 replacement, passed over for the s0 file\n")},
  };

  if (!WriteFile(package, BuildPackage(subFiles, ExtraTable()))) return Fail(package, "cannot write");
  for (const auto& file : replacementFiles) {
    const std::string path = replacements + "/" + file.first;
    if (!WriteFile(path, file.second)) return Fail(path, "cannot write");
  }
  if (!WriteFile(dictionary, TextBytes(DictionaryText(movie)))) return Fail(dictionary, "cannot write");

  std::printf("wrote %s, %s/ and %s\n", package.c_str(), replacements.c_str(), dictionary.c_str());
  std::printf("patch it with:\n  rpkgpatch patch %s %s %s/%s %s\n", package.c_str(),
              replacements.c_str(), dir.c_str(), kOutputName, dictionary.c_str());
  return kExitSuccess;
}

}  // namespace

int RunExampleVerb(int argc, char** argv) {
  if (HandleVerbHelp(argc, argv)) return kExitSuccess;
  if (argc != 2) return UsageError("example", "expected 1 argument");
  return WriteExample(argv[1]);
}

}  // namespace cli
}  // namespace vemtra
