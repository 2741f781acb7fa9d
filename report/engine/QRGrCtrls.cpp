// QRGrCtrls.cpp: the rule, the PDF shape, the fitted pictures and the HTML
// label.
#include "report/engine/QRGrCtrls.h"

#include "report/engine/QRLablEd.h"

#include "platform/rtl/Math.h"

namespace {

Integer RoundGrInt(Extended Value) { return Integer(Round(Value)); }

TQRExportFilter* ExportingFilter(const TCustomQRReport* Report)
{
  return Report && Report->Exporting() ? Report->ExportFilter() : nullptr;
}

// The control's box on the page in device pixels, the control prepared
// first when the run has not done it; false outside a run.
bool GrPageBox(TQRPrintable& Control, Integer OfsX, Integer OfsY, TRect& Box)
{
  if (!Control.QRPrinter())
    Control.Prepare();
  TQRPrinter* Job = Control.QRPrinter();
  if (!Control.ParentReport() || !Job)
    return false;
  // Each edge is converted on its own from report units, not as a pixel corner plus a pixel width.
  // Controls that share an edge thus land on the same pixel, whatever the rounding.
  const TQRPrintableSize& S = *Control.Size();
  Box = TRect(Job->XPos(OfsX + S.Left()), Job->YPos(OfsY + S.Top()), Job->XPos(OfsX + S.Left() + S.Width()),
              Job->YPos(OfsY + S.Top() + S.Height()));
  return true;
}

bool FinalPassOn(const TQRPrintable& Control)
{
  // Once this is true, callers may draw on the printer's canvas without another test. Handing a
  // control to an export filter is not tied to it.
  return Control.ParentReport() && Control.ParentReport()->FinalPass() && Control.QRPrinter() &&
         Control.QRPrinter()->Canvas();
}

// Brush and pen changes show at once on the design surface.
void RepaintOnChange(TControl* Control, TBrush& Brush, TPen& Pen)
{
  // The handlers keep a bare pointer to the control, so Brush and Pen must not outlive it; both
  // callers pass objects the control owns.
  Brush.OnChange = [Control](TObject*) { Control->Invalidate(); };
  Pen.OnChange = [Control](TObject*) { Control->Invalidate(); };
}

// A fitted picture: stretched into its rectangle, or at its natural size
// from the rectangle's corner and cut at it.
void PrintFitted(TQRPrinter* Job, TGraphic* Graphic, const TRect& R, bool Stretch, bool ClipImage, bool Center)
{
  // With clipping off the picture is scaled to R, which QRFitPicture has already given the right
  // proportions. Centring is passed on only for a clipped picture, as a scaled one fills R anyway.
  QRPrintPicture(Job, Graphic, R, Stretch || !ClipImage, Center && !Stretch && ClipImage);
}

} // namespace

bool QRFilterIsA(const TQRExportFilter* Filter, const char* RegisteredName)
{
  if (!Filter)
    return false;
  // The class is looked up by name, which spares this code the filters' headers; a name not
  // registered counts as no match.
  TClass C = GetClass(QString::fromLatin1(RegisteredName));
  return C && Filter->InheritsFrom(C);
}

// ---------------------------------------------------------------------------
// TQRHRule

TQRHRule::TQRHRule(TComponent* AOwner)
  : TQRPrintable(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>())
{
  RepaintOnChange(this, *FBrush, *FPen);
  // The 100 by 10 is also the default registered for Width and Height at the end; change both
  // together, since a size equal to the default need not be stored.
  SetBounds(Left(), Top(), 100, 10);
}

TQRHRule::~TQRHRule() = default;

void TQRHRule::SetVertAdjust(Integer Value)
{
  FVertAdjust = Value;
  Invalidate();
}

void TQRHRule::Print(Integer OfsX, Integer OfsY)
{
  TRect Box;
  if (!ShouldPrint() || !GrPageBox(*this, OfsX, OfsY, Box))
    return;
  // Only the filters that draw rules themselves take it.
  TQRExportFilter* Filter = ExportingFilter(ParentReport());
  if (QRFilterIsA(Filter, "TQRGHTMLDocumentFilter") || QRFilterIsA(Filter, "TQRPDFDocumentFilter"))
    Filter->AcceptGraphic(Box.Left, Box.Top, this);
  // The filter above has had the rule on any pass; the page gets it once, on the final one.
  if (!FinalPassOn(*this))
    return;
  TCanvas* C = FQRPrinter->Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  // The middle is taken in report units and then converted: with OfsY 100, top 20 and height 10
  // the line lies at 125. The height only places the line; its thickness is the pen's.
  const Integer YM = FQRPrinter->YPos(OfsY + Size()->Top() + Size()->Height() / 2);
  C->MoveTo(Box.Left, YM);
  C->LineTo(Box.Right, YM);
}

