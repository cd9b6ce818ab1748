#!/usr/bin/env python3
"""Builds the benchmark corpora: a large nested tree of text files with a few
matching lines, and a smaller tree whose files are rewritten by the replace runs.

    make_corpus.py DIR [--size-mb N] [--files N]

Writes DIR/corpus (listing runs), DIR/rewrite.orig (pristine copy of the
rewrite tree), DIR/long (long host names in many folders up to six deep),
DIR/flat (one folder of long names), DIR/bigdir400.orig and DIR/bigdir4000.orig
(one folder whose every file is rewritten) and DIR/corpus.json (the needles
and what was planted).
The text is pseudo-random but the same for the same arguments.
"""
import argparse
import json
import os
import random

LIST_NEEDLE = "frobnicate_widget"
# Planted in mixed case; searched in upper case with ignore-case on.
CASE_NEEDLE = "QUANTUMFLUX"
CASE_VARIANTS = ["quantumflux", "QuantumFlux", "QUANTUMFLUX", "quantumFLUX"]
REWRITE_NEEDLE = "oldtoken"
REWRITE_REPLACEMENT = "newtoken2"

FANOUT = 8          # directories per level
DEPTH = 3           # levels of directories; files live in the deepest ones
MAX_LINE = 100      # well below the record limit, as in ordinary source text


def make_vocabulary(rng, count=3000):
    syllables = ["ka", "lo", "mi", "ne", "tar", "vel", "po", "sin", "dra", "qu", "fe",
                 "ro", "gi", "bal", "ush", "en", "or", "it", "ap", "ze"]
    words = set()
    while len(words) < count:
        words.add("".join(rng.choice(syllables) for _ in range(rng.randint(1, 4))))
    return sorted(words)


def make_line_pool(rng, vocabulary, count=200_000):
    """Lines of plain words, 20 to MAX_LINE characters, some indented like code."""
    pool = []
    for _ in range(count):
        target = rng.randint(20, MAX_LINE)
        words = []
        length = 0
        while length < target:
            word = rng.choice(vocabulary)
            words.append(word)
            length += len(word) + 1
        line = " ".join(words)[:MAX_LINE].rstrip()
        if rng.random() < 0.3:
            line = "    " + line[:MAX_LINE - 4]
        pool.append(line + "\n")
    return pool


def file_text(rng, pool, size):
    start = rng.randrange(len(pool))
    lines = []
    total = 0
    i = start
    while total < size:
        line = pool[i % len(pool)]
        lines.append(line)
        total += len(line)
        i += 1
    return lines


def plant(rng, lines, needle_forms, count):
    """Puts a needle into `count` random lines (each keeps its line end)."""
    for _ in range(count):
        at = rng.randrange(len(lines))
        words = lines[at].rstrip("\n").split(" ")
        words.insert(rng.randrange(len(words) + 1), rng.choice(needle_forms))
        lines[at] = " ".join(words)[:MAX_LINE + 20] + "\n"


