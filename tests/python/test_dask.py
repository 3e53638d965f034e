"""examples/dask_scan.py on a local cluster of two worker processes gives
kestrix-cli's records, in the order of the list."""
import json
import os
import pathlib
import subprocess
import sys

CLI = os.environ["KX_CLI"]
FIXTURES = pathlib.Path(os.environ["KX_FIXTURES"])
SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "examples" / "dask_scan.py"
TIMES = ("created", "modified", "accessed")


def without_times(record):
    if "content" in record:
        record = dict(record, content={k: v for k, v in record["content"].items() if k not in TIMES})
    return record


def test_two_workers_give_the_cli_records_in_list_order(tmp_path):
    paths = sorted(str(p) for p in FIXTURES.iterdir() if p.is_file())
    # Not sorted: the output must follow the list, not the order the
    # workers finish in; one path that is missing.
    at = len(paths[1::2])  # where the missing file stands in the list
    paths = paths[1::2] + [str(tmp_path / "missing.bin")] + paths[0::2]
    listing = tmp_path / "list.txt"
    listing.write_text("".join(p + "\n" for p in paths))
    out = tmp_path / "records.jsonl"
    run = subprocess.run([sys.executable, str(SCRIPT), str(listing), "--scheduler", "local", "--workers", "2",
                          "--batch", "16", "-o", str(out)], capture_output=True, text=True, timeout=300)
    assert run.returncode == 1, run.stderr  # the missing file
    assert f"{len(paths)} files" in run.stderr
    got = [json.loads(l) for l in out.read_text().splitlines()]

    cli = subprocess.run([CLI, "--json", "--analyze", "-j", "2", "--files-from", str(listing)],
                         capture_output=True, check=False)
    assert cli.returncode == 1
    want = [json.loads(l) for l in cli.stdout.splitlines()]
    assert len(got) == len(want) == len(paths)
    assert [r["path"] for r in got] == paths
    for g, w in zip(got, want):
        assert without_times(g) == without_times(w), g["path"]
    missing = got[at]
    assert set(missing) == {"schema_version", "path", "error"}
