/*
 * Turns the calls of a report run into a QXDocument XML text: a header, then pages of items placed
 * in millimetres. Start, NewPage, the item methods and EndPage add lines to one shared list,
 * finalDoc. In single page mode EndPage hands each page to the attached TQRXDocument and empties
 * the list. Otherwise the list grows until Finish closes the document and writes it as UTF-8 to
 * the named file or, without a name, to the memory stream. While reports are being concatenated
 * Finish returns at once, so they share one header, and EndConcat ends the document.
 */
#include "report/export/QRXMLSFilt.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRReport.h"
#include "report/export/QRLzw.h"
#include "report/export/QRXDocument.h"

#include "platform/data/DB.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Metafile.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/XmlDoc.h"


#include <algorithm>
#include <cmath>

namespace {

// Control sizes count as pixels at this resolution, so one pixel is 25.4 / 96 = 0.2646 mm.
constexpr Extended QrxScreenPpi = 96.0;
// Must stay even: two digits make a byte, so 4096 digits carry 2048 whole bytes and no byte is
// split over two lines.
constexpr int QrxHexLine = 4096;   // hex digits per content line

// ColorToRGB comes first because a system colour is an index, not red, green and blue parts. Each
// part is padded to two digits: 255, 0, 10 gives "#FF000A".
String QrxColor(TColor C)
{
  const TColor Rgb = ColorToRGB(C);
  return QStringLiteral("#%1%2%3")
             .arg(ArgText(GetRValue(Rgb), 2, 16, QChar('0')),
                  ArgText(GetGValue(Rgb), 2, 16, QChar('0')),
                  ArgText(GetBValue(Rgb), 2, 16, QChar('0')))
    .toUpper();
}

// Measures as the report measured when it laid the text out.
TCanvas* QrxReference(TFont* Font)
{
  // One canvas per thread, made on first use. Each call replaces its font, so take the measure
  // before asking for another font.
  thread_local TBitmap* Reference = [] {
    auto* B = new TBitmap(1, 1);   // lives as long as the thread's fonts
    SetDesignMetrics(B->Canvas()->Handle(), true);
    return B;
  }();
  Reference->Canvas()->Font()->Assign(Font);
  return Reference->Canvas();
}

Extended QrxTextWidthPx(TFont* Font, const String& Text) { return QrxReference(Font)->TextWidth(Text); }
// A fixed sample with a capital and a descender, so the result depends on the font and not on the
// text being written.
Extended QrxTextHeightPx(TFont* Font) { return QrxReference(Font)->TextHeight(QStringLiteral("Mg")); }

// Written into the head of the document by LoadDTD. The ATTLIST defaults stand for attributes an
// item leaves out: AcceptVector writes only Type, so its X and Y count as 0, and a text item
// without Op counts as Op 1. Changing a default changes the meaning of items that rely on it.
const char* const QrxDTD[] = {
  "<!DOCTYPE QXDocument [",
  "<!ELEMENT QXDocument (Header, Page*)>",
  "<!ELEMENT Header (Title*, DocType*, Creator*, Author*, Date*, Copyright*, Orientation*)>",
  "<!ELEMENT DocType (#PCDATA)>",
  "<!ELEMENT Title (#PCDATA)>",
  "<!ELEMENT Creator (#PCDATA)>",
  "<!ELEMENT Author (#PCDATA)>",
  "<!ELEMENT Date (#PCDATA)>",
  "<!ELEMENT Copyright (#PCDATA)>",
  "<!ELEMENT Orientation (#PCDATA)>",
  "<!ELEMENT Page (Item*)>",
  "<!ELEMENT Item (#PCDATA)>",
  "<!ELEMENT Contents (#PCDATA)>",
  "<!ATTLIST Header Units CDATA \"mm\">",
  "<!ATTLIST Header Pagewidth CDATA \"210\">",
  "<!ATTLIST Header Pageheight CDATA \"297\">",
  "<!ATTLIST Header PaperName CDATA \"A4\">",
  "<!ATTLIST Header Layers CDATA \"3\">",
  "<!ATTLIST Item Type CDATA \"Text\">",
  "<!ATTLIST Item X CDATA \"0\">",
  "<!ATTLIST Item Y CDATA \"0\">",
  "<!ATTLIST Item Font CDATA \"Arial\">",
  "<!ATTLIST Item Height CDATA \"12\">",
  "<!ATTLIST Item Color CDATA \"#000000\">",
  "<!ATTLIST Item BC CDATA \"#FFFFFF\">",
  "<!ATTLIST Item FW CDATA \"Normal\">",
  "<!ATTLIST Item FR CDATA \"0\">",
  "<!ATTLIST Item Dec CDATA \"None\">",
  "<!ATTLIST Item Width CDATA \"1\">",
  "<!ATTLIST Item SP CDATA \"0\">",
  "<!ATTLIST Item CID CDATA \"000000\">",
  "<!ATTLIST Item DBR CDATA \"0\">",
  "<!-- 0=rect, 1=ellipse, 2=hline,3=vline,4=roundrect,5=rightdiag,6=leftdiag-->",
  "<!ATTLIST Item LW CDATA \"1\">",
  "<!ATTLIST Item FT CDATA \"0\">",
  "<!ATTLIST Item HA CDATA \"L\">",
  "<!ATTLIST Item VA CDATA \"T\">",
  "<!ATTLIST Item IW CDATA \"10\">",
  "<!ATTLIST Item IH CDATA \"10\">",
  "<!ATTLIST Item OX CDATA \"10\">",
  "<!ATTLIST Item OY CDATA \"10\">",
  "<!ATTLIST Item LY CDATA \"0\">",
  "<!ATTLIST Item Op CDATA \"1\">",
  "<!ATTLIST Item ImageFile CDATA \"\">",
  "<!ATTLIST Item Cmp CDATA \"None\">",
  "<!ATTLIST Item XS CDATA \"1.0\">",
  "<!ATTLIST Item YS CDATA \"1.0\">",
  "<!ATTLIST Item Extra CDATA \"\">",
  "<!ATTLIST Page Number CDATA \"1\">",
  "]>",
};

// The picture of a picture control as drawn on its page, in screen pixels;
// null when the control shows none.
std::unique_ptr<TBitmap> QrxPictureOf(TControl* Control, Integer& OffX, Integer& OffY)
{
  // The offsets, in screen pixels, say how far the returned picture lies inside the control. They
  // leave zero only in the proportional case, where the bitmap is smaller than the control.
  OffX = OffY = 0;
  Integer W = Control->Width();
  Integer H = Control->Height();
  TGraphic* G = nullptr;
  bool Stretch = false;
  bool Center = false;
  bool Proportional = false;
  if (auto* I = dynamic_cast<TQRImage*>(Control)) {
    G = I->Picture()->Graphic();
    Stretch = I->Stretch();
    Center = I->Center();
  } else if (auto* D = dynamic_cast<TQRDBImage*>(Control)) {
    D->LoadPicture();
    G = D->Picture()->Graphic();
    Stretch = D->Stretch();
    // A database picture that is not stretched is fitted with its proportions kept; a TQRImage is
    // never fitted this way.
    Proportional = !Stretch;
  }
  // Also protects the divisions below from a zero width or height.
  if (!G || G->Empty() || G->Width() <= 0 || G->Height() <= 0 || W <= 0 || H <= 0)
    return nullptr;
  // Fits the picture to the tighter side and centres it on the other. A 200 x 100 picture in a 100
  // x 100 control has aspect 2 and ratios 2 and 1, so the height becomes 50, OffY 25 and the
  // bitmap 100 x 50. The minimum of 1 keeps a very long, thin picture from rounding to nothing.
  if (Proportional) {
    const Extended Aspect = Extended(G->Width()) / G->Height();
    if (Extended(G->Width()) / W >= Extended(G->Height()) / H) {
      const Integer NewH = std::max<Integer>(1, Integer(std::lround(W / Aspect)));
      OffY = (H - NewH) / 2;
      H = NewH;
    } else {
      const Integer NewW = std::max<Integer>(1, Integer(std::lround(H * Aspect)));
      OffX = (W - NewW) / 2;
      W = NewW;
    }
    Stretch = true;
  }
  auto B = std::make_unique<TBitmap>(W, H);
  TCanvas* C = B->Canvas();
  // Painted white first, because a small or transparent graphic does not cover the whole bitmap.
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWhite);
  C->FillRect(TRect(0, 0, W, H));
  // When centring a graphic larger than the control, the offsets turn negative, so its middle
  // shows and its edges are cut.
  if (Stretch)
    C->StretchDraw(TRect(0, 0, W, H), G);
  else if (Center)
    C->Draw((W - G->Width()) / 2, (H - G->Height()) / 2, G);
  else
    C->Draw(0, 0, G);
  return B;
}

} // namespace

