// The facts an analyst reads about a PE image beyond its headers and tables:
// hashes and the import hash, entropy (of the file, each section, the overlay
// and over the file in blocks), the overlay, the version resource, the
// resource types and the manifest's execution level, the Rich header, the
// computed checksum, the .NET runtime header, the debug directory, TLS
// callbacks, the security flags and the certificate table with its signature.
//
// Every reader is bounded by the view and by core/pe_limits.h; what a reader
// could not read as the format says is a flag in its part (the `Issues`
// overloads of core/file_analysis.h turn them into codes). A part that the
// image does not have is absent, never filled with made-up values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "core/crypto.h"
#include "core/pe.h"
#include "core/pe_imports.h"

namespace kx {

// --- hashes, entropy, checksum (one pass over the bytes) -------------------------

struct PeHashes {
    std::string Md5, Sha1, Sha256;  // lower-case hexadecimal
};

// One block of the entropy profile: [Offset, Offset + Size), bits per byte.
struct EntropyBlock {
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    double Entropy = 0;
};

struct PeOverlay {
    std::uint64_t Offset = 0;
    std::uint64_t Size = 0;
    double Entropy = 0;
    // The certificate table lies inside the overlay's range (data was
    // appended around it); the overlay then includes it.
    bool HoldsCertificates = false;
};

// --- resources ---------------------------------------------------------------------

struct ResourceTypeCount {
    std::uint32_t Id = 0;    // the type's number (0 for a named type)
    std::string Name;        // a named type's name (UTF-8), or the standard name of a known Id
    bool Named = false;
    std::uint32_t Count = 0; // data entries under the type
};

struct VersionString {
    std::string Key, Value;  // UTF-8
};
struct VersionStringTable {
    std::string LangCodepage;  // the table's key: language and code page as 8 hex digits
    std::vector<VersionString> Strings;
};
struct FixedVersion {
    std::array<std::uint16_t, 4> File{}, Product{};
    std::uint32_t FileFlags = 0, FileOS = 0, FileType = 0, FileSubtype = 0;
};
// One version resource (one per language of the resource tree).
struct VersionInfo {
    std::uint32_t Language = 0;  // the resource's language id
    std::optional<FixedVersion> Fixed;
    std::vector<VersionStringTable> StringTables;
    std::vector<std::uint32_t> Translations;  // VarFileInfo: language in the low word, code page in the high
    bool Cut = false;  // a node left its parent or the file, or a limit was reached
};

struct PeResources {
    std::vector<ResourceTypeCount> Types;
    std::vector<VersionInfo> Versions;
    std::optional<std::string> ExecutionLevel;  // the manifest's requestedExecutionLevel level
    std::optional<bool> UiAccess;
    bool Cut = false;   // a directory or entry left the file, or the entry or version limit was reached
    bool Loop = false;  // a directory refers back to one already walked
};

// --- Rich header --------------------------------------------------------------------

struct RichEntry {
    std::uint16_t ProductId = 0;
    std::uint16_t Build = 0;
    std::uint32_t Count = 0;
};
struct RichHeader {
    std::uint32_t Offset = 0;  // file offset of the decoded "DanS" mark
    std::uint32_t Key = 0;     // the checksum stored after "Rich"
    std::uint32_t ComputedChecksum = 0;
    bool ChecksumValid = false;
    std::vector<RichEntry> Entries;
    std::string Hash;  // MD5 of the decoded bytes from "DanS" up to "Rich"; empty without crypto
    bool Cut = false;  // the entries are not a whole number of pairs
};

// --- .NET, debug, TLS, load configuration ----------------------------------------

struct ClrHeader {
    std::uint32_t Cb = 0;
    std::uint16_t MajorRuntimeVersion = 0, MinorRuntimeVersion = 0;
    std::uint32_t Flags = 0;
    std::uint32_t MetadataRva = 0, MetadataSize = 0;
    std::optional<std::string> MetadataVersion;  // e.g. "v4.0.30319"
    bool Unmapped = false;         // the header lies outside the file's sections
    bool MetadataMissing = false;  // no "BSJB" metadata root where the header says
};

struct CodeViewInfo {
    std::string Format;  // "RSDS" or "NB10"
    std::string Guid;    // RSDS: "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX"; NB10: the 8-digit signature
    std::uint32_t Age = 0;
    std::string PdbPath; // raw bytes (UTF-8 for RSDS)
    bool PathCut = false;
};
struct DebugEntry {
    std::uint32_t Type = 0;
    std::uint32_t TimeDateStamp = 0;
    std::uint32_t SizeOfData = 0, AddressOfRawData = 0, PointerToRawData = 0;
    std::optional<CodeViewInfo> CodeView;
};
struct DebugDirectory {
    std::vector<DebugEntry> Entries;
    bool Cut = false;  // the directory left the file or the entry limit was reached
};

struct TlsInfo {
    std::optional<std::uint64_t> AddressOfCallBacks;  // a virtual address; none when the directory is unreadable
    std::vector<std::uint64_t> Callbacks;  // virtual addresses, in table order
    bool Cut = false;  // the directory or the callback array left the file, or the limit was reached
};

struct SecurityFlags {
    std::uint16_t DllCharacteristics = 0;
    bool Aslr = false, HighEntropyVa = false, Dep = false, Cfg = false, NoSeh = false, ForceIntegrity = false;
    bool LoadConfig = false;           // a load configuration directory was read
    bool LoadConfigCut = false;        // ... but it lies (partly) outside the file
    std::optional<bool> SafeSeh;       // 32-bit x86 only: a SafeSEH handler table is present
    std::optional<bool> StackCookie;   // the load configuration names a security cookie
    std::uint64_t SecurityCookie = 0;
    std::uint32_t GuardFlags = 0;
};

// --- certificate table and signature ----------------------------------------------

struct CertificateEntry {
    std::uint64_t Offset = 0;
    std::uint32_t Length = 0;
    std::uint16_t Revision = 0;
    std::uint16_t Type = 0;  // 2 = PKCS#7 signed data
};
struct AuthenticodeSignature {
    std::string SignerSubject, SignerIssuer;  // distinguished names, "CN=..., O=..."
    std::string DigestAlgorithm;               // "SHA-256", or the dotted OID when unknown
    std::string SignedDigest;                  // hexadecimal, as the signature holds it
    std::optional<std::string> ComputedDigest; // the file's Authenticode digest; absent without that hash
    std::optional<bool> DigestMatches;
    bool Unreadable = false;  // the PKCS#7 structure could not be read as Authenticode signed data
};
struct CertificateTable {
    std::uint64_t Offset = 0;  // the directory's address is a file offset
    std::uint32_t Size = 0;
    std::vector<CertificateEntry> Entries;
    std::optional<AuthenticodeSignature> Signature;  // from the first PKCS#7 entry
    bool Outside = false;  // the table reaches past the end of the file
    bool Cut = false;      // an entry's length is broken or the entry limit was reached
};

// --- everything ---------------------------------------------------------------------

struct PeDetails {
    // Absent without a crypto provider, or when the file is larger than the
    // bytes read (HashesPartial).
    std::optional<PeHashes> Hashes;
    std::optional<std::string> ImportHash;  // empty imports give absent
    bool HashesPartial = false;             // only the first MaxMappedSize bytes were read

