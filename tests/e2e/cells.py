#!/usr/bin/env python3
"""Reads `tmux capture-pane -p -e -N` on standard input and prints the cells asked for.

Usage: cells.py ROW COLUMN [COUNT]   (from 1)

Prints one line a cell: the character, then fg=N bg=N (ANSI 0-15, - for the terminal's own),
and bold, blink, reverse where set. tmux writes only the changes of attributes, so they are
followed from the start of the capture."""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(text):
    style = {"fg": None, "bg": None, "bold": False, "blink": False, "reverse": False}
    rows = []
    for line in text.split("\n"):
        row, i = [], 0
        while i < len(line):
            match = SGR.match(line, i)
            if not match:
                row.append((line[i], dict(style)))
                i += 1
                continue
            params = [int(p) if p else 0 for p in match.group(1).split(";")]
            k = 0
            while k < len(params):
                p = params[k]
                if p == 0:
                    style = {"fg": None, "bg": None, "bold": False, "blink": False,
                             "reverse": False}
                elif p in (1, 5, 7):
                    style[{1: "bold", 5: "blink", 7: "reverse"}[p]] = True
                elif p in (22, 25, 27):
                    style[{22: "bold", 25: "blink", 27: "reverse"}[p]] = False
                elif 30 <= p <= 37 or 90 <= p <= 97:
                    style["fg"] = p - 30 if p < 90 else p - 82
                elif 40 <= p <= 47 or 100 <= p <= 107:
                    style["bg"] = p - 40 if p < 100 else p - 92
                elif p == 39:
                    style["fg"] = None
                elif p == 49:
                    style["bg"] = None
                elif p in (38, 48):
                    k += 2
                k += 1
            i = match.end()
        rows.append(row)
    return rows


def main():
    row, column = int(sys.argv[1]), int(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1
    grid = cells(sys.stdin.read())
    for c in range(column, column + count):
        line = grid[row - 1] if row - 1 < len(grid) else []
        ch, style = line[c - 1] if c - 1 < len(line) else (" ", {"fg": None, "bg": None})
        words = [ch, f"fg={'-' if style['fg'] is None else style['fg']}",
                 f"bg={'-' if style['bg'] is None else style['bg']}"]
        words += [name for name in ("bold", "blink", "reverse") if style.get(name)]
        print(" ".join(words))


if __name__ == "__main__":
    main()
