#!/usr/bin/python3
"""Start-up to the first screen and --version, against dialog, interleaved in the same run.

Usage: bench/start_and_version.py KOLVANDRA [ROUNDS]     (default 31)

Each round, in turns (the order swapped every other round):
- start-up: KOLVANDRA --dir DATA (the installed data files, last run today) and
  `dialog --msgbox` in an 80 x 25 pseudo-terminal (bench/keys.py's), each timed from before the
  fork to the arrival of the last byte of its first screen (the title screen; the message box):
  the output is read raw until it rests for 0.25 s, then fed to the terminal model to check
  that the screen stands whole. The peak memory (VmHWM) is read there, then SIGTERM ends it;
- --version: KOLVANDRA --version and dialog --version through bench/run_peak.c (built here with
  gcc -O2 into bench/out/), wall time and peak memory (ru_maxrss).

Before the rounds, seven starts leave seven backups in DATA, as a user's data directory holds
(the program keeps the last seven); after each measured start the backup it made is removed
again, so each start finds the same. Prints the medians, their ratios and the goals in Markdown,
with the machine's load average before and after.
"""
import os
import select
import shutil
import statistics
import subprocess
import sys
import time

import keys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "out")
QUIET = 0.25  # the first screen is whole when nothing more came for this long
MESSAGE = "WELCOME TO KOLVANDRA, Version 2.00. " * 4
BACKUPS_KEPT = 7


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def first_screen(argv, shown):
    """Seconds from the exec of `argv` to the last byte of its first screen, and its peak memory
    there (kB); `shown` are texts the screen must then hold."""
    program = keys.Program(argv)
    raw, last = b"", None
    while True:
        ready, _, _ = select.select([program.fd], [], [], QUIET if last else 20.0)
        if not ready:
            break
        try:
            data = os.read(program.fd, 65536)
        except OSError:
            data = b""
        if not data:
            sys.exit(f"{argv[0]} ended before its first screen stood: {raw[-400:]!r}")
        last = time.monotonic()
        raw += data
    if last is None:
        sys.exit(f"{argv[0]} showed nothing in 20 s")
    peak = peak_kb(program.pid)
    program.stream.feed(raw)
    screen = program.text()
    program.end()
    for text in shown:
        if text not in screen:
            sys.exit(f"{argv[0]}: {text!r} not on the first screen:\n{screen}")
    return last - program.exec_time, peak


def run_peak(argv):
    """Wall seconds and peak memory (kB) of one run of `argv`, through bench/run_peak.c."""
    result = subprocess.run([os.path.join(OUT, "run_peak")] + argv, capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.exit(f"{argv} failed")
    seconds, peak = result.stdout.split()
    return float(seconds), int(peak)


def backups(data):
    folder = os.path.join(data, "backups")
    return set(os.listdir(folder)) if os.path.isdir(folder) else set()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 31
    dialog = shutil.which("dialog")
    if dialog is None:
        sys.exit("dialog is needed (make bench installs it)")
    os.makedirs(OUT, exist_ok=True)
    subprocess.run(["gcc", "-O2", "-o", os.path.join(OUT, "run_peak"),
                    os.path.join(HERE, "run_peak.c")], check=True)
    data = keys.data_directory(os.path.join(os.path.dirname(binary), "data"))
    ours_argv = [binary, "--dir", data]
    ours_shown = ("WELCOME TO", "Press any key to continue")
    dialog_argv = [dialog, "--msgbox", MESSAGE, "12", "60"]
    dialog_shown = ("WELCOME TO KOLVANDRA, Version 2.00.", "OK")
    try:
        for _ in range(BACKUPS_KEPT):
            first_screen(ours_argv, ours_shown)
            time.sleep(1)  # a backup's name is the second it was made in
        first_screen(dialog_argv, dialog_shown)
        kept = backups(data)
        load_before = os.getloadavg()
        start = {"kolvandra": [], "dialog": []}
        start_peak = {"kolvandra": [], "dialog": []}
        version = {"kolvandra": [], "dialog": []}
        version_peak = {"kolvandra": [], "dialog": []}
        for round_number in range(rounds):
            order = ("kolvandra", "dialog") if round_number % 2 == 0 else ("dialog", "kolvandra")
            for name in order:
                if name == "kolvandra":
                    took, peak = first_screen(ours_argv, ours_shown)
                    for made in backups(data) - kept:
                        shutil.rmtree(os.path.join(data, "backups", made))
                else:
                    took, peak = first_screen(dialog_argv, dialog_shown)
                start[name].append(took)
                start_peak[name].append(peak)
            for name in order:
                argv = [binary, "--version"] if name == "kolvandra" else [dialog, "--version"]
                took, peak = run_peak(argv)
                version[name].append(took)
                version_peak[name].append(peak)
        load_after = os.getloadavg()
    finally:
        shutil.rmtree(data)

    def median_ms(values):
        return statistics.median(values) * 1000

    print(f"{rounds} rounds; load average {load_before[0]:.1f} before, {load_after[0]:.1f} "
          f"after ({os.cpu_count()} CPUs)\n")
    print("| what | median ms | min ms | max ms | peak memory kB (median) |")
    print("|---|---|---|---|---|")
    rows = (("kolvandra, start to the title screen", start["kolvandra"],
             start_peak["kolvandra"]),
            ("dialog --msgbox, start to its screen", start["dialog"], start_peak["dialog"]),
            ("kolvandra --version", version["kolvandra"], version_peak["kolvandra"]),
            ("dialog --version", version["dialog"], version_peak["dialog"]))
    for what, times, peaks in rows:
        print(f"| {what} | {median_ms(times):.2f} | {min(times) * 1000:.2f} | "
              f"{max(times) * 1000:.2f} | {statistics.median(peaks):.0f} |")
    start_ratio = statistics.median(start["kolvandra"]) / statistics.median(start["dialog"])
    version_ratio = statistics.median(version["kolvandra"]) / statistics.median(version["dialog"])
    version_kb = max(version_peak["kolvandra"])
    print(f"\nstart-up: {start_ratio:.2f} x dialog --msgbox (goal: at most 1.0)")
    print(f"--version: {version_ratio:.2f} x dialog --version (goal: at most 2), peak "
          f"{version_kb} kB at most (goal: at most 4096)")


if __name__ == "__main__":
    main()
