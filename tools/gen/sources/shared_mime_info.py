"""freedesktop.org's shared-mime-info: the media types with their names,
globs, aliases, icons and magic tests."""

import gen_extensions as gx
import shared_mime


def opening(info):
    """The bytes every file of a shared-mime-info type starts with, as its
    magic tests state them: the first tests of its tree are alternatives,
    so only what they all share at offset 0 counts. A test that searches a
    range of offsets ("[Unit]" within the first 256 bytes), or one at
    another offset, leaves none."""
    openings = []
    for root in info["magic"]:
        r = shared_mime.match_bytes(root)
        if isinstance(r, str):
            return None
        start, end, data, _ = r
        if start != 0 or end != 0:
            return None
        openings.append(gx.idchrs(data))
    if not openings or None in openings:
        return None
    return gx.common_opening(openings)


def mime_notes(mime, types):
    info = types.get(mime)
    if not info:
        return None
    notes = []
    if info["acronym"] and info["expanded"]:
        notes.append("%s stands for %s." % (info["acronym"], info["expanded"]))
    for parent in info["parents"]:
        pc = types.get(parent, {}).get("comment")
        if pc and parent not in ("text/plain", "application/octet-stream"):
            notes.append("A kind of %s." % pc)
            break
    return " ".join(notes) or None


def load(path, report):
    """The types ({type: info}) and one record per glob."""
    types = shared_mime.read_types(path)
    icon_of = {t: info["icon"] for t, info in types.items()}
    records = []
    for t, info in sorted(types.items()):
        # A catch-all type has no signature of its own: the bytes a source
        # files under it belong to some more specific format.
        sig = None if t in shared_mime.GENERIC_TYPES else opening(info)
        if sig is None and info["magic"] and t not in shared_mime.GENERIC_TYPES:
            report.note("shared-mime-info types whose tests allow files to start differently (no bytes shown)")
        for g in info["globs"]:
            ext = shared_mime.glob_extension(g)
            if ext:
                records.append(gx.Record(ext, info["comment"], "shared-mime-info", [t],
                                         classif=gx.classify_mime(t, icon_of), idchrs=sig,
                                         notes=mime_notes(t, types)))
    return types, records