void TQRHRule::Paint()
{
  inherited::Paint();
  TCanvas* C = Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  C->MoveTo(0, Height() / 2);
  C->LineTo(Width(), Height() / 2);
}

// ---------------------------------------------------------------------------
// TQRPDFShape

TQRPDFShape::TQRPDFShape(TComponent* AOwner)
  : TQRPrintable(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>())
{
  RepaintOnChange(this, *FBrush, *FPen);
  SetBounds(Left(), Top(), 100, 10);
}

TQRPDFShape::~TQRPDFShape() = default;

void TQRPDFShape::SetVertAdjust(Integer Value)
{
  FVertAdjust = Value;
  Invalidate();
}

void TQRPDFShape::SetShapeType(TQRShapeType Value)
{
  FShapeType = Value;
  Invalidate();
}

void TQRPDFShape::DrawShape(TCanvas* ACanvas, const TRect& R, Integer XM, Integer YM) const
{
  // The PDF export draws these kinds only.
  if (FShapeType == qrsRoundRect || FShapeType == qrsLeftDiagonal || FShapeType == qrsRightDiagonal)
    return;
  QRDrawShape(ACanvas, FShapeType, R, XM, YM, 0);
}

void TQRPDFShape::Print(Integer OfsX, Integer OfsY)
{
  TRect Box;
  if (!ShouldPrint() || !GrPageBox(*this, OfsX, OfsY, Box))
    return;
  TQRExportFilter* Filter = ExportingFilter(ParentReport());
  if (QRFilterIsA(Filter, "TQRPDFDocumentFilter"))
    Filter->AcceptGraphic(Box.Left, Box.Top, this);
  if (!FinalPassOn(*this))
    return;
  TCanvas* C = FQRPrinter->Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  const TQRPrintableSize& S = *Size();
  DrawShape(C, Box, FQRPrinter->XPos(OfsX + S.Left() + S.Width() / 2),
            FQRPrinter->YPos(OfsY + S.Top() + S.Height() / 2));
}

void TQRPDFShape::Paint()
{
  inherited::Paint();
  TCanvas* C = Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  const Integer W = Width();
  const Integer H = Height();
  const Integer PW = FPen->Width();
  // An edge at W or H lies one pixel outside the control. The kinds with two lines are therefore
  // drawn one pixel short: at height 10 the bottom edge is row 9, the last visible one. The
  // rectangle starts in by the pen's width at the top and left.
  switch (FShapeType) {
  case qrsRectangle: DrawShape(C, TRect(PW, PW, W, H), W / 2, H / 2); break;
  case qrsTopAndBottom: DrawShape(C, TRect(0, 0, W, H - 1), W / 2, H / 2); break;
  case qrsRightAndLeft: DrawShape(C, TRect(0, 0, W - 1, H), W / 2, H / 2); break;
  default: DrawShape(C, TRect(0, 0, W, H), W / 2, H / 2); break;
  }
}

// ---------------------------------------------------------------------------
// Fitted pictures