// Formats with a decimal point whatever the locale, as the XML needs. Infinity and NaN become 0.
// Width pads on the left with blanks: 0.2646 with 3 decimals and width 6 gives " 0.265".
String QRXNumber(Extended V, int Decimals, int Width)
{
  if (!std::isfinite(V))
    V = 0;
  String S = QString::number(V, 'f', Decimals);
  // True when only zeros and the point follow the sign. -0.004 with 2 decimals gives "-0.00":
  // three zeros and one point make 4, the size less one, so the sign goes.
  if (S.startsWith(QChar('-')) && S.mid(1).count(QChar('0')) + S.count(QChar('.')) == S.size() - 1)
    S.remove(0, 1);   // no "-0.00"
  return Width > S.size() ? S.rightJustified(Width, QChar(' ')) : S;
}

// ---------------------------------------------------------------------------

TQRXAbstractExportFilter::~TQRXAbstractExportFilter() = default;

// The base filter writes straight to a file; TQRXDocumentFilter puts a memory stream here instead.
void TQRXAbstractExportFilter::CreateStream(const String& FileName)
{
  FStream = std::make_unique<TSafeFileStream>(FileName);
}

void TQRXAbstractExportFilter::FreeStream() { FStream.reset(); }

void TQRXAbstractExportFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font)
{
  CreateStream(Filename());
  FFont = std::make_unique<TFont>();
  if (Font)
    FFont->Assign(Font);
  FActiveFont = std::make_unique<TFont>();
  // Points to tenths of a millimetre: 25.4 / 72 * 10 = 3.5278. A 10 point font gives 35.28, and
  // paper 2970 high then holds 84 lines. A font size of zero would divide by zero below, hence the
  // test there.
  FCharWidth = FFont->Size() * 3.5277777777777777778;
  FCharHeight = FCharWidth;
  FPaperWidth = PaperWidth;
  FPaperHeight = PaperHeight;
  FLineCount = FCharHeight > 0 ? Integer(std::lround(PaperHeight / FCharHeight)) : 0;
  FPageProcessed = false;
  TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRXAbstractExportFilter::ProcessPage()
{
  FPageProcessed = true;
  AfterProcessPage();
}

// The page is marked as processed, and AfterProcessPage called, before the base class ends it.
void TQRXAbstractExportFilter::EndPage()
{
  ProcessPage();
  TQRExportFilter::EndPage();
}

void TQRXAbstractExportFilter::Finish()
{
  FFont.reset();
  FActiveFont.reset();
  TQRExportFilter::Finish();
}

// ---------------------------------------------------------------------------

TQRXDocumentFilter::TQRXDocumentFilter(const String& FileName) : TQRXAbstractExportFilter(FileName)
{
  // Taken when the filter is created, in the locale's date format; Start does not renew it.
  FDocDate = DateToStr(Date());
}

void TQRXDocumentFilter::CreateStream(const String& /*FileName*/)
{
  // Always in memory: the document is saved whole at the end.
  FStream = std::make_unique<TMemoryStream>();
}

// Skips empty strings, so an item without text gets no content line.
void TQRXDocumentFilter::AddLine(const String& S)
{
  if (!S.isEmpty())
    finalDoc->Add(S);
}

// The XML declaration has to be the very first thing in a document, so call this on an empty list.
// A blank style sheet address falls back to the default name.
void TQRXDocumentFilter::LoadDTD(TStringList& dlist) const
{
  dlist.Add(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  const String Sheet = FXLStyleURL.trimmed().isEmpty() ? QStringLiteral("QXDStylesheet.xsl") : FXLStyleURL.trimmed();
  dlist.Add(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"%1\"?>").arg(XmlAttr(Sheet)));
  for (const char* L : QrxDTD)
    dlist.Add(QString::fromLatin1(L));
}

void TQRXDocumentFilter::HeaderLines(Extended WidthMM, Extended HeightMM)
{
  finalDoc->Add(QStringLiteral("<QXDocument>"));
  finalDoc->Add(QStringLiteral("<Header Pagewidth=\"%1\" Pageheight=\"%2\" PaperName=\"A4\" Units=\"mm\">")
                  .arg(QRXNumber(WidthMM, 2, 6), QRXNumber(HeightMM, 2, 6)));
  // Keep this order: the DTD declares the children of Header as a sequence.
  const std::pair<const char*, const String*> Fields[] = {
    {"Title", &FTitle},     {"DocType", &FDocType},     {"Creator", &FCreator},        {"Author", &FAuthor},
    {"Date", &FDocDate},    {"Copyright", &FCopyright}, {"Orientation", &FOrientation},
  };
  // Both values are placed in one arg call, so a "%1" inside a title stays plain text. Empty
  // fields still get their element.
  for (const auto& [Tag, Value] : Fields)
    finalDoc->Add(QStringLiteral("   <%1>%2</%1>").arg(QString::fromLatin1(Tag), XmlText(*Value)));
  finalDoc->Add(QStringLiteral("</Header>\r\n"));
}

// Appends a document with a header and no pages to doclist. finalDoc serves as scratch space, so
// the lines of a run in progress are set aside and put back afterwards. The paper size is in
// millimetres here, while Start takes tenths.
void TQRXDocumentFilter::NewDocument(TStringList& doclist, Extended PaperWidth, Extended PaperHeight,
                                     const String& /*Papername*/, const String& /*orient*/)
{
  TStringList Kept;
  Kept.AddStrings(finalDoc.get());
  finalDoc->Clear();
  LoadDTD(*finalDoc);
  HeaderLines(PaperWidth, PaperHeight);
  finalDoc->Add(QStringLiteral("</QXDocument>"));
  doclist.AddStrings(finalDoc.get());
  finalDoc->Clear();
  finalDoc->AddStrings(&Kept);
}

void TQRXDocumentFilter::SetDocumentProperties(const String& author, const String& title, const String& copyright)
{
  FAuthor = author;
  FTitle = title;
  FCopyright = copyright;
}

// Appends to finalDoc, not to FStream. The lines go in as they are, so they must already be
// escaped XML that fits at this point of the document.
void TQRXDocumentFilter::AddToStream(const TStringList& xmlInlist)
{
  for (Integer I = 0; I < xmlInlist.Count(); ++I)
    finalDoc->Add(xmlInlist.Strings(I));
}

void TQRXDocumentFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font)
{
  TQRXAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
  // The document receives bare pages in this mode and no header, so the paper size has to reach it
  // separately: 2100 tenths become 210 mm.
  if (FSinglePageMode && FQRXDocument)
    FQRXDocument->SetPageSize(PaperWidth * 0.1, PaperHeight * 0.1);
  if (FSinglePageMode || FHeaderWritten)
    return;   // a further report of a concatenated run goes on in the same document
  // Finish clears this once it has closed the document, so the next run writes a header of its
  // own.
  FHeaderWritten = true;
  LoadDTD(*finalDoc);
  HeaderLines(PaperWidth * 0.1, PaperHeight * 0.1);
}

