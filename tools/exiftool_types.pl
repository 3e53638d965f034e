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
    my $mime = $Image::ExifTool::mimeType{$ext} // $Image::ExifTool::mimeType{$type} // '';
    print join("\t", $ext, $type, $desc, $mime), "\n";
}
