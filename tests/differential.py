#!/usr/bin/env python3
"""Differential test of the reader: generated /proc/meminfo-like files, each
run through the tool with every choice of figure and unit, the two given in
either order, and compared with what the rules say, worked out here on their
own:

- lines are split at newlines; a final newline ends the last line, it does
  not start another; the first line is the total, the second the free memory;
- a line's words are split at C-locale white space; the amount is the start
  of the second word: an optional plus sign and decimal digits, the value at
  most 2^64 - 1; no digits, a minus sign or a larger value is no amount;
- MB is kB // 1024; GB is 0 up to 500 MB, else MB rounded up to whole GB;
- the figure and the unit are chosen apart: the order they come in does not
  matter;
- a figure asked for that cannot be had prints nothing on stdout, one line on
  stderr, and exits with 2; the figure not asked for does not matter.

Usage: differential.py TOOL [--seed N] [--cases N] [--workdir DIR]
TOOL reads the file "meminfo" in its working directory in place of
/proc/meminfo; each case is written to a directory of its own, in a
temporary directory made in DIR (by default, TMPDIR's) and removed at the
end. The same seed gives the same files and orders; a failure prints its
seed, its case, its arguments and its file.
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
import functools
from concurrent.futures import ProcessPoolExecutor

U64_MAX = 2**64 - 1
PATH = "meminfo"  # what the tests' copy of the tool reads and names in its errors
OPTIONS = [
    (figure, unit)
    for figure in ("", "-t", "-f")
    for unit in ("", "-m", "-g")
]


def expected(data, figure, unit):
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    number = 2 if figure == "-f" else 1
    if len(lines) < number:
        return b"", f"talvomeminfo: {PATH}: line {number} is missing\n".encode(), 2
    words = lines[number - 1].split()
    match = re.match(rb"\+?([0-9]+)", words[1]) if len(words) >= 2 else None
    if not match or int(match.group(1)) > U64_MAX:
        return b"", f"talvomeminfo: {PATH}: line {number} has no valid amount\n".encode(), 2
    mb = int(match.group(1)) // 1024
    value = (0 if mb <= 500 else -(-mb // 1024)) if unit == "-g" else mb
    return f"{value}\n".encode(), b"", 0


def amount(rng):
    kind = rng.randrange(11)
    if kind == 0:
        return str(rng.randrange(4096))
    if kind == 1:  # around the MB and GB steps
        mb = rng.choice([0, 1, 499, 500, 501, 1023, 1024, 1025, 2048, 2049])
        return str(mb * 1024 + rng.choice([0, 1, 1023]))
    if kind == 2:
        return str(rng.randrange(2**20, 2**40))
    if kind == 3:
        return str(rng.randrange(U64_MAX + 1))
    if kind == 4:  # at the top of the 64-bit range and just past it
        return str(U64_MAX + rng.randrange(-1024, 1024))
    if kind == 5:
        return "9" * rng.randrange(20, 40)
    if kind == 6:
        return rng.choice(["-", "+", "+-", "-+"]) + str(rng.randrange(4096))
    if kind == 7:
        return "0" * rng.randrange(1, 30) + str(rng.randrange(10**6))
    if kind == 8:
        return str(rng.randrange(10**7)) + rng.choice(["kB", "x", ".5", "e3", ",000"])
    if kind == 9:
        return rng.choice(["kB", "lots", "x10", ".5", "-", "+", "\x00", "\xff"])
    return str(rng.randrange(2**30))


def blanks(rng):
    return "".join(rng.choice(" \t \t \v\f\r") for _ in range(rng.randrange(1, 4)))


def label(rng):
    if rng.randrange(3):
        return rng.choice(["MemTotal:", "MemFree:", "MemAvailable:", "Buffers:"])
    alphabet = "abcXYZ019:()_-+\x00\x80"
    return "".join(rng.choice(alphabet) for _ in range(rng.randrange(1, 12)))


def line(rng):
    kind = rng.randrange(12)
    if kind == 0:
        return ""
    if kind == 1:
        return blanks(rng)
    if kind == 2:
        return rng.choice(["", blanks(rng)]) + label(rng) + rng.choice(["", blanks(rng)])
    text = rng.choice(["", "", blanks(rng)]) + label(rng) + blanks(rng) + amount(rng)
    if rng.randrange(3):  # the kernel's unit, or another that must not count
        text += blanks(rng) + rng.choice(["kB", "kB", "MB", "GB"])
    if not rng.randrange(4):
        text += blanks(rng) + rng.choice(["more words", "12345", "-1", "kB kB"])
    if not rng.randrange(5):
        text += blanks(rng)
    return text


def meminfo(rng):
    count = rng.choice([0, 1, 1, 2, 2, 2, 2, 3, 3, 6])
    end = "\r\n" if not rng.randrange(8) else "\n"
    text = end.join(line(rng) for _ in range(count))
    if count and rng.randrange(6):
        text += end
    return text.encode("latin-1")


def run(tool, case, seed, workdir):
    rng = random.Random(f"{seed}:{case}")
    data = meminfo(rng)
    here = os.path.join(workdir, str(case))
    os.mkdir(here)
    with open(os.path.join(here, PATH), "wb") as file:
        file.write(data)
    failures = []
    for figure, unit in OPTIONS:
        # Drawn after the file, so that a seed still gives the files it gave.
        order = (unit, figure) if rng.randrange(2) else (figure, unit)
        args = [a for a in order if a]
        got = subprocess.run(
            [tool, *args], cwd=here, stdin=subprocess.DEVNULL, capture_output=True, check=False
        )
        want = expected(data, figure, unit)
        if (got.stdout, got.stderr, got.returncode) != want:
            failures.append(
                f"not ok - seed {seed}, case {case}, args {args}\n"
                f"  file:  {data!r}\n"
                f"  want:  stdout {want[0]!r} stderr {want[1]!r} status {want[2]}\n"
                f"  got:   stdout {got.stdout!r} stderr {got.stderr!r} status {got.returncode}"
            )
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("tool")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--workdir", default=None)
    options = parser.parse_args()
    tool = os.path.abspath(options.tool)
    with tempfile.TemporaryDirectory(dir=options.workdir) as empty:
        got = subprocess.run([tool], cwd=empty, capture_output=True, check=False)
    if got.stderr != f"talvomeminfo: {PATH}: No such file or directory\n".encode():
        sys.exit(
            f"differential.py: {options.tool} does not read ./{PATH}: give it the tests' copy,"
            " build/tests/talvomeminfo-cwd"
        )
    # Worker processes, not threads: each run is a process to start, and
    # threads of one interpreter start them one at a time.
    with tempfile.TemporaryDirectory(dir=options.workdir) as workdir, ProcessPoolExecutor(
        max_workers=os.cpu_count() or 2
    ) as pool:
        work = functools.partial(run, tool, seed=options.seed, workdir=workdir)
        results = pool.map(work, range(options.cases), chunksize=10)
        failures = [failure for result in results for failure in result]
    for failure in failures:
        print(failure)
    runs = options.cases * len(OPTIONS)
    print(f"{runs - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
