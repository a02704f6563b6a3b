#!/usr/bin/env python3
"""Start-up with a large back review against start-up with the seed files, in the same run.

Usage: start_up.py BINARY DATA_SOURCE [RECORDS [ROUNDS]]

Two data directories are made from the installed files in DATA_SOURCE: the seed files as they
are, and the same with a back review of RECORDS (default 1,000,000) 256-byte records, its files
dated an hour back. Each round starts the program once on each, in a pseudo-terminal of 80 x 25,
and times it from the start to the title screen: the lock, the backup of the data files and the
first screen. SIGTERM then ends it at the title screen (no run reaches the main menu, so no backup
is removed). The first start of each directory copies its files into a first backup; every later
one finds them unchanged and links them to it, which is what is measured.
"""
import fcntl
import os
import pty
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

from data_files import copy_data_files

HERE = os.path.dirname(os.path.abspath(__file__))


def data_directory(parent, name, source):
    directory = os.path.join(parent, name)
    os.mkdir(directory)
    return copy_data_files(source, directory)


def date_back(directory):
    an_hour_ago = time.time() - 3600
    for entry in os.listdir(directory):
        os.utime(os.path.join(directory, entry), (an_hour_ago, an_hour_ago))


def start(binary, directory):
    """Seconds from the start of the program to its title screen."""
    began = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        os.execv(binary, [binary, "--dir", directory, "--mono"])
    seen = b""
    while b"WELCOME TO" not in seen:
        try:
            data = os.read(fd, 65536)
        except OSError:
            data = b""
        if not data:
            sys.exit(f"the program ended before its title screen: {seen[-400:]!r}")
        seen = seen[-64:] + data
    took = time.monotonic() - began
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return took


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    binary, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    records = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 15
    parent = tempfile.mkdtemp(prefix="kolvandra-start-")
    try:
        seed = data_directory(parent, "seed", source)
        large = data_directory(parent, "large", source)
        subprocess.run([sys.executable, os.path.join(HERE, "make_backrevw.py"), str(records),
                        os.path.join(large, "BACKREVW.DTA")], check=True)
        date_back(seed)
        date_back(large)
        size = os.path.getsize(os.path.join(large, "BACKREVW.DTA"))
        first = {"seed": start(binary, seed), "large": start(binary, large)}
        times = {"seed": [], "large": []}
        for _ in range(rounds):
            times["seed"].append(start(binary, seed))
            times["large"].append(start(binary, large))
        print(f"back review of {records} records ({size / 2**20:.0f} MB); {rounds} rounds")
        print("| data directory | first start (copies) ms | later starts median ms | min | max |")
        print("|---|---|---|---|---|")
        for name in ("seed", "large"):
            t = times[name]
            print(f"| {name} | {first[name] * 1000:.1f} | {statistics.median(t) * 1000:.1f} "
                  f"| {min(t) * 1000:.1f} | {max(t) * 1000:.1f} |")
        ratio = statistics.median(times["large"]) / statistics.median(times["seed"])
        print(f"large / seed (medians of later starts): {ratio:.2f}")
        backups = os.path.join(large, "backups")
        print(f"backups of the large directory: {len(os.listdir(backups))}, "
              f"disk use {subprocess.run(['du', '-sm', backups], capture_output=True, text=True).stdout.split()[0]} MB")
    finally:
        shutil.rmtree(parent)


if __name__ == "__main__":
    main()
