// QRCtrls.cpp: the printable controls: expressions, shapes, images and
// frame lines (the text controls are in QRCtrlsText.cpp).
#include "report/engine/QRCtrls.h"

#include "report/engine/QRExprEd.h"
#include "report/engine/QRGrCtrls.h"
#include "report/engine/QRPCtrls.h"

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Ties go to the even number, as the page positions round.
Integer RoundCtrlInt(Extended Value) { return Integer(Round(Value)); }

// The expression of a control that has none.
const char* const SqrNone = "none";

// Registers the control for the record notifications of its master.
void AddNotifyClient(TComponent* Master, TQRPrintable* Client)
{
  // Without a master of one of these two kinds the control is registered nowhere. A sub detail's
  // clients hang on its controller, not on the band itself.
  if (auto* Report = dynamic_cast<TCustomQRReport*>(Master))
    Report->AddNotifyClient(Client);
  else if (auto* Sub = dynamic_cast<TQRSubDetail*>(Master))
    Sub->SubController()->AddNotifyClient(Client);
}

// The far edges are converted as page positions, not as a converted width added to the left edge.
// Two controls that meet on the page therefore get the same device coordinate there, with no gap
// or overlap from rounding.
TRect DeviceBox(const TQRPrinter& Job, const TQRPrintableSize& S, Integer OfsX, Integer OfsY)
{
  return TRect(Job.XPos(S.Left() + OfsX), Job.YPos(S.Top() + OfsY), Job.XPos(S.Left() + S.Width() + OfsX),
               Job.YPos(S.Top() + S.Height() + OfsY));
}

// The control's box on the page, the control prepared first when the run
// has not done it; false outside a run.
bool PageBox(TQRPrintable& Control, Integer OfsX, Integer OfsY, TRect& Box)
{
  if (!Control.QRPrinter())
    Control.Prepare();
  // Preparing may still leave the control without a report or printer. The callers dereference the
  // printer as soon as this returns true, so both are tested again here.
  if (!Control.ParentReport() || !Control.QRPrinter())
    return false;
  Box = DeviceBox(*Control.QRPrinter(), *Control.Size(), OfsX, OfsY);
  return true;
}

// Null also when the report is exporting but has no filter, so one test of the result is enough
// for the callers.
TQRExportFilter* ActiveFilter(const TCustomQRReport* Report)
{
  return Report && Report->Exporting() ? Report->ExportFilter() : nullptr;
}

} // namespace

// Leaves Picture as it was when the field is null, is no blob or holds no bytes; only a failed
// load clears it. A caller that reuses a picture for several records would keep the previous
// record's image on an empty field.
void QRLoadFieldPicture(TField* Field, TPicture& Picture)
{
  auto* Blob = dynamic_cast<TBlobField*>(Field);
  if (!Blob)
    return;
  // Data that is no readable picture leaves the control blank for this record instead of ending
  // the run.
  try {
    const QByteArray Bytes = Blob->AsBytes();
    if (!Bytes.isEmpty())
      Picture.LoadFromBytes(Bytes);
  } catch (const std::exception&) {
    Picture.SetGraphic(nullptr);
  }
}

// ---------------------------------------------------------------------------
// TQRExpr

TQRExpr::TQRExpr(TComponent* AOwner) : TQRCustomLabel(AOwner), Evaluator(std::make_unique<TQREvaluator>())
{
  SetExpression(String());
}

TQRExpr::~TQRExpr() = default;

void TQRExpr::SetExpression(const String& Value)
{
  FExpression = Value;
  // The caption stands in for the value until the control prints: "(none)" for an empty
  // expression, otherwise the expression's own text. Print puts the formatted value in
  // FPrintCaption and leaves this one alone.
  SetCaption(Value.isEmpty() ? QStringLiteral("(%1)").arg(QLatin1String(SqrNone)) : Value);
  Invalidate();
}

