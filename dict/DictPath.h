// DictPath: turns the path a dictionary loader is given into the full path
// the dictionary remembers in its 260-byte `filePath`.
#ifndef VEMTRA_DICT_DICTPATH_H_
#define VEMTRA_DICT_DICTPATH_H_

namespace vemtra {

// Resolves path into filePath. A path that holds a backslash anywhere is
// taken as it is; any other path is a name joined to the current directory
// (GetCurrentDirectoryA) with exactly one backslash, also when the current
// directory is a drive root that already ends in one.
// Returns true and writes filePath (zero-terminated) when the result fits
// 260 bytes with its terminator. Returns false and leaves filePath
// untouched for a null path, a result that does not fit, or a current
// directory that cannot be read.
bool ResolveDictPath(const char* path, char (&filePath)[260]);

}  // namespace vemtra

#endif  // VEMTRA_DICT_DICTPATH_H_
