// rpkgpatch subtitles --format: subtitle files of a package's movies, timed
// by their chunks, for preview and text-only editing.
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tests/cli/VerbTestSupport.h"
#include "tests/support/PackageBuilder.h"
#include "tests/support/StrictSubtitleCheck.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UsmBuilder.h"

namespace vemtra {
namespace test {
namespace {

// "你好" and "世界" in code page 936 and in UTF-8.
const char kHello936[] = "\xC4\xE3\xBA\xC3";
// These are the same two characters as above: three bytes each in UTF-8, two in code page 936.
// Subtitle files are compared with the UTF-8 forms, packages and dictionaries with the 936 forms.
const char kHelloUtf8[] = "\xE4\xBD\xA0\xE5\xA5\xBD";
const char kWorld936[] = "\xCA\xC0\xBD\xE7";
const char kWorldUtf8[] = "\xE4\xB8\x96\xE7\x95\x8C";

// Two movies under different time bases, with the texts a translator meets.
struct SubtitlePackage {
  SubtitlePackage() {
    // Entry 1: interval 1000. A CR LF text, an untranslated line, a chunk
    // without a time base and one without text.
    first.TypicalStart();
    // TimedSubtitle takes interval, start, duration and text, and returns the chunk's offset.
    // Start and duration are divided by the interval: 1500 / 1000 = 1.5 s, and 1500 + 2000 gives
    // an end of 3.5 s.
    firstSubs.push_back(first.TimedSubtitle(1000, 1500, 2000, "Good morning.\r\nHow are you?"));
    // This offset is not kept, so the chunk takes no place in firstSubs and "Not translated."
    // stays at counter 1.
    first.Subtitle(1, 1500, 2000, "other language");
    firstSubs.push_back(first.TimedSubtitle(1000, 4000, 1234, "Not translated."));
    // An interval of 0 leaves nothing to divide by, so this chunk has no time in seconds and gets
    // no cue.
    firstSubs.push_back(first.TimedSubtitle(0, 6000, 1000, "No time base."));
    firstSubs.push_back(first.TimedSubtitle(1000, 8000, 1000, ""));
    // 3661001 ms is 1 h 1 min 1.001 s; adding 999 ms ends on exactly 01:01:02.000, which tests the
    // hours and the carry.
    firstSubs.push_back(first.TimedSubtitle(1000, 3661001, 999, "Late."));
    first.TypicalEnd();
    // Entry 3: 30 units a second.
    second.TypicalStart();
    secondSubs.push_back(second.TimedSubtitle(30, 45, 16, std::string(kHello936) + "!"));
    second.TypicalEnd();

    PackageBuilder builder;
    // The fillers take entries 0 and 2, which puts the movies at 1 and 3, the numbers that Key and
    // the exported file names use.
    builder.AddSubFile(Pattern(40, 1));
    builder.AddSubFile(first.bytes());
    builder.AddSubFile(Pattern(10, 2));
    builder.AddSubFile(second.bytes());
    bytes = builder.Build();
  }
  std::string Key(uint32_t entry, uint32_t counter) const {
    // Only entries 1 and 3 make sense here: any other number silently picks the second movie. The
    // counter is not checked either and must be below the number of recorded offsets.
    const UsmBuilder& movie = entry == 1 ? first : second;
    const std::vector<size_t>& subs = entry == 1 ? firstSubs : secondSubs;
    return SubtitleKeyOf(entry, counter, movie.bytes().data() + subs[counter]);
  }
  UsmBuilder first, second;
  // The offsets count from the start of each movie, not of the package, so they are valid only
  // together with that movie's bytes().
  std::vector<size_t> firstSubs, secondSubs;
  Bytes bytes;
};

// Each test gets its own package and dictionary on disk and can patch or edit them freely;
// fixture_ keeps the untouched bytes for comparison.
class SubtitleFilesVerbTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveRpkgpatch()) GTEST_SKIP() << "VEMTRA_BUILD_DIR is not set";
    package_ = tmp_.File("data.pc_rpkg");
    WriteBytes(package_, fixture_.bytes);
    dictionary_ = tmp_.File("dictionary.txt");
    // Counters 1, 2 and 3 of entry 1 are left without a record, so exports show a plain
    // untranslated line and the two chunks that cannot be shown.
    WriteText(dictionary_,
              DictionaryText({{fixture_.Key(1, 0), std::string(kHello936) + "\r\n" + kWorld936},
                              {fixture_.Key(1, 4), "Late, translated."},
                              {fixture_.Key(3, 0), kWorld936}}));
  }
  VerbRun Run(const std::vector<std::string>& args) { return RunRpkgpatch(tmp_, args); }