// Closes the page before, if it is still open, since outside single page mode EndPage leaves it
// so. Start does not reset the number, so pages count on through concatenated reports.
void TQRXDocumentFilter::NewPage()
{
  FPageProcessed = false;
  FActiveFont = std::make_unique<TFont>();
  if (FPageOpen)
    finalDoc->Add(QStringLiteral("</Page>"));
  finalDoc->Add(QStringLiteral("<Page Number=\"%1\">").arg(FPagenumber));
  FPageOpen = true;
  ++FPagenumber;
}

void TQRXDocumentFilter::EndPage()
{
  TQRXAbstractExportFilter::EndPage();
  // In a whole document the page stays open here; the next NewPage or Finish writes its end tag.
  if (!FSinglePageMode)
    return;
  if (FPageOpen)
    finalDoc->Add(QStringLiteral("</Page>"));
  FPageOpen = false;
  // The list holds just this page now, from its start tag to its end tag. It is emptied afterwards
  // so that the next call does not deliver the page again.
  if (finalDoc->Count() > 0 && FQRXDocument)
    FQRXDocument->acceptPage(*finalDoc);
  finalDoc->Clear();
}

// XFactor is device units per tenth of a millimetre, so 0.1 / XFactor is millimetres per unit: a
// factor of 0.378 gives 0.2646. Without an owning report, a printer or a positive factor, the
// screen resolution is used.
Extended TQRXDocumentFilter::MMPerDeviceX() const
{
  const auto* R = dynamic_cast<TCustomQRReport*>(Owner());
  const TQRPrinter* J = R ? R->QRPrinter() : nullptr;
  return J && J->XFactor() > 0 ? 0.1 / J->XFactor() : 25.4 / QrxScreenPpi;
}

