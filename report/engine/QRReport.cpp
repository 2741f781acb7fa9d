// QRReport.cpp: native units and their conversion, page, sizes, frames, the
// panel base of reports and bands, and the printable control base.
#include "report/engine/QRReport.h"

#include "report/engine/QRCtrls.h"
#include "report/engine/QRPrgres.h"
#include "report/engine/QRPrnSu.h"
#include "report/engine/QRExtFuncs.h"
#include "report/engine/qrpBaseCtrls.h"

#include "platform/data/DB.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SyncObjs.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The font size a Characters length is measured with: the report's, or the
// default report font's while a unit object has no report yet.
Extended CharacterPointSize(const TCustomQRReport* Report)
{
  // The sign is dropped, so a font whose size is held as a negative number measures the same as
  // its positive counterpart.
  const Integer Size = Report ? std::abs(Report->Font()->Size()) : 0;
  // The result is never 0, because both conversions divide by it when they work in Characters.
  return Size != 0 ? Size : 10;
}

Integer RoundInt(Extended Value) { return Integer(Round(Value)); }

}   // namespace

// As long as this returns MM, a new page takes the metric branch of the TQRPage constructor: A4
// paper with margins of 10 mm.
TQRUnit QRDefaultUnits() { return TQRUnit::MM; }

// ---------------------------------------------------------------------------
// TQRUnitBase

TQRUnitBase::TQRUnitBase() : FUnits(QRDefaultUnits()), SavedUnits(FUnits) {}

// Native lengths are tenths of a millimetre, so 2970 native is 297 mm and 254 native is one inch.
// Only Pixels depends on resolution and zoom: at a resolution of 96 and a zoom of 100, 254 native
// gives 96 pixels, and at a zoom of 50 it gives 48. Each case must stay the exact inverse of the
// one in UnitsToNative.
Extended TQRUnitBase::NativeToUnits(TQRUnit AUnits, bool Horizontal, Extended Value) const
{
  switch (AUnits) {
  case TQRUnit::MM: return Value / 10;
  case TQRUnit::Inches: return Value / 254;
  case TQRUnit::Pixels: return Value / (254.0L / FResolution) * FZoom / 100;
  // The size of one character depends on the direction. At font size 10 one character is about
  // 31.5 native wide (80 / 10 / 2.54 * 10) and about 57.2 native high. S is a floating value, so
  // 80 / S keeps its fraction.
  case TQRUnit::Characters: {
    const Extended S = CharacterPointSize(FParentReport);
    return Horizontal ? Value / (80 / S / 2.54L) / 10 : Value / (145.3L / S / 2.54L) / 10;
  }
  case TQRUnit::Native: break;
  }
  return Value;
}

// The way back from NativeToUnits. A stored length therefore does not depend on the zoom it was
// entered at: 96 pixels at a resolution of 96 give 254 native at a zoom of 100 and 127 native at a
// zoom of 200. The zoom is a divisor here and must not be 0.
Extended TQRUnitBase::UnitsToNative(TQRUnit AUnits, bool Horizontal, Extended Value) const
{
  switch (AUnits) {
  case TQRUnit::MM: return Value * 10;
  case TQRUnit::Inches: return Value * 254;
  case TQRUnit::Pixels: return Value * (254.0L / FResolution) / FZoom * 100;
  case TQRUnit::Characters: {
    const Extended S = CharacterPointSize(FParentReport);
    return Horizontal ? Value * (80 / S / 2.54L) * 10 : Value * (145.3L / S / 2.54L) * 10;
  }
  case TQRUnit::Native: break;
  }
  return Value;
}

// Only one level is remembered. A second SetPixels before RestoreUnits would replace the saved
// unit with Pixels, so the two calls must come in pairs and must not be nested.
void TQRUnitBase::SetPixels()
{
  SavedUnits = Units();
  SetUnits(TQRUnit::Pixels);
}

// Without a SetPixels before it, this goes back to the default unit that the constructor saved.
void TQRUnitBase::RestoreUnits() { SetUnits(SavedUnits); }

void TQRUnitBase::DefineProperties(TFiler& Filer)
{
  TPersistent::DefineProperties(Filer);
  // The lengths travel as one unnamed list, so their meaning lies in their position alone. The
  // last argument has the list written whatever the lengths are.
  Filer.DefineProperty(QStringLiteral("Values"), [this](TReader& R) { ReadValues(R); },
                       [this](TWriter& W) { WriteValues(W); }, true);
}

void TQRUnitBase::ReadValues(TReader& Reader)
{
  Reader.ReadListBegin();
  // The numbers go straight into the native fields in the order of StoredValues. No unit
  // conversion takes place and no setter runs, so the bounds of the control are not touched at
  // this point.
  for (Extended* Value : StoredValues()) {
    // A shorter list is accepted: the lengths it does not reach keep the values they had.
    if (Reader.EndOfList())
      break;
    *Value = Reader.ReadFloat();
  }
  // Values a later version may add are read and dropped.
  while (!Reader.EndOfList())
    Reader.ReadFloat();
  Reader.ReadListEnd();
}

void TQRUnitBase::WriteValues(TWriter& Writer)
{
  Writer.WriteListBegin();
  // Native values are written whatever unit is set, and ReadValues relies on that, since it
  // converts nothing.
  for (Extended* Value : StoredValues())
    Writer.WriteFloat(double(*Value));
  Writer.WriteListEnd();
}

// ---------------------------------------------------------------------------
// TQRPage

TQRPage::TQRPage(TCustomQRReport* AParent) : FParent(AParent)
{
  // The conversions need the report for the font size behind the Characters unit.
  FParentReport = AParent;
  FBottomMargin = 0;
  const bool Inches = QRDefaultUnits() == TQRUnit::Inches;
  FUnits = Inches ? TQRUnit::Inches : TQRUnit::MM;
  // When the report's constructor makes this page, the report does not hold it yet, so the
  // SetBandValues call made inside returns at once. The size of the report's panel is set
  // nevertheless.
  SetPaperSize(Inches ? TQRPaperSize::Letter : TQRPaperSize::A4);
  // The margin is given in the unit chosen above: 0.5 inch is stored as 127 native, 10 mm as 100
  // native.
  const Extended Margin = Inches ? 0.5 : 10;
  SetTopMargin(Margin);
  SetBottomMargin(Margin);
  SetLeftMargin(Margin);
  SetRightMargin(Margin);
  FRuler = true;
  FColumns = 1;
  FPrintOrder = TQRPrintOrder::ColByCol;
}

// This order is the format of the stored Values list, and GetValue and SetValue index the same
// order. A new length can only be added at the end, otherwise layouts already stored would be read
// into the wrong fields.
std::vector<Extended*> TQRPage::StoredValues()
{
  return {&FBottomMargin, &FLength, &FTopMargin, &FWidth, &FLeftMargin, &FRightMargin, &FColumnSpace};
}

// Indexes 0 to 2 are bottom margin, length and top margin; 3 to 6 are widths. The direction makes
// a difference in Characters, where a character is higher than it is wide.
static bool IsVerticalPageValue(Integer Index) { return Index <= 2; }

Extended TQRPage::GetValue(Integer Index) const
{
  const Extended* Fields[] = {&FBottomMargin, &FLength, &FTopMargin, &FWidth, &FLeftMargin, &FRightMargin,
                              &FColumnSpace};
  // An index outside the table reads as 0, and SetValue ignores it.
  if (Index < 0 || Index > 6)
    return 0;
  return Converted(*Fields[Index], !IsVerticalPageValue(Index));
}

// Bottom margin, length and width leave the switch with a break and then resize the report and
// place its bands again. The other lengths are stored in the default case, which asks for a
// repaint and returns; the bands take them up at the next SetBandValues.
void TQRPage::SetValue(Integer Index, Extended Value)
{
  if (Index < 0 || Index > 6)
    return;
  const Extended Native = ToNative(Value, !IsVerticalPageValue(Index));
  switch (Index) {
  case 0:
    FBottomMargin = Native;
    break;
  case 1:
  case 3:
    // A table paper keeps its own size.
    if (FPaperSize != TQRPaperSize::Custom)
      return;
    (Index == 1 ? FLength : FWidth) = Native;
    break;
  default: {
    // The empty entries are the indexes 0, 1 and 3, which the cases above have handled, so they
    // are never written through.
    Extended* Fields[] = {nullptr, nullptr, &FTopMargin, nullptr, &FLeftMargin, &FRightMargin, &FColumnSpace};
    *Fields[Index] = Native;
    Repaint();
    return;
  }
  }
  SetParentSizes();
  if (FParent)
    FParent->SetBandValues();
}

void TQRPage::Repaint()
{
  if (FParent)
    FParent->Invalidate();
}

void TQRPage::SetParentSizes()
{
  if (FParentUpdating || !FParent)
    return;
  // The flag stays up while the report's bounds change, so a call that comes back here from
  // SetBounds ends at once instead of recursing. ScopeExit lowers it even when SetBounds throws.
  FParentUpdating = true;
  ScopeExit Done([this] { FParentUpdating = false; });
  // The page drives the size of the report's panel: an A4 width of 2100 native is 793.7 pixels at
  // a resolution of 96 and a zoom of 100, and becomes 794.
  FParent->SetBounds(FParent->Left(), FParent->Top(), RoundInt(NativeToUnits(TQRUnit::Pixels, true, FWidth)),
                     RoundInt(NativeToUnits(TQRUnit::Pixels, false, FLength)));
}

void TQRPage::SetUnits(TQRUnit Value)
{
  // Only the unit in which lengths are read and written changes; the native lengths stay as they
  // are.
  TQRUnitBase::SetUnits(Value);
  Repaint();
}

// A paper from the table brings its own width and length, swapped when the page is landscape: A4
// gives 2100 by 2970 native upright and 2970 by 2100 lying. Default and Custom are only remembered
// and leave the present size alone.
void TQRPage::SetPaperSize(TQRPaperSize Value)
{
  if (Value != TQRPaperSize::Default && Value != TQRPaperSize::Custom) {
    const Extended Width = PaperWidthMM(Value) * 10;
    const Extended Length = PaperLengthMM(Value) * 10;
    // SetValue refuses a width or length while a table paper is set. Being Custom for the time of
    // the resize lets such a write through; the real paper is set at the end.
    FPaperSize = TQRPaperSize::Custom;
    FWidth = FOrientation == poPortrait ? Width : Length;
    FLength = FOrientation == poPortrait ? Length : Width;
    SetParentSizes();
    if (FParent)
      FParent->SetBandValues();
  }
  FPaperSize = Value;
}

// A custom paper is turned here by swapping its sides, because SetPaperSize changes no size for
// Custom. A table paper is turned by the SetPaperSize call at the end.
void TQRPage::SetOrientation(TPrinterOrientation Value)
{
  if (FPaperSize == TQRPaperSize::Custom && Value != FOrientation) {
    std::swap(FWidth, FLength);
    SetParentSizes();
  }
  // This must be set before SetPaperSize, which picks the sides by it.
  FOrientation = Value;
  // The printer settings of the report follow the page, so the two do not disagree about the
  // orientation.
  if (FParent)
    FParent->PrinterSettings()->Orientation = Value;
  SetPaperSize(FPaperSize);
}

void TQRPage::SetColumns(Integer Value)
{
  // The count stays at 1 or more; NewColumn divides by it without a test of its own.
  if (Value <= 0 || Value == FColumns)
    return;
  FColumns = Value;
  if (FParent)
    FParent->SetBandValues();
  Repaint();
}

void TQRPage::SetRuler(bool Value)
{
  FRuler = Value;
  Repaint();
  // Setting the unit it already has sends the report through the page and the sizes of its bands
  // and controls once more.
  if (FParent)
    FParent->SetUnits(FParent->Units());
}

// ---------------------------------------------------------------------------
// TQRBandSize

TQRBandSize::TQRBandSize(TQRCustomBand* AParent) : Parent(AParent) {}

void TQRBandSize::SetHeight(Extended Value)
{
  FLength = ToNative(Value, false);
  SetParentSizes();
}

// Takes a length that is already native, whatever unit is set. RestoreHeights uses it to put back
// heights that were read with NativeHeight.
void TQRBandSize::SetNativeHeight(Extended Value)
{
  FLength = Value;
  SetParentSizes();
}

void TQRBandSize::SetWidth(Extended Value)
{
  FWidth = ToNative(Value, true);
  SetParentSizes();
}

// The stored native size leads and the band's pixel bounds follow. The flag stops a call that
// returns here out of the band's SetBounds, so the rounded pixels do not start a second round.
void TQRBandSize::SetParentSizes()
{
  if (!Parent || FParentUpdating)
    return;
  FParentUpdating = true;
  ScopeExit Done([this] { FParentUpdating = false; });
  Parent->SetBounds(Parent->Left(), Parent->Top(), RoundInt(NativeToUnits(TQRUnit::Pixels, true, FWidth)),
                    RoundInt(NativeToUnits(TQRUnit::Pixels, false, FLength)));
}

// ---------------------------------------------------------------------------
// TQRPrintableSize

TQRPrintableSize::TQRPrintableSize(TQRPrintable* AParent) : Parent(AParent) {}

// The fields are indexed as height, left, top, width, so only 1 and 3 run across the page.
static bool IsHorizontalSizeValue(Integer Index) { return Index == 1 || Index == 3; }

// The zoom of the panel the control lies on, a band or the report, as a factor: 150 gives 1.5. A
// control without such a panel counts as unzoomed.
Extended TQRPrintableSize::PanelZoom() const
{
  const auto* Panel = Parent ? dynamic_cast<const TQRBasePanel*>(Parent->Parent()) : nullptr;
  return Panel ? Extended(Panel->Zoom()) / 100 : 1;
}

Extended TQRPrintableSize::GetValue(Integer Index) const
{
  const Extended* Fields[] = {&FHeight, &FLeft, &FTop, &FWidth};
  if (Index < 0 || Index > 3)
    return 0;
  Extended Result = Converted(*Fields[Index], IsHorizontalSizeValue(Index));
  // Pixels are the only unit that describes the screen, so they alone are scaled; a length in
  // millimetres reads the same at any zoom.
  if (FUnits == TQRUnit::Pixels)
    Result *= PanelZoom();
  return Result;
}

// Pixels written are divided by the panel's zoom as read ones are multiplied,
// so that a value reads back as it was written at any zoom.
void TQRPrintableSize::SetValue(Integer Index, Extended Value)
{
  Extended* Fields[] = {&FHeight, &FLeft, &FTop, &FWidth};
  if (Index >= 0 && Index <= 3) {
    // The factor cannot be 0, because TQRBasePanel::SetZoom refuses values that are not positive.
    if (FUnits == TQRUnit::Pixels)
      Value /= PanelZoom();
    *Fields[Index] = ToNative(Value, IsHorizontalSizeValue(Index));
  }
  SetParentSizes();
}

void TQRPrintableSize::SetParentSizes()
{
  if (!Parent || FParentUpdating)
    return;
  // TQRPrintable::SetBounds looks at this flag to tell bounds that come from here, which it
  // applies as they are, from bounds set by others, which it first turns into native lengths.
  FParentUpdating = true;
  ScopeExit Done([this] { FParentUpdating = false; });
  const Extended Zoom = PanelZoom();
  // Each of the four lengths is rounded by itself, and only at the last step, so the native values
  // keep their fractions however often the control is resized.
  auto Px = [&](Extended Native, bool Horizontal) {
    return RoundInt(NativeToUnits(TQRUnit::Pixels, Horizontal, Native) * Zoom);
  };
  Parent->SetBounds(Px(FLeft, true), Px(FTop, false), Px(FWidth, true), Px(FHeight, false));
}

// ---------------------------------------------------------------------------
// TQRFrame

void TQRFrame::Assign(TPersistent* Source)
{
  auto* Other = dynamic_cast<TQRFrame*>(Source);
  // A source of another type is left to the base class, which decides what to do with it.
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // The parent is not copied: this frame stays with its own control, and that control is the one
  // repainted.
  FColor = Other->FColor;
  FBottom = Other->FBottom;
  FLeft = Other->FLeft;
  FPenStyle = Other->FPenStyle;
  FRight = Other->FRight;
  FTop = Other->FTop;
  FWidth = Other->FWidth;
  Changed();
}

void TQRFrame::Changed()
{
  if (FParent)
    FParent->Invalidate();
}

void TQRFrame::SetColor(TColor Value) { FColor = Value; Changed(); }
void TQRFrame::SetDrawTop(bool Value) { FTop = Value; Changed(); }
void TQRFrame::SetDrawBottom(bool Value) { FBottom = Value; Changed(); }
void TQRFrame::SetDrawLeft(bool Value) { FLeft = Value; Changed(); }
void TQRFrame::SetDrawRight(bool Value) { FRight = Value; Changed(); }
void TQRFrame::SetStyle(TPenStyle Value) { FPenStyle = Value; Changed(); }
void TQRFrame::SetWidth(Integer Value) { FWidth = Value; Changed(); }