def build_tree(root, rng, pool, file_count, mean_size, plants):
    """Writes file_count files spread over a FANOUT**DEPTH directory tree.

    plants maps a file index to a list of (needle forms, line count)."""
    leaves = []

    def walk(path, depth):
        if depth == DEPTH:
            leaves.append(path)
            return
        for d in range(FANOUT):
            walk(os.path.join(path, "d%d" % d), depth + 1)

    walk(root, 0)
    per_leaf = -(-file_count // len(leaves))
    total_bytes = 0
    index = 0
    for leaf in leaves:
        os.makedirs(leaf, exist_ok=True)
        for f in range(per_leaf):
            if index == file_count:
                break
            size = rng.randint(mean_size // 5, mean_size * 9 // 5)
            lines = file_text(rng, pool, size)
            for forms, count in plants.get(index, []):
                plant(rng, lines, forms, count)
            data = "".join(lines).encode("ascii")
            with open(os.path.join(leaf, "f%04d.txt" % f), "wb") as out:
                out.write(data)
            total_bytes += len(data)
            index += 1
    return total_bytes


NAME_CHARS = "abcdefghijklmnopqrstuvwxyz0123456789"
# The DOS view of a path has a 66-character limit: "C:\\LONG\\", the folders
# (an alias of at most 8 characters and a backslash each) and a file's 8.3 name.
FOLDER_ROOM = 66 - len("C:\\LONG\\") - 13


def long_name(rng, low, high):
    return "".join(rng.choice(NAME_CHARS) for _ in range(rng.randint(low, high)))


def file_name(rng, taken):
    """A host name of 3 to 14 characters, extension included: most need an alias."""
    while True:
        name = long_name(rng, 3, 14)
        if len(name) >= 7 and rng.random() < 0.7:
            name = name[:-4] + ".txt"
        if name not in taken:
            taken.add(name)
            return name


def write_files(rng, pool, folders, file_count, mean_size, plants):
    """file_count files of long names spread at random over folders; their bytes."""
    taken = {folder: set() for folder in folders}
    total = 0
    for index in range(file_count):
        folder = rng.choice(folders)
        lines = file_text(rng, pool, rng.randint(mean_size // 5, mean_size * 9 // 5))
        for forms, count in plants.get(index, []):
            plant(rng, lines, forms, count)
        data = "".join(lines).encode("ascii")
        with open(os.path.join(folder, file_name(rng, taken[folder])), "wb") as out:
            out.write(data)
        total += len(data)
    return total


def build_long_tree(root, rng, pool, file_count, folder_count, mean_size, plants):
    """folder_count folders of long names, up to six deep, holding file_count files."""
    folders = [(root, 0, 0)]  # path, depth, room its DOS name takes
    while len(folders) < folder_count + 1:
        parent, depth, used = rng.choice(folders)
        if depth == 6:
            continue
        name = long_name(rng, 3, 14)
        room = used + min(len(name), 8) + 1
        if room > FOLDER_ROOM or os.path.exists(os.path.join(parent, name)):
            continue
        os.makedirs(os.path.join(parent, name))
        folders.append((os.path.join(parent, name), depth + 1, room))
    return write_files(rng, pool, [f for f, _, _ in folders], file_count, mean_size, plants), \
        max(d for _, d, _ in folders)


def plant_needles(rng, file_count, count=30):
    plants = {}
    for index in rng.sample(range(file_count), count):
        plants.setdefault(index, []).append(([LIST_NEEDLE], rng.randint(1, 3)))
    for index in rng.sample(range(file_count), count):
        plants.setdefault(index, []).append((CASE_VARIANTS, rng.randint(1, 3)))
    return plants


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--size-mb", type=int, default=210)
    parser.add_argument("--files", type=int, default=20480)
    parser.add_argument("--rewrite-files", type=int, default=2000)
    parser.add_argument("--long-mb", type=int, default=256)
    parser.add_argument("--long-files", type=int, default=25000)
    parser.add_argument("--long-folders", type=int, default=400)
    parser.add_argument("--flat-files", type=int, default=30000)
    args = parser.parse_args()

    rng = random.Random(20261222)
    vocabulary = make_vocabulary(rng)
    pool = make_line_pool(rng, vocabulary)

    mean_size = args.size_mb * 1024 * 1024 // args.files
    plants = {}
    for index in rng.sample(range(args.files), 30):
        plants.setdefault(index, []).append(([LIST_NEEDLE], rng.randint(1, 3)))
    for index in rng.sample(range(args.files), 30):
        plants.setdefault(index, []).append((CASE_VARIANTS, rng.randint(1, 3)))
    corpus_bytes = build_tree(os.path.join(args.dir, "corpus"), rng, pool,
                              args.files, mean_size, plants)

    rewrite_plants = {index: [([REWRITE_NEEDLE], rng.randint(1, 5))]
                      for index in rng.sample(range(args.rewrite_files), args.rewrite_files // 10)}
    rewrite_bytes = build_tree(os.path.join(args.dir, "rewrite.orig"), rng, pool,
                               args.rewrite_files, 10 * 1024, rewrite_plants)

    long_plants = plant_needles(rng, args.long_files)
    long_bytes, long_depth = build_long_tree(os.path.join(args.dir, "long"), rng, pool, args.long_files,
                                             args.long_folders, args.long_mb * 1024 * 1024 // args.long_files,
                                             long_plants)
    flat = os.path.join(args.dir, "flat")
    os.makedirs(flat)
    flat_bytes = write_files(rng, pool, [flat], args.flat_files, 2048, plant_needles(rng, args.flat_files))
    # Every file of one folder holds the needle: the rewriting run changes them all.
    bigdir = {}
    for count in (400, 4000):
        folder = os.path.join(args.dir, "bigdir%d.orig" % count)
        os.makedirs(folder)
        write_files(rng, pool, [folder], count, 2048, {i: [([REWRITE_NEEDLE], 1)] for i in range(count)})
        bigdir[count] = folder

    info = {
        "long_files": args.long_files,
        "long_folders": args.long_folders,
        "long_depth": long_depth,
        "long_bytes": long_bytes,
        "flat_files": args.flat_files,
        "flat_bytes": flat_bytes,
        "corpus_files": args.files,
        "corpus_bytes": corpus_bytes,
        "list_needle": LIST_NEEDLE,
        "list_needle_files": sum(1 for p in plants.values() for forms, _ in p if forms == [LIST_NEEDLE]),
        "case_needle": CASE_NEEDLE,
        "case_needle_files": sum(1 for p in plants.values() for forms, _ in p if forms == CASE_VARIANTS),
        "rewrite_files": args.rewrite_files,
        "rewrite_bytes": rewrite_bytes,
        "rewrite_needle": REWRITE_NEEDLE,
        "rewrite_replacement": REWRITE_REPLACEMENT,
        "rewrite_needle_files": len(rewrite_plants),
    }
    with open(os.path.join(args.dir, "corpus.json"), "w") as out:
        json.dump(info, out, indent=1)
    print("corpus: %d files, %.1f MB; rewrite corpus: %d files, %.1f MB"
          % (args.files, corpus_bytes / 1e6, args.rewrite_files, rewrite_bytes / 1e6))


if __name__ == "__main__":
    main()
