#!/usr/bin/env python3
"""Writes the shell completions of kestrix-cli (bash, zsh, fish) from its
--help text, the one list of its options, so they cannot drift apart.

    cli/completions.py OUTDIR [PROGRAM]

reads the help text from PROGRAM --help, or from standard input.

An option line of the help starts with two blanks and a dash:
"  -j, --jobs N      text", "  --files-from LIST text", "  --json            text".
Names come first (", " between them), then an upper-case value name when the
option takes one, then the description; lines that follow, indented further,
continue the description.
"""
import os
import re
import subprocess
import sys

# Value names whose value is a path: completed with file names.
PATH_VALUES = {"LIST", "FILE", "DIR", "PATH"}

OPTION_LINE = re.compile(r"^  (-[^\s,]+(?:, -[^\s,]+)*)(?: ([A-Z][A-Z0-9_]*))?(?: +(.*))?$")


def short_text(first_line):
    """The first line of a description, without an aside that goes on to
    the next line and without the comma or semicolon before the rest."""
    text = first_line.strip()
    cut = text.rfind(" (")
    if cut >= 0 and ")" not in text[cut:]:
        text = text[:cut]
    return text.rstrip(",;")


def parse(help_text):
    """[(names, value name or None, first line of the description)]"""
    options = []
    for line in help_text.splitlines():
        m = OPTION_LINE.match(line)
        if m:
            names = m.group(1).split(", ")
            options.append((names, m.group(2), short_text(m.group(3) or "")))
    if not options:
        sys.exit("completions.py: no options found in the help text")
    return options


def bash(options):
    words = " ".join(n for names, _, _ in options for n in names)
    path_opts = "|".join(n for names, v, _ in options if v in PATH_VALUES for n in names)
    other_opts = "|".join(n for names, v, _ in options if v and v not in PATH_VALUES for n in names)
    lines = [
        "# bash completion for kestrix-cli (made from kestrix-cli --help)",
        "_kestrix_cli() {",
        "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}",
        "  COMPREPLY=()",
        "  case $prev in",
    ]
    if path_opts:
        lines.append(f"    {path_opts}) return ;;  # a path: the shell's file names")
    if other_opts:
        lines.append(f"    {other_opts}) compopt +o default 2>/dev/null; return ;;  # a value to type")
    lines += [
        "  esac",
        "  if [[ $cur == -* ]]; then",
        f"    COMPREPLY=($(compgen -W '{words}' -- \"$cur\"))",
        "  fi",
        "}",
        "complete -o bashdefault -o default -F _kestrix_cli kestrix-cli",
        "",
    ]
    return "\n".join(lines)


def zsh_escape(text):
    return re.sub(r"([\[\]:'\\])", lambda m: "'\\''" if m.group(1) == "'" else "\\" + m.group(1), text)


def zsh(options):
    arg_lines = []
    for names, value, desc in options:
        d = zsh_escape(desc)
        for n in names:
            if value is None:
                arg_line = f"{n}[{d}]"
            else:
                action = "_files" if value in PATH_VALUES else " "
                suffix = "=" if n.startswith("--") else "+"
                arg_line = f"{n}{suffix}[{d}]:{value}:{action}"
            arg_lines.append(f"  '{arg_line}'")
    arg_lines.append("  '*:file:_files'")
    return "#compdef kestrix-cli\n# zsh completion for kestrix-cli (made from kestrix-cli --help)\n" \
           "_arguments -s -S \\\n" + " \\\n".join(arg_lines) + "\n"


def fish(options):
    lines = ["# fish completion for kestrix-cli (made from kestrix-cli --help)"]
    for names, value, desc in options:
        parts = ["complete -c kestrix-cli"]
        for n in names:
            if n.startswith("--"):
                parts.append(f"-l {n[2:]}")
            else:
                parts.append(f"-s {n[1:]}")
        if value in PATH_VALUES:
            parts.append("-r -F")
        elif value:
            parts.append("-x")
        d = desc.replace("\\", "\\\\").replace("'", "\\'")
        parts.append(f"-d '{d}'")
        lines.append(" ".join(parts))
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    if len(sys.argv) == 3:
        help_text = subprocess.run([sys.argv[2], "--help"], capture_output=True, text=True, check=True).stdout
    else:
        help_text = sys.stdin.read()
    options = parse(help_text)
    os.makedirs(out, exist_ok=True)
    for name, text in (("kestrix-cli", bash(options)), ("_kestrix-cli", zsh(options)),
                       ("kestrix-cli.fish", fish(options))):
        with open(os.path.join(out, name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
