#!/usr/bin/env python3
# Runs a command RUNS times (output discarded) and prints its best wall time
# and its best CPU time (user + system of the child) in seconds. CPU time is
# the steadier figure on a machine that others share. Exit code 1 only says
# that some file could not be analysed; any other non-zero code fails.
# Usage: best_time.py RUNS FOLDER COMMAND [ARG...]   (FOLDER: where it runs)
import resource, subprocess, sys, time

runs, folder, cmd = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
walls, cpus = [], []
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    rc = subprocess.run(cmd, cwd=folder, stdout=subprocess.DEVNULL).returncode
    walls.append(time.monotonic() - t0)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpus.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    if rc not in (0, 1):
        sys.exit(f"{cmd[0]} failed with exit code {rc}")
print(f"{min(walls):.3f} {min(cpus):.3f}")