  ScopedTempDir tmp_;
  SubtitlePackage fixture_;
  std::string package_;
  std::string dictionary_;
};

TEST_F(SubtitleFilesVerbTest, SrtShowsTranslationsTimedByTheirChunks) {
  const std::string dir = tmp_.File("srt");
  const VerbRun run = Run({"subtitles", "--format", "srt", package_, dir, dictionary_});
  ASSERT_EQ(0, run.status) << run.err;
  // The number in a file name is the entry's index; the fillers at 0 and 2 produce no file.
  EXPECT_EQ(std::vector<std::string>({"No.00000001.srt", "No.00000003.srt"}), ListNames(dir));

  const std::string first = ReadText(dir + "/No.00000001.srt");
  // Cues are numbered without gaps, so the chunks with counters 0, 1 and 4 become 1, 2 and 3. The
  // CR LF inside the record appears as a plain line break.
  EXPECT_EQ(std::string("1\n00:00:01,500 --> 00:00:03,500\n") + kHelloUtf8 + "\n" + kWorldUtf8 +
                "\n\n"
                "2\n00:00:04,000 --> 00:00:05,234\nNot translated.\n\n"
                "3\n01:01:01,001 --> 01:01:02,000\nLate, translated.\n",
            first);
  // 45/30 s and 61/30 s = 2.0333 s.
  EXPECT_EQ(std::string("1\n00:00:01,500 --> 00:00:02,033\n") + kWorldUtf8 + "\n",
            ReadText(dir + "/No.00000003.srt"));
  // A strict checker returns a description of the problem, and the empty string when it finds
  // none.
  EXPECT_EQ("", StrictSrtProblem(first));

  // The two left-out chunks are named with their keys.
  EXPECT_TRUE(TextContains(run.out, "No.00000001.srt: subtitle 2 (" + fixture_.Key(1, 2) +
                                        "): interval 0"))
      << run.out;
  EXPECT_TRUE(TextContains(run.out, "subtitle 3 (" + fixture_.Key(1, 3) + "): nothing to show"))
      << run.out;
  // The total covers both files: three cues and one cue, of which only "Not translated." has no
  // record.
  EXPECT_TRUE(TextContains(run.out, "4 cues (3 translated)")) << run.out;
}

TEST_F(SubtitleFilesVerbTest, SrtPassesTheReferenceReader) {
  // Debian's python3-srt parses strictly and raises on any malformed block.
  const std::string dir = tmp_.File("srt");
  ASSERT_EQ(0, Run({"subtitles", "--format=srt", "--bilingual", package_, dir, dictionary_}).status);
  const VerbRun check =
      RunProgram(tmp_, {"/usr/bin/python3", "-c",
                        "import srt, sys\n"
                        "cues = list(srt.parse(open(sys.argv[1], encoding='utf-8').read()))\n"
                        "print(len(cues), [c.index for c in cues], "
                        "[round(c.start.total_seconds(), 3) for c in cues])\n",
                        dir + "/No.00000001.srt"});
  // Only a missing module skips the test. Any other failure, such as a parse error, goes on to the
  // ASSERT below.
  if (check.status != 0 && TextContains(check.err, "No module named")) {
    GTEST_SKIP() << "python3-srt is not installed";
  }
  ASSERT_EQ(0, check.status) << check.err;
  // The first start is 1.5 s and the last 3661.001 s, so the reader agrees on the hours and
  // milliseconds as well as on the numbering.
  EXPECT_EQ("3 [1, 2, 3] [1.5, 4.0, 3661.001]\n", check.out);
}

