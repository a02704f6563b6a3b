#!/usr/bin/env python3
"""The states a power loss may leave of a data directory, from a strace of the run that wrote it.

A crash keeps the page cache: every call made is on the disk. A power loss keeps only what was
made durable: the data of a file once an fsync or fdatasync of it has returned, the names in a
directory (creations, renames, links, deletions) once an fsync of the directory has returned.
What came after may be on the disk or not, in any part.

  power_loss.py plan TRACE ROOT BEFORE PLAN [--sample N]
      TRACE: strace -f -y -xx -s 1048576 of the run (see power_loss_test.sh for the calls);
      ROOT: the data directory as the run named it; BEFORE: a copy of it as it was before the run.
      Writes into the directory PLAN the distinct states (PLAN/states: "INDEX<TAB>LABEL" a line,
      PLAN/INDEX.json and the contents in PLAN/blobs) and prints how many points and states.
      --sample N keeps N of them, chosen evenly among those in which the files (the backups and
      the lock aside) are neither as before nor as after the run (the operation half done), in
      trace order.
  power_loss.py apply PLAN INDEX ROOT
      Makes ROOT hold the state INDEX (ROOT is removed first).

A point is a call that changes or flushes a file under ROOT; at each, the states are:
  - everything kept (a crash);
  - nothing kept that was not durable;
  - each write not yet durable dropped, kept alone (the other writes dropped), or cut to its
    first half (with the later writes to its file dropped);
  - each change of names not yet durable undone, and all of them undone;
  - every write not yet durable dropped, the changes of names kept.
States the same in every byte and name are checked once."""
import hashlib
import json
import os
import re
import shutil
import stat
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from strace_record import calls, fd_argument, string_argument  # noqa: E402

# --- The file system as the disk holds it

class Inode:
    def __init__(self, number, kind, mode, data=b"", entries=None, target=None):
        self.number, self.kind, self.mode = number, kind, mode
        self.data = bytearray(data)  # a file: as the page cache holds it
        self.durable_data = bytes(data)
        self.entries = dict(entries or {})  # a directory: name -> inode number
        self.durable_entries = dict(self.entries)
        self.target = target  # a symbolic link
        self.pending = []  # the changes since the last flush: (change number, change)


class OpenFile:
    def __init__(self, inode, append):
        self.inode, self.append, self.position = inode, append, 0


class Change:
    """A write or cut of a file (kind "write"/"cut") or a change of names ("names")."""

    def __init__(self, number, kind, label, **fields):
        self.number, self.kind, self.label = number, kind, label
        self.__dict__.update(fields)