Extended TQRXDocumentFilter::MMPerDeviceY() const
{
  const auto* R = dynamic_cast<TCustomQRReport*>(Owner());
  const TQRPrinter* J = R ? R->QRPrinter() : nullptr;
  return J && J->YFactor() > 0 ? 0.1 / J->YFactor() : 25.4 / QrxScreenPpi;
}

Integer TQRXDocumentFilter::DetailRecord() const
{
  // The controller's count of detail records printed so far.
  const auto* R = dynamic_cast<TQRReport*>(Owner());
  // An owner that is not a TQRReport gives 0, which is also the DTD's default for DBR.
  return R ? R->RecordNumber() : 0;
}

// The control's box, vertical alignment and name reach TextOut through fields, so they are set
// before the call. The name is cleared afterwards, so a later direct TextOut does not carry it.
void TQRXDocumentFilter::TextOutRec(const TExportInfoRec& ExportInfo)
{
  FControlLeft = ExportInfo.controlLeft / 10;
  FControlTop = ExportInfo.controlTop / 10;
  FControlWidth = ExportInfo.ControlWidth;
  FControlHeight = ExportInfo.controlHeight;
  FVAlignment = ExportInfo.VAlignment;
  FControlName = ExportInfo.ControlName;
  TextOut(ExportInfo.Xpos, ExportInfo.Ypos, ExportInfo.Font, ExportInfo.BGColor, ExportInfo.Alignment,
          ExportInfo.Text);
  FControlName.clear();
}

