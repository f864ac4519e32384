/*
 * Turns the results of the bundle operations into output on stdout, either as one JSON document or
 * as lines of text. Each JSON writer fills its own JsonWriter from the request and the result,
 * then hands it to Emit, so nothing is printed until the whole document is built. Small helpers
 * add the size, hash, manifest and leftover members, which keeps the same keys in every document
 * that has them. The text form prints line by line instead and converts the manifest's UTF-8 for
 * the host. Nothing is kept between calls.
 */
#include "cli/render/BundleReport.h"

#include <cstdio>

#include "cli/render/JsonWriter.h"
#include "cli/render/PatchReport.h"
#include "platform/HostText.h"
#include "tools/base/CountText.h"
#include "tools/base/FileHash.h"
#include "tools/base/ShownText.h"

namespace vemtra {
namespace cli {

namespace {

// Returns no status: a failed write or flush leaves the error indicator of stdout set, and
// CheckStandardOutput in cli/main.cpp tests that after the verb has run.
void Emit(const JsonWriter& json) {
  const std::string text = json.Finish();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Adds to whichever object is open, so the caller picks the level. Two size and hash pairs in one
// object would repeat both keys, which is why callers with several pairs open a nested object for
// each.
void SizeAndHashMembers(JsonWriter& json, uint64_t size, const Hash128& hash) {
  json.NumberMember("size", size);
  json.StringMember("xxh3_128", HashToHex(hash));
}

// The patch run's counts, as "patch --json" gives them.
void PatchMembers(JsonWriter& json, const SafePatchReport& report) {
  PatchCountMembers(json, report);
  json.NumberMember("outputSize", report.plan.outputSize);
  json.PathArrayMember("warnings", report.warnings);
}

// Takes finished text, not a list; the status document has its list of found files under
// "leftoversFound" as well.
void LeftoverMembers(JsonWriter& json, const std::string& text) {
  json.PathMember("leftovers", text);
}

// A manifest text: UTF-8 as it is (JSON escapes its control characters).
void ManifestMembers(JsonWriter& json, const BundleManifest& manifest) {
  json.StringMember("title", manifest.title);
  json.StringMember("notes", manifest.notes);
  // "package" and "result" are objects of their own because both carry "size" and "xxh3_128".
  json.Key("package");
  json.BeginObject();
  json.StringMember("name", manifest.packageName);
  SizeAndHashMembers(json, manifest.packageSize, manifest.packageHash);
  json.EndObject();
  json.Key("result");
  json.BeginObject();
  SizeAndHashMembers(json, manifest.resultSize, manifest.resultHash);
  json.EndObject();
}

// Takes UTF-8 and converts label and text in one go. The text is passed as an argument of "%s", so
// a percent sign in a title is printed and not read as a format.
void PrintLine(const std::string& label, const std::string& utf8) {
  const std::string text = Utf8ToHostText(label + utf8);
  std::printf("%s\n", text.c_str());
}

}  // namespace

// There is no default label, so a compiler that checks enum switches can point out a status added
// later. kStopped leaves the switch and shares the final return, which also covers a value outside
// the enum.
const char* RestoreStatusName(RestoreStatus status) {
  switch (status) {
    case RestoreStatus::kRestored:
      return "restored";
    case RestoreStatus::kAlreadyOriginal:
      return "already-original";
    case RestoreStatus::kRefused:
      return "refused";
    case RestoreStatus::kFailed:
      return "failed";
    case RestoreStatus::kStopped:
      break;
  }
  return "interrupted";
}

void WriteApplyJson(const BundleApplyRequest& request, const BundleApplyResult& result) {
  JsonWriter json;
  json.BeginObject();
  json.StringMember("outcome", ApplyOutcomeName(result.outcome));
  // The report's source is empty when the run recorded none; the path from the request then stands
  // in, so the document still names the package.
  json.PathMember("package", result.report.source.empty() ? request.package : result.report.source);
  if (!result.report.givenSource.empty()) json.PathMember("link", result.report.givenSource);
  json.PathMember("bundle", request.bundleDir);
  // "undo" is present in either case, null without a path, while "link" and "replacedUndo" are
  // left out when empty. A reader has to test the latter two for presence.
  if (result.undoPath.empty()) {
    json.Key("undo");
    json.Null();
  } else {
    json.PathMember("undo", result.undoPath);
  }
  json.BoolMember("keptUndo", result.keptUndo);
  if (!result.replacedUndo.empty()) json.PathMember("replacedUndo", result.replacedUndo);
  PatchMembers(json, result.report);
  LeftoverMembers(json, result.leftovers);
  json.PathMember("message", result.message);
  json.EndObject();
  Emit(json);
}

void WriteRestoreJson(const std::string& undoPath, const RestoreResult& result) {
  JsonWriter json;
  json.BeginObject();
  json.StringMember("outcome", RestoreStatusName(result.status));
  json.PathMember("package", result.package);
  if (!result.link.empty()) json.PathMember("link", result.link);
  json.PathMember("undo", undoPath);
  // The header's figures are given only for these two outcomes. A refused, failed or interrupted
  // restore has no "original" key, rather than one with figures that mean nothing.
  if (result.status == RestoreStatus::kRestored ||
      result.status == RestoreStatus::kAlreadyOriginal) {
    json.Key("original");
    json.BeginObject();
    SizeAndHashMembers(json, result.header.originalSize, result.header.originalHash);
    json.EndObject();
  }
  LeftoverMembers(json, result.leftovers);
  json.PathMember("message", result.message);
  json.EndObject();
  Emit(json);
}

void WriteStatusJson(const PackageStatusRequest& request, const PackageStatus& status) {
  JsonWriter json;
  json.BeginObject();
  // ok is tested first, so "interrupted" needs both ok false and stopped true. "state", "size" and
  // "xxh3_128" appear only with "done".
  json.StringMember("outcome", status.ok ? "done" : status.stopped ? "interrupted" : "failed");
  if (status.ok) json.StringMember("state", PackageStateName(status.state));
  json.PathMember("package", status.package);
  if (!status.link.empty()) json.PathMember("link", status.link);
  if (status.ok) SizeAndHashMembers(json, status.size, status.hash);
  if (!request.bundleDir.empty()) json.PathMember("bundle", request.bundleDir);
  // Separate from the test above: "bundle" repeats what was asked for, "manifest" tells what was
  // found, so a document may have the first without the second.
  if (status.hasBundle) {
    json.Key("manifest");
    json.BeginObject();
    ManifestMembers(json, status.manifest);
    json.EndObject();
  }
  if (status.undoPath.empty()) {
    json.Key("undo");
    json.Null();
  } else {
    json.PathMember("undo", status.undoPath);
  }
  // Written even when there are no undo files, as an empty array. Each entry holds two size and
  // hash pairs, one for the original and one for the patched package.
  json.Key("undoFiles");
  json.BeginArray();
  for (const FoundUndo& undo : status.undoFiles) {
    json.BeginObject();
    json.PathMember("path", undo.path);
    json.Key("original");
    json.BeginObject();
    SizeAndHashMembers(json, undo.header.originalSize, undo.header.originalHash);
    json.EndObject();
    json.Key("patched");
    json.BeginObject();
    SizeAndHashMembers(json, undo.header.patchedSize, undo.header.patchedHash);
    json.EndObject();
    json.EndObject();
  }
  json.EndArray();
  json.Key("leftoversFound");
  json.BeginArray();
  for (const Leftover& leftover : status.leftovers) {
    json.BeginObject();
    json.PathMember("path", leftover.path);
    json.NumberMember("bytes", leftover.bytes);
    json.BoolMember("running", leftover.running);
    json.EndObject();
  }
  json.EndArray();
  LeftoverMembers(json, LeftoverCleanupText(status.cleanup));
  json.PathMember("message", status.message);
  json.EndObject();
  Emit(json);
}

void PrintBundleInfo(const std::string& bundleDir, const BundleManifest& manifest) {
  // The directory is printed as given; the manifest's texts below go through PrintLine, which
  // expects UTF-8.
  std::printf("%s\n", bundleDir.c_str());
  PrintLine("  title:   ", ShownText(manifest.title));
  PrintLine("  notes:   ", ShownText(manifest.notes, 2000));
  PrintLine("  for:     ", ShownText(manifest.packageName) + " (" +
                               SizeAndHashText(manifest.packageSize, manifest.packageHash) + ")");
  PrintLine("  result:  ", SizeAndHashText(manifest.resultSize, manifest.resultHash));
  PrintLine("  files:   ", CountOf(manifest.files.size(), "file", "files"));
  for (const BundleFile& file : manifest.files) {
    PrintLine("    ", file.path + " (" + SizeAndHashText(file.size, file.hash) + ")");
  }
  std::fflush(stdout);
}

void WriteBundleInfoJson(const std::string& bundleDir, const BundleManifest& manifest) {
  JsonWriter json;
  json.BeginObject();
  json.PathMember("bundle", bundleDir);
  ManifestMembers(json, manifest);
  json.Key("files");
  json.BeginArray();
  for (const BundleFile& file : manifest.files) {
    json.BeginObject();
    // Written as a UTF-8 string like the manifest's other texts; PathMember serves bundleDir,
    // which comes from the caller and not from the manifest.
    json.StringMember("path", file.path);
    SizeAndHashMembers(json, file.size, file.hash);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  Emit(json);
}

}  // namespace cli
}  // namespace vemtra
