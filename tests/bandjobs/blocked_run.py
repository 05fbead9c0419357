"""Runs bandjobs with its standard output on a pipe of one page, filled beforehand so that
the run blocks in the screen write of the "Writing " line of the given batch file, while the
batch file before it is still open. The caller then does something to the blocked run (a
signal, a name planted) and, if it lives, lets the pipe drain.

Usage as a module: BlockedRun(bandjobs, directory, args, answers, blocked_at).
"""
import fcntl
import os
import signal
import subprocess
import time

F_SETPIPE_SZ = 1031
PAGE = 4096


def run_output(bandjobs, directory, args, answers):
    """The whole standard output of an unhindered run, in a scratch copy of nothing."""
    result = subprocess.run([bandjobs, *args], cwd=directory, input=answers,
                            stdout=subprocess.PIPE, env=_environment(), check=False)
    return result.stdout


def _environment():
    env = dict(os.environ)
    env.pop("GLUE", None)
    env.pop("SCENE", None)
    return env


def _blocked_in_write(pid):
    # /proc/<pid>/syscall starts with the number of the call the process waits in: 1 is write.
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    return bool(fields) and fields[0] == "1" and fields[1] == "0x1"


class BlockedRun:
    def __init__(self, bandjobs, directory, args, answers, prefix_length):
        """prefix_length: the bytes of standard output that fit before the run blocks."""
        self.read_end, write_end = os.pipe()
        fcntl.fcntl(write_end, F_SETPIPE_SZ, PAGE)
        # Room for the prefix and 5 bytes more: the next screen write (longer) must wait.
        filler = PAGE - prefix_length - 5
        assert filler >= 0, "the output before the block does not fit a page"
        os.write(write_end, b"f" * filler)
        self.filler = filler
        self.process = subprocess.Popen([bandjobs, *args], cwd=directory, stdin=subprocess.PIPE,
                                        stdout=write_end, env=_environment())
        os.close(write_end)
        self.process.stdin.write(answers)
        self.process.stdin.close()
        for _ in range(200):
            if _blocked_in_write(self.process.pid) or self.process.poll() is not None:
                break
            time.sleep(0.01)
        self.blocked = _blocked_in_write(self.process.pid)

    def signal(self, number):
        os.kill(self.process.pid, number)
        return self.finish()

    def finish(self):
        """Lets the pipe drain; the exit status (negative: the signal) and the run's whole
        standard output."""
        chunks = []
        while True:
            chunk = os.read(self.read_end, 65536)
            if not chunk:
                break
            chunks.append(chunk)
        os.close(self.read_end)
        status = self.process.wait(timeout=10)
        return status, b"".join(chunks)[self.filler:]
