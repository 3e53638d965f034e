"""Other Debian packages' shared-mime-info files
(<package>/usr/share/mime/packages/*.xml)."""

import ext_sources
import gen_extensions as gx
import shared_mime


def load(folder, types, aliases, icon_of, report):
    """One record per glob of a type a package names. The packages' aliases
    and icons are added to aliases and icon_of where shared-mime-info has
    none (the records classified after them see them too)."""
    records = []
    for package, path in ext_sources.package_mime_files(folder):
        try:
            more = shared_mime.read_types(path)
        except Exception:  # a malformed file of one package
            report.refuse("extensions: mime-packages", "file cannot be read as XML")
            continue
        for t, info in sorted(more.items()):
            for al in info["aliases"]:
                aliases.setdefault(al, t)
            icon_of.setdefault(t, info["icon"])
            if not info["comment"] and t in types:
                # A file manager adding "*.dll" to the shared libraries
                # of freedesktop.org: a guess for its own use, not a
                # statement about the format.
                report.refuse("extensions: mime-packages", "globs added to a freedesktop.org type",
                              len(info["globs"]))
                continue
            for g in info["globs"]:
                ext = shared_mime.glob_extension(g)
                if ext:
                    records.append(gx.Record(ext, info["comment"] or None, "mime-packages", [t],
                                             classif=gx.classify_mime(t, icon_of)))
    return records
