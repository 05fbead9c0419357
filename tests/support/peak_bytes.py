#!/usr/bin/env python3
"""Test and bench support: runs a command and reports the most bytes that a directory held at
one moment while it ran, polled every 10 ms. Counted are the files under the directory and the
files that the command's processes hold open there, those without a name included (deleted,
or made unnamed with O_TMPFILE), each file once.

    peak_bytes.py REPORT DIRECTORY COMMAND...

writes the peak to REPORT and ends with the command's exit status (128 + N for a signal)."""
import os
import subprocess
import sys
import time

POLL_SECONDS = 0.01


def process_tree(root):
    """The pid and every descendant of it, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    tree, waiting = [], [root]
    while waiting:
        pid = waiting.pop()
        tree.append(pid)
        waiting.extend(children.get(pid, []))
    return tree


def held_files(pids, directory):
    """(device, inode) -> size of the files the processes hold open under the directory."""
    held = {}
    for pid in pids:
        try:
            descriptors = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            continue
        for descriptor in descriptors:
            link = f"/proc/{pid}/fd/{descriptor}"
            try:
                target = os.readlink(link)
                if not target.startswith(directory + "/"):
                    continue
                status = os.stat(link)
            except OSError:
                continue
            if (status.st_mode & 0o170000) == 0o100000:
                held[(status.st_dev, status.st_ino)] = status.st_size
    return held


def named_files(directory):
    files = {}
    for place, _, names in os.walk(directory):
        for name in names:
            try:
                status = os.lstat(os.path.join(place, name))
            except OSError:
                continue
            if (status.st_mode & 0o170000) == 0o100000:
                files[(status.st_dev, status.st_ino)] = status.st_size
    return files


def main():
    report, directory, command = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3:]
    process = subprocess.Popen(command)
    peak = 0
    while True:
        ended = process.poll() is not None
        files = named_files(directory)
        if not ended:
            files.update(held_files(process_tree(process.pid), directory))
        peak = max(peak, sum(files.values()))
        if ended:
            break
        time.sleep(POLL_SECONDS)
    with open(report, "w") as out:
        out.write(f"{peak}\n")
    status = process.returncode
    sys.exit(128 - status if status < 0 else status)


if __name__ == "__main__":
    main()