void TQRExpr::SetMask(const String& Value)
{
  FMask = Value;
  // Setting the same expression again renews the caption and repaints; the mask itself is applied
  // only when a value is formatted.
  SetExpression(FExpression);
}

void TQRExpr::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // Prepare passes FMaster to a dynamic_cast, so the pointer must not outlive the component it
  // names.
  if (Operation == opRemove && AComponent == FMaster)
    FMaster = nullptr;
}

void TQRExpr::Reset() { Evaluator->Reset(); }

// Can be called outside a run: an evaluator that is not prepared yields an error result with a
// message, not an exception.
TQREvResult TQRExpr::Value()
{
  if (Evaluator->Prepared())
    return Evaluator->Value();
  TQREvResult Result;
  SetErrorResult(qrexprtext::Text(qrexprtext::NotPrepared), Result);
  return Result;
}

void TQRExpr::Prepare()
{
  inherited::Prepare();
  TCustomQRReport* Report = ParentReport();
  // The data sets and functions are handed over before the expression is prepared, so that they
  // are in place by then. Without a report both are null.
  Evaluator->SetDataSets(Report ? Report->AllDataSets() : nullptr);
  Evaluator->SetEnvironment(Report ? Report->Functions() : nullptr);
  Evaluator->Prepare(FExpression);
  // A master decides whose records are counted, even when the expression does not aggregate.
  // Without one, only an aggregate registers, with the whole report; a plain expression needs no
  // notice because Print evaluates it anew.
  if (FMaster)
    AddNotifyClient(FMaster, this);
  else if (Evaluator->IsAggreg() && Report)
    AddNotifyClient(Report, this);
  // Last, so that a total starts the run empty whatever the evaluator held before.
  Reset();
}

void TQRExpr::Unprepare()
{
  Evaluator->SetDataSets(nullptr);
  Evaluator->UnPrepare();
  inherited::Unprepare();
  // Puts the expression's text back as the caption once the run is over.
  SetExpression(FExpression);
}

void TQRExpr::ReceiveNotify(TObject* Sender, Integer Operation)
{
  inherited::ReceiveNotify(Sender, Operation);
  // Operation 0 is the one that adds a record to the total. The Prepared test lets a notice that
  // comes outside a run pass without effect.
  if (Operation == 0 && Evaluator->Prepared())
    Evaluator->DoAggregate();
}

String TQRExpr::FormatValue(const TQREvResult& Value, const String& Mask)
{
  // A Null shows nothing, as the server's: a lowest value over Nulls only is
  // no 0.
  if (Value.IsNull && Value.Kind != resError)
    return String();
  // The mask applies to numbers only; strings and booleans ignore it. An error gets past the Null
  // test above and ends in the default case, so its message is printed.
  switch (Value.Kind) {
  case resInt:
    return FormatFloat(Mask, double(Value.intResult));
  case resDouble:
    // "%m" is the money specifier of Format, not part of a FormatFloat picture, so such a mask
    // takes the other route.
    if (Mask.contains(QStringLiteral("%m"))) {
      // A mask that does not suit the value prints why instead of ending the run.
      try {
        return Format(Mask, {Variant(Value.dblResult)});
      } catch (const std::exception& E) {
        return String::fromUtf8(E.what());
      }
    }
    return FormatFloat(Mask, Value.dblResult);
  case resString:
    return Value.StringVal;
  case resBool:
    return Value.booResult ? QStringLiteral("True") : QStringLiteral("False");
  default:
    return Value.StringVal;
  }
}

void TQRExpr::Print(Integer OfsX, Integer OfsY)
{
  // A control that does not print returns before the reset below, so its total carries on to the
  // next time it does print, even with FResetAfterPrint.
  if (!ShouldPrint())
    return;
  FPrintCaption = FormatValue(Value(), FMask);
  inherited::Print(OfsX, OfsY);
  // A total goes back to zero once it is printed whole, not when it only
  // began on a page that it continues from.
  if (FResetAfterPrint && FPrintFinished)
    Reset();
}

