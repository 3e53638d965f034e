#!/usr/bin/env python3
"""Analyses many files on a Dask cluster with the kestrix module and writes
their records as JSON Lines, in the order of the list.

    dask_scan.py FOLDER|LIST --scheduler ADDRESS|local [-o records.jsonl]

FOLDER is walked with its subfolders (names in sorted order); LIST is a text
file with one path per line ("-": standard input). Each worker process
imports kestrix once and so loads the databases once; the paths go out in
batches, at most a few batches per worker ahead of the output, so a list of
millions of paths needs little memory on the client. Every worker must see
the files under the same paths (a shared or mounted file system).

A file that cannot be read gets the record kestrix-cli writes for it,
{"schema_version": ..., "path": ..., "error": ...}; the exit status is then 1.
"""
import argparse
import json
import os
import sys
import time


def analyze_batch(paths, analyze, hardcore):
    """Runs on a worker: the JSON lines of `paths`, and how many failed."""
    import kestrix  # imported once per worker process, with the databases

    lines = []
    failed = 0
    for path in paths:
        try:
            record = kestrix.analyze(path, analyze=analyze, hardcore=hardcore)
        except (OSError, ValueError) as e:
            # As kestrix-cli writes it; a name that is not UTF-8 keeps its
            # other characters.
            shown = os.fsencode(path).decode("utf-8", errors="replace")
            record = {"schema_version": kestrix.SCHEMA_VERSION, "path": shown, "error": str(e)}
            failed += 1
        lines.append(json.dumps(record, ensure_ascii=False, separators=(",", ":")))
    return lines, failed


def read_paths(source):
    if source != "-" and os.path.isdir(source):
        for folder, dirs, files in os.walk(source):
            dirs.sort()
            for name in sorted(files):
                yield os.path.join(folder, name)
        return
    stream = sys.stdin if source == "-" else open(source, encoding="utf-8", errors="surrogateescape")
    with stream:
        for line in stream:
            line = line.rstrip("\n").rstrip("\r")
            if line:
                yield line


def batches(paths, size):
    batch = []
    for p in paths:
        batch.append(p)
        if len(batch) == size:
            yield batch
            batch = []
    if batch:
        yield batch


def scan(client, paths, out, batch_size=64, analyze=True, hardcore=False, ahead_per_worker=4):
    """Writes the records of `paths` to `out` in order; returns (files, failed)."""
    from distributed import as_completed

    workers = max(1, len(client.scheduler_info()["workers"]))
    source = enumerate(batches(paths, batch_size))
    index_of = {}
    done = {}
    next_out = 0
    files = failed = 0
    running = as_completed()

    def submit_next():
        for i, batch in source:
            f = client.submit(analyze_batch, batch, analyze, hardcore, pure=False)
            index_of[f] = i
            running.add(f)
            return True
        return False

    for _ in range(ahead_per_worker * workers):
        if not submit_next():
            break
    for f in running:
        done[index_of.pop(f)] = f.result()
        f.release()
        while next_out in done:
            lines, bad = done.pop(next_out)
            for line in lines:
                out.write(line + "\n")
            files += len(lines)
            failed += bad
            next_out += 1
        submit_next()
    return files, failed


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("source", metavar="FOLDER|LIST")
    parser.add_argument("--scheduler", required=True, metavar="ADDRESS|local",
                        help='a scheduler address (tcp://host:8786) or "local" for a cluster on this machine')
    parser.add_argument("-o", "--output", default="-", help="the JSON Lines file (default: standard output)")
    parser.add_argument("--workers", type=int, default=os.cpu_count() or 1,
                        help="worker processes of a local cluster (default: the number of cores)")
    parser.add_argument("--batch", type=int, default=64, help="paths per task (default: 64)")
    parser.add_argument("--no-analyze", action="store_true", help="leave out the header and content analysis")
    parser.add_argument("--hardcore", action="store_true", help="search every PE signature near the entry point")
    args = parser.parse_args(argv)
    if args.batch < 1 or args.workers < 1:
        parser.error("--batch and --workers need a number of 1 or more")

    from distributed import Client, LocalCluster

    if args.scheduler == "local":
        cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                               dashboard_address=None)
        client = Client(cluster)
    else:
        cluster = None
        client = Client(args.scheduler)
    out = sys.stdout if args.output == "-" else open(args.output, "w", encoding="utf-8")
    start = time.monotonic()
    try:
        files, failed = scan(client, read_paths(args.source), out, args.batch, not args.no_analyze, args.hardcore)
    finally:
        if out is not sys.stdout:
            out.close()
        client.close()
        if cluster is not None:
            cluster.close()
    seconds = time.monotonic() - start
    print(f"{files} files in {seconds:.1f} s ({files / seconds if seconds else 0:.0f} files/s), {failed} not readable",
          file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