// Writes the whole text of a control as text items marked Op="0", one for each line that is not
// blank. Nothing is written without a font or text.
void TQRXDocumentFilter::AcceptPictureText(const TExportInfoRec& Info)
{
  if (!Info.Font || Info.WholeText.isEmpty())
    return;
  // Lines a font's height apart, in the report's tenths of a millimetre.
  const Extended LineStep = QrxTextHeightPx(Info.Font) * 254 / QrxScreenPpi;
  FControlLeft = Info.controlLeft / 10;
  FControlTop = Info.controlTop / 10;
  FControlWidth = Info.ControlWidth;
  FControlHeight = Info.controlHeight;
  FVAlignment = tlTop;
  FControlName = Info.ControlName;
  FUnseen = true;
  // Runs on every way out, exceptions included; otherwise later ordinary text would be marked
  // Op="0" too.
  ScopeExit Done([this] {
    FUnseen = false;
    FControlName.clear();
  });
  // Blank lines are skipped but still counted, so the lines after them keep their place. With a
  // font height of 16 pixels the step is 16 * 254 / 96 = 42.33 tenths, and the third line lies
  // 84.67 below the first even if the second is blank.
  const QStringList Lines = Info.WholeText.split(QChar(10));
  for (qsizetype I = 0; I < Lines.size(); ++I)
    if (!Lines[I].trimmed().isEmpty())
      TextOut(Info.Xpos, Info.Ypos + Extended(I) * LineStep, Info.Font, Info.BGColor, taLeftJustify, Lines[I]);
}