void TQRFrame::SetPen(TPen* Pen) const
{
  // The pen width is fixed at 1, because the thickness of a frame edge comes from the rectangles
  // that PaintIt fills and not from the pen.
  Pen->SetWidth(1);
  Pen->SetStyle(FPenStyle);
  Pen->SetColor(FColor);
}

// A frame of at least one point, or of -1 (a hairline), is at least one
// device unit thick, however coarse the device.
static Integer Thickness(Extended Factor, Integer Width)
{
  // Factor is device units per native unit, and a point is 254 / 72 native. For a width of 1, a 96
  // dpi screen (factor 0.378) gives 1.33, so 1 unit, and a 600 dpi device (factor 2.362) gives
  // 8.33, so 8 units. A width of 0 stays 0 and its edge is empty.
  Integer T = Integer(Round(Factor / 72 * 254 * Width));
  if ((T < 1 && Width >= 1) || Width == -1)
    T = 1;
  return T;
}

Integer TQRFrame::VerticalThickness(Extended XFactor) const { return Thickness(XFactor, FWidth); }
Integer TQRFrame::HorizontalThickness(Extended YFactor) const { return Thickness(YFactor, FWidth); }

// The same routine serves the screen and the page; only the factors differ. The edges come first,
// then the vertical frame lines of a band, and on an export run the whole frame is also handed to
// the filter.
void TQRFrame::PaintIt(TCanvas* ACanvas, const TRect& ARect, Extended XFactor, Extended YFactor)
{
  const Integer TV = VerticalThickness(XFactor);
  const Integer TH = HorizontalThickness(YFactor);
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(FColor);
  SetPen(ACanvas->Pen());
  // Edges are filled rectangles that lie inside ARect, so a thick frame grows inwards and does not
  // reach into a neighbouring control.
  if (FTop)
    ACanvas->FillRect(TRect(ARect.Left, ARect.Top, ARect.Right, ARect.Top + TH));
  if (FBottom)
    ACanvas->FillRect(TRect(ARect.Left, ARect.Bottom - TH, ARect.Right, ARect.Bottom));
  if (FLeft)
    ACanvas->FillRect(TRect(ARect.Left, ARect.Top, ARect.Left + TV, ARect.Bottom));
  if (FRight)
    ACanvas->FillRect(TRect(ARect.Right - TV, ARect.Top, ARect.Right, ARect.Bottom));
  const std::vector<TFrameLine> Lines = FrameLines(ARect);
  for (const TFrameLine& L : Lines) {
    // A frame line is drawn with the width and colour of its own frame, not with those of the
    // band's frame.
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Pen()->SetWidth(L.Line->Frame()->Width());
    ACanvas->Pen()->SetColor(L.Line->Frame()->Color());
    ACanvas->MoveTo(L.X, ARect.Top);
    ACanvas->LineTo(L.X, ARect.Bottom);
  }
  // The export gets the thicknesses and line positions computed above, so its copy and the drawn
  // frame use the same numbers.
  if (TCustomQRReport* Report = ReportOf(FParent); Report && Report->Exporting() && Report->ExportFilter()) {
    ExportTo(Report, ARect, TV, TH, Lines);
    // The brush was solid in the frame's colour. It is left clear on an export run, so that what
    // is drawn next without choosing a brush is not filled with that colour.
    ACanvas->Brush()->SetStyle(bsClear);
  }
}

// The enabled frame lines of the band this frame belongs to, each with its x
// on the frame's rectangle.
std::vector<TQRFrame::TFrameLine> TQRFrame::FrameLines(const TRect& ARect) const
{
  std::vector<TFrameLine> Result;
  auto* Band = dynamic_cast<TQRCustomBand*>(FParent);
  // A frame that does not belong to a band has no such lines, and a band without width would make
  // the division below fail.
  if (!Band || Band->Width() <= 0)
    return Result;
  for (TQRPrintable* P : Band->Printables()) {
    auto* Line = dynamic_cast<TQRFrameline*>(P);
    if (!Line || !Line->Enabled())
      continue;
    // The middle of the line control is taken as a share of the band's width and applied to the
    // rectangle. A line at Left 95 with a width of 10 in a band 400 wide has its middle at 100, so
    // it lands a quarter of the way across ARect at any resolution.
    const double Middle = Line->Left() + Line->Width() / 2;
    Result.push_back({Line, ARect.Left + RoundInt(double(ARect.Right - ARect.Left) * Middle / Band->Width())});
  }
  return Result;
}

// The owner may be a control, a band or the report itself. Null or another kind of control gives
// null, and PaintIt then skips the export.
TCustomQRReport* TQRFrame::ReportOf(TControl* Owner)
{
  if (auto* P = dynamic_cast<TQRPrintable*>(Owner))
    return P->ParentReport();
  if (auto* B = dynamic_cast<TQRCustomBand*>(Owner))
    return B->ParentReport();
  return dynamic_cast<TCustomQRReport*>(Owner);
}

// Hands the frame to the export filter as shapes, in device units of the
// job; the shapes' own sizes are screen pixels (divided by F).
void TQRFrame::ExportTo(TCustomQRReport* Report, const TRect& R, Integer TV, Integer TH,
                        const std::vector<TFrameLine>& Lines)
{
  TQRExportFilter* Filter = Report->ExportFilter();
  const TQRPrinter* Job = Report->QRPrinter();
  // F is the job's resolution over the screen's. With 96 logical pixels per inch, a job of 600 per
  // inch gives 6.25, and a rectangle 625 device units wide becomes a shape 100 wide. Without a job
  // nothing is scaled.
  const Extended F = Job ? Job->XFactor() / (Extended(QRLogicalPixelsPerInch) / 254) : 1;
  const Integer W = Integer(Trunc((R.Right - R.Left) / F));
  const Integer H = Integer(Trunc((R.Bottom - R.Top) / F));
  try {
    // One local shape is set up anew for each call, so the filter may use the pointer it gets only
    // during AcceptGraphic.
    TQRShape Shape(nullptr);
    // A shape of the type at (Left, Top), Width by Height, to the filter at At.
    auto Hand = [&](TQRShapeType Type, Integer Left, Integer Top, Integer Width, Integer Height, bool Filled,
                    TColor Color, Integer PenWidth, TPoint At) {
      // Every property is set on each call, since the shape still carries what the previous call
      // gave it.
      Shape.SetShape(Type);
      Shape.Brush()->SetColor(Color);   // before the style: a colour makes a brush solid
      Shape.Brush()->SetStyle(Filled ? bsSolid : bsClear);
      Shape.Pen()->SetStyle(Filled ? psClear : psSolid);
      Shape.Pen()->SetWidth(PenWidth);
      Shape.Pen()->SetColor(Color);
      Shape.SetBounds(Left, Top, Width, Height);
      Filter->AcceptGraphic(At.X, At.Y, &Shape);
    };
    // The background of an opaque control goes out first, so that the frame handed over after it
    // lies on top.
    auto* Printable = dynamic_cast<TQRPrintable*>(FParent);
    if (Printable && !Printable->Transparent() && Printable->ClassName() != QStringLiteral("TQRPGrid"))
      Hand(qrsRectangle, R.Left, R.Top, W, H, true, Printable->Color(), 1, TPoint(R.Left, R.Top));
    // Four edges together are sent as one unfilled rectangle; any smaller set is sent as separate
    // lines.
    if (FTop && FBottom && FLeft && FRight) {
      Hand(qrsRectangle, R.Left, R.Top, W, H, false, FColor, TV, TPoint(R.Left, R.Top));
    } else {
      if (FTop)
        Hand(qrsHorLine, R.Left, R.Top, W, TH, false, FColor, TV, TPoint(R.Left, R.Top));
      // The line is placed one thickness above the bottom, so it stays inside the rectangle just
      // as the painted edge does.
      if (FBottom)
        Hand(qrsHorLine, R.Left, R.Bottom, W, TH, false, FColor, TV, TPoint(R.Left, R.Bottom - TH));
      if (FLeft)
        Hand(qrsVertLine, R.Left, R.Top, TV, H, false, FColor, TV, TPoint(R.Left, R.Top));
      if (FRight)
        Hand(qrsVertLine, R.Right - TV, R.Top, TV, H, false, FColor, TV, TPoint(R.Right - TV, R.Top));
    }
    for (const TFrameLine& L : Lines)
      Hand(qrsVertLine, L.X, R.Top, TV, R.Bottom - R.Top, false, FColor, TV, TPoint(L.X, R.Top));
  } catch (const Exception&) {
    // The frame is on the page already; a filter that cannot take it loses
    // only its copy.
  }
}

// ---------------------------------------------------------------------------
// TQRBasePanel

TQRBasePanel::TQRBasePanel(TComponent* AOwner) : TCustomPanel(AOwner), FFrame(std::make_unique<TQRFrame>())
{
  // The frame needs its panel to repaint it and to find the report when it is painted.
  FFrame->SetParent(this);
  SetBevelOuter(bvNone);
  SetColor(clWhite);
}

TQRBasePanel::~TQRBasePanel() = default;

void TQRBasePanel::SetZoom(Integer Value)
{
  // The zoom always stays positive. TQRPrintableSize divides pixel values by it.
  if (Value <= 0 || Value == FZoom)
    return;
  FZoom = Value;
  Invalidate();
}

// ---------------------------------------------------------------------------
// TCustomQRReport

namespace {

// Per generating thread: two reports on two threads never share them.
thread_local Integer CurrentRecordNumber = 0;
// CreateReport sets this just before the controller runs, so code called during the run can tell
// whether it continues a job already begun.
thread_local bool ContinuingRun = false;
// Atomic because runs on different threads count in it together. NewPage adds one for each page;
// nothing starts it over except SetQRCompositePageCount.
std::atomic<Integer> CompositePageCount{0};

// The datasets of a form: its own components and, recursively, those of
// its windowed controls.
void CollectDataSets(TComponent* Root, std::vector<TDataSet*>& Sets, bool Recurse)
{
  // Datasets keep the order in which they are met, and one that is met twice is listed once. Of
  // the other components only windowed controls are entered, and only with Recurse.
  for (Integer I = 0; I < Root->ComponentCount(); ++I) {
    TComponent* C = Root->Components(I);
    if (auto* DS = dynamic_cast<TDataSet*>(C)) {
      if (std::find(Sets.begin(), Sets.end(), DS) == Sets.end())
        Sets.push_back(DS);
    } else if (Recurse && dynamic_cast<TWinControl*>(C)) {
      CollectDataSets(C, Sets, true);
    }
  }
}

}   // namespace

Integer QRCurrentRecordNumber() { return CurrentRecordNumber; }
void SetQRCurrentRecordNumber(Integer Value) { CurrentRecordNumber = Value; }
bool QRContinuingRun() { return ContinuingRun; }
Integer QRCompositePageCount() { return CompositePageCount; }
void SetQRCompositePageCount(Integer Value) { CompositePageCount = Value; }

// The static inside the function exists from the first call on, so a viewer may install itself
// while other globals are still being built. It stays empty until then, and PreviewXML tests for
// that.
TQRXPreviewInterfaceClass& QRXPreviewInterfaceClass()
{
  static TQRXPreviewInterfaceClass Class;
  return Class;
}

bool QRInGuiThread() { return IsMainThread(); }

// Messages are pumped only on the GUI thread, and at most every 10 ms so that
// a long report does not spend its time in the event loop.
void QRProcessMessages()
{
  if (!QRInGuiThread() || !Application)
    return;
  // Needs no lock: only the GUI thread gets past the test above.
  static UInt64 Last = 0;
  const UInt64 Now = GetTickCount64();
  // The first call always pumps; after it, a call within 10 ms of the last pumping returns without
  // doing anything.
  if (Last != 0 && Now - Last < 10)
    return;
  Last = Now;
  Application->ProcessMessages();
}

