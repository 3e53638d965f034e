"""The installed Pygments' lexers: language names with their file
patterns."""

import ext_sources
import gen_extensions as gx


def highlighted_types(mimes):
    """A highlighter lists the types whose text it can colour (the C lexer
    names XBM and XPM images, the JSON lexer JSON Lines and JSON text
    sequences): they help find the meaning the language belongs to, but are
    not the format's own types."""
    return [m for m in mimes if m != "text/plain" and not m.startswith("image/")]


def load():
    return [gx.Record(ext, gx.lexer_name(name), "pygments", hints=highlighted_types(mimes))
            for name, exts, mimes in ext_sources.pygments_lexers() for ext in exts]
