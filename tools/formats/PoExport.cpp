/*
 * Builds a PO catalog from the subtitles of a package, with translations taken from a dictionary
 * when one is given. ExportPoTo does the work: it makes the header and then one message per chunk
 * in catalog order, handing each to a sink as soon as it is complete, so the whole catalog need
 * not be in memory. ExportPo is the same run with a sink that collects the messages. The counts in
 * the returned PoExport are gathered along the way.
 */
#include "tools/formats/PoExport.h"

#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

#include "tools/base/TranslationText.h"

namespace vemtra {

namespace {

constexpr char kGenerator[] = "rpkgpatch";
// msgfmt --check wants a translation to begin and end with the line breaks
// its source begins and ends with; the import puts them back in any case.
constexpr char kLineBreakComment[] =
    "The source begins or ends with a line break; po import restores it, whether the "
    "translation has it or not.";

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (char c : bytes) {
    // The cast to uint8_t matters where char is signed: byte 0xC4 would otherwise shift to a
    // negative index. With it the digits are 12 and 4, "c4".
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 15];
  }
  return hex;
}

std::string HeaderText(const PoExportOptions& o) {
  return "Project-Id-Version: " + o.packageName + "\n" +
         "Report-Msgid-Bugs-To: \n"
         "POT-Creation-Date: " + o.date + "\n" +
         "PO-Revision-Date: " + o.date + "\n" +
         "Last-Translator: \n"
         "Language-Team: \n"
         "Language: " + o.language + "\n" +
         "MIME-Version: 1.0\n"
         "Content-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n"
         "Plural-Forms: nplurals=1; plural=0;\n"
         "X-Generator: " + kGenerator + "\n";
}

std::string_view TextOf(const char* text, uint32_t length) {
  return text != nullptr ? std::string_view(text, length) : std::string_view();
}

bool KeepMessage(void* context, PoMessage& message) {
  // Moves the message out, so ExportPoTo must not read a message again once the sink has had it.
  static_cast<PoCatalog*>(context)->messages.push_back(std::move(message));
  return true;
}

}  // namespace

PoExport ExportPo(const SubtitleCatalog& catalog, TBCStringDict* dict, const PoExportOptions& options) {
  PoCatalog po;
  po.messages.reserve(catalog.chunks.size() + 1);
  PoExport out = ExportPoTo(catalog, dict, options, KeepMessage, &po);
  // The run sets the charset in out.po but sends its messages to the separate po, so only the
  // messages are moved across.
  out.po.messages = std::move(po.messages);
  return out;
}

PoExport ExportPoTo(const SubtitleCatalog& catalog, TBCStringDict* dict,
                    const PoExportOptions& options, PoMessageSink sink, void* context) {
  PoExport out;
  // Its msgid stays empty, which is how PO marks the header entry, and it has to be the first
  // message sent.
  PoMessage header;
  header.translatorComments.push_back("Subtitles of " + options.packageName + ", exported by " +
                                      kGenerator + ".");
  header.translatorComments.push_back("msgctxt is the subtitle key; keep it as it is.");
  header.str = HeaderText(options);
  out.po.charset = "UTF-8";
  if (!sink(context, header)) return out;

  for (const CatalogChunk& chunk : catalog.chunks) {
    PoMessage m;
    m.hasContext = true;
    m.context = chunk.key;
    const TranslatorText source = Cp936ToTranslatorText(chunk.text);
    m.id = source.utf8;
    char number[32];
    std::snprintf(number, sizeof number, "No.%08u:%u", chunk.entryIndex, chunk.counter);
    m.references.push_back(number);
    m.extractedComments.push_back("entry " + std::to_string(chunk.entryIndex) + ", subtitle " +
                                  std::to_string(chunk.counter));
    m.extractedComments.push_back("time " + FormatTimeSpan(chunk.timing));
    if (!source.lossless) {
      ++out.invalidSources;
      m.extractedComments.push_back("the text is not valid code page 936; its bytes: " + Hex(chunk.text));
    }
    // The empty test comes first because front() and back() are undefined on an empty string.
    if (!m.id.empty() && (m.id.front() == '\n' || m.id.back() == '\n')) {
      m.translatorComments.push_back(kLineBreakComment);
    }
    if (chunk.cut) {
      m.extractedComments.push_back("the text is longer than " + std::to_string(kMaxVisitedTextSize) +
                                    " bytes and is cut here");
    }
    const DictEntry* entry = dict != nullptr ? dict->FindByKey(chunk.key.c_str()) : nullptr;
    if (entry != nullptr) {
      ++out.records;
      const std::string_view remark = TextOf(entry->remark, entry->remarkLen);
      if (!remark.empty()) {
        const TranslatorText r = Cp936ToTranslatorText(remark);
        m.extractedComments.push_back("remark: " + r.utf8);
      }
      const std::string_view chi = TextOf(entry->chi, entry->chiLen);
      if (chi.empty() && !chunk.text.empty()) {
        // An empty record for a subtitle that has text is noted and left untranslated. A record
        // equal to the current text, as a fresh template holds, also leaves msgstr empty but adds
        // no note.
        m.extractedComments.push_back("the dictionary's text for this subtitle is empty");
      } else if (chi != chunk.text) {
        const TranslatorText translation = Cp936ToTranslatorText(chi);
        m.str = FitLineBreaks(translation.utf8, m.id);
        if (!translation.lossless) {
          ++out.invalidTranslations;
          m.flags.push_back("fuzzy");
          m.extractedComments.push_back(
              "the dictionary's text is not valid code page 936; its bytes: " + Hex(chi));
        }
        // Counted whether or not the message is fuzzy, so translated includes the invalid and
        // stale ones that still have text.
        if (!m.str.empty()) ++out.translated;
        std::string oldSource;
        if (!m.str.empty() && IsStaleRecord(remark, chunk.text, chunk.cut, &oldSource)) {
          // Translated for a line the game has since changed: for review,
          // with the line it was made for.
          ++out.stale;
          // An invalid translation may have set the flag above already; the test keeps it from
          // being listed twice.
          if (!m.IsFuzzy()) m.flags.push_back("fuzzy");
          m.hasPreviousId = true;
          m.previousId = Cp936ToTranslatorText(oldSource).utf8;
        }
      }
    }
    // A sink that returns false ends the export here. The refused message is not in entries,
    // though the other counts may already include it.
    if (!sink(context, m)) return out;
    ++out.entries;
  }
  return out;
}

std::string PoDateNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  // Stays as the result if gmtime fails. The +0000 in both texts is a fixed part, correct because
  // gmtime gives UTC, and the 21 characters fit the buffer.
  char text[32] = "1970-01-01 00:00+0000";
  if (utc != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M+0000", utc);
  return text;
}

}  // namespace vemtra