TRect QRFitPicture(const TRect& Box, Integer W, Integer H, TFitMode Mode, bool Center, bool* KeptWidth,
                   bool* KeptHeight)
{
  TRect R = Box;
  bool KeepW = false;
  bool KeepH = false;
  const Integer BW = Box.Width();
  const Integer BH = Box.Height();
  // Either size at zero or less would divide by zero or turn the result over; the box comes back
  // as it is, with neither side marked as kept.
  if (W <= 0 || H <= 0 || BW <= 0 || BH <= 0) {
    if (KeptWidth)
      *KeptWidth = false;
    if (KeptHeight)
      *KeptHeight = false;
    return R;
  }
  // The side that limits: a picture relatively wider than the box is
  // limited by the box's width.
  const bool Wider = Extended(W) / BW >= Extended(H) / BH;
  // Keeping a side means that side fills the box and the other follows from the picture's
  // proportions. KeepW and KeepH are not both set; fmInsideProp sets neither and finishes R by
  // itself.
  switch (Mode) {
  case fmKeepWidth: KeepW = true; break;
  case fmKeepHeight: KeepH = true; break;
  // A 400 by 100 picture in a 200 by 100 box is wider, so the height is kept: the width becomes
  // 400, and centring moves the left edge 100 before the box.
  case fmProportional:
    // Covers the box, reaching past it on one side.
    KeepH = Wider;
    KeepW = !Wider;
    break;
  case fmInsideProp:
    // Inside the box, centred on the side it leaves free.
    if (Wider) {
      // For 400 by 100 in 200 by 100, NH is 200 * 100 / 400 = 50, moved down by 25. This mode
      // centres whatever Center says. Extended keeps the product from overflowing an integer.
      const Integer NH = RoundGrInt(Extended(BW) * H / W);
      R.Bottom = R.Top + NH;
      R.Offset(0, (BH - NH) / 2);
    } else {
      const Integer NW = RoundGrInt(Extended(BH) * W / H);
      R.Right = R.Left + NW;
      R.Offset((BW - NW) / 2, 0);
    }
    break;
  }
  if (KeepW) {
    const Integer NH = RoundGrInt(Extended(BW) * H / W);
    R.Bottom = R.Top + NH;
    // The offset works both ways: a height beyond the box moves R up by half the excess, a smaller
    // one moves it down by half the gap.
    if (Center)
      R.Offset(0, -((NH - BH) / 2));
  } else if (KeepH) {
    const Integer NW = RoundGrInt(Extended(BH) * W / H);
    R.Right = R.Left + NW;
    if (Center)
      R.Offset(-((NW - BW) / 2), 0);
  }
  if (KeptWidth)
    *KeptWidth = KeepW;
  if (KeptHeight)
    *KeptHeight = KeepH;
  return R;
}

void TQRGrImage::SetClipImage(bool Value)
{
  FClipImage = Value;
  Invalidate();
}

void TQRGrImage::SetFitMode(TFitMode Value)
{
  FFitMode = Value;
  Invalidate();
}

void TQRGrImage::Print(Integer OfsX, Integer OfsY)
{
  TRect Box;
  if (!GrPageBox(*this, OfsX, OfsY, Box))
    return;
  TGraphic* G = Picture()->Graphic();
  TRect R = Box;
  // Only a bitmap has the pixel sizes the fitting needs.
  if (!Stretch() && Is<TBitmap>(G))
    R = QRFitPicture(Box, G->Width(), G->Height(), FFitMode, Center());
  if (FinalPassOn(*this) || ExportingFilter(ParentReport()))
    PrintFitted(FQRPrinter, G, R, Stretch(), FClipImage, Center());
  // Calls TQRPrintable directly, past TQRImage, because the picture has been drawn above.
  TQRPrintable::Print(OfsX, OfsY);
  // The filter gets the corner of the control's box, not of the fitted R, which centring may have
  // moved.
  if (TQRExportFilter* Filter = ExportingFilter(ParentReport()))
    Filter->AcceptGraphic(Box.Left, Box.Top, this);
}

void TQRGrDBImage::SetClipImage(bool Value)
{
  FClipImage = Value;
  Invalidate();
}

void TQRGrDBImage::SetFitMode(TFitMode Value)
{
  FFitMode = Value;
  Invalidate();
}

void TQRGrDBImage::Print(Integer OfsX, Integer OfsY)
{
  TRect Box;
  if (!GrPageBox(*this, OfsX, OfsY, Box))
    return;
  TCanvas* C = FQRPrinter->Canvas();
  if (C && Field() && Field()->IsBlob()) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    // Loaded anew for each print and gone at the end of this block; G points into it and must not
    // be used after.
    TPicture Picture;
    QRLoadFieldPicture(Field(), Picture);
    TGraphic* G = Picture.Graphic();
    const bool Empty = !G || G->Empty();
    // Cleared first, because an empty field or stretching skips the fitting and would leave the
    // flags of the record before.
    FKeepWidth = false;
    FKeepHeight = false;
    TRect R = Box;
    if (!Stretch() && !Empty)
      R = QRFitPicture(Box, G->Width(), G->Height(), FFitMode, Center(), &FKeepWidth, &FKeepHeight);
    // An empty field covers its box with the control's colour only when stretching; otherwise the
    // area is left as it is.
    if (Stretch() && Empty)
      C->FillRect(R);
    else if (!Empty)
      PrintFitted(FQRPrinter, G, R, Stretch(), FClipImage, Center());
  }
  TQRPrintable::Print(OfsX, OfsY);
  if (TQRExportFilter* Filter = ExportingFilter(ParentReport()))
    Filter->AcceptGraphic(Box.Left, Box.Top, this);
}

// ---------------------------------------------------------------------------
// HTML labels

TQRCustomHTMLLabel::TQRCustomHTMLLabel(TComponent* AOwner) : TQRCustomLabel(AOwner)
{
  SetTransparent(false);
  SetColor(clWhite);
}

