#include "tools/bundle/ZipBundle.h"

#include <set>

#include "patch/FileIdentity.h"
#include "platform/HostSystem.h"
#include "platform/HostText.h"
#include "tools/base/HostPaths.h"
#include "tools/base/ShownText.h"
#include "tools/base/ToolFile.h"
#include "tools/bundle/ZipArchive.h"
#include "tools/safety/Leftovers.h"

namespace vemtra {

namespace {

// An entry name for a message: made safe to show, long names cut.
std::string ShownName(const std::string& name) { return Utf8ToHostText(ShownText(name)); }

bool EndsWithExe(const std::string& name) {
  if (name.size() < 5) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".exe";
}

// Why name cannot be a bundle's entry at all, whatever its manifest says;
// empty when it can.
std::string NameFault(const std::string& name) {
  if (name.empty()) return "has an empty name";
  if (name[0] == '/') return "is an absolute name";
  if (name.find('\\') != std::string::npos) return "holds a backslash";
  if (name.find(':') != std::string::npos) return "holds a drive letter or stream name (':')";
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F) return "holds a control character";
  }
  size_t start = 0;
  const std::string body = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
  for (;;) {
    const size_t slash = body.find('/', start);
    const std::string part = body.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return "holds an empty, '.' or '..' part";
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return std::string();
}

// The zip's entries checked against its manifest: which entry holds which
// bundle file.
struct ZipIndex {
  std::string prefix;  // "" or the top folder's name and "/"
  BundleManifest manifest;
  std::string manifestText;
};

bool ReadManifestEntry(ZipReader& zip, const ZipEntry& entry, std::string* text,
                       std::string* error) {
  if (entry.size > kManifestSizeLimit) {
    *error = ShownName(entry.name) + ": is too large for a manifest";
    return false;
  }
  text->clear();
  std::string reason;
  if (!zip.Extract(
          entry,
          [&](const uint8_t* data, size_t length) {
            text->append(reinterpret_cast<const char*>(data), length);
            return true;
          },
          &reason)) {
    *error = ShownName(entry.name) + ": " + reason;
    return false;
  }
  return true;
}

bool IndexZip(ZipReader& zip, ZipIndex* index, std::string* error) {
  std::set<std::string> names;
  const ZipEntry* manifestEntry = nullptr;
  int topManifests = 0;
  for (const ZipEntry& entry : zip.entries()) {
    const std::string fault = NameFault(entry.name);
    if (!fault.empty()) {
      *error = "entry \"" + ShownName(entry.name) + "\": " + fault + "; a bundle never holds one";
      return false;
    }
    if (entry.isLink) {
      *error =
          "entry \"" + ShownName(entry.name) + "\": is a link; a bundle holds plain files only";
      return false;
    }
    if (!names.insert(entry.name).second) {
      *error = "entry \"" + ShownName(entry.name) + "\": is there twice";
      return false;
    }
    if (entry.name == kManifestFileName) {
      manifestEntry = &entry;
      index->prefix.clear();
    }
    const size_t slash = entry.name.find('/');
    if (manifestEntry == nullptr && slash != std::string::npos &&
        entry.name.compare(slash + 1, std::string::npos, kManifestFileName) == 0) {
      ++topManifests;
      if (topManifests == 1) {
        index->prefix = entry.name.substr(0, slash + 1);
      }
    }
  }
  if (manifestEntry == nullptr) {
    if (topManifests != 1) {
      *error = topManifests == 0
                   ? "holds no manifest.json (is it a patch bundle?)"
                   : "holds more than one bundle (several folders with a manifest.json)";
      return false;
    }
    manifestEntry = zip.Find(index->prefix + kManifestFileName);
  }
  if (!ReadManifestEntry(zip, *manifestEntry, &index->manifestText, error)) return false;
  std::string reason;
  if (!ManifestFromJson(index->manifestText, &index->manifest, &reason)) {
    *error = ShownName(manifestEntry->name) + ": " + reason;
    return false;
  }
  std::set<std::string> allowed = {kManifestFileName};
  for (const BundleFile& file : index->manifest.files) allowed.insert(file.path);
  allowed.insert(std::string(kBundleReplacementDir) + "/");
  for (const ZipEntry& entry : zip.entries()) {
    if (!index->prefix.empty() && entry.name == index->prefix) continue;
    if (entry.name.compare(0, index->prefix.size(), index->prefix) != 0) {
      *error = "entry \"" + ShownName(entry.name) + "\": lies outside the bundle's folder " +
               ShownName(index->prefix);
      return false;
    }
    const std::string name = entry.name.substr(index->prefix.size());
    const bool program = name.find('/') == std::string::npos && EndsWithExe(name);
    if (allowed.count(name) == 0 && !program) {
      *error = "entry \"" + ShownName(entry.name) + "\": is not listed in the bundle's manifest";
      return false;
    }
    if (entry.isDirectory) continue;
    for (const BundleFile& file : index->manifest.files) {
      if (file.path != name) continue;
      if (entry.size > file.size) {
        *error = "entry \"" + ShownName(entry.name) + "\": is larger than the manifest says (" +
                 std::to_string(entry.size) + " bytes, not " + std::to_string(file.size) + ")";
        return false;
      }
      if (entry.size != file.size) {
        *error = "entry \"" + ShownName(entry.name) + "\": is damaged (" +
                 std::to_string(entry.size) + " bytes, not " + std::to_string(file.size) +
                 "); download the bundle again";
        return false;
      }
    }
  }
  for (const BundleFile& file : index->manifest.files) {
    if (names.count(index->prefix + file.path) == 0) {
      *error = file.path + ": is missing from the zip (a damaged or incomplete download?)";
      return false;
    }
  }
  return true;
}

bool OpenZipBundle(const std::string& zipPath, ZipReader* zip, ZipIndex* index,
                   std::string* error) {
  std::string reason;
  if (!zip->Open(zipPath, &reason) || !IndexZip(*zip, index, &reason)) {
    *error = zipPath + ": " + reason;
    return false;
  }
  return true;
}

std::string SystemPath(const std::string& folder, const std::string& relative) {
  std::string path = folder;
  size_t start = 0;
  for (size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
    path = JoinPath(path, relative.substr(start, slash - start));
  }
  return JoinPath(path, relative.substr(start));
}

}  // namespace

