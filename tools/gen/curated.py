"""The curated tables, written by the team, and their precedence.

Each kind of table lives in its own folder under tools/gen/curated/ and is
read in the order listed here, never in the order a folder happens to list
its files. What the order means for each kind:

- extensions: earlier rows count as more common: an extension's curated
  meanings come first in its section in table order, and of two header
  signatures alike in strength, the one whose extension comes first here
  is tried first.
- owners: a meaning has one owner; a row naming a second one is refused,
  so the order only decides which of two rows is reported.
- joins: applied in order; a later row sees the meanings earlier rows
  joined or dropped.
- fixes: applied in order; of two rows setting one field of a meaning, the
  later one stands (media types to drop add up).
- not_extensions: a set of name parts; the order does not matter.

A table added to a folder but not to its list here stops the generator, so
that no table is read at a place nobody chose."""

import csv
import os

CURATED_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "curated")

# The main table comes first, then the topic tables.
EXTENSIONS = [
    "extensions.tsv",
    "extensions/developer_tools.tsv",
    "extensions/documents_and_models.tsv",
    "extensions/games_and_graphics.tsv",
    "extensions/languages_and_templates.tsv",
    "extensions/media_production.tsv",
    "extensions/rare_first_meanings.tsv",
    "extensions/archive_frequent_1.tsv",
    "extensions/desktop_names.tsv",
    "extensions/desktop_first_meanings.tsv",
    "extensions/placeholder_first_meanings.tsv",
    "extensions/stray_first_meanings.tsv",
    "extensions/archive_unknown_1.tsv",
    "extensions/archive_unknown_2.tsv",
    "extensions/archive_unknown_3.tsv",
    "extensions/archive_unknown_4.tsv",
    "extensions/platforms.tsv",
    "extensions/science_and_data.tsv",
    "extensions/distribution_frequent.tsv",
    "extensions/archive_frequent_2.tsv",
    "extensions/archive_frequent_3.tsv",
    "extensions/windows_and_disks.tsv",
]
# Extension, meaning (empty for the first), company and its web address.
OWNERS = [
    "owners/settled.tsv",
    "owners/media_type_registrants_1.tsv",
    "owners/media_type_registrants_2.tsv",
    "owners/distribution_frequent_2.tsv",
    "owners/archive_frequent_1.tsv",
    "owners/desktop_names.tsv",
    "owners/desktop_first_meanings.tsv",
    "owners/placeholder_first_meanings.tsv",
    "owners/stray_first_meanings.tsv",
    "owners/archive_unknown_1.tsv",
    "owners/archive_unknown_2.tsv",
    "owners/archive_unknown_3.tsv",
    "owners/archive_unknown_4.tsv",
    "owners/subject_tables.tsv",
    "owners/distribution_frequent.tsv",
    "owners/archive_frequent_2.tsv",
    "owners/archive_frequent_3.tsv",
]
# Extension, a meaning, and another meaning (name or media type) that is the
# same format.
JOINS = [
    "joins/format_names.tsv",
    "joins/media_types.tsv",
    "joins/names.tsv",
    "joins/media_type_names_1.tsv",
    "joins/media_type_names_2.tsv",
    "joins/wordings.tsv",
]
# Extension, meaning, field (name, bytes, link, drop-mime) and its value.
FIXES = [
    "fixes/everyday.tsv",
    "fixes/format_names.tsv",
    "fixes/identifying_bytes.tsv",
    "fixes/links.tsv",
    "fixes/media_type_names.tsv",
    "fixes/media_types.tsv",
    "fixes/media_type_names_2.tsv",
    "fixes/media_type_names_3.tsv",
    "fixes/real_files.tsv",
    "fixes/registrations.tsv",
    "fixes/settings_and_project_names.tsv",
]
# Name parts that the archive's contents index shows after a dot but that
# are not extensions.
NOT_EXTENSIONS = [
    "not_extensions/name_parts_1.tsv",
    "not_extensions/name_parts_2.tsv",
    "not_extensions/name_parts_3.tsv",
    "not_extensions/name_parts_4.tsv",
    "not_extensions/versions.tsv",
]
# Header signatures: the Unicode byte-order marks and other openings that no
# source states.
HEADERS = "headers.tsv"

LISTS = (EXTENSIONS, OWNERS, JOINS, FIXES, NOT_EXTENSIONS, [HEADERS])


def unlisted(folder=CURATED_DIR):
    """Tables in the folder that no list names, and listed tables that are
    not there."""
    found = set()
    for parent, _dirs, files in os.walk(folder):
        found |= {os.path.relpath(os.path.join(parent, f), folder) for f in files if f.endswith(".tsv")}
    listed = [name for names in LISTS for name in names]
    twice = {name for name in listed if listed.count(name) > 1}
    return sorted(found - set(listed)), sorted(set(listed) - found), sorted(twice)


def paths(names, folder=CURATED_DIR):
    """The tables of one kind, in their order; stops when the lists and the
    folder disagree."""
    extra, missing, twice = unlisted(folder)
    if extra or missing or twice:
        raise SystemExit("curated tables not in their precedence lists: %s; listed but missing: %s; "
                         "listed twice: %s" % (", ".join(extra) or "none", ", ".join(missing) or "none",
                                              ", ".join(twice) or "none"))
    return [os.path.join(folder, name) for name in names]


def read(paths):
    """The rows of the curated tables, in the order given (each table has
    its own header line; earlier rows count as more common)."""
    out = []
    for path in paths:
        with open(path, encoding="utf-8", newline="") as f:
            rows = [r for r in csv.reader(f, delimiter="\t") if r and not r[0].startswith("#")]
        header, rows = rows[0], rows[1:]
        for r in rows:
            if any(v.strip() for v in r[len(header):]):
                # A stray tab moves a value into a column nobody reads.
                raise SystemExit("%s: row with more columns than the header: %s" % (path, "\t".join(r)))
        out += [dict(zip(header, r + [""] * (len(header) - len(r)))) for r in rows]
    return out
