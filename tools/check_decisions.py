#!/usr/bin/env python3
"""Checks the citations of decisions against docs/decisions.md.

Every "DECISIONS D<n>" in the repository's code, tests, scripts and documents must have an entry
("### D<n> ...") in docs/decisions.md, and a decision is cited in that form only: a decision number
standing alone (in parentheses, before a colon, with "'s") is refused, so that a search for
"DECISIONS D" finds every citation. A path that an entry names in backquotes must exist, so the record
follows the code when files move. Quoted test data, a number inside a name (a surface's depth after a
slash) and zero-padded labels are not citations.

usage: check_decisions.py [REPOSITORY_ROOT]   (default: the folder above this script's)
Prints one line per fault, "path:line: what", and exits 1 when there is any.
"""

import os
import re
import sys

RECORD = os.path.join("docs", "decisions.md")
ENTRY = re.compile(r"^#{2,3} D([1-9][0-9]*)\b")
CITATION = re.compile(r"DECISIONS D([0-9]+)\b")
# A decision number standing as a word of its own: not part of a name (after a slash, a dot, a letter or
# a digit, as in a surface's "/D24/" or a hexadecimal constant), not quoted data, not a zero-padded label.
BARE = re.compile(r"(?<![\w/.\"'-])D([1-9][0-9]?)(?![\w/\"-]|'(?!s\b))")
BACKQUOTED = re.compile(r"`([^`\s]+)`")

SOURCE_SUFFIXES = {".h", ".hpp", ".c", ".cc", ".cpp", ".lua", ".pkg", ".py", ".sh", ".cmake", ".md", ".supp"}
SOURCE_NAMES = {"CMakeLists.txt", "Makefile"}
# Data, not prose: fixtures and fuzzing corpora may hold any bytes.
DATA_FOLDERS = {os.path.join("tests", "fixtures"), os.path.join("fuzz", "corpus")}
# The checker's own cases, which are bare citations on purpose.
EXEMPT = {os.path.join("tests", "tools", "test_check_decisions.py")}


def is_source(path):
    name = os.path.basename(path)
    if name in SOURCE_NAMES or os.path.splitext(name)[1] in SOURCE_SUFFIXES:
        return True
    if os.path.splitext(name)[1]:
        return False
    # A script without a suffix (tools/run-game.sh's companions).
    try:
        with open(path, "rb") as f:
            return f.read(2) == b"#!"
    except OSError:
        return False


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        # Hidden folders, build trees (they hold a CMakeCache.txt) and data folders are not read.
        subfolders[:] = sorted(
            s for s in subfolders
            if not s.startswith(".")
            and not os.path.exists(os.path.join(folder, s, "CMakeCache.txt"))
            and os.path.normpath(os.path.join(relative, s)) not in DATA_FOLDERS)
        for name in sorted(files):
            path = os.path.join(folder, name)
            if is_source(path) and os.path.relpath(path, root) not in EXEMPT:
                yield path


def read_entries(root):
    """The numbers that have an entry, or None when the record is missing."""
    try:
        with open(os.path.join(root, RECORD), encoding="utf-8") as f:
            return {int(m.group(1)) for m in map(ENTRY.match, f) if m}
    except FileNotFoundError:
        return None


def check(root):
    """The faults found under `root`, each "path:line: what"."""
    faults = []
    entries = read_entries(root)
    if entries is None:
        return ["%s: missing: it holds the entries that citations name" % RECORD]
    top_level = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}
    for path in source_files(root):
        relative = os.path.relpath(path, root)
        is_record = relative == RECORD
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                if "D" not in line and not is_record:
                    continue
                where = "%s:%d" % (relative, number)
                if is_record and ENTRY.match(line):
                    continue
                for m in CITATION.finditer(line):
                    if int(m.group(1)) not in entries:
                        faults.append("%s: DECISIONS D%s has no entry in %s" % (where, m.group(1), RECORD))
                for m in BARE.finditer(line):
                    if not line[:m.start()].endswith("DECISIONS "):
                        faults.append('%s: "%s" cites a decision without the one form; write "DECISIONS D%s"'
                                      % (where, line[max(0, m.start() - 1):m.end() + 1].strip(), m.group(1)))
                if is_record:
                    for m in BACKQUOTED.finditer(line):
                        named = m.group(1).rstrip("/")
                        first = named.split("/")[0]
                        if "/" in named and first in top_level and "*" not in named \
                                and not os.path.exists(os.path.join(root, named)):
                            faults.append("%s: %s does not exist" % (where, named))
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    if faults:
        print("%d fault(s); see %s for the citation form" % (len(faults), RECORD))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