bool IsZipFile(const std::string& path) {
  const PathStatus status = QueryPath(path.c_str(), true);
  if (!status.isRegular || status.size < 4) return false;
  InputFile in;
  uint8_t magic[4];
  if (!in.Open(path.c_str()) || !in.ReadAt(0, magic, 4)) return false;
  return magic[0] == 'P' && magic[1] == 'K' &&
         ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
}

bool ReadBundleManifestAt(const std::string& path, BundleManifest* manifest, std::string* error) {
  if (IsZipFile(path)) {
    ZipReader zip;
    ZipIndex index;
    if (!OpenZipBundle(path, &zip, &index, error)) return false;
    *manifest = index.manifest;
    return true;
  }
  const PathStatus status = QueryPath(path.c_str(), true);
  if (!status.exists) {
    *error = path + ": no such file or folder";
    return false;
  }
  if (!status.isDirectory) {
    *error = path + ": is neither a patch bundle folder nor a one-file bundle (.zip)";
    return false;
  }
  return ReadBundleManifest(path, manifest, error);
}

bool ExtractedBundle::Extract(const std::string& zipPath, const std::string& folder,
                              PassProgress* progress, std::string* error) {
  Remove();
  ZipReader zip;
  ZipIndex index;
  if (!OpenZipBundle(zipPath, &zip, &index, error)) return false;
  const std::string dir = CreateExtractionFolder(folder);
  if (dir.empty()) {
    *error = folder + ": no folder for the bundle could be made there: " +
             SystemErrorText(LastSystemError());
    return false;
  }
  dir_ = dir;
  dirs_.push_back(dir);
  uint64_t total = index.manifestText.size();
  for (const BundleFile& file : index.manifest.files) total += file.size;
  uint64_t done = 0;
  uint64_t free = 0;
  if (QueryFreeSpace(dir.c_str(), &free) && free < total) {
    *error = dir + ": too little free space to extract the bundle (" + std::to_string(total) +
             " bytes needed, " + std::to_string(free) + " free)";
    Remove();
    return false;
  }

  auto extractOne = [&](const std::string& name, const BundleFile* file) {
    const ZipEntry* entry = zip.Find(index.prefix + name);
    const std::string to = SystemPath(dir, name);
    OutputFile out;
    if (!out.Create(to)) {
      *error = to + ": cannot be created: " + SystemErrorText(LastSystemError());
      return false;
    }
    StreamHasher hasher;
    bool stopped = false;
    std::string reason;
    const bool ok = zip.Extract(
        *entry,
        [&](const uint8_t* data, size_t length) {
          hasher.Update(data, length);
          if (!out.Write(data, static_cast<uint32_t>(length))) {
            reason = to + ": could not be written: " + SystemErrorText(LastSystemError());
            return false;
          }
          done += length;
          if (progress != nullptr && !progress->Advance(done, total)) {
            stopped = true;
            reason = "interrupted";
            return false;
          }
          return true;
        },
        &reason);
    if (!ok) {
      *error = stopped || reason.compare(0, to.size(), to) == 0
                   ? reason
                   : zipPath + ": entry \"" + ShownName(entry->name) + "\": " + reason;
      return false;
    }
    if (file != nullptr && (hasher.length() != file->size || hasher.Digest() != file->hash)) {
      *error = zipPath + ": entry \"" + ShownName(entry->name) + "\": is damaged (expected " +
               SizeAndHashText(file->size, file->hash) + "; found " +
               SizeAndHashText(hasher.length(), hasher.Digest()) + "); download the bundle again";
      return false;
    }
    if (!out.FlushAndClose()) {
      *error = to + ": could not be written: " + SystemErrorText(LastSystemError());
      return false;
    }
    out.Keep();
    files_.push_back(to);
    return true;
  };

  if (index.manifest.HasReplacements()) {
    const std::string replacements = JoinPath(dir, kBundleReplacementDir);
    if (!CreatePrivateDirectory(replacements.c_str())) {
      *error = replacements + ": cannot be created: " + SystemErrorText(LastSystemError());
      Remove();
      return false;
    }
    dirs_.push_back(replacements);
  }
  if (!extractOne(kManifestFileName, nullptr)) {
    Remove();
    return false;
  }
  for (const BundleFile& file : index.manifest.files) {
    if (!extractOne(file.path, &file)) {
      Remove();
      return false;
    }
  }
  return true;
}

