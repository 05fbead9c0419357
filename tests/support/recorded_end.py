#!/usr/bin/env python3
"""recorded_end.py RECORD PROGRAM [ARGUMENT...]: runs PROGRAM in this terminal and writes how it
ended to RECORD ("signal N" or "status N"), its process id to RECORD.pid as it starts.

A test that types Ctrl-C into a tmux pane needs the signal that ended the program there, and
tmux (3.3) may leave its pane's own process unreaped, its end unknown, until some other child
of the server ends. The program is this process's child instead, in the terminal's foreground
process group as before; this process ignores the terminal's Ctrl-C and Ctrl-\\, which the
program receives at their default, as from a shell.
"""
import os
import signal
import sys


def write_atomically(path, text):
    with open(path + ".new", "w") as out:
        out.write(text)
    os.rename(path + ".new", path)


def main():
    record, command = sys.argv[1], sys.argv[2:]
    for name in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(name, signal.SIG_IGN)
    child = os.fork()
    if child == 0:
        # Python itself starts with SIGPIPE and SIGXFSZ ignored; the program starts without.
        for name in (signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE, signal.SIGXFSZ):
            signal.signal(name, signal.SIG_DFL)
        try:
            os.execvp(command[0], command)
        finally:
            os._exit(127)
    write_atomically(record + ".pid", f"{child}\n")
    _, status = os.waitpid(child, 0)
    if os.WIFSIGNALED(status):
        write_atomically(record, f"signal {os.WTERMSIG(status)}\n")
    else:
        write_atomically(record, f"status {os.WEXITSTATUS(status)}\n")


main()