// ---------------------------------------------------------------------------
// TQRShape

TQRShape::TQRShape(TComponent* AOwner)
  : TQRPrintable(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>())
{
  // Brush and pen are changed in place through their own setters, so this handler is what makes
  // such a change repaint the shape.
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  // The size must agree with the 65 registered as the default of Width and Height in
  // RegisterQRCtrlsClasses.
  SetBounds(Left(), Top(), 65, 65);
}

TQRShape::~TQRShape() = default;

void TQRShape::SetShape(TQRShapeType Value)
{
  if (Value == FShape)
    return;
  FShape = Value;
  Invalidate();
}

void TQRShape::SetRoundFactor(float Value)
{
  if (Value == FRoundFactor)
    return;
  FRoundFactor = Value;
  Invalidate();
}

// XM and YM serve only the single vertical and horizontal line, Corner only the rounded rectangle.
// R is used as given, so a caller whose far edge would fall outside its surface has to shrink it
// first, as TQRShape::Paint does.
void QRDrawShape(TCanvas* ACanvas, TQRShapeType Shape, const TRect& R, Integer XM, Integer YM, Integer Corner)
{
  switch (Shape) {
  case qrsRectangle: ACanvas->Rectangle(R); break;
  case qrsCircle: ACanvas->Ellipse(R); break;
  case qrsVertLine:
    ACanvas->MoveTo(XM, R.Top);
    ACanvas->LineTo(XM, R.Bottom);
    break;
  case qrsHorLine:
    ACanvas->MoveTo(R.Left, YM);
    ACanvas->LineTo(R.Right, YM);
    break;
  case qrsTopAndBottom:
    ACanvas->MoveTo(R.Left, R.Top);
    ACanvas->LineTo(R.Right, R.Top);
    ACanvas->MoveTo(R.Left, R.Bottom);
    ACanvas->LineTo(R.Right, R.Bottom);
    break;
  case qrsRightAndLeft:
    ACanvas->MoveTo(R.Left, R.Top);
    ACanvas->LineTo(R.Left, R.Bottom);
    ACanvas->MoveTo(R.Right, R.Top);
    ACanvas->LineTo(R.Right, R.Bottom);
    break;
  case qrsRoundRect:
    ACanvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, Corner, Corner);
    break;
  case qrsLeftDiagonal:
    ACanvas->MoveTo(R.Right, R.Top);
    ACanvas->LineTo(R.Left, R.Bottom);
    break;
  case qrsRightDiagonal:
    ACanvas->MoveTo(R.Left, R.Top);
    ACanvas->LineTo(R.Right, R.Bottom);
    break;
  }
}

// The corner comes from the control's width, not from R: a width of 65 and a factor of 0.5 give
// 32.5, cut to 32.
void TQRShape::DrawShape(TCanvas* ACanvas, const TRect& R, Integer XM, Integer YM) const
{
  // The corner keeps its screen size in pixels on every device.
  QRDrawShape(ACanvas, FShape, R, XM, YM, Integer(Trunc(Width() * double(FRoundFactor))));
}

void TQRShape::Print(Integer OfsX, Integer OfsY)
{
  TCustomQRReport* Report = ParentReport();
  TQRPrinter* Job = QRPrinter();
  // Unlike the image controls, a shape does not prepare itself here; without a printer it prints
  // nothing.
  if (!Report || !Job || !ShouldPrint())
    return;
  const TQRPrintableSize& S = *Size();
  const TRect R(Job->XPos(OfsX + S.Left()), Job->YPos(OfsY + S.Top()), Job->XPos(OfsX + S.Left() + S.Width()),
                Job->YPos(OfsY + S.Top() + S.Height()));
  // Comes before the test for the final pass, so the filter is handed the shape on other passes
  // too, while the canvas below is drawn on in the final pass only.
  if (Report->Exporting() && Report->ExportFilter())
    Report->ExportFilter()->AcceptGraphic(R.Left, R.Top, this);
  if (!Report->FinalPass() || !Job->Canvas())
    return;
  TCanvas* C = Job->Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  // The middle is taken in page units and converted once, rather than halved between two edges
  // that are already device positions.
  DrawShape(C, R, Job->XPos(OfsX + S.Left() + S.Width() / 2), Job->YPos(OfsY + S.Top() + S.Height() / 2));
}