void ExtractedBundle::Remove() {
  for (auto it = files_.rbegin(); it != files_.rend(); ++it) RemoveFile(it->c_str());
  for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) RemoveEmptyDirectory(it->c_str());
  files_.clear();
  dirs_.clear();
  dir_.clear();
}

BundleApplyResult ApplyBundleAt(const BundleApplyRequest& request) {
  if (!IsZipFile(request.bundleDir)) return ApplyBundle(request);
  BundleApplyResult result;
  ExtractedBundle extracted;
  std::string folder = FolderOfPath(request.package);
  if (folder.empty()) folder = ".";
  if (!QueryPath(folder.c_str(), true).isDirectory) {
    result.message = request.package + ": cannot be found; nothing was changed";
    return result;
  }
  if (!extracted.Extract(request.bundleDir, folder, request.hashProgress, &result.message)) {
    if (result.message == "interrupted") {
      result.outcome = ApplyOutcome::kInterrupted;
      result.message = "interrupted; " + request.package + " is unchanged";
      return result;
    }
    result.message += "; nothing was changed";
    return result;
  }
  BundleApplyRequest inner = request;
  inner.bundleDir = extracted.dir();
  return ApplyBundle(inner);
}

bool WriteZipBundle(const std::string& bundleDir, const BundleManifest& manifest,
                    const std::string& zipPath, const std::string& patcherPath,
                    std::string* error) {
  ZipWriter zip;
  if (!zip.Create(zipPath, error)) return false;
  if (!patcherPath.empty()) {
    const size_t slash = patcherPath.find_last_of("/\\");
    const std::string leaf =
        slash == std::string::npos ? patcherPath : patcherPath.substr(slash + 1);
    if (!EndsWithExe(leaf) || !NameFault(leaf).empty()) {
      *error = patcherPath + ": the patcher must be a program whose name ends in .exe";
      return false;
    }
    if (!zip.AddFile(leaf, patcherPath, false, true, error)) return false;
  }
  if (!zip.AddFile(kManifestFileName, JoinPath(bundleDir, kManifestFileName), false, false,
                   error)) {
    return false;
  }
  if (manifest.HasReplacements() &&
      !zip.AddBytes(std::string(kBundleReplacementDir) + "/", std::string(), true, error)) {
    return false;
  }
  for (const BundleFile& file : manifest.files) {
    if (!zip.AddFile(file.path, SystemPath(bundleDir, file.path), false, false, error))
      return false;
  }
  return zip.Finish(error);
}

void RemoveBundleFolder(const std::string& bundleDir, const BundleManifest& manifest) {
  for (const BundleFile& file : manifest.files)
    RemoveFile(SystemPath(bundleDir, file.path).c_str());
  RemoveFile(JoinPath(bundleDir, kManifestFileName).c_str());
  RemoveEmptyDirectory(JoinPath(bundleDir, kBundleReplacementDir).c_str());
  RemoveEmptyDirectory(bundleDir.c_str());
}

}  // namespace vemtra
