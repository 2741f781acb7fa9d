// QRWebControls.cpp: the web controls, their checks, their design-time
// placeholders and the element each one writes into an HTML page.
#include "report/export/QRWebControls.h"

#include "report/export/QRWebFilt.h"
#include "report/export/QRWebScripts.h"

#include "report/engine/QRReport.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/XmlDoc.h"
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <cmath>

namespace {

// Capital A to F are accepted and small letters are not, so a caller must raise the text to upper
// case first, as QRWebColorText does before it tests "#ff8000".
bool WebIsHexDigit(QChar C) { return C.isDigit() || (C >= QChar('A') && C <= QChar('F')); }

String WebClassName(const TControl* C) { return C ? C->ClassName() : String(); }

// Compares the exact class name, so a descendant does not pass for its base: a TQRWebMenu is
// derived from TQRWebButton, yet it is refused where Kind is Button. A null control gives an empty
// name and matches Any alone.
bool WebKindMatches(const TControl* C, TQRWebRef Kind)
{
  const String N = WebClassName(C);
  switch (Kind) {
  case TQRWebRef::Frame: return N == QStringLiteral("TQRReportFrame");
  case TQRWebRef::Button: return N == QStringLiteral("TQRWebButton");
  case TQRWebRef::ButtonOrOld: return N == QStringLiteral("TQRWebButton") || N == QStringLiteral("TQRWebButtonOld");
  case TQRWebRef::DropList: return N == QStringLiteral("TQRWebDropList");
  case TQRWebRef::Input: return N == QStringLiteral("TQRWebInput");
  case TQRWebRef::Label: return N == QStringLiteral("TQRWebLabel");
  case TQRWebRef::CheckBox: return N == QStringLiteral("TQRWebCheckBox");
  case TQRWebRef::Any: return true;
  case TQRWebRef::Menu: return N == QStringLiteral("TQRWebMenu");
  }
  return false;
}

// Looks through the controls of the report's first band and returns the first whose name is equal,
// letter case included. Null means no such control, or no band to search; the pointer stays owned
// by the form.
TControl* WebFindOnFirstBand(const TCustomQRReport* Report, const String& Name)
{
  for (TControl* C : QRWebFirstBandControls(Report))
    if (C->Name() == Name)
      return C;
  return nullptr;
}

// While a component is loading, the controls it names may not exist yet, so the setters skip their
// name checks in that state.
bool WebLoading(const TComponent* C) { return C->ComponentState().Contains(csLoading); }

// A list of names, each of which must name a control of one of the classes;
// the first that does not is reported and the value is not taken.
bool WebTakeNameList(TQRPrintable* Self, String& Field, const String& Value, const QStringList& Classes,
                     const char* What)
{
  // The check needs a loaded control, a report and at least one control on its first band; without
  // them the list is stored unchecked. An empty Value has no pieces, so it passes and clears the
  // field.
  if (!WebLoading(Self) && Self->ParentReport() && !QRWebFirstBandControls(Self->ParentReport()).empty()) {
    for (const String& Piece : QRWebSplitNames(Value)) {
      TControl* C = WebFindOnFirstBand(Self->ParentReport(), Piece);
      // The class must be one of those listed by exact name; a control of a derived class is
      // refused like a missing one.
      if (!C || !Classes.contains(C->ClassName())) {
        ShowMessage(QStringLiteral("'") + Piece + QStringLiteral("' is not a ") + QString::fromLatin1(What) +
                    QStringLiteral(" control name"));
        // Field has not been touched yet, so one wrong name leaves the whole previous list in
        // place.
        return false;
      }
    }
  }
  // The text is stored as it was given, separators and blanks included; whoever uses it has to
  // split it again, by QRWebSplitNames for instance.
  Field = Value;
  return true;
}

// Draws an outline alone: the clear brush leaves what is already painted inside visible. The pen
// is at least 1 wide even for a width of 0. Brush and pen keep these settings afterwards, so a
// caller that goes on to fill must set its own brush.
void WebPaintFrameRect(TCanvas* C, TColor Pen, Integer PenWidth, Integer W, Integer H, Integer Radius)
{
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetColor(Pen);
  C->Pen()->SetWidth(std::max<Integer>(1, PenWidth));
  if (Radius > 0)
    C->RoundRect(0, 0, W, H, Radius, Radius);
  else
    C->Rectangle(0, 0, W, H);
}

bool WebDesigning(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

// ---------------------------------------------------------------------------
// The elements.

String WebPx(Integer V) { return QString::number(V) + QStringLiteral("px"); }

// The name stands in single quotes because the style attribute around it is in double quotes; the
// quotes also keep a family name with blanks together as one CSS value.
String WebFontFamily(const TFont* F) { return QChar('\'') + XmlAttr(F->Name().trimmed()) + QChar('\''); }

// Capital changes only the spelling of the keyword. CSS reads "Bold" and "bold" alike, so the flag
// has no effect on the look of the page.
String WebWeight(const TFont* F, bool Capital)
{
  if (F->Style().Contains(fsBold))
    return Capital ? QStringLiteral("Bold") : QStringLiteral("bold");
  return QStringLiteral("normal");
}

// Gives a whole declaration with its semicolon, or nothing for an upright font, so callers can
// join it between other declarations without a test.
String WebItalic(const TFont* F)
{
  return F->Style().Contains(fsItalic) ? QStringLiteral("font-style:italic;") : String();
}

String WebAlign(TAlignment A)
{
  switch (A) {
  case taRightJustify: return QStringLiteral("right");
  case taCenter: return QStringLiteral("center");
  default: return QStringLiteral("left");
  }
}

// Carries the control's class name into the page as an attribute. The blanks at both ends let it
// stand directly against neighbouring attributes.
String WebDataCont(const TControl* C) { return QStringLiteral(" data-cont=\"") + C->ClassName() + QStringLiteral("\" "); }

// The caption of a label as the page shows it: escaped, blanks kept.
String WebCaption(const TQRWebLabel* L)
{
  // A caption marked as HTML goes out unchanged so that its tags take effect in the page.
  if (L->CaptionIsHtml())
    return L->Caption();
  return QRHTMLText(L->Caption());
}

// Place and size of an element in page pixels. T already includes the page offset when the box
// comes from QRWebAcceptControl.
struct TWebBox {
  Integer L = 0, T = 0, W = 0, H = 0;
};

// The common element of the label family.
String WebLabelDiv(const TQRWebLabel* Lb, const String& Id, const TWebBox& B, const String& Vis, const String& DataCont,
                   const String& Events, const String& BgImage, const String& Caption)
{
  // Font, colours, border and cursor come from Lb, but Id, box, visibility and caption are passed
  // in: the items of a drop list borrow the look of their list while having their own name, place
  // and text.
  const TFont* F = Lb->Font();
  const String Bg = Lb->Transparent() ? QStringLiteral("transparent") : QRColorToHTML(Lb->Color());
  // Vertical alignment is done through the line height. Centred text gets a line as tall as the
  // box. For the bottom the line is taller by two thirds of the font size: 12 points in a box 30
  // high give 8 + 30 = 38px, which moves the text 4px below the middle. This works for a caption
  // of one line.
  String LineHeight = QStringLiteral("normal");
  if (Lb->VerticalAlignment() == tlCenter)
    LineHeight = WebPx(B.H);
  else if (Lb->VerticalAlignment() == tlBottom)
    LineHeight = WebPx(Integer(std::lround(F->Size() * 2.0 / 3.0)) + B.H);
  // BgImage must be empty or a full declaration with its semicolon, since it is joined in just
  // before the closing quote of the style. Events and DataCont bring their own blanks.
  return QStringLiteral("<DIV ID=\"") + XmlAttr(Id) + QStringLiteral("\" ") + DataCont + Events +
         QStringLiteral(" class=\"qrcontrol\" style=\"overflow:hidden;visibility:") + Vis + QStringLiteral(";cursor:") +
         QRWebCursorCSS(Lb->WebCursor()) + QStringLiteral(";position:absolute;top:") + WebPx(B.T) +
         QStringLiteral(";left:") + WebPx(B.L) + QStringLiteral(";width:") + WebPx(B.W) + QStringLiteral(";height:") +
         WebPx(B.H) + QStringLiteral(";text-align:") + WebAlign(Lb->Alignment()) + QStringLiteral(";line-height:") +
         LineHeight + QStringLiteral(";font-family:") + WebFontFamily(F) + QStringLiteral(";font-size:") +
         QString::number(F->Size()) + QStringLiteral("pt;font-weight:") + WebWeight(F, true) + QChar(';') +
         WebItalic(F) + QStringLiteral("color:") + QRColorToHTML(F->Color()) + QStringLiteral(";background-color:") +
         Bg + QChar(';') + Lb->BorderCSS() + QChar(';') + BgImage + QStringLiteral("\">") + Caption +
         QStringLiteral("</DIV>");
}

// The element calls page functions named after the control, such as Button1Click() and
// Button1MouseEnter(). The script written for the control has to define exactly these names, so a
// change here must be made there too.
String WebMouseEvents(const String& N)
{
  return QStringLiteral(" onclick=\"%1Click()\" onmouseenter=\"%1MouseEnter()\" onmouseleave=\"%1MouseLeave()\" ").arg(N);
}

// The listener is attached from the load list because getElementById finds the element only once
// it is in the page. Both texts go in by one arg call, so a percent sign within Id cannot be taken
// for the second placeholder.
void WebMousemoveLine(TQRGHTMLDocumentFilter& F, const String& Id, const String& Handler)
{
  F.ToLoadList()->Add(QStringLiteral("   document.getElementById(\"%1\").addEventListener(\"mousemove\", %2);")
                        .arg(Id, Handler));
}

void WebWarn(const String& Text) { ShowMessage(Text); }

// Writes every class derived from TQRWebLabel in two stages: first the visible element, whose
// attributes depend on the class, then the extra elements, scripts and load-time calls of that
// class. A plain label ends after the first stage.
void WebAcceptLabel(TQRGHTMLDocumentFilter& F, TQRWebLabel* Lb, const TWebBox& B)
{
  const String N = Lb->Name();
  String Vis = Lb->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden");
  // These casts overlap: menus and menu options are derived from TQRWebButton, so Button is set
  // for them as well. That is why the chain of branches further down must ask for Menu before
  // Button, while an option goes on into the button branch.
  auto* Button = dynamic_cast<TQRWebButton*>(Lb);
  auto* Menu = dynamic_cast<TQRWebMenu*>(Lb);
  auto* Option = dynamic_cast<TQRWebMenuOption*>(Lb);
  auto* Drop = dynamic_cast<TQRWebDropList*>(Lb);
  auto* DropDown = dynamic_cast<TQRDropDown*>(Lb);
  String Events;
  // Drop lists and buttons, menus included, get click, enter and leave handlers; a drop-down gets
  // the click alone. Plain labels and date labels get none.
  if (Drop || Button)
    Events = WebMouseEvents(N);
  else if (DropDown)
    Events = QStringLiteral(" onclick=\"%1Click()\" ").arg(N);
  // Options and submenus start hidden whatever their Visible property says, since they belong to a
  // menu that is closed when the page opens.
  if (Option || (Menu && Menu->MenuMode() == subMenu))
    Vis = QStringLiteral("hidden");
  // A main menu closes on a mousemove that reaches the document. Stopping the event at the option
  // keeps the menu open while the pointer is over it.
  if (Option) {
    WebMousemoveLine(F, N, N + QStringLiteral("mousemove"));
    F.ScriptList()->Add(QStringLiteral("function %1mousemove(e){ e=e || window.event; e.stopPropagation();}").arg(N));
  }
  // The radius is never below 5: a CornerRadius of 0 still gives 5, while 12 stays 12. The rule is
  // tied to the element by its name.
  if (Lb->RoundedCorners()) {
    // The export leaves the control as it was: the raised radius is local.
    F.Stylesheet()->Add(QRRoundedRule(N, std::max<Integer>(5, Lb->CornerRadius()), Lb->UseShadow()));
  }
  // The image is set only for a button drawn as a DIV; a real BUTTON element takes no background
  // from here.
  String BgImage;
  if (Button && !Button->UseHTMLButton() && !Button->URLUpImage().isEmpty())
    BgImage = QStringLiteral("background:url(") + XmlAttr(QRWebCSSURL(Button->URLUpImage())) + QStringLiteral(");");
  const String DataCont = WebDataCont(Lb);
  // The BUTTON element gets place, size, cursor and visibility but no font, colour or border, so
  // these are left to the browser and the style sheet.
  if (Button && Button->UseHTMLButton()) {
    F.AddLine(QStringLiteral("<BUTTON ID=\"") + XmlAttr(N) + QStringLiteral("\" class=\"qrcontrol\"") + Events +
              DataCont + QStringLiteral(" style=\"visibility:") + Vis + QStringLiteral(";cursor:") +
              QRWebCursorCSS(Lb->WebCursor()) + QStringLiteral(";position:absolute;left:") + WebPx(B.L) +
              QStringLiteral(";top:") + WebPx(B.T) + QStringLiteral(";width:") + WebPx(B.W) + QStringLiteral(";height:") +
              WebPx(B.H) + QStringLiteral("\">") + WebCaption(Lb) + QStringLiteral("</BUTTON>"));
  } else {
    F.AddLine(WebLabelDiv(Lb, N, B, Vis, DataCont, Events, BgImage, WebCaption(Lb)));
  }

  // An empty list is reported but still written: the head and the script go out and the loop below
  // simply runs zero times.
  if (Drop) {
    if (Drop->Items()->Count() == 0)
      WebWarn(QStringLiteral("Warning : ") + N + QStringLiteral(" has no items."));
    // A move anywhere on the page calls the list's Reset function, while the head and each item
    // have a mousemove handler of their own. The function names built here must agree with those
    // in the list's script.
    F.ToLoadList()->Add(QStringLiteral("   document.addEventListener(\"mousemove\", %1Reset);").arg(N));
    WebMousemoveLine(F, N, N + QStringLiteral("mousemove"));
    for (Integer I = 0; I < Drop->Items()->Count(); ++I) {
      // Items are numbered from 0 behind the list's name: the list Drop1 has the elements Drop1i0,
      // Drop1i1 and so on.
      const String Id = N + QStringLiteral("i") + QString::number(I);
      // Items hang below the head, one head height each, and are inset by a pixel on both sides. A
      // list at left 40, top 100, 150 wide and 20 high has its items at left 41, 148 wide, with
      // tops 121, 141 and 161.
      const TWebBox IB{B.L + 1, B.T + B.H + 1 + I * B.H, B.W - 2, B.H};
      // Item handlers are shared by the whole list and told apart by the index passed to them. The
      // name and the index are both turned into text so that one arg call fills both placeholders.
      const String ItemEvents =
        QStringLiteral(" onclick=\"%1ItemClick(%2)\"   onmouseenter=\"%1ItemMouseEnter(%2)\" "
                       "onmouseleave=\"%1ItemMouseLeave(%2)\" ").arg(ArgText(N), ArgText(I));
      // Items start hidden and carry no data-cont attribute. Their text is always escaped, even in
      // a list whose caption is marked as HTML.
      F.AddLine(WebLabelDiv(Lb, Id, IB, QStringLiteral("hidden"), String(), ItemEvents, String(),
                            QRHTMLText(Drop->Items()->Strings(I))));
      WebMousemoveLine(F, Id, N + QStringLiteral("mousemove"));
    }
    WriteDropListScript(F, Drop);
  } else if (Menu) {
    // Only a main menu listens on the document to close itself. A submenu gets no such listener,
    // but like the main menu it stops mousemove events over its own element from travelling up to
    // the document.
    if (Menu->MenuMode() == mainMenu)
      F.ToLoadList()->Add(QStringLiteral("   document.addEventListener(\"mousemove\", %1Close);").arg(N));
    WebMousemoveLine(F, N, N + QStringLiteral("mousemove"));
    F.ScriptList()->Add(QStringLiteral("function %1mousemove(e){ e=e || window.event; e.stopPropagation();}").arg(N));
    WriteMenuScript(F, Menu);
  } else if (Button) {
    // Both flags belong to the filter and are set again for each button before its script is
    // written, so a value left by the button before does not carry over. An action other than get
    // or post clears both.
    F.GetCode = Button->ButtonAction() == TQRButtonAction::get;
    F.PostCode = Button->ButtonAction() == TQRButtonAction::post;
    WriteButtonScript(F, Button);
  } else if (auto* Data = dynamic_cast<TQRWebData*>(Lb)) {
    // The clock text is filled in by script: setData runs once at load, so the caption written
    // into the element stands only until then.
    WriteClockScript(F, Data);
    F.ToLoadList()->Add(N + QStringLiteral("setData();"));
    // The interval is given in seconds and the browser takes milliseconds: 30 becomes 30000. The
    // product is formed in 64 bits so that a long interval does not overflow. With 0 the text is
    // set once and not renewed.
    if (Data->UpdateInterval() > 0)
      F.ToLoadList()->Add(
        QStringLiteral("setInterval(%1setData,%2);").arg(ArgText(N), ArgText(qint64(Data->UpdateInterval()) * 1000)));
  } else if (DropDown) {
    // The drop-down needs a second element for its content, named after the control with "Cont"
    // added. Content from a file needs an IFRAME, which can load a document; the other load
    // methods use a DIV.
    const bool FromFile = DropDown->DropDownLoadMethod() == lm_fromFile;
    const String Tag = FromFile ? QStringLiteral("IFRAME") : QStringLiteral("DIV");
    const TFont* Fn = Lb->Font();
    // The content box starts hidden, one pixel below the head: a head at top 100 and 20 high puts
    // it at 121. It has the head's width and font, but its height is DropHeight and its background
    // is always white.
    F.AddLine(QChar('<') + Tag + QStringLiteral(" ID=\"") + XmlAttr(N) + QStringLiteral("Cont\" class=\"qrcontrol\" ") +
              DataCont + QStringLiteral(" style=\"overflow:") +
              (DropDown->DropScrolled() ? QStringLiteral("auto") : QStringLiteral("hidden")) +
              QStringLiteral(";visibility:hidden;cursor:") + QRWebCursorCSS(Lb->WebCursor()) +
              QStringLiteral(";position:absolute;top:") + WebPx(B.T + B.H + 1) + QStringLiteral(";left:") + WebPx(B.L) +
              QStringLiteral(";width:") + WebPx(B.W) + QStringLiteral(";height:") + WebPx(DropDown->DropHeight()) +
              QStringLiteral(";text-align:") + WebAlign(Lb->Alignment()) + QStringLiteral(";font-family:") +
              WebFontFamily(Fn) + QStringLiteral(";font-size:") + QString::number(Fn->Size()) +
              QStringLiteral("pt;font-weight:") + WebWeight(Fn, true) + QChar(';') + WebItalic(Fn) +
              QStringLiteral("color:") + QRColorToHTML(Fn->Color()) + QStringLiteral(";background-color:#FFFFFF;") +
              Lb->BorderCSS() + QStringLiteral(";\"></") + Tag + QChar('>'));
    WriteDropDownScript(F, DropDown);
  }
}

// Writes a splitter either as a still marker or as an element with mouse handlers and scripts;
// ActionMode decides which.
void WebAcceptSplitter(TQRGHTMLDocumentFilter& F, TQRWebSplitter* S, const TWebBox& B)
{
  const String N = S->Name();
  const String Vis = S->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden");
  // Splitters that start closed are collected by name for the filter. Marker and drag splitters
  // are left out, so this applies to the toSplitter and click modes.
  if (S->InitialState() == isClosed && S->ActionMode() != TQRWebSplitterAction::marker &&
      S->ActionMode() != TQRWebSplitterAction::drag)
    F.SplittersToClose()->Add(N);
  const TFont* Fn = S->Font();
  const String TextStyles = QStringLiteral("text-align:") + WebAlign(S->Alignment()) + QStringLiteral(";font-family:") +
                            WebFontFamily(Fn) + QStringLiteral(";font-size:") + QString::number(Fn->Size()) +
                            QStringLiteral("pt;color:") + QRColorToHTML(Fn->Color()) + QStringLiteral(";font-weight:") +
                            WebWeight(Fn, false) + QChar(';');
  // Begins with a semicolon because each use puts it right behind the visibility value, and ends
  // with the text styles, which close with a semicolon of their own.
  const String Box = QStringLiteral(";overflow:hidden;cursor:") + QRWebCursorCSS(S->WebCursor()) +
                     QStringLiteral(";position:absolute;left:") + WebPx(B.L) + QStringLiteral(";top:") + WebPx(B.T) +
                     QStringLiteral(";width:") + WebPx(B.W) + QStringLiteral(";height:") + WebPx(B.H) +
                     QStringLiteral(";background-color:") + QRColorToHTML(S->Brush()->Color()) + QChar(';') +
                     S->BorderCSS() + QChar(';') + TextStyles;
  // A marker gets no mouse handlers, no data-cont attribute and no script. The return keeps it
  // away from WriteSplitterScripts.
  if (S->ActionMode() == TQRWebSplitterAction::marker) {
    F.AddLine(QStringLiteral("<DIV ID=\"") + XmlAttr(N) + QStringLiteral("\" class=\"qrcontrol\" style=\"visibility:") +
              Vis + Box + QStringLiteral("\">") + QRHTMLText(S->Text()) + QStringLiteral("</DIV>"));
    return;
  }
  F.AddLine(QStringLiteral("<DIV ID=\"") + XmlAttr(N) + QStringLiteral("\" class=\"qrcontrol\"") + WebMouseEvents(N) +
            WebDataCont(S) + QStringLiteral(" style=\"visibility:") + Vis + Box + QStringLiteral("\">") +
            QRHTMLText(S->Text()) + QStringLiteral("</DIV>"));
  // The scripts receive the same left and top as the element, page offset included, so both start
  // from one position.
  WriteSplitterScripts(F, S, B.L, B.T);
}

void WebAcceptCheckBox(TQRGHTMLDocumentFilter& F, TQRWebCheckBox* Cb, const TWebBox& B)
{
  // The name is escaped once here because each use in this function is inside an attribute.
  const String N = XmlAttr(Cb->Name());
  const TFont* Fn = Cb->Font();
  const String Box = QStringLiteral("background-color:") + QRColorToHTML(Cb->Brush()->Color()) + QChar(';') +
                     Cb->BorderCSS() + QChar(';');
  const String Fonts = QStringLiteral("font-family:") + WebFontFamily(Fn) + QStringLiteral("; font-size:") +
                       QString::number(Fn->Size()) + QStringLiteral("pt;") + WebItalic(Fn) +
                       (Fn->Style().Contains(fsBold) ? QStringLiteral("font-weight:bold;") : String()) +
                       QStringLiteral("color:") + QRColorToHTML(Fn->Color()) + QChar(';');
  const String State = Cb->Checked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
  // The margins move the text or picture but do not reduce its size: a box 100 wide with
  // LeftMargin 5 ends 5 pixels further to the right. The browser's own check box in the cbHtml
  // style is not moved by them.
  const Integer Left = B.L + Cb->LeftMargin(), Top = B.T + Cb->TopMargin();
  // Ends with an open "width:" so that each style can append its own width and go on with the
  // height.
  const String Place = QStringLiteral(" style=\"cursor:") + QRWebCursorCSS(Cb->WebCursor()) +
                       QStringLiteral(";position:absolute;left:") + WebPx(Left) + QStringLiteral(";top:") + WebPx(Top) +
                       QStringLiteral("; width:");
  switch (Cb->CheckBoxStyle()) {
  // For these two styles a DIV plays the check box: the state is kept in data-checked, a click
  // calls the control's Click function, and the text or picture first shown is the one for the
  // current state.
  case cbText:
  case cbImage: {
    const String Open = QStringLiteral("<DIV ID=\"") + N + QStringLiteral("\" onclick=\"") + N +
                        QStringLiteral("Click()\"  class=\"qrcontrol\" data-checked=\"") + State + QChar('"');
    if (Cb->CheckBoxStyle() == cbText)
      F.AddLine(Open + Place + WebPx(B.W) + QStringLiteral(";height:") + WebPx(B.H) + QChar(';') + Fonts + Box +
                QStringLiteral("\">") + QRHTMLText(Cb->Checked() ? Cb->CheckedText() : Cb->Text()) +
                QStringLiteral("</div>"));
    else
      F.AddLine(Open + Place + WebPx(B.W) + QStringLiteral(";height:") + WebPx(B.H) + QStringLiteral(";background:url(") +
                XmlAttr(QRWebCSSURL(Cb->Checked() ? Cb->URLCheckedImage() : Cb->URLUnCheckedImage())) +
                QStringLiteral(");") + Box + QStringLiteral("\"></div>"));
    WriteCheckBoxScript(F, Cb);
    break;
  }
  case cbHtml:
    // The browser's box takes a square at the right end, as wide as the control is high, and the
    // text takes the rest. With left 10, width 120 and height 20 the box stands at 10 + 120 - 20 =
    // 110 and the text is 100 wide.
    F.AddLine(QStringLiteral("<INPUT ID=\"") + N + QStringLiteral("\" type=\"checkbox\" ") + WebDataCont(Cb) +
              QStringLiteral(" class=\"qrcontrol\"  style=\"visibility:") +
              (Cb->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden")) + QStringLiteral(";cursor:") +
              QRWebCursorCSS(Cb->WebCursor()) + QStringLiteral(";position:absolute;left:") + WebPx(B.L + B.W - B.H) +
              QStringLiteral(";top:") + WebPx(B.T) + QStringLiteral(";\"/>"));
    // Non-breaking blanks are turned back into ordinary ones so that a long text can wrap within
    // its narrower width.
    F.AddLine(QStringLiteral("<DIV ID=\"") + N + QStringLiteral("Text\" class=\"qrcontrol\"") + Place +
              WebPx(B.W - B.H) + QStringLiteral(";height:") + WebPx(B.H) + QChar(';') + Fonts + Box +
              QStringLiteral("\">") + QRHTMLText(Cb->Text()).replace(QStringLiteral("&nbsp;"), QStringLiteral(" ")) +
              QStringLiteral("</div>"));
    break;
  }
}

// Writes the frame's element in any case; the loading script follows only for an AutoLoad frame
// that has a RequestURL.
void WebAcceptFrame(TQRGHTMLDocumentFilter& F, TQRReportFrame* Fr, const TWebBox& B)
{
  const String N = Fr->Name();
  const TFont* Fn = Fr->Font();
  const String Fonts = QStringLiteral("font-family:") + WebFontFamily(Fn) + QStringLiteral(";font-size:") +
                       QString::number(Fn->Size()) + QStringLiteral("pt;font-weight:") + WebWeight(Fn, true) +
                       QChar(';') + WebItalic(Fn) + QStringLiteral("color:") + QRColorToHTML(Fn->Color()) + QChar(';');
  if (Fr->RoundedCorners())
    F.Stylesheet()->Add(QRRoundedRule(N, std::max<Integer>(5, Fr->CornerRadius()), Fr->UseShadow()));
  // A subform needs a document of its own and therefore an IFRAME. A normal frame is a DIV whose
  // content becomes part of the page.
  const String Tag = Fr->FrameMode() == subForm ? QStringLiteral("IFRAME") : QStringLiteral("DIV");
  F.AddLine(QChar('<') + Tag + QStringLiteral(" ID=\"") + XmlAttr(N) + QChar('"') + WebDataCont(Fr) +
            QStringLiteral(" class=\"qrcontrol\" style=\"") + Fonts + QStringLiteral("visibility:") +
            (Fr->Visible() ? QStringLiteral("visible") : QStringLiteral("hidden")) + QStringLiteral(";border-style:") +
            QRWebBorderStyleCSS(Fr->BorderStyle()) + QStringLiteral(";border-color:") + QRColorToHTML(Fr->BorderColor()) +
            QStringLiteral(";overflow:auto;cursor:") + QRWebCursorCSS(Fr->WebCursor()) +
            QStringLiteral(";position:absolute;left:") + WebPx(B.L) + QStringLiteral(";top:") + WebPx(B.T) +
            QStringLiteral(";width:") + WebPx(B.W) + QStringLiteral(";height:") + WebPx(B.H) +
            QStringLiteral(";border-width:") + Fr->BorderWidthCSS() + QStringLiteral(";\"> </") + Tag + QChar('>'));
  if (!Fr->AutoLoad())
    return;
  // Without an address there is nothing to request, so the user is told and the frame stays in the
  // page empty. A RequestURL of blanks counts as missing.
  if (Fr->RequestURL().trimmed().isEmpty()) {
    WebWarn(N + QStringLiteral(" is AutoLoad but has no RequestURL. No code generated."));
    return;
  }
  WriteFrameLoadScript(F, Fr);
  // The call must match the function name in the script just written; it goes into the load list
  // so that it runs when the page is loaded.
  F.ToLoadList()->Add(N + QStringLiteral("LoadContent();"));
}

void WebAcceptCanvas(TQRGHTMLDocumentFilter& F, TQRWebCanvas* Cv, const TWebBox& B)
{
  const String N = XmlAttr(Cv->Name());
  // Width and height are written as attributes and not as styles, because the attributes set the
  // size of the drawing surface: one drawing unit is then one pixel. Styles alone would stretch a
  // surface of the default size.
  F.AddLine(QStringLiteral("<canvas ID=\"") + N + QStringLiteral("\" width=\"") + QString::number(B.W) +
            QStringLiteral("\" height=\"") + QString::number(B.H) + QStringLiteral("\"  onclick=\"") + N +
            QStringLiteral("Click()\" onmouseenter=\"") + N + QStringLiteral("Mouseenter()\" onmouseleave=\"") + N +
            QStringLiteral("Mouseleave()\"  class=\"qrcontrol\" style=\"cursor:") + QRWebCursorCSS(Cv->WebCursor()) +
            QStringLiteral(";position:absolute;left:") + WebPx(B.L) + QStringLiteral(";top:") + WebPx(B.T) +
            QChar(';') + Cv->BorderCSS() + QStringLiteral(";\"></canvas>"));
  WriteCanvasScript(F, Cv);
  // Nothing is visible on a canvas until its Draw function has run, so it is called at load. The
  // name is used unescaped here because this is script and not an attribute.
  F.ToLoadList()->Add(Cv->Name() + QStringLiteral("Draw();"));
}

// The web-border group, published by several classes.
template <class C>
void WebBorderProperties(TClassBuilder<C>& Builder)
{
  // The colour converters are attached directly behind BorderColor, before the next property is
  // added, so that they belong to the colour and not to a width.
  Builder.Property("WebCursor", &C::WebCursor, &C::SetWebCursor, TWebCursors::default_)
    .Property("BorderStyle", &C::BorderStyle, &C::SetBorderStyle, b_none)
    .Property("BorderColor", &C::BorderColor, &C::SetBorderColor)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("BorderWidth", &C::BorderWidth, &C::SetBorderWidth, b_thin)
    .Property("BorderPixelWidth", &C::BorderPixelWidth, &C::SetBorderPixelWidth, 0);
}

} // namespace

// ---------------------------------------------------------------------------

String QRWebCursorCSS(TWebCursors Value)
{
  // The table is indexed by the enum's value and must keep its order. It also differs from the
  // names registered for the property: "e_resize" there is "e-resize" in CSS. A value outside the
  // table gives "default".
  static const char* const Names[] = {"default",   "auto",      "crosshair", "e-resize", "grab",      "help",
                                      "move",      "n-resize",  "ne-resize", "nw-resize", "pointer",  "progress",
                                      "s-resize",  "se-resize", "sw-resize", "text",      "w-resize", "wait",
                                      "not-allowed", "no-drop"};
  const auto I = std::size_t(Value);
  return I < std::size(Names) ? QString::fromLatin1(Names[I]) : QStringLiteral("default");
}

String QRWebBorderStyleCSS(TQRWebBorderStyles Value)
{
  // Indexed by the enum's value, so a new style must be added at the same place here, in the enum
  // and in RegisterQRWebControls. A value outside the table gives "none".
  static const char* const Names[] = {"none",  "hidden", "dotted", "dashed", "solid",   "double",
                                      "groove", "ridge", "inset",  "outset", "initial", "inherit"};
  const auto I = std::size_t(Value);
  return I < std::size(Names) ? QString::fromLatin1(Names[I]) : QStringLiteral("none");
}

String QRWebBorderWidthCSS(TQRWebBorderWidths Value)
{
  switch (Value) {
  case b_medium: return QStringLiteral("medium");
  case b_thick: return QStringLiteral("thick");
  default: return QStringLiteral("thin");
  }
}

bool QRWebColorText(const String& Text, TColor& C)
{
  // Exactly one form is taken, "#" and six hex digits; short forms and colour names are refused.
  // On false C is left as it was, so a caller must not read it.
  if (Text.size() != 7 || Text[0] != QChar('#'))
    return false;
  const String Hex = Text.mid(1).toUpper();
  if (!std::all_of(Hex.begin(), Hex.end(), WebIsHexDigit))
    return false;
  const uint R = Hex.mid(0, 2).toUInt(nullptr, 16), G = Hex.mid(2, 2).toUInt(nullptr, 16),
             B = Hex.mid(4, 2).toUInt(nullptr, 16);
  // TColor keeps red in the lowest byte, the reverse of the order in the text: "#FF8000" gives 255
  // + 128 * 256 + 0 = 33023, which is 0x0080FF.
  C = TColor(R + G * 256 + B * 65536);
  return true;
}

String TQRWebBorderGroup::BorderWidthCSS() const
{
  // A pixel width of 1 or more wins over the named width; 0 means that thin, medium or thick
  // applies.
  return FBorderPixelWidth < 1 ? QRWebBorderWidthCSS(FBorderWidth) : WebPx(FBorderPixelWidth);
}

String TQRWebBorderGroup::BorderCSS() const
{
  // The last declaration has no semicolon, so the caller must add one before it writes anything
  // further.
  return QStringLiteral("border-style:") + QRWebBorderStyleCSS(FBorderStyle) + QStringLiteral(";border-color:") +
         QRColorToHTML(FBorderColor) + QStringLiteral(";border-width:") + BorderWidthCSS();
}

QStringList QRWebSplitNames(const String& Value)
{
  const String V = Value.trimmed();
  // One comma anywhere makes the comma the separator, and names may then contain blanks: "A B,C"
  // gives "A B" and "C", whereas "A B" gives "A" and "B".
  const QChar Sep = V.contains(QChar(',')) ? QChar(',') : QChar(' ');
  TStringList Pieces;
  QRSplitText(V, Sep, &Pieces);
  QStringList R;
  // Empty pieces are dropped, so doubled blanks and the trailing comma of the lists built in
  // TQRWebMenu::Prepare do no harm.
  for (Integer I = 0; I < Pieces.Count(); ++I)
    if (!Pieces.Strings(I).trimmed().isEmpty())
      R << Pieces.Strings(I).trimmed();
  return R;
}

std::vector<TControl*> QRWebFirstBandControls(const TCustomQRReport* Report)
{
  std::vector<TControl*> R;
  // The first band is simply the report's first child control. No report, no children or a first
  // child that cannot hold controls all give an empty list, which the setters read as nothing to
  // check against yet.
  if (!Report || Report->ControlCount() == 0)
    return R;
  auto* Band = dynamic_cast<TWinControl*>(Report->Controls(0));
  if (!Band)
    return R;
  for (Integer I = 0; I < Band->ControlCount(); ++I)
    R.push_back(Band->Controls(I));
  return R;
}

void QRWebTakeReference(TQRPrintable* Self, String& Field, const String& Value, TQRWebRef Kind)
{
  const String V = Value.trimmed();
  // While loading, and with no band to look on yet, the name is taken as
  // written; the export checks again what it finds.
  if (V.isEmpty() || WebLoading(Self) || !Self->ParentReport() ||
      QRWebFirstBandControls(Self->ParentReport()).empty()) {
    Field = V;
    return;
  }
  // Once there is a band to search, a name that is not found or belongs to another class is
  // dropped without a message and the field keeps its old value. Kind Any still requires that the
  // control exists.
  TControl* C = WebFindOnFirstBand(Self->ParentReport(), V);
  if (C && WebKindMatches(C, Kind))
    Field = V;
}

// The common Print of the web controls: they produce output only while the report is being
// exported through the HTML filter. Printing, preview and other filters get nothing.
void QRWebPrintControl(TQRPrintable* Self, Integer OfsX, Integer OfsY)
{
  TCustomQRReport* Report = Self->ParentReport();
  if (!Report || !Report->Exporting())
    return;
  auto* Html = dynamic_cast<TQRGHTMLDocumentFilter*>(Report->ExportFilter());
  const TQRPrinter* Job = Report->QRPrinter();
  if (!Html || !Job)
    return;
  // The position within the report is converted to the printer job's coordinates before it is
  // handed over; the offsets of the band are added first, so they must be in the units of Size.
  Html->AcceptControl(Job->XPos(Self->Size()->Left() + OfsX), Job->YPos(Self->Size()->Top() + OfsY), Self);
}

// ---------------------------------------------------------------------------
// TQRWebLabel and its family

TQRWebLabel::TQRWebLabel(TComponent* AOwner)
  : TQRLabel(AOwner), FWebStyle(std::make_unique<TStringList>()), FClickScript(std::make_unique<TStringList>())
{
  // The element is written with the control's own width and height, so the label must not shrink
  // to its caption. The registered default of AutoSize is false as well and has to stay in step
  // with this.
  SetAutoSize(false);
}

TQRWebLabel::~TQRWebLabel() = default;

void TQRWebLabel::Print(Integer OfsX, Integer OfsY) { QRWebPrintControl(this, OfsX, OfsY); }

void TQRWebLabel::SetQRWebColor(const String& Value)
{
  TColor C;
  // A text that is no colour changes nothing, so the stored text and the actual colour cannot
  // drift apart through this setter.
  if (!QRWebColorText(Value, C))
    return;
  FQRWebColor = Value;
  SetColor(C);
}

void TQRWebLabel::SetQRWebFlashColor(const String& Value)
{
  TColor C;
  if (!QRWebColorText(Value, C))
    return;
  FQRWebFlashColor = Value;
  FFlashColor = C;
}

// Draws the design-time likeness in layers: background, border, then caption over both.
void TQRWebLabel::Paint()
{
  if (!WebDesigning(this))
    return;
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->FillRect(ClientRect());
  Integer PW = 0;
  if (BorderStyle() != b_none) {
    // Half the border width is taken off the right and bottom edges, because the pen is centred on
    // the line: a border of 4 on a control 100 wide is drawn to 98. Without a border PW stays 0
    // and the text offsets below shrink with it.
    PW = std::max<Integer>(1, BorderPixelWidth());
    WebPaintFrameRect(C, BorderColor(), PW, Width() - PW / 2, Height() - PW / 2,
                      RoundedCorners() ? Integer(std::lround(CornerRadius() * 2.0)) : 0);
  }
  C->Font()->Assign(Font());
  // The brush may still be solid from the fill above; cleared, it lets the caption stand on the
  // background without a block of its own.
  C->Brush()->SetStyle(bsClear);
  const Integer TW = C->TextWidth(Caption()), TH = C->TextHeight(Caption());
  // With a width of 100, a text of 40 and a border of 2, the caption starts at 3 on the left, at
  // 100 - 40 - 2 = 58 on the right and at (100 - 40 - 2) / 2 = 29 in the centre.
  Integer X = PW + 1;
  if (Alignment() == taRightJustify)
    X = Width() - TW - PW;
  else if (Alignment() == taCenter)
    X = (Width() - TW - PW) / 2;
  Integer Y = PW + 1;
  if (VerticalAlignment() == tlCenter)
    Y = (Height() - TH) / 2;
  else if (VerticalAlignment() == tlBottom)
    Y = Height() - TH - PW;
  C->TextOut(X, Y, Caption());
  // Calls TQRPrintable directly and so passes over the Paint of TQRLabel, since the caption has
  // been drawn here already.
  TQRPrintable::Paint();
}

TQRWebButton::TQRWebButton(TComponent* AOwner) : TQRWebLabel(AOwner)
{
  // Centred both ways, as the property defaults registered for this class say. If the two differ,
  // a stored form may come back with another alignment.
  SetAlignment(taCenter);
  SetVerticalAlignment(tlCenter);
  // Both colours go through the setters so that the text form and the colour value are set
  // together; equal values mean the button starts without a visible flash.
  SetQRWebColor(QStringLiteral("#E0E0E0"));
  SetQRWebFlashColor(QStringLiteral("#E0E0E0"));
}

void TQRWebButton::SetWebInputName(const String& Value)
{
  // Several names are allowed, each of a TQRWebInput or a TQRWebDropList. On a wrong name the user
  // sees a message and the old list stays.
  WebTakeNameList(this, FWebInputName, Value, {QStringLiteral("TQRWebInput"), QStringLiteral("TQRWebDropList")},
                  "WebInput or Dropdown");
}

// Collects the names of the menu's direct children from the first band. Submenus go into both
// lists, options into the first alone: a submenu M2 and an option O1 give "M2,O1," and "M2,".
void TQRWebMenu::Prepare()
{
  TQRWebButton::Prepare();
  // Emptied first because Prepare may run more than once for a control, and the names would
  // otherwise pile up.
  FMenuOptions.clear();
  FSubMenus.clear();
  for (TControl* C : QRWebFirstBandControls(ParentReport())) {
    if (auto* M = dynamic_cast<TQRWebMenu*>(C); M && M->ParentMenu() == Name()) {
      FMenuOptions += M->Name() + QChar(',');
      FSubMenus += M->Name() + QChar(',');
    } else if (auto* O = dynamic_cast<TQRWebMenuOption*>(C); O && O->ParentMenu() == Name()) {
      FMenuOptions += O->Name() + QChar(',');
    }
  }
}

// ---------------------------------------------------------------------------
// The printables without text

void TQRWebPrintable::Paint()
{
  // These controls have no look of their own on paper; the black outline and the name only make
  // them visible on the form at design time.
  if (!WebDesigning(this))
    return;
  TQRPrintable::Paint();
  TCanvas* C = Canvas();
  WebPaintFrameRect(C, clBlack, 1, Width(), Height(), 0);
  C->TextOut(10, 10, Name());
}

TQRReportFrame::TQRReportFrame(TComponent* AOwner)
  : TQRWebPrintable(AOwner), FWebStyle(std::make_unique<TStringList>())
{
}

TQRReportFrame::~TQRReportFrame() = default;

void TQRReportFrame::Paint()
{
  if (!WebDesigning(this))
    return;
  TQRPrintable::Paint();
  static const Integer Widths[] = {1, 3, 5};
  // A pixel width above 0 wins; otherwise thin, medium and thick are drawn 1, 3 and 5 wide. The
  // table follows the order of the enum, so a new width needs an entry here.
  const Integer PW = BorderPixelWidth() > 0 ? BorderPixelWidth() : Widths[BorderWidth()];
  TCanvas* C = Canvas();
  WebPaintFrameRect(C, BorderColor(), PW, Width(), Height(),
                    RoundedCorners() ? Integer(std::lround(CornerRadius() * 1.8)) : 0);
  C->TextOut(10, 10, Name());
}

TQRWebInput::TQRWebInput(TComponent* AOwner) : TQRWebPrintable(AOwner)
{
  // All four sides are switched on so that the input shows as a complete box from the start.
  Frame()->SetDrawTop(true);
  Frame()->SetDrawBottom(true);
  Frame()->SetDrawLeft(true);
  Frame()->SetDrawRight(true);
}

void TQRWebInput::Paint()
{
  if (!WebDesigning(this))
    return;
  TQRPrintable::Paint();
  TCanvas* C = Canvas();
  WebPaintFrameRect(C, BorderColor(), std::max<Integer>(1, BorderPixelWidth()), Width(), Height(), 0);
  C->TextOut(5, 5, Name());
}

void TQRWebTabs::SetSelectedColor(const String& Value)
{
  TColor C;
  // C serves only to test the text; what is kept is the text itself, and a wrong one leaves the
  // old value.
  if (QRWebColorText(Value, C))
    FSelectedColor = Value;
}

void TQRWebTabs::SetSelectedFontColor(const String& Value)
{
  TColor C;
  if (QRWebColorText(Value, C))
    FSelectedFontColor = Value;
}

void TQRWebTabs::SetTabButtons(const String& Value)
{
  // Only plain TQRWebButton controls qualify, since the class name is compared exactly: a menu or
  // a menu option is refused although it is derived from that class.
  WebTakeNameList(this, FTabButtons, Value, {QStringLiteral("TQRWebButton")}, "TQRWebButton");
}

TQRWebCanvas::TQRWebCanvas(TComponent* AOwner)
  : TQRWebPrintable(AOwner), FRenderCode(std::make_unique<TStringList>())
{
}

TQRWebCanvas::~TQRWebCanvas() = default;

TQRWebSplitter::TQRWebSplitter(TComponent* AOwner) : TQRShape(AOwner)
{
  SetShape(qrsRectangle);
  Pen()->SetStyle(psSolid);
  Brush()->SetStyle(bsSolid);
  SetQRWebColor(QStringLiteral("#FFFFFF"));
}

void TQRWebSplitter::SetQRWebColor(const String& Value)
{
  TColor C;
  if (!QRWebColorText(Value, C))
    return;
  FQRWebColor = Value;
  // The brush colour is what the export writes as the background. The pen takes the same colour so
  // that no outline stands out on the form.
  Brush()->SetColor(C);
  Pen()->SetColor(C);
}

void TQRWebSplitter::Paint()
{
  // Shape, pen style and brush style are set again before each painting, so other values given to
  // these inherited properties do not last. A splitter is always a solid rectangle.
  SetShape(qrsRectangle);
  Pen()->SetStyle(psSolid);
  Brush()->SetStyle(bsSolid);
  inherited::Paint();
}

void TQRWebCheckBox::Paint()
{
  if (!WebDesigning(this))
    return;
  TCanvas* C = Canvas();
  C->Pen()->Assign(Pen());
  C->Brush()->Assign(Brush());
  C->Font()->Assign(Font());
  const TRect R = ClientRect();
  C->Rectangle(R);
  if (FCheckBoxStyle == cbHtml) {
    // A tick in the box's right square.
    const Integer S = R.Bottom - R.Top, X = R.Right - S;
    C->MoveTo(X + S / 5, R.Top + S / 2);
    C->LineTo(X + S * 2 / 5, R.Bottom - S / 5);
    C->LineTo(X + S * 4 / 5, R.Top + S / 5);
  }
  // The html and text styles both show the text and end here; only the image style goes on to the
  // picture file.
  if (FCheckBoxStyle != cbImage) {
    C->TextOut(R.Left + 4, R.Top + 2, FText);
    return;
  }
  if (FileExists(FDesignBMPFile)) {
    // An error while loading must not escape from painting, where it would come up again with each
    // repaint of the form.
    try {
      TPicture P;
      P.LoadFromFile(FDesignBMPFile);
      C->Draw(0, 0, P.Graphic());
      return;
    } catch (const std::exception&) {
      // A picture that does not load paints as nothing.
      return;
    }
  }
  C->TextOut(R.Left + 4, R.Top + 2, QStringLiteral("Not found ") + FDesignBMPFile);
}

// ---------------------------------------------------------------------------

void QRWebAcceptControl(TQRGHTMLDocumentFilter& F, Extended Xoff, Extended Yoff, TControl* GControl)
{
  // Left is cut to a whole pixel and top is rounded to the nearest one, halves to the even number:
  // 10.9 gives 10, 20.5 gives 20 and 21.5 gives 22. The page offset moves later pages further down
  // the one HTML page. Width and height are taken from the control unscaled.
  const TWebBox B{Integer(std::trunc(Xoff)), Integer(std::nearbyint(Yoff)) + F.PageOffset(), GControl->Width(),
                  GControl->Height()};
  // The first match ends the chain. The label test takes in buttons, menus, drop lists and date
  // labels, which WebAcceptLabel then tells apart. The finder, index, tabs and their like write
  // scripts and no element here, and a control of any other class writes nothing.
  if (auto* Lb = dynamic_cast<TQRWebLabel*>(GControl))
    WebAcceptLabel(F, Lb, B);
  else if (auto* S = dynamic_cast<TQRWebSplitter*>(GControl))
    WebAcceptSplitter(F, S, B);
  else if (auto* Cb = dynamic_cast<TQRWebCheckBox*>(GControl))
    WebAcceptCheckBox(F, Cb, B);
  else if (auto* Fr = dynamic_cast<TQRReportFrame*>(GControl))
    WebAcceptFrame(F, Fr, B);
  else if (auto* In = dynamic_cast<TQRWebInput*>(GControl))
    F.AddLine(QStringLiteral("<INPUT ID=\"") + XmlAttr(In->Name()) + QStringLiteral("\" class=\"qrcontrol\" value=\"") +
              XmlAttr(In->InitialValue()) + QStringLiteral("\" ") + WebDataCont(In) + QStringLiteral(" style=\"cursor:") +
              QRWebCursorCSS(In->WebCursor()) + QStringLiteral(";position:absolute;left:") + WebPx(B.L) +
              QStringLiteral(";top:") + WebPx(B.T) + QStringLiteral(";width:") + WebPx(B.W) + QStringLiteral(";height:") +
              WebPx(B.H) + QStringLiteral("\"/>"));
  else if (auto* Cv = dynamic_cast<TQRWebCanvas*>(GControl))
    WebAcceptCanvas(F, Cv, B);
  else if (auto* Ps = dynamic_cast<TQRWebPageSelect*>(GControl))
    WritePageSelectScript(F, Ps);
  else if (auto* Fi = dynamic_cast<TQRWebFinder*>(GControl))
    WriteFinderScript(F, Fi);
  else if (auto* Ix = dynamic_cast<TQRWebIndex*>(GControl))
    WriteIndexScript(F, Ix);
  else if (auto* Ex = dynamic_cast<TQRWebPageExtractor*>(GControl))
    WriteExtractorScript(F, Ex);
  else if (auto* X = dynamic_cast<TQRWebCrossTab*>(GControl))
    WriteCrossTabScript(F, X);
  else if (auto* Tb = dynamic_cast<TQRWebTabs*>(GControl))
    WriteTabsScript(F, Tb);
}

// ---------------------------------------------------------------------------

void RegisterQRWebControls()
{
  static bool Done = false;
  // A second call returns at once, so several units may ask for the registration without
  // registering the classes twice.
  if (Done)
    return;
  Done = true;
  // The classes below name TQRLabel, TQRShape, TQRImage and others as their parents, so those are
  // registered first. For the same reason each base class here comes before its descendants.
  RegisterQRCtrlsClasses();
  // Names are matched to values by position, so each list must follow the order of its enum. These
  // are the spellings for stored properties; the CSS spellings are in QRWebCursorCSS.
  RegisterEnum<TWebCursors>("TWebCursors",
      {"default", "auto", "crosshair", "e_resize", "grab", "help", "move", "n_resize", "ne_resize", "nw_resize",
       "pointer", "progress", "s_resize", "se_resize", "sw_resize", "text", "w_resize", "wait", "not_allowed",
       "no_drop"});
  RegisterEnum<TQRWebBorderStyles>("TQRWebBorderStyles",
      {"b_none", "b_hidden", "b_dotted", "b_dashed", "b_solid", "b_double", "b_groove", "b_ridge", "b_inset",
       "b_outset", "b_initial", "b_inherit"});
  RegisterEnum<TQRWebBorderWidths>("TQRWebBorderWidths", {"b_thin", "b_medium", "b_thick"});
  RegisterEnum<TQRWebDataType>("TQRWebDataType",
      {"wShortDate", "wLongDate", "wFullDateTime", "wTimehhmm", "wTimehhmmss", "wDay", "wMonth", "wLocale"});
  RegisterEnum<TQRButtonAction>("TQRButtonAction",
      {"null", "get", "post", "inWindow", "first", "prev", "next", "last", "zoom", "scripted", "testEcho"});
  RegisterEnum<TQRButtonDrawType>("TQRButtonDrawType", {"standard", "canvas"});
  RegisterEnum<TQRWebMenuMode>("TQRWebMenuMode", {"mainMenu", "subMenu"});
  RegisterEnum<TLoadContentMethod>("TLoadContentMethod", {"lm_text", "lm_get", "lm_fromFile", "lm_none"});
  RegisterEnum<TQRFrameMode>("TQRFrameMode", {"asNormal", "subForm"});
  RegisterEnum<TQRCheckBoxStyle>("TQRCheckBoxStyle", {"cbHtml", "cbText", "cbImage"});
  RegisterEnum<TQRWebSplitterAction>("TQRWebSplitterAction", {"marker", "toSplitter", "drag", "click"});
  RegisterEnum<TQRWebSplitterInitState>("TQRWebSplitterInitState", {"isOpen", "isClosed"});
  RegisterEnum<TSplitterDirection>("TSplitterDirection", {"UpDown", "LeftRight"});

  auto Border = [](auto& Builder) { WebBorderProperties(Builder); };
  // The converters go to the property added last. That is why the chains below are broken off
  // after each colour: moving a property in between would give it the colour names instead.
  auto ColorIdents = [](auto& Builder) { Builder.Idents(ColorIdentConverter(), ColorIntConverter()); };

  auto Label = RegisterClassInfo<TQRWebLabel, TQRLabel>("TQRWebLabel");
  // QRWebColor and QRWebFlashColor are published as texts such as "#E0E0E0"; their setters check
  // the text and set the real colour with it.
  Label.Property("QRWebColor", &TQRWebLabel::QRWebColor, &TQRWebLabel::SetQRWebColor)
    .Property("QRWebFlashColor", &TQRWebLabel::QRWebFlashColor, &TQRWebLabel::SetQRWebFlashColor)
    .Property("CaptionIsHtml", &TQRWebLabel::CaptionIsHtml, &TQRWebLabel::SetCaptionIsHtml, false)
    .Property("WebStyle", &TQRWebLabel::WebStyle, &TQRWebLabel::SetWebStyle)
    .Property("RoundedCorners", &TQRWebLabel::RoundedCorners, &TQRWebLabel::SetRoundedCorners, false)
    .Property("UseShadow", &TQRWebLabel::UseShadow, &TQRWebLabel::SetUseShadow, false)
    .Property("CornerRadius", &TQRWebLabel::CornerRadius, &TQRWebLabel::SetCornerRadius, 0)
    .Property("AutoSize", &TQRWebLabel::AutoSize, &TQRWebLabel::SetAutoSize, false);
  Border(Label);

  auto Drop = RegisterClassInfo<TQRWebDropList, TQRWebLabel>("TQRWebDropList");
  Drop.Property("Items", &TQRWebDropList::Items, &TQRWebDropList::SetItems)
    .Property("Text", &TQRWebDropList::Text, &TQRWebDropList::SetText)
    .Property("ContentFlashColor", &TQRWebDropList::ContentFlashColor, &TQRWebDropList::SetContentFlashColor);
  ColorIdents(Drop);

  RegisterClassInfo<TQRWebData, TQRWebLabel>("TQRWebData")
    .Property("DataType", &TQRWebData::DataType, &TQRWebData::SetDataType, wShortDate)
    .Property("UpdateInterval", &TQRWebData::UpdateInterval, &TQRWebData::SetUpdateInterval, 0);

  auto Button = RegisterClassInfo<TQRWebButton, TQRWebLabel>("TQRWebButton");
  Button.Property("ClickScript", &TQRWebButton::ClickScript, &TQRWebButton::SetClickScript)
    .Property("FlashColor", &TQRWebButton::FlashColor, &TQRWebButton::SetFlashColor);
  ColorIdents(Button);
  // Alignment and VerticalAlignment, at the end of this chain, are published again for buttons
  // because their default is centred here, in step with the constructor.
  Button.Property("DrawType", &TQRWebButton::DrawType, &TQRWebButton::SetDrawType, TQRButtonDrawType::standard)
    .Property("UseHTMLButton", &TQRWebButton::UseHTMLButton, &TQRWebButton::SetUseHTMLButton, false)
    .Property("DisplayControl", &TQRWebButton::DisplayControl, &TQRWebButton::SetDisplayControl)
    .Property("WebStatusLabel", &TQRWebButton::WebStatusLabel, &TQRWebButton::SetWebStatusLabel)
    .Property("WebPageLabel", &TQRWebButton::WebPageLabel, &TQRWebButton::SetWebPageLabel)
    .Property("WebInputName", &TQRWebButton::WebInputName, &TQRWebButton::SetWebInputName)
    .Property("URLUpImage", &TQRWebButton::URLUpImage, &TQRWebButton::SetURLUpImage)
    .Property("URLOverImage", &TQRWebButton::URLOverImage, &TQRWebButton::SetURLOverImage)
    .Property("WebStatusMessage", &TQRWebButton::WebStatusMessage, &TQRWebButton::SetWebStatusMessage)
    .Property("ButtonAction", &TQRWebButton::ButtonAction, &TQRWebButton::SetButtonAction, TQRButtonAction::null)
    .Property("Text", &TQRWebButton::Text, &TQRWebButton::SetText)
    .Property("RequestURL", &TQRWebButton::RequestURL, &TQRWebButton::SetRequestURL)
    .Property("ReportWindowLeft", &TQRWebButton::ReportWindowLeft, &TQRWebButton::SetReportWindowLeft, 100)
    .Property("ReportWindowTop", &TQRWebButton::ReportWindowTop, &TQRWebButton::SetReportWindowTop, 100)
    .Property("ReportWindowWidth", &TQRWebButton::ReportWindowWidth, &TQRWebButton::SetReportWindowWidth, 400)
    .Property("ReportWindowHeight", &TQRWebButton::ReportWindowHeight, &TQRWebButton::SetReportWindowHeight, 400)
    .Property("Alignment", &TQRWebButton::Alignment, &TQRWebButton::SetAlignment, taCenter)
    .Property("VerticalAlignment", &TQRWebButton::VerticalAlignment, &TQRWebButton::SetVerticalAlignment, tlCenter);

  RegisterClassInfo<TQRWebMenu, TQRWebButton>("TQRWebMenu")
    .Property("InheritParentStyle", &TQRWebMenu::InheritParentStyle, &TQRWebMenu::SetInheritParentStyle, false)
    .Property("ParentMenu", &TQRWebMenu::ParentMenu, &TQRWebMenu::SetParentMenu)
    .Property("ExpansionPercent", &TQRWebMenu::ExpansionPercent, &TQRWebMenu::SetExpansionPercent, 0)
    .Property("DropOnRollover", &TQRWebMenu::DropOnRollover, &TQRWebMenu::SetDropOnRollover, false)
    .Property("ExpandOnClick", &TQRWebMenu::ExpandOnClick, &TQRWebMenu::SetExpandOnClick, false)
    .Property("MenuMode", &TQRWebMenu::MenuMode, &TQRWebMenu::SetMenuMode, mainMenu);
  RegisterClassInfo<TQRWebMenuOption, TQRWebButton>("TQRWebMenuOption")
    .Property("ParentMenu", &TQRWebMenuOption::ParentMenu, &TQRWebMenuOption::SetParentMenu)
    .Property("InheritParentStyle", &TQRWebMenuOption::InheritParentStyle, &TQRWebMenuOption::SetInheritParentStyle,
              false);

  auto DropDown = RegisterClassInfo<TQRDropDown, TQRWebLabel>("TQRDropDown");
  DropDown.Property("DropHeight", &TQRDropDown::DropHeight, &TQRDropDown::SetDropHeight, 0)
    .Property("HTMLClosed", &TQRDropDown::HTMLClosed, &TQRDropDown::SetHTMLClosed)
    .Property("HTMLOpen", &TQRDropDown::HTMLOpen, &TQRDropDown::SetHTMLOpen)
    .Property("URLDropdownContent", &TQRDropDown::URLDropdownContent, &TQRDropDown::SetURLDropdownContent)
    .Property("DropScrolled", &TQRDropDown::DropScrolled, &TQRDropDown::SetDropScrolled, false)
    .Property("DropDownLoadMethod", &TQRDropDown::DropDownLoadMethod, &TQRDropDown::SetDropDownLoadMethod, lm_text)
    .Property("FlashColor", &TQRDropDown::FlashColor, &TQRDropDown::SetFlashColor);
  ColorIdents(DropDown);

  RegisterClassInfo<TQRWebPrintable, TQRPrintable>("TQRWebPrintable");
  auto Frame = RegisterClassInfo<TQRReportFrame, TQRWebPrintable>("TQRReportFrame");
  Border(Frame);
  Frame.Property("WebStyle", &TQRReportFrame::WebStyle, &TQRReportFrame::SetWebStyle)
    .Property("AutoLoad", &TQRReportFrame::AutoLoad, &TQRReportFrame::SetAutoLoad, false)
    .Property("RequestURL", &TQRReportFrame::RequestURL, &TQRReportFrame::SetRequestURL)
    .Property("IndexKeyname", &TQRReportFrame::IndexKeyname, &TQRReportFrame::SetIndexKeyname)
    .Property("ContentFrame", &TQRReportFrame::ContentFrame, &TQRReportFrame::SetContentFrame)
    .Property("FrameMode", &TQRReportFrame::FrameMode, &TQRReportFrame::SetFrameMode, asNormal)
    .Property("MinimumWidth", &TQRReportFrame::MinimumWidth, &TQRReportFrame::SetMinimumWidth, 0)
    .Property("MinimumHeight", &TQRReportFrame::MinimumHeight, &TQRReportFrame::SetMinimumHeight, 0)
    .Property("RoundedCorners", &TQRReportFrame::RoundedCorners, &TQRReportFrame::SetRoundedCorners, false)
    .Property("UseShadow", &TQRReportFrame::UseShadow, &TQRReportFrame::SetUseShadow, false)
    .Property("CornerRadius", &TQRReportFrame::CornerRadius, &TQRReportFrame::SetCornerRadius, 0);

  RegisterClassInfo<TQRWebFinder, TQRWebPrintable>("TQRWebFinder")
    .Property("SearchButton", &TQRWebFinder::SearchButton, &TQRWebFinder::SetSearchButton)
    .Property("NextButton", &TQRWebFinder::NextButton, &TQRWebFinder::SetNextButton)
    .Property("SearchInput", &TQRWebFinder::SearchInput, &TQRWebFinder::SetSearchInput)
    .Property("SearchCaseCheck", &TQRWebFinder::SearchCaseCheck, &TQRWebFinder::SetSearchCaseCheck)
    .Property("SearchWordCheck", &TQRWebFinder::SearchWordCheck, &TQRWebFinder::SetSearchWordCheck)
    .Property("SearchJumpCheck", &TQRWebFinder::SearchJumpCheck, &TQRWebFinder::SetSearchJumpCheck)
    .Property("SearchLabel", &TQRWebFinder::SearchLabel, &TQRWebFinder::SetSearchLabel)
    .Property("TargetFrame", &TQRWebFinder::TargetFrame, &TQRWebFinder::SetTargetFrame)
    .Property("NoTextErrorMsg", &TQRWebFinder::NoTextErrorMsg, &TQRWebFinder::SetNoTextErrorMsg)
    .Property("CheckBoxStyle", &TQRWebFinder::CheckBoxStyle, &TQRWebFinder::SetCheckBoxStyle, cbHtml);
  RegisterClassInfo<TQRWebIndex, TQRWebPrintable>("TQRWebIndex")
    .Property("IndexButton", &TQRWebIndex::IndexButton, &TQRWebIndex::SetIndexButton)
    .Property("ContentFrame", &TQRWebIndex::ContentFrame, &TQRWebIndex::SetContentFrame)
    .Property("IndexFrame", &TQRWebIndex::IndexFrame, &TQRWebIndex::SetIndexFrame)
    .Property("IndexControl", &TQRWebIndex::IndexControl, &TQRWebIndex::SetIndexControl);
  RegisterClassInfo<TQRWebPageExtractor, TQRWebPrintable>("TQRWebPageExtractor")
    .Property("ContentFrame", &TQRWebPageExtractor::ContentFrame, &TQRWebPageExtractor::SetContentFrame)
    .Property("DisplayFrame", &TQRWebPageExtractor::DisplayFrame, &TQRWebPageExtractor::SetDisplayFrame)
    .Property("SelectButton", &TQRWebPageExtractor::SelectButton, &TQRWebPageExtractor::SetSelectButton)
    .Property("PageInput", &TQRWebPageExtractor::PageInput, &TQRWebPageExtractor::SetPageInput)
    .Property("PageLabel", &TQRWebPageExtractor::PageLabel, &TQRWebPageExtractor::SetPageLabel);

  auto X = RegisterClassInfo<TQRWebCrossTab, TQRWebPrintable>("TQRWebCrossTab");
  X.Property("ContentFrame", &TQRWebCrossTab::ContentFrame, &TQRWebCrossTab::SetContentFrame)
    .Property("DisplayFrame", &TQRWebCrossTab::DisplayFrame, &TQRWebCrossTab::SetDisplayFrame)
    .Property("XTabButton", &TQRWebCrossTab::XTabButton, &TQRWebCrossTab::SetXTabButton)
    .Property("RowField", &TQRWebCrossTab::RowField, &TQRWebCrossTab::SetRowField)
    .Property("ColumnField", &TQRWebCrossTab::ColumnField, &TQRWebCrossTab::SetColumnField)
    .Property("DataVariable", &TQRWebCrossTab::DataVariable, &TQRWebCrossTab::SetDataVariable)
    .Property("DisplayTablename", &TQRWebCrossTab::DisplayTablename, &TQRWebCrossTab::SetDisplayTablename,
              String(QStringLiteral("table1")))
    .Property("DataFieldInput", &TQRWebCrossTab::DataFieldInput, &TQRWebCrossTab::SetDataFieldInput)
    .Property("DoRowTotals", &TQRWebCrossTab::DoRowTotals, &TQRWebCrossTab::SetDoRowTotals, false)
    .Property("DoColumnTotals", &TQRWebCrossTab::DoColumnTotals, &TQRWebCrossTab::SetDoColumnTotals, false)
    .Property("UseDataVarInput", &TQRWebCrossTab::UseDataVarInput, &TQRWebCrossTab::SetUseDataVarInput, false)
    .Property("XTabTitle", &TQRWebCrossTab::XTabTitle, &TQRWebCrossTab::SetXTabTitle);
  // Colour defaults are in TColor order with red lowest: 0xFF0000 is blue, #0000FF in the page,
  // and the heading background 0xF0CAA6 is #A6CAF0.
  X.Property("HeadingColor", &TQRWebCrossTab::HeadingColor, &TQRWebCrossTab::SetHeadingColor, TColor(0xFF0000));
  ColorIdents(X);
  X.Property("HeadingBackground", &TQRWebCrossTab::HeadingBackground, &TQRWebCrossTab::SetHeadingBackground,
             TColor(0xF0CAA6));
  ColorIdents(X);
  X.Property("CellColor", &TQRWebCrossTab::CellColor, &TQRWebCrossTab::SetCellColor, TColor(0));
  ColorIdents(X);
  X.Property("CellBackground", &TQRWebCrossTab::CellBackground, &TQRWebCrossTab::SetCellBackground,
             TColor(0xFFFFFF));
  ColorIdents(X);
  X.Property("BorderColor", &TQRWebCrossTab::BorderColor, &TQRWebCrossTab::SetBorderColor, TColor(0));
  ColorIdents(X);
  // The cross table has border properties of its own: this BorderWidth is a number with default 1,
  // not the thin, medium and thick of the web-border group, so Border is not called for it.
  X.Property("BorderWidth", &TQRWebCrossTab::BorderWidth, &TQRWebCrossTab::SetBorderWidth, 1)
    .Property("FontSize", &TQRWebCrossTab::FontSize, &TQRWebCrossTab::SetFontSize, 10)
    .Property("RowHeight", &TQRWebCrossTab::RowHeight, &TQRWebCrossTab::SetRowHeight, 20)
    .Property("Padding", &TQRWebCrossTab::Padding, &TQRWebCrossTab::SetPadding, 5)
    .Property("TableOffsetX", &TQRWebCrossTab::TableOffsetX, &TQRWebCrossTab::SetTableOffsetX, 50)
    .Property("TableOffsetY", &TQRWebCrossTab::TableOffsetY, &TQRWebCrossTab::SetTableOffsetY, 50);

  auto Check = RegisterClassInfo<TQRWebCheckBox, TQRPCheckBox>("TQRWebCheckBox");
  Check.Property("CheckBoxStyle", &TQRWebCheckBox::CheckBoxStyle, &TQRWebCheckBox::SetCheckBoxStyle, cbHtml)
    .Property("LeftMargin", &TQRWebCheckBox::LeftMargin, &TQRWebCheckBox::SetLeftMargin, 0)
    .Property("TopMargin", &TQRWebCheckBox::TopMargin, &TQRWebCheckBox::SetTopMargin, 0)
    .Property("Text", &TQRWebCheckBox::Text, &TQRWebCheckBox::SetText)
    .Property("CheckedText", &TQRWebCheckBox::CheckedText, &TQRWebCheckBox::SetCheckedText)
    .Property("URLCheckedImage", &TQRWebCheckBox::URLCheckedImage, &TQRWebCheckBox::SetURLCheckedImage)
    .Property("URLUnCheckedImage", &TQRWebCheckBox::URLUnCheckedImage, &TQRWebCheckBox::SetURLUnCheckedImage)
    .Property("DesignBMPFile", &TQRWebCheckBox::DesignBMPFile, &TQRWebCheckBox::SetDesignBMPFile);
  Border(Check);

  RegisterClassInfo<TQRWebPageSelect, TQRWebPrintable>("TQRWebPageSelect")
    .Property("PageButton", &TQRWebPageSelect::PageButton, &TQRWebPageSelect::SetPageButton)
    .Property("PageInput", &TQRWebPageSelect::PageInput, &TQRWebPageSelect::SetPageInput)
    .Property("WebPageLabel", &TQRWebPageSelect::WebPageLabel, &TQRWebPageSelect::SetWebPageLabel)
    .Property("TargetFrame", &TQRWebPageSelect::TargetFrame, &TQRWebPageSelect::SetTargetFrame);

  auto Split = RegisterClassInfo<TQRWebSplitter, TQRShape>("TQRWebSplitter");
  Split.Property("PositionMax", &TQRWebSplitter::PositionMax, &TQRWebSplitter::SetPositionMax, 0)
    .Property("PositionMin", &TQRWebSplitter::PositionMin, &TQRWebSplitter::SetPositionMin, 0);
  Border(Split);
  Split.Property("ActionMode", &TQRWebSplitter::ActionMode, &TQRWebSplitter::SetActionMode, TQRWebSplitterAction::marker)
    .Property("TopSplitterName", &TQRWebSplitter::TopSplitterName, &TQRWebSplitter::SetTopSplitterName)
    .Property("LeftFrame", &TQRWebSplitter::LeftFrame, &TQRWebSplitter::SetLeftFrame)
    .Property("RightFrame", &TQRWebSplitter::RightFrame, &TQRWebSplitter::SetRightFrame)
    .Property("Text", &TQRWebSplitter::Text, &TQRWebSplitter::SetText)
    .Property("QRWebColor", &TQRWebSplitter::QRWebColor, &TQRWebSplitter::SetQRWebColor)
    .Property("TextClosed", &TQRWebSplitter::TextClosed, &TQRWebSplitter::SetTextClosed)
    .Property("FlashColor", &TQRWebSplitter::FlashColor, &TQRWebSplitter::SetFlashColor);
  ColorIdents(Split);
  Split.Property("WebStatusMessage", &TQRWebSplitter::WebStatusMessage, &TQRWebSplitter::SetWebStatusMessage)
    .Property("WebStatusLabel", &TQRWebSplitter::WebStatusLabel, &TQRWebSplitter::SetWebStatusLabel)
    .Property("InitialState", &TQRWebSplitter::InitialState, &TQRWebSplitter::SetInitialState, isOpen)
    .Property("Direction", &TQRWebSplitter::Direction, &TQRWebSplitter::SetDirection, UpDown)
    .Property("Alignment", &TQRWebSplitter::Alignment, &TQRWebSplitter::SetAlignment, taLeftJustify);

  auto Input = RegisterClassInfo<TQRWebInput, TQRWebPrintable>("TQRWebInput");
  Border(Input);
  Input.Property("InitialValue", &TQRWebInput::InitialValue, &TQRWebInput::SetInitialValue);

  RegisterClassInfo<TQRWebTabs, TQRWebPrintable>("TQRWebTabs")
    .Property("SelectedColor", &TQRWebTabs::SelectedColor, &TQRWebTabs::SetSelectedColor)
    .Property("SelectedFontColor", &TQRWebTabs::SelectedFontColor, &TQRWebTabs::SetSelectedFontColor)
    .Property("InitialTab", &TQRWebTabs::InitialTab, &TQRWebTabs::SetInitialTab, 0)
    .Property("TabButtons", &TQRWebTabs::TabButtons, &TQRWebTabs::SetTabButtons);

  auto Canvas = RegisterClassInfo<TQRWebCanvas, TQRWebPrintable>("TQRWebCanvas");
  Canvas.Property("RenderCode", &TQRWebCanvas::RenderCode, &TQRWebCanvas::SetRenderCode);
  Border(Canvas);

  // Adds no properties to those of TQRImage; the registration makes the class known by its name.
  RegisterClassInfo<TQRWebImage, TQRImage>("TQRWebImage");

  // Plugs the functions of the web controls into the HTML filter: the accessors return references,
  // so the assignment replaces the writers for all filters. Until this has run, the filter has no
  // connection to QRWebAcceptControl.
  TQRGHTMLDocumentFilter::ControlWriter() = QRWebAcceptControl;
  TQRGHTMLDocumentFilter::ScriptHeadWriter() = QRWebScriptHead;
}
