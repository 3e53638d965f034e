"""The magic files of file and binwalk and puremagic's signature table, as
extension records: the statements that name extensions. (Their header
signatures are collected by gen_headersigs.collect, which hands these
candidates over.)"""

import json

import gen_extensions as gx
import shared_mime


def load(candidates, puremagic_path, icon_of, report):
    """One record per extension of a candidate that names extensions, then
    puremagic's extension-only rows."""
    # puremagic lists some signatures twice: at their true offset and again
    # at offset 0 (it checks them in several parts). Bytes that some entry
    # places deeper in the file are not taken as the start of a file; nor
    # are offset-0 bytes for Palm databases, which begin with their name
    # (type and creator sit at offset 60).
    with open(puremagic_path, encoding="utf-8") as f:
        puremagic = json.load(f)
    deep = {h.lower() for h, off, *_ in puremagic["headers"] if off > 0}

    def pm_idchrs(c):
        head = bytes(b for b in c["sig"] if b is not None).hex()
        palm = {e.lower().lstrip(".") for e in c["exts"]} & {"pdb", "prc"} and len(head) < 24
        if c["sig"][:1] != [None] and (head in deep or palm):
            report.note("puremagic offset-0 bytes not shown (they belong deeper in the file)")
            return None
        return gx.idchrs(c["sig"])
    records = []
    for c in candidates:
        if (c["source"] == "puremagic" or c.get("statement")) and c.get("exts"):
            mime = c.get("mime")
            if mime in shared_mime.GENERIC_TYPES:
                mime = None
            cls = gx.magic_class(c.get("magic_file")) or gx.classify_mime(mime, icon_of)
            # A message such as "data" names no format.
            name = c["name"] if gx.tokens(c["name"]) else None
            for ext in c["exts"]:
                records.append(gx.Record(ext, name, c["source"], [mime] if mime else [], classif=cls,
                                         idchrs=pm_idchrs(c) if c["source"] == "puremagic" else gx.idchrs(c["sig"]),
                                         url=c.get("url")))
    for _, _, ext, mime, name in puremagic["extension_only"]:
        records.append(gx.Record(ext, name, "puremagic", [mime] if mime else []))
    return records
