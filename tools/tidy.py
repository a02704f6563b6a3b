#!/usr/bin/env python3
"""clang-tidy over the program's own sources, a few files of a folder at a time.

Usage: tools/tidy.py BUILD_DIR [JOBS]

Reads BUILD_DIR/compile_commands.json (CMAKE_EXPORT_COMPILE_COMMANDS), takes every source of the
program (not tests/, bench/ or tools/, and each file once, with the flags of its own library) and
runs clang-tidy (the checks of .clang-tidy) over batches of BATCH files of one folder, each
batch one translation unit that includes them: the headers are parsed once a batch, not once a
file, which is most of clang-tidy's time. Every file of a folder shares its folder's flags, as the
build gives them. Prints the findings and exits 1 when there is one.
"""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

BATCH = 6
SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NOT_PROGRAM = ("tests/", "bench/", "tools/")


def flags_of(command):
    """The flags of a compile command that say what the code means: include paths, macros, the
    language and the warnings; GCC's own are no finding for clang."""
    args = shlex.split(command)[1:]
    flags, i = ["-Wno-unknown-warning-option"], 0
    while i < len(args):
        arg = args[i]
        if arg in ("-isystem", "-include") and i + 1 < len(args):
            flags += [arg, args[i + 1]]
            i += 2
            continue
        if arg.startswith(("-I", "-D", "-U", "-std=", "-W", "-isystem")):
            flags.append(arg)
        i += 1
    return flags


def batches(build):
    """(batch file, flags) for each batch of a folder's sources."""
    commands = json.load(open(os.path.join(build, "compile_commands.json")))
    folders, seen = {}, set()
    for entry in commands:
        path = os.path.realpath(entry["file"])
        relative = os.path.relpath(path, SOURCE)
        if path in seen or not path.endswith(".cc") or relative.startswith(NOT_PROGRAM):
            continue
        # Generated in the build tree (the checks of the headers), or outside the source.
        if path.startswith(build + os.sep) or relative.startswith(".."):
            continue
        seen.add(path)
        folder = os.path.dirname(relative)
        folders.setdefault(folder, (flags_of(entry["command"]), []))[1].append(path)
    out = os.path.join(build, "tidy")
    os.makedirs(out, exist_ok=True)
    made = []
    for folder, (flags, files) in sorted(folders.items()):
        files.sort()
        for start in range(0, len(files), BATCH):
            name = os.path.join(out, "%s_%d.cc" % (folder.replace("/", "_") or "main", start))
            with open(name, "w") as batch:
                for path in files[start:start + BATCH]:
                    batch.write('#include "%s"  // NOLINT(bugprone-suspicious-include)\n' % path)
            made.append((name, flags))
    return made


def tidy(batch):
    name, flags = batch
    run = subprocess.run(["clang-tidy", "--quiet", name, "--"] + flags, cwd=SOURCE,
                         capture_output=True, text=True)
    return run.returncode, run.stdout


def main():
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
    found = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for status, output in pool.map(tidy, batches(build)):
            if status != 0:
                found += 1
                sys.stdout.write(output)
    if found:
        print("clang-tidy: findings in %d batches" % found)
        return 1
    print("clang-tidy: no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