TCustomQRReport::TCustomQRReport(TComponent* AOwner)
  : TQRBasePanel(AOwner), FPrinterSettings(std::make_unique<TQRReportPrinterSettings>())
{
  // During this constructor the call reaches the version of this class even when a TQRReport is
  // being built, which is why TQRReport makes its controller again in its own constructor.
  FController = MakeController();
  FBands = std::make_unique<TQRReportBands>(this);
  FEnvironment = std::make_unique<TQREvEnvironment>();
  // These entries must exist before a run: CreateReport looks them up by name and then keeps their
  // current values in them. The initial '0' and '' are what expressions see until then.
  FEnvironment->AddFunction(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
  FEnvironment->AddFunction(QStringLiteral("COLUMNNUMBER"), QStringLiteral("0"));
  FEnvironment->AddFunction(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
  FDescription = std::make_unique<TStringList>();
  FUserPrinterSettings = std::make_unique<TQRPrinterSettings>();
  Font()->SetName(QStringLiteral("Arial"));
  Font()->SetSize(10);
  // The page comes late because its constructor already resizes the report and reads the printer
  // and font settings through it.
  FPage = std::make_unique<TQRPage>(this);
  FPage->SetParentSizes();
  // The background thread uses this to hand its closing call to the GUI thread.
  FGuiContext = std::make_unique<TMainThreadCalls>();
  FPageLinkInfoList = std::make_unique<TQRPageInfoList>();
  NewLinkPage();
}

void TCustomQRReport::NewLinkPage()
{
  // The pending page is owned here until EndPage moves it into the list. FCurrLinkPage only points
  // at it, and goes on pointing at the same page after that move until the next call here.
  FPendingLinkPage = std::make_unique<TQRLinkPage>();
  FCurrLinkPage = FPendingLinkPage.get();
}

void TCustomQRReport::AddLinkItem(TQRPrintable* Control, const String& Text, double Left, double Top, double Width,
                                  double Height)
{
  // Items are gathered only when links are wanted and the control takes part in them, so an
  // ordinary run spends no memory on them.
  if (!UsePreviewLinks || !Control->ActiveInPreview() || !FCurrLinkPage)
    return;
  auto Item = std::make_unique<TPageItemRec>();
  Item->controlname = Control->Name();
  Item->controlclass = Control->ClassName();
  Item->left = Left;
  Item->top = Top;
  Item->width = Width;
  Item->height = Height;
  Item->textcontent = Text;
  FCurrLinkPage->addItemRec(std::move(Item));
}

std::unique_ptr<TQRCustomController> TCustomQRReport::MakeController()
{
  // The controller gets the report twice, as its parent report and as its self check, since for
  // the main controller both are the same object.
  auto C = std::make_unique<TQRCustomController>(this);
  C->SetParentReport(this);
  C->SetSelfCheck(this);
  return C;
}

TCustomQRReport::~TCustomQRReport()
{
  // From here on RemoveBand, RebuildBandList and SetBandValues return at once, so bands that go
  // during the destruction do not set off a new layout.
  FDestroying = true;
  // A background run ends before anything it uses goes.
  StopBackground();
  // The thread goes before the GUI context, because the last thing it does is to queue a call
  // there.
  BGThread.reset();
  FGuiContext.reset();
  // The bands and controls go after the report (with its window): they must
  // not call back into it.
  ForEachPrintable([](TQRPrintable* P) { P->SetParentReport(nullptr); });
  for (TQRCustomBand* B : FBandList)
    B->FParentReport = nullptr;
  FBandList.clear();
  FRetiredJobs.clear();
  FQRPrinter.reset();
  // The pointer is cleared before the delete, so that the Notification sent by the dying
  // controller finds nothing left to clear. The report deletes whichever preview controller it
  // holds at this point.
  if (FPreviewSetup) {
    TQRPreviewController* P = FPreviewSetup;
    FPreviewSetup = nullptr;
    delete P;
  }
}

void TCustomQRReport::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // When somebody else deletes the preview controller, the pointer is dropped here; the destructor
  // would otherwise delete it a second time.
  if (Operation == opRemove && AComponent == FPreviewSetup)
    FPreviewSetup = nullptr;
}

void TCustomQRReport::SetPreviewController(TQRPreviewController* Value)
{
  FPreviewSetup = Value;
  // Asks for the notification that tells this report when the controller goes, even if it belongs
  // to another owner.
  if (Value)
    Value->FreeNotification(this);
}

void TCustomQRReport::SetQRPrinter(TQRPrinter* Value)
{
  // Setting the job it already holds must do nothing, for RetireJob would let go of that very job.
  if (Value == FQRPrinter.get())
    return;
  RetireJob();
  // The job comes from the caller and is held with a deleter made with false, unlike the jobs the
  // report makes for itself.
  FQRPrinter = TQRJobPtr(Value, TQRJobDeleter{false});
}

// The replaced job goes, unless a preview still shows it: then it waits
// until the preview lets it go.
void TCustomQRReport::RetireJob()
{
  // Retired jobs whose preview has closed since are swept out on each call, so the list does not
  // grow with every new preview.
  std::erase_if(FRetiredJobs, [](const TQRJobPtr& J) { return !J->ShowingPreview(); });
  if (FQRPrinter && FQRPrinter->ShowingPreview())
    FRetiredJobs.push_back(std::move(FQRPrinter));
  FQRPrinter.reset();
}

TQRBand* TCustomQRReport::CreateBand(TQRBandType BandType)
{
  // The band belongs to whatever owns the report, usually the form, and is only placed on the
  // report. Its name must therefore be free among the components of that owner.
  TComponent* BandOwner = Owner() ? Owner() : this;
  auto* Band = new TQRBand(BandOwner);
  Band->SetParent(this);
  Band->SetBandType(BandType);
  const String Base = Band->GetBaseName();
  // Takes the first free number: with the base name plus 1 and plus 2 in use, the new band gets 3.
  for (Integer N = 1;; ++N) {
    const String Name = Base + String::number(N);
    if (!BandOwner->FindComponent(Name)) {
      Band->SetName(Name);
      break;
    }
  }
  return Band;
}

void TCustomQRReport::AddBand(TQRCustomBand* Band)
{
  // A band that is already listed is not added twice, but the order and the positions are worked
  // out again in any case.
  if (std::find(FBandList.begin(), FBandList.end(), Band) == FBandList.end())
    FBandList.push_back(Band);
  RebuildBandList();
  SetBandValues();
}

void TCustomQRReport::RemoveBand(TQRCustomBand* Band)
{
  if (FDestroying)
    return;
  std::erase(FBandList, Band);
  // Links to the band that goes are cleared, as they would otherwise point at a deleted band.
  for (TQRCustomBand* B : FBandList)
    if (B->FLinkBand == Band)
      B->FLinkBand = nullptr;
  RebuildBandList();
  SetBandValues();
}

// Puts the bands in their order on the page: page headers, titles, column headers, the bands the
// controller names, page footers and then the rest, each followed at once by its chain of child
// bands. While a layout is loading nothing is done; Loaded calls this once everything is there.
void TCustomQRReport::RebuildBandList()
{
  if (ComponentState().Contains(csLoading) || FDestroying)
    return;
  SetControllerBands();
  FController->RegisterClients();
  std::vector<TQRCustomBand*> NewList;
  // A band is taken only if it is listed on this report, is not being destroyed and has not been
  // taken yet. The last test also ends the recursion when child bands form a ring.
  std::function<void(TQRCustomBand*)> Register = [&](TQRCustomBand* B) {
    if (!B || B->ComponentState().Contains(csDestroying) ||
        std::find(NewList.begin(), NewList.end(), B) != NewList.end() ||
        std::find(FBandList.begin(), FBandList.end(), B) == FBandList.end())
      return;
    NewList.push_back(B);
    if (TQRChildBand* C = B->ChildBand())
      Register(C);
  };
  auto RegisterType = [&](TQRBandType Type) {
    // FBandList is read while NewList fills and is replaced only at the end; changing it inside
    // these loops would break their iterators.
    for (TQRCustomBand* B : FBandList)
      if (B->BandType() == Type)
        Register(B);
  };
  RegisterType(rbPageHeader);
  RegisterType(rbTitle);
  RegisterType(rbColumnHeader);
  FController->RegisterBands(Register);
  RegisterType(rbPageFooter);
  // Whatever no step above has taken, such as a band the controller does not know, still gets its
  // place at the end.
  for (TQRCustomBand* B : FBandList)
    Register(B);
  FBandList = std::move(NewList);
  // Each turn moves the first band to the end: with FRotateBands at 1, the order A, B, C becomes
  // B, C, A.
  for (Integer I = 0; I < FRotateBands && !FBandList.empty(); ++I)
    std::rotate(FBandList.begin(), FBandList.begin() + 1, FBandList.end());
}

// Bands stand one under the other at design time; a band of the page's full
// width or of one column's, by its type (a child band by its parent's).
void TCustomQRReport::SetBandValues()
{
  if (!FPage || ComponentState().Contains(csLoading) || FDestroying || FPlacingBands)
    return;
  // Setting widths and places changes the bands' bounds, and a call that comes back here because
  // of that must not start the layout again.
  FPlacingBands = true;
  ScopeExit Placed([this] { FPlacingBands = false; });
  TQRPage& P = *FPage;
  const TQRUnit Old = P.Units();
  // The page is read in native units for the sums below, then gets its old unit back, so the
  // caller sees no change.
  P.SetUnits(TQRUnit::Native);
  const Extended Full = P.Width() - (P.LeftMargin() + P.RightMargin());
  const Integer Cols = std::max<Integer>(1, P.Columns());
  // On paper 2100 wide with side margins of 100, Full is 1900. Two columns with a space of 50
  // between them give (1900 - 50) / 2 = 925 for each.
  const Extended Column = (Full - P.ColumnSpace() * (Cols - 1)) / Cols;
  Integer Y = RoundInt(P.TopMargin() * QRLogicalPixelsPerInch / 254.0L * Zoom() / 100);
  const Integer Bottom = RoundInt(P.Length() * QRLogicalPixelsPerInch / 254.0L * Zoom() / 100);
  const Integer X = RoundInt(P.LeftMargin() * QRLogicalPixelsPerInch / 254.0L * Zoom() / 100);
  P.SetUnits(Old);
  for (TQRCustomBand* B : FBandList) {
    // A child band takes its width from the band at the top of its chain. The limit of 100 steps
    // ends the search should the parents form a ring.
    TQRCustomBand* Typed = B;
    for (int Guard = 0; Guard < 100 && Typed->BandType() == rbChild; ++Guard) {
      // The cast is not tested: it counts on rbChild being the type of TQRChildBand objects alone.
      auto* C = static_cast<TQRChildBand*>(Typed);
      if (!C->ParentBand())
        break;
      Typed = C->ParentBand();
    }
    const TQRBandType T = Typed->BandType();
    const bool Wide = T == rbTitle || T == rbPageHeader || T == rbPageFooter || T == rbSummary || T == rbOverlay;
    const Integer H = B->Height();
    const TQRUnit BandUnits = B->Size()->Units();
    B->Size()->SetUnits(TQRUnit::Native);
    B->Size()->SetWidth(Wide ? Full : Column);
    B->Size()->SetUnits(BandUnits);
    // Hidden bands are put at the bottom edge of the page instead. Y goes on counting either way,
    // so the bands return to their places when FHideBands is switched off.
    B->PlaceAt(X, FHideBands ? Bottom : Y);
    Y += H;
  }
}

// Text is measured on one canvas of the report's own, whatever thread runs
// the report, with the same metrics the pages are drawn with.
TSize TCustomQRReport::MeasureText(TFont* aFont, const String& aText) const
{
  // The bitmap and its font are shared by all callers, so a background run and the GUI thread have
  // to take turns.
  std::lock_guard Hold(FMeasureLock);
  if (!FMeasure) {
    // Both sides at once: a bitmap 1 wide and 0 high has no pixels to draw on.
    FMeasure = std::make_unique<TBitmap>(1, 1);
  }
  // The font is copied into the canvas on each call, so nothing depends on which text was measured
  // before.
  FMeasure->Canvas()->Font()->Assign(aFont);
  SetDesignMetrics(FMeasure->Canvas()->Handle(), true);
  return FMeasure->Canvas()->TextExtent(aText);
}

Integer TCustomQRReport::TextWidth(TFont* aFont, const String& aText) const
{
  // One pixel is added, so an empty text still has a width of 1.
  return MeasureText(aFont, aText).cx + 1;
}

Integer TCustomQRReport::TextHeight(TFont* aFont, const String& /*aText*/) const
{
  // The height is that of a single line and does not depend on the text, so an empty text is as
  // high as any other.
  return MeasureText(aFont, QStringLiteral("A")).cy;
}

// A child band printing as a page footer is counted with its parent only.
void TCustomQRReport::ResetPageFooterSize()
{
  // Adds up the enabled page footers with their enabled child bands. The sum is the space that
  // AvailableSpace and PrintBand keep free at the foot of each page.
  FPageFooterSize = 0;
  for (TQRCustomBand* B : FBandList) {
    if (B->BandType() != rbPageFooter || !B->BandEnabled() || dynamic_cast<TQRChildBand*>(B))
      continue;
    // In the run's units: a height given in pixels calls here while its
    // size still counts in them.
    FPageFooterSize += B->Size()->NativeHeight();
    TQRCustomBand* C = B->ChildBand();
    // The limit ends the walk if child bands form a ring. A disabled child adds nothing, but the
    // children below it are still counted.
    for (int Guard = 0; C && Guard < 1000; ++Guard, C = C->ChildBand())
      if (C->BandEnabled())
        FPageFooterSize += C->Size()->NativeHeight();
  }
}

// Moves the print position up when the footer and its enabled children would run over the bottom
// margin. On a sheet 2970 long with a margin of 100 and a need of 200, the footer may start at
// 2670 at the latest; a position of 2750 becomes 2670, one of 2500 stays. The page must be in
// native units, as it is during a run.
void TCustomQRReport::KeepPageFooterOnSheet(TQRCustomBand* Band)
{
  Extended Need = Band->Size()->NativeHeight();
  TQRCustomBand* C = Band->ChildBand();
  for (int Guard = 0; C && Guard < 1000; ++Guard, C = C->ChildBand())
    if (C->BandEnabled())
      Need += C->Size()->NativeHeight();
  const Integer Top = RoundInt(FPage->Length() - FPage->BottomMargin()) - RoundInt(Need);
  if (FCurrentY > Top)
    FCurrentY = Top;
}

// Changes the unit of the page, the bands, their controls and the controls placed on the report
// itself. Stored lengths do not change, so CreateReport can switch to Native for a run and back
// without loss.
void TCustomQRReport::SetUnits(TQRUnit Value)
{
  FPage->SetUnits(Value);
  for (Integer I = 0; I < ControlCount(); ++I) {
    if (auto* B = dynamic_cast<TQRCustomBand*>(Controls(I))) {
      B->Size()->SetUnits(Value);
      for (TQRPrintable* P : B->Printables())
        P->Size()->SetUnits(Value);
    } else if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I))) {
      P->Size()->SetUnits(Value);
    }
  }
}

void TCustomQRReport::SetZoom(Integer Value)
{
  // Values outside 1 to 300 are ignored and the present zoom stays.
  if (Value <= 0 || Value > 300)
    return;
  inherited::SetZoom(Value);
  FPage->SetZoom(Value);
  // The page resizes the report's panel first; the bands are placed last, once each of them has
  // the new zoom.
  FPage->SetParentSizes();
  for (Integer I = 0; I < ControlCount(); ++I) {
    if (auto* B = dynamic_cast<TQRCustomBand*>(Controls(I)))
      B->SetZoom(Value);
    else if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I)))
      P->SetZoom(Value);
  }
  SetBandValues();
}

void TCustomQRReport::Loaded()
{
  // RebuildBandList and SetBandValues do nothing while the loading state is set, so the inherited
  // call, which ends that state, has to come first.
  inherited::Loaded();
  FPage->Loaded();
  RebuildBandList();
  SetBandValues();
}

void TCustomQRReport::SetExportFilter(TQRExportFilter* Value)
{
  FExportFilter = Value;
  // Setting null ends exporting. ExportComposite switches FExporting off by itself and leaves the
  // filter in place.
  FExporting = Value != nullptr;
}

// ---------------------------------------------------------------------------
// The run

void TCustomQRReport::ForEachPrintable(const std::function<void(TQRPrintable*)>& Proc)
{
  // Goes down through all windowed controls, but not into a printable control itself: what lies
  // inside one is not reported separately.
  std::function<void(TWinControl*)> Walk = [&](TWinControl* Panel) {
    for (Integer I = 0; I < Panel->ControlCount(); ++I) {
      TControl* C = Panel->Controls(I);
      if (auto* P = dynamic_cast<TQRPrintable*>(C))
        Proc(P);
      else if (auto* W = dynamic_cast<TWinControl*>(C))
        Walk(W);
    }
  };
  Walk(this);
}

void TCustomQRReport::PrepareControls(bool Prepare)
{
  ForEachPrintable([Prepare](TQRPrintable* P) {
    if (Prepare)
      P->Prepare();
    else
      P->Unprepare();
  });
}

std::unique_ptr<std::vector<TDataSet*>> TCustomQRReport::FormDataSets()
{
  auto Sets = std::make_unique<std::vector<TDataSet*>>();
  // A report on a form sees all datasets of that form; without a form its owner is searched, and
  // without either the list is empty. StartBackground calls this on the GUI thread, because the
  // walk goes through live components.
  if (TCustomForm* Form = GetParentForm(this, false))
    CollectDataSets(Form, *Sets, true);
  else if (Owner())
    CollectDataSets(Owner(), *Sets, true);
  return Sets;
}

void TCustomQRReport::CopyPrinterSettings()
{
  TQRPrinter& Job = *FQRPrinter;
  Job.SetPrinterIndex(FPrinterSettings->PrinterIndex);
  Job.SetPaperSize(FPage->PaperSize());
  Job.SetOrientation(FPage->Orientation());
  // A custom paper is described to the job upright, with the orientation apart. A landscape page
  // of 2970 by 2100 is therefore sent as width 2100 and length 2970.
  if (Job.PaperSize() == TQRPaperSize::Custom) {
    const TQRUnit Old = FPage->Units();
    FPage->SetUnits(TQRUnit::Native);
    const Integer W = RoundInt(FPage->Width());
    const Integer L = RoundInt(FPage->Length());
    FPage->SetUnits(Old);
    const bool Portrait = FPage->Orientation() == poPortrait;
    Job.SetPaperWidth(Portrait ? W : L);
    Job.SetPaperLength(Portrait ? L : W);
  }
  QRCopyJobChoices(*FPrinterSettings, Job);
  Job.SetOnApplyPrinterSettings(OnApplyPrinterSettings);
  Job.SetOnGetPrinterSettings(OnGetPrinterSettings);
}

// Copies the choices that do not depend on the page. Printer, paper size, custom measures and
// orientation are not among them; CopyPrinterSettings sets those itself.
void QRCopyJobChoices(const TQRPrinterSettings& S, TQRPrinter& Job)
{
  Job.SetCopies(S.Copies);
  Job.SetOutputBin(S.OutputBin);
  Job.SetFirstPage(S.FirstPage);
  Job.SetLastPage(S.LastPage);
  Job.SetDuplex(S.Duplex);
  Job.SetUseStandardPrinter(S.UseStandardPrinter);
  Job.SetPrintMetafile(S.PrintMetafile);
  Job.SetUseCustomBinCode(S.UseCustomBinCode);
  Job.SetCustomBinCode(S.CustomBinCode);
  Job.SetUseCustomPaperCode(S.UseCustomPaperCode);
  Job.SetCustomPaperCode(S.CustomPaperCode);
  Job.SetPrintQuality(S.PrintQuality);
  Job.SetCollate(S.Collate);
  Job.SetColorOption(S.ColorOption);
  Job.SetExtendedDuplex(S.ExtendedDuplex);
}

