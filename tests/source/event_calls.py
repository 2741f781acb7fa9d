#!/usr/bin/env python3
"""Every published event and handler of the libraries is raised through RaiseEvent.

RaiseEvent holds what the caller goes on with after a handler (the sender,
its grid, the grid's form, the dataset) until the outermost call ends, so a
delete of any of them meanwhile waits; a handler called any other way runs
with nothing held, and what it frees is used after it.

The check reads the folders below; RaiseEventAnswer, for a handler that
answers, is RaiseEvent too. A handler is a member registered as a
published event (.Event("Name", &Class::Member)) or a member held as a
handler (a std::function, a T...Event/Proc/Func/Callback/Handler, a function
pointer). A call of one fails: by its name, through a copy or a reference in
a local (whatever the local is named), through std::invoke or std::apply, or
through std::bind, or through a member pointer to a handler. Naming it as
RaiseEvent's handler argument is the one way.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import destructor_calls as dc  # noqa: E402

# The folders whose events are raised only through RaiseEvent.
CHECKED = ("platform/", "report/", "gridlib/")
# The one way: its own body calls the handler it is given.
RAISER = "RaiseEvent"
# Its sibling for a handler whose answer the caller takes.
RAISERS = r"\b(?:RaiseEvent|RaiseEventAnswer)\s*\("
REGISTERED = re.compile(r"\.Event\(\s*\"\w+\"\s*,\s*&[\w:]+::(\w+)\s*\)")


def checked(path):
    return path.startswith(CHECKED)


def handler_names(files):
    names = set()
    for _, src in files:
        names.update(REGISTERED.findall(src))
        for m in dc.HANDLER.finditer(src):
            names.update(n.strip(" *") for n in m.group(1).split(","))
    # A handler of the libraries is named for when it runs.
    return {n for n in names if re.match(r"(?:F?On|Before|After)[A-Z]\w*$", n)}


def raiser_spans(src):
    """The text ranges of the raiser's argument lists."""
    spans = []
    for m in re.finditer(RAISERS, src):
        k, depth = m.end(), 1
        while depth and k < len(src):
            depth += {"(": 1, ")": -1}.get(src[k], 0)
            k += 1
        spans.append((m.start(), k))
    return spans


def inside(spans, at):
    return any(a <= at < b for a, b in spans)


def close(src, at):
    """Just past the parenthesis that closes the one opened just before at."""
    depth = 1
    while depth and at < len(src):
        depth += {"(": 1, ")": -1}.get(src[at], 0)
        at += 1
    return at


def calls(path, src, handlers):
    """(line, what) of each handler called other than through the raiser."""
    out = []
    spans = raiser_spans(src)
    line = lambda at: src.count("\n", 0, at) + 1  # noqa: E731
    member = r"(?:(?:\w+|\))\s*(?:->|\.)\s*)*"
    names = "|".join(sorted(map(re.escape, handlers), key=len, reverse=True))
    # A handler called by its name.
    for m in re.finditer(r"(?<![\w:])%s(%s)\s*\(" % (member, names), src):
        before = src[:m.start()].rstrip()
        if re.search(r"(?:\b(?:void|bool|auto|const|virtual|static|inline)|[\w>&*]\s+[&*]*)$", before) and \
                not re.search(r"\b(?:return|else|do)$", before):
            continue   # a declaration or a definition of that name
        if before.endswith("::") or before.endswith("&"):
            continue   # a member named, not called
        if inside(spans, m.start()):
            continue
        if re.match(r"\s*\)", src[m.end():]):
            continue   # Name(): the getter of a handler kept elsewhere
        if re.search(r"\)\s*(?:noexcept\s*)?:(?!:)[^;{}]*$", before) and re.match(r"\s*[,{]", src[close(src, m.end()):]):
            continue   # a constructor's member initialiser
        out.append((line(m.start()), f"{m.group(1)} called directly"))
    # A handler given to std::invoke, std::apply or std::bind.
    for m in re.finditer(r"\bstd::(invoke|apply|bind)\s*\(\s*%s(%s)\b" % (member, names), src):
        if not inside(spans, m.start()):
            out.append((line(m.start()), f"{m.group(2)} called through std::{m.group(1)}"))
    # A handler reached through a member pointer to one: (this->*Handler)(...).
    pointers = set(re.findall(r"\bT\w*(?:Event|Proc|Func|Callback|Handler)\w*\s+[\w:]+::\*\s*(\w+)", src))
    for m in re.finditer(r"\(\s*[\w:]+\s*(?:->|\.)\*\s*(\w+)\s*\)\s*\(", src):
        if m.group(1) in pointers and not inside(spans, m.start()):
            out.append((line(m.start()), f"a handler called through the member pointer '{m.group(1)}'"))
    # A handler copied or referred to by a local, which is called.
    for m in re.finditer(r"(?:\bauto|\bstd::function<[^;=]*>|\bT\w*(?:Event|Proc|Func|Callback|Handler)\w*)"
                         r"\s*(?:const\s*)?[&*]{0,2}\s*(\w+)\s*(?:=|\{|\()\s*%s(%s)\s*[;})]" % (member, names),
                         src):
        local, handler = m.group(1), m.group(2)
        rest = src[m.end():]
        end = dc.body_at(rest, 0)[1] if "}" in rest else len(rest)
        for c in re.finditer(r"(?<![\w.>:])%s\s*\(" % re.escape(local), rest[:end]):
            at = m.end() + c.start()
            if not inside(spans, at):
                out.append((line(at), f"{handler} called through its copy '{local}'"))
    return out