void TQRShape::Paint()
{
  inherited::Paint();
  TCanvas* C = Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  const Integer W = Width();
  const Integer H = Height();
  switch (FShape) {
  // A line at y = H would lie just below the control: a height of 65 has rows 0 to 64, so the box
  // ends at 64. The right line below needs the same for its column.
  case qrsTopAndBottom:
    DrawShape(C, TRect(0, 0, W, H - 1), W / 2, H / 2);
    break;
  case qrsRightAndLeft:
    DrawShape(C, TRect(0, 0, W - 1, H), W / 2, H / 2);
    break;
  default:
    DrawShape(C, TRect(0, 0, W, H), W / 2, H / 2);
    break;
  }
}

// ---------------------------------------------------------------------------
// Pictures

void QRPrintPicture(TQRPrinter* Job, TGraphic* Graphic, const TRect& Box, bool Stretch, bool Center)
{
  TCanvas* C = Job->Canvas();
  if (!C || !Graphic || Graphic->Empty())
    return;
  // Stretching fills the box whatever the picture's proportions, and Center then has no effect.
  if (Stretch) {
    C->StretchDraw(Box, Graphic);
    return;
  }
  // The picture keeps its screen size and is cut at the control's edges.
  HRGN Clip = CreateRectRgnIndirect(Box);
  SelectClipRgn(C->Handle(), Clip);
  // SelectClipRgn works with a copy of the region, so the handle can go at once.
  DeleteObject(Clip);
  // Pixels become inches, then tenths of a millimetre (254 to the inch), then device units. At 96
  // pixels per inch a picture 96 wide is 254 units, and a factor of 2 makes it 508 on the device.
  const Integer W = RoundCtrlInt(Graphic->Width() / Extended(ScreenPixelsPerInch) * 254 * Job->XFactor());
  const Integer H = RoundCtrlInt(Graphic->Height() / Extended(ScreenPixelsPerInch) * 254 * Job->YFactor());
  TRect R(Box.Left, Box.Top, Box.Left + W, Box.Top + H);
  // The offset is negative for a picture larger than the box: 140 in a box of 100 moves it by -20,
  // and the clipping cuts 20 from each side.
  if (Center)
    R.Offset((Box.Width() - W) / 2, (Box.Height() - H) / 2);
  C->StretchDraw(R, Graphic);
  // Removes the clipping altogether; otherwise everything printed after this picture would be cut
  // to its box.
  SelectClipRgn(C->Handle(), nullptr);
}

TQRImage::TQRImage(TComponent* AOwner) : TQRPrintable(AOwner), FPicture(std::make_unique<TPicture>())
{
  FPicture->OnChange = [this](TObject*) { PictureChanged(); };
  SetBounds(Left(), Top(), 105, 105);
}

TQRImage::~TQRImage() = default;

void TQRImage::SetAutoSize(bool Value)
{
  // No test for an unchanged value: setting AutoSize again fits the control to its picture once
  // more.
  FAutoSize = Value;
  PictureChanged();
}

void TQRImage::SetStretch(bool Value)
{
  if (Value == FStretch)
    return;
  FStretch = Value;
  PictureChanged();
}

void TQRImage::SetCenter(bool Value)
{
  if (Value == FCenter)
    return;
  FCenter = Value;
  PictureChanged();
}

