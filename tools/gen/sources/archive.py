"""The Debian archive's contents index and Packages index: meanings derived
for frequent extensions that no source names, when one package ships the
files."""

import ext_contents
import ext_derived
import gen_extensions as gx

# Derived meanings are given to unknown extensions among this many of the
# archive's most frequent ones.
DERIVE_AMONG = 4000


def load(contents, packages_index, known, not_extensions, report):
    """known: the extensions that a source or a curated row already gives a
    meaning; not_extensions: reviewed name parts that are no extension."""
    counts = ext_contents.count(contents)
    records = []
    for ext, package, files, desc in ext_derived.derive(
            counts, known | not_extensions, ext_derived.short_descriptions(packages_index), DERIVE_AMONG):
        shipped = counts[ext][1][package]
        share = "all %d files" % files if shipped == files else "%d of the %d files" % (shipped, files)
        # Nothing more than the package is known: the name says whose data
        # the files are, the notes what that package is.
        records.append(gx.Record(ext, "%s data file" % package, "derived",
                                 notes="Derived from the Debian archive: %s with this extension ship in the "
                                       "package %s (%s)." % (share, package, desc)))
        report.note("meanings derived from the archive's file lists (one package ships the files)")
    return records