TEST_F(SubtitleFilesVerbTest, BilingualShowsTheCurrentTextBesideTheTranslation) {
  struct Case {
    const char* format;
    std::string (*strict)(const std::string&);
    std::vector<std::string> expected;  // pieces of the first file, in order
  };
  // The formats differ in more than punctuation. VTT carries the key as the cue's identifier. ASS
  // rounds to hundredths, so 5.234 s becomes 0:00:05.23, and it puts the original in a Comment
  // line, even for an untranslated cue that SRT and VTT show once.
  const std::vector<Case> cases = {
      {"srt", StrictSrtProblem,
       {"1\n00:00:01,500 --> 00:00:03,500\nGood morning.\nHow are you?\n" + std::string(kHelloUtf8) +
            "\n" + kWorldUtf8 + "\n\n",
        // Untranslated: the text once.
        "2\n00:00:04,000 --> 00:00:05,234\nNot translated.\n\n"}},
      {"vtt", StrictVttProblem,
       {"WEBVTT\n\n" + fixture_.Key(1, 0) + "\n00:00:01.500 --> 00:00:03.500\nGood morning.\nHow are "
                                           "you?\n" +
            kHelloUtf8 + "\n" + kWorldUtf8 + "\n\n",
        fixture_.Key(1, 1) + "\n00:00:04.000 --> 00:00:05.234\nNot translated.\n\n"}},
      {"ass", StrictAssProblem,
       {"Comment: 0,0:00:01.50,0:00:03.50,Default,original,0,0,0,,Good morning.\\NHow are you?\n"
        "Dialogue: 0,0:00:01.50,0:00:03.50,Default,,0,0,0,," +
            std::string(kHelloUtf8) + "\\N" + kWorldUtf8 + "\n",
        "Comment: 0,0:00:04.00,0:00:05.23,Default,original,0,0,0,,Not translated.\n"
        "Dialogue: 0,0:00:04.00,0:00:05.23,Default,,0,0,0,,Not translated.\n"}},
  };
  for (const Case& c : cases) {
    const std::string dir = tmp_.File(std::string("bilingual-") + c.format);
    const VerbRun run =
        Run({"subtitles", "--bilingual", "--format", c.format, package_, dir, dictionary_});
    ASSERT_EQ(0, run.status) << c.format << ": " << run.err;
    const std::string file = ReadText(dir + "/No.00000001." + c.format);
    EXPECT_EQ("", c.strict(file)) << c.format << "\n" << file;
    // Each search starts where the last match ended, so the pieces must appear in order. After a
    // miss the position stays, and the later pieces are still checked.
    size_t at = 0;
    for (const std::string& piece : c.expected) {
      const size_t found = file.find(piece, at);
      EXPECT_NE(std::string::npos, found) << c.format << ": missing or out of order:\n"
                                          << piece << "\nin\n" << file;
      if (found != std::string::npos) at = found + piece.size();
    }
  }
}

TEST_F(SubtitleFilesVerbTest, RefusesBeforeWritingAnything) {
  const std::string dir = tmp_.File("out");
  MakeDirectory(dir);
  // Only the second movie's file is taken. A tool that checked while writing would already have
  // left No.00000001.vtt behind, which the listing below would show.
  WriteText(dir + "/No.00000003.vtt", "mine");
  const VerbRun taken = Run({"subtitles", "--format", "vtt", package_, dir});
  EXPECT_EQ(1, taken.status);
  EXPECT_TRUE(TextContains(taken.err, "No.00000003.vtt")) << taken.err;
  EXPECT_EQ(std::vector<std::string>({"No.00000003.vtt"}), ListNames(dir));
  EXPECT_EQ("mine", ReadText(dir + "/No.00000003.vtt"));

  // An unknown format, and --bilingual without --format, are usage errors with status 2. A missing
  // dictionary is found only at run time and gives 1, still before the output folder is made.
  EXPECT_EQ(2, Run({"subtitles", "--format", "txt", package_, dir}).status);
  EXPECT_EQ(2, Run({"subtitles", "--bilingual", package_, dir}).status);
  EXPECT_EQ(1, Run({"subtitles", "--format", "srt", package_, tmp_.File("x"),
                    tmp_.File("missing.txt")})
                   .status);
  EXPECT_FALSE(FileExists(tmp_.File("x")));
}

// Replaces the first occurrence of from in the file at path by to.
void EditFile(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadText(path);
  const size_t at = text.find(from);
  // An ASSERT in a helper returns from the helper only. The calling test is marked as failed but
  // carries on with the unedited file, so its later messages may be mere consequences.
  ASSERT_NE(std::string::npos, at) << from << " not in\n" << text;
  text.replace(at, from.size(), to);
  WriteText(path, text);
}