void TQRCustomHTMLLabel::SetShowOnDocs(bool Value)
{
  FShowOnDocs = Value;
  Invalidate();
}

void TQRCustomHTMLLabel::Print(Integer OfsX, Integer OfsY)
{
  // A handler in OnPrint is kept for the form but never called: the HTML
  // export must see the caption as it was designed.
  if (!ShouldPrint())
    return;
  if (!FQRPrinter)
    Prepare();
  if (!FQRPrinter || !FQRPrinter->Canvas())
    return;
  TCanvas* C = FQRPrinter->Canvas();
  // The font goes on the canvas first, as TextHeight measures with it. Dividing by YFactor turns
  // the device pixels into report units, the unit of the sizes passed on.
  C->Font()->Assign(Font());
  const TQRPrintableSize& S = *Size();
  const Extended LH = C->TextHeight(QStringLiteral("W")) / FQRPrinter->YFactor();
  PrintLines(C, AutoStretch(), LH, S.Height(), S.Width(), S.Top() + OfsY, S.Left() + OfsX);
}

void TQRCustomHTMLLabel::PrintLines(TCanvas*, bool, Extended, Extended, Extended, Extended, Extended) {}

TQRHTMLLabel::TQRHTMLLabel(TComponent* AOwner) : TQRCustomHTMLLabel(AOwner) {}

TQRPrintableEditorClass TQRHTMLLabel::GetEditorClass() const { return TQRLabelEditor::StaticClass(); }

void TQRHTMLLabel::PrintLines(TCanvas* ACanvas, bool CanExpand, Extended LH, Extended H, Extended W0, Extended T,
                              Extended L)
{
  TQRPrinter& Job = *FQRPrinter;
  TCustomQRReport* Report = ParentReport();
  const bool FinalPass = Report && Report->FinalPass();
  TQRExportFilter* Filter = ExportingFilter(Report);
  if (!Caption().isEmpty()) {
    ACanvas->Font()->Assign(Font());
    H = Size()->Height();
    LH = ACanvas->TextHeight(QStringLiteral("W")) / Job.YFactor();
  }
  Extended W = Size()->Width();
  // Filled before the frame shifts T and L, so the background reaches the label's full box and not
  // just the text's part of it.
  if (FinalPass && !Transparent()) {
    ACanvas->Pen()->SetWidth(0);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Color());
    ACanvas->FillRect(TRect(Job.XPos(L), Job.YPos(T), Job.XPos(L + W), Job.YPos(T + H)));
  }
  // Points to tenths of a millimetre, 72 and 254 to the inch: a width of 1 gives 3.53, rounded to
  // 4.
  const Extended fw = RoundGrInt(Frame()->Width() / 72.0 * 254);
  if (Frame()->AnyFrame()) {
    if (Frame()->DrawTop())
      T += fw;
    if (Frame()->DrawLeft())
      L += fw;
  }
  Extended Limit = T + H + 1;
  Extended Y = T;
  Extended X = L;
  if (AutoSize()) {
    if (Alignment() == taRightJustify)
      X = L - (W - W0);
    else if (Alignment() == taCenter)
      X = L - (W - W0) / 2;
  }
  // Text must not paint its own background over the fill, and X and Y are to mean its top left
  // corner.
  SetBkMode(ACanvas->Handle(), TRANSPARENT);
  SetTextAlign(ACanvas->Handle(), TA_LEFT | TA_TOP);
  Extended Extra = 0;
  bool HasExpanded = false;
  auto* Band = dynamic_cast<TQRCustomBand*>(Parent());
  bool Fits = Y + LH <= Limit;
  // A band that may grow is asked for one line height, and Extra carries the gain into the limit
  // and the frame below. Without room nothing is written and the label is not marked finished.
  if (!Fits && CanExpand && Band && Band->CanExpand(LH)) {
    Band->ExpandBand(LH, Extra, HasExpanded);
    Limit = T + H + 1 + Extra;
    Fits = true;
  }
  if (Fits) {
    const String Text = PrintCaption();
    if (FinalPass && !Text.isEmpty() && ShowOnDocs())
      ExtTextOut(ACanvas->Handle(), Job.XPos(X), Job.YPos(Y), 0, nullptr, Text);
    // The HTML filter is given Placeholder() even when ShowOnDocs is off; the switch governs the
    // page and the other filters.
    if (QRFilterIsA(Filter, "TQRGHTMLDocumentFilter"))
      Filter->TextOut(X, Y, Font(), Color(), Alignment(), Placeholder());
    else if (Filter && !Text.isEmpty() && ShowOnDocs())
      // Other documents show the caption as the page does, as a label
      // hands its line over: with its column where the filter keeps one.
      ExportLine(Text, X, Y, L, T, W, H);
    Y += LH;
    SetPrintFinished(true);
  }
  // A null region removes clipping, so the frame, which lies outside the text area, is not cut.
  SelectClipRgn(ACanvas->Handle(), nullptr);
  // T and L go back out by the widths added above, so the frame follows the label's edge and not
  // the text's. Extra lengthens it after the band has grown.
  if (FinalPass && Frame()->AnyFrame()) {
    if (Frame()->DrawTop())
      T -= fw;
    if (Frame()->DrawRight())
      W += 3 * fw;
    if (Frame()->DrawLeft())
      L -= fw;
    Frame()->PaintIt(ACanvas,
                     TRect(Job.XPos(L), Job.YPos(T), Job.XPos(L + W), Job.YPos(T + Size()->Height() + Extra)),
                     Job.XFactor(), Job.YFactor());
  }
}

