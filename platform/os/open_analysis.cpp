/*
 * Hands the opened file's path, size, bytes and stamp straight to AnalyzeFile, so every caller
 * analyses alike.
 */
#include "platform/os/open_analysis.h"

namespace kx {

FileAnalysis AnalyzeOpenFile(const MappedFile::OpenResult& opened, const Databases& db,
                             const AnalysisOptions& options) {
    return AnalyzeFile(opened.path, opened.size(), opened.bytes(), opened.stamp, db, options);
}

}  // namespace kx
