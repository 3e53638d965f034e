"""ExifTool's table of file types, as written by exiftool_types.pl: lines
"EXT<TAB>type<TAB>description<TAB>mime"."""

import gen_extensions as gx


def load(path, icon_of):
    records = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 4:
                ext, _ftype, desc, mime = parts
                records.append(gx.Record(ext, desc, "exiftool", [mime] if mime else [],
                                         classif=gx.classify_mime(mime, icon_of)))
    return records
