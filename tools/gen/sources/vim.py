"""Vim's filetype.vim: extensions and the file type Vim gives them."""

import ext_sources
import gen_extensions as gx


def load(filetypes_path, languages, report):
    """Vim names a file type by a short word ("ada", "cpp"); it is taken
    where Pygments or linguist (languages: linguist's table) give that word
    a language name."""
    names = {lang.lower(): (lang, info.get("type")) for lang, info in languages.items()}
    from pygments.lexers._mapping import LEXERS
    for _module, name, aliases, _patterns, _mimes in LEXERS.values():
        for al in aliases:
            names.setdefault(al.lower(), (name, "programming"))
    records = []
    for ext, ft in ext_sources.vim_filetypes(filetypes_path):
        lang = names.get(ft.lower())
        if lang is None:
            report.refuse("extensions: vim", "file type without a language name")
            continue
        records.append(gx.Record(ext, gx.linguist_name(*lang), "vim", classif=gx.LINGUIST_CLASS.get(lang[1])))
    return records
