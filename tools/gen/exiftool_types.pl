#!/usr/bin/perl
# Writes ExifTool's table of recognised file types, one line per extension:
# extension, file type, description and MIME type, separated by tabs.
use strict;
use warnings;
use Image::ExifTool qw(GetFileType);
binmode(STDOUT, ':encoding(UTF-8)');
for my $ext (GetFileType(undef, 0)) {
    my $type = GetFileType($ext, 0);
    my $desc = GetFileType($ext, 1);
    next unless defined $type and defined $desc;
    # A file type's own media type; its module's type (QuickTime for AVIF
    # and M4A, ZIP for EPUB, AIFF for DjVu) only when the extension names
    # that same format (JPG under JPEG, TIF under TIFF).
    my $mime = $Image::ExifTool::mimeType{$ext};
    if (not defined $mime) {
        my $type_desc = GetFileType($type, 1);
        $mime = $Image::ExifTool::mimeType{$type}
            if defined $type_desc and $type_desc eq $desc;
    }
    $mime //= '';
    print join("\t", $ext, $type, $desc, $mime), "\n";
}
