/*
 * Finds the package by trying paths until one names a regular file: first in the Steam game
 * folder, then in the program's folder and its parents. The Steam search reads each client's
 * library list, then each library's app manifest, and both go through one recursive KeyValues
 * parser into a tree that is queried by key. A file that is absent, too large or malformed drops
 * only its own candidate, and the search goes on. An empty path is the answer when nothing
 * matches.
 */
#include "tools/player/GameFinder.h"

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"
#include "platform/HostText.h"
#include "tools/base/Files.h"
#include "tools/base/HostPaths.h"

namespace vemtra {

namespace {

constexpr uint64_t kKeyValuesFileLimit = 4u << 20;
// Bounds the recursion of Block, and so the stack. The top level is depth 0, so 32 nested blocks
// parse and the 33rd fails.
constexpr int kKeyValuesDepthLimit = 32;

// Folds A to Z only ('A' is 65, 'a' 97, hence 32); other bytes, UTF-8 among them, must match
// exactly.
bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Keeps a reference to the text, which must outlive the parser; at_ is the one cursor that all
// nested blocks advance.
class KeyValuesParser {
 public:
  explicit KeyValuesParser(const std::string& text) : text_(text) {}

  // The children of a block up to its closing brace (or the end of the
  // text at the top level).
  bool Block(KeyValues* node, int depth) {
    if (depth > kKeyValuesDepthLimit) return false;
    for (;;) {
      Skip();
      // Text may end only at the top level; inside a block a closing brace is still owed. The
      // reverse holds for the brace below.
      if (at_ >= text_.size()) return depth == 0;
      if (text_[at_] == '}') {
        ++at_;
        return depth > 0;
      }
      std::string key;
      if (!Token(&key)) return false;
      Skip();
      if (at_ >= text_.size()) return false;
      KeyValues child;
      if (text_[at_] == '{') {
        ++at_;
        if (!Block(&child, depth + 1)) return false;
      } else if (!Token(&child.value)) {
        return false;
      }
      node->children.emplace_back(std::move(key), std::move(child));
    }
  }

 private:
  void Skip() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++at_;
      } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
        while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      } else {
        break;
      }
    }
  }

  // A quoted text with its escapes, or a bare word.
  bool Token(std::string* out) {
    // Callers have checked that at_ is inside the text. A brace here means a key or value is
    // absent, as in "a" }, and the parse fails.
    if (text_[at_] == '{' || text_[at_] == '}') return false;
    if (text_[at_] != '"') {
      while (at_ < text_.size() &&
             std::string(" \t\r\n{}\"").find(text_[at_]) == std::string::npos) {
        *out += text_[at_++];
      }
      return true;
    }
    for (++at_; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c == '\\' && at_ + 1 < text_.size()) {
        c = text_[++at_];
        c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
      }
      *out += c;
    }
    return false;
  }

  const std::string& text_;
  size_t at_ = 0;
};

bool ReadKeyValuesFile(const std::string& path, KeyValues* root) {
  const PathStatus status = QueryPath(path.c_str(), true);
  if (!status.isRegular || status.size > kKeyValuesFileLimit) return false;
  std::string text;
  if (ReadWholeFile(path, &text) != FileRead::kRead) return false;
  return ParseKeyValues(text, root);
}

// A folder name from a manifest of the client: one plain name.
bool IsPlainFolderName(const std::string& name) {
  // A separator, a colon or .. could make the joined path lead out of the parent folder.
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool IsFile(const std::string& path) { return QueryPath(path.c_str(), true).isRegular; }

}  // namespace

// The pointer goes into children, so it lasts only as long as this node stays alive and unchanged.
const KeyValues* KeyValues::Child(const std::string& key) const {
  for (const auto& [name, child] : children) {
    if (EqualIgnoringCase(name, key)) return &child;
  }
  return nullptr;
}