    double Entropy = 0;                          // of the bytes read
    std::vector<std::optional<double>> SectionEntropy;  // per SectionList entry; absent without raw data in the file
    std::vector<EntropyBlock> EntropyProfile;    // at most kEntropyBlocks blocks over the file
    std::optional<PeOverlay> Overlay;
    bool SectionDataCut = false;                 // a section's raw data reaches past the end of the file

    std::uint32_t ComputedChecksum = 0;

    PeResources Resources;
    std::optional<RichHeader> Rich;
    std::optional<ClrHeader> Clr;
    std::optional<DebugDirectory> Debug;
    std::optional<TlsInfo> Tls;
    SecurityFlags Security;
    std::optional<CertificateTable> Certificates;
};

// Reads every part. `fileSize` is the real size of the file (the view may
// hold fewer bytes); `crypto` may be null (no hashes then).
PeDetails ReadPeDetails(ByteView view, std::uint64_t fileSize, const PeImage& image, const ImportList& imports,
                        const CryptoProvider* crypto);

// The parts on their own (the tests and the fuzzer call them too).
std::optional<RichHeader> ReadRichHeader(ByteView view, const PeImage& image, const CryptoProvider* crypto);
PeResources ReadResources(ByteView view, const PeImage& image);
std::optional<ClrHeader> ReadClrHeader(ByteView view, const PeImage& image);
std::optional<DebugDirectory> ReadDebugDirectory(ByteView view, const PeImage& image);
std::optional<TlsInfo> ReadTls(ByteView view, const PeImage& image);
SecurityFlags ReadSecurityFlags(ByteView view, const PeImage& image);
std::optional<CertificateTable> ReadCertificateTable(ByteView view, std::uint64_t fileSize, const PeImage& image,
                                                     const CryptoProvider* crypto);
// The import hash's text before hashing: "lib.func,lib.func,..." (empty
// when nothing is imported).
std::string ImportHashText(const ImportList& imports);
// The name an ordinal import of `library` has in the usual ordinal table, or
// empty when the table does not know it.
std::string OrdinalImportName(std::string_view library, std::uint16_t ordinal);
// Bits per byte of a byte histogram holding `total` bytes.
double EntropyOf(const std::array<std::uint64_t, 256>& histogram, std::uint64_t total);
// The PE checksum of `bytes` (the field at `checksumOffset` counts as zero)
// plus `fileSize`.
std::uint32_t ComputePeChecksum(ByteView bytes, std::uint64_t checksumOffset);

// "2024-01-31 12:00:00 UTC" for a COFF time stamp (seconds since 1970).
std::string UtcTimeText(std::uint32_t stamp);
// "1.2.3.4".
std::string VersionText(const std::array<std::uint16_t, 4>& v);
// The standard name of a resource type ("RT_VERSION"), or empty.
const char* ResourceTypeName(std::uint32_t id);
// The standard name of a debug type ("CODEVIEW"), or empty.
const char* DebugTypeName(std::uint32_t type);
// The names of the CLR header's flags that are set ("ILONLY", ...).
std::vector<std::string> ClrFlagNames(std::uint32_t flags);

}  // namespace kx
