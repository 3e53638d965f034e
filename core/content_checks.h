// Structural checks that a header entry can ask for beside its content
// strings: facts that no fixed bytes and no searched string can state, such
// as what kind of image a PE reader sees, the document type inside an EBML
// header, a tar header's checksum, or what a compressed stream holds.
//
// In the database a check is a content string written in braces, "{NAME}" or
// "{NAME:ARGUMENT}" (lower or upper case). It is not searched for: the entry
// needs the check to hold, just as it needs its other strings to occur. A
// name this build does not know never holds, so an older reader that
// searches the text literally simply does not match such an entry.
//
// The checks, each on the file's own bytes within the view:
//   {pe:exe} {pe:dll} {pe:driver} {pe:efi}  what the PE reader says the image
//                             is (EFI by its subsystem; a driver: the native
//                             subsystem; else a DLL or an executable by the
//                             file header's flags); exactly one holds for a PE
//   {pe:dotnet}               the image has a runtime (CLI) header
//   {ebml-doctype:NAME}       the EBML header's DocType is NAME ("webm")
//   {tar:old}                 a tar header with a right checksum at 0 and no
//                             "ustar" mark (archives of the old format)
//   {stream:tar} {stream:postscript} {stream:pdf}
//                             the file is a compressed stream whose content
//                             begins with a tar header, "%!" or "%PDF-"
//   {openpgp:public-key} {openpgp:secret-key}
//                             the file begins with an OpenPGP key packet of a
//                             known version and algorithm, followed by the
//                             end of the file or another packet of a key
//   {pdf:late-header}         "%PDF-" begins at offset 1 to 1023
//   {tiff:dng}                a TIFF whose first IFD has the DNGVersion tag
//   {coff:object}             a COFF object file of x86, x86-64, ARM or ARM64
//                             with its sections and symbols within the file
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_view.h"
#include "core/stream_peek.h"

namespace kx {

// True for a content string in the check notation (braces around a name).
bool IsCheckString(std::string_view contentString);

// The tar header test: 512 bytes whose checksum field holds the sum of the
// header's bytes (the field itself counted as blanks), with a name.
bool IsTarHeader(ByteView block);

// The checks of one file, evaluated when first asked and remembered. The
// file's bytes (and the peeker, when given) must outlive it.
class ContentChecks {
public:
    explicit ContentChecks(ByteView file, const StreamPeeker* streams = nullptr)
        : file_(file), streams_(streams) {}
    // Whether the check that `contentString` names holds (case does not
    // matter); false for unknown names and for anything not a check.
    bool holds(std::string_view contentString) const;

private:
    const std::string* streamStart() const;  // null when there is none

    ByteView file_;
    const StreamPeeker* streams_;
    mutable bool peeked_ = false;
    mutable std::optional<std::string> stream_;
    mutable int peKind_ = -1;  // -1: not yet read
    mutable bool peDotNet_ = false;
};

}  // namespace kx
