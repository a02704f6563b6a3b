#!/usr/bin/python3
"""The terminal benchmarks of the real program, in pseudo-terminals of 80 x 25 (xterm-256color).

Usage: bench/keys.py KOLVANDRA CURSES_ECHO [ROUNDS]

- Keys: bytes the terminal is sent and the time to its first output byte, for each key typed in
  the date dialog's line input, F1's topic line and the drill's typing area (characters,
  Backspace, the arrow keys), in both layouts (--mono: 80 columns, --color: 40 columns), and the
  same keys in a minimal curses echo program (CURSES_ECHO) in the same run.
- Full screens: the bytes of the title screen, menu -> F1 and menu -> F4 in both layouts, beside
  `dialog` drawing a menu of ten items, an input box and a message box.
- Idle: the program's voluntary context switches over 5 s at the main menu (and dialog's).

Each screen is read through a terminal model (python3-pyte, with ECMA-48 REP added), so the
benchmark waits for what a user would see. Prints a report in Markdown.
"""
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

import pyte

from data_files import copy_data_files

LINES, COLUMNS = 25, 80
QUIET = 0.03  # a key's output has ended when nothing more came for this long
KEYS = {
    "Left": b"\x1b[D", "Right": b"\x1b[C", "Up": b"\x1b[A", "Down": b"\x1b[B",
    "BSpace": b"\x7f", "End": b"\x1b[F", "Enter": b"\r", "Space": b" ",
    "F1": b"\x1bOP", "F2": b"\x1bOQ", "F4": b"\x1bOS", "F10": b"\x1b[21~",
}


class Screen(pyte.Screen):
    """pyte's screen with ECMA-48 REP: the last character drawn, again."""
    last = " "

    def draw(self, data):
        if data:
            self.last = data[-1]
        super().draw(data)

    def repeat_last(self, count=1, *args, **kwargs):
        super().draw(self.last * max(count, 1))


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b="repeat_last")
    events = pyte.ByteStream.events | {"repeat_last"}


class Program:
    def __init__(self, argv, env=None):
        # The child sends the time of its exec, so that a start can be timed from there (without
        # the fork of this process, which costs more the more it holds).
        exec_read, exec_write = os.pipe()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", LINES, COLUMNS, 0, 0))
            os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
            os.environ.pop("NO_COLOR", None)
            os.environ.update(env or {})
            os.write(exec_write, struct.pack("d", time.monotonic()))
            os.execv(argv[0], argv)
        os.close(exec_write)
        self.exec_time = struct.unpack("d", os.read(exec_read, 8))[0]
        os.close(exec_read)
        self.screen = Screen(COLUMNS, LINES)
        self.stream = Stream(self.screen)
        self.received = 0

    def _read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return b""
        self.received += len(data)
        self.stream.feed(data)
        return data

    def drain(self, quiet=QUIET, first_wait=2.0):
        """Reads until nothing more came for `quiet` seconds; returns the bytes and the time the
        first of them arrived (None when none came within `first_wait`)."""
        got, first = 0, None
        limit = time.monotonic() + first_wait
        while True:
            wait = quiet if first is not None else max(0.0, limit - time.monotonic())
            data = self._read(wait)
            if not data:
                if first is not None or time.monotonic() >= limit:
                    return got, first
                continue
            if first is None:
                first = time.monotonic()
            got += len(data)

    def text(self):
        return "\n".join(self.screen.display)

    def wait_for(self, text, timeout=20.0):
        limit = time.monotonic() + timeout
        while text not in self.text():
            if time.monotonic() > limit:
                sys.exit(f"timed out waiting for {text!r}; screen:\n{self.text()}")
            self._read(0.05)
        self.drain()

    def key(self, key):
        """Sends one key; the bytes of the answer and the time to its first byte (seconds)."""
        self.drain(quiet=0.01, first_wait=0.0)
        start = time.monotonic()
        os.write(self.fd, KEYS.get(key, key.encode() if isinstance(key, str) else key))
        got, first = self.drain()
        return got, (first - start) if first is not None else None

    def screen_change(self, key, until):
        """Sends `key` and counts every byte until `until` is shown and the output rests."""
        self.drain(quiet=0.01, first_wait=0.0)
        before = self.received
        os.write(self.fd, KEYS.get(key, key.encode()))
        self.wait_for(until)
        return self.received - before

    def switches(self):
        with open(f"/proc/{self.pid}/status") as status:
            for line in status:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
        return -1

    def end(self):
        try:
            os.kill(self.pid, 15)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


