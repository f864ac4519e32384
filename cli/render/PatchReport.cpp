/*
 * Turns the result of a safe patch run into a JSON document. The counts are written by a function
 * of their own into whatever object the caller has open, and the document is built whole in memory
 * before it goes to standard output in one write.
 */
#include "cli/render/PatchReport.h"

#include <cstdio>

#include "cli/render/JsonWriter.h"

namespace vemtra {
namespace cli {

void PatchCountMembers(JsonWriter& json, const SafePatchReport& report) {
  json.NumberMember("replaced", report.replaced);
  json.Key("replacedByKind");
  json.BeginObject();
  for (size_t i = 0; i < 3; ++i) {
    // The counts are stored by position in the search order, not by the value of the kind, so name
    // and count must use the same i.
    json.NumberMember(ReplacementKindName(kReplacementSearchOrder[i]), report.replacedByKind[i]);
  }
  json.EndObject();
  json.NumberMember("movies", report.movies);
  json.NumberMember("translated", report.translated);
  json.NumberMember("unchanged", report.unchanged);
  json.NumberMember("untranslated", report.untranslated);
  json.NumberMember("unusedRecords", report.unusedRecords);
}

void WritePatchJson(const SafePatchReport& report) {
  JsonWriter json;
  json.BeginObject();
  json.StringMember("outcome", SafePatchOutcomeName(report.outcome));
  json.PathMember("source", report.source);
  // Readers must expect this member to be absent when givenSource is empty.
  if (!report.givenSource.empty()) json.PathMember("link", report.givenSource);
  PatchCountMembers(json, report);
  json.PathArrayMember("unusedFiles", report.unusedFiles);
  json.PathArrayMember("leftAlone", report.leftAloneFiles);
  json.NumberMember("outputSize", report.plan.outputSize);
  json.PathArrayMember("warnings", report.warnings);  // they name paths
  json.PathMember("message", report.message);
  json.EndObject();
  const std::string text = json.Finish();
  // A closed stdout only fails the write.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace cli
}  // namespace vemtra