// Runs the whole report into the current job: checks the margins, lets BeforePrint decide,
// prepares the environment, controller and controls, runs the controller, and then ends or aborts
// the job. With Continuing the job has been begun by somebody else, so page count and position
// carry on, and the job is neither begun nor finished here.
void TCustomQRReport::CreateReport(bool Continuing)
{
  const THoldingCall Holding(this);
  // A background run was marked busy by the GUI thread that started it.
  const bool Background = FBackgroundRun.exchange(false);
  // A run needs a job and must not start inside another one. A background run finds FAvailable
  // already cleared by StartBackground, hence the exception for it.
  if ((!FAvailable && !Background) || !FQRPrinter)
    return;
  TQRPage& P = *FPage;
  {
    // Margins that together exceed the paper would leave a negative printing area, so both of that
    // direction are set to 0. Left 1200 and right 1000 on paper 2100 wide is such a case.
    const TQRUnit Old = P.Units();
    P.SetUnits(TQRUnit::Native);
    if (P.Width() - P.LeftMargin() - P.RightMargin() < 0) {
      P.SetLeftMargin(0);
      P.SetRightMargin(0);
    }
    if (P.Length() - P.TopMargin() - P.BottomMargin() < 0) {
      P.SetTopMargin(0);
      P.SetBottomMargin(0);
    }
    P.SetUnits(Old);
  }
  FAvailable = false;
  // For a background run StartBackground has cleared the flag. Clearing it again here would lose a
  // Cancel that came before the thread got this far.
  if (!Background)
    FCancelled = false;
  FLastPage = false;
  // A background run had its datasets looked up on the GUI thread.
  FAllDataSets = FPendingDataSets ? std::move(FPendingDataSets) : FormDataSets();
  // Covers every way out, including the early returns and exceptions: the report can be run again
  // and no longer holds the dataset list.
  ScopeExit Available([this] {
    FAllDataSets.reset();
    FAvailable = true;
  });
  // Every run starts from the heights the design gave the bands: a height
  // a band takes in BeforePrint holds for this run only, and the bands stand
  // where the design put them afterwards.
  std::vector<std::pair<TQRCustomBand*, Extended>> Designed;
  for (TQRCustomBand* B : FBandList)
    Designed.emplace_back(B, B->Size()->NativeHeight());
  // Putting the heights back resizes bands and may mark the report as modified, so the mark is
  // saved. This guard is declared after the one above and so runs before it: the heights are
  // restored while the report still counts as busy.
  const bool WasModified = FModified;
  ScopeExit Replace([&] {
    RestoreHeights(Designed);
    FModified = WasModified;
  });
  // Entry n of the link list is page n of this run, not of an earlier one.
  if (UsePreviewLinks && !Continuing) {
    // The links of the last run are dropped here. A continuing run adds to the list that is
    // already there.
    FPageLinkInfoList = std::make_unique<TQRPageInfoList>();
    NewLinkPage();
  }
  // The background picture is looked up by name among the report's own TQRImage controls on each
  // run. NewPage draws it under the bands, and PrintReportControls leaves it out.
  FBackgroundcontrol = nullptr;
  for (Integer I = 0; I < ControlCount(); ++I)
    if (auto* Img = dynamic_cast<TQRPrintable*>(Controls(I));
        Img && Img->ClassName() == QStringLiteral("TQRImage") && !FBackgroundImage.isEmpty() &&
        Img->Name() == FBackgroundImage)
      FBackgroundcontrol = Img;
  bool PrintReport = true;
  // The event is not raised in the designer. When RaiseEvent reports failure, the run counts as
  // cancelled and not merely as declined.
  if (!ComponentState().Contains(csDesigning) && !RaiseEvent(EventHolds(), BeforePrint, this, PrintReport)) {
    Cancel();
    return;
  }
  // A declined run ends before BeginDoc. GenerateForPreview recognises it by the job still being
  // in the state mpReady.
  if (!PrintReport)
    return;

  const TQRUnit OldUnits = Units();
  bool Prepared = false;
  bool EnvPrepared = false;
  // Undoes only what has been done, as told by the two flags, and clears them so that nothing is
  // undone twice.
  auto Unprepare = [&] {
    SetUnits(OldUnits);
    if (Prepared) {
      PrepareControls(false);
      FController->Unprepare();
    }
    if (EnvPrepared) {
      FEnvironment->Unprepare();
      GlobalEnvironment()->Unprepare();
    }
    Prepared = EnvPrepared = false;
  };
  // Whatever happens, the job is ended or aborted and everything unprepared.
  auto EndJob = [&] {
    // A continuing job that is not cancelled is left open for the runs that follow. The job of an
    // export run, where FFinalPass is off, is aborted because only the filter's output counts.
    if (FCancelled)
      FQRPrinter->AbortDoc();
    else if (!Continuing) {
      if (FFinalPass)
        FQRPrinter->EndDoc();
      else
        FQRPrinter->AbortDoc();
    }
  };
  try {
    // From here until Unprepare all lengths are native; print positions, band heights and paper
    // lengths are added up without any conversion.
    SetUnits(TQRUnit::Native);
    if (Continuing) {
      // A continued job has its paper already, so the page takes over the job's paper instead of
      // the other way round.
      P.SetPaperSize(FQRPrinter->PaperSize());
      P.SetOrientation(FQRPrinter->Orientation());
    } else {
      CopyPrinterSettings();
      FQRPrinter->SetTitle(FReportTitle);
      FQRPrinter->SetCompression(FOptions.Contains(TQRReportOption::Compression));
      FQRPrinter->BeginDoc();
      // A position of -1 means that no page has been started; AvailableSpace then answers 0.
      FCurrentY = -1;
      FPagecount = 0;
    }
    // The run starts as if the last column were full, so the first NewColumn finds no column left
    // and opens a page.
    FCurrentColumn = P.Columns();
    // A filter that is already active is not started again, so several reports can go into one
    // output.
    if (FExporting && FExportFilter && !FExportFilter->Active())
      FExportFilter->Start(RoundInt(P.Width()), RoundInt(P.Length()), Font());
    // Must follow the switch to native units, since the sum is compared with native positions.
    ResetPageFooterSize();
    for (TQRCustomBand* B : FBandList)
      B->SetParentReport(this);
    for (Integer I = 0; I < ControlCount(); ++I)
      if (auto* Pr = dynamic_cast<TQRPrintable*>(Controls(I)))
        Pr->SetParentReport(this);
    FCurrentX = RoundInt(P.LeftMargin());
    SetControllerBands();
    FController->RegisterClients();
    GlobalEnvironment()->Prepare();
    // The environment gets its datasets before Prepare, so that they are known when it is
    // prepared.
    FEnvironment->SetDatasets(FAllDataSets.get());
    FEnvironment->Prepare();
    EnvPrepared = true;
    // The entries found here are updated directly by NewPage and NewColumn. Either may be missing,
    // which is why each use tests for null.
    EvPageNumber = FEnvironment->GetConstant(QStringLiteral("PAGENUMBER"));
    EvColumnNumber = FEnvironment->GetConstant(QStringLiteral("COLUMNNUMBER"));
    EvReportTitle = FEnvironment->GetConstant(QStringLiteral("REPORTTITLE"));
    if (EvReportTitle)
      FEnvironment->SetStringConstant(EvReportTitle, FReportTitle);
    // Set before the two calls, so that a failure half way through them still leads to the
    // matching Unprepare.
    Prepared = true;
    FController->Prepare();
    PrepareControls(true);
    ContinuingRun = Continuing;
    RunController();
    // A job cancelled from outside (its progress window, its preview) ends
    // the run as cancelled: nothing is finished, printed or written.
    if (FQRPrinter->Cancelled())
      FCancelled = true;
    // A run of its own closes its last page. FLastPage has to be set before EndPage, which uses it
    // to decide about the page footer.
    if (!Continuing) {
      FCurrentX = RoundInt(P.LeftMargin());
      FLastPage = true;
      if (!FCancelled)
        EndPage();
      if (FExporting && FExportFilter)
        FCancelled ? FExportFilter->Abandon() : FExportFilter->Finish();
    } else if (Tag() == 999) {
      // Among continuing runs only one with a Tag of 999 comes here and closes the last page and
      // the filter; with another Tag both stay open for the run that follows.
      FLastPage = true;
      if (!FCancelled)
        EndPage();
      if (FExporting && FExportFilter)
        FCancelled ? FExportFilter->Abandon() : FExportFilter->Finish();
    }
  } catch (...) {
    // Cleaning up may fail as well. Its error is swallowed in the inner handler, so that the throw
    // below passes on the first error.
    try {
      // A failed export leaves none of the files it made.
      if (FExporting && FExportFilter)
        FExportFilter->Abandon();
      Unprepare();
      EndJob();
    } catch (...) {
      // The first error is the one the caller hears of.
    }
    throw;
  }
  // Controls, controller and environment are released before the job is ended, in the same order
  // as after an error.
  Unprepare();
  EndJob();
}

void TCustomQRReport::RestoreHeights(const std::vector<std::pair<TQRCustomBand*, Extended>>& Heights)
{
  // Goes by the present band list and uses the saved pointers only for comparison, so a band freed
  // by a handler during the run is never touched.
  for (TQRCustomBand* B : FBandList)
    for (const auto& [Band, Height] : Heights)
      if (Band == B && B->Size()->NativeHeight() != Height)
        B->Size()->SetNativeHeight(Height);
  SetBandValues();
}

void TCustomQRReport::RunController() { FController->Execute(); }

void TCustomQRReport::PrintBand(TQRCustomBand* Band)
{
  if (!Band)
    return;
  // A band aligned to the bottom is moved down to stand just above the page footer, provided it
  // still fits. On paper 2970 long with a margin of 100, a footer of 150 and a band of 200, Need
  // is 450: from a position of 1000 the band moves to 2970 - 200 - 250 = 2520. With less room the
  // position stays.
  if (Band->AlignToBottom()) {
    // When the last page carries no footer, the summary may use the space that was kept for it.
    if (Band->BandType() == rbSummary && !FOptions.Contains(TQRReportOption::LastPageFooter))
      FPageFooterSize = 0;
    const TQRPage& P = *FPage;
    const Integer Need = RoundInt(Band->Size()->Height() + P.BottomMargin() + FPageFooterSize);
    const Integer Extent = FQRPrinter->PaperLengthValue();
    if (Extent - FCurrentY >= Need)
      FCurrentY = (Extent - RoundInt(Band->Size()->Height())) - RoundInt(P.BottomMargin() + FPageFooterSize);
  }
  Band->Print();
}

// The native length left on the page above footer and margin. It can be negative once the position
// has passed that line.
Integer TCustomQRReport::AvailableSpace() const
{
  // Without a run, without a job or before the first page there is no space at all.
  if (FAvailable || FCurrentY == -1 || !FQRPrinter)
    return 0;
  // A streaming filter has no page ends, so the whole paper length is always reported as free,
  // wherever the position is.
  if (FExporting && FExportFilter && FExportFilter->Streaming())
    return FQRPrinter->PaperLengthValue();
  return RoundInt(FQRPrinter->PaperLengthValue() - FPage->BottomMargin() - FPageFooterSize - FCurrentY);
}

void TCustomQRReport::PrintColumnHeaders()
{
  for (const auto& Entry : FController->ColHeaders) {
    TQRCustomBand* Band = Entry.second;   // clang 14 cannot capture a structured binding
    const TQRBandType Type = Band->BandType();
    // The band prints as a column header whatever its own type is. The field is written directly,
    // and ScopeExit puts the type back even if printing throws.
    Band->FQRBandType = rbColumnHeader;
    ScopeExit Restore([&] { Band->FQRBandType = Type; });
    PrintBand(Band);
    Band->SetPrintedInHeader(true);
  }
}

// Closes the page before, opens the next one and fills its top: background colour, background
// picture, page header and, if asked for, the column headers. The count and PAGENUMBER are updated
// first, so the header and the OnStartPage handler already see the new number.
void TCustomQRReport::NewPage(bool printHeaders)
{
  // Before the first page the count is still 0, and EndPage then prints no footer and no controls.
  EndPage();
  if (UsePreviewLinks)
    NewLinkPage();
  ++FPagecount;
  if (FExporting && FExportFilter)
    FExportFilter->NewPage();
  ++CompositePageCount;
  if (EvPageNumber)
    FEnvironment->SetIntegerConstant(EvPageNumber, FPagecount);
  // An export run draws nothing of its own after its first page.
  if (FFinalPass || FPagecount == 1)
    FQRPrinter->NewPage();
  const Integer First = FQRPrinter->FirstPage();
  const Integer Last = FQRPrinter->LastPage();
  // A 0 at either end means that all pages are printed. With 3 and 5, the pages 3, 4 and 5 are in
  // range.
  const bool InRange = First == 0 || Last == 0 || (First <= FPagecount && FPagecount <= Last);
  // A page that should go to the printer while the job is not printing means that the printer did
  // not take it. The run is cancelled instead of going on without output.
  if (FQRPrinter->Destination() == qrdPrinter && !FQRPrinter->IsPrinting && InRange) {
    FCancelled = true;
    FQRPrinter->Cancel();
    return;
  }
  const TQRPage& P = *FPage;
  FCurrentY = RoundInt(P.TopMargin());
  if (!ComponentState().Contains(csDesigning) && !RaiseEvent(EventHolds(), OnStartPage, this)) {
    Cancel();
    return;
  }
  TCanvas* C = FQRPrinter->Canvas();
  // White is taken as the bare paper and not painted. Other colours are painted before anything
  // else, so that they lie under the bands, and are handed to the filter as a filled rectangle.
  if (FBackgroundColor != TColor(0xFFFFFF) && C) {
    const TRect R(0, 0, RoundInt(P.Width() * FQRPrinter->XFactor()), RoundInt(P.Length() * FQRPrinter->YFactor()));
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FBackgroundColor);
    C->Pen()->SetStyle(psClear);
    C->Rectangle(R);
    // The pen was switched off to keep the rectangle without a border; the next drawing expects a
    // solid one.
    C->Pen()->SetStyle(psSolid);
    if (FExporting && FExportFilter) {
      TQRShape Shape(nullptr);
      Shape.SetShape(qrsRectangle);
      Shape.Brush()->SetColor(FBackgroundColor);
      Shape.Brush()->SetStyle(bsSolid);
      Shape.Pen()->SetStyle(psClear);
      Shape.SetBounds(0, 0, R.Right, R.Bottom);
      FExportFilter->AcceptGraphic(0, 0, &Shape);
    }
  }
  if (FBackgroundcontrol) {
    const Integer X = FQRPrinter->XPos(FBackgroundcontrol->Size()->Left());
    const Integer Y = FQRPrinter->YPos(FBackgroundcontrol->Size()->Top());
    const TRect R(X, Y, X + RoundInt(FBackgroundcontrol->Size()->Width() * FQRPrinter->XFactor()),
                  Y + RoundInt(FBackgroundcontrol->Size()->Height() * FQRPrinter->YFactor()));
    // Only a TQRImage is drawn here, and only when there is a canvas; the filter gets the control
    // either way.
    if (auto* Img = dynamic_cast<TQRImage*>(FBackgroundcontrol); Img && C)
      QRPrintPicture(FQRPrinter.get(), Img->Picture()->Graphic(), R, true, false);
    if (FExporting && FExportFilter)
      FExportFilter->AcceptGraphic(X, Y, FBackgroundcontrol);
  }
  // The header of page 1 depends on an option; later pages always get theirs.
  if (FPagecount > 1 || FOptions.Contains(TQRReportOption::FirstPageHeader))
    PrintBand(FBands->PageHeaderBand());
  // Later columns on this page start at this height. On page 1 the title has not been printed at
  // this point, so its height is added below.
  FColumnTopPosition = FCurrentY;
  FCurrentColumn = 1;
  if (FPagecount == 1)
    if (TQRCustomBand* Title = FBands->TitleBand())
      FColumnTopPosition += RoundInt(Title->Size()->Height());
  // NewColumn passes false because it prints the headers itself after the page is opened;
  // otherwise they would appear twice. Page 1 gets none from here.
  if (FPagecount > 1 && printHeaders)
    PrintColumnHeaders();
}

void TCustomQRReport::NewColumn()
{
  // The footer belongs to the column that is ending, so it is printed before the position moves.
  PrintBand(FBands->ColumnFooterBand());
  const TQRPage& P = *FPage;
  if (FCurrentColumn >= P.Columns()) {
    FCurrentColumn = 1;
    FCurrentX = RoundInt(P.LeftMargin());
    NewPage(false);
  } else {
    Integer CW;
    // The width of the detail band is the column width when there is one. Otherwise it is
    // computed: 1900 between the margins with 2 columns and a space of 50 gives 925, and the
    // second column starts 975 to the right of the first.
    if (TQRCustomBand* Detail = FBands->DetailBand())
      CW = RoundInt(Detail->Size()->Width());
    else
      CW = (RoundInt(P.Width() - (P.LeftMargin() + P.RightMargin())) -
            RoundInt(P.ColumnSpace()) * (P.Columns() - 1)) / P.Columns();
    FCurrentX += RoundInt(P.ColumnSpace()) + CW;
    FCurrentY = FColumnTopPosition;
    ++FCurrentColumn;
  }
  if (EvColumnNumber)
    FEnvironment->SetIntegerConstant(EvColumnNumber, FCurrentColumn);
  // The first column of page 1 is left out here; each later column and page gets its headers from
  // this call.
  if (!(FCurrentColumn == 1 && FPagecount == 1))
    PrintColumnHeaders();
}

void TCustomQRReport::EndPage()
{
  // Nothing is printed when no page has been opened yet, as on the call from the first NewPage.
  if (FPagecount > 0) {
    const TQRPage& P = *FPage;
    // The footer stands at a fixed place, whatever the bands above have used: 2970 - 100 - 150
    // gives 2720.
    FCurrentY = RoundInt(P.Length() - P.BottomMargin() - FPageFooterSize);
    FCurrentX = RoundInt(P.LeftMargin());
    // Only the last page can lose its footer, when LastPageFooter is not among the options.
    if (!(FLastPage && !FOptions.Contains(TQRReportOption::LastPageFooter)))
      PrintBand(FBands->PageFooterBand());
    // The controls placed on the report itself are printed after the bands, and so lie over them.
    PrintReportControls();
    if (!ComponentState().Contains(csDesigning) && !RaiseEvent(EventHolds(), OnEndPage, this)) {
      Cancel();
      return;
    }
  }
  // The call before page 1 files the still empty pending page first, which is what makes entry n
  // belong to page n. The list takes over ownership through release.
  if (UsePreviewLinks && FPendingLinkPage)
    FPageLinkInfoList->addPageRec(FPendingLinkPage.release());
  if (FExporting && FExportFilter)
    FExportFilter->EndPage();
}

