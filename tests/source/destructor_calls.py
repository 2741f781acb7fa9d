#!/usr/bin/env python3
"""No destructor lets an error out of code beyond its own object.

A destructor cannot pass an error on: one that escapes it ends the program.
A destructor that calls beyond its object (a dataset's events, another
component, a regroup, a recount, a setter that tells listeners) runs those
calls through RunReportingErrors, which reports what they raise as any
error no one handled.

The check reads every destructor of the libraries and the platform, in class
bodies or outside them, and every function defined there. A call is safe
when its name is plain memory, container or system work (PLAIN), or when
every function of that name in the tree is itself safe: no throw, and only
safe calls outside RunReportingErrors (worked out over the whole tree, so a
name is as unsafe as the worst function that bears it). A destructor whose
body makes a call that is not safe outside RunReportingErrors fails, unless
REVIEWED names that call for that destructor with why it cannot raise there.

A handler held in a member (an event, a std::function, a function pointer)
may raise, however it is called: by its name, through a copy or a reference
in a local variable, as a parameter of the function that calls it
(CallHandler's Handler), through std::invoke or std::apply, or as a member
function pointer; so may a function declared here whose body the reader
cannot find. Any other name defined nowhere here is a Qt, C or standard
library call or a type's construction, taken as raising nothing but
RAISING_LIBRARY. Every decision is printed as the chain that made a call
unsafe.
"""
import os
import re
import sys

SOURCE_DIRS = ("platform", "gridlib", "report")
DTOR = re.compile(r"(?<![:\w])(?:(\w+)::)?~(\w+)\s*\(\s*\)\s*"
                  r"((?:override\s*|final\s*|noexcept(?:\(\w+\))?\s*)*)\{")
# A destructor written in a form the reader above does not take.
ODD_DTOR = re.compile(r"(?<![:\w])(?:\w+::)?~\w+\s*\(\s*\)\s*(?![\s;{]|override|final|noexcept|=)")
# A function definition: a line that starts with its return type (or its
# class for a member written outside), its name, its parameters, then a body.
DEF = re.compile(
    r"^[ \t]*(?!(?:if|while|for|switch|return|else|case|do|catch|throw|delete|new|sizeof)\b)"
    r"(?:[A-Za-z_](?:[\w<>,*&]|::)*[ \t]+)*[*&]*(?:\w+::)*(?P<name>\w+)\s*\((?P<params>[^;{}]*)\)\s*"
    r"(?:const\s*)?(?:noexcept(?:\([^)]*\))?\s*)?(?:(?:override|final)\s*)*(?:->\s*[\w:<>*&]+\s*)?\{",
    re.M)
# A handler or callback held in a member: whatever it runs may raise.
HANDLER = re.compile(r"(?:std::function<[^;]*?>|\bT\w*(?:Event|Proc|Func|Callback|Handler)\w*|\(\s*\*\s*(?=\w+\s*\)))"
                     r"\s*\**\s*(\w+(?:\s*,\s*\**\s*\w+)*)\s*[;=)]")
# A function declared in the tree: one whose body is not found is not trusted.
DECL = re.compile(r"^[ \t]*(?!(?:if|while|for|switch|return|else|case|do|catch|throw|delete|new)\b)"
                  r"(?:[A-Za-z_](?:[\w<>,*&]|::)*[ \t]+)+[*&]*(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?"
                  r"(?:(?:override|final)\s*)*(?:=\s*0\s*)?;", re.M)
# Library calls that raise (the rest of Qt, the C library and the standard
# library raise nothing a destructor could meet but a failed allocation).
RAISING_LIBRARY = {"stoi", "stol", "stoll", "stoul", "stoull", "stof", "stod", "stold", "any_cast",
                   "rethrow_exception", "invoke", "invoke_r", "apply"}
