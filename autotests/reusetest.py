#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Telvane developers
# SPDX-License-Identifier: GPL-2.0-or-later
"""Checks that every file of the tree says under which licence it stands.

    python3 autotests/reusetest.py SOURCE_DIR

A file passes with SPDX copyright and licence tags near its top, with a FILE.license
beside it, or when REUSE.toml covers its path; every licence named must have its text
in LICENSES/. The files are those git tracks or, without git, those in the tree that
.gitignore does not leave out.
"""
import fnmatch
import os
import re
import subprocess
import sys
import tomllib

# Written in two parts, so that licence tools do not take this script's strings for tags.
COPYRIGHT_TAG = "SPDX-" + "FileCopyrightText:"
LICENCE_TAG = "SPDX-" + "License-Identifier:"
EXEMPT = ("LICENSES/", ".git/", "REUSE.toml")


def tracked_files(top):
    try:
        listed = subprocess.run(["git", "-C", top, "ls-files", "-z"], capture_output=True, check=True)
        return [name for name in listed.stdout.decode().split("\0") if name]
    except (OSError, subprocess.CalledProcessError):
        pass
    ignored = []
    with open(os.path.join(top, ".gitignore"), encoding="utf-8") as patterns:
        ignored = [line.strip() for line in patterns if line.strip() and not line.startswith("#")]
    files = []
    for folder, subfolders, names in os.walk(top):
        relative = os.path.relpath(folder, top)
        relative = "" if relative == "." else relative + "/"
        subfolders[:] = [d for d in subfolders if d != ".git" and not is_ignored(relative + d + "/", ignored)]
        files += [relative + name for name in names if name != ".git" and not is_ignored(relative + name, ignored)]
    return files


def is_ignored(path, patterns):
    for pattern in patterns:
        folder_only = pattern.endswith("/")
        if folder_only and not path.endswith("/"):
            continue
        bare = pattern.strip("/")
        target = path.rstrip("/")
        if pattern.startswith("/"):
            if fnmatch.fnmatchcase(target, bare):
                return True
        elif fnmatch.fnmatchcase(os.path.basename(target), bare):
            return True
    return False


def glob_regex(pattern):
    """REUSE.toml paths: * stays within a folder, ** crosses folders."""
    parts = re.split(r"(\*\*/|\*\*|\*|\?)", pattern)
    regex = ""
    for part in parts:
        regex += {"**/": "(?:.*/)?", "**": ".*", "*": "[^/]*", "?": "[^/]"}.get(part, re.escape(part))
    return re.compile(regex + r"\Z")


def licence_ids(expression):
    return [word for word in re.split(r"[\s()]+", expression) if word and word not in ("AND", "OR", "WITH")]


def main(top):
    annotations = []
    with open(os.path.join(top, "REUSE.toml"), "rb") as toml:
        for annotation in tomllib.load(toml).get("annotations", []):
            paths = annotation["path"]
            paths = [paths] if isinstance(paths, str) else paths
            annotations.append(([glob_regex(path) for path in paths], annotation))

    problems = []
    used = set()
    for name in sorted(tracked_files(top)):
        if name.startswith(EXEMPT) or name.endswith(".license"):
            continue
        path = os.path.join(top, name)
        if not os.path.isfile(path):
            continue
        covered = [a for regexes, a in annotations if any(r.match(name) for r in regexes)]
        if covered:
            for annotation in covered:
                used.update(licence_ids(annotation[LICENCE_TAG[:-1]]))
            continue
        header = path + ".license" if os.path.isfile(path + ".license") else path
        with open(header, "rb") as file:
            head = file.read(4096).decode("utf-8", "replace")
        found = re.findall(re.escape(LICENCE_TAG) + r"\s*([^\n*>]+)", head)
        if COPYRIGHT_TAG not in head or not found:
            problems.append(f"{name}: no {COPYRIGHT_TAG} and {LICENCE_TAG} near its top, nor in REUSE.toml")
        for expression in found:
            used.update(licence_ids(expression.strip().rstrip("-").strip()))

    for licence in sorted(used):
        if not os.path.isfile(os.path.join(top, "LICENSES", licence + ".txt")):
            problems.append(f"LICENSES/{licence}.txt is missing")
    for text in sorted(os.listdir(os.path.join(top, "LICENSES"))):
        if text.endswith(".txt") and text[:-4] not in used:
            problems.append(f"LICENSES/{text} is used by no file")

    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
