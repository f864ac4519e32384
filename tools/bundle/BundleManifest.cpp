#include "tools/bundle/BundleManifest.h"

#include <cstring>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/base/ShownText.h"
#include "tools/package/PatchPlan.h"

namespace vemtra {

namespace {

// Members keep the order they are written in, so the manifest reads top down.
using json = nlohmann::ordered_json;

constexpr char kHashMember[] = "xxh3_128";

json SizeAndHash(uint64_t size, const Hash128& hash) {
  return json{{"size", size}, {kHashMember, HashToHex(hash)}};
}

// Reads the member name of object as the type the caller asks for.
bool Member(const json& object, const char* name, json::value_t type, const json** out,
            std::string* error) {
  const auto it = object.find(name);
  const bool typeOk = it != object.end() &&
                      (it->type() == type ||
                       (type == json::value_t::number_unsigned && it->is_number_unsigned()));
  if (!typeOk) {
    *error = std::string("member \"") + name + "\" is missing or not " +
             (type == json::value_t::string            ? "a text"
              : type == json::value_t::number_unsigned ? "a whole number"
              : type == json::value_t::array           ? "a list"
                                                       : "an object");
    return false;
  }
  *out = &*it;
  return true;
}

bool ReadSizeAndHash(const json& object, const char* what, uint64_t* size, Hash128* hash,
                     std::string* error) {
  const json* s = nullptr;
  const json* h = nullptr;
  if (!Member(object, "size", json::value_t::number_unsigned, &s, error) ||
      !Member(object, kHashMember, json::value_t::string, &h, error)) {
    *error = std::string(what) + ": " + *error;
    return false;
  }
  *size = s->get<uint64_t>();
  if (!HashFromHex(h->get<std::string>(), hash)) {
    *error = std::string(what) + ": the hash is not 32 hex digits";
    return false;
  }
  return true;
}

// "line L, column C" of the byte at offset (0-based) of text.
std::string LineAndColumn(const std::string& text, size_t offset) {
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset of the first bracket that opens level kManifestDepthLimit + 1,
// outside strings; npos when the text nests no deeper. Run before the
// parse, so that its memory stays bounded by the text's size.
size_t TooDeepAt(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kManifestDepthLimit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

// What a bundle path names to the run: the entry and kind of a replacement
// file (where names ignore case, two spellings are one file to it), or the
// dictionary.
std::pair<uint64_t, int> FileKey(const std::string& path) {
  if (path == kBundleDictionaryName) return {~uint64_t{0}, 0};
  uint32_t index = 0;
  ReplacementKind kind = ReplacementKind::kPlain;
  ParseReplacementLeafName(path.substr(std::strlen(kBundleReplacementDir) + 1), &index, &kind);
  return {index, static_cast<int>(kind)};
}

// A quote of the manifest's text for a message.
std::string Quoted(const std::string& text) { return "\"" + ShownText(text) + "\""; }

}  // namespace

bool BundleManifest::HasDictionary() const {
  for (const BundleFile& file : files) {
    if (file.path == kBundleDictionaryName) return true;
  }
  return false;
}

bool BundleManifest::HasReplacements() const {
  for (const BundleFile& file : files) {
    if (file.path != kBundleDictionaryName) return true;
  }
  return false;
}

bool IsBundleFilePath(const std::string& path) {
  for (const char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') return false;
  }
  if (path == kBundleDictionaryName) return true;
  const std::string prefix = std::string(kBundleReplacementDir) + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string leaf = path.substr(prefix.size());
  uint32_t index = 0;
  ReplacementKind kind;
  return leaf.find('/') == std::string::npos && ParseReplacementLeafName(leaf, &index, &kind);
}

bool IsGamePackagePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    for (unsigned char c : part) {
      if (c < 0x20 || c == 0x7F || c == '\\' || c == ':') return false;
    }
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

std::string ManifestToJson(const BundleManifest& manifest) {
  json files = json::array();
  for (const BundleFile& file : manifest.files) {
    files.push_back(json{{"path", file.path}, {"size", file.size}, {kHashMember, HashToHex(file.hash)}});
  }
  json package = SizeAndHash(manifest.packageSize, manifest.packageHash);
  package["name"] = manifest.packageName;
  if (!manifest.packagePath.empty()) package["path"] = manifest.packagePath;
  if (manifest.steamApp != 0) package["steam_app"] = manifest.steamApp;
  const json document = {{"format", kBundleFormatName},
                         {"version", kBundleFormatVersion},
                         {"title", manifest.title},
                         {"notes", manifest.notes},
                         {"package", package},
                         {"result", SizeAndHash(manifest.resultSize, manifest.resultHash)},
                         {"files", files}};
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool ManifestFromJson(const std::string& text, BundleManifest* manifest, std::string* error) {
  const size_t deep = TooDeepAt(text);
  if (deep != std::string::npos) {
    *error = "nests deeper than a manifest does (" + std::to_string(kManifestDepthLimit) +
             " levels) at " + LineAndColumn(text, deep);
    return false;
  }
  json document;
  try {
    document = json::parse(text);
  } catch (const json::parse_error& fault) {
    // The library's text after its own position ("...: syntax error ...").
    std::string what = fault.what();
    const size_t colon = what.find(": ", what.find("column"));
    what = colon == std::string::npos ? std::string("not JSON") : what.substr(colon + 2);
    *error = "is not valid JSON at " + LineAndColumn(text, fault.byte > 0 ? fault.byte - 1 : 0) +
             ": " + ShownText(what);
    return false;
  }
  if (!document.is_object()) {
    *error = "is JSON but not an object";
    return false;
  }
  const json* format = nullptr;
  const json* version = nullptr;
  if (!Member(document, "format", json::value_t::string, &format, error)) return false;
  if (format->get<std::string>() != kBundleFormatName) {
    *error = "is not a patch bundle manifest (format " + Quoted(format->get<std::string>()) + ")";
    return false;
  }
  if (!Member(document, "version", json::value_t::number_unsigned, &version, error)) return false;
  if (version->get<uint64_t>() != kBundleFormatVersion) {
    *error = "is of bundle format version " + std::to_string(version->get<uint64_t>()) +
             ", which this program does not know";
    return false;
  }
  BundleManifest read;
  for (const char* name : {"title", "notes"}) {
    const auto it = document.find(name);
    if (it == document.end()) continue;
    if (!it->is_string()) {
      *error = std::string("member \"") + name + "\" is not a text";
      return false;
    }
    (std::string(name) == "title" ? read.title : read.notes) = it->get<std::string>();
  }
  const json* package = nullptr;
  const json* result = nullptr;
  const json* files = nullptr;
  const json* name = nullptr;
  if (!Member(document, "package", json::value_t::object, &package, error) ||
      !Member(*package, "name", json::value_t::string, &name, error) ||
      !ReadSizeAndHash(*package, "package", &read.packageSize, &read.packageHash, error) ||
      !Member(document, "result", json::value_t::object, &result, error) ||
      !ReadSizeAndHash(*result, "result", &read.resultSize, &read.resultHash, error) ||
      !Member(document, "files", json::value_t::array, &files, error)) {
    return false;
  }
  read.packageName = name->get<std::string>();
  const auto packagePath = package->find("path");
  if (packagePath != package->end()) {
    if (!packagePath->is_string() || !IsGamePackagePath(packagePath->get<std::string>())) {
      *error = "package: \"path\" is not a path inside the game's folder";
      return false;
    }
    read.packagePath = packagePath->get<std::string>();
  }
  const auto steamApp = package->find("steam_app");
  if (steamApp != package->end()) {
    if (!steamApp->is_number_unsigned() || steamApp->get<uint64_t>() == 0 ||
        steamApp->get<uint64_t>() > 0xFFFFFFFFu) {
      *error = "package: \"steam_app\" is not a Steam app number";
      return false;
    }
    read.steamApp = static_cast<uint32_t>(steamApp->get<uint64_t>());
  }
  std::set<std::pair<uint64_t, int>> keys;
  for (const json& entry : *files) {
    BundleFile file;
    const json* path = nullptr;
    if (!entry.is_object() || !Member(entry, "path", json::value_t::string, &path, error)) {
      *error = "files: every entry needs a \"path\"";
      return false;
    }
    file.path = path->get<std::string>();
    if (!IsBundleFilePath(file.path)) {
      *error = "files: " + Quoted(file.path) + " is not a file a bundle holds";
      return false;
    }
    if (!keys.insert(FileKey(file.path)).second) {
      *error = "files: " + Quoted(file.path) + " is listed twice";
      return false;
    }
    if (!ReadSizeAndHash(entry, file.path.c_str(), &file.size, &file.hash, error)) return false;
    read.files.push_back(file);
  }
  *manifest = read;
  return true;
}

}  // namespace vemtra