void TCustomQRReport::PrintReportControls()
{
  // The offsets are 0 because these controls are placed relative to the page and not to a band.
  for (Integer I = 0; I < ControlCount(); ++I)
    if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I)); P && P != FBackgroundcontrol)
      P->Print(0, 0);
  // The frame of the report runs along the margins. It is drawn on a final pass or an export, and
  // only if there is a canvas and at least one edge is on.
  if (!FQRPrinter || !FQRPrinter->Canvas() || !FFrame->AnyFrame() || !(FFinalPass || FExporting))
    return;
  const TQRPrinter& Job = *FQRPrinter;
  const TRect R(Job.XPos(FPage->LeftMargin()), Job.YPos(FPage->TopMargin()),
                Job.XPos(FPage->Width() - FPage->RightMargin()), Job.YPos(FPage->Length() - FPage->BottomMargin()));
  FFrame->PaintIt(FQRPrinter->Canvas(), R, Job.XFactor(), Job.YFactor());
}

// ---------------------------------------------------------------------------
// Operations

bool TCustomQRReport::NewPrinterObject()
{
  // The job must not be replaced under a run that is still writing to it.
  if (!FAvailable || RunningInBackground())
    return false;
  // The client is carried over, so the new job is tied to the same window as the one it replaces.
  TWinControl* Client = FQRPrinter ? FQRPrinter->Client() : nullptr;
  RetireJob();
  FQRPrinter = TQRJobPtr(new TQRPrinter(this));
  FQRPrinter->SetClient(Client);
  // The job raises its events through the report, which looks up the handler at that moment; one
  // assigned after this call still counts.
  FQRPrinter->AfterPreview = [this](TObject*) { RaiseEvent(EventHolds(), AfterPreview, this); };
  FQRPrinter->AfterPrint = [this](TObject*) { RaiseEvent(EventHolds(), AfterPrint, this); };
  return true;
}

void TCustomQRReport::SetupPreviewJob()
{
  // Each run decides for itself: a file loaded in an earlier preview does
  // not make this one print stored screen pages.
  PrintStoredPages = FPrinterSettings->PrintMetafile;
  FQRPrinter->SetDestination(qrdMetafile);
  // Lets an export be started from the job while it is shown; ExportToFilter then runs the report
  // once more for the filter.
  FQRPrinter->OnExportToFilter = [this](TQRExportFilter* F) { ExportToFilter(F); };
  FQRPrinter->SetTitle(FReportTitle);
  if (OnPreview)
    FQRPrinter->OnPreview = OnPreview;
}

void TCustomQRReport::Prepare()
{
  // A handler freeing the report (or its form) meanwhile: it goes once the run has ended.
  const THoldingCall Holding(this);
  // The job made here is new, so normally only a busy report ends the call at this line.
  if (!NewPrinterObject() || FQRPrinter->ShowingPreview())
    return;
  SetupPreviewJob();
  CreateReport(false);
  // Marked as loaded only after the run has returned; if CreateReport throws, the mark is not set.
  FQRPrinter->SetReportLoaded(true);
}

// The common start of the preview operations; false when nothing more is to
// be done here.
bool TCustomQRReport::BeginPreview(bool Modal)
{
  if (!RaiseEvent(EventHolds(), BeforePreview, this))
    return false;
  if (!Modal)
    QRProcessMessages();
  // The threaded way does the whole preview itself, so false tells the caller to stop, not that
  // something failed.
  if (FCreateInBGThread) {
    PreviewInThread(Modal);
    return false;
  }
  if (!NewPrinterObject() || FQRPrinter->Status() != mpReady)
    return false;
  SetupPreviewJob();
  // The job gets its paper before the window opens, because Preview shows the window ahead of the
  // run.
  CopyPrinterSettings();
  return true;
}

// Generates into the previewed job. An error closes the preview and goes on
// to the caller; a run that BeforePrint declined closes it too. A cancelled
// run keeps its pages while a preview shows them; otherwise its job goes.
// False when nothing is left to show.
bool TCustomQRReport::GenerateForPreview()
{
  try {
    CreateReport(false);
  } catch (...) {
    DropPreviewJob();
    throw;
  }
  // Still mpReady means that BeginDoc was never reached: BeforePrint declined or the run did not
  // start. There are no pages to show.
  if (FQRPrinter->Status() == mpReady) {
    DropPreviewJob();
    return false;
  }
  FQRPrinter->SetReportLoaded(true);
  // Asked after the pages are made and before a modal window opens; when the event fails, the
  // preview is dropped.
  if (!RaiseEvent(EventHolds(), OnPreviewShowing, this)) {
    DropPreviewJob();
    return false;
  }
  if (FCancelled && !FQRPrinter->ShowingPreview()) {
    FQRPrinter.reset();
    return false;
  }
  return true;
}

// Closes the preview opened for the job, then frees the job.
void TCustomQRReport::DropPreviewJob()
{
  // The job is taken out of the report first, so whatever reacts to the closing window finds no
  // job there. It is freed at the end of this block, after the window has let go of it.
  TQRJobPtr Job = std::move(FQRPrinter);
  if (auto* Form = dynamic_cast<TCustomForm*>(Job->PreviewControl()))
    Form->Close();
  Job->SetShowingPreview(false);
}

void TCustomQRReport::Preview()
{
  const THoldingCall Holding(this);
  if (FQRPrinter && FQRPrinter->ShowingPreview())
    return;
  if (!BeginPreview(false))
    return;
  // The window opens before the run, so the pages can be looked at while the report is still being
  // made.
  FQRPrinter->Preview();
  if (!GenerateForPreview())
    return;
  // Keeps the caller here until the window is closed. FQRPrinter is tested on every turn, because
  // closing the preview can drop the job while a message is handled.
  while (FQRPrinter && FQRPrinter->ShowingPreview() && Application && !Application->Terminated())
    Application->HandleMessage();
}

void TCustomQRReport::PreviewModal()
{
  const THoldingCall Holding(this);
  // Unlike Preview, this makes all pages first and shows the window afterwards, since the modal
  // call does not return until it is closed.
  if (BeginPreview(true) && GenerateForPreview())
    FQRPrinter->PreviewModal();
}

void TCustomQRReport::PreviewModeless() { PreviewInThread(false); }

void TCustomQRReport::PreviewInThread(bool Modal)
{
  if (!NewPrinterObject() || FQRPrinter->Status() != mpReady || FQRPrinter->ShowingPreview())
    return;
  SetupPreviewJob();
  // The thread is started before the window is shown: PreviewModal blocks, and nothing after it
  // would run in time.
  StartBackground();
  if (Modal)
    FQRPrinter->PreviewModal();
  else
    FQRPrinter->Preview();
}

void TCustomQRReport::Print()
{
  const THoldingCall Holding(this);
  // A report that belongs to a composite is printed as part of it, so the composite takes over the
  // whole job.
  if (auto* Composite = dynamic_cast<TQRCompositeReport*>(ParentComposite)) {
    Composite->Print();
    return;
  }
  // A finished job with stored pages is printed from those pages, without running the report
  // again.
  if (FPrinterSettings->PrintMetafile && FQRPrinter && FQRPrinter->Status() == mpFinished) {
    FQRPrinter->Print();
    return;
  }
  // Printing uses a job of its own. The one at hand, which a preview may be showing, is set aside
  // and comes back on every way out.
  TQRJobPtr Kept = std::move(FQRPrinter);
  FQRPrinter = TQRJobPtr(new TQRPrinter(this));
  auto Restore = [&] {
    FQRPrinter = std::move(Kept);
    // A page range holds for one printing only; 0 and 0 stand for all pages again.
    FPrinterSettings->FirstPage = 0;
    FPrinterSettings->LastPage = 0;
  };
  // When a run is going on or there is no usable printer, nothing is printed, but the old job
  // still has to be put back.
  if (!FAvailable || RunningInBackground() || !FQRPrinter->PrinterOK()) {
    Restore();
    return;
  }
  FQRPrinter->AfterPrint = [this](TObject*) { RaiseEvent(EventHolds(), AfterPrint, this); };
  FQRPrinter->SetDestination(qrdPrinter);
  try {
    const TQRProgressScope Progress(FQRPrinter.get(), FShowProgress, qrprogresstext::Text(qrprogresstext::PrintingProgress));
    CreateReport(false);
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
}

void TCustomQRReport::PrintBackground()
{
  if (!NewPrinterObject())
    return;
  if (!FQRPrinter->PrinterOK())
    return;
  // Destination and settings are given to the job here, on the calling thread, before the
  // background run starts to use it.
  FQRPrinter->SetDestination(qrdPrinter);
  CopyPrinterSettings();
  StartBackground();
}

void TCustomQRReport::ExportToFilter(TQRExportFilter* AFilter)
{
  const THoldingCall Holding(this);
  SetZoom(100);
  bool Handled = false;
  // Handled lets the event handler do the export itself. A report that is busy cannot be exported,
  // because the export is another full run.
  if (!RaiseEvent(EventHolds(), OnExport, this, Handled) || Handled || !FAvailable || RunningInBackground())
    return;
  SetExportFilter(AFilter);
  AFilter->SetOwner(this);
  // The filter is told of the original job before that job is set aside below.
  AFilter->SetOriginalQRPrinter(FQRPrinter.get());
  // With the final pass off, NewPage opens a page in the temporary job for page 1 only, and
  // CreateReport aborts that job at the end.
  FFinalPass = false;
  TQRJobPtr Kept = std::move(FQRPrinter);
  FQRPrinter = TQRJobPtr(new TQRPrinter(this));
  // Also runs when the export throws: the previous job returns, the filter is detached and the
  // next run draws again.
  ScopeExit Restore([&] {
    FQRPrinter = std::move(Kept);
    SetExportFilter(nullptr);
    FFinalPass = true;
  });
  const TQRProgressScope Progress(FQRPrinter.get(), FShowProgress, qrprogresstext::Text(qrprogresstext::ExportProgress));
  CreateReport(false);
}

// A hook that other code may fill. The static inside the function is there from the first call on,
// whatever the order in which globals are built.
std::function<void(TQRExportFilter*, TCustomQRReport*)>& TCustomQRReport::WebFormSetup()
{
  static std::function<void(TQRExportFilter*, TCustomQRReport*)> Setup;
  return Setup;
}

// The hook may adjust the filter for this report first. Without one, this is an ordinary export.
void TCustomQRReport::ExportWebForm(TQRExportFilter* AFilter)
{
  if (AFilter && WebFormSetup())
    WebFormSetup()(AFilter, this);
  ExportToFilter(AFilter);
}

void TCustomQRReport::ExportComposite(TQRExportFilter* AFilter, TQRPrinter* pQRPrinter)
{
  SetExportFilter(AFilter);
  AFilter->SetOwner(this);
  FFinalPass = false;
  AFilter->SetOriginalQRPrinter(FQRPrinter.get());
  TQRJobPtr Kept = std::move(FQRPrinter);
  // The job belongs to the composite: it is held with a deleter made with false and replaced by
  // the kept one on the way out.
  FQRPrinter = TQRJobPtr(pQRPrinter, TQRJobDeleter{false});
  // The filter stays attached: the composite's next report goes on with it.
  ScopeExit Restore([&] {
    FFinalPass = true;
    FQRPrinter = std::move(Kept);
    FExporting = false;
  });
  const TQRProgressScope Progress(FQRPrinter.get(), FShowProgress, qrprogresstext::Text(qrprogresstext::ExportProgress));
  // The run continues the job it was given: it calls neither BeginDoc nor, unless cancelled, any
  // end of the job.
  CreateReport(true);
}

// The outcome is left in the Tag: 0 when the dialog function returned true, 1 when it returned
// false.
void TCustomQRReport::PrinterSetup() { SetTag(QRReportPrinterSetup(this) ? 0 : 1); }

void TCustomQRReport::PreviewXML(bool Modal)
{
  const THoldingCall Holding(this);
  if (!RaiseEvent(EventHolds(), BeforePreview, this))
    return;
  // The viewer is optional and has to be installed through QRXPreviewInterfaceClass first; without
  // it the caller gets an error and not an empty window.
  if (!QRXPreviewInterfaceClass())
    throw EQRError(QStringLiteral("No XML document viewer is installed; the report cannot be shown as a document"));
  TQRXPreviewSettings S;
  S.ShowThumbs = FPrevShowThumbs;
  S.ShowSearch = FPrevShowSearch;
  S.Width = PreviewWidth();
  S.Height = PreviewHeight();
  S.Top = FPreviewTop;
  S.Left = FPreviewLeft;
  S.Zoom = Zoom();
  S.ZoomState = FPrevInitialZoom;
  S.WindowState = FPreviewInitialState;
  QRXPreviewInterfaceClass()()->Show(this, S, Modal);
}

void TCustomQRReport::FirePrevXEvent(TObject* Sender, TPrevEventType eventNum, const String& cName,
                                     const String& CText, Integer rec)
{
  RaiseEvent(EventHolds(Sender), OnPrevXEvent, Sender, eventNum, cName, CText, rec);
}

void TCustomQRReport::SetHideBands(bool Value)
{
  if (Value == FHideBands)
    return;
  FHideBands = Value;
  SetBandValues();
}

void TCustomQRReport::SetRotateBands(Integer Value)
{
  if (Value == FRotateBands)
    return;
  FRotateBands = Value;
  RebuildBandList();
  SetBandValues();
}

TEventHolds TCustomQRReport::EventHolds(const TObject* Sender)
{
  const auto* Report = dynamic_cast<const TQRReport*>(this);
  // Names the objects a handler might free while its event is being raised: the sender, the
  // report, the form and, for a TQRReport, its dataset.
  return TEventHolds(Sender ? Sender : this, this, EventHoldsOf(this).Form, Report ? Report->DataSet() : nullptr);
}

TEventHolds ReportPartHolds(TControl* Part, TCustomQRReport* Report)
{
  // A control that has no report yet can still raise events; it then goes by itself and its own
  // surroundings.
  return Report ? Report->EventHolds(Part) : EventHoldsOf(Part);
}

void StopRunAfterHandler(TCustomQRReport* Report)
{
  if (Report)
    Report->Cancel();
}

void TCustomQRReport::Cancel()
{
  // Outside a run there is nothing to cancel, and a flag set now would be of no use. During a run
  // this only sets marks; the run ends when its code next looks at them.
  if (FAvailable)
    return;
  FCancelled = true;
  if (FQRPrinter)
    FQRPrinter->Cancel();
}

// ---------------------------------------------------------------------------
// Background runs

void TCustomQRReport::StartBackground()
{
  // The earlier thread is waited for and removed first, since there is only one place for a thread
  // and both runs would use the same job and flags.
  if (BGThread) {
    BGThread->Join();
    BGThread.reset();
  }
  // Everything that needs the GUI thread is done here, before the thread.
  FPendingDataSets = FormDataSets();
  FCancelled = false;
  FAvailable = false;
  // The flags have to be set before the next line, because the thread starts running inside the
  // constructor. This one lets CreateReport pass although FAvailable is off.
  FBackgroundRun = true;
  BGThread = std::make_unique<TQRCreateReportThread>(this);
}

void TCustomQRReport::StopBackground()
{
  // The thread itself may come here, for example when a handler frees a control during the run.
  // Waiting for itself would never end, so it just goes on.
  if (!BGThread || BGThread->OnItsThread())
    return;
  // Cancelling first keeps the wait short. The thread object stays, so an error it holds can still
  // be taken.
  Cancel();
  BGThread->Join();
}

bool TCustomQRReport::RunningInBackground() const { return BGThread && !BGThread->Finished(); }

void TCustomQRReport::WaitForBackground()
{
  if (!BGThread)
    return;
  // The error is taken out before the thread object is dropped, and is then raised on the caller's
  // thread with only its message preserved.
  BGThread->Join();
  const String Error = BGThread->TakeError();
  BGThread.reset();
  if (!Error.isEmpty())
    throw EQRError(Error);
}

// The GUI thread's part at the end of a background run: a cancelled run's job
// goes, unless a preview shows what it had. The error that ended the run is
// shown here, unless WaitForBackground has already raised it.
void TCustomQRReport::BackgroundFinished(bool WasCancelled)
{
  // The controls left unpainted during the run.
  std::function<void(TWinControl*)> Repaint = [&Repaint](TWinControl* C) {
    C->Invalidate();
    for (Integer I = 0; I < C->ControlCount(); ++I)
      if (auto* W = dynamic_cast<TWinControl*>(C->Controls(I)))
        Repaint(W);
  };
  // TQRPrintable::PaintWindow draws nothing during a background run, so everything is painted
  // again once the run has ended.
  if (HandleAllocated())
    Repaint(this);
  if (WasCancelled && FQRPrinter && !FQRPrinter->ShowingPreview() && !RunningInBackground())
    FQRPrinter.reset();
  // Taking the error also empties it, so it is shown here or raised by WaitForBackground, but not
  // both.
  const String Error = BGThread ? BGThread->TakeError() : String();
  if (Error.isEmpty() || !Application)
    return;
  // Thrown and caught on the spot, so that HandleException is called while an exception is being
  // handled.
  try {
    throw EQRError(Error);
  } catch (const EQRError&) {
    Application->HandleException(this);
  }
}

void TCustomQRReport::Dispatch(TMessage& Message)
{
  switch (Message.Msg) {
  case CM_QRPAGEAVAILABLE:
    Invalidate();
    return;
  case CM_QRPRINT:
    Print();
    return;
  case CM_QRPREVIEWCLOSE:
    // With no run going on, the closed preview lets its job go at once. During a run the job is
    // still in use, so the run is only cancelled and the job goes when it ends.
    if (FAvailable && !RunningInBackground()) {
      if (FQRPrinter) {
        FQRPrinter->SetShowingPreview(false);
        FQRPrinter.reset();
      }
    } else {
      Cancel();
    }
    return;
  default:
    inherited::Dispatch(Message);
  }
}

TQRCreateReportThread::TQRCreateReportThread(TCustomQRReport* AReport)
  : FQRReport(AReport), FQRPrinter(AReport->QRPrinter())
{
  // Started in the body, when the other members exist; the thread uses them straight away.
  FThread = std::thread([this] { Execute(); });
}

// A std::thread destroyed while it is joinable ends the program, so the object always waits for
// its thread first.
TQRCreateReportThread::~TQRCreateReportThread() { Join(); }

void TQRCreateReportThread::Join()
{
  if (FThread.joinable())
    FThread.join();
}

String TQRCreateReportThread::TakeError()
{
  std::lock_guard Hold(FErrorLock);
  // Reads and clears in one step under the lock, so an error is handed out once.
  return std::exchange(FError, String());
}

// An exception that left this function would end the whole program. The message is therefore
// stored for BackgroundFinished or WaitForBackground to pick up.
void TQRCreateReportThread::Execute()
{
  TCustomQRReport* Report = FQRReport;
  try {
    Report->CreateReport(false);
  } catch (const Exception& E) {
    std::lock_guard Hold(FErrorLock);
    FError = E.Message();
  } catch (const std::exception& E) {
    std::lock_guard Hold(FErrorLock);
    FError = String::fromUtf8(E.what());
  }
  Report->SetPreparingDesignTime(false);
  Report->FAvailable = true;
  // Read now and carried along in the queued call, because a new run may have cleared the flag by
  // the time the GUI thread gets there.
  const bool WasCancelled = Report->Cancelled();
  // The job is released on the GUI thread; nothing is queued there once the
  // report is gone.
  Report->FGuiContext->Queue([Report, WasCancelled] { Report->BackgroundFinished(WasCancelled); });
  // Set at the very end: until then RunningInBackground answers true, and new jobs, exports and
  // the painting of controls hold back.
  FFinished = true;
}

// ---------------------------------------------------------------------------
// TQRReport

TQRReport::TQRReport(TComponent* AOwner) : TCustomQRReport(AOwner)
{
  // Replaces the controller made by the base constructor, which could not reach the MakeController
  // of this class. It has to be a TQRController for DataSet and OnNeedData to work.
  FController = MakeController();
}

std::unique_ptr<TQRCustomController> TQRReport::MakeController()
{
  auto C = std::make_unique<TQRController>(this);
  C->SetParentReport(this);
  C->SetSelfCheck(this);
  return C;
}

TDataSet* TQRReport::DataSet() const
{
  // A controller of another type has no dataset to offer, so the report then counts as one without
  // a dataset.
  auto* C = dynamic_cast<TQRController*>(FController.get());
  return C ? C->DataSet() : nullptr;
}

void TQRReport::SetDataSet(TDataSet* Value)
{
  if (auto* C = dynamic_cast<TQRController*>(FController.get()))
    C->SetDataSet(Value);
}

void TQRReport::SetControllerBands()
{
  auto* C = dynamic_cast<TQRController*>(FController.get());
  if (!C)
    return;
  // The title is the controller's header and the summary its footer, so it prints them around the
  // detail records. A missing band is passed on as it is, which takes an earlier one out.
  C->SetDetail(Bands()->DetailBand());
  C->SetHeader(Bands()->TitleBand());
  C->SetFooter(Bands()->SummaryBand());
}

void TQRReport::RunController()
{
  // Bands and the OnNeedData handler are taken just before the run, so changes made in BeforePrint
  // still count.
  SetControllerBands();
  if (auto* C = dynamic_cast<TQRController*>(FController.get()))
    C->OnNeedData = OnNeedData;
  FController->Execute();
}

Integer TQRReport::RecordCount()
{
  TDataSet* DS = DataSet();
  // Without an open dataset the count is 1, not 0.
  if (!DS || !DS->Active())
    return 1;
  // A count set from outside takes precedence and leaves the dataset untouched.
  if (replaceRecordcount > 0)
    return replaceRecordcount;
  try {
    // Going to the last record makes a dataset that fetches in portions load the rest, so that the
    // count is complete; First then returns to the start. With usePassiveRecordCount the position
    // does not move, and the count is whatever the dataset knows at that moment.
    if (!usePassiveRecordCount)
      DS->Last();
    const Integer Count = DS->RecordCount();
    if (!usePassiveRecordCount)
      DS->First();
    return Count;
  } catch (const Exception&) {
    return 1;
  }
}

// ---------------------------------------------------------------------------
// TQRPrintable

TQRPrintable::TQRPrintable(TComponent* AOwner)
  : TCustomControl(AOwner), FFrame(std::make_unique<TQRFrame>()), FSize(std::make_unique<TQRPrintableSize>(this))
{
  FFrame->SetParent(this);
  TControlStyle Style = ControlStyle();
  // Opaque is the starting state. Transparent has no field of its own and is read from this style
  // flag.
  Style.Include(csOpaque);
  SetControlStyle(Style);
  SetColor(clWhite);
  // Every new control gets a size of 10 by 10 pixels, which SetBounds turns into native lengths in
  // FSize.
  SetBounds(Left(), Top(), 10, 10);
}

TQRPrintable::~TQRPrintable()
{
  // A background run may be using this control, so it has to end before the control goes.
  if (FParentReport)
    FParentReport->StopBackground();
}

bool TQRPrintable::Loading() const
{
  return ComponentState().Contains(csLoading) || (FParentReport && FParentReport->PreparingDesignTime());
}

// Bounds arrive in three ways. From FSize they are applied as they are; while loading they are
// only remembered; from anywhere else they are turned into native lengths, and FSize then calls
// back here to apply them. The native lengths thus stay the master and the pixels follow.
void TQRPrintable::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  if (FSize->ParentUpdating()) {
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FParentReport)
      FParentReport->SetModified(true);
  } else if (Loading() || FApplyingLoaded) {
    // Zeros are skipped, so that a later call with an unset value does not wipe out one already
    // read. Loaded uses what is kept here.
    if (ALeft != 0)
      LoadedLeft = ALeft;
    if (ATop != 0)
      LoadedTop = ATop;
    if (AWidth != 0)
      LoadedWidth = AWidth;
    if (AHeight != 0)
      LoadedHeight = AHeight;
  } else {
    // The four values are pixels whatever unit is set. Each setter below resizes the control
    // through FSize, so the bounds settle step by step.
    FSize->SetPixels();
    FSize->SetHeight(AHeight);
    FSize->SetWidth(AWidth);
    FSize->SetTop(ATop);
    FSize->SetLeft(ALeft);
    FSize->RestoreUnits();
  }
  // SetLeft inside ApplyAlignToBand comes back to this method, and AlignUpdating stops it from
  // aligning again.
  if (FAlignToBand && !AlignUpdating)
    ApplyAlignToBand();
}