bool ParseKeyValues(const std::string& text, KeyValues* root) {
  KeyValues parsed;
  KeyValuesParser parser(text);
  // root is written only after a full parse, so a failed one leaves the caller's tree as it was.
  if (!parser.Block(&parsed, 0)) return false;
  *root = std::move(parsed);
  return true;
}

std::vector<std::string> SteamLibraryFolders(const std::string& clientFolder) {
  std::vector<std::string> libraries = {clientFolder};
  KeyValues root;
  const std::string vdf = PathInside(clientFolder, "steamapps/libraryfolders.vdf");
  if (!ReadKeyValuesFile(vdf, &root)) return libraries;
  const KeyValues* folders = root.Child("libraryfolders");
  if (folders == nullptr) return libraries;
  for (const auto& [key, entry] : folders->children) {
    // Libraries have numeric keys; this passes over entries such as TimeNextStatsReport.
    if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos) continue;
    // Newer clients: a block with "path"; older ones: the path itself.
    const KeyValues* path = entry.Child("path");
    const std::string folder = Utf8ToHostText(path != nullptr ? path->value : entry.value);
    if (folder.empty()) continue;
    bool known = false;
    for (const std::string& seen : libraries) known = known || seen == folder;
    if (!known) libraries.push_back(folder);
  }
  return libraries;
}

std::string FindSteamGameFolder(const std::vector<std::string>& clientFolders, uint32_t app) {
  if (app == 0) return std::string();
  const std::string manifestName = "steamapps/appmanifest_" + std::to_string(app) + ".acf";
  for (const std::string& client : clientFolders) {
    if (!QueryPath(client.c_str(), true).isDirectory) continue;
    for (const std::string& library : SteamLibraryFolders(client)) {
      KeyValues root;
      if (!ReadKeyValuesFile(PathInside(library, manifestName), &root)) continue;
      const KeyValues* state = root.Child("AppState");
      const KeyValues* dir = state != nullptr ? state->Child("installdir") : nullptr;
      if (dir == nullptr || !IsPlainFolderName(dir->value)) continue;
      const std::string game =
          JoinPath(PathInside(library, "steamapps/common"), Utf8ToHostText(dir->value));
      // A manifest can name a folder that is no longer there, so the search goes on unless it
      // exists.
      if (QueryPath(game.c_str(), true).isDirectory) return game;
    }
  }
  return std::string();
}

std::string PathInside(const std::string& folder, const std::string& relative) {
  std::string path = folder;
  size_t start = 0;
  // For data/pc_rpkg the loop joins data and moves start to 5; the last part, pc_rpkg, is joined
  // after it.
  for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
    path = JoinPath(path, relative.substr(start, slash - start));
  }
  return JoinPath(path, relative.substr(start));
}

FoundPackage FindPackage(const BundleManifest& manifest, const PackageSearch& search) {
  FoundPackage found;
  std::vector<std::string> relatives;
  if (!manifest.packagePath.empty()) relatives.push_back(manifest.packagePath);
  if (!manifest.packageName.empty() && IsPlainFolderName(manifest.packageName)) {
    relatives.push_back(manifest.packageName);
  }
  const std::string game = FindSteamGameFolder(search.steamClientFolders, manifest.steamApp);
  if (!game.empty()) {
    for (const std::string& relative : relatives) {
      const std::string path = PathInside(game, relative);
      if (IsFile(path)) return FoundPackage{path, "steam"};
    }
  }
  std::string folder = search.programFolder;
  // With foldersAbove 3 this tries up to four folders, the program's own and three above.
  for (uint32_t up = 0; !folder.empty() && up <= search.foldersAbove; ++up) {
    for (const std::string& relative : relatives) {
      const std::string path = PathInside(folder, relative);
      if (IsFile(path)) return FoundPackage{path, "program"};
    }
    const std::string parent = FolderOfPath(folder);
    // At a root the parent is empty or the folder itself, and going on would repeat the same look.
    if (parent.empty() || parent == folder) break;
    folder = parent;
  }
  return found;
}

}  // namespace vemtra
