#!/usr/bin/env python3
"""Runs clang-tidy over the tree's sources of one compile database: its static analyzer over each
source alone, and its other checks over a few sources at a time in one unit.

Most of what clang-tidy's matching checks do for a source is parsing the Windows and C++ headers
and matching over them; a unit that includes several sources with one command line does that once
for all of them, and each check still sees each source's own code as it would alone (the header
filter takes the sources' paths). The analyzer reads a function in the light of the others it can
see, so it gets each source alone, as the compiler compiles it. Sources that cannot share a unit
(two of them define one name inside their anonymous namespaces) are split off where the compiler
says, and a source whose unit fails on its own error is checked alone.

usage: lint_units.py <database dir> <units dir> <jobs> <unit size> <clang-tidy> <argument...>
       the sources are read from standard input, one a line; the exit status is 1 on any finding
       and on any run of clang-tidy that failed without saying why.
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
by_file = collections.defaultdict(list)
for entry in entries:
    by_file[os.path.normpath(os.path.join(entry["directory"], entry["file"]))].append(entry)


def command_of(entry):
    return entry["command"] if "command" in entry else " ".join(entry["arguments"])


# Sources with one command line (but for their own names) can share a unit. A source compiled
# more than one way, or whose findings the header filter would not take from a unit, is alone.
header_filter = re.compile(next(a.split("=", 1)[1] for a in arguments if a.startswith("--header-filter=")))
groups = collections.OrderedDict()
for source in sources:
    entry = by_file[source][0]
    flags = re.sub(r" -o \S+| -MD| -MT \S+| -MF \S+", "", command_of(entry)).replace(entry["file"], "")
    if len(by_file[source]) > 1 or not header_filter.search(source):
        flags = source
    groups.setdefault((entry["directory"], flags), []).append(source)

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
    entry = dict(by_file[members[0]][0])
    entry["command"] = command_of(entry).replace(entry["file"], path)
    entry.pop("arguments", None)
    entry["file"] = path
    return entry


def run(path, database_dir, extra):
    """clang-tidy's findings for the path, or '' when it found nothing."""
    done = subprocess.run([tidy, "-p", database_dir, *arguments, *extra, path], capture_output=True, text=True)
    if done.returncode == 0:
        return ""
    # A run that failed without a finding (a crash, a bad argument) must not pass for clean.
    return done.stdout if done.stdout.strip() else "lint: clang-tidy ended with %d on %s:\n%s" % (
        done.returncode, path, done.stderr)


# The analyzer's checks as the configuration has them, and the others.
listed = subprocess.run([tidy, "--list-checks", *[a for a in arguments if a.startswith("--config-file=")]],
                        capture_output=True, text=True, check=True).stdout.split()
analyzer_checks = [c for c in listed if c.startswith("clang-analyzer-")]
if not analyzer_checks or len(listed) - len(analyzer_checks) < 10:
    sys.exit("lint: clang-tidy lists %d checks, %d of them the analyzer's" % (len(listed), len(analyzer_checks)))
only_analyzer = ["--checks=-*," + ",".join(analyzer_checks)]
no_analyzer = ["--checks=-clang-analyzer-*"]


# Where the first compile error is.
error_line = re.compile(r"^(/[^:]+):\d+:\d+: error: (.*) \[clang-diagnostic-error\]", re.M)


def check(members):
    """The matching checks over the members, in a unit where there are several; their findings."""
    if len(members) == 1:
        return run(members[0], database, no_analyzer)
    with lock_units:
        entry = unit_entry(members)
        unit_entries.append(entry)
        with open(units_database + ".new", "w") as out:
            json.dump(unit_entries, out, indent=0)
        os.replace(units_database + ".new", units_database)
    out = run(entry["file"], units_dir, no_analyzer)
    error = error_line.search(out)
    if not error:
        return out
    # The unit did not compile: the source with the error leaves it, unless that is the first
    # source (or none of them), whose error is then its own (checked alone, where it says so again).
    culprit = os.path.normpath(error.group(1))
    at = members.index(culprit) if culprit in members else 0
    if at == 0:
        return check(members[:1]) + check(members[1:])
    return check(members[:at] + members[at + 1 :]) + check([culprit])


def analyze(source):
    return run(source, database, only_analyzer)


work = []
for members in groups.values():
    for start in range(0, len(members), unit_size):
        work.append(members[start : start + unit_size])
# The longest work first, so that the last to end is short: the units, then the sources.
work.sort(key=len, reverse=True)
with ThreadPoolExecutor(jobs) as pool:
    done = [pool.submit(check, members) for members in work] + [pool.submit(analyze, source) for source in sources]
    findings = [found for found in (each.result() for each in done) if found]
for found in findings:
    print(found, end="" if found.endswith("\n") else "\n")
print("lint: %d sources in %d units and %d alone, and each alone for the analyzer" % (
    len(sources), sum(1 for w in work if len(w) > 1), sum(1 for w in work if len(w) == 1)), file=sys.stderr)
sys.exit(1 if findings else 0)