void TQRImage::PictureChanged()
{
  const Integer W = FPicture->Width();
  const Integer H = FPicture->Height();
  // An empty picture has no size to take over, so the control keeps its bounds.
  if (FAutoSize && W > 0 && H > 0)
    SetBounds(Left(), Top(), W, H);
  // Measured after the resize above, so a bitmap that the control was fitted to counts as covering
  // it. csOpaque promises that the control paints its whole area; other kinds of graphic may leave
  // parts unpainted, and a 40 by 40 bitmap in a control of 105 by 105 does not reach the edges.
  const bool Covers = Is<TBitmap>(FPicture->Graphic()) && W >= Width() && H >= Height();
  TControlStyle Style = ControlStyle();
  if (Covers)
    Style.Include(csOpaque);
  else
    Style.Exclude(csOpaque);
  SetControlStyle(Style);
  Invalidate();
}

// Gives an empty image a bitmap of the control's size to draw on. A picture holding another kind
// of graphic has no canvas, so the result can be null.
TCanvas* TQRImage::ImageCanvas()
{
  if (!FPicture->Graphic() || FPicture->Graphic()->Empty())
    FPicture->Bitmap()->SetSize(Width(), Height());
  auto* B = dynamic_cast<TBitmap*>(FPicture->Graphic());
  return B ? B->Canvas() : nullptr;
}

void TQRImage::Print(Integer OfsX, Integer OfsY)
{
  TRect Box;
  if (!PageBox(*this, OfsX, OfsY, Box))
    return;
  if (TQRExportFilter* Filter = ActiveFilter(ParentReport()))
    Filter->AcceptGraphic(Box.Left, Box.Top, this);
  QRPrintPicture(FQRPrinter, FPicture->Graphic(), Box, FStretch, FCenter);
  inherited::Print(OfsX, OfsY);
  if (TCustomQRReport* Report = ParentReport())
    Report->AddLinkItem(this, String(), Box.Left, Box.Top, Box.Width(), Box.Height());
}

void TQRImage::Paint()
{
  TGraphic* G = FPicture->Graphic();
  if (!G || G->Empty())
    return;
  TRect R;
  // Stretch goes before Center, as in QRPrintPicture, so that the form shows the choice the page
  // will make.
  if (FStretch)
    R = ClientRect();
  else if (FCenter)
    R = Bounds((Width() - G->Width()) / 2, (Height() - G->Height()) / 2, G->Width(), G->Height());
  else
    R = Bounds(0, 0, G->Width(), G->Height());
  if (Zoom() != 100)
    R = Bounds(R.Left, R.Top, R.Width() * Zoom() / 100, R.Height() * Zoom() / 100);
  Canvas()->StretchDraw(R, G);
}

TQRDBImage::TQRDBImage(TComponent* AOwner) : TQRPrintable(AOwner), FPicture(std::make_unique<TPicture>())
{
  FPicture->OnChange = [this](TObject*) {
    // Set by any change of the picture, whether loaded from the field or assigned by other code,
    // and LoadPicture then leaves that picture alone.
    FPictureLoaded = true;
    Invalidate();
  };
  SetBounds(Left(), Top(), 105, 105);
}

TQRDBImage::~TQRDBImage() = default;

void TQRDBImage::SetDataSet(TDataSet* Value)
{
  FDataSet = Value;
  // Asks the data set to announce its end, on which Notification drops the pointer.
  if (Value)
    Value->FreeNotification(this);
}

void TQRDBImage::SetStretch(bool Value)
{
  if (Value == FStretch)
    return;
  FStretch = Value;
  Invalidate();
}

void TQRDBImage::SetCenter(bool Value)
{
  if (Value == FCenter)
    return;
  FCenter = Value;
  Invalidate();
}

void TQRDBImage::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet = nullptr;
    // The field goes with its data set, so both pointers are cleared together.
    FField = nullptr;
  }
}

