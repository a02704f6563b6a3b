"""The benchmarks' data directories: the installed data files, last run today."""
import os
import shutil
import time


def copy_data_files(source, directory):
    """Copies the files of SOURCE into DIRECTORY and sets PREVDATA's last run to today, so that a
    start asks about no missed days. Returns DIRECTORY."""
    for name in os.listdir(source):
        shutil.copy(os.path.join(source, name), directory)
    prevdata = os.path.join(directory, "PREVDATA")
    lines = open(prevdata, "rb").read().split(b"\r\n")
    first = lines[0].split(b",")
    first[0:3] = [b'"%s"' % time.strftime(f).encode() for f in ("%Y", "%m", "%d")]
    lines[0] = b",".join(first)
    open(prevdata, "wb").write(b"\r\n".join(lines))
    return directory
