#!/usr/bin/env python3
"""No hand-written scope guard whose cleanup can raise.

A destructor cannot pass an error on: one that escapes it ends the program.
A guard whose cleanup runs other code (an EndUpdate that tells listeners, a
move that runs a dataset's events, a handler) is a ScopeExit, which passes
the cleanup's error on after a normal exit and yields to the first error
otherwise. The check lists every destructor written inside a class body in
the libraries; each must be one of the reviewed ones below, whose body
cannot raise.
"""
import os
import re
import sys

SOURCE_DIRS = ("platform", "gridlib", "report")
INLINE_DTOR = re.compile(r"(?<![:\w])~(T\w+|\w+Guard)\s*\(\s*\)\s*(?:override\s*)?(noexcept\(false\)\s*)?\{")

# name -> why its body cannot raise
REVIEWED = {
    # counters and pointers put back
    "DepthGuard": "a counter",
    "TDepth": "a counter",
    "TDepthGuard": "a counter",
    "TLookupListChangeEh": "a counter",
    "TPos": "a position reset",
    "TRestore": "the link's active record, an integer",
    "TOperationCall": "a dataset's row reading resumed, a noexcept call",
    "TPrinterSwapEh": "the global printer pointer",
    "TToolCtrlsLifetime": "global pointers cleared",
    "TGlobalPopupMenuWatcher": "a pointer cleared",
    # handles, locks and threads given back
    "TStmtGuard": "ODBC handles freed, C calls",
    "TIconv": "iconv_close, a C call",
    "TPiecePart": "the archive library's error freed, a C call",
    "TListLock": "a mutex unlocked",
    "TMainInboxReceiver": "the inbox emptied under its lock",
    "TFetchAhead": "the reading thread stopped and joined",
    "TConnectionAhead": "a joinable thread joined",
    "TModalWindowGuard": "the other windows enabled again, toolkit calls",
    # memory and drawing state
    "TThreadCallsEnd": "the thread's lists of holds freed, memory only",
    "TRecValuesEh": "storage freed",
    "TBuilder": "boxes freed",
    "TObjectList": "owned objects deleted; their destructors do not raise",
    "TCursorHolder": "a cursor dataset deleted; a dataset's destructor keeps its errors",
    "TExternalCanvas": "the handle pointer cleared",
    "TPrinterCanvas": "the painter ended, toolkit calls",
    "TLinePainter": "the text alignment of a canvas put back",
    "TUnreflectedCanvas": "the canvas transform put back",
    "TRichLayoutRelease": "the rich edit's layout freed",
    "TFolderLock": "the folder and its lock file closed, system calls",
}


def inline_destructors(root):
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    src = f.read()
                for m in INLINE_DTOR.finditer(src):
                    if m.group(2):
                        continue   # lets its error out on purpose, as ScopeExit does
                    depth, end = 1, m.end()
                    while depth and end < len(src):
                        depth += {"{": 1, "}": -1}.get(src[end], 0)
                        end += 1
                    body = " ".join(src[m.end():end - 1].split())
                    if not body:
                        continue
                    line = src.count("\n", 0, m.start()) + 1
                    yield os.path.relpath(path, root), line, m.group(1), body


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = list(inline_destructors(root))
    bad = [(p, l, n, b) for p, l, n, b in found if n not in REVIEWED]
    for p, l, n, b in bad:
        print(f"{p}:{l}: ~{n}() {{ {b} }}: a cleanup that may raise belongs in a ScopeExit")
    stale = sorted(set(REVIEWED) - {n for _, _, n, _ in found})
    for n in stale:
        print(f"reviewed guard {n} is gone: take it out of the table")
    return 1 if bad or stale else 0


if __name__ == "__main__":
    sys.exit(main())