// ---------------------------------------------------------------------------
// Registration

void RegisterQRGrCtrlsClasses()
{
  // A second call would register the same names again; the flag turns it into a no-op.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterEnum<TFitMode>("TFitMode", {"fmProportional", "fmKeepWidth", "fmKeepHeight", "fmInsideProp"});
  RegisterEnum<TLinkDef>("TLinkDef", {"ldHTTPJump", "ldNameJump", "ldNameLabel"});
  RegisterClassInfo<TQRHRule, TQRPrintable>("TQRHRule")
      .Property("VertAdjust", &TQRHRule::VertAdjust, &TQRHRule::SetVertAdjust, 0)
      .Property("Brush", &TQRHRule::Brush)
      .Property("Pen", &TQRHRule::Pen)
      .Property("Width", &TQRHRule::Width, &TQRHRule::SetWidth, 100)
      .Property("Height", &TQRHRule::Height, &TQRHRule::SetHeight, 10);
  RegisterClassInfo<TQRPDFShape, TQRPrintable>("TQRPDFShape")
      .Property("VertAdjust", &TQRPDFShape::VertAdjust, &TQRPDFShape::SetVertAdjust, 0)
      .Property("Brush", &TQRPDFShape::Brush)
      .Property("ShapeType", &TQRPDFShape::ShapeType, &TQRPDFShape::SetShapeType, qrsRectangle)
      .Property("Height", &TQRPDFShape::Height, &TQRPDFShape::SetHeight, 10)
      .Property("Pen", &TQRPDFShape::Pen)
      .Property("Width", &TQRPDFShape::Width, &TQRPDFShape::SetWidth, 100);
  RegisterClassInfo<TQRGrImage, TQRImage>("TQRGrImage")
      .Property("ClipImage", &TQRGrImage::ClipImage, &TQRGrImage::SetClipImage, false)
      .Property("FitMode", &TQRGrImage::FitMode, &TQRGrImage::SetFitMode, fmProportional);
  RegisterClassInfo<TQRGrDBImage, TQRDBImage>("TQRGrDBImage")
      .Property("ClipImage", &TQRGrDBImage::ClipImage, &TQRGrDBImage::SetClipImage, false)
      .Property("FitMode", &TQRGrDBImage::FitMode, &TQRGrDBImage::SetFitMode, fmProportional);
  RegisterClassInfo<TQRCustomHTMLLabel, TQRCustomLabel>("TQRCustomHTMLLabel")
      .Property("Caption", &TQRCustomHTMLLabel::Caption, &TQRCustomHTMLLabel::SetCaption)
      .MadeWith(&TQRCustomHTMLLabel::CaptionIsItsName)
      .Property("ShowOnDocs", &TQRCustomHTMLLabel::ShowOnDocs, &TQRCustomHTMLLabel::SetShowOnDocs, true);
  RegisterClassInfo<TQRHTMLLabel, TQRCustomHTMLLabel>("TQRHTMLLabel")
      .Property("Flashcolor", &TQRHTMLLabel::Flashcolor, &TQRHTMLLabel::SetFlashcolor)
          .Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("LinkText", &TQRHTMLLabel::LinkText, &TQRHTMLLabel::SetLinkText)
      .Property("LinkType", &TQRHTMLLabel::LinkType, &TQRHTMLLabel::SetLinkType, ldHTTPJump)
      // Always written: made white, and a window colour set is kept as well.
      .Property("Color", &TQRHTMLLabel::Color, &TQRHTMLLabel::SetColor)
          .Idents(ColorIdentConverter(), ColorIntConverter());
}