class Model:
    def __init__(self, root, before):
        # The root as the run named it, and as the kernel shows it (strace -y).
        self.roots = {os.path.normpath(os.path.abspath(root)), os.path.realpath(root)}
        self.inodes = {}
        self.changes = []  # every change, in order
        self.cwd = {}
        self.files = {}  # (pid, descriptor) -> OpenFile
        self.root_inode = self.load(before, {})

    def new_inode(self, kind, mode, **fields):
        inode = Inode(len(self.inodes) + 1, kind, mode, **fields)
        self.inodes[inode.number] = inode
        return inode

    def load(self, path, seen):
        info = os.lstat(path)
        key = (info.st_dev, info.st_ino)
        if key in seen:
            return seen[key]
        mode = stat.S_IMODE(info.st_mode)
        if stat.S_ISDIR(info.st_mode):
            inode = self.new_inode("dir", mode)
            seen[key] = inode
            for name in sorted(os.listdir(path)):
                inode.entries[name] = self.load(os.path.join(path, name), seen).number
            inode.durable_entries = dict(inode.entries)
        elif stat.S_ISLNK(info.st_mode):
            inode = self.new_inode("link", mode, target=os.readlink(path))
        else:
            with open(path, "rb") as f:
                inode = self.new_inode("file", mode, data=f.read())
        seen[key] = inode
        return inode

    # Names

    def relative(self, path):
        """The path inside the root ("" for the root), or None outside it."""
        path = os.path.normpath(path)
        for root in self.roots:
            if path == root:
                return ""
            if path.startswith(root + "/"):
                return path[len(root) + 1 :]
        return None

    def lookup(self, relative):
        inode = self.root_inode
        for part in [p for p in relative.split("/") if p]:
            if inode.kind != "dir" or part not in inode.entries:
                return None
            inode = self.inodes[inode.entries[part]]
        return inode

    def parent(self, relative):
        """(the directory inode, the last name) of a path inside the root."""
        head, _, name = relative.rpartition("/")
        directory = self.lookup(head)
        if directory is None or directory.kind != "dir":
            raise ValueError("no directory for " + relative)
        return directory, name

    def path_of(self, pid, dirfd, arg):
        """The path inside the root an argument names, or None."""
        path = string_argument(arg).decode("utf-8", "surrogateescape")
        if not path.startswith("/"):
            if dirfd is None or dirfd[0] == "AT_FDCWD":
                base = dirfd[1] if dirfd and dirfd[1] else self.cwd.get(pid)
            else:
                base = dirfd[1]
            if base is None:
                raise ValueError("a relative path with no directory known: " + path)
            path = os.path.join(base, path)
        return self.relative(path)

    def open_file(self, pid, arg):
        number, path = fd_argument(arg)
        opened = self.files.get((pid, number))
        if opened is None and path is not None:
            relative = self.relative(path)
            inode = self.lookup(relative) if relative is not None else None
            if inode is not None:
                opened = OpenFile(inode, False)
                self.files[(pid, number)] = opened
        return opened

    # Changes

    def change(self, kind, label, inodes, **fields):
        change = Change(len(self.changes) + 1, kind, label, **fields)
        self.changes.append(change)
        for inode in inodes:
            inode.pending.append(change)
        return change

    def set_names(self, label, sets):
        """One change of names: sets is [(directory inode, name, inode number or None)]."""
        for directory, name, number in sets:
            if number is None:
                directory.entries.pop(name, None)
            else:
                directory.entries[name] = number
        self.change("names", label, {d for d, _, _ in sets}, sets=[(d.number, n, i) for d, n, i in sets])

    def write(self, inode, offset, data, label):
        end = offset + len(data)
        if len(inode.data) < offset:
            inode.data.extend(bytes(offset - len(inode.data)))
        inode.data[offset:end] = data
        self.change("write", label, [inode], inode=inode.number, offset=offset, data=bytes(data))

    def cut(self, inode, length, label):
        del inode.data[length:]
        if len(inode.data) < length:
            inode.data.extend(bytes(length - len(inode.data)))
        self.change("cut", label, [inode], inode=inode.number, length=length)

    def flush(self, inode):
        if inode.kind == "dir":
            inode.durable_entries = dict(inode.entries)
        else:
            inode.durable_data = bytes(inode.data)
        inode.pending = []

    # The calls

    def call(self, pid, name, args, result):
        """Applies one finished call; a label when it changed or flushed something in the root."""
        if name == "openat" and args[0].startswith("AT_FDCWD<"):
            self.cwd[pid] = fd_argument(args[0])[1]
        if result.startswith("-1") or result.startswith("?"):
            return None
        handler = getattr(self, "call_" + name, None)
        if handler is None:
            if name in ("writev", "pwritev", "pwritev2", "sendfile", "copy_file_range",
                        "fallocate", "truncate", "sync_file_range", "symlink", "symlinkat",
                        "mknod", "mknodat"):
                for arg in args:
                    if arg.startswith('"') and self.path_of(pid, None, arg) is not None:
                        raise ValueError("a call the replayer does not model: " + name)
                    if re.match(r"^\d+<", arg) and self.open_file(pid, arg) is not None:
                        raise ValueError("a call the replayer does not model: " + name)
            return None
        return handler(pid, args, result)

    def call_open(self, pid, args, result, dirfd=None):
        relative = self.path_of(pid, dirfd, args[0])
        number = fd_argument(result)[0]
        self.files.pop((pid, number), None)
        if relative is None:
            return None
        flags = args[1]
        inode = self.lookup(relative)
        label = None
        if inode is None:
            if "O_CREAT" not in flags:
                return None
            directory, last = self.parent(relative)
            mode = int(args[2], 8) & ~0o022 if len(args) > 2 else 0o644
            inode = self.new_inode("file", mode)
            inode.durable_data = b""
            label = "create " + relative
            self.set_names(label, [(directory, last, inode.number)])
        elif "O_TRUNC" in flags and inode.kind == "file" and inode.data:
            label = "truncate " + relative
            self.cut(inode, 0, label)
        self.files[(pid, number)] = OpenFile(inode, "O_APPEND" in flags)
        return label

    def call_openat(self, pid, args, result):
        return self.call_open(pid, args[1:], result, dirfd=fd_argument(args[0]))

    def call_creat(self, pid, args, result):
        return self.call_open(pid, [args[0], "O_CREAT|O_WRONLY|O_TRUNC", args[1]], result)

    def call_close(self, pid, args, result):
        self.files.pop((pid, fd_argument(args[0])[0]), None)

    def call_dup(self, pid, args, result, new=None):
        opened = self.files.get((pid, fd_argument(args[0])[0]))
        number = new if new is not None else fd_argument(result)[0]
        self.files.pop((pid, number), None)
        if opened is not None:
            self.files[(pid, number)] = opened

    def call_dup2(self, pid, args, result):
        self.call_dup(pid, args, result, fd_argument(args[1])[0])

    call_dup3 = call_dup2

    def call_fcntl(self, pid, args, result):
        if args[1].startswith("F_DUPFD"):
            self.call_dup(pid, args, result)

    def call_lseek(self, pid, args, result):
        opened = self.open_file(pid, args[0])
        if opened is not None:
            opened.position = int(result.split()[0])

    def call_write(self, pid, args, result, offset=None):
        opened = self.open_file(pid, args[0])
        if opened is None or opened.inode.kind != "file":
            return None
        written = int(result.split()[0])
        data = string_argument(args[1])[:written]
        at = offset
        if at is None:
            at = len(opened.inode.data) if opened.append else opened.position
            opened.position = at + written
        label = "%s of %d bytes at %d to %s" % ("pwrite64" if offset is not None else "write",
                                               written, at, self.name_of(opened.inode))
        self.write(opened.inode, at, data, label)
        return label

    def call_pwrite64(self, pid, args, result):
        return self.call_write(pid, args, result, offset=int(args[3]))

    def call_ftruncate(self, pid, args, result):
        opened = self.open_file(pid, args[0])
        if opened is None:
            return None
        label = "ftruncate %s to %s" % (self.name_of(opened.inode), args[1])
        self.cut(opened.inode, int(args[1]), label)
        return label

    def call_fsync(self, pid, args, result):
        opened = self.open_file(pid, args[0])
        if opened is None:
            return None
        self.flush(opened.inode)
        return "fsync " + (self.name_of(opened.inode) or "the data directory")

    call_fdatasync = call_fsync

    def call_sync(self, pid, args, result):
        for inode in self.inodes.values():
            self.flush(inode)
        return "sync"

    call_syncfs = call_sync

    def call_fchmod(self, pid, args, result):
        opened = self.open_file(pid, args[0])
        if opened is not None:
            opened.inode.mode = int(args[1], 8)

    def call_mkdir(self, pid, args, result, dirfd=None):
        relative = self.path_of(pid, dirfd, args[0])
        if relative is None:
            return None
        directory, last = self.parent(relative)
        inode = self.new_inode("dir", int(args[1], 8) & ~0o022)
        self.set_names("mkdir " + relative, [(directory, last, inode.number)])
        return "mkdir " + relative

    def call_mkdirat(self, pid, args, result):
        return self.call_mkdir(pid, args[1:], result, dirfd=fd_argument(args[0]))

    def call_unlink(self, pid, args, result, dirfd=None, what="unlink"):
        relative = self.path_of(pid, dirfd, args[0])
        if relative is None:
            return None
        directory, last = self.parent(relative)
        self.set_names(what + " " + relative, [(directory, last, None)])
        return what + " " + relative

    def call_rmdir(self, pid, args, result):
        return self.call_unlink(pid, args, result, what="rmdir")

    def call_unlinkat(self, pid, args, result):
        what = "rmdir" if len(args) > 2 and "AT_REMOVEDIR" in args[2] else "unlink"
        return self.call_unlink(pid, args[1:], result, dirfd=fd_argument(args[0]), what=what)

    def call_rename(self, pid, args, result, dirfds=(None, None), what="rename"):
        source = self.path_of(pid, dirfds[0], args[0])
        target = self.path_of(pid, dirfds[1], args[1])
        if source is None and target is None:
            return None
        if source is None or target is None:
            raise ValueError("a rename into or out of the data directory: %s %s" % (args[0], args[1]))
        from_directory, from_name = self.parent(source)
        to_directory, to_name = self.parent(target)
        number = from_directory.entries[from_name]
        sets = [(to_directory, to_name, number)]
        if what == "rename":
            sets.insert(0, (from_directory, from_name, None))
        label = "%s %s to %s" % (what, source, target)
        self.set_names(label, sets)
        return label

    def call_renameat(self, pid, args, result):
        return self.call_rename(pid, [args[1], args[3]], result,
                                dirfds=(fd_argument(args[0]), fd_argument(args[2])))

    def call_renameat2(self, pid, args, result):
        if "RENAME_EXCHANGE" in args[4]:
            raise ValueError("RENAME_EXCHANGE is not modelled")
        return self.call_renameat(pid, args, result)

    def call_link(self, pid, args, result):
        return self.call_rename(pid, args, result, what="link")

    def call_linkat(self, pid, args, result):
        return self.call_rename(pid, [args[1], args[3]], result,
                                dirfds=(fd_argument(args[0]), fd_argument(args[2])), what="link")

    def name_of(self, inode):
        """A name of the inode as things stand, for the labels."""
        def walk(directory, prefix):
            for name, number in directory.entries.items():
                if number == inode.number:
                    return prefix + name
                child = self.inodes[number]
                if child.kind == "dir":
                    found = walk(child, prefix + name + "/")
                    if found:
                        return found
            return None
        return "" if inode is self.root_inode else walk(self.root_inode, "") or "(unlinked)"

    # The states

    def state(self, keep, cuts=None):
        """The tree as the disk would hold it with the changes `keep` says of those not durable:
        {path: (kind, mode, contents, inode number)}."""
        cuts = cuts or {}
        tree = {}

        def contents(inode):
            if inode.kind == "link":
                return inode.target.encode("utf-8", "surrogateescape")
            data = bytearray(inode.durable_data)
            for change in inode.pending:
                if not keep(change):
                    continue
                if change.kind == "cut":
                    del data[change.length :]
                    data.extend(bytes(change.length - len(data)))
                    continue
                written = change.data[: cuts.get(change.number, len(change.data))]
                if len(data) < change.offset:
                    data.extend(bytes(change.offset - len(data)))
                data[change.offset : change.offset + len(written)] = written
            return bytes(data)

        def entries(inode):
            names = dict(inode.durable_entries)
            for change in inode.pending:
                if keep(change):
                    for directory, name, number in change.sets:
                        if directory != inode.number:
                            continue
                        if number is None:
                            names.pop(name, None)
                        else:
                            names[name] = number
            return names

        def walk(directory, prefix, seen):
            for name, number in sorted(entries(directory).items()):
                inode = self.inodes[number]
                path = prefix + name
                if inode.kind == "dir":
                    if number in seen:
                        continue
                    tree[path] = ("dir", inode.mode, b"", number)
                    walk(inode, path + "/", seen | {number})
                else:
                    tree[path] = (inode.kind, inode.mode, contents(inode), number)

        walk(self.root_inode, "", {self.root_inode.number})
        return tree

    def variants(self):
        """(label, keep, cuts) of each state a power loss may leave now."""
        pending = []
        for inode in self.inodes.values():
            pending += inode.pending
        pending = sorted({c.number: c for c in pending}.values(), key=lambda c: c.number)
        writes = [c for c in pending if c.kind != "names"]
        names = [c for c in pending if c.kind == "names"]
        yield "everything kept", lambda c: True, None
        if not pending:
            return
        yield "nothing unflushed kept", lambda c: False, None
        for w in writes:
            yield "%s dropped" % w.label, lambda c, w=w: c is not w, None
            if len(writes) > 1:
                yield "%s kept alone" % w.label, lambda c, w=w: c.kind == "names" or c is w, None
            if w.kind == "write" and len(w.data) > 1:
                half = len(w.data) // 2
                yield ("%s cut to %d bytes" % (w.label, half),
                       lambda c, w=w: not (c.kind == "write" or c.kind == "cut") or
                       c.number <= w.number or c.inode != w.inode,
                       {w.number: half})
        for n in names:
            yield "%s undone" % n.label, lambda c, n=n: c is not n, None
        if len(names) > 1:
            yield "every unflushed change of names undone", lambda c: c.kind != "names", None
        if writes and names:
            yield "every unflushed write dropped", lambda c: c.kind == "names", None


