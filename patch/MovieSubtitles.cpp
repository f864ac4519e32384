// Placeholder until the chunk walk lands: movies are copied unchanged.
#include "patch/MovieSubtitles.h"

namespace vemtra {

TransferStatus RewriteMovieSubtitles(uint32_t, ByteBuffer& subFile, TBCStringDict&,
                                     const char* outputPath) {
  return AppendToOutput(outputPath, subFile.data, subFile.size);
}

TransferStatus StreamMovieSubtitles(uint32_t, const char* sourcePath, uint64_t offset,
                                    uint64_t length, TBCStringDict&, const char* outputPath,
                                    ByteBuffer& window, MovieSubtitleStats* stats) {
  if (stats != nullptr) *stats = MovieSubtitleStats{0, 0};
  if (outputPath == nullptr) return TransferStatus::kOk;
  return CopyExtent(sourcePath, offset, length, outputPath, window);
}

}  // namespace vemtra
