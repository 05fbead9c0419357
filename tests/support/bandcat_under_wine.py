#!/usr/bin/python3
"""Test support: bandcat.exe under Wine, called as the glue tests call the Linux bandcat.

    bandcat_under_wine.py ARGUMENTS...     (BANDCAT_EXE and WINE_RUN name the programs)

bandcat.exe must end every console line in CR LF, as a DOS or Windows C library writes "\\n".
Its console text is passed on with LF line ends, so that the Linux tests' byte-exact texts
check it; a CR that does not start a CR LF, or an LF without its CR, fails the run instead
(status 99 and a message on standard error, which the tests look at). The exit status and
standard error are passed on as they are.
"""
import os
import re
import subprocess
import sys

run = subprocess.run([os.environ["WINE_RUN"], os.environ["BANDCAT_EXE"], *sys.argv[1:]],
                     stdout=subprocess.PIPE, check=False)
text = run.stdout
stray = re.search(rb"\r(?!\n)|(?<!\r)\n", text)
if stray:
    sys.stderr.write(f"bandcat.exe: a line end that is not CR LF at byte {stray.start()}: "
                     f"{text[max(0, stray.start() - 20):stray.start() + 5]!r}\n")
    sys.exit(99)
sys.stdout.buffer.write(text.replace(b"\r\n", b"\n"))
sys.exit(run.returncode)