TEST_F(SubtitleFilesVerbTest, ImportOfAnEditedFileTranslatesExactlyTheEditedLine) {
  // The first cue's two lines become Chinese; the source uses CR LF, so
  // the record does too. Every other cue (and the left-out chunks) stays.
  struct Case {
    const char* format;
    std::string from, to;
  };
  // The edits use each format's own line break: a real one in SRT and VTT, the two characters \N
  // in ASS.
  const std::vector<Case> cases = {
      {"srt", "Good morning.\nHow are you?", std::string(kHelloUtf8) + "\n" + kWorldUtf8},
      {"vtt", "Good morning.\nHow are you?", std::string(kHelloUtf8) + "\n" + kWorldUtf8},
      {"ass", "Good morning.\\NHow are you?", std::string(kHelloUtf8) + "\\N" + kWorldUtf8},
  };
  const std::string translation = std::string(kHello936) + "\r\n" + kWorld936;
  for (const Case& c : cases) {
    const std::string dir = tmp_.File(std::string("edit-") + c.format);
    // The export uses no dictionary, so each cue holds the current text, and only a cue that
    // differs from the package counts as translated.
    ASSERT_EQ(0, Run({"subtitles", "--format", c.format, package_, dir}).status) << c.format;
    EditFile(dir + "/No.00000001." + c.format, c.from, c.to);
    const std::string out = tmp_.File(std::string("imported-") + c.format + ".txt");
    const VerbRun run = Run({"subtitles", "import", package_, dir, out});
    ASSERT_EQ(0, run.status) << c.format << ": " << run.err;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments. Comparing the whole list also shows that no unchanged cue got a record.
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{fixture_.Key(1, 0), translation}}),
              DictionaryRecords(out))
        << c.format;
  }

  // Patched with it, the package changes in that chunk only.
  const VerbRun patched = Run({"patch", package_, "-", tmp_.File("out.tmp"), tmp_.File("imported-srt.txt")});
  ASSERT_EQ(0, patched.status) << patched.err;
  // The reference comes from fixture_.bytes because the patch has just rewritten package_.
  const ReadPackage before = ReadPackageBytes(fixture_.bytes);
  const ReadPackage after = ReadPackageBytes(ReadBytes(package_));
  ASSERT_EQ(4u, after.subFiles.size());
  // The expected movie is built independently by replacing the text at the first chunk's offset,
  // so the comparison covers every byte around it too.
  EXPECT_EQ(RewrittenMovie(fixture_.first, {{fixture_.firstSubs[0], translation}}), after.subFiles[1]);
  for (size_t i : {0u, 2u, 3u}) EXPECT_EQ(before.subFiles[i], after.subFiles[i]) << i;
}

TEST_F(SubtitleFilesVerbTest, ImportPassesOverFoldersAndOtherFilesWithoutReadingThem) {
  // The subtitle names are picked before anything is read: a subfolder
  // (also one named like a subtitle file) and an unrelated file larger
  // than any file the tools read whole are passed over.
  const std::string dir = tmp_.File("with-others");
  ASSERT_EQ(0, Run({"subtitles", "--format", "srt", package_, dir}).status);
  EditFile(dir + "/No.00000001.srt", "Not translated.", "Translated.");
  MakeDirectory(dir + "/extras");
  // The file inside the subfolder has a matching name but invalid contents, so an import that went
  // into folders would not pass unnoticed.
  WriteText(dir + "/extras/No.00000003.srt", "not a subtitle file");
  MakeDirectory(dir + "/No.00000002.srt");
  // The file only claims its 250000000 bytes and needs hardly any disk space. Where the file
  // system cannot do this, the test is skipped.
  if (!MakeSparseFile(dir + "/movie.mkv", 250000000)) GTEST_SKIP() << "no sparse files here";
  const std::string out = tmp_.File("imported.txt");
  const VerbRun run = Run({"subtitles", "import", package_, dir, out});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{fixture_.Key(1, 1), "Translated."}}),
            DictionaryRecords(out));
  for (const char* name : {"extras", "movie.mkv"}) {
    EXPECT_TRUE(TextContains(run.err, ShownPath(dir + "/" + name) + ": not named No.%08d.srt, .vtt or .ass; passed over"))
        << name << "\n" << run.err;
  }
  // This folder does match the name pattern, so it is turned away for another reason than the two
  // above.
  EXPECT_TRUE(TextContains(run.err, ShownPath(dir + "/No.00000002.srt") + ": not a regular file; passed over"))
      << run.err;
}