void TQRPrintable::SetParent(TWinControl* AParent)
{
  inherited::SetParent(AParent);
  // Takes over report and zoom and then sets the position once more, so that it is worked out
  // again with the new parent's values.
  auto TakeReport = [this](TCustomQRReport* Report) {
    FParentReport = Report;
    FSize->SetParentReport(Report);
    SetZoom(Report->Zoom());
    SetTop(Top());
    SetLeft(Left());
  };
  // The unit is taken over before the position is set again. A band without a report passes on
  // only its unit; the report follows when the control is given one.
  if (auto* Report = dynamic_cast<TCustomQRReport*>(AParent)) {
    FSize->SetUnits(Report->Units());
    TakeReport(Report);
  } else if (auto* Band = dynamic_cast<TQRCustomBand*>(AParent)) {
    FSize->SetUnits(Band->Size()->Units());
    if (Band->ParentReport())
      TakeReport(Band->ParentReport());
    SetTop(Top());
    SetLeft(Left());
  }
}

void TQRPrintable::Loaded()
{
  {
    // The control's own bounds were never applied while reading: they must
    // not overwrite the stored lengths, which place it below.
    FApplyingLoaded = true;
    // Cleared as soon as the inherited call is done, because the SetLeft and similar calls below
    // are meant to take effect.
    ScopeExit Done([this] { FApplyingLoaded = false; });
    inherited::Loaded();
  }
  // The stored lengths are applied first. The remembered pixel bounds only fill in what is still 0
  // afterwards, as in a layout that names bounds but has no lengths.
  FSize->Loaded();
  if (Left() == 0 && LoadedLeft != 0)
    SetLeft(LoadedLeft);
  if (Top() == 0 && LoadedTop != 0)
    SetTop(LoadedTop);
  if (Width() == 0 && LoadedWidth != 0)
    SetWidth(LoadedWidth);
  if (Height() == 0 && LoadedHeight != 0)
    SetHeight(LoadedHeight);
}

// Only a control that is disabled and visible is left out; a disabled one that is also invisible
// still prints.
bool TQRPrintable::ShouldPrint() const { return Enabled() || !Visible(); }

TQRPrintableEditorClass TQRPrintable::GetEditorClass() const { return TQRPrintableEditor::StaticClass(); }

void TQRPrintable::ApplyAlignToBand()
{
  if (!FAlignToBand)
    return;
  // Keeps SetBounds, which the SetLeft calls below lead to, from coming back here.
  AlignUpdating = true;
  ScopeExit Done([this] { AlignUpdating = false; });
  auto* Band = dynamic_cast<TQRCustomBand*>(Parent());
  switch (FAlignment) {
  case taLeftJustify:
    SetLeft(0);
    break;
  case taRightJustify:
    // Right and centre need the band's width: a control 100 wide in a band 700 wide goes to 600 or
    // to 300. A control that is not on a band keeps its place.
    if (Band)
      SetLeft(Band->Width() - Width());
    break;
  case taCenter:
    if (Band)
      SetLeft((Band->Width() - Width()) / 2);
    break;
  }
}

void TQRPrintable::Prepare()
{
  FIsPrinting = true;
  // The job is fetched once for each run, because the report has a different one for printing,
  // preview and export.
  FQRPrinter = FParentReport ? FParentReport->QRPrinter() : nullptr;
}

void TQRPrintable::Unprepare() { FIsPrinting = false; }

// The base class prints nothing but the frame. On an export run FinalPass is off, so no frame is
// drawn from here. Offsets and sizes have to be native, which is the unit CreateReport sets for
// the run.
void TQRPrintable::Print(Integer OfsX, Integer OfsY)
{
  if (!FParentReport || !FParentReport->FinalPass() || !FFrame->AnyFrame() || !FQRPrinter)
    return;
  // The right and bottom edges are converted from the native sum and not from a rounded width, so
  // two controls that touch in the layout meet at the same device position.
  const TRect R(FQRPrinter->XPos(OfsX + FSize->Left()), FQRPrinter->YPos(OfsY + FSize->Top()),
                FQRPrinter->XPos(OfsX + FSize->Left() + FSize->Width()),
                FQRPrinter->YPos(OfsY + FSize->Top() + FSize->Height()));
  FFrame->PaintIt(FQRPrinter->Canvas(), R, FQRPrinter->XFactor(), FQRPrinter->YFactor());
}

void TQRPrintable::ReceiveNotify(TObject* /*Sender*/, Integer Operation)
{
  // When the band changes its width, a right-aligned or centred control has to move with it.
  if (Operation == qrBandBoundsChanged)
    ApplyAlignToBand();
}

void TQRPrintable::SetAlignment(TAlignment Value)
{
  FAlignment = Value;
  if (FAlignToBand)
    ApplyAlignToBand();
  Invalidate();
}

void TQRPrintable::SetAlignToBand(bool Value)
{
  FAlignToBand = Value;
  ApplyAlignToBand();
}

// A frame is copied, never shared: the control keeps owning its own.
void TQRPrintable::SetFrame(TQRFrame* Value)
{
  if (Value && Value != FFrame.get())
    FFrame->Assign(Value);
  Invalidate();
}

bool TQRPrintable::Transparent() const { return !ControlStyle().Contains(csOpaque); }

void TQRPrintable::SetTransparent(bool Value)
{
  TControlStyle Style = ControlStyle();
  if (Value)
    Style.Exclude(csOpaque);
  else
    Style.Include(csOpaque);
  SetControlStyle(Style);
  Invalidate();
}

void TQRPrintable::SetZoom(Integer Value)
{
  if (Value <= 0)
    return;
  // The native size does not change; the pixel bounds are worked out again from it at the new
  // zoom.
  FSize->SetZoom(Value);
  FSize->SetParentSizes();
}

void TQRPrintable::PaintWindow(HDC DC)
{
  // The run uses the controls on its own thread, so the GUI thread leaves them unpainted;
  // BackgroundFinished has them painted afterwards.
  if (FParentReport && FParentReport->RunningInBackground())
    return;
  inherited::PaintWindow(DC);
}

void TQRPrintable::Paint()
{
  // Between Prepare and Unprepare the control is at work for the page and shows nothing on the
  // screen.
  if (FIsPrinting)
    return;
  TCanvas* C = Canvas();
  const Integer W = Width();
  const Integer H = Height();
  if (!Transparent()) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->FillRect(TRect(0, 0, W, H));
  }
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetWidth(1);
  C->Pen()->SetStyle(psSolid);
  // The four short angles mark the corners of the control, so that an empty one can be seen and
  // taken hold of on the form.
  C->Polyline({TPoint(0, 3), TPoint(0, 0), TPoint(3, 0)});
  C->Polyline({TPoint(0, H - 4), TPoint(0, H - 1), TPoint(3, H - 1)});
  C->Polyline({TPoint(W - 4, 0), TPoint(W - 1, 0), TPoint(W - 1, 3)});
  C->Polyline({TPoint(W - 4, H - 1), TPoint(W - 1, H - 1), TPoint(W - 1, H - 4)});
  // Pixels per native unit at the present zoom, the form in which PaintIt expects its factors:
  // with 96 logical pixels per inch and a zoom of 100 about 0.378.
  const Extended Factor = Extended(Zoom()) * (Extended(QRLogicalPixelsPerInch) / 254) / 100;
  TRect R = ClientRect();
  R.Right -= 1;
  R.Bottom -= 1;
  FFrame->PaintIt(C, R, Factor, Factor);
}

// ---------------------------------------------------------------------------
// Registration