def key_of(tree):
    digest = hashlib.sha1()
    for path in sorted(tree):
        kind, mode, data, _ = tree[path]
        digest.update(("%s\0%s\0%o\0%d\0" % (path, kind, mode, len(data))).encode())
        digest.update(data)
    return digest.hexdigest()


def operation_files(tree):
    """The files an operation is about: neither the backups nor the lock."""
    return {p: v[:3] for p, v in tree.items()
            if p not in ("backups", ".kolvandra.lock") and not p.startswith("backups/")}


def plan(trace, root, before, out, sample):
    model = Model(root, before)
    first = model.state(lambda c: True)
    states, seen, points = [], set(), 0
    for pid, name, args, result in calls(trace):
        label = model.call(pid, name, args, result)
        if label is None:
            continue
        points += 1
        for variant, keep, cuts in model.variants():
            tree = model.state(keep, cuts)
            key = key_of(tree)
            if key not in seen:
                seen.add(key)
                states.append(("after call %d (%s): %s" % (points, label, variant), tree))
    last = model.state(lambda c: True)
    total = len(states)
    if sample is not None and sample < len(states):
        ends = (operation_files(first), operation_files(last))
        halfway = [s for s in states if operation_files(s[1]) not in ends]
        pool = halfway if len(halfway) >= sample else states
        states = [pool[i * len(pool) // sample] for i in range(sample)]
    if os.path.exists(out):
        shutil.rmtree(out)
    os.makedirs(os.path.join(out, "blobs"))
    with open(os.path.join(out, "states"), "w") as listing:
        for index, (label, tree) in enumerate(states, 1):
            manifest = []
            for path, (kind, mode, data, number) in sorted(tree.items()):
                blob = hashlib.sha1(data).hexdigest()
                with open(os.path.join(out, "blobs", blob), "wb") as f:
                    f.write(data)
                manifest.append([path, kind, mode, blob, number])
            with open(os.path.join(out, "%d.json" % index), "w") as f:
                json.dump(manifest, f)
            listing.write("%d\t%s\n" % (index, label.replace("\t", " ").replace("\n", " ")))
    print("%d points, %d states%s" % (points, total,
                                      "" if len(states) == total else ", %d checked" % len(states)))


def apply(out, index, root):
    with open(os.path.join(out, "%s.json" % index)) as f:
        manifest = json.load(f)
    if os.path.lexists(root):
        shutil.rmtree(root)
    os.mkdir(root)
    made = {}
    for path, kind, mode, blob, number in manifest:
        target = os.path.join(root, path)
        if kind == "dir":
            os.mkdir(target)
        elif kind == "link":
            with open(os.path.join(out, "blobs", blob), "rb") as f:
                os.symlink(f.read(), target)
            continue
        elif number in made:
            os.link(made[number], target)
        else:
            shutil.copyfile(os.path.join(out, "blobs", blob), target)
            made[number] = target
        os.chmod(target, mode)


def main(argv):
    if len(argv) >= 5 and argv[0] == "plan":
        sample = None
        if len(argv) == 7 and argv[5] == "--sample":
            sample = int(argv[6])
        elif len(argv) != 5:
            raise SystemExit(__doc__)
        plan(argv[1], argv[2], argv[3], argv[4], sample)
    elif len(argv) == 4 and argv[0] == "apply":
        apply(argv[1], argv[2], argv[3])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