TEST_F(SubtitleFilesVerbTest, ImportMatchesAChunkWithoutTextWhenItsCueIsThere) {
  // A translation gives the empty chunk a cue; the import finds it again
  // between its neighbours and keeps it.
  const std::string dictionary = tmp_.File("filled.txt");
  // Counter 3 is the chunk with an empty text, which an export without this record would leave
  // out.
  WriteText(dictionary, DictionaryText({{fixture_.Key(1, 3), "Filled."}}));
  const std::string dir = tmp_.File("filled");
  ASSERT_EQ(0, Run({"subtitles", "--format", "srt", package_, dir, dictionary}).status);
  // With the empty chunk filled, it becomes cue 3 and "Late." moves on to 4, so cue numbers depend
  // on the dictionary used for the export.
  EXPECT_TRUE(TextContains(ReadText(dir + "/No.00000001.srt"),
                           "3\n00:00:08,000 --> 00:00:09,000\nFilled.\n"));
  const std::string out = tmp_.File("imported.txt");
  // The package still holds an empty text there, so the cue counts as a change and the record
  // comes back.
  const VerbRun run = Run({"subtitles", "import", package_, dir, out});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{fixture_.Key(1, 3), "Filled."}}),
            DictionaryRecords(out));
}

TEST_F(SubtitleFilesVerbTest, BilingualImportTakesTheLinesAfterTheOriginal) {
  const std::string dir = tmp_.File("bilingual");
  ASSERT_EQ(0, Run({"subtitles", "--format", "srt", "--bilingual", package_, dir, dictionary_}).status);
  // An untranslated cue shows its text once. A line added below it leaves the original in place,
  // and the import takes what follows as the translation.
  EditFile(dir + "/No.00000001.srt", "Not translated.\n", "Not translated.\n" + std::string(kWorldUtf8) + "\n");
  const std::string out = tmp_.File("imported.txt");
  // The import has to remove the original lines from each cue and turn the line break of the first
  // record back into CR LF to give back the same bytes.
  const VerbRun run = Run({"subtitles", "import", "--bilingual", package_, dir, out});
  ASSERT_EQ(0, run.status) << run.err;
  // The dictionary's translations come back as they were, with the new one.
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                {fixture_.Key(1, 0), std::string(kHello936) + "\r\n" + kWorld936},
                {fixture_.Key(1, 1), kWorld936},
                {fixture_.Key(1, 4), "Late, translated."},
                {fixture_.Key(3, 0), kWorld936}}),
            DictionaryRecords(out));
}

