// The files a run analyses: the arguments in the order given, with folders
// expanded (sorted by name) when the run is recursive.
#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// How deep a recursive walk goes below a folder argument. Deeper trees are
// almost always a mistake (or a bind-mount loop); the folder at the limit
// gets an error record instead of being walked.
inline constexpr int MaxWalkDepth = 128;

struct FileItem {
    std::string path;
    std::string error;  // set when the entry cannot be analysed at all (kept in order)
};

// Expands `paths`. Without `recursive` every argument is one item (a folder
// then becomes an error record). With it, each folder argument (also one
// reached through a symbolic link) is replaced by the files below it; symbolic
// links found inside a walk are listed as files when they point at something
// that is not a folder and are never followed into folders, so no link loop
// can make the walk run forever. A folder that cannot be read becomes an error
// record. Sockets, FIFOs and devices are listed; their records say why they
// were not read.
std::vector<FileItem> ExpandPaths(const std::vector<std::string>& paths, bool recursive);

}  // namespace kx::cli
