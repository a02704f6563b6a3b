#!/usr/bin/env python3
"""Writes a back review file of N 256-byte verse records for the word-search benchmark.

Usage: make_backrevw.py N FILE

Each record is a topic (16 bytes), a reference (16) and a text (224), padded with blanks, as the
program writes them. The texts are words of mixed case drawn from a small vocabulary, so folding
has letters to change; none holds a Q, so a key word with a Q matches no text.
"""
import random
import sys

WORDS = ("and the lord said unto them behold I am with you always even unto the end of "
         "the world for God so loved that he gave his only begotten Son whosoever believeth "
         "in him should not perish but have everlasting life Trust in thy heart lean not "
         "unto thine own understanding In all ways acknowledge him shall direct paths "
         "Be strong of good courage fear not neither be dismayed").split()
TOPICS = ["ASSURANCE", "Business", "GRACE", "prayer", "Faith", "OBEDIENCE", "Love", "HOPE"]
DISTINCT = 997  # records made before the pattern repeats


def record(rng, n):
    topic = rng.choice(TOPICS)
    reference = f"Ps {n % 150 + 1}:{n % 31 + 1} KJV"
    words, length = [], 0
    target = rng.randrange(60, 224)
    while True:
        word = rng.choice(WORDS)
        if length + len(word) + 1 > target:
            break
        words.append(word)
        length += len(word) + 1
    text = " ".join(words)
    return (topic.ljust(16) + reference.ljust(16)[:16] + text.ljust(224)[:224]).encode("ascii")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    count, path = int(sys.argv[1]), sys.argv[2]
    rng = random.Random(1987)
    pattern = [record(rng, n) for n in range(DISTINCT)]
    assert all(len(r) == 256 and b"Q" not in r.upper()[32:] for r in pattern)
    with open(path, "wb") as out:
        chunk = []
        for n in range(count):
            chunk.append(pattern[n % DISTINCT])
            if len(chunk) == 4096:
                out.write(b"".join(chunk))
                chunk.clear()
        out.write(b"".join(chunk))


if __name__ == "__main__":
    main()
