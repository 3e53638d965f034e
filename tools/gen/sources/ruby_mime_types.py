"""ruby-mime-types-data: media types with extensions, friendly names and
registered and obsolete flags."""

import json

import gen_extensions as gx


def load(path, icon_of):
    """The source's rows (a list of type records) and one extension record
    per extension of a type."""
    with open(path, encoding="utf-8") as f:
        rows = json.load(f)
    records = []
    for r in rows:
        t = r["content-type"]
        name = (r.get("friendly") or {}).get("en")
        notes = None
        if r.get("obsolete"):
            notes = "The media type %s is marked obsolete." % t
            if r.get("use-instead"):
                notes += " Use %s instead." % r["use-instead"]
        for ext in r.get("extensions", []):
            records.append(gx.Record(ext, name, "ruby-mime-types-data", [t],
                                     classif=gx.classify_mime(t.lower(), icon_of), notes=notes))
    return rows, records
