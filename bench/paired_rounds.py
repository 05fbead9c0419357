#!/usr/bin/python3
"""Times commands side by side in interleaved rounds and prints the figures as JSON.

paired_rounds.py ROUNDS SPEC.json

SPEC holds {"commands": [{"name": ..., "argv": [...], "remove": [paths...]}, ...]}. In each
round every command runs twice: once untimed, then once timed, each after its `remove` paths
are deleted (so that each timed run writes a new file). On these machines freed memory goes
back to the host, so a first run after a pause can take twice as long; the untimed run takes
that cost. Commands are started directly (posix_spawn, no shell), and the order of the
commands turns by one every round. For each command: the wall times and their median.
"""
import json
import os
import statistics
import sys
import time


def run_once(argv, remove):
    for path in remove:
        try:
            os.unlink(path)
        except FileNotFoundError:
            pass
    with open(os.devnull, "wb") as null:
        start = time.perf_counter_ns()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
        _, status = os.waitpid(pid, 0)
        elapsed = (time.perf_counter_ns() - start) / 1e9
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{argv[0]} ended with status {code}")
    return elapsed


def main():
    rounds = int(sys.argv[1])
    commands = json.load(open(sys.argv[2]))["commands"]
    times = {c["name"]: [] for c in commands}
    for round_number in range(rounds):
        shift = round_number % len(commands)
        for command in commands[shift:] + commands[:shift]:
            run_once(command["argv"], command.get("remove", []))
            times[command["name"]].append(run_once(command["argv"], command.get("remove", [])))
    json.dump({name: {"times": times[name], "median": statistics.median(times[name])}
               for name in times}, sys.stdout)


if __name__ == "__main__":
    main()
