"""The archive's AppStream data: the programs whose desktop entries open
each media type."""

import ext_sources


def load(path):
    """{type: [(name, desktop entry ID, package)]}"""
    return ext_sources.desktop_programs(path)
