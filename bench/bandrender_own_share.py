#!/usr/bin/python3
"""Runs bandrender and tells its own share apart from the renderer's that it starts.

    bandrender_own_share.py RUNS COMMAND [ARGUMENT...]

Runs the command RUNS times and prints, as the median over the runs, four numbers: bandrender's
peak resident memory in kB (the kernel's VmHWM of that process alone; /usr/bin/time would give
the renderer's, the largest of the children), its own CPU seconds (user + system, children left
out), its wall seconds, and the wall seconds of the renderer inside it. The process is read from
/proc every half millisecond until it ends, and kept unreaped meanwhile so that its id cannot be
given to another process. Output is discarded; every run must end with status 0.
"""
import os
import statistics
import subprocess
import sys
import time

POLL_SECONDS = 0.0005
TICKS = os.sysconf("SC_CLK_TCK")


def high_water_mark(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0  # a zombie has no memory left to tell of


def has_child(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as children:
            return children.read().strip() != ""
    except OSError:
        return False


def own_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime: the process alone


def run_once(command):
    begun = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak, renderer_start, renderer_end = 0, None, None
    while os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None:
        now = time.monotonic()
        peak = max(peak, high_water_mark(child.pid))
        if has_child(child.pid):
            renderer_start = renderer_start or now
            renderer_end = None
        elif renderer_start is not None and renderer_end is None:
            renderer_end = now
        time.sleep(POLL_SECONDS)
    ended = time.monotonic()
    cpu = own_cpu_seconds(child.pid)
    if child.wait() != 0:
        sys.exit(f"{command[0]} ended with status {child.returncode}")
    renderer = (renderer_end or ended) - (renderer_start or ended)
    return peak, cpu, ended - begun, renderer


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    runs = [run_once(sys.argv[2:]) for _ in range(int(sys.argv[1]))]
    print(" ".join(str(statistics.median_low(values)) for values in zip(*runs)))


main()
