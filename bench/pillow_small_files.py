#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Times Pillow reading small XBM files, hot, in this one process.

    pillow_small_files.py [--check] FILE...

Prints "refused FILE" for each file Pillow cannot read, then (without
--check) "seconds per file S": the fastest of five repetitions, each
Image.open and load of every readable file, round after round for at least
0.3 s. The benchmark times its own readers the same way.
"""
import sys
import time

from PIL import Image

REPETITIONS = 5
MIN_SECONDS = 0.3


def read(path):
    with Image.open(path) as image:
        image.load()


def readable(paths):
    kept = []
    for path in paths:
        try:
            read(path)
            kept.append(path)
        except Exception:  # anything Pillow refuses the file with
            print("refused " + path)
    return kept


def seconds_per_file(paths):
    best = None
    for _ in range(REPETITIONS):
        rounds = 0
        start = time.perf_counter()
        while True:
            for path in paths:
                read(path)
            rounds += 1
            elapsed = time.perf_counter() - start
            if elapsed >= MIN_SECONDS:
                break
        per_file = elapsed / (rounds * len(paths))
        best = per_file if best is None else min(best, per_file)
    return best


def main(argv):
    check_only = len(argv) > 0 and argv[0] == "--check"
    paths = readable(argv[1:] if check_only else argv)
    if not check_only:
        if not paths:
            return 1
        print("seconds per file %.9g" % seconds_per_file(paths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
