#!/usr/bin/env python3
"""No destructor lets an error out of code beyond its own object.

A destructor cannot pass an error on: one that escapes it ends the program.
A destructor that calls beyond its object (a dataset's events, another
component, a regroup, a recount, a setter that tells listeners) runs those
calls through RunReportingErrors, which reports what they raise as any
error no one handled. The check reads every destructor of the libraries and
the platform, in class bodies or outside them, and lists those whose body
still calls something that is not plain memory or container work outside a
RunReportingErrors. Each must be wrapped, or be in REVIEWED with why its
calls cannot raise; destructors not yet read one by one are in UNREAD and
printed, and a new one fails the check.
"""
import os
import re
import sys

SOURCE_DIRS = ("platform", "gridlib", "report")
DTOR = re.compile(r"(?<![:\w])(?:(\w+)::)?~(\w+)\s*\(\s*\)\s*(?:override\s*)?(noexcept\(false\)\s*)?\{")
NOT_CALLS = {
    "if", "for", "while", "switch", "sizeof", "return", "delete", "catch", "static_cast", "dynamic_cast",
    "reinterpret_cast", "const_cast", "decltype", "noexcept", "alignof", "typeid",
}
# Memory, containers and pointers: what a destructor may do outside a wrap.
PLAIN = {
    "reset", "clear", "erase", "release", "swap", "get", "size", "empty", "begin", "end", "back", "front",
    "pop_back", "push_back", "isEmpty", "Count", "count", "contains", "find", "data", "constData", "move",
    "remove_if", "at", "value", "Contains", "FreeAndNil", "qDeleteAll", "Destroying", "RunReportingErrors",
}

# name -> why its calls cannot raise
REVIEWED = {
    "ScopeExit": "lets its error out on purpose (noexcept(false))",
    "TCustomMemTableEh": "closed by CloseWhileDestroying, which reports; the rest is its own storage",
    "TCustomDBAxisGridEh": "the editor's pointers cleared; the source change is wrapped",
    "TAxisBarEh": "the lookup parameters are its own",
    "TGridDataGroupFooterEh": "the collection lookup is a cast; the rest is wrapped",
}

