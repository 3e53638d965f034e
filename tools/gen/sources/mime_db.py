"""mime-db (npm): {type: {"source": ..., "extensions": [...]}}."""

import json

import gen_extensions as gx


def load(path, icon_of):
    """The database as read and one record per extension of a type."""
    with open(path, encoding="utf-8") as f:
        db = json.load(f)
    records = [gx.Record(ext, None, "mime-db", [t], classif=gx.classify_mime(t, icon_of))
               for t, v in sorted(db.items()) for ext in v.get("extensions", [])]
    return db, records
