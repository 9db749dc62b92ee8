"""Runs a command with a pseudo-terminal on its stdout or its stderr.

Usage: on-terminal.py FD FILE COMMAND...

FD is 1 or 2, the descriptor that the terminal takes; the other stays as
it was. What the command writes there goes to FILE, each "\\r\\n" that the
terminal makes of a "\\n" turned back, to compare with what a pipe gets.
The exit status is the command's; a signal that ends it is reported as a
shell reports one, 128 plus its number. Python ignores SIGPIPE and SIGXFSZ,
which the command's own env resets.
"""

import os
import pty
import sys


def main():
    on, capture, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    other = os.dup(3 - on)
    pid, terminal = pty.fork()
    if pid == 0:
        os.dup2(other, 3 - on)
        os.close(other)
        os.execvp(command[0], command)
    out = b""
    while True:
        try:
            chunk = os.read(terminal, 4096)
        except OSError:  # EIO: no process has the terminal open any more
            break
        if not chunk:
            break
        out += chunk
    with open(capture, "wb") as file:
        file.write(out.replace(b"\r\n", b"\n"))
    code = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
    return code if code >= 0 else 128 - code


if __name__ == "__main__":
    sys.exit(main())
