// QRWebScripts.h: the page scripts of an HTML web form: the library in every
// document's head, its optional GET, POST and index groups, and the script of
// each web control (navigation, search, frames, splitters, tabs, menus,
// drop lists, check boxes, the clock and the cross table).
#pragma once

#include "platform/rtl/System.h"

#include <QStringList>

class TQRGHTMLDocumentFilter;
class TQRWebButton;
class TQRWebMenu;
class TQRWebDropList;
class TQRWebData;
class TQRDropDown;
class TQRWebCheckBox;
class TQRReportFrame;
class TQRWebCanvas;
class TQRWebPageSelect;
class TQRWebFinder;
class TQRWebIndex;
class TQRWebPageExtractor;
class TQRWebCrossTab;
class TQRWebTabs;
class TQRWebSplitter;

// A JavaScript string literal (double-quoted) that is safe inside a page's
// script element.
String QRWebJSString(const String& S);
// A URL inside CSS url(...): quoted, so blanks and brackets stay in it.
String QRWebCSSURL(const String& Url);

// The head writer: raises the filter's flags from the report's first band and
// gives the library's lines (the finder's highlighter file is written beside
// the page when a search is on it).
void QRWebScriptHead(TQRGHTMLDocumentFilter& F, QStringList& Style, QStringList& Script);
// The highlighter's script text, written beside the page by the filter.
const char* QRWebHilitorScript();

void WriteButtonScript(TQRGHTMLDocumentFilter& F, TQRWebButton* B);
void WriteMenuScript(TQRGHTMLDocumentFilter& F, TQRWebMenu* M);
void WriteDropListScript(TQRGHTMLDocumentFilter& F, TQRWebDropList* D);
void WriteClockScript(TQRGHTMLDocumentFilter& F, TQRWebData* D);
void WriteDropDownScript(TQRGHTMLDocumentFilter& F, TQRDropDown* D);
void WriteCheckBoxScript(TQRGHTMLDocumentFilter& F, TQRWebCheckBox* C);
void WriteFrameLoadScript(TQRGHTMLDocumentFilter& F, TQRReportFrame* Fr);
void WriteCanvasScript(TQRGHTMLDocumentFilter& F, TQRWebCanvas* C);
void WritePageSelectScript(TQRGHTMLDocumentFilter& F, TQRWebPageSelect* P);
void WriteFinderScript(TQRGHTMLDocumentFilter& F, TQRWebFinder* Fi);
void WriteIndexScript(TQRGHTMLDocumentFilter& F, TQRWebIndex* I);
void WriteExtractorScript(TQRGHTMLDocumentFilter& F, TQRWebPageExtractor* E);
void WriteCrossTabScript(TQRGHTMLDocumentFilter& F, TQRWebCrossTab* X);
void WriteTabsScript(TQRGHTMLDocumentFilter& F, TQRWebTabs* T);
// A left-right splitter's collapse (leftward) or drag script.
void WriteSplitterScript(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, Integer L, Integer T);
// An up-down splitter's drag script.
void WriteVerticalDragScript(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, Integer L, Integer T);
// The splitter's mouse functions and, by direction and action, its collapse
// or drag script; L and T are where the page has it.
void WriteSplitterScripts(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, Integer L, Integer T);