# A variable of the body made from something other than a lambda (whose own
# calls the body's reading already holds): called, it runs whatever it was
# given, a handler's copy perhaps.
LOCAL = re.compile(r"(?:\bauto|\b[A-Z]\w*(?:<[^;=(){}]*>)?|\bstd::function<[^;=]*>)\s*(?:const\s*)?[&*]{0,2}\s*"
                   r"(\w+)\s*(?:=(?!=)\s*(?!\[)|\{\s*(?=\w))")
# A call through a member function pointer: (Obj->*Member)(...) or (Obj.*Member)(...).
MEMBER_POINTER_CALL = re.compile(r"(?:->|\.)\*\s*[\w:]+\s*\)\s*\(")
CALLABLE = "a callable held in a variable or a parameter (a handler's copy)"
MEMBER_POINTER = "@member function pointer"
NOT_CALLS = {
    "if", "for", "while", "switch", "sizeof", "return", "delete", "catch", "static_cast", "dynamic_cast",
    "reinterpret_cast", "const_cast", "decltype", "noexcept", "alignof", "typeid", "throw",
}
# Memory, containers, pointers, threads and the C library: what may run
# outside a wrap (a failure to allocate ends the program anyway).
PLAIN = {
    "reset", "clear", "erase", "release", "swap", "get", "size", "empty", "begin", "end", "back", "front",
    "pop_back", "push_back", "isEmpty", "Count", "count", "contains", "find", "data", "constData", "move",
    "remove_if", "remove", "at", "value", "Contains", "FreeAndNil", "qDeleteAll", "Destroying",
    "RunReportingErrors", "exchange", "free", "unlink", "join", "joinable", "notify_all", "notify_one",
    "lock_guard", "unique_lock", "unlock", "shrink_to_fit", "rbegin", "rend", "next", "base", "max", "min",
    "any_of", "find_if", "erase_if", "length", "constBegin", "constEnd", "isNull", "assign", "fill",
    "memcpy", "memset", "iconv_close", "fclose", "close", "toLocal8Bit", "encodeName", "qUtf8Printable",
    "as_const", "Q_UNUSED", "static_assert", "assert", "Q_ASSERT", "Inclusive", "store", "load",
    "fetch_add", "fetch_sub", "zip_discard", "zip_source_free", "SQLFreeHandle", "SQLFreeStmt",
    "SQLDisconnect", "SQLEndTran", "munmap", "clamp", "void", "QStringLiteral", "QLatin1String",
    "QLatin1Char", "QStringView",
}

