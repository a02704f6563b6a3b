#!/usr/bin/env python3
"""Runs one word search in the real program through a pseudo-terminal and times it.

Usage: search_driver.py KOLVANDRA DATA_DIR KEY_WORD

Starts KOLVANDRA --dir DATA_DIR --color in an 80 x 25 pseudo-terminal, goes through the start-up
screens to the main menu (the data directory's PREVDATA must carry today as its last run), presses
F9, types the key word, chooses a text search (V) and answers the printer question with a key that
is not P. The time runs from writing that key to the moment the completion screen
("is now completed.") has arrived. Then it reads the program's peak memory (VmHWM) while the
program waits, ends it with F10 and prints one line: seconds and peak kilobytes.
"""
import os
import pty
import re
import select
import struct
import sys
import termios
import fcntl
import time

F9, F10 = b"\x1b[20~", b"\x1b[21~"
ESCAPES = re.compile(rb"\x1b(\[[0-9;?]*[ -/]*[@-~]|\][^\x07]*\x07|[()][0-9A-Za-z]|[=>78M])")


class Program:
    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            # The size is set before the program starts, so it never sees a terminal of 0 x 0.
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
            os.environ.pop("NO_COLOR", None)
            os.execv(argv[0], argv)
        self.seen = b""  # the output so far, escapes and blanks removed (only its tail is kept)

    def wait_for(self, text, timeout=600.0):
        """Waits until `text` (written without blanks) has appeared since the last wait."""
        if os.environ.get("SEARCH_DRIVER_TRACE"):
            print(f"{time.monotonic():.3f} waiting for {text!r}", file=sys.stderr)
        target = text.replace(" ", "").encode()
        raw = b""
        limit = time.monotonic() + timeout
        while True:
            seen = ESCAPES.sub(b"", raw).replace(b" ", b"")
            if target in seen:
                return
            left = limit - time.monotonic()
            if left <= 0:
                sys.exit(f"timed out waiting for {text!r}; last output: {seen[-300:]!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    sys.exit(f"the program ended before showing {text!r}")
                raw = raw[-4096:] + chunk

    def send(self, keys):
        os.write(self.fd, keys)

    def peak_kb(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return -1


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    binary, data_dir, key_word = sys.argv[1:]
    program = Program([binary, "--dir", data_dir, "--color"])
    program.wait_for("WELCOME TO")
    program.send(b" ")
    # The acknowledgement screen by its own text: its continue prompt stands where the title
    # screen's stood, so the terminal may not be sent it again.
    program.wait_for("belong to the Crown under patent.")
    program.send(b" ")
    program.wait_for("TODAY'S DATE? (Y/N)")
    program.send(b"y")
    program.wait_for("(L)AST DAY OF THE MONTH.")
    program.send(b"n")
    program.wait_for("F10) QUIT")
    time.sleep(0.3)  # the menu's keys are enabled just after it is drawn
    program.send(F9)
    program.wait_for("KEY WORD to search for.")
    program.send(key_word.encode() + b"\r")
    program.wait_for("(V)erse?")
    program.send(b"v")
    program.wait_for("Otherwise, any key.")
    start = time.monotonic()
    program.send(b"x")
    program.wait_for("is now completed.")
    seconds = time.monotonic() - start
    peak = program.peak_kb()
    program.send(b" ")
    program.wait_for("F10) QUIT")
    time.sleep(0.3)
    program.send(F10)
    _, status = os.waitpid(program.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"the program ended with status {os.waitstatus_to_exitcode(status)}")
    print(f"{seconds:.3f} {peak}")


if __name__ == "__main__":
    main()
