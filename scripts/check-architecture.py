#!/usr/bin/env python3
"""Checks that docs/architecture.md names every source file of the tree.

A source file is a tracked (or new, not ignored) .cc or .h file that is not
a test (*_test.cc) nor approved test data. It counts as named when the
document names it (by its path or its file name), and a system file
(foo-posix.cc, foo-win32.cc) also when the document names the pair as
`foo-*.cc` or as `foo-posix.cc` / `-win32.cc`. A header counts as named
when the .cc of its name (or its system files) is. It also lists the file
names the document gives that no longer exist. Exits 1 when anything is
missing or stale.
"""

import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DOCUMENT = "docs/architecture.md"


def tree_files():
    listed = subprocess.run(
        ["git", "-C", ROOT, "ls-files", "-co", "--exclude-standard"],
        capture_output=True, text=True, check=True).stdout.split("\n")
    return [f for f in listed if f and os.path.exists(os.path.join(ROOT, f))]


def is_source(path):
    return (path.endswith((".cc", ".h")) and not path.endswith("_test.cc")
            and "/testdata/" not in path)


def names(document, word):
    return re.search(r"(?<![\w.-])" + re.escape(word) + r"(?![\w-])", document) is not None


def is_named(document, path):
    base = os.path.basename(path)
    if path in document or names(document, base):
        return True
    system = re.fullmatch(r"(.*)-(posix|win32)(\.cc|\.h)", base)
    if not system:
        return False
    stem, which, ending = system.groups()
    if names(document, stem + "-*" + ending):
        return True
    # "`foo-posix.cc` / `-win32.cc`" names both files of the pair.
    pair = re.escape(stem + "-posix" + ending) + r"`?\s*/\s*`?-" + which + re.escape(ending)
    return which == "win32" and re.search(pair, document) is not None


def main():
    with open(os.path.join(ROOT, DOCUMENT), encoding="utf-8") as text:
        document = text.read()
    files = tree_files()
    sources = [f for f in files if is_source(f)]
    missing = []
    for path in sources:
        if is_named(document, path):
            continue
        if path.endswith(".h"):
            stem = os.path.basename(path)[:-2]
            own = re.compile(re.escape(stem) + r"(-(posix|win32))?\.cc")
            if any(own.fullmatch(os.path.basename(f)) and is_named(document, f) for f in sources):
                continue
        missing.append(path)
    known = {os.path.basename(f) for f in files} | set(files)
    stale = sorted({
        name for name in re.findall(r"[\w./*-]+\.(?:cc|h)\b", document)
        if not name.startswith("-") and "*" not in name and "foo" not in name
        and name not in known and os.path.basename(name) not in known})
    for path in missing:
        print(f"{DOCUMENT} does not name {path}")
    for name in stale:
        print(f"{DOCUMENT} names {name}, which does not exist")
    return 1 if missing or stale else 0


if __name__ == "__main__":
    sys.exit(main())
