#!/usr/bin/env python3
"""Says every test that ctest skipped, or a case inside a test that skipped itself, with
its reason, from ctest's log (Testing/Temporary/LastTest.log of the build folder given).

ctest keeps the output of passing tests to itself, and a GoogleTest case that calls
GTEST_SKIP, an end-to-end case that prints "SKIP name: reason" and a script that prints
"skipped: reason" all pass as far as its summary goes."""

import re
import sys

BLOCK_START = re.compile(r"^\d+/\d+ Testing: (.+)$")
GTEST_SKIPPED_AT = re.compile(r"^.+:\d+: Skipped$")
GTEST_SKIPPED = re.compile(r"^\[  SKIPPED \] (\S+)(?: \(\d+ ms\))?$")
CASE_SKIPPED = re.compile(r"^(?:SKIP (.+)|skipped: (.+))$")


def skips_of_block(test, lines):
    """(test, reason) for each skip said in one test's output."""
    found = []
    for i, line in enumerate(lines):
        if GTEST_SKIPPED_AT.match(line):
            reason = []
            for follow in lines[i + 1:]:
                if GTEST_SKIPPED.match(follow):
                    break
                reason.append(follow.strip())
            found.append((test, " ".join(r for r in reason if r) or "no reason given"))
        match = CASE_SKIPPED.match(line)
        if match:
            found.append((test, match.group(1) or match.group(2)))
    return found


def skips(log_lines):
    found = []
    test, block = None, []
    for line in log_lines:
        start = BLOCK_START.match(line)
        if start:
            if test:
                found += skips_of_block(test, block)
            test, block = start.group(1), []
        elif test:
            block.append(line.rstrip("\n"))
    if test:
        found += skips_of_block(test, block)
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: skips.py BUILD_FOLDER PASS_NAME")
    folder, pass_name = sys.argv[1:]
    with open("%s/Testing/Temporary/LastTest.log" % folder, encoding="utf-8", errors="replace") as log:
        found = skips(log)
    if not found:
        print("%s: no test was skipped" % pass_name)
        return
    print("%s: %d skipped:" % (pass_name, len(found)))
    for test, reason in found:
        print("  %s: %s" % (test, reason))


if __name__ == "__main__":
    main()