// Takes positions in tenths of a millimetre and writes one text item in millimetres. The control's
// box, name and vertical alignment come from the fields the callers set beforehand.
void TQRXDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor /*BGColor*/, TAlignment Alignment,
                                 const String& Text)
{
  if (!Font)
    return;
  Extended XX = X / 10 + LeftMarginAdjust;
  const Extended YY = Y / 10;
  String HA = QStringLiteral("L");
  if (Alignment == taRightJustify || Alignment == taCenter) {
    // X is the right edge or the centre; the item keeps its left edge.
    const Extended W = QrxTextWidthPx(Font, Text.trimmed()) * 25.4 / QrxScreenPpi;
    // With X = 1000 and a text 96 pixels wide, W is 25.4 mm: right aligned text starts at 100 -
    // 25.4 = 74.6, centred text at 87.3. W comes from the trimmed text, so outer blanks do not
    // shift it.
    XX = (Alignment == taRightJustify ? X / 10 - W : X / 10 - W / 2) + LeftMarginAdjust;
    HA = Alignment == taRightJustify ? QStringLiteral("R") : QStringLiteral("C");
  }
  const String VA = FVAlignment == tlCenter   ? QStringLiteral("C")
                    : FVAlignment == tlBottom ? QStringLiteral("B")
                                              : QStringLiteral("T");
  const TFontStyles St = Font->Style();
  // Three places split by blanks: italic, underline, strike. An italic, struck out font gives
  // "Italic none Strike"; without strike out the last place is empty.
  const String Dec = (St.Contains(fsItalic) ? QStringLiteral("Italic") : QStringLiteral("none")) + QChar(' ') +
                     (St.Contains(fsUnderline) ? QStringLiteral("Underline") : QStringLiteral("none")) + QChar(' ') +
                     (St.Contains(fsStrikeOut) ? QStringLiteral("Strike") : String());
  // Each value is placed once: a "%N" inside a font or control name is text.
  const auto Q = [](const String& Name, const String& Value) {
    // Does not escape the value, so names that come from outside go through XmlAttr first.
    return QChar(' ') + Name + QStringLiteral("=\"") + Value + QChar('"');
  };
  const auto N = [](auto Value) { return QStringLiteral("%1").arg(Value); };
  AddLine(QStringLiteral("<Item Type=\"Text\" LY=\"0\"") + Q(QStringLiteral("Font"), XmlAttr(Font->Name())) +
          Q(QStringLiteral("X"), QRXNumber(XX, 2)) + Q(QStringLiteral("Y"), QRXNumber(YY, 2)) +
          Q(QStringLiteral("Height"), N(Font->Size())) + Q(QStringLiteral("Color"), QrxColor(Font->Color())) +
          Q(QStringLiteral("FR"), QStringLiteral("%1").arg(Font->Orientation(), 3)) +
          Q(QStringLiteral("FW"), St.Contains(fsBold) ? QStringLiteral("Bold") : QStringLiteral("normal")) +
          Q(QStringLiteral("Dec"), Dec) + Q(QStringLiteral("CID"), XmlAttr(FControlName)) +
          Q(QStringLiteral("DBR"), N(DetailRecord())) + Q(QStringLiteral("HA"), HA) + Q(QStringLiteral("VA"), VA) +
          Q(QStringLiteral("OX"), QRXNumber(FControlLeft, 2)) + Q(QStringLiteral("OY"), QRXNumber(FControlTop, 2)) +
          Q(QStringLiteral("IW"), QRXNumber(FControlWidth, 2)) + Q(QStringLiteral("IH"), QRXNumber(FControlHeight, 2)) +
          (FUnseen ? QStringLiteral(" Op=\"0\"") : String()) + QChar('>'));
  AddLine(XmlText(Text));
  AddLine(QStringLiteral("</Item>"));
  if (const auto* R = dynamic_cast<TQRReport*>(Owner()); R && R->DataSet() && R->DataSet()->Active())
    FLastRecordNum = R->DataSet()->RecNo();
}

