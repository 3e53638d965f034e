"""The Python module gives the records kestrix-cli writes, raises the CLI's
error texts, and gives the same answers from many threads at once."""
import concurrent.futures
import json
import os
import pathlib
import subprocess

import pytest

import kestrix

CLI = os.environ["KX_CLI"]
FIXTURES = pathlib.Path(os.environ["KX_FIXTURES"])


def cli_records(args, paths):
    out = subprocess.run([CLI, "--json", "-j", "2", *args, *map(str, paths)],
                         capture_output=True, check=False)
    assert out.returncode in (0, 1), out.stderr
    return [json.loads(line) for line in out.stdout.splitlines()]


@pytest.fixture(scope="module")
def fixtures():
    paths = sorted(p for p in FIXTURES.iterdir() if p.is_file())
    assert len(paths) > 100
    # Read each once first: a first read may move the access time, which
    # the records show, and both sides must see the same one.
    for p in paths:
        p.read_bytes()
    return paths


# Module arguments and the command line's options that ask for the same.
MODES = [
    ({"analyze": True}, ["--analyze"]),
    ({"analyze": False}, []),
    ({"analyze": True, "hardcore": True}, ["--analyze", "--hardcore"]),
]


@pytest.mark.parametrize("kwargs,args", MODES, ids=["analyze", "plain", "hardcore"])
def test_records_equal_the_cli_lines(fixtures, kwargs, args):
    expected = cli_records(args, fixtures)
    assert len(expected) == len(fixtures)
    for path, want in zip(fixtures, expected):
        got = kestrix.analyze(str(path), **kwargs)
        assert list(got) == list(want), path  # the same keys in the same order
        assert got == want, path


def test_defaults_and_path_types(fixtures):
    png = FIXTURES / "png-1.png"
    want = cli_records(["--analyze"], [png])[0]
    assert want["analysis"]["best"] is not None
    assert kestrix.analyze(png) == want            # os.PathLike, analysis by default
    assert kestrix.analyze(os.fsencode(png)) == want  # bytes
    assert kestrix.analyze(str(png), hardcore=False)["pe"] is None


def test_name_that_is_not_utf8(tmp_path):
    path = os.path.join(os.fsencode(tmp_path), b"caf\xe9.txt")
    with open(path, "wb") as f:
        f.write(b"plain text\n")
    want = cli_records([], [os.fsdecode(path)])[0]
    assert want["path"].endswith("caf\u00e9.txt")  # the byte read as Windows-1252
    assert kestrix.analyze(path, analyze=False) == want
    assert kestrix.analyze(os.fsdecode(path), analyze=False) == want


def test_bytes_give_the_files_record_without_its_times(fixtures):
    for name in ["png-1.png", "pe-library-1.dll", "pe-executable-1.exe", "zip-1.zip"]:
        path = FIXTURES / name
        on_disk = kestrix.analyze(path, hardcore=True)
        data = path.read_bytes()
        for buf in (data, bytearray(data), memoryview(data)):
            got = kestrix.analyze_bytes(buf, name, hardcore=True)
            assert got["path"] == name
            assert got["content"]["created"] is got["content"]["modified"] is got["content"]["accessed"] is None
            assert not any(got["content"]["attributes"].values())
            for key in ["size", "extension", "extension_info", "analysis", "pe"]:
                assert got[key] == on_disk[key], (name, key)
            assert got["content"]["first_bytes_hex"] == on_disk["content"]["first_bytes_hex"]


def test_bytes_without_a_name():
    rec = kestrix.analyze_bytes(b"MZ")
    assert rec["path"] == ""
    assert rec["extension"] == ""
    assert rec["extension_info"]["status"] == "no_extension"
    assert rec["size"] == 2
    assert rec["pe"] is None
    assert kestrix.analyze_bytes(b"")["size"] == 0


def test_errors_carry_the_cli_text(tmp_path):
    missing = tmp_path / "missing.bin"
    cases = [missing, tmp_path]  # no such file; a folder
    if os.path.exists("/dev/null"):
        cases.append(pathlib.Path("/dev/null"))  # not a regular file
    for path in cases:
        want = cli_records([], [path])[0]
        assert set(want) == {"schema_version", "path", "error"}
        with pytest.raises(OSError) as caught:
            kestrix.analyze(path)
        assert str(caught.value) == want["error"]
    with pytest.raises(OSError, match="^Is a folder"):
        kestrix.analyze(tmp_path)


def test_bad_arguments():
    with pytest.raises(ValueError, match="null byte"):
        kestrix.analyze("a\0b")
    with pytest.raises(ValueError, match="null byte"):
        kestrix.analyze_bytes(b"x", "a\0b.txt")
    with pytest.raises(TypeError):
        kestrix.analyze(42)
    with pytest.raises(TypeError):
        kestrix.analyze_bytes("text, not bytes")
    import array
    with pytest.raises(ValueError):
        kestrix.analyze_bytes(array.array("i", [1, 2, 3]))


def test_many_threads_give_the_same_records(fixtures):
    single = [kestrix.analyze(p, hardcore=True) for p in fixtures]
    data = {p: p.read_bytes() for p in fixtures}
    singles_bytes = [kestrix.analyze_bytes(data[p], p.name) for p in fixtures]
    work = list(range(len(fixtures))) * 4
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        on_disk = list(pool.map(lambda i: kestrix.analyze(fixtures[i], hardcore=True), work))
        in_memory = list(pool.map(lambda i: kestrix.analyze_bytes(data[fixtures[i]], fixtures[i].name), work))
    for i, got in zip(work, on_disk):
        assert got == single[i], fixtures[i]
    for i, got in zip(work, in_memory):
        assert got == singles_bytes[i], fixtures[i]


def test_version_is_the_cli_version():
    out = subprocess.run([CLI, "--version"], capture_output=True, text=True, check=True).stdout
    assert out.strip() == "kestrix-cli " + kestrix.__version__
