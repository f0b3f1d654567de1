#!/usr/bin/env python3
"""Runs clang-tidy over the tree's sources of one compile database, a few at a time in one unit.

Most of what clang-tidy does for a source is parsing the Windows and C++ headers and matching its
checks over them; a unit that includes several sources of one target (same flags) does that once
for all of them. The checks are those of every source alone: a unit's sources are the main file's
includes, the header filter takes their paths, and the static analyzer is told to analyze
functions outside the main file too (which adds the tree's own headers, which it reads only
through calls otherwise). Sources that cannot share a unit (two of them define one name inside
their own anonymous namespaces) are split off where the compiler says, and a source whose unit
fails on its own is checked alone, as clang-tidy would check it without units.

usage: lint_units.py <database dir> <units dir> <jobs> <unit size> <clang-tidy> <argument...>
       the sources are read from standard input, one a line; the exit status is 1 on any finding.
"""
import collections
import json
import os
import re
import subprocess
import sys
import threading
from concurrent.futures import ThreadPoolExecutor

database, units_dir, jobs, unit_size, tidy = sys.argv[1:6]
arguments = sys.argv[6:]
jobs, unit_size = int(jobs), int(unit_size)
sources = [line for line in sys.stdin.read().splitlines() if line]
entries = json.load(open(os.path.join(database, "compile_commands.json")))
by_file = {}
for entry in entries:
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    by_file.setdefault(path, entry)


def command_of(entry):
    return entry["command"] if "command" in entry else " ".join(entry["arguments"])


# Sources with one command line (but for their own names) can share a unit.
groups = collections.OrderedDict()
for source in sources:
    entry = by_file[source]
    flags = re.sub(r" -o \S+| -MD| -MT \S+| -MF \S+", "", command_of(entry))
    groups.setdefault(flags.replace(entry["file"], ""), []).append(source)

os.makedirs(units_dir, exist_ok=True)
units_database = os.path.join(units_dir, "compile_commands.json")
unit_entries = []
unit_count = 0
lock_units = threading.Lock()


def unit_entry(members):
    """The database entry of a new unit file that includes the members, in their order."""
    global unit_count
    unit_count += 1
    path = os.path.join(units_dir, "unit-%d.cpp" % unit_count)
    with open(path, "w") as out:
        for member in members:
            out.write('#include "%s"  // NOLINT(bugprone-suspicious-include)\n' % member)
    entry = dict(by_file[members[0]])
    entry["command"] = command_of(entry).replace(entry["file"], path)
    entry.pop("arguments", None)
    entry["file"] = path
    return entry


def run(path, database_dir, extra):
    done = subprocess.run([tidy, "-p", database_dir, *arguments, *extra, path], capture_output=True, text=True)
    return done.returncode, done.stdout


# Where the first compile error is.
error_line = re.compile(r"^(/[^:]+):\d+:\d+: error: (.*) \[clang-diagnostic-error\]", re.M)


def check(members):
    """Checks the members, in a unit where there are several; the findings' text, or ''."""
    if len(members) == 1:
        status, out = run(members[0], database, [])
        return out if status else ""
    with lock_units:
        entry = unit_entry(members)
        unit_entries.append(entry)
        with open(units_database + ".new", "w") as out:
            json.dump(unit_entries, out, indent=0)
        os.replace(units_database + ".new", units_database)
    status, out = run(entry["file"], units_dir, ["--extra-arg=-Xclang", "--extra-arg=-analyzer-opt-analyze-headers"])
    if status == 0:
        return ""
    error = error_line.search(out)
    if not error:
        return out
    # The unit did not compile: the source with the first error leaves it, unless that is the
    # first source, whose error is then its own (checked alone, where it says so again).
    culprit = os.path.normpath(error.group(1))
    at = members.index(culprit) if culprit in members else 0
    if at == 0:
        return check(members[:1]) + check(members[1:])
    return check(members[:at] + members[at + 1 :]) + check([culprit])


work = []
for members in groups.values():
    for start in range(0, len(members), unit_size):
        work.append(members[start : start + unit_size])
# The largest units first, so that the last to end is a small one.
work.sort(key=len, reverse=True)
with ThreadPoolExecutor(jobs) as pool:
    findings = [found for found in pool.map(check, work) if found]
for found in findings:
    print(found, end="" if found.endswith("\n") else "\n")
print("lint: %d sources in %d units and %d alone" % (len(sources), sum(1 for w in work if len(w) > 1),
                                                       sum(1 for w in work if len(w) == 1)), file=sys.stderr)
sys.exit(1 if findings else 0)
