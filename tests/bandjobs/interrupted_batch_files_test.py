"""Batch files under real faults: a run blocked in a screen write on a full pipe while a batch
file is being written, then ended by a signal (SIGKILL included), or finding a link or a FIFO
planted under the file's name before it takes it; a job copied with hard links (cp -al) and run
again in the copy. Every batch file on disk is at every moment the older file or one run's
whole new file, and nothing is left aside: also where the files are built under hidden names
(BANDJOBS_NAMED_ASIDE, the way of file systems without unnamed files), but for SIGKILL, which
no program can clean up after."""
import os
import signal
import stat
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(__file__))
from blocked_run import BlockedRun, run_output  # noqa: E402

BANDJOBS = os.environ["BANDJOBS"]
NAMED_ASIDE = os.environ.get("BANDJOBS_NAMED_ASIDE")
failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL:", message)


# A render line longer than the 512-byte buffer: part1.bat has reached its file aside in part
# when the run blocks in "Writing part2.bat".
LONG_SWITCHES = ["povray", "+x" * 300]
ARGS = ["chess", *LONG_SWITCHES]
ANSWERS = b"640\n480\n3\n"
OLDER_ANSWERS = b"320\n200\n3\n"


def files_of(directory):
    out = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), "rb") as f:
            out[name] = f.read()
    return out


def reference(args, answers):
    with tempfile.TemporaryDirectory() as d:
        output = run_output(BANDJOBS, d, args, answers)
        return output, files_of(d)


NEW_OUTPUT, NEW_FILES = reference(ARGS, ANSWERS)
_, OLDER_FILES = reference(["chess"], OLDER_ANSWERS)
BLOCKED_AT = NEW_OUTPUT.index(b"Writing part2.bat")


def blocked_run(directory, bandjobs=BANDJOBS):
    run = BlockedRun(bandjobs, directory, ARGS, ANSWERS, BLOCKED_AT)
    if not run.blocked:
        fail(f"{directory}: the run did not block in its screen write")
    return run


def put_older_job(directory):
    for name, data in OLDER_FILES.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)


def check_left(case, directory, expected):
    got = files_of(directory)
    if got != expected:
        fail(f"{case}: left {sorted(got)} with {[n for n in got if got[n] != expected.get(n)]} "
             f"not as expected (expected {sorted(expected)})")


ENDING = [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGUSR1,
          signal.SIGALRM, signal.SIGXCPU, signal.SIGKILL]

with tempfile.TemporaryDirectory() as work:
    # A signal while blocked: no batch file of the run (part1.bat is not whole until it is
    # closed), and over an older job, every older file as it was. SIGKILL too: the file aside
    # has no name, so `ls -a` shows nothing more.
    ways = [("unnamed", BANDJOBS)]
    if NAMED_ASIDE:
        ways.append(("named", NAMED_ASIDE))
    else:
        fail("BANDJOBS_NAMED_ASIDE is not set: the hidden-name way goes untested")
    for way, bandjobs in ways:
        for number in ENDING:
            if way == "named" and number == signal.SIGKILL:
                continue
            for older in (False, True):
                case = f"{way}, {signal.Signals(number).name}, {'older' if older else 'new'} job"
                d = os.path.join(work, f"{way}-{number}-{older}")
                os.mkdir(d)
                if older:
                    put_older_job(d)
                status, _ = blocked_run(d, bandjobs).signal(number)
                if status != -number:
                    fail(f"{case}: status {status}, expected the signal {number}")
                check_left(case, d, OLDER_FILES if older else {})

    # A symbolic link or a FIFO planted under part1.bat while the run is blocked: the name is
    # looked at again before the file takes it, so it is refused as it would have been at the
    # opening, and what was planted stays.
    for planted, (way, bandjobs) in [(p, w) for p in ("symlink", "fifo") for w in ways]:
        d = os.path.join(work, f"{planted}-{way}")
        os.mkdir(d)
        put_older_job(d)
        run = blocked_run(d, bandjobs)
        target = os.path.join(d, "part1.bat")
        os.unlink(target)
        if planted == "symlink":
            with open(os.path.join(work, "victim"), "wb") as f:
                f.write(b"not for bandjobs\n")
            os.symlink(os.path.join(work, "victim"), target)
        else:
            os.mkfifo(target)
        status, output = run.finish()
        if status != 1:
            fail(f"{planted}: status {status}, expected 1")
        if not output[BLOCKED_AT:].startswith(b"Writing part2.bat\r\n\r\nPath/File access error in module "
                                 b"BANDJOBS at address "):
            fail(f"{planted}: output after the block {output!r}")
        mode = os.lstat(target).st_mode
        if planted == "symlink" and not stat.S_ISLNK(mode):
            fail("symlink: the planted link was replaced")
        if planted == "fifo" and not stat.S_ISFIFO(mode):
            fail("fifo: the planted FIFO was replaced")
        names = sorted(os.listdir(d))
        if names != sorted(OLDER_FILES):
            fail(f"{planted}: left {names}")
        for name in ("part2.bat", "part3.bat", "glue.bat"):
            with open(os.path.join(d, name), "rb") as f:
                if f.read() != OLDER_FILES[name]:
                    fail(f"{planted}: {name} is not the older file")
        with open(os.path.join(work, "victim"), "rb") as f:
            if planted == "symlink" and f.read() != b"not for bandjobs\n":
                fail("symlink: written through")

    # cp -al: the copy's files are hard links to the first job's; a run in the copy replaces
    # its own names and leaves the first job's bytes (and the older permission bits) alone.
    job1 = os.path.join(work, "job1")
    os.mkdir(job1)
    put_older_job(job1)
    os.chmod(os.path.join(job1, "part1.bat"), 0o600)
    os.chmod(os.path.join(job1, "glue.bat"), 0o640)
    job2 = os.path.join(work, "job2")
    subprocess.run(["cp", "-al", job1, job2], check=True)
    subprocess.run([BANDJOBS, *ARGS], cwd=job2, input=ANSWERS, stdout=subprocess.DEVNULL,
                   check=True, env={k: v for k, v in os.environ.items() if k not in ("GLUE", "SCENE")})
    check_left("cp -al, the first job", job1, OLDER_FILES)
    check_left("cp -al, the copy", job2, NEW_FILES)
    for name, bits in (("part1.bat", 0o600), ("glue.bat", 0o640)):
        got = stat.S_IMODE(os.stat(os.path.join(job2, name)).st_mode)
        if got != bits:
            fail(f"cp -al: {name} has mode {got:o}, expected the older {bits:o}")
        if os.stat(os.path.join(job1, name)).st_nlink != 1:
            fail(f"cp -al: {name} of the first job still has another name")

print("all passed" if failures == 0 else f"{failures} failures")
sys.exit(1 if failures else 0)
