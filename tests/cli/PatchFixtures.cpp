/*
 * Builds package images in memory together with the replacement files and dictionary text that
 * change them, then lays them out on disk for a run. A movie's dictionary keys are computed from
 * its finished bytes and from the entry index it will have, so the index given to the movie must
 * equal its position among the added sub-files. The cases share no state: each has its own builder
 * and yields plain values. Writing a case turns absent replacements or an absent dictionary into
 * "-", the command line's word for none.
 */
#include "tests/cli/PatchFixtures.h"

#include "tests/support/PackageBuilder.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {

namespace {

Bytes Joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A movie with translated subtitles growing and shrinking (one to a chunk
// too short to be selected again), an untranslated one and one in another
// language; its dictionary records under entry index entry.
struct TranslatedMovie {
  // The offsets returned while chunks are appended are used only once the movie is complete,
  // because the keys are computed from pointers into its final bytes.
  explicit TranslatedMovie(uint32_t entry) {
    movie.TypicalStart();
    const size_t grows = movie.Subtitle(0, 0, 900, "Short.");
    movie.Video(0, 3000);
    movie.Subtitle(1, 0, 900, "Autre langue.");
    const size_t shrinks = movie.Subtitle(0, 1000, 900, "A rather long line that the translation shortens.");
    const size_t untranslated = movie.Subtitle(0, 2000, 900, "Left alone.");
    (void)untranslated;
    const size_t last = movie.Subtitle(0, 3000, 900, "The end.");
    movie.Audio(0, 500);
    movie.TypicalEnd();
    const Bytes& m = movie.bytes();
    // The numbers in the keys count subtitles of language 0 only: 0 grows, 1 shrinks, 2 has no
    // record and 3 is the last. "Autre langue." takes no number. The first text grows from 6 to 28
    // bytes.
    records = {{SubtitleKeyOf(entry, 0, m.data() + grows),
                "\xD5\xE2\xCA\xC7\xD2\xBB\xB8\xF6\xB1\xC8\xD4\xAD\xCE\xC4\xB3\xA4\xB5\xC3\xB6\xE0"
                "\xB5\xC4\xB7\xAD\xD2\xEB\xA1\xA3"},
               {SubtitleKeyOf(entry, 1, m.data() + shrinks), "\xB6\xCC"},
               {SubtitleKeyOf(entry, 3, m.data() + last), "\xBE\xE7\xD6\xD5\xA1\xA3"}};
  }
  UsmBuilder movie;
  std::vector<std::pair<std::string, std::string>> records;
};

}  // namespace

PatchInputs EveryKindOfChange() {
  PatchInputs in;
  in.name = "every kind of change";
  // The 3 must match the movie's place in the AddSubFile calls below; inserting a sub-file before
  // it would leave its records without a match.
  TranslatedMovie movie(3);
  PackageBuilder b;
  // The head string is 16 bytes long, so the FXFG record starts at offset 16 of the extra table.
  b.SetExtraTable(Joined(B("EXTRA TABLE HEAD"), FxfgRecord()));
  b.SetGap(Pattern(37, 9));
  b.AddSubFile(B("copied unchanged"));            // 0
  b.AddSubFile(Pattern(300, 1));                  // 1: plain replacement
  b.AddSubFile(Pattern(200, 2));                  // 2: s0 replacement shadowing a plain one
  b.AddSubFile(movie.movie.bytes());              // 3: rewritten movie
  b.AddSubFile({});                               // 4: empty, its replacement ignored
  b.AddSubFile(Pattern(90, 5));                   // 5: s1 replacement
  b.AddSubFile(Pattern(4000, 6));                 // 6: copied
  b.AddSubFile(Pattern(50, 7));                   // 7: plain replacement, the last entry
  b.SetTrailer(B("trailer of the last extent"));
  in.package = b.Build();
  in.replacements = {{"No.00000001", Pattern(1234, 11)},
                     {"No.00000002.s0", Pattern(20, 12)},
                     {"No.00000002", Pattern(999, 13)},
                     {"No.00000004", B("ignored")},
                     {"No.00000005.s1", Pattern(5000, 15)},
                     {"No.00000007", B("x")}};
  in.dictionary = DictionaryText(movie.records);
  return in;
}

std::vector<PatchInputs> UndoCases() {
  std::vector<PatchInputs> cases = {EveryKindOfChange()};
  {
    PatchInputs in;
    in.name = "movies only, two of them";
    // The movies go in as entries 0 and 2, with a plain blob as entry 1 between them. Their
    // records are joined in the same order, which keeps the lower entry first.
    TranslatedMovie first(0);
    TranslatedMovie second(2);
    PackageBuilder b;
    b.AddSubFile(first.movie.bytes());
    b.AddSubFile(B("between the movies"));
    b.AddSubFile(second.movie.bytes());
    in.package = b.Build();
    std::vector<std::pair<std::string, std::string>> records = first.records;
    records.insert(records.end(), second.records.begin(), second.records.end());
    in.dictionary = DictionaryText(records);
    cases.push_back(in);
  }
  {
    PatchInputs in;
    in.name = "replacements only, FXFG record";
    PackageBuilder b;
    b.SetExtraTable(Joined(B("sixteen bytes..."), FxfgRecord()));
    b.AddSubFile(Pattern(10, 1));
    b.AddSubFile(Pattern(10, 2));
    in.package = b.Build();
    in.replacements = {{"No.00000000", Pattern(100, 3)}, {"No.00000001.s0", Pattern(3, 4)}};
    cases.push_back(in);
  }
  {
    PatchInputs in;
    in.name = "no entries";
    PackageBuilder b;
    b.SetExtraTable(Joined(B("sixteen bytes..."), FxfgRecord()));
    in.package = b.Build();
    cases.push_back(in);
  }
  {
    PatchInputs in;
    in.name = "first data offset inside the table block";
    PackageBuilder b;
    b.AddSubFile(Pattern(64, 1));
    b.AddSubFile(Pattern(64, 2));
    // Offset 4 falls within the package's 16-byte header, far before the place where the sub-file
    // data begins.
    b.SetDataOffset(0, 4);
    in.package = b.Build();
    in.replacements = {{"No.00000001", Pattern(7, 3)}};
    cases.push_back(in);
  }
  return cases;
}

WrittenInputs WriteInputs(const std::string& dir, const PatchInputs& inputs) {
  // Both optional paths start as "-" and are replaced only when there is something to write, so
  // the three fields can be passed straight to the command line.
  WrittenInputs written{dir + "/pc_rpkg", "-", "-"};
  WriteBytes(written.package, inputs.package);
  if (!inputs.replacements.empty()) {
    written.replacements = dir + "/replacements";
    MakeDirectory(written.replacements);
    for (const auto& file : inputs.replacements) {
      WriteBytes(written.replacements + "/" + file.first, file.second);
    }
  }
  if (!inputs.dictionary.empty()) {
    written.dictionary = dir + "/dictionary.txt";
    WriteText(written.dictionary, inputs.dictionary);
  }
  return written;
}

}  // namespace test
}  // namespace vemtra