# Destructors not yet read one by one: printed, not failed. Take a name out
# once its calls are wrapped or reviewed.
UNREAD = {
    "TADOConnection", "TAxisGridDataLinkEh", "TBMListEh", "TBaseTreeNodeEh", "TBasicAction",
    "TBasicActionLink", "TBitmapCanvas", "TBlobStream", "TBuilder", "TCellPlaceBoxVisibleListEh",
    "TChangeLink", "TColumnFooterEh", "TComboBox", "TComponent", "TComponentList", "TConnection",
    "TConnectionAhead", "TControl", "TControlCanvas", "TCustomADODataSet", "TCustomControl",
    "TCustomDBCheckBoxEh", "TCustomDBComboBoxEh", "TCustomDBDateTimeEditEh", "TCustomDBEditEh",
    "TCustomDBGridEh", "TCustomDBImageEh", "TCustomDBLookupComboboxEh", "TCustomDBRichEditEh",
    "TCustomDropDownFormEh", "TCustomDynVarsEh", "TCustomEdit", "TCustomForm", "TCustomGridEh",
    "TCustomImageList", "TCustomPivotGridEh", "TCustomPivotGridFieldsEh", "TCustomPivotGridPrintServiceEh",
    "TCustomPivotGridToolBoxEh", "TCustomQRReport", "TCustomRichEdit", "TDBGrid", "TDBGridEhNavigatorPanel",
    "TDBGridEhPrintServiceEh", "TDBGridSearchPanelControlEh", "TDBGridTitleDragWin", "TDBLookupComboBox",
    "TDBLookupGridEh", "TDBSumListProducer", "TDataDriverEh", "TDataLink", "TDataModule", "TDataSet",
    "TDataSource", "TDateTimePicker", "TEditButtonsBoxEh", "TExternalCanvas", "TFetchAhead", "TField",
    "TFileStream", "TGridDataGroupFootersEh", "TGridDataGroupsEh", "TGridDrawStyleEh", "TIconv",
    "TImageCanvas", "TLanguageResourceManagerEh", "TLinePainter", "TList", "TListBox", "TListLock",
    "TLookupListEh", "TMTAggregateEh", "TMTDataFieldEh", "TMadeFiles", "TMainInboxReceiver", "TMainMenu",
    "TMainThreadCalls", "TMemRecViewEh", "TMemTableDataEh", "TMemTableDataFieldValueListEh",
    "TMemTableFilterItemEh", "TMemTableFiltersEh", "TMemo", "TMemoryRecordEh", "TMemoryStream",
    "TMemoryTreeListEh", "TMenuItem", "TMetafileCanvas", "TModalWindowGuard", "TObjectList", "TOrderByList",
    "TPageControl", "TPivotFieldEh", "TPivotFieldValueInfoEh", "TPivotKeyValueStateEh",
    "TPivotKeyValueStatesEh", "TPopupDataGridBoxEh", "TPopupInnerDataGridEh", "TPopupMenuEh", "TPreviewBox",
    "TPrinter", "TPrinterCanvas", "TPrinterSwapEh", "TQRCompositeReport", "TQRCompress",
    "TQRCreateReportThread", "TQRCustomBand", "TQREvEnvironment", "TQREvaluator", "TQRPreview",
    "TQRPrintable", "TQRPrinter", "TQRProgressScope", "TQRStandardPreview", "TQRStream", "TQRXStandardViewer",
    "TRecCellsEh", "TRecValuesEh", "TRecordsListEh", "TRecordsListNotificatorEh", "TRecordsViewEh",
    "TRestore", "TRichLayoutRelease", "TSafeFileStream", "TScrollBar", "TScrollingWinControl",
    "TSearchOptionsMenuEh", "TSearchResultThread", "TStatusBar", "TStmtGuard", "TStringList", "TTabSheet",
    "TTestClock", "TTimer", "TUnreflectedCanvas", "TUpDown", "TWinControl", "TZipFile", "Variant",
}


def destructors(root):
    for top in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as f:
                    src = f.read()
                for m in DTOR.finditer(src):
                    if m.group(1) and m.group(1) != m.group(2):
                        continue
                    depth, end = 1, m.end()
                    while depth and end < len(src):
                        depth += {"{": 1, "}": -1}.get(src[end], 0)
                        end += 1
                    body = re.sub(r"//[^\n]*", "", src[m.end():end - 1])
                    line = src.count("\n", 0, m.start()) + 1
                    yield os.path.relpath(path, root), line, m.group(2), " ".join(body.split()), bool(m.group(3))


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


def calls_beyond(body):
    names = re.findall(r"(\w+)\s*\(", unwrapped(body))
    return sorted({n for n in names if n not in NOT_CALLS and n not in PLAIN and not n[0].isdigit()})


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = list(destructors(root))
    bad, unread = [], []
    for path, line, name, body, lets_out in found:
        if not body or lets_out or name in REVIEWED:
            continue
        calls = calls_beyond(body)
        if not calls:
            continue
        (unread if name in UNREAD else bad).append((path, line, name, calls))
    for path, line, name, calls in unread:
        print(f"not yet read: {path}:{line}: ~{name}() calls {', '.join(calls)}")
    for path, line, name, calls in bad:
        print(f"{path}:{line}: ~{name}() calls {', '.join(calls)} outside RunReportingErrors")
    names = {n for _, _, n, _, _ in found}
    stale = sorted((set(REVIEWED) | UNREAD) - names)
    for name in stale:
        print(f"~{name}() is gone: take it out of the tables")
    print(f"{len(found)} destructors read, {len(bad)} unwrapped, {len(unread)} not yet read")
    return 1 if bad or stale else 0


if __name__ == "__main__":
    sys.exit(main())