namespace {

// A published property over a plain field of the printer settings.
template <auto Field>
auto SettingsGet()
{
  // The field is a template argument, so one function serves all settings. It works on the base
  // class, which is why derived settings can use it too.
  return [](const TQRPrinterSettings* S) { return S->*Field; };
}
template <auto Field>
auto SettingsSet()
{
  using V = std::decay_t<decltype(std::declval<TQRPrinterSettings>().*Field)>;
  return [](TQRPrinterSettings* S, V Value) { S->*Field = Value; };
}

// What a stored layout sets beyond the page and the bands' sizes: the
// links between bands, the datasets, the settings of the report and its
// preview, and the events.
void RegisterStoredLayoutProperties()
{
  // These names are what a stored layout contains, so renaming or moving one changes how existing
  // layouts are read.
  RegisterEnum<TQRBin>("TQRBin",
      {"First", "Upper", "Lower", "Middle", "Manual", "Envelope", "EnvManual", "Auto", "Tractor", "SmallFormat",
       "LargeFormat", "LargeCapacity", "Cassette", "Last"});
  RegisterEnum<TQRReportOption>("TQRReportOption", {"FirstPageHeader", "LastPageFooter", "Compression"});
  RegisterEnum<TQRZoomState>("TQRZoomState", {"qrZoomToFit", "qrZoomToWidth", "qrZoomOther", "qrZoom100"});
  RegisterEnum<TPrevSaveType>("TPrevSaveType",
      {"stQRP", "stPDF", "stXL", "stHTML", "stRTF", "stCSV", "stASCII", "stXML", "stXLSX"});
  RegisterClassInfo<TQREvEnvironment, TStringList>("TQREvEnvironment");
  // Entered without properties; the fields are published on TQRReportPrinterSettings below and
  // passed on to the composite's settings.
  RegisterClassInfo<TQRPrinterSettings, TPersistent>("TQRPrinterSettings");
  using S = TQRPrinterSettings;
  RegisterClassInfo<TQRReportPrinterSettings, TQRPrinterSettings>("TQRReportPrinterSettings")
      .Property("Copies", SettingsGet<&S::Copies>(), SettingsSet<&S::Copies>())
      .Property("OutputBin", SettingsGet<&S::OutputBin>(), SettingsSet<&S::OutputBin>())
      .Property("Duplex", SettingsGet<&S::Duplex>(), SettingsSet<&S::Duplex>())
      .Property("FirstPage", SettingsGet<&S::FirstPage>(), SettingsSet<&S::FirstPage>())
      .Property("LastPage", SettingsGet<&S::LastPage>(), SettingsSet<&S::LastPage>())
      .Property("UseStandardprinter", SettingsGet<&S::UseStandardPrinter>(), SettingsSet<&S::UseStandardPrinter>())
      .Property("UseCustomBinCode", SettingsGet<&S::UseCustomBinCode>(), SettingsSet<&S::UseCustomBinCode>())
      .Property("CustomBinCode", SettingsGet<&S::CustomBinCode>(), SettingsSet<&S::CustomBinCode>())
      .Property("ExtendedDuplex", SettingsGet<&S::ExtendedDuplex>(), SettingsSet<&S::ExtendedDuplex>())
      .Property("UseCustomPaperCode", SettingsGet<&S::UseCustomPaperCode>(), SettingsSet<&S::UseCustomPaperCode>())
      .Property("CustomPaperCode", SettingsGet<&S::CustomPaperCode>(), SettingsSet<&S::CustomPaperCode>())
      .Property("PrintMetaFile", SettingsGet<&S::PrintMetafile>(), SettingsSet<&S::PrintMetafile>())
      .Property("MemoryLimit", SettingsGet<&S::MemoryLimit>(), SettingsSet<&S::MemoryLimit>())
      .Property("PrintQuality", SettingsGet<&S::PrintQuality>(), SettingsSet<&S::PrintQuality>())
      .Property("Collate", SettingsGet<&S::Collate>(), SettingsSet<&S::Collate>())
      .Property("ColorOption", SettingsGet<&S::ColorOption>(), SettingsSet<&S::ColorOption>())
      .Property("PrinterIndex", SettingsGet<&S::PrinterIndex>(), SettingsSet<&S::PrinterIndex>(), -1);
  RegisterClassInfo<TQRCompositePrinterSettings, TQRReportPrinterSettings>("TQRCompositePrinterSettings")
      .Property("Orientation", SettingsGet<&S::Orientation>(), SettingsSet<&S::Orientation>())
      .Property("PaperSize", SettingsGet<&S::PaperSize>(), SettingsSet<&S::PaperSize>());

  // These classes are entered a second time. The properties here come on top of those
  // RegisterQRReportClasses has given them, and the bands must be known by then, since the links
  // refer to them.
  RegisterClassInfo<TQRCustomBand, TQRBasePanel>("TQRCustomBand")
      .Property("LinkBand", &TQRCustomBand::LinkBand, &TQRCustomBand::SetLinkBand)
      .Event("BeforePrint", &TQRCustomBand::BeforePrint)
      .Event("AfterPrint", &TQRCustomBand::AfterPrint);
  RegisterClassInfo<TQRChildBand, TQRCustomBand>("TQRChildBand")
      .Property("ParentBand", &TQRChildBand::ParentBand, &TQRChildBand::SetParentBand);
  RegisterClassInfo<TQRGroup, TQRCustomBand>("TQRGroup")
      .Property("FooterBand", &TQRGroup::FooterBand, &TQRGroup::SetFooterBand)
      .Property("Master", &TQRGroup::Master, &TQRGroup::SetMaster);
  // OnNeedData belongs to the band's controller and not to the band, so EventAt is told where to
  // find it.
  RegisterClassInfo<TQRSubDetail, TQRControllerBand>("TQRSubDetail")
      .Property("DataSet", &TQRSubDetail::DataSet, &TQRSubDetail::SetDataSet)
      .Property("FooterBand", &TQRSubDetail::FooterBand, &TQRSubDetail::SetFooterBand)
      .Property("HeaderBand", &TQRSubDetail::HeaderBand, &TQRSubDetail::SetHeaderBand)
      .Property("Master", &TQRSubDetail::Master, &TQRSubDetail::SetMaster)
      .EventAt<TQROnNeedDataEvent>("OnNeedData", [](TQRSubDetail* S) { return &S->SubController()->OnNeedData; });

  // The last argument of many entries is the default, and a value equal to it may be left out of a
  // layout. It has to agree with what a new report starts with, or the omitted value would come
  // back as a different one.
  RegisterClassInfo<TCustomQRReport, TQRBasePanel>("TCustomQRReport")
      .Property("BackgroundColor", &TCustomQRReport::BackgroundColor, &TCustomQRReport::SetBackgroundColor,
                TColor(0xFFFFFF))
      .Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("Description", &TCustomQRReport::Description)
      .Property("Functions", &TCustomQRReport::Functions)
      .Property("Options", &TCustomQRReport::Options, &TCustomQRReport::SetOptions,
                TQRReportOptions{TQRReportOption::FirstPageHeader, TQRReportOption::LastPageFooter})
      .Property("PrinterSettings", &TCustomQRReport::PrinterSettings)
      .Property("PrevFormStyle", &TCustomQRReport::PrevFormStyle, &TCustomQRReport::SetPrevFormStyle, fsNormal)
      .Property("PreviewInitialState", &TCustomQRReport::PreviewInitialState,
                &TCustomQRReport::SetPreviewInitialState, wsNormal)
      .Property("PrevInitialZoom", &TCustomQRReport::PrevInitialZoom, &TCustomQRReport::SetPrevInitialZoom,
                qrZoomToFit)
      .Property("PreviewDefaultSaveType", &TCustomQRReport::PreviewDefaultSaveType,
                &TCustomQRReport::SetPreviewDefaultSaveType, stPDF)
      .Property("PreviewLeft", &TCustomQRReport::PreviewLeft, &TCustomQRReport::SetPreviewLeft, 0)
      .Property("PreviewTop", &TCustomQRReport::PreviewTop, &TCustomQRReport::SetPreviewTop, 0)
      .Property("PreviewWidth", &TCustomQRReport::PreviewWidth, &TCustomQRReport::SetPreviewWidth, 500)
      .Property("PreviewHeight", &TCustomQRReport::PreviewHeight, &TCustomQRReport::SetPreviewHeight, 500)
      .Property("PrevShowThumbs", &TCustomQRReport::PrevShowThumbs, &TCustomQRReport::SetPrevShowThumbs, true)
      .Property("PrevShowSearch", &TCustomQRReport::PrevShowSearch, &TCustomQRReport::SetPrevShowSearch, true)
      .Property("PreviewController", &TCustomQRReport::PreviewController, &TCustomQRReport::SetPreviewController)
      .Property("SnapToGrid", &TCustomQRReport::SnapToGrid, &TCustomQRReport::SetSnapToGrid, true)
      .Property("StartNewPageInComposite", &TCustomQRReport::StartNewPageInComposite,
                &TCustomQRReport::SetStartNewPageInComposite, false)
      .Property("Units", &TCustomQRReport::Units, &TCustomQRReport::SetUnits, TQRUnit::MM)
      .Property("Zoom", &TCustomQRReport::Zoom, &TCustomQRReport::SetZoom, 100)
      .Event("AfterPrint", &TCustomQRReport::AfterPrint)
      .Event("AfterPreview", &TCustomQRReport::AfterPreview)
      .Event("BeforePreview", &TCustomQRReport::BeforePreview)
      .Event("BeforePrint", &TCustomQRReport::BeforePrint)
      .Event("OnEndPage", &TCustomQRReport::OnEndPage)
      .Event("OnApplyPrinterSettings", &TCustomQRReport::OnApplyPrinterSettings)
      .Event("OnGetPrinterSettings", &TCustomQRReport::OnGetPrinterSettings)
      .Event("OnExport", &TCustomQRReport::OnExport)
      .Event("OnNeedData", &TCustomQRReport::OnNeedData)
      .Event("OnPreview", &TCustomQRReport::OnPreview)
      .Event("OnPreviewShowing", &TCustomQRReport::OnPreviewShowing)
      .Event("OnPrevXEvent", &TCustomQRReport::OnPrevXEvent)
      .Event("OnStandPrevEvent", &TCustomQRReport::OnStandPrevEvent)
      .Event("onStandPrevMouseEvent", &TCustomQRReport::OnStandPrevMouseEvent)
      .Event("OnStartPage", &TCustomQRReport::OnStartPage);
  RegisterClassInfo<TQRReport, TCustomQRReport>("TQRReport")
      .Property("DataSet", &TQRReport::DataSet, &TQRReport::SetDataSet);
  using PC = TQRPreviewController;
  // Plain fields the preview window reads: a setter per field, each written
  // always. A height of 600 left out would come back as a new controller's 640.
#define PC_FIELD(Field) &PC::Field, [](PC* C, decltype(PC::Field) Value) { C->Field = Value; }
  RegisterClassInfo<PC, TComponent>("TQRPreviewController")
      .Property("ShowMinimise", PC_FIELD(ShowMinimise))
      .Property("ShowMaximise", PC_FIELD(ShowMaximise))
      .Property("ShowSysMenu", PC_FIELD(ShowSysMenu))
      .Property("ShowSaveReportButton", PC_FIELD(ShowSaveReportButton))
      .Property("ShowLoadReportButton", PC_FIELD(ShowLoadReportButton))
      .Property("ShowPrintButton", PC_FIELD(ShowPrintButton))
      .Property("ShowPrintSetupButton", PC_FIELD(ShowPrintSetupButton))
      .Property("ShowFindButton", PC_FIELD(ShowFindButton))
      .Property("ShowCopyButton", PC_FIELD(ShowCopyButton))
      .Property("ShowGotoButton", PC_FIELD(ShowGotoButton))
      .Property("ShowCancelButton", PC_FIELD(ShowCancelButton))
      .Property("ShowZoomFitButton", PC_FIELD(ShowZoomFitButton))
      .Property("ShowZoom100Button", PC_FIELD(ShowZoom100Button))
      .Property("ShowZoomToWidthButton", PC_FIELD(ShowZoomToWidthButton))
      .Property("ShowZoomPickButton", PC_FIELD(ShowZoomPickButton))
      .Property("ShowFirstButton", PC_FIELD(ShowFirstButton))
      .Property("ShowNextButton", PC_FIELD(ShowNextButton))
      .Property("ShowPrevButton", PC_FIELD(ShowPrevButton))
      .Property("ShowLastButton", PC_FIELD(ShowLastButton))
      .Property("ShowThumbs", PC_FIELD(ShowThumbs))
      .Property("prevInitWidth", PC_FIELD(prevInitWidth))
      .Property("prevInitHeight", PC_FIELD(prevInitHeight))
      .Property("PrevInitLeft", PC_FIELD(PrevInitLeft))
      .Property("PrevInitTop", PC_FIELD(PrevInitTop))
      .Property("PagesInPreview", PC_FIELD(PagesInPreview))
      .Property("PrevDefaultSaveType", PC_FIELD(PrevDefaultSaveType))
      .Property("PrevWindowStyle", PC_FIELD(PrevWindowStyle))
      .Property("PrevInitState", PC_FIELD(PrevInitState))
      .Property("PrevInitZoom", PC_FIELD(PrevInitZoom));
#undef PC_FIELD
  // OnHyperlink is kept by the image inside the preview, so it is reached through that image.
  RegisterClassInfo<TQRPreview, TWinControl>("TQRPreview")
      .Property("PageNumber", &TQRPreview::PageNumber, &TQRPreview::SetPageNumber, 1)
      .Property("Zoom", &TQRPreview::Zoom, &TQRPreview::SetZoom, 100)
      // Accepted for the layouts that name one; the engine has no outline.
      .Property("Outline", &TQRPreview::Outline, &TQRPreview::SetOutline).Stored(false)
      .Event("OnPageAvailable", &TQRPreview::OnPageAvailable)
      .Event("OnProgressUpdate", &TQRPreview::OnProgressUpdate)
      .EventAt<TQRPreviewHyperlinkEvent>("OnHyperlink",
                                         [](TQRPreview* P) { return &P->PreviewImage()->OnHyperlink; });
  RegisterClassInfo<TQRCompositeReport, TComponent>("TQRCompositeReport")
      .Property("Options", &TQRCompositeReport::Options, &TQRCompositeReport::SetOptions,
                TQRReportOptions{TQRReportOption::FirstPageHeader, TQRReportOption::LastPageFooter})
      .Property("PrinterSettings", &TQRCompositeReport::PrinterSettings)
      .Property("ReportTitle", &TQRCompositeReport::ReportTitle, &TQRCompositeReport::SetReportTitle)
      .Property("PageCount", &TQRCompositeReport::PageCount, &TQRCompositeReport::SetPageCount, 0)
      .Event("OnAddReports", &TQRCompositeReport::OnAddReports)
      .Event("OnFinished", &TQRCompositeReport::OnFinished)
      .Event("OnStartReport", &TQRCompositeReport::OnStartReport)
      .Event("OnCompositePreview", &TQRCompositeReport::OnCompositePreview);
}

}   // namespace

