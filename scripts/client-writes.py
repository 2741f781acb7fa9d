#!/usr/bin/env python3
"""What each group's forms write, from the client's write trace.

Run the client's tests with VELMORA_WRITE_TRACE=FILE (each write the server
carried out, as "login<TAB>statement"), then

    scripts/client-writes.py FILE... > tests/db/ClientWrites.txt

Each line of the output is "group table ACTION column..." (DELETE has no
columns). The demo logins stand for their groups (db/demo_roles.sql); the
writes of any other login (the owner, as which most form tests sign in) are
the group "forms": what the forms write, whichever group is offered them.

    scripts/client-writes.py --check LIST TRACE...

tells each write of the traces that the list LIST lacks and fails, so that a
new write of a form cannot pass the rights test unseen (the test
write_trace_check runs it on app_tests' trace);

    scripts/client-writes.py --add LIST TRACE...

adds them to LIST, keeping its comments.
"""
import os
import re
import sys
from collections import defaultdict

GROUPS = {"sys": "admin", "master": "admin", "kladov": "clerk", "econom": "economist", "tehnolog": "user"}

IDENT = r'(?:"(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_$]*)'
NAME = IDENT + r'(?:\s*\.\s*' + IDENT + r')?'


def ident(text):
    text = text.strip()
    return text[1:-1].replace('""', '"') if text.startswith('"') else text.lower()


def table(text):
    parts = [ident(p) for p in re.findall(IDENT, text)]
    return ".".join(parts if len(parts) == 2 else ["public"] + parts)


def top_level(text, stop_words):
    """Text up to the first of Stop_words outside parentheses and quotes,
    split at its top-level commas."""
    items, depth, quote, start, i = [], 0, None, 0, 0
    while i < len(text):
        c = text[i]
        if quote:
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth < 0:
                break
        elif depth == 0 and c == ",":
            items.append(text[start:i])
            start = i + 1
        elif depth == 0 and re.match(r"\s(" + "|".join(stop_words) + r")\b", text[i:], re.I):
            break
        i += 1
    items.append(text[start:i])
    return [x for x in items if x.strip()]


def set_targets(text):
    cols = []
    for item in top_level(text, ["from", "where", "returning"]):
        target = item.split("=", 1)[0].strip()
        if target.startswith("("):
            cols += [ident(c) for c in re.findall(IDENT, target)]
        else:
            cols.append(ident(re.match(IDENT, target).group(0)))
    return cols


def cells(sql):
    if re.match(r"\s*with\b", sql, re.I):
        # The write after its common tables, if any: a query only reads.
        w = re.search(r"\)\s*((?:insert|update|delete)\b.*)$", sql, re.I)
        if not w:
            return
        sql = w.group(1)
    m = re.match(r"\s*insert\s+into\s+(" + NAME + r")(?:\s+as\s+" + IDENT + r")?\s*(\(([^)]*)\))?", sql, re.I)
    if m:
        cols = [ident(c) for c in re.findall(IDENT, m.group(3))] if m.group(3) else ["*"]
        yield table(m.group(1)), "INSERT", cols
        u = re.search(r"\bon\s+conflict\b.*?\bdo\s+update\s+set\s+(.*)$", sql, re.I)
        if u:
            yield table(m.group(1)), "UPDATE", set_targets(u.group(1))
        return
    m = re.match(r"\s*update\s+(?:only\s+)?(" + NAME + r")(?:\s+(?:as\s+)?(?!set\b)" + IDENT + r")?\s+set\s+(.*)$",
                 sql, re.I)
    if m:
        yield table(m.group(1)), "UPDATE", set_targets(m.group(2))
        return
    m = re.match(r"\s*delete\s+from\s+(?:only\s+)?(" + NAME + r")", sql, re.I)
    if m:
        yield table(m.group(1)), "DELETE", []
        return
    raise ValueError("not a write this script reads: " + sql)


def traced(paths):
    found = defaultdict(set)
    for path in paths:
        if not os.path.exists(path):
            continue   # a run that wrote nothing
        with open(path, encoding="utf-8") as f:
            for line in f:
                login, _, sql = line.rstrip("\n").partition("\t")
                for rel, action, cols in cells(sql):
                    found[(GROUPS.get(login, "forms"), rel, action)].update(cols)
    return found


def listed(path):
    """The comments and the cells of a list this script made."""
    comments, found = [], defaultdict(set)
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                comments.append(line.rstrip("\n"))
            elif line.split():
                group, rel, action, *cols = line.split()
                found[(group, rel, action)].update(cols)
    return comments, found


def lines(found):
    return [" ".join([group, rel, action] + sorted(cols)) for (group, rel, action), cols in sorted(found.items())]


def main():
    args = sys.argv[1:]
    if args[:1] not in (["--check"], ["--add"]):
        print("\n".join(lines(traced(args))))
        return 0
    mode, path, traces = args[0], args[1], args[2:]
    comments, found = listed(path)
    missing = defaultdict(set)
    for key, cols in traced(traces).items():
        # DELETE names no column: the table's line itself.
        if not cols and key not in found:
            missing[key] = set()
        elif cols - found.get(key, set()):
            missing[key] = cols - found.get(key, set())
    if mode == "--check":
        if missing:
            print("Writes of the client's tests that %s lacks (add them with scripts/client-writes.py --add):" % path)
            print("\n".join(lines(missing)))
            return 1
        return 0
    for key, cols in missing.items():
        found[key].update(cols)
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(comments + lines(found)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
