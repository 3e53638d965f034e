"""linguist-languages (npm), exported as JSON: {name: {type, extensions,
filenames, ...}}."""

import json

import gen_extensions as gx


def load(path):
    """The languages as read, and one record per extension of a language."""
    with open(path, encoding="utf-8") as f:
        languages = json.load(f)
    records = []
    for lang, info in sorted(languages.items()):
        # A file named ".bashrc" has the extension "bashrc": such names
        # count as extensions too.
        dotfiles = [f for f in info.get("filenames") or [] if f.startswith(".") and f.count(".") == 1]
        for ext in (info.get("extensions") or []) + dotfiles:
            records.append(gx.Record(ext, gx.linguist_name(lang, info.get("type")), "linguist-languages",
                                     classif=gx.LINGUIST_CLASS.get(info.get("type"))))
    return languages, records
