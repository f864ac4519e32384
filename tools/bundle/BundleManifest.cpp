#include "tools/bundle/BundleManifest.h"

#include <nlohmann/json.hpp>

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
  if (path == kBundleDictionaryName) return true;
  const std::string prefix = std::string(kBundleReplacementDir) + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) return false;
  uint32_t index = 0;
  ReplacementKind kind;
  return ParseReplacementLeafName(path.substr(prefix.size()), &index, &kind);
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
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    *error = "is not a JSON object";
    return false;
  }
  const json* format = nullptr;
  const json* version = nullptr;
  if (!Member(document, "format", json::value_t::string, &format, error)) return false;
  if (format->get<std::string>() != kBundleFormatName) {
    *error = "is not a patch bundle manifest (format \"" + format->get<std::string>() + "\")";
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
  const auto path = package->find("path");
  if (path != package->end()) {
    if (!path->is_string() || !IsGamePackagePath(path->get<std::string>())) {
      *error = "package: \"path\" is not a path inside the game's folder";
      return false;
    }
    read.packagePath = path->get<std::string>();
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
  for (const json& entry : *files) {
    BundleFile file;
    const json* path = nullptr;
    if (!entry.is_object() || !Member(entry, "path", json::value_t::string, &path, error)) {
      *error = "files: every entry needs a \"path\"";
      return false;
    }
    file.path = path->get<std::string>();
    if (!IsBundleFilePath(file.path)) {
      *error = "files: \"" + file.path + "\" is not a file a bundle holds";
      return false;
    }
    for (const BundleFile& seen : read.files) {
      if (seen.path == file.path) {
        *error = "files: \"" + file.path + "\" is listed twice";
        return false;
      }
    }
    if (!ReadSizeAndHash(entry, file.path.c_str(), &file.size, &file.hash, error)) return false;
    read.files.push_back(file);
  }
  *manifest = read;
  return true;
}

}  // namespace vemtra
