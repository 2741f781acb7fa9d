#!/usr/bin/env python3
"""Every login a test adds to the server is a testsupport::TestLogin.

The test programs share one server, and its logins are one list for all of
them: a census reads it (every login has a connection limit and a lock
timeout, all of them fit the server's connections). A login a test makes by
hand has neither, or stays after the test, and the census then fails for
whichever program runs after it. The check reads every file of the tests,
benchmarks and fuzzers and lists each statement that makes a role able to
sign in (CREATE ROLE or CREATE USER, not NOLOGIN) outside the one helper.
"""
import os
import re
import sys

ROOTS = ("tests", "bench", "fuzz")
HELPER = os.path.join("tests", "support", "TestDatabase.cpp")
# A role made there: up to the end of the statement or of the string.
MAKES_ROLE = re.compile(r"create\s+(?:role|user)\b([^;\"]*)", re.IGNORECASE)
SUFFIXES = (".cpp", ".h", ".py", ".sh", ".sql")


def found(root):
    for top in ROOTS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root)
                if not name.endswith(SUFFIXES) or rel == HELPER or rel == os.path.join("tests", "source", "test_logins.py"):
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        for m in MAKES_ROLE.finditer(line):
                            if not re.search(r"\bnologin\b", m.group(1), re.IGNORECASE):
                                yield f"{rel}:{number}: {line.strip()}"


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    made = list(found(root))
    for line in made:
        print(line)
    if made:
        print(f"{len(made)} login(s) made by hand: make them a testsupport::TestLogin")
        return 1
    print("every login the tests add is a TestLogin")
    return 0


if __name__ == "__main__":
    sys.exit(main())