def data_directory(source):
    return copy_data_files(source, tempfile.mkdtemp(prefix="kolvandra-bench-"))


def to_menu(program):
    program.wait_for("WELCOME TO")
    program.key("Space")
    program.wait_for("belong to the Crown under patent.")
    program.key("Space")
    program.wait_for("TODAY'S DATE? (Y/N)")
    program.key("y")
    program.wait_for("(L)AST DAY OF THE MONTH.")
    program.key("n")
    program.wait_for("F10) QUIT")
    time.sleep(0.3)


def typing(program, samples, where, echo, arrows=()):
    """Types characters and editing keys; each key goes to the curses echo program first, so
    that both see the same load on the machine."""
    keys = list("abcdefghijklmnop") + ["Left", "Left", "Right", "Left", "BSpace", "BSpace",
                                       "Right", "BSpace"] + list(arrows)
    for key in keys:
        kind = "character" if len(key) == 1 else key
        samples.append(("curses echo", kind, *echo.key(key)))
        samples.append((where, kind, *program.key(key)))


def kolvandra_keys(binary, source, layout, samples, echo):
    data = data_directory(source)
    program = Program([binary, "--dir", data, layout])
    program.wait_for("WELCOME TO")
    program.key("Space")
    program.wait_for("belong to the Crown under patent.")
    program.key("Space")
    program.wait_for("TODAY'S DATE? (Y/N)")
    program.key("n")
    program.wait_for("(MM-DD)")
    typing(program, samples, f"date dialog {layout}", echo)
    program.key("End")
    for _ in range(24):
        program.key("BSpace")
    for ch in time.strftime("%m-%d"):
        program.key(ch)
    program.key("Enter")
    program.wait_for("(L)AST DAY OF THE MONTH.")
    program.key("n")
    program.wait_for("F10) QUIT")
    time.sleep(0.3)
    program.key("F1")
    program.wait_for("Enter TOPIC, and press ENTER:")
    typing(program, samples, f"topic line {layout}", echo)
    program.key("End")
    for _ in range(20):
        program.key("BSpace")
    for ch in "NEXT":
        program.key(ch)
    program.key("Enter")
    program.wait_for("If your entry is correct, PRESS the SPACE BAR")
    program.key("Space")
    program.wait_for("Enter TOPIC, and press ENTER:")
    program.key("#")
    program.key("Enter")
    program.wait_for("F10) QUIT")
    time.sleep(0.3)
    program.key("F2")
    program.wait_for("THE VERSE FOR YOU TO QUOTE IS")
    typing(program, samples, f"drill {layout}", echo, ("Up", "Down", "Up", "Down"))
    program.end()
    shutil.rmtree(data)


def full_screens(binary, source, layout):
    data = data_directory(source)
    program = Program([binary, "--dir", data, layout])
    program.wait_for("WELCOME TO")
    title = program.received
    to_menu(program)
    f1 = program.screen_change("F1", "Enter TOPIC, and press ENTER:")
    program.key("#")
    program.key("Enter")
    program.wait_for("F10) QUIT")
    time.sleep(0.3)
    f4 = program.screen_change("F4", "SPACE BAR")
    program.key("Space")
    program.wait_for("F10) QUIT")
    time.sleep(0.3)
    before = program.switches()
    time.sleep(5)
    idle = (program.switches() - before) / 5
    program.end()
    shutil.rmtree(data)
    return {"title screen": title, "menu -> F1": f1, "menu -> F4": f4}, idle


