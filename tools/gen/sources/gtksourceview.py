"""GtkSourceView's language definitions (*.lang)."""

import ext_sources
import gen_extensions as gx
from sources.pygments_lexers import highlighted_types


def load(folder):
    return [gx.Record(ext, gx.lexer_name(name, section), "gtksourceview", hints=highlighted_types(mimes),
                      classif=gx.SECTION_CLASS.get(section))
            for name, section, exts, mimes in ext_sources.gtksourceview_languages(folder) for ext in exts]