TEST_F(SubtitleFilesVerbTest, ImportRefusesWhatThePatchCannotKeep) {
  struct Case {
    const char* name;
    std::string from, to;
    std::string where;  // LINE: and message that must be reported for the file
    std::vector<std::string> options;
  };
  const std::string file = "No.00000001.srt";
  const std::vector<Case> cases = {
      {"a changed time", "00:00:04,000 --> 00:00:05,234", "00:00:04,000 --> 00:00:05,500",
       ":7:", {}},
      {"a removed cue", "2\n00:00:04,000 --> 00:00:05,234\nNot translated.\n\n", "", ":7:", {}},
      {"an added cue", "Late.\n", "Late.\n\n4\n01:02:00,000 --> 01:02:01,000\nMore.\n", ":15:", {}},
      {"a missing last cue", "\n3\n01:01:01,001 --> 01:01:02,000\nLate.\n", "", ":9:", {}},
      {"a character code page 936 lacks", "Not translated.", "Smile \xF0\x9F\x98\x80",
       ":8: U+1F600 '\xF0\x9F\x98\x80' cannot be written in code page 936", {}},
      {"a changed original in a bilingual cue", "Not translated.", "Not quite translated.",
       ":8:", {"--bilingual"}},
  };
  for (const Case& c : cases) {
    // The case's index in the vector gives each one its own folder, because an export refuses to
    // write over existing files.
    const std::string dir = tmp_.File(std::string("refused-") + std::to_string(&c - cases.data()));
    ASSERT_EQ(0, Run({"subtitles", "--format", "srt", package_, dir}).status);
    EditFile(dir + "/" + file, c.from, c.to);
    const std::string out = tmp_.File("never.txt");
    std::vector<std::string> args = {"subtitles", "import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {package_, dir, out});
    const VerbRun run = Run(args);
    EXPECT_EQ(1, run.status) << c.name;
    EXPECT_TRUE(TextContains(run.err, ShownPath(dir + "/" + file) + ShownUtf8(c.where))) << c.name << ":\n" << run.err;
    // All cases share this path, so a single file written by mistake would also make the cases
    // after it fail.
    EXPECT_FALSE(FileExists(out)) << c.name;
  }
}

TEST_F(SubtitleFilesVerbTest, ImportReadsUtf16AndRefusesCodePage936ByName) {
  // Windows editors save UTF-16 with a byte-order mark, or the system's
  // code page; the latter's bytes are never taken for characters.
  struct Case {
    const char* encoding;  // as iconv names it
    bool read;
  };
  // The two UTF-16 forms must give the same record. The code page 936 file must be refused as a
  // whole, although all its characters would fit the dictionary.
  const std::vector<Case> cases = {{"UTF-16", true}, {"UTF-16BE", true}, {"CP936", false}};
  for (const Case& c : cases) {
    const std::string dir = tmp_.File(std::string("enc-") + c.encoding);
    ASSERT_EQ(0, Run({"subtitles", "--format", "srt", package_, dir}).status);
    const std::string file = dir + "/No.00000001.srt";
    // The Chinese text matters for the last case: plain ASCII has the same bytes in code page 936
    // and UTF-8 and would be accepted.
    EditFile(file, "Not translated.", kWorldUtf8);
    const std::string utf8 = file + ".utf8";
    // The file is moved aside first, because the shell empties the target of the redirection
    // before iconv could read it.
    ASSERT_EQ(0, std::rename(file.c_str(), utf8.c_str()));
    // UTF-16BE carries no mark of its own: one is put in front.
    const std::string bom = std::string(c.encoding) == "UTF-16BE" ? "printf '\\376\\377'; " : "";
    // The braces send the mark and the converted text into the same redirection; in octal, 376 377
    // are the bytes FE FF. For plain UTF-16, iconv writes a mark itself.
    const ProgramRun iconv = RunProgram(tmp_, {"sh", "-c",
                                               "{ " + bom + "iconv -f UTF-8 -t " + c.encoding +
                                                   " '" + utf8 + "'; } > '" + file + "'"});
    ASSERT_EQ(0, iconv.status) << iconv.err;
    // The UTF-8 copy is removed so that the import finds only the converted file in the folder.
    std::remove(utf8.c_str());
    const std::string out = tmp_.File(std::string("enc-") + c.encoding + ".txt");
    const VerbRun run = Run({"subtitles", "import", package_, dir, out});
    if (c.read) {
      ASSERT_EQ(0, run.status) << c.encoding << run.err;
      EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{fixture_.Key(1, 1), kWorld936}}),
                DictionaryRecords(out));
    } else {
      EXPECT_EQ(1, run.status) << c.encoding;
      EXPECT_TRUE(TextContains(
          run.err,
          ShownPath(file) +
              ShownUtf8(":8: not UTF-8; it looks like code page 936 \xE2\x80\x94 save as UTF-8")))
          << run.err;
      // If the bytes had been decoded anyway, complaints about single characters could follow; the
      // encoding must be the only reason given.
      EXPECT_FALSE(TextContains(run.err, "cannot be written")) << run.err;
      EXPECT_FALSE(FileExists(out));
    }
  }
}