def dialog_screens():
    if shutil.which("dialog") is None:
        return {}, None
    items = []
    for n in range(1, 11):
        items += [f"F{n}", f"MENU FUNCTION NUMBER {n}"]
    shapes = {
        "dialog --menu (10 items)": ["--menu", "MAIN MENU", "20", "60", "10"] + items,
        "dialog --inputbox": ["--inputbox", "Enter TOPIC, and press ENTER:", "8", "60"],
        "dialog --msgbox": ["--msgbox", "WELCOME TO KOLVANDRA, Version 2.00. " * 4, "12", "60"],
    }
    result, idle = {}, None
    for name, args in shapes.items():
        program = Program([shutil.which("dialog")] + args)
        program.drain(quiet=0.3, first_wait=5.0)
        result[name] = program.received
        if idle is None:
            before = program.switches()
            time.sleep(5)
            idle = (program.switches() - before) / 5
        program.end()
    return result, idle


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    binary, echo = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    source = os.path.join(os.path.dirname(os.path.abspath(binary)), "data")
    samples = []
    for _ in range(rounds):
        for layout in ("--mono", "--color"):
            echo_program = Program([echo])
            echo_program.drain(quiet=0.2)
            kolvandra_keys(binary, source, layout, samples, echo_program)
            echo_program.end()

    print("## Keys (bytes sent to the terminal; ms to the first byte)\n")
    print("| where | key | n | bytes median | bytes max | ms median | ms p99 |")
    print("|---|---|---|---|---|---|---|")
    groups = {}
    for where, key, got, latency in samples:
        kind = "character" if key == "character" else "Backspace" if key == "BSpace" else "arrow"
        groups.setdefault((where, kind), []).append((got, latency))
    for (where, kind), values in groups.items():
        sizes = [v[0] for v in values]
        times = [v[1] * 1000 for v in values if v[1] is not None]
        print(f"| {where} | {kind} | {len(values)} | {statistics.median(sizes):g} | "
              f"{max(sizes)} | {statistics.median(times):.2f} | {percentile(times, 99):.2f} |")
    ours = [s for s in samples if s[0] != "curses echo"]
    theirs = [s for s in samples if s[0] == "curses echo"]
    characters = [s[2] for s in ours if s[1] == "character"]
    print(f"\nA typed character: median {statistics.median(characters):g} bytes (goal <= 2); "
          f"the largest key: {max(s[2] for s in ours)} bytes (goal <= 16).")
    p_ours = percentile([s[3] * 1000 for s in ours if s[3] is not None], 99)
    p_echo = percentile([s[3] * 1000 for s in theirs if s[3] is not None], 99)
    print(f"99th-percentile time to the first byte: kolvandra {p_ours:.2f} ms, curses echo "
          f"{p_echo:.2f} ms (goal: at most the echo's + 0.5 ms).\n")

    print("## Full screens (bytes)\n")
    print("| screen | --mono (80 columns) | --color (40 columns) |")
    print("|---|---|---|")
    mono, idle_mono = full_screens(binary, source, "--mono")
    colour, idle_colour = full_screens(binary, source, "--color")
    for name in mono:
        print(f"| {name} | {mono[name]} | {colour[name]} |")
    dialogs, idle_dialog = dialog_screens()
    for name, size in dialogs.items():
        print(f"| {name} | {size} | |")
    print("\n## Idle at the main menu (voluntary context switches a second, over 5 s)\n")
    print(f"kolvandra --mono {idle_mono:.1f}, --color {idle_colour:.1f}; "
          f"dialog {idle_dialog if idle_dialog is None else f'{idle_dialog:.1f}'} (goal <= 2)")


if __name__ == "__main__":
    main()
