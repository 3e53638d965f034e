// Limits of the PE readers. Every walk over data taken from a file is bounded
// by the view it reads and by one of these counts, so a broken or hostile
// image costs bounded time and memory. A walk that stops at a limit says so
// in its result (a `truncated`/`cut` flag), never silently.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::pe_limits {

// IsValidPE looks for the NT headers within the first 2,048 bytes only.
inline constexpr std::uint32_t kValidityWindow = 2048;

// The header window from which the NT headers and the data directories are
// read (missing bytes read as zero). It holds the largest optional header
// that e_lfanew <= 2044 can place, with room to spare.
inline constexpr std::uint32_t kHeaderWindow = 4096;

// Captions exist for data directories 0 to 14; entry 15 is reserved.
inline constexpr std::size_t kDirectoryCount = 15;

// Section-table entries read. Linkers write a few dozen sections at most and
// older Windows loaders refuse more than 96; 1,024 shows any table a real
// tool writes while keeping each RVA lookup (a walk over the table) cheap.
inline constexpr std::size_t kMaxSections = 1024;

// Import descriptors read. Real images import well under a hundred
// libraries; an array without its zero terminator stops here at the latest.
inline constexpr std::size_t kMaxImportLibraries = 4096;

// Thunks read per library: an ordinal is 16 bits wide, so no library offers
// more than 65,536 distinct imports.
inline constexpr std::size_t kMaxImportsPerLibrary = 65536;

// Thunks read over all libraries together. The largest real import sections
// hold a few tens of thousands of entries; this keeps a table that repeats one
// unterminated thunk array under every descriptor from costing seconds.
inline constexpr std::size_t kMaxImportsTotal = 100000;

// Names read from the export name table: twice the 16-bit ordinal space, more
// than any real library has, and small enough to list in a window.
inline constexpr std::size_t kMaxExportNames = 131072;

// Longest library, function or export name read. Decorated C++ names stay well
// below this; a name without its terminator ends here (and is marked cut).
inline constexpr std::size_t kMaxNameLength = 4096;

// Name bytes read per table (imports; exports). Real tables hold well under a
// megabyte of names; a hostile table whose entries all point at one long run
// would otherwise cost seconds and hundreds of megabytes. The walk stops
// (and says so) once the names read reach this budget.
inline constexpr std::size_t kMaxNameBytesPerTable = 16u << 20;

// Only this many characters of a PE signature pattern take part in matching;
// longer patterns are cut when the list is loaded.
inline constexpr std::size_t kPatternCut = 341;

// The entry-point detection compares against this many bytes from the entry
// point: as many bytes as a cut pattern has characters, always enough for
// the longest pattern (two characters per byte).
inline constexpr std::size_t kEntryWindow = kPatternCut;

// The hardcore scan reads at most this many bytes from the entry point.
inline constexpr std::size_t kHardcoreWindow = 1000;

// Blocks of the entropy profile: enough for a picture a few hundred pixels
// wide, few enough to keep in every result.
inline constexpr std::size_t kEntropyBlocks = 256;

// Resource directory entries walked over the whole tree. Real images hold a
// few thousand resources at most (icons in many sizes and languages); a
// hostile tree whose directories all point at one another stops here.
inline constexpr std::size_t kMaxResourceEntries = 20000;

// Version resources read (one per language: most files carry one or two,
// system libraries several dozen). Each is at most 64 KiB of text.
inline constexpr std::size_t kMaxVersionResources = 128;

// Nodes read in one version resource (tables, strings, translations).
// A real one holds a few dozen.
inline constexpr std::size_t kMaxVersionNodes = 2048;

// Bytes of a manifest searched for the execution level; real manifests
// are a few kilobytes.
inline constexpr std::size_t kMaxManifestBytes = 1u << 20;

// Entries read from the debug directory; linkers write fewer than ten.
inline constexpr std::size_t kMaxDebugEntries = 64;

// Longest PDB path read from a CodeView record.
inline constexpr std::size_t kMaxPdbPath = 4096;

// TLS callbacks read; real images have one to a handful.
inline constexpr std::size_t kMaxTlsCallbacks = 1024;

// Certificate table entries read; a signed file has one, rarely two.
inline constexpr std::size_t kMaxCertificates = 64;

// Nesting of the DER structures followed in a signature, and the names and
// certificates read from it: far beyond any real Authenticode signature.
inline constexpr std::size_t kMaxDerDepth = 32;
inline constexpr std::size_t kMaxDerItems = 4096;

// Rich header entries; a linker writes one per tool and object kind, a few
// dozen at most. The header lies within the first kValidityWindow bytes.
inline constexpr std::size_t kMaxRichEntries = 512;

}  // namespace kx::pe_limits