// The offsets come in device units and are scaled by the printer's factors, while the control's
// own size is in screen pixels and is scaled by Px. A shape becomes a Graphic item, a picture
// control an Image item, and a control that yields no picture writes nothing.
void TQRXDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl)
{
  if (!GControl)
    return;
  Extended X = Xoff * MMPerDeviceX() + LeftMarginAdjust;
  Extended Y = Yoff * MMPerDeviceY();
  const Extended Px = 25.4 / QrxScreenPpi;   // a control's size is in screen pixels
  if (auto* S = dynamic_cast<TQRShape*>(GControl)) {
    Y += VertLineAdjust;
    X += HorizLineAdjust;
    String FT = QStringLiteral("Out");
    int LY = 1;
    const TQRShapeType Type = S->Shape();
    // The closed shapes keep their fill.
    if (Type == qrsRectangle || Type == qrsCircle || Type == qrsRoundRect) {
      // A closed shape with a brush goes to layer 2 as "SF" with a pen or "Fill" without one. With
      // a clear brush it stays "Out" on layer 1, like the lines.
      const bool Brush = S->Brush()->Style() != bsClear;
      const bool Pen = S->Pen()->Style() != psClear;
      if (Brush) {
        FT = Pen ? QStringLiteral("SF") : QStringLiteral("Fill");
        LY = 2;
      }
    }
    // The shape type numbers the two straight lines the other way round from the DTD, where 2 is
    // horizontal and 3 vertical; 5 - SP swaps them and leaves the other codes alone.
    int SP = int(Type);
    if (SP == 2 || SP == 3)
      SP = 5 - SP;
    // Width and height are at least 0.5 mm: a shape one pixel thick would otherwise come out as
    // 0.26.
    AddLine(QStringLiteral("<Item Type=\"Graphic\" LY=\"%1\" X=\"%2\" Y=\"%3\" LW=\"%4\" SP=\"%5\" Width=\"%6\" "
                           "Height=\"%7\" Color=\"%8\" BC=\"%9\" FT=\"%10\" CID=\"%11\" DBR=\"%12\">")
                .arg(ArgText(LY),
                     ArgText(QRXNumber(X, 2)),
                     ArgText(QRXNumber(Y, 2)),
                     ArgText(QRXNumber(S->Pen()->Width() * Px, 2)),
                     ArgText(SP),
                     ArgText(QRXNumber(std::max<Extended>(0.5, S->Width() * Px), 2)),
                     ArgText(QRXNumber(std::max<Extended>(0.5, S->Height() * Px), 2)),
                     ArgText(QrxColor(S->Pen()->Color())),
                     ArgText(QrxColor(S->Brush()->Color())),
                     ArgText(FT),
                     ArgText(XmlAttr(S->Name())),
                     ArgText(DetailRecord())));
    AddLine(QStringLiteral("</Item>"));
    return;
  }
  Integer OffX = 0, OffY = 0;
  std::unique_ptr<TBitmap> Picture = QrxPictureOf(GControl, OffX, OffY);
  if (!Picture)
    return;   // nothing to show: an empty picture would hide what lies beneath
  // A fitted picture does not start at the control's corner, so its pixel offset is added in
  // millimetres.
  X += OffX * Px;
  Y += OffY * Px;
  const String Cmp = FCompressImages ? QStringLiteral("lzw") : QStringLiteral("None");
  String URL;
  bool ByRef = false;
  // The handler may supply an address and set ByRef. Without a handler ByRef stays false and the
  // picture is embedded.
  if (OnImageURLNeeded)
    OnImageURLNeeded(this, GControl, URL, ByRef);
  // Width and Height are pixel counts here, and XS and YS the millimetres per pixel: 200 pixels at
  // 0.265 make 53 mm.
  const String Head = QStringLiteral("<Item Type=\"Image\" X=\"%1\" Y=\"%2\" Width=\"%3\" Height=\"%4\" LY=\"1\" "
                                     "XS=\"%5\" YS=\"%6\" Cmp=\"%7\"")
                          .arg(ArgText(QRXNumber(X, 2)),
                               ArgText(QRXNumber(Y, 2)),
                               ArgText(Picture->Width()),
                               ArgText(Picture->Height()),
                               ArgText(QRXNumber(Px, 3, 6)),
                               ArgText(QRXNumber(Px, 3, 6)),
                               ArgText(Cmp));
  if (ByRef) {
    AddLine(Head + QStringLiteral(" ImageFile=\"%1\">").arg(XmlAttr(URL)));
  } else {
    AddLine(Head + QStringLiteral(" CID=\"%1\" DBR=\"%2\">")
                       .arg(ArgText(XmlAttr(GControl->Name())), ArgText(DetailRecord())));
    // With images switched off the item still records the picture's place, size and control, but
    // has no content.
    if (FDoImages) {
      QByteArray Bytes = Picture->SaveToBytes();
      // Compression comes before the hex conversion, so a reader has to join the lines, decode the
      // hex and then expand when Cmp is "lzw".
      if (FCompressImages)
        Bytes = LZWEncodeBytes(Bytes);
      const QByteArray Hex = Bytes.toHex().toUpper();
      // 5000 bytes make 10000 digits, written as lines of 4096, 4096 and 1808.
      for (qsizetype I = 0; I < Hex.size(); I += QrxHexLine)
        AddLine(QString::fromLatin1(Hex.mid(I, QrxHexLine)));
    }
  }
  AddLine(QStringLiteral("</Item>"));
}

