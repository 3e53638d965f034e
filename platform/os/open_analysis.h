// The road from a file name to its analysis, the same for every face (the
// window, kestrix-cli, the OEP plug-in, tests and benchmarks):
//
//     MappedFile::open(path)   opens by handle, reads or maps the bytes,
//                              stamps times and attributes from that handle
//     AnalyzeOpenFile(...)     one FileAnalysis of those bytes and that stamp
//     opened.changedWhileRead()   whether another program changed the file
//                              meanwhile (then the results are not trusted)
#pragma once

#include "core/file_analysis.h"
#include "platform/os/mapped_file.h"

namespace kx {

// The analysis of a file that `MappedFile::open` opened (or found empty).
FileAnalysis AnalyzeOpenFile(const MappedFile::OpenResult& opened, const Databases& db,
                             const AnalysisOptions& options);

}  // namespace kx
