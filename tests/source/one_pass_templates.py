#!/usr/bin/env python3
"""Every text template is filled in one pass.

QString::arg filled link by link (T.arg(a).arg(b)) reads a "%2" that the
first value brought in (a percent-encoded file name, a user's text) as the
template's next place. The check lists every such chain in the sources;
with --fix it rewrites each as one call, T.arg(ArgText(a), ArgText(b)).
"""
import os
import re
import sys

SOURCE_DIRS = ("platform", "gridlib", "report", "app")
CHAIN_NEXT = re.compile(r"\s*\.arg\(")


def skip_literal(src, k):
    """k at a quote; the index after the literal (raw strings included)."""
    q = src[k]
    if q == '"' and k > 0 and src[k - 1] == "R":
        m = re.match(r'"([^(\s]*)\(', src[k:])
        if m:
            end = src.find(")" + m.group(1) + '"', k)
            return end + len(m.group(1)) + 2
    k += 1
    while k < len(src) and src[k] != q:
        k += 2 if src[k] == "\\" else 1
    return k + 1


def scan(src, k):
    """(index, character) from k on, outside literals and line comments."""
    while k < len(src):
        c = src[k]
        if c in "\"'":
            # a digit separator (1'000) is no character literal
            if c == "'" and k > 0 and src[k - 1].isalnum() and src[k + 1 : k + 2].isalnum():
                k += 1
                continue
            k = skip_literal(src, k)
            continue
        if src.startswith("//", k):
            k = src.find("\n", k)
            if k < 0:
                return
            continue
        yield k, c
        k += 1


def close_paren(src, k):
    """k just after '('; the index of the matching ')'."""
    depth = 1
    for k, c in scan(src, k):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                return k
    raise ValueError("unbalanced")


def split_args(text):
    """Top-level comma-separated parts of an argument list."""
    parts, depth, start, skip_to = [], 0, 0, -1
    for k, c in scan(text, 0):
        if k < skip_to:
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif c == "<" and re.match(r"\w", text[k - 1 : k] or " "):
            # a template argument list (static_cast<int>, std::max<Integer>)
            end = text.find(">", k)
            if end > 0 and re.fullmatch(r"[\w:\s,*&]*", text[k + 1 : end]):
                skip_to = end + 1
        elif c == "," and depth == 0:
            parts.append(text[start:k])
            start = k + 1
    parts.append(text[start:])
    return [p.strip() for p in parts]


def is_format_call(args):
    """.arg(value, fieldWidth, ...) rather than .arg(text, text, ...)."""
    return len(args) > 1 and re.fullmatch(r"-?\d+|[A-Z]\w*Width|Width|W", args[1]) is not None


def values_of(args):
    """The values one .arg( ) call brings, each as one-pass text."""
    if len(args) == 1 or is_format_call(args):
        return ["ArgText(" + ", ".join(args) + ")"]
    return ["ArgText(" + a + ")" for a in args]


def find_chains(src):
    """(start of the first '.arg(', end after the last ')', [arg lists])."""
    chains, i = [], 0
    while True:
        j = src.find(".arg(", i)
        if j < 0:
            return chains
        k = close_paren(src, j + 5)
        calls = [src[j + 5 : k]]
        end = k + 1
        while True:
            m = CHAIN_NEXT.match(src, end)
            if not m:
                break
            k = close_paren(src, m.end())
            calls.append(src[m.end() : k])
            end = k + 1
        if len(calls) > 1:
            chains.append((j, end, calls))
        i = end


def fix(src):
    out, last = [], 0
    for start, end, calls in find_chains(src):
        values = []
        for call in calls:
            values += values_of(split_args(call))
        out.append(src[last:start])
        out.append(".arg(" + ", ".join(values) + ")")
        last = end
    out.append(src[last:])
    return "".join(out)


LIMIT = 120
ONE_PASS = re.compile(r"\.arg\(\s*ArgText\(")


def lay_out(src):
    """Each one-pass .arg( ) on the line of its template where it fits, else
    on a line of its own under the template, its values one a line."""
    out, last, i = [], 0, 0
    while True:
        m = ONE_PASS.search(src, i)
        if not m:
            break
        j = m.start()
        k = close_paren(src, j + 5)
        values = split_args(src[j + 5 : k])
        pre_end = j
        while pre_end > 0 and src[pre_end - 1] in " \n":
            pre_end -= 1
        line_start = src.rfind("\n", 0, pre_end) + 1
        line_end = src.find("\n", k)
        line_end = len(src) if line_end < 0 else line_end
        one = ".arg(" + ", ".join(values) + ")"
        prefix, suffix = src[line_start:pre_end], src[k + 1 : line_end]
        if len(prefix) + len(one) + len(suffix) <= LIMIT:
            piece = one
        else:
            t = max(src.rfind("QStringLiteral(", 0, pre_end), src.rfind("QString::fromLatin1(", 0, pre_end))
            col = t - (src.rfind("\n", 0, t) + 1) + 4 if t >= 0 else len(prefix) - len(prefix.lstrip()) + 4
            if col + len(one) + len(suffix) <= LIMIT:
                piece = "\n" + " " * col + one
            else:
                piece = "\n" + " " * col + ".arg(" + (",\n" + " " * (col + 5)).join(values) + ")"
        out.append(src[last:pre_end])
        out.append(piece)
        last, i = k + 1, k
    out.append(src[last:])
    return "".join(out)


def sources(root):
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def main():
    args = sys.argv[1:]
    do_fix = "--fix" in args
    paths = [a for a in args if a != "--fix"]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    files = paths or list(sources(root))
    found = 0
    for path in files:
        with open(path, encoding="utf-8") as f:
            src = f.read()
        chains = find_chains(src)
        if not chains:
            continue
        if do_fix:
            with open(path, "w", encoding="utf-8") as f:
                f.write(lay_out(fix(src)))
            continue
        for start, _, _ in chains:
            found += 1
            print(f"{os.path.relpath(path, root)}:{src.count(chr(10), 0, start) + 1}: "
                  "a template filled link by link; fill it in one pass (ArgText)")
    if found:
        print(f"{found} templates filled link by link")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