# Calls a destructor makes that the tree-wide reading cannot clear, read one
# by one: destructor -> {call: why it cannot raise there}.
REVIEWED = {
    "ScopeExit": {"*": "lets its error out on purpose (noexcept(false))"},
    # platform: windows, canvases, timers
    "TBasicAction": {"SetAction": "a link given no action only leaves the action's client list"},
    "TBasicActionLink": {"SetAction": "given no action it only leaves the action's client list"},
    "TUpDown": {"SetAssociate": "given none it only drops the free notification"},
    "TLinePainter": {"Handle": "the canvas it painted with has its context already",
                     "SetTextAlign": "puts back the context's own text alignment"},
    "TTestClock": {"RebaseTimers": "moves the due times and arms the Qt pump; timers fire later, reporting"},
    "TTimer": {"KillTimer": "drops the entry and arms the Qt pump; no timer fires here"},
    "TPopupDataGridBoxEh": {"StopFollowingPointer": "kills its own timer; no timer fires here"},
    "TModalWindowGuard": {"Release": "Qt window calls only; activation events come later through the loop"},
    "TMainMenu": {"FForgetBar": "disconnects the bar's Qt connection"},
    "TPrinterCanvas": {"End": "ends its own painter"},
    "TUnreflectedCanvas": {"ReflectCanvasRightToLeft": "sets the mapping of a context that exists"},
    "TPrinterSwapEh": {"SetPrinter": "the free SetPrinter: puts the former printer object back"},
    "TPopupInnerDataGridEh": {"RemoveHighlightTextParams": "erases an entry; repaints only a window that exists"},
    # platform: components and lists
    "TComponent": {"DestroyComponents": "deletes its own components; each destructor answers for itself",
                   "Remove": "the owner's list and name index only"},
    "TCustomForm": {"DestroyComponents": "deletes its own components; each destructor answers for itself"},
    "TDataModule": {"DestroyComponents": "deletes its own components; each destructor answers for itself"},
    "TList": {"Clear": "its own items; Notify here is TList's, which does nothing"},
    "TObjectList": {"Clear": "deletes its own items; each destructor answers for itself"},
    "TComponentList": {"Clear": "deletes or lets go of its own items; each destructor answers for itself"},
    "Variant": {"Release": "drops a reference count"},
    "TZipFile": {"Release": "discards the archive in libzip"},
    "TDataSet": {"DestroyFields": "its sources are gone by now: the field list's change reaches no link",
                 "Clear": "the field list's own vector"},
    "TDBGrid": {"Font": "reads its own font"},
    "TRestore": {"SetActiveRecord": "puts back the dataset's active record number"},
    # grid library
    "TRecValuesEh": {"Free": "frees its own value block"},
    "TMTAggregateEh": {"Fields": "reads the dataset's field list", "Handle": "the aggregate field's own pointer"},
    "TRecCellsEh": {"Abandon": "the pool's slabs: unlinked, or unmapped when empty"},
    "TMemoryRecordEh": {"RecordsList": "reads its list to erase its extra entry"},
    "TRecordsListEh": {"SetUpdateIndex": "its own records' extra entries"},
    "TMemoryTreeListEh": {"Clear": "deletes its own nodes; each tells only this tree"},
    "TCustomMemTableEh": {"CloseWhileDestroying": "closes through RunReportingErrors, a second time without events",
                          "AutoIncrement": "reads its own storage's counter",
                          "Reset": "the counter's own value"},
    "TMemTableFiltersEh": {"BeginUpdate": "the collection's update count",
                           "Items": "an index below Count: each item's destructor reports"},
    "TCustomDBAxisGridEh": {"DetachEditorFromBars": "clears the editor's pointers to its bars"},
    "TCellPlaceBoxVisibleListEh": {"Reset": "its own buffer"},
    "TLookupListEh": {"Clear": "its own list"},
    "TGridDrawStyleEh": {"Delete": "the style's own grid list", "Items": "an index below Count"},
    "TCustomGridEh": {"RemoveChangeNotification": "erases the grid from the style's list",
                      "SetEnabled": "stops its own timer"},
    "TLanguageResourceManagerEh": {"Items": "an index below Count: deletes its own objects"},
    "TBaseTreeNodeEh": {"Clear": "its own node lists", "NodeAt": "an index below Count"},
    "TOrderByList": {"ClearFreeItems": "deletes its own items"},
    "TPopupMenuEh": {"Remove": "the popup list's own vector"},
    "TCustomDBGridEh": {"ReleaseFooterSumValues": "deletes the footers' own sum entries",
                        "RemoveChangeNotification": "erases the grid from the style's and the centre's lists"},
    "TSearchOptionsMenuEh": {"Components": "an index below ComponentCount"},
    "TDBSumListProducer": {"Deactivate": "given false: puts the dataset's events back, clears nothing"},
    # report engine
    "TQREvaluator": {"UnPrepare": "frees its prepared tree and the environment's prepared entries"},
    "TQREvEnvironment": {"Clear": "deletes its own entries"},
    "TCustomQRReport": {"ForEachPrintable": "the step only clears each printable's report pointer",
                        "StopBackground": "sets the cancel flags and joins the run's thread"},
    "TQRPrintable": {"StopBackground": "sets the cancel flags and joins the run's thread"},
    "TQRCustomBand": {"StopBackground": "sets the cancel flags and joins the run's thread"},
    "TQRCreateReportThread": {"Join": "joins its own thread"},
    "TRichLayoutRelease": {"FormatRange": "given no range it only drops the edit's layout"},
}