void TQRDBImage::LoadPicture()
{
  // Fills FPicture at most until it first changes. FField is set only between Prepare and
  // Unprepare, so outside a run this does nothing. Print does not use FPicture; it reads the
  // current record itself.
  if (!FPictureLoaded && FField && FField->IsBlob())
    QRLoadFieldPicture(FField, *FPicture);
}

void TQRDBImage::Prepare()
{
  inherited::Prepare();
  // Null for a missing data set or an unknown field name; the methods that use FField test it.
  FField = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
}

void TQRDBImage::Unprepare()
{
  FField = nullptr;
  inherited::Unprepare();
}

void TQRDBImage::Print(Integer OfsX, Integer OfsY)
{
  TRect Box;
  if (!PageBox(*this, OfsX, OfsY, Box))
    return;
  if (TCanvas* C = FQRPrinter->Canvas(); C && FField && FField->IsBlob()) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    // A new picture each time: QRLoadFieldPicture leaves its target untouched for an empty field,
    // so a kept one would print the image of an earlier record.
    TPicture Picture;
    QRLoadFieldPicture(FField, Picture);
    // A stretched control without a picture still paints its box in its own colour; an unstretched
    // one draws nothing.
    if (FStretch && (!Picture.Graphic() || Picture.Graphic()->Empty()))
      C->FillRect(Box);
    else
      QRPrintPicture(FQRPrinter, Picture.Graphic(), Box, FStretch, FCenter);
  }
  inherited::Print(OfsX, OfsY);
  if (TQRExportFilter* Filter = ActiveFilter(ParentReport()))
    Filter->AcceptGraphic(Box.Left, Box.Top, this);
}

void TQRDBImage::GetExpandedHeight(Extended& NewHeight)
{
  // The control's own height stands when there is no blob field to measure, which includes any
  // call outside a run.
  NewHeight = Height();
  if (!FField || !FField->IsBlob())
    return;
  // Any kind of picture answers its height (not only bitmaps), so that a
  // band never collapses under a photograph.
  TPicture Picture;
  QRLoadFieldPicture(FField, Picture);
  NewHeight = Picture.Height();
}

