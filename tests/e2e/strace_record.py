"""A strace record read back: the calls of `strace -f -y -xx` (or without -xx), each finished call
with its arguments split, strings and the paths of descriptors as bytes."""
import re

LINE = re.compile(r"^(\d+) +(.*)$")
CALL = re.compile(r"^([a-z0-9_]+)\((.*)\) += (.*)$")
UNFINISHED = " <unfinished ...>"
RESUMED = re.compile(r"^<\.\.\. ([a-z0-9_]+) resumed>(.*)$")


def unescape(text):
    """The bytes of a string as strace prints it (-xx: every byte \\xHH; C escapes otherwise)."""
    out = bytearray()
    i = 0
    simple = {"n": 10, "t": 9, "r": 13, "v": 11, "f": 12, "\\": 92, '"': 34, "'": 39}
    while i < len(text):
        c = text[i]
        if c != "\\":
            out += c.encode("utf-8", "surrogateescape")
            i += 1
        elif text[i + 1] == "x":
            out.append(int(text[i + 2 : i + 4], 16))
            i += 4
        elif text[i + 1] in simple:
            out.append(simple[text[i + 1]])
            i += 2
        else:
            j = i + 1
            while j < len(text) and j < i + 4 and text[j] in "01234567":
                j += 1
            out.append(int(text[i + 1 : j], 8))
            i = j
    return bytes(out)


def split_arguments(text):
    """The top-level arguments of a call: quotes, <...>, brackets and braces kept whole."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(text):
        c = text[i]
        if c == '"':
            i += 1
            while text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif c in "<[{(":
            depth += 1
        elif c in ">]})":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(text[start:i].strip())
            start = i + 1
        i += 1
    if text[start:].strip():
        parts.append(text[start:].strip())
    return parts


def string_argument(arg):
    if not arg.startswith('"'):
        raise ValueError("not a string: " + arg)
    end = arg.rfind('"')
    if arg[end + 1 :].startswith("..."):
        raise ValueError("a string cut short (strace -s too small): " + arg[:60])
    return unescape(arg[1:end])


def fd_argument(arg):
    """(descriptor, the path strace shows for it) of `3</path>` or `AT_FDCWD</path>`."""
    match = re.match(r"^(-?\d+|AT_FDCWD)(?:<(.*)>)?$", arg, re.S)
    if not match:
        raise ValueError("not a descriptor: " + arg)
    path = unescape(match.group(2)).decode("utf-8", "surrogateescape") if match.group(2) else None
    return match.group(1), path


def calls(trace):
    """(pid, name, arguments, result) of each finished call, in the order they finished."""
    waiting = {}
    with open(trace, encoding="latin-1") as lines:
        for line in lines:
            match = LINE.match(line.rstrip("\n"))
            if not match:
                continue
            pid, text = match.group(1), match.group(2)
            if text.endswith(UNFINISHED):
                waiting[pid] = text[: -len(UNFINISHED)]
                continue
            resumed = RESUMED.match(text)
            if resumed:
                text = waiting.pop(pid) + resumed.group(2)
            call = CALL.match(text)
            if call:
                yield pid, call.group(1), split_arguments(call.group(2)), call.group(3)