void RegisterQRReportClasses()
{
  // Makes repeated calls harmless. The flag has no lock, so the first call has to be over before
  // other threads can come here.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  // The GUI classes come first, as the report classes are entered as their descendants.
  RegisterGuiClasses();
  RegisterEnum<TPrinterOrientation>("TPrinterOrientation", {"poPortrait", "poLandscape"});
  RegisterEnum<TQRUnit>("TQRUnit", {"MM", "Inches", "Pixels", "Characters", "Native"});
  RegisterEnum<TQRPrintOrder>("TQRPrintOrder", {"ColByCol", "RowByRow"});
  RegisterEnum<TQRPaperSize>("TQRPaperSize",
      {"Default", "Letter", "LetterSmall", "Tabloid", "Ledger", "Legal", "Statement", "Executive", "A3", "A4",
       "A4Small", "A5", "B4", "B5", "Folio", "Quarto", "qr10X14", "qr11X17", "Note", "Env9", "Env10", "Env11",
       "Env12", "Env14", "CSheet", "DSheet", "ESheet", "EnvDL", "EnvC5", "EnvC3", "EnvC4", "EnvC6", "EnvC65",
       "EnvB4", "EnvB5", "EnvB6", "EnvItaly", "EnvMonarch", "EnvPersonal", "FanfoldUSStd", "FanfoldGerStd",
       "FanfoldGerLegal", "B4ISO", "PostcardJap", "qr9X11", "qr10X11", "qr15X11", "EnvInvite", "Reserved1",
       "Reserved2", "LetterExtra", "LegalExtra", "TabloidExtra", "A4Extra", "LetterTrans", "A4Trans",
       "LetterExtraTrans", "SuperASuperAA4", "SuperBSuperBA3", "LetterPlus", "A4Plus", "A5Trans", "B5Trans",
       "A3Extra", "A5Extra", "B5Extra", "A2", "A3Trans", "A3ExtraTrans", "Custom"});
  RegisterEnum<TXLNumFormat>("TXLNumFormat",
      {"nfGeneral", "nfInteger", "nfDec2", "nfIntRound", "nfCurrencyNS", "nfCurrency", "nfCurrency2",
       "nfCurrencyDec", "nfCurrencyDec2", "nfPercent", "nfPercentDec2", "nfFraction", "nfFraction2", "nfDate1",
       "nfDate2", "nfDate3", "nfDate4", "nfTime1", "nfTime2", "nfTime3", "nfTime4", "nfDateTime"});

  RegisterClassInfo<TQRFrame, TPersistent>("TQRFrame")
      .Property("Color", &TQRFrame::Color, &TQRFrame::SetColor, clBlack)
      .Property("DrawTop", &TQRFrame::DrawTop, &TQRFrame::SetDrawTop, false).MadeWith(&TQRFrame::HoldsMadeTop)
      .Property("DrawBottom", &TQRFrame::DrawBottom, &TQRFrame::SetDrawBottom, false)
      .MadeWith(&TQRFrame::HoldsMadeBottom)
      .Property("DrawLeft", &TQRFrame::DrawLeft, &TQRFrame::SetDrawLeft, false).MadeWith(&TQRFrame::HoldsMadeLeft)
      .Property("DrawRight", &TQRFrame::DrawRight, &TQRFrame::SetDrawRight, false)
      .MadeWith(&TQRFrame::HoldsMadeRight)
      .Property("Style", &TQRFrame::Style, &TQRFrame::SetStyle, psSolid)
      .Property("Width", &TQRFrame::Width, &TQRFrame::SetWidth, 1);
  // Entered before the three size classes below, which name it as their base. The Values list
  // comes from its DefineProperties and needs no entry.
  RegisterClassInfo<TQRUnitBase, TPersistent>("TQRUnitBase");
  // The lengths are written as the Values list; a layout may also name them,
  // in the page's units, after its Units.
  RegisterClassInfo<TQRPage, TQRUnitBase>("TQRPage")
      .Property("BottomMargin", &TQRPage::BottomMargin, &TQRPage::SetBottomMargin).Stored(false)
      .Property("Length", &TQRPage::Length, &TQRPage::SetLength).Stored(false)
      .Property("TopMargin", &TQRPage::TopMargin, &TQRPage::SetTopMargin).Stored(false)
      .Property("Width", &TQRPage::Width, &TQRPage::SetWidth).Stored(false)
      .Property("LeftMargin", &TQRPage::LeftMargin, &TQRPage::SetLeftMargin).Stored(false)
      .Property("RightMargin", &TQRPage::RightMargin, &TQRPage::SetRightMargin).Stored(false)
      .Property("ColumnSpace", &TQRPage::ColumnSpace, &TQRPage::SetColumnSpace).Stored(false)
      .Property("Columns", &TQRPage::Columns, &TQRPage::SetColumns, 1)
      .Property("Orientation", &TQRPage::Orientation, &TQRPage::SetOrientation, poPortrait)
      .Property("PaperSize", &TQRPage::PaperSize, &TQRPage::SetPaperSize)
      .Property("Ruler", &TQRPage::Ruler, &TQRPage::SetRuler, true)
      .Property("Continuous", &TQRPage::Continuous, &TQRPage::SetContinuous, false);
  // Height and Width can be read from a layout but are not written, since the Values list already
  // holds them in native units.
  RegisterClassInfo<TQRBandSize, TQRUnitBase>("TQRBandSize")
      .Property("Height", &TQRBandSize::Height, &TQRBandSize::SetHeight).Stored(false)
      .Property("Width", &TQRBandSize::Width, &TQRBandSize::SetWidth).Stored(false);
  RegisterClassInfo<TQRPrintableSize, TQRUnitBase>("TQRPrintableSize")
      .Property("Height", &TQRPrintableSize::Height, &TQRPrintableSize::SetHeight).Stored(false)
      .Property("Left", &TQRPrintableSize::Left, &TQRPrintableSize::SetLeft).Stored(false)
      .Property("Top", &TQRPrintableSize::Top, &TQRPrintableSize::SetTop).Stored(false)
      .Property("Width", &TQRPrintableSize::Width, &TQRPrintableSize::SetWidth).Stored(false);
  // Made white: ParentColor is written whichever it holds.
  RegisterClassInfo<TQRBasePanel, TCustomPanel>("TQRBasePanel")
      .Property("ParentColor", &TQRBasePanel::ParentColor, &TQRBasePanel::SetParentColor)
      .Property("Frame", &TQRBasePanel::Frame);
  RegisterEnum<TQRBandType>("TQRBandType",
      {"rbTitle", "rbPageHeader", "rbDetail", "rbPageFooter", "rbSummary", "rbGroupHeader", "rbGroupFooter",
       "rbSubDetail", "rbColumnHeader", "rbOverlay", "rbWild", "rbChild"});
  RegisterEnum<TCBPrintOrder>("TCBPrintOrder", {"cboBeforeParent", "cboAfterParent", "cboBeforeAndAfter"});
  RegisterClassInfo<TQRCustomBand, TQRBasePanel>("TQRCustomBand")
      .Property("Size", &TQRCustomBand::Size)
      .Property("AlignToBottom", &TQRCustomBand::AlignToBottom, &TQRCustomBand::SetAlignToBottom, false)
      .Property("Enabled", &TQRCustomBand::BandEnabled, &TQRCustomBand::SetEnabled, true)
      .Property("ForceNewColumn", &TQRCustomBand::ForceNewColumn, &TQRCustomBand::SetForceNewColumn, false)
      .Property("ForceNewPage", &TQRCustomBand::ForceNewPage, &TQRCustomBand::SetForceNewPage, false)
      .Property("KeepOnOnePage", &TQRCustomBand::KeepOnOnePage, &TQRCustomBand::SetKeepOnOnePage, false)
      .Property("PreCaluculateBandHeight", &TQRCustomBand::PreCaluculateBandHeight,
                &TQRCustomBand::SetPreCaluculateBandHeight, false)
      .Property("TransparentBand", &TQRCustomBand::TransparentBand, &TQRCustomBand::SetTransparentBand, false)
      .Property("HasChild", &TQRCustomBand::HasChild, &TQRCustomBand::SetHasChild).Stored(false);
  RegisterClassInfo<TQRBand, TQRCustomBand>("TQRBand")
      .Property("BandType", &TQRBand::BandType, &TQRBand::SetBandType);
  RegisterClassInfo<TQRChildBand, TQRCustomBand>("TQRChildBand")
      .Property("PrintOrder", &TQRChildBand::PrintOrder, &TQRChildBand::SetPrintOrder, cboAfterParent);
  RegisterClassInfo<TQRGroup, TQRCustomBand>("TQRGroup")
      .Property("Expression", &TQRGroup::Expression, &TQRGroup::SetExpression)
      .Property("ReprintOnNewPage", &TQRGroup::ReprintOnNewPage, &TQRGroup::SetReprintOnNewPage, false);
  RegisterClassInfo<TQRControllerBand, TQRCustomBand>("TQRControllerBand")
      .Property("PrintBefore", &TQRControllerBand::PrintBefore, &TQRControllerBand::SetPrintBefore, false)
      .Property("PrintIfEmpty", &TQRControllerBand::PrintIfEmpty, &TQRControllerBand::SetPrintIfEmpty, true);
  // Which bands are present: read by the bands themselves, never written.
  using RB = TQRReportBands;
  RegisterClassInfo<RB, TPersistent>("TQRReportBands")
      .Property("HasTitle", &RB::HasTitle, &RB::SetHasTitle).Stored(false)
      .Property("HasPageHeader", &RB::HasPageHeader, &RB::SetHasPageHeader).Stored(false)
      .Property("HasColumnHeader", &RB::HasColumnHeader, &RB::SetHasColumnHeader).Stored(false)
      .Property("HasDetail", &RB::HasDetail, &RB::SetHasDetail).Stored(false)
      .Property("HasPageFooter", &RB::HasPageFooter, &RB::SetHasPageFooter).Stored(false)
      .Property("HasSummary", &RB::HasSummary, &RB::SetHasSummary).Stored(false);
  using SB = TQRSubDetailGroupBands;
  RegisterClassInfo<SB, TPersistent>("TQRSubDetailGroupBands")
      .Property("HasHeader", &SB::HasHeader, &SB::SetHasHeader).Stored(false)
      .Property("HasFooter", &SB::HasFooter, &SB::SetHasFooter).Stored(false);
  RegisterClassInfo<TQRSubDetail, TQRControllerBand>("TQRSubDetail")
      .Property("Bands", &TQRSubDetail::Bands);
  // Made with a font of its own: ParentFont is written whichever it holds.
  RegisterClassInfo<TCustomQRReport, TQRBasePanel>("TCustomQRReport")
      .Property("ParentFont", &TCustomQRReport::ParentFont, &TCustomQRReport::SetParentFont)
      .Property("Page", &TCustomQRReport::Page)
      .Property("ReportTitle", &TCustomQRReport::ReportTitle, &TCustomQRReport::SetReportTitle)
      .Property("PrintIfEmpty", &TCustomQRReport::PrintIfEmpty, &TCustomQRReport::SetPrintIfEmpty, true)
      .Property("ShowProgress", &TCustomQRReport::ShowProgress, &TCustomQRReport::SetShowProgress, true)
      .Property("PagesInPreview", &TCustomQRReport::PagesInPreview, &TCustomQRReport::SetPagesInPreview, 0)
      .Property("CreateInBGThread", &TCustomQRReport::CreateInBGThread, &TCustomQRReport::SetCreateInBGThread,
                false)
      .Property("BackImageControl", &TCustomQRReport::BackImageControl, &TCustomQRReport::SetBackImageControl)
      .Property("ShowingPreview", &TCustomQRReport::ShowingPreview, &TCustomQRReport::SetShowingPreview, false)
      .Property("Bands", &TCustomQRReport::Bands);
  RegisterClassInfo<TQRReport, TCustomQRReport>("TQRReport");
  // Runs after the classes above are entered, because it adds further properties to several of
  // them.
  RegisterStoredLayoutProperties();
  // The label-sheet report and the extended functions start with the engine.
  RegisterQRPReportClasses();
  RegisterExtendedFunctions();
  // Made white: ParentColor is written whichever it holds.
  RegisterClassInfo<TQRPrintable, TCustomControl>("TQRPrintable")
      .Property("ParentColor", &TQRPrintable::ParentColor, &TQRPrintable::SetParentColor)
      .Property("Enabled", &TQRPrintable::Enabled, &TQRPrintable::SetEnabled, true)
      .Property("Frame", &TQRPrintable::Frame)
      .Property("Size", &TQRPrintable::Size)
      .Property("XLColumn", &TQRPrintable::XLColumn, &TQRPrintable::SetXLColumn, 0)
      .Property("XLNumFormat", &TQRPrintable::XLNumFormat, &TQRPrintable::SetXLNumFormat, nfGeneral)
      .Property("ActiveInPreview", &TQRPrintable::ActiveInPreview, &TQRPrintable::SetActiveInPreview, false);
}

// ---------------------------------------------------------------------------
// Engine utilities

namespace {

// The text of a text-output record: nChars characters at offString from the
// record's start, 16-bit for the wide record, 8-bit for the other.
String RecordText(const TEnhMetaRecord& Record)
{
  constexpr UINT EMR_EXTTEXTOUTA = 83;   // the 8-bit text record
  if (Record.iType != EMR_EXTTEXTOUTW && Record.iType != EMR_EXTTEXTOUTA)
    return String();
  const QByteArray& B = Record.Bytes;
  // Puts four bytes together, lowest first. An offset that does not fit into the record gives 0,
  // which the tests below treat as no text.
  auto At = [&B](int Offset) {
    quint32 V = 0;
    if (Offset >= 0 && Offset + 4 <= B.size())
      for (int I = 3; I >= 0; --I)
        V = (V << 8) | quint8(B[Offset + I]);
    return V;
  };
  // In an extended text record the number of characters stands at byte 44 and the offset of the
  // string at byte 48. They are held in 64 bits, so that a huge count times the width cannot
  // overflow before it is checked.
  const qint64 Chars = At(44);
  const qint64 Offset = At(48);
  const qint64 Width = Record.iType == EMR_EXTTEXTOUTW ? 2 : 1;
  // A record that claims more text than it has bytes counts as having no text.
  if (Chars <= 0 || Offset < 0 || Offset + Chars * Width > B.size())
    return String();
  const char* P = B.constData() + Offset;
  if (Width == 1)
    return QString::fromLatin1(P, int(Chars));
  std::u16string S(std::size_t(Chars), u'\0');
  // Builds each character from two bytes, the low one first, so 41 00 in hexadecimal becomes the
  // letter A. Going byte by byte avoids any demand on the alignment of the buffer.
  for (qint64 I = 0; I < Chars; ++I)
    S[std::size_t(I)] = char16_t(quint8(P[2 * I]) | (quint8(P[2 * I + 1]) << 8));
  return QString::fromStdU16String(S);
}

bool SearchBusy = false;

void AddDataSetsOf(TComponent* Root, bool Recurse, std::vector<std::pair<String, TDataSet*>>& List)
{
  // Unlike CollectDataSets, this keeps the name beside each dataset and does not look for
  // duplicates.
  for (Integer I = 0; I < Root->ComponentCount(); ++I) {
    TComponent* C = Root->Components(I);
    if (auto* DS = dynamic_cast<TDataSet*>(C))
      List.emplace_back(DS->Name(), DS);
    if (Recurse && dynamic_cast<TWinControl*>(C))
      AddDataSetsOf(C, true, List);
  }
}

}   // namespace

namespace {

// A text as the search compares it: the no-break blanks that group the
// digits of shown amounts count as the blanks the user types.
String SearchForm(const String& S, bool MatchCase)
{
  // Without MatchCase both texts are turned to capitals, so the wanted text and the shown text
  // must both pass through here before they are compared.
  String R = MatchCase ? S : S.toUpper();
  for (QChar& C : R)
    if (C == QChar(0x00A0) || C == QChar(0x202F))
      C = QLatin1Char(' ');
  return R;
}

// A wanted text made of digits, signs and separators is an amount: it is
// found however its digits are grouped.
bool IsAmountText(const String& S)
{
  // Signs and separators alone are not an amount: '-' is searched for as plain text, and so is
  // '12a', while '1 234,50' qualifies.
  bool Digit = false;
  for (QChar C : S) {
    if (C.isDigit())
      Digit = true;
    else if (C != QLatin1Char(' ') && C != QLatin1Char(',') && C != QLatin1Char('.') && C != QLatin1Char('-'))
      return false;
  }
  return Digit;
}

String WithoutBlanks(String S)
{
  S.remove(QLatin1Char(' '));
  return S;
}

}   // namespace

bool TextInMetafile(const String& Text, TMetafile* Metafile, bool MatchCase)
{
  // An empty text would be contained in every record, so it counts as not found.
  if (Text.isEmpty() || !Metafile)
    return false;
  // A search started again from a message waits for the one running.
  while (SearchBusy && Application && QRInGuiThread())
    Application->ProcessMessages();
  // Set for the time of this search and cleared by ScopeExit, also when Enumerate throws; a search
  // waiting above would otherwise never go on.
  SearchBusy = true;
  ScopeExit Done([] { SearchBusy = false; });
  const String Wanted = SearchForm(Text, MatchCase);
  const bool Amount = IsAmountText(Wanted);
  const String WantedDigits = WithoutBlanks(Wanted);
  bool Found = false;
  // Each text record is compared by itself, so words that the page draws in separate records are
  // not found as one text.
  Metafile->Enumerate([&](const TEnhMetaRecord& Record) {
    const String S = RecordText(Record);
    if (S.isEmpty())
      return true;
    const String Shown = SearchForm(S, MatchCase);
    // An amount is compared a second time with the blanks removed on both sides: '1234' is not
    // contained in '1 234,00', but it is in '1234,00'.
    Found = Shown.contains(Wanted) || (Amount && WithoutBlanks(Shown).contains(WantedDigits));
    // Returning false ends the walk at the first match.
    return !Found;
  });
  return Found;
}

std::vector<std::pair<String, TDataSet*>> GetDataSetList(TCustomForm* Form, bool IncludeDataModules)
{
  std::vector<std::pair<String, TDataSet*>> List;
  if (Form)
    AddDataSetsOf(Form, true, List);
  // Data modules are searched on their own level only; their datasets belong to them directly.
  if (IncludeDataModules && Screen)
    for (Integer I = 0; I < Screen->DataModuleCount(); ++I)
      AddDataSetsOf(Screen->DataModules(I), false, List);
  return List;
}

bool HasPublishedProperty(const TComponent* Instance, const String& PropName)
{
  // Null is allowed and answers false, and the two readers below rely on that.
  return Instance && GetPropInfo(Instance, PropName) != nullptr;
}

bool GetBooleanProperty(const TControl* Instance, const String& PropName)
{
  if (!HasPublishedProperty(Instance, PropName))
    return false;
  try {
    // Only the ordinal 1 counts as true. A property that cannot be read as an ordinal raises an
    // exception, which becomes false here.
    return GetOrdProp(Instance, GetPropInfo(Instance, PropName)) == 1;
  } catch (const Exception&) {
    return false;
  }
}

String GetStringProperty(const TComponent* Instance, const String& PropName)
{
  if (!HasPublishedProperty(Instance, PropName))
    return String();
  try {
    // A property of another type than text gives an empty string, the same answer as a missing
    // one.
    return GetStrProp(Instance, GetPropInfo(Instance, PropName));
  } catch (const Exception&) {
    return String();
  }
}