void TQRDBImage::Paint()
{
  TCanvas* C = Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  C->Font()->Assign(Font());
  // Looked up here because FField is null outside a run. The form shows the field's label in
  // parentheses, or the control's name when the field is not found.
  TField* F = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
  String Text = QStringLiteral("(%1)").arg(F ? F->DisplayLabel() : Name());
  TRect R = ClientRect();
  C->TextRect(R, Text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
  inherited::Paint();
}

std::function<void(TQRHTMLImage*, TQRExportFilter*, Integer, Integer)>& TQRHTMLImage::AcceptImageURL()
{
  // Made at the first call, so another unit can install its handler during start-up whatever the
  // order of initialisation. It starts empty, and Print tests it before calling.
  static std::function<void(TQRHTMLImage*, TQRExportFilter*, Integer, Integer)> Handler;
  return Handler;
}

void TQRHTMLImage::Print(Integer OfsX, Integer OfsY)
{
  TQRExportFilter* Filter = ActiveFilter(ParentReport());
  // The filter class is found by its registered name, so this unit needs no header of it. When it
  // is not registered, or another filter is active, nothing happens; the control never draws on
  // the page itself.
  TClass HTML = GetClass(QStringLiteral("TQRGHTMLDocumentFilter"));
  if (Filter && HTML && Filter->InheritsFrom(HTML) && AcceptImageURL())
    AcceptImageURL()(this, Filter, OfsX, OfsY);
}

// ---------------------------------------------------------------------------
// TQRFrameline

void TQRFrameline::Paint()
{
  inherited::Paint();
  TCanvas* C = Canvas();
  C->Pen()->SetColor(Frame()->Color());
  C->Pen()->SetStyle(psSolid);
  // One vertical line down the middle of the control, in the colour of its frame.
  C->MoveTo(Width() / 2, 0);
  C->LineTo(Width() / 2, Height());
}

void RegisterQRCtrlsClasses()
{
  static bool Done = false;
  if (Done)
    return;
  // Set before the registrations, so that a call back into this function from one of them returns
  // at once.
  Done = true;
  // The entries below name TQRPrintable as their parent without registering it, so the report
  // classes go first.
  RegisterQRReportClasses();
  // The names carry no values, so each stands for the enumerator at its position; reordering
  // either side alone would change which shape a name means.
  RegisterEnum<TQRShapeType>("TQRShapeType",
      {"qrsRectangle", "qrsCircle", "qrsVertLine", "qrsHorLine", "qrsTopAndBottom", "qrsRightAndLeft",
       "qrsRoundRect", "qrsLeftDiagonal", "qrsRightDiagonal"});
  RegisterClassInfo<TQRShape, TQRPrintable>("TQRShape")
      .Property("Brush", &TQRShape::Brush)
      .Property("Pen", &TQRShape::Pen)
      .Property("Shape", &TQRShape::Shape, &TQRShape::SetShape, qrsRectangle)
      .Property("RoundFactor", &TQRShape::RoundFactor, &TQRShape::SetRoundFactor, 0.0)
      .Property("VertAdjust", &TQRShape::VertAdjust, &TQRShape::SetVertAdjust, 0)
      .Property("Width", &TQRShape::Width, &TQRShape::SetWidth, 65)
      .Property("Height", &TQRShape::Height, &TQRShape::SetHeight, 65);
  RegisterEnum<TWrapStyle>("TWrapStyle", {"BreakOnSpaces", "BreakAnywhere"});
  RegisterEnum<TBiDiMode>("TBiDiMode",
      {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"});
  // Registers what the text controls share; the label, memo, field and expression entries below
  // name this class as parent and add only their own properties.
  RegisterClassInfo<TQRCustomLabel, TQRPrintable>("TQRCustomLabel")
      .Property("Alignment", &TQRCustomLabel::Alignment, &TQRCustomLabel::SetAlignment, taLeftJustify)
      .Property("AlignToBand", &TQRCustomLabel::AlignToBand, &TQRCustomLabel::SetAlignToBand, false)
      .Property("AutoSize", &TQRCustomLabel::AutoSize, &TQRCustomLabel::SetAutoSize, true)
      .Property("AutoStretch", &TQRCustomLabel::AutoStretch, &TQRCustomLabel::SetAutoStretch, false)
      .Property("BiDiMode", &TQRCustomLabel::BiDiMode, &TQRCustomLabel::SetBiDiMode, bdLeftToRight)
      .Property("ParentBiDiMode", &TQRCustomLabel::ParentBiDiMode, &TQRCustomLabel::SetParentBiDiMode, true)
      .Property("Transparent", &TQRCustomLabel::Transparent, &TQRCustomLabel::SetTransparent, false)
      .Property("WordWrap", &TQRCustomLabel::WordWrap, &TQRCustomLabel::SetWordWrap, true)
      .Property("ExportAs", &TQRCustomLabel::ExportAs, &TQRCustomLabel::SetExportAs, exptText)
      .Event("OnPrint", &TQRCustomLabel::OnPrint);
  RegisterClassInfo<TQRLabel, TQRCustomLabel>("TQRLabel")
      .Property("Caption", &TQRLabel::Caption, &TQRLabel::SetCaption).MadeWith(&TQRLabel::CaptionIsItsName)
      .Property("Widecaption", &TQRLabel::Widecaption, &TQRLabel::SetWidecaption)
      .Property("WrapStyle", &TQRLabel::WrapStyle, &TQRLabel::SetWrapStyle, BreakOnSpaces)
      .Property("VerticalAlignment", &TQRLabel::VerticalAlignment, &TQRLabel::SetVerticalAlignment, tlTop);
  RegisterClassInfo<TQRMemo, TQRCustomLabel>("TQRMemo")
      .Property("Lines", &TQRMemo::Lines, &TQRMemo::SetLines)
      .Property("FullJustify", &TQRMemo::FullJustify, &TQRMemo::SetFullJustify, false)
      // Always written: forms store 0 explicitly, and 5 is kept as well.
      .Property("MaxBreakChars", &TQRMemo::MaxBreakChars, &TQRMemo::SetMaxBreakChars);
  RegisterClassInfo<TQRDBText, TQRCustomLabel>("TQRDBText")
      .Property("DataSet", &TQRDBText::DataSet, &TQRDBText::SetDataSet)
      .Property("DataField", &TQRDBText::DataField, &TQRDBText::SetDataField)
      .Property("Mask", &TQRDBText::Mask, &TQRDBText::SetMask)
      .Property("WrapStyle", &TQRDBText::WrapStyle, &TQRDBText::SetWrapStyle, BreakOnSpaces)
      .Property("FullJustify", &TQRDBText::FullJustify, &TQRDBText::SetFullJustify, false)
      .Property("MaxBreakChars", &TQRDBText::MaxBreakChars, &TQRDBText::SetMaxBreakChars)
      .Property("VerticalAlignment", &TQRDBText::VerticalAlignment, &TQRDBText::SetVerticalAlignment, tlTop);
  // Expression and Mask can be set in either order: SetMask applies the current expression again,
  // and the caption comes out the same.
  RegisterClassInfo<TQRExpr, TQRCustomLabel>("TQRExpr")
      .Property("WrapStyle", &TQRExpr::WrapStyle, &TQRExpr::SetWrapStyle, BreakOnSpaces)
      .Property("Master", &TQRExpr::Master, &TQRExpr::SetMaster)
      .Property("ResetAfterPrint", &TQRExpr::ResetAfterPrint, &TQRExpr::SetResetAfterPrint, false)
      .Property("Expression", &TQRExpr::Expression, &TQRExpr::SetExpression)
      .Property("Mask", &TQRExpr::Mask, &TQRExpr::SetMask);
  RegisterClassInfo<TQRImage, TQRPrintable>("TQRImage")
      .Property("AutoSize", &TQRImage::AutoSize, &TQRImage::SetAutoSize, false)
      .Property("Center", &TQRImage::Center, &TQRImage::SetCenter, false)
      .Property("Picture", &TQRImage::Picture, &TQRImage::SetPicture)
      .Property("Stretch", &TQRImage::Stretch, &TQRImage::SetStretch, false);
  // Center defaults to true here but to false for TQRImage. A registered default has to match the
  // value a new control starts with.
  RegisterClassInfo<TQRDBImage, TQRPrintable>("TQRDBImage")
      .Property("Center", &TQRDBImage::Center, &TQRDBImage::SetCenter, true)
      .Property("DataField", &TQRDBImage::DataField, &TQRDBImage::SetDataField)
      .Property("DataSet", &TQRDBImage::DataSet, &TQRDBImage::SetDataSet)
      .Property("Stretch", &TQRDBImage::Stretch, &TQRDBImage::SetStretch, false);
  RegisterClassInfo<TQRHTMLImage, TQRPrintable>("TQRHTMLImage")
      .Property("ImageURL", &TQRHTMLImage::ImageURL, &TQRHTMLImage::SetImageURL);
  RegisterClassInfo<TQRFrameline, TQRPrintable>("TQRFrameline").Property("Left", &TQRFrameline::Left, &TQRFrameline::SetLeft);

  // The rule, PDF shape, fitted pictures and HTML label; the printable
  // grid, check box and gated child band.
  RegisterQRGrCtrlsClasses();
  RegisterQRPCtrlsClasses();
}

TQRPrintableEditorClass TQRLabel::GetEditorClass() const { return TQRLabelEditor::StaticClass(); }
TQRPrintableEditorClass TQRExpr::GetEditorClass() const { return TQRExprEditor::StaticClass(); }
