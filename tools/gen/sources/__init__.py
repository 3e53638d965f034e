"""The sources of the extension and header data, one module each. Every
module has one load() that reads its source and returns what the merge
takes (extension records, and for some sources the lookups other sources
need); the driver, gen_databases.py, calls them in a fixed order."""