TEST_F(SubtitleFilesVerbTest, ImportWarnsOfMarkupTheGameDoesNotShow) {
  struct Case {
    const char* format;
    std::string from, to;
    std::string warning;
    std::string record;  // what goes into the dictionary
  };
  const std::string world = kWorldUtf8;
  // Only SRT keeps the tags in the record, since there they are ordinary text. VTT and ASS lose
  // their markup, which leaves the bare word. Each case warns, because what the translator sees
  // differs from what the game shows.
  const std::vector<Case> cases = {
      {"srt", "Not translated.", "<i>" + world + "</i>",
       "SubRip tags such as <i> go into the game as text", std::string("<i>") + kWorld936 + "</i>"},
      {"vtt", "Not translated.", "<i>" + world + "</i>", "WebVTT tags such as <i> were dropped",
       kWorld936},
      {"ass", "Not translated.", "{\\i1}" + world + "{\\i0}",
       "ASS override blocks {...} were dropped", kWorld936},
  };
  for (const Case& c : cases) {
    const std::string dir = tmp_.File(std::string("markup-") + c.format);
    ASSERT_EQ(0, Run({"subtitles", "--format", c.format, package_, dir}).status);
    const std::string file = dir + "/No.00000001." + c.format;
    EditFile(file, c.from, c.to);
    const std::string out = tmp_.File(std::string("markup-") + c.format + ".txt");
    const VerbRun run = Run({"subtitles", "import", package_, dir, out});
    // Markup is no reason to refuse the file: the import succeeds, and the warning quotes the
    // resulting text so that the loss can be noticed.
    ASSERT_EQ(0, run.status) << c.format << run.err;
    EXPECT_TRUE(TextContains(run.err, ShownPath(file) + ":")) << run.err;
    EXPECT_TRUE(TextContains(run.err, c.warning)) << c.format << run.err;
    EXPECT_TRUE(TextContains(run.err, "; the dictionary holds \"")) << c.format << run.err;
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{fixture_.Key(1, 1), c.record}}),
              DictionaryRecords(out))
        << c.format;
  }
}

TEST_F(SubtitleFilesVerbTest, ImportWarnsWhenBracesOfTheCurrentTextAreLost) {
  // An editor re-saved the ASS file without the export's \{ escapes: the
  // braces now open an override block and "{0}" is gone.
  UsmBuilder movie;
  movie.TypicalStart();
  movie.TimedSubtitle(1000, 1000, 2000, "Score {0}");
  movie.TypicalEnd();
  PackageBuilder builder;
  // The movie is the only sub-file here, so it is entry 0 and its export is No.00000000.ass.
  builder.AddSubFile(movie.bytes());
  const std::string package = tmp_.File("braces.pc_rpkg");
  WriteBytes(package, builder.Build());
  const std::string dir = tmp_.File("braces");
  ASSERT_EQ(0, Run({"subtitles", "--format", "ass", package, dir}).status);
  // In the file the exported text reads Score \{0\}. The replacement has no backslashes, so {0} is
  // taken as an override block and dropped.
  EditFile(dir + "/No.00000000.ass", "Score \\{0\\}", "Punkte {0}");
  const std::string out = tmp_.File("braces.txt");
  const VerbRun run = Run({"subtitles", "import", package, dir, out});
  ASSERT_EQ(0, run.status) << run.err;
  EXPECT_TRUE(TextContains(run.err, "the current text holds {...}, which this text lost"))
      << run.err;
  // The space before the lost block is gone too: the record is "Punkte", not "Punkte ".
  EXPECT_TRUE(TextContains(run.err, "the dictionary holds \"Punkte\"")) << run.err;
}

TEST_F(SubtitleFilesVerbTest, BilingualFilesImportedWithoutTheOptionAreRefused) {
  // Both languages would go into the game.
  const std::string dir = tmp_.File("bilingual");
  ASSERT_EQ(
      0, Run({"subtitles", "--format", "srt", "--bilingual", package_, dir, dictionary_}).status);
  const std::string out = tmp_.File("never.txt");
  const VerbRun run = Run({"subtitles", "import", package_, dir, out});
  EXPECT_EQ(1, run.status) << run.out;
  // The message depends on every changed cue starting with the current text, a pattern that
  // ordinary edits would hardly produce, and it names the option that helps.
  EXPECT_TRUE(TextContains(run.err,
                           "every changed cue begins with the subtitle's current text and adds "
                           "lines, as a --bilingual export writes them: import with --bilingual"))
      << run.err;
  EXPECT_FALSE(FileExists(out));
  // The same folder and output path work once the option is given, so the refusal was about the
  // missing option alone and left nothing in the way.
  ASSERT_EQ(0, Run({"subtitles", "import", "--bilingual", package_, dir, out}).status);
}

}  // namespace
}  // namespace test
}  // namespace vemtra