// Records where a band lies, with no content. The numbers go out unconverted with scale factors of
// 1, and the expansion is rounded into the height: 40 with 12.6 gives 53.
void TQRXDocumentFilter::AcceptBand(TControl* aBand, Extended Xoff, Extended Yoff, Extended Expanded)
{
  if (!aBand)
    return;
  AddLine(QStringLiteral("<Item Type=\"Band\" X=\"%1\" Y=\"%2\" Width=\"%3\" Height=\"%4\" LY=\"1\" XS=\" 1.000\" "
                         "YS=\" 1.000\" Cmp=\"none\" CID=\"%5\" DBR=\"%6\"></Item>")
              .arg(ArgText(QRXNumber(Xoff, 2)),
                   ArgText(QRXNumber(Yoff, 2)),
                   ArgText(aBand->Width()),
                   ArgText(aBand->Height() + Integer(std::lround(Expanded))),
                   ArgText(XmlAttr(aBand->Name())),
                   ArgText(DetailRecord())));
}

// Joins the commands with "!" into one text, so "a" and "b" become "a!b". A command must not
// contain "!" itself, or it would read as two.
void TQRXDocumentFilter::AcceptVector(const TStringList& comms)
{
  QStringList C;
  for (Integer I = 0; I < comms.Count(); ++I)
    C << comms.Strings(I);
  AddLine(QStringLiteral("<Item Type=\"Vector\">"));
  AddLine(QChar(' ') + XmlText(C.join(QChar('!'))));
  AddLine(QStringLiteral("</Item>"));
}

void TQRXDocumentFilter::EndConcat()
{
  // Must be cleared first, because Finish returns at once while it is set.
  FConcatenating = false;
  Finish();
}

void TQRXDocumentFilter::Finish()
{
  if (FConcatenating)
    return;
  // The pages have already been delivered one by one, so the document only needs to hear that the
  // run is over.
  if (FSinglePageMode) {
    if (FQRXDocument)
      FQRXDocument->FinishReport();
  } else {
    if (FPageOpen)
      finalDoc->Add(QStringLiteral("</Page>"));
    FPageOpen = false;
    finalDoc->Add(QStringLiteral("</QXDocument>"));
    FHeaderWritten = false;
    QStringList Lines;
    for (Integer I = 0; I < finalDoc->Count(); ++I)
      Lines << finalDoc->Strings(I);
    const QByteArray Bytes = (Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // A file name takes precedence; the memory stream is filled only without one.
    if (!Filename().isEmpty()) {
      SaveBytesToFile(Filename(), Bytes);
    } else if (FStream) {
      FStream->WriteBuffer(Bytes);
      // Rewound so that the caller reads from the start of the document.
      FStream->SetPosition(0);
    }
  }
  // The document's stream outlives the run: the caller reads it.
  std::unique_ptr<TStream> Kept = std::move(FStream);
  // Runs while FStream is empty, so the base class cannot release the stream that is put back
  // below.
  TQRXAbstractExportFilter::Finish();
  FStream = std::move(Kept);
}

// Both classes are registered, but only the document filter is offered in the export filter
// library.
void RegisterQRXDocumentFilter()
{
  RegisterClass(TQRXAbstractExportFilter::StaticClass());
  RegisterClass(TQRXDocumentFilter::StaticClass());
  QRExportFilterLibrary().AddFilter(ExportFilterClass<TQRXDocumentFilter>());
}
