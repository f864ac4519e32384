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
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/VerbSupport.h"
#include "cli/Verbs.h"
#include "dict/TxtForm.h"
#include "patch/MovieSubtitles.h"
#include "patch/Package.h"
#include "sample/ExampleMovie.h"
#include "sample/Package.h"
#include "tools/base/Files.h"
#include "util/Coding.h"

namespace vemtra {
namespace cli {

namespace {

using sample::Bytes;
using sample::ExampleMovie;

constexpr char kPackageName[] = "pc_rpkg";
constexpr char kReplacementDirName[] = "replacements";
constexpr char kDictionaryName[] = "dictionary.txt";

// The package's entries. The movie's index enters its subtitle keys.
constexpr uint32_t kMovieIndex = 2;

// Code page 936 texts: 欢迎来到示例。 / 剧终。 / 这是替换文件的内容。
constexpr char kWelcomeTranslation[] = "\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xCA\xBE\xC0\xFD\xA1\xA3";
constexpr char kEndTranslation[] = "\xBE\xE7\xD6\xD5\xA1\xA3";
constexpr char kReplacementText[] =
    "\xD5\xE2\xCA\xC7\xCC\xE6\xBB\xBB\xCE\xC4\xBC\xFE\xB5\xC4\xC4\xDA\xC8\xDD\xA1\xA3\n";

// The dictionary's first line; the loaders read only the records after it.
constexpr char kDictionaryHead[] = "rpkgpatch example dictionary\r\n\r\n\r\n";

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A package holding subFiles in order; every entry's size word is its size,
// its head bytes an entry tag and a made-up name hash.
Bytes BuildExamplePackage(const std::vector<Bytes>& subFiles, const Bytes& extraTable) {
  sample::SamplePackage package;
  package.extraTable = extraTable;
  for (uint32_t i = 0; i < subFiles.size(); ++i) {
    sample::SampleSubFile subFile{subFiles[i], {}, static_cast<uint32_t>(subFiles[i].size())};
    StoreLE32(subFile.head, 0x00010000 | i);
    StoreLE32(subFile.head + 4, 0x9E3779B9u * (i + 1));
    package.subFiles.push_back(std::move(subFile));
  }
  return sample::BuildPackage(package);
}

// 16 bytes of its own, the FXFG record, and a few more bytes.
Bytes ExtraTable() {
  Bytes extra = TextBytes("EXTRA TABLE HEAD");
  extra.insert(extra.end(), std::begin(kFxfgRecord), std::end(kFxfgRecord));
  AppendLE32(extra, 0xA5A5A5A5);
  AppendLE32(extra, 0);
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
  for (const auto& e : DictionaryEntries(movie)) AppendTxtRecord(text, number++, e[0], e[1], e[2]);
  return text + kTxtFooter;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

int FailOn(const std::string& what, const std::string& reason) {
  return Fail("example", what + ": " + reason);
}

int WriteExample(const std::string& dir) {
  const std::string package = dir + "/" + kPackageName;
  const std::string replacements = dir + "/" + kReplacementDirName;
  const std::string dictionary = dir + "/" + kDictionaryName;
  // Never overwrite: DIR might hold a real package.
  for (const std::string& path : {package, replacements, dictionary}) {
    if (PathExists(path)) return FailOn(path, "already exists; choose a new directory");
  }
  if (!CreateDirectories(replacements)) return FailOn(replacements, "cannot create the directory");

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

  if (!WriteFile(package, BuildExamplePackage(subFiles, ExtraTable()))) return FailOn(package, "cannot write");
  for (const auto& file : replacementFiles) {
    const std::string path = replacements + "/" + file.first;
    if (!WriteFile(path, file.second)) return FailOn(path, "cannot write");
  }
  if (!WriteFile(dictionary, TextBytes(DictionaryText(movie)))) return FailOn(dictionary, "cannot write");

  std::printf("wrote %s, %s/ and %s\n", package.c_str(), replacements.c_str(), dictionary.c_str());
  std::printf("patch it with:\n  rpkgpatch patch %s %s %s\n", package.c_str(),
              replacements.c_str(), dictionary.c_str());
  return kExitSuccess;
}

int RunExample(const Args& args) { return WriteExample(args.Operand("DIR")); }

const Form kExampleForm = {
    nullptr,
    {},
    {},
    {{"DIR"}},
    "    Write a small example into DIR: a package with a movie among its\n"
    "    sub-files, a replacement directory and a TXT dictionary.\n",
    RunExample};

}  // namespace

const Verb kExampleVerb = {"example", {&kExampleForm}};

}  // namespace cli
}  // namespace vemtra
