#!/usr/bin/python3
"""Carries out the batch files of a job as the DOS command interpreter would, on this machine.

    run_job.py BATCHFILE...

Runs each batch file in turn in the current directory, as if each part ran on its own
computer, one after another; the last part's "call" runs the glue batch file. Understood:
rem, echo (with "> file"), @echo off, labels and goto, if [not] exist, call (with %1..%9),
cd / CD / cd.., del with "?" and "*", beep, exit, bandrender and bandcat.exe. Any other
line stops the run: the test must notice when the batch files change.

As on DOS, file names ignore case, "\\" and "/" both separate directories, and "X:" names the
host directory in DOS_DRIVE_X.

The render line: bandjobs writes it for the DOS renderer; a job for today's POV-Ray puts
bandrender at the front of its switches string, and the line runs as it stands: bandrender
(BANDRENDER, or bandrender on the PATH) with the line's words, in the interpreter's current
directory. bandrender itself maps the line's DOS names and turns its switches into POV-Ray's.

The wait loop of the glue batch file: the parts ran one after another before it, so a flag
file that is missing will never come and the run stops instead of looping.

Exit status 0 when every line ran and every program it started ended with status 0.
"""
import fnmatch
import os
import pathlib
import re
import shutil
import subprocess
import sys

BANDRENDER = os.environ.get("BANDRENDER", "bandrender")


class JobError(Exception):
    pass


def host_path(dos_name, directory):
    """The host path of a DOS file name, as seen from the interpreter's current directory."""
    drive = re.match(r"^([A-Za-z]):(.*)$", dos_name)
    if drive:
        root = os.environ.get("DOS_DRIVE_" + drive.group(1).upper())
        if root is None:
            raise JobError(f"drive {drive.group(1)}: is not mapped (DOS_DRIVE_X)")
        # The drive's root is also its current directory.
        path, rest = pathlib.Path(root), drive.group(2)
    else:
        path, rest = directory, dos_name
        if rest[:1] in ("\\", "/"):
            path = pathlib.Path("/")
    for part in re.split(r"[\\/]", rest):
        if part == "..":
            path = path.parent
        elif part not in ("", "."):
            path = existing_case(path, part)
    return path


def existing_case(directory, name):
    """directory/name, or the entry of directory whose name differs only in case."""
    if not (directory / name).exists() and directory.is_dir():
        for entry in directory.iterdir():
            if entry.name.lower() == name.lower():
                return entry
    return directory / name


def matching_files(pattern, directory):
    folder = host_path(pattern, directory).parent
    name = re.split(r"[\\/]", pattern)[-1].lower()
    if not folder.is_dir():
        return []
    return [entry for entry in folder.iterdir() if fnmatch.fnmatchcase(entry.name.lower(), name)]


def run_program(command, directory):
    finished = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
    if finished.returncode != 0:
        sys.stdout.write(finished.stdout.decode(errors="replace"))
        raise JobError(f"{command[0]} ended with status {finished.returncode}")


class Interpreter:
    def __init__(self):
        self.directory = pathlib.Path.cwd()
        self.exited = False

    def run_batch(self, dos_name, arguments=()):
        path = host_path(dos_name, self.directory)
        lines = path.read_bytes().decode("latin-1").split("\r\n")
        if lines[-1] != "":
            raise JobError(f"{path} does not end in CR LF")
        lines = lines[:-1]
        labels = {line[1:].upper(): number for number, line in enumerate(lines)
                  if line.startswith(":")}
        number = 0
        while number < len(lines) and not self.exited:
            line = re.sub(r"%([1-9])", lambda m: (list(arguments) + [""] * 9)[int(m.group(1)) - 1],
                          lines[number])
            jump = self.command(line.strip())
            if jump is None:
                number += 1
            elif jump.upper() in labels:
                number = labels[jump.upper()] + 1
            else:
                raise JobError(f"{path}: no label {jump}")

    def command(self, line):
        """Runs one line; returns the label of a goto, else None."""
        words = line.split()
        verb = words[0].lower() if words else ""
        if not words or line.startswith(":") or verb == "rem" or line.lower() == "@echo off":
            return None
        if verb == "echo":
            self.echo(line[len("echo"):])
        elif verb == "goto":
            return words[1]
        elif verb == "if":
            return self.if_command(words[1:])
        elif verb == "call":
            self.run_batch(words[1], words[2:])
        elif verb.startswith("cd"):
            self.change_directory(line[2:].strip())
        elif verb == "del":
            for entry in matching_files(words[1], self.directory):
                entry.unlink()
        elif verb == "beep":
            pass  # a program of the user's machine, outside the job
        elif verb == "exit":
            self.exited = True
        elif verb == "bandrender":
            run_program([BANDRENDER, *words[1:]], self.directory)
        elif verb == "bandcat":
            program = host_path("bandcat.exe", self.directory)
            run_program([str(program), *words[1:]], self.directory)
        else:
            raise JobError(f"not understood: {line}")
        return None

    def echo(self, text):
        if ">" not in text:
            print(text.strip())
            return
        message, target = text.split(">", 1)
        # DOS writes the text up to the ">", its blank included, then CR LF.
        host_path(target.strip(), self.directory).write_bytes(
            message[1:].encode("latin-1") + b"\r\n")

    def if_command(self, words):
        negated = words[0].lower() == "not"
        if negated:
            words = words[1:]
        if words[0].lower() != "exist":
            raise JobError("if without exist")
        present = bool(matching_files(words[1], self.directory))
        if present == negated:
            return None
        rest = " ".join(words[2:])
        if negated and rest.lower().startswith("goto"):
            # Every part has run: this flag file will never come.
            raise JobError(f"{words[1]} is missing: the wait would never end")
        return self.command(rest)

    def change_directory(self, dos_name):
        if dos_name == "":
            print(self.directory)
            return
        target = host_path(dos_name, self.directory)
        if not target.is_dir():
            raise JobError(f"no directory {dos_name}")
        self.directory = target


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if shutil.which(BANDRENDER) is None:
        sys.exit(f"run_job.py: no bandrender at {BANDRENDER}")
    interpreter = Interpreter()
    try:
        for batch_file in sys.argv[1:]:
            interpreter.run_batch(batch_file)
            interpreter.directory, interpreter.exited = pathlib.Path.cwd(), False
    except JobError as error:
        sys.exit(f"run_job.py: {error}")


main()