def strip(src):
    """Comments and literals blanked, lines kept."""
    def blank(m):
        return re.sub(r"[^\n]", " ", m.group(0))
    src = re.sub(r'R"(\w*)\((.*?)\)\1"', blank, src, flags=re.S)
    return re.sub(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", blank, src, flags=re.S)


BRACE = re.compile(r"[{}]")


def body_at(src, start):
    """The text between the brace before start and its match."""
    depth = 1
    for m in BRACE.finditer(src, start):
        depth += 1 if m.group() == "{" else -1
        if not depth:
            return src[start:m.start()], m.end()
    return src[start:len(src) - 1], len(src)


def sources(root):
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(folder, name)
                    with open(path, encoding="utf-8") as f:
                        yield os.path.relpath(path, root), strip(f.read())


def destructors(files):
    for path, src in files:
        for m in DTOR.finditer(src):
            if m.group(1) and m.group(1) != m.group(2):
                continue
            body, _ = body_at(src, m.end())
            line = src.count("\n", 0, m.start()) + 1
            yield path, line, m.group(2), " ".join(body.split()), "noexcept(false)" in (m.group(3) or "")


def odd_destructors(files):
    for path, src in files:
        for m in ODD_DTOR.finditer(src):
            yield path, src.count("\n", 0, m.start()) + 1


def definitions(files):
    """name -> bodies of every function of that name."""
    out = {}
    for _, src in files:
        for m in DEF.finditer(src):
            body, _ = body_at(src, m.end())
            out.setdefault(m.group("name"), []).append((param_names(m.group("params")), " ".join(body.split())))
    return out


def param_names(params):
    """The names of a definition's parameters."""
    names, depth, part = [], 0, ""
    for ch in params + ",":
        if ch in "<([":
            depth += 1
        elif ch in ">)]":
            depth -= 1
        if ch == "," and depth == 0:
            m = re.search(r"(\w+)\s*$", part.split("=")[0].strip())
            if m and part.strip() != "void":
                names.append(m.group(1))
            part = ""
        else:
            part += ch
    return names


def unwrapped(body):
    """The body with every RunReportingErrors(...) call taken out."""
    out, i = [], 0
    while True:
        j = body.find("RunReportingErrors(", i)
        if j < 0:
            out.append(body[i:])
            return "".join(out)
        out.append(body[i:j])
        k, depth = j + len("RunReportingErrors("), 1
        while depth and k < len(body):
            depth += {"(": 1, ")": -1}.get(body[k], 0)
            k += 1
        i = k


TYPES = set()
NOT_BEFORE_CALL = {"return", "else", "new", "throw", "case", "delete", "co_return", "do"}


def called(body, params=()):
    """The names called, leaving out variables declared with arguments; a
    parameter or a local variable called is marked '@name'."""
    text, names = unwrapped(body), set()
    held = set(params) | set(LOCAL.findall(text))
    if MEMBER_POINTER_CALL.search(text):
        names.add(MEMBER_POINTER)
    for m in re.finditer(r"\b(\w+)\s*\(", text):
        # Read back from the name rather than slicing the text before it: a
        # slice per call made the check quadratic in a body's length.
        end = m.start()
        while end and text[end - 1].isspace():
            end -= 1
        start = end
        while start and (text[start - 1].isalnum() or text[start - 1] == "_"):
            start -= 1
        if start < end and text[start:end] not in NOT_BEFORE_CALL:
            continue   # a type before the name: a variable made with arguments
        if text[end - 1:end] == ">" and text[end - 2:end] != "->" and end >= 2 and text[end - 2] != " ":
            continue   # a template type before the name
        member = text[max(end - 2, 0):end] in ("->", "::") or text[end - 1:end] == "."
        if m.group(1) in held and m.group(1) not in TYPES and not member:
            names.add("@" + m.group(1))
            continue
        names.add(m.group(1))
    return sorted(n for n in names
                  if n not in NOT_CALLS and n not in PLAIN and n not in TYPES and not n[0].isdigit())


TYPE = re.compile(r"\b(?:class|struct|enum(?:\s+class)?|union)\s+(\w+)|\busing\s+(\w+)\s*=|"
                  r"\btypedef\b[^;]*?\b(\w+)\s*;")
BUILTIN_TYPES = {"int", "bool", "char", "double", "float", "long", "short", "unsigned", "signed", "size_t",
                 "int64_t", "uint64_t", "int32_t", "uint32_t", "int16_t", "uint16_t", "int8_t", "uint8_t",
                 "uintptr_t", "intptr_t", "ptrdiff_t", "quint64", "qint64", "quint32", "qint32", "quint16",
                 "qint16", "quint8", "qint8", "qreal", "uchar", "ushort", "uint", "ulong"}


def type_names(files):
    """Names of types: a name( that is one makes a value, it calls no function."""
    out = set(BUILTIN_TYPES)
    for _, src in files:
        for m in TYPE.finditer(src):
            out.update(g for g in m.groups() if g)
    return out


def handlers_and_declared(files):
    handlers, declared = set(), set()
    for _, src in files:
        for m in HANDLER.finditer(src):
            handlers.update(n.strip(" *") for n in m.group(1).split(","))
        declared.update(DECL.findall(src))
    return handlers, declared


def unsafe_names(defs, handlers, declared):
    """name -> why a call of it may raise, over the whole tree."""
    why = {h: "a handler" for h in handlers}
    for name in declared - set(defs) - handlers:
        why[name] = "declared here, its body not read"
    for name in RAISING_LIBRARY:
        why[name] = "raises"
    for name, bodies in defs.items():
        for _, body in bodies:
            if re.search(r"\bthrow\b", unwrapped(body)):
                why[name] = "throws"
                break
    calls = {name: {c for params, body in bodies for c in called(body, params)} for name, bodies in defs.items()}
    for callees in calls.values():
        for c in callees:
            if c.startswith("@"):
                why[c] = called_why(c)
    changed = True
    while changed:
        changed = False
        for name, callees in calls.items():
            if name in why:
                continue
            for c in sorted(callees):
                if c in why:
                    why[name] = f"{c}"
                else:
                    continue
                changed = True
                break
    return why


def called_why(marked):
    return MEMBER_POINTER[1:] if marked == MEMBER_POINTER else CALLABLE


def chain(name, why, defs):
    seen, parts = set(), [name]
    while name in why and name not in seen:
        seen.add(name)
        step = why[name]
        parts.append(step)
        name = step
    return " -> ".join(parts)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    files = list(sources(root))
    TYPES.update(type_names(files))
    defs = definitions(files)
    why = unsafe_names(defs, *handlers_and_declared(files))
    found = list(destructors(files))
    bad = []
    used = {}
    for path, line, name, body, lets_out in found:
        if not body or lets_out:
            continue
        reviewed = REVIEWED.get(name, {})
        used.setdefault(name, set())
        for c in called(body):
            if c.startswith("@"):
                why[c] = called_why(c)
            if c not in why:
                continue
            if c in reviewed:
                used[name].add(c)
                continue
            bad.append((path, line, name, chain(c, why, defs)))
    for path, line in odd_destructors(files):
        bad.append((path, line, "?", "a destructor written in a form this check does not read"))
    for path, line, name, what in bad:
        print(f"{path}:{line}: ~{name}() calls {what} outside RunReportingErrors")
    stale = []
    names = {n for _, _, n, _, _ in found}
    for name, calls in REVIEWED.items():
        if name not in names:
            stale.append(f"~{name}() is gone: take it out of REVIEWED")
            continue
        for c in calls:
            if c != "*" and c not in used.get(name, set()):
                stale.append(f"~{name}(): {c} is no longer called unwrapped: take it out of REVIEWED")
    for s in stale:
        print(s)
    print(f"{len(found)} destructors and {sum(map(len, defs.values()))} functions read, "
          f"{len(why)} names that may raise, {len(bad)} unwrapped calls")
    return 1 if bad or stale else 0


if __name__ == "__main__":
    sys.exit(main())
