"""The shell completions offer exactly the options that kestrix-cli --help
lists, ask for a file name where an option takes a path, and none where it
takes a number or a word."""
import os
import re
import shutil
import subprocess

import pytest

CLI = os.environ["KX_CLI"]
DIR = os.environ["KX_COMPLETIONS"]

# Options that have been there from the start: a parse that finds nothing on
# both sides would otherwise pass.
KNOWN = {"--json", "--analyze", "--hardcore", "-r", "--recursive", "--ext", "-j", "--jobs",
         "--files-from", "-0", "--null", "-h", "--help", "-V", "--version"}


@pytest.fixture(scope="module")
def help_options():
    text = subprocess.run([CLI, "--help"], capture_output=True, text=True, check=True).stdout
    names = set()
    for line in text.splitlines():
        m = re.match(r"^  (-[^\s,]+(?:, -[^\s,]+)*)", line)
        if m:
            names.update(m.group(1).split(", "))
    assert KNOWN <= names
    return names


def bash_complete(*words):
    script = (f"source {DIR}/kestrix-cli\n"
              f"COMP_WORDS=({' '.join(repr(w) if w else chr(39) * 2 for w in words)}); COMP_CWORD={len(words) - 1}\n"
              "_kestrix_cli; printf '%s\\n' \"${COMPREPLY[@]}\"; complete -p kestrix-cli")
    out = subprocess.run(["bash", "--norc", "-c", script], capture_output=True, text=True, check=True).stdout
    lines = out.splitlines()
    return set(l for l in lines[:-1] if l), lines[-1]


def test_bash(help_options):
    got, complete_line = bash_complete("kestrix-cli", "-")
    assert got == help_options
    got, _ = bash_complete("kestrix-cli", "--j")
    assert got == {"--json", "--jobs"}
    # After an option that takes a value nothing is offered; bash's own
    # file names (-o default) fill in paths for --files-from and FILE.
    for opt in ["-j", "--ext", "--files-from"]:
        assert bash_complete("kestrix-cli", opt, "")[0] == set()
    assert bash_complete("kestrix-cli", "--json", "")[0] == set()
    assert "-o default" in complete_line and "-F _kestrix_cli" in complete_line


@pytest.mark.skipif(not shutil.which("fish"), reason="fish is not installed")
def test_fish(help_options, tmp_path):
    (tmp_path / "list.txt").write_text("x\n")

    def complete(line):
        out = subprocess.run(["fish", "--no-config", "-c", f"source {DIR}/kestrix-cli.fish; complete -C '{line}'"],
                             capture_output=True, text=True, check=True, cwd=tmp_path).stdout
        return set(l.split("\t")[0] for l in out.splitlines())

    assert complete("kestrix-cli --") == {n for n in help_options if n.startswith("--")}
    assert {n for n in help_options if not n.startswith("--")} <= complete("kestrix-cli -")
    assert complete("kestrix-cli --files-from ") == {"list.txt"}
    assert complete("kestrix-cli -j ") == set()
    assert "list.txt" in complete("kestrix-cli --json ")


def test_zsh(help_options):
    text = open(os.path.join(DIR, "_kestrix-cli"), encoding="utf-8").read()
    assert text.startswith("#compdef kestrix-cli\n")
    arg_lines = re.findall(r"^  '(-[^\[=+]+)([=+]?)\[", text, re.M)
    assert {name for name, _ in arg_lines} == help_options
    takes_value = {name for name, mark in arg_lines if mark}
    assert {"-j", "--jobs", "--ext", "--files-from"} <= takes_value
    assert not takes_value & {"--json", "-r", "-0", "--help"}
    assert re.search(r"^  '--files-from=\[[^]]*\]:LIST:_files' \\$", text, re.M)
    if shutil.which("zsh"):
        subprocess.run(["zsh", "-n", os.path.join(DIR, "_kestrix-cli")], check=True)