# What the check must catch, each alone: it fails on every one.
MUST_CATCH = {
    "a direct call": "void TColumnEh::Post() { if (OnUpdateData) OnUpdateData(this, T, V, U, H); }",
    "a copy named like a type":
        "void TColumnEh::Post() { const auto H = OnUpdateData; if (H) H(this, T, V, U, D); }",
    "a reference in a local": "void TColumnEh::Post() { auto& Fn = OnUpdateData; Fn(this, T, V, U, D); }",
    "std::invoke": "void TColumnEh::Post() { std::invoke(OnUpdateData, this, T, V, U, D); }",
    "a member's handler": "void TGrid::Paint() { Column->OnGetCellParams(this, Column, F, C, S); }",
    "a member pointer to a handler":
        "void TDataSet::Run(TDataSetNotifyEvent TDataSet::*Handler) { if (this->*Handler) (this->*Handler)(this); }",
    "a copy in a local std::function":
        "void TCustomDBGridEh::ColExit() { const std::function<void(TObject*)> Copy = OnColExit; if (Copy) Copy(this); }",
    "a grid's direct call": "void TCustomDBGridEh::ColEnter() { if (OnColEnter) OnColEnter(this); }",
}
MAY_PASS = ("void TColumnEh::Post() { RaiseEvent(EventHolds(this), OnUpdateData, this, T, V, U, D); }\n"
            "bool TTreeListEh::Changing(N* Node) { bool A = true; RaiseEventAnswer(this, A, OnExpandedChanging, Node); "
            "return A; }\n"
            "TFreeWatchEh(Proc OnFreed) : TComponent(nullptr), FOnFreed(std::move(OnFreed)) {}")


def check_itself(handlers, files):
    failed = []
    # Every library's folder is checked; each way is tried in a source of
    # every checked folder, and each folder holds sources the check reads.
    for top in dc.SOURCE_DIRS:
        if not checked(top + "/Sample.cpp"):
            failed.append(f"the library {top}/ is not checked")
    for folder in CHECKED:
        sample = folder + "Sample.cpp"
        if not checked(sample) or not any(checked(path) for path, _ in files if path.startswith(folder)):
            failed.append(f"the check reads no source of {folder}")
        for what, text in MUST_CATCH.items():
            if not calls(sample, text, handlers):
                failed.append(f"the check misses {what} in {folder}")
    if calls("sample", MAY_PASS, handlers):
        failed.append("the check fails a call through RaiseEvent")
    for f in failed:
        print(f)
    print(f"{len(MUST_CATCH)} ways of calling a handler tried in {len(CHECKED)} folders, {len(failed)} missed")
    return 1 if failed else 0


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    files = list(dc.sources(root))
    handlers = handler_names(files)
    if argv[1:] == ["--check-itself"]:
        return check_itself(handlers, files)
    extra = argv[1:]   # files given on the command line are read as checked ones
    for path in extra:
        with open(path, encoding="utf-8") as f:
            files.append((path, dc.strip(f.read())))
    bad = []
    read = 0
    for path, src in files:
        if not checked(path) and path not in extra:
            continue
        read += 1
        for at, what in calls(path, src, handlers):
            bad.append(f"{path}:{at}: {what}, not through {RAISER}")
    for b in bad:
        print(b)
    print(f"{read} files read, {len(handlers)} handler names, {len(bad)} calls not through {RAISER}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
