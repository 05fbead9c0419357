#!/usr/bin/python3
"""Runs a command and prints the peak resident memory of that process alone, in kB.

    bandrender_peak_memory.py COMMAND [ARGUMENT...]

The kernel's VmHWM of the process, read from /proc every half millisecond until it ends: unlike
/usr/bin/time (getrusage of the children), it leaves out the programs the command starts, so
bandrender's own memory is told apart from the renderer's. The command's output is discarded;
its exit status must be 0.
"""
import os
import subprocess
import sys
import time

POLL_SECONDS = 0.0005


def high_water_mark(pid):
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None  # gone, or a zombie without memory


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = 0
    while True:
        # Not reaped yet, so that the pid cannot be given to another process meanwhile.
        ended = os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
        if ended is not None:
            break
        peak = max(peak, high_water_mark(child.pid) or 0)
        time.sleep(POLL_SECONDS)
    if child.wait() != 0:
        sys.exit(f"{sys.argv[1]} ended with status {child.returncode}")
    print(peak)


main()
