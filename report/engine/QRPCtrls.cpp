// QRPCtrls.cpp: the printable grid, the printable check box and the child
// band gated by an expression.
#include "report/engine/QRPCtrls.h"

#include "report/engine/QRGrCtrls.h"

#include "platform/rtl/Math.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TypInfo.h"

namespace {

Integer RoundPInt(Extended Value) { return Integer(Round(Value)); }

// Report units per screen pixel.
constexpr Extended UnitsPerScreenPixel = 254.0 / ScreenPixelsPerInch;

TQRExportFilter* GridExportFilter(const TCustomQRReport* Report)
{
  return Report && Report->Exporting() ? Report->ExportFilter() : nullptr;
}

// Sizes of Count parts of Inner: a listed entry is its value times Scale,
// the parts without an entry share the rest equally (integer division for
// an even share on the screen, rounding for the rest).
std::vector<Extended> SplitSizes(const TStrings& Sizes, Integer Count, Extended Inner, Extended Scale, bool Screen)
{
  std::vector<Extended> Result(std::size_t(std::max(Count, 0)), 0);
  if (Count <= 0)
    return Result;
  const Integer Listed = std::min(Sizes.Count(), Count);
  // With no entries all parts are equal. An Inner of 100 in 3 parts gives 33 each on the screen,
  // with one pixel left over at the end, and 33.33 each in print.
  if (Listed == 0) {
    const Extended Share = Screen ? Extended(Integer(Inner) / Count) : Inner / Count;
    std::fill(Result.begin(), Result.end(), Share);
    return Result;
  }
  Extended Given = 0;
  for (Integer I = 0; I < Listed; ++I) {
    Integer V = 0;
    TryStrToInt(Sizes.Strings(I), V);
    Result[std::size_t(I)] = V * Scale;
    Given += Result[std::size_t(I)];
  }
  if (Listed < Count) {
    // Example with Scale 1, an Inner of 100, 3 parts and the single entry 20: the rest is (100 -
    // 20) / 2, so the sizes are 20, 40 and 40. The divisor cannot be zero here, as Listed is below
    // Count.
    Extended Rest = (Inner - Given) / (Count - Listed);
    if (Screen)
      Rest = RoundPInt(Rest);
    for (Integer I = Listed; I < Count; ++I)
      Result[std::size_t(I)] = Rest;
  }
  return Result;
}

// Keeps at most Count entries and makes every entry a whole number, "20"
// standing for one that is not.
void NormalizeSizes(TStrings& Sizes, Integer Count)
{
  // Entries are dropped from the end before the rest is checked: "20", "x", "30" with a Count of 2
  // becomes "20", "20". A list that is too short stays short, and SplitSizes shares the remaining
  // space among the parts without an entry.
  while (Sizes.Count() > Count)
    Sizes.Delete(Sizes.Count() - 1);
  for (Integer I = 0; I < Sizes.Count(); ++I) {
    Integer V = 0;
    if (!TryStrToInt(Trim(Sizes.Strings(I)), V))
      Sizes.Put(I, QStringLiteral("20"));
  }
}

// The sum is in screen pixels, the unit of the entries. Blanks around a number are ignored and
// text that is not a number adds 0.
Integer SumSizes(const TStrings& Sizes)
{
  Integer Sum = 0;
  for (Integer I = 0; I < Sizes.Count(); ++I)
    Sum += StrToIntDef(Trim(Sizes.Strings(I)), 0);
  return Sum;
}

// A picture handed to a filter under a name the filter knows it by.
void ExportPicture(TQRExportFilter* Filter, TGraphic* Graphic, const String& Name, Integer X, Integer Y, Integer W,
                   Integer H)
{
  // The control exists only during this call, so a filter has to take what it needs from it before
  // AcceptGraphic returns.
  TQRImage Image(nullptr);
  if (!Name.isEmpty())
    Image.SetName(Name);
  Image.Picture()->SetGraphic(Graphic);
  Image.SetBounds(X, Y, W, H);
  Filter->AcceptGraphic(X, Y, &Image);
}

// The band's growth the control follows: down, or in height.
Extended BandGrowth(const TControl* Control)
{
  // A control whose parent is not a report band has no growth to follow, so the answer is 0.
  auto* Band = dynamic_cast<TQRCustomBand*>(Control->Parent());
  return Band ? Band->Expanded() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// TQRPGridCell

TQRPGridCell::TQRPGridCell() : Font(std::make_unique<TFont>()), Brush(std::make_unique<TBrush>())
{
  // White also means "no background" to the export: Print sends a filter no shape for a white
  // cell, so a new cell adds nothing to the exported page until it is given a colour.
  Brush->SetColor(clWhite);
}

TQRPGridCell::~TQRPGridCell() = default;

// ---------------------------------------------------------------------------
// TQRPGrid

TQRPGrid::TQRPGrid(TComponent* AOwner)
  : TQRPrintable(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()),
    FColumnSizes(std::make_unique<TStringList>()), FRowSizes(std::make_unique<TStringList>()),
    FLinebmp(std::make_unique<TBitmap>())
{
  FBrush->SetColor(clWhite);
  // A change made directly on the brush or pen, not through a setter of the grid, still has to
  // repaint the control.
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  SetTransparent(false);
  SetBounds(Left(), Top(), 65, 65);
  // There are no columns yet, so this call only records the row count; SetColumns then creates
  // each column with that many cells.
  SetRows(3);
  SetColumns(3);
}

TQRPGrid::~TQRPGrid() = default;

// Answers null outside the grid, which the colour getters and setters rely on for grids without
// rows or columns. The grid keeps ownership, and the pointer dies when SetRows or SetColumns
// removes the cell.
TQRPGridCell* TQRPGrid::Cells(Integer ACol, Integer ARow) const
{
  if (ACol < 0 || ARow < 0 || ACol >= FColumns || ARow >= FRows)
    return nullptr;
  return FCellColumns[std::size_t(ACol)][std::size_t(ARow)].get();
}

// Keeps the cell store in step with the counts: FColumns columns of FRows cells each, which Cells
// indexes without further checks. Removed cells are destroyed, so going from 3 columns to 2 and
// back to 3 gives a last column with default cells.
void TQRPGrid::SetColumns(Integer Value)
{
  // A negative count becomes 0. A grid with no columns is valid: Print and Paint return at once
  // for it.
  Value = std::clamp(Value, 0, 65535);
  FColumns = Value;
  NormalizeSizes(*FColumnSizes, Value);
  while (Integer(FCellColumns.size()) > Value)
    FCellColumns.pop_back();
  while (Integer(FCellColumns.size()) < Value) {
    std::vector<std::unique_ptr<TQRPGridCell>> Column;
    for (Integer R = 0; R < FRows; ++R)
      Column.push_back(std::make_unique<TQRPGridCell>());
    FCellColumns.push_back(std::move(Column));
  }
  Invalidate();
}

// Works inside each existing column, because cells are stored column by column. Rows are added and
// removed at the bottom, so the cells above keep their contents.
void TQRPGrid::SetRows(Integer Value)
{
  Value = std::clamp(Value, 0, 65535);
  FRows = Value;
  NormalizeSizes(*FRowSizes, Value);
  for (auto& Column : FCellColumns) {
    while (Integer(Column.size()) > Value)
      Column.pop_back();
    while (Integer(Column.size()) < Value)
      Column.push_back(std::make_unique<TQRPGridCell>());
  }
  Invalidate();
}

// A full list also fixes the width of the grid. Three columns of 20, 30 and 40 with a left and
// right frame line of width 1 give 90 + 1 + 1 = 92. A shorter list leaves the width alone, and the
// unlisted columns share what remains.
void TQRPGrid::SetColumnSizes(TStrings* Value)
{
  // Loaded passes the grid's own list, which must not be assigned to itself.
  if (Value != FColumnSizes.get())
    FColumnSizes->Assign(Value);
  NormalizeSizes(*FColumnSizes, FColumns);
  if (FColumns > 0 && FColumnSizes->Count() == FColumns)
    SetWidth(SumSizes(*FColumnSizes) + (Frame()->DrawLeft() ? Frame()->Width() : 0) +
             (Frame()->DrawRight() ? Frame()->Width() : 0));
  Invalidate();
}

// The counterpart of SetColumnSizes for the height: only a list with an entry for each row sets
// it, from the sum of the entries plus the frame lines drawn at top and bottom.
void TQRPGrid::SetRowSizes(TStrings* Value)
{
  if (Value != FRowSizes.get())
    FRowSizes->Assign(Value);
  NormalizeSizes(*FRowSizes, FRows);
  if (FRows > 0 && FRowSizes->Count() == FRows)
    SetHeight(SumSizes(*FRowSizes) + (Frame()->DrawTop() ? Frame()->Width() : 0) +
              (Frame()->DrawBottom() ? Frame()->Width() : 0));
  Invalidate();
}

// Runs after the stored values are in place, so the row and column counts used to trim the lists
// are the final ones. A full list replaces the stored width or height with its own sum.
void TQRPGrid::Loaded()
{
  inherited::Loaded();
  // The stored lists are read in place: they get the same rule as a set.
  SetColumnSizes(FColumnSizes.get());
  SetRowSizes(FRowSizes.get());
}

// The corner cell, the first row and the first column follow the new colour only while they still
// have the old grid colour. With a white grid and a blue first row, setting grey turns the corner
// and first column grey and leaves the row blue. Other cells keep their own brushes, and nothing
// follows once the first row or column is joined.
void TQRPGrid::SetBrush(TBrush* Value)
{
  // Saved before the brush is assigned below, since the comparisons need the colour the grid had
  // until now.
  const TColor Old = FBrush->Color();
  if (!FFirstRowJoined && !FFirstColumnJoined && Value->Color() != Old) {
    // The first row and column keep a colour of their own, not the grid's.
    if (FirstCellColor() == Old)
      SetFirstCellColor(Value->Color());
    if (FirstColumnColor() == Old)
      SetFirstColumnColor(Value->Color());
    if (FirstRowColor() == Old)
      SetFirstRowColor(Value->Color());
  }
  FBrush->Assign(Value);
}

void TQRPGrid::SetCellHorizAlignment(THorizAlignment Value)
{
  FCellHorizAlignment = Value;
  Invalidate();
}

void TQRPGrid::SetCellVertAlignment(TVertAlignment Value)
{
  FCellVertAlignment = Value;
  Invalidate();
}

void TQRPGrid::SetDrawFirstRowLine(bool Value)
{
  FDrawFirstRowLine = Value;
  Invalidate();
}

void TQRPGrid::SetFirstColumnJoined(bool Value)
{
  FFirstColumnJoined = Value;
  Invalidate();
}

void TQRPGrid::SetFirstRowJoined(bool Value)
{
  FFirstRowJoined = Value;
  Invalidate();
}

// The corner cell is kept apart from the first row and the first column, so it can have a third
// colour.
TColor TQRPGrid::FirstCellColor() const
{
  TQRPGridCell* C = Cells(0, 0);
  return C ? C->Brush->Color() : clWhite;
}

void TQRPGrid::SetFirstCellColor(TColor Value)
{
  if (TQRPGridCell* C = Cells(0, 0))
    C->Brush->SetColor(Value);
  Invalidate();
}

TColor TQRPGrid::FirstRowColor() const
{
  // The last cell stands for the whole row, as SetFirstRowColor paints all cells after the corner
  // alike. A grid with one column has no such cell and answers white.
  TQRPGridCell* C = FColumns > 1 ? Cells(FColumns - 1, 0) : nullptr;
  return C ? C->Brush->Color() : clWhite;
}

void TQRPGrid::SetFirstRowColor(TColor Value)
{
  // Starts at 1 so that the corner cell keeps the colour set by SetFirstCellColor.
  for (Integer Col = 1; Col < FColumns; ++Col)
    if (TQRPGridCell* C = Cells(Col, 0))
      C->Brush->SetColor(Value);
  Invalidate();
}

TColor TQRPGrid::FirstColumnColor() const
{
  // As for the first row, the last cell speaks for the column, and a grid with a single row
  // answers white.
  TQRPGridCell* C = FRows > 1 ? Cells(0, FRows - 1) : nullptr;
  return C ? C->Brush->Color() : clWhite;
}

void TQRPGrid::SetFirstColumnColor(TColor Value)
{
  // Row 0 is left out because the corner has its own setter.
  for (Integer Row = 1; Row < FRows; ++Row)
    if (TQRPGridCell* C = Cells(0, Row))
      C->Brush->SetColor(Value);
  Invalidate();
}

Extended TQRPGrid::FrameInset(bool Drawn) const
{
  // The grid takes the frame width as screen pixels.
  return Drawn ? Extended(RoundPInt(Frame()->Width() * UnitsPerScreenPixel)) : 0;
}

// Entries are screen pixels and the result is in report units, 254 to the inch: at 96 pixels per
// inch an entry of 96 becomes 254. Only the space inside the drawn frame lines is divided.
std::vector<Extended> TQRPGrid::ColumnWidths() const
{
  const Extended Inner = Size()->Width() - FrameInset(Frame()->DrawLeft()) - FrameInset(Frame()->DrawRight());
  return SplitSizes(*FColumnSizes, FColumns, Inner, UnitsPerScreenPixel, false);
}

// Uses the grid's own height without the growth of the band. Print divides its stretched height
// itself, so the two differ when StretchHeightWithBand is set and the band has grown.
std::vector<Extended> TQRPGrid::RowHeights() const
{
  const Extended Inner = Size()->Height() - FrameInset(Frame()->DrawTop()) - FrameInset(Frame()->DrawBottom());
  return SplitSizes(*FRowSizes, FRows, Inner, UnitsPerScreenPixel, false);
}

// Puts one rule on the page and into the export, in device pixels. The handler chooses between
// three outcomes: its bitmap, nothing more, or the default line. Print must have made sure of the
// printer and the report before calling this.
void TQRPGrid::PrintRule(TCanvas* C, bool Horizontal, Integer X1, Integer Y1, Integer X2, Integer Y2)
{
  const Integer Length = Horizontal ? X2 - X1 : Y2 - Y1;
  TQRPrinter& Job = *FQRPrinter;
  TQRExportFilter* Filter = GridExportFilter(ParentReport());
  // Drawing waits for the final pass, while the export below depends only on whether there is a
  // filter. The handler is raised in either case and can receive a null canvas.
  const bool Draw = C && ParentReport()->FinalPass();
  // The bitmap is sized anew for each rule, so that the handler can paint on it: one pixel thick
  // and as long as the whole grid, even if a joined row or column makes the rule shorter. The
  // minimum of 1 keeps a tiny grid from asking for an empty bitmap.
  if (Horizontal)
    FLinebmp->SetSize(std::max(Job.XSize(Size()->Width()), 1), 1);
  else
    FLinebmp->SetSize(1, std::max(Job.YSize(Size()->Height()), 1));
  bool Done = false;
  bool UseBmp = false;
  // The handler receives the rule's two ends in device pixels.
  if (!RaiseEvent(ReportPartHolds(this, ParentReport()), OnDrawLine, this, X1, Y1, X2, Y2, C, FLinebmp.get(), Done, UseBmp)) {
    StopRunAfterHandler(ParentReport());
    return;
  }
  // Tested before Done, so a handler that sets both still gets its bitmap drawn and exported.
  if (UseBmp) {
    if (Draw)
      C->Draw(X1, Y1, FLinebmp.get());
    if (Filter)
      ExportPicture(Filter, FLinebmp.get(), Horizontal ? QStringLiteral("LineImage_H") : QStringLiteral("LineImage_V"),
                    X1, Y1, FLinebmp->Width(), FLinebmp->Height());
    return;
  }
  // Done means that the handler has dealt with the rule, so neither the canvas nor the filter
  // receives the default line.
  if (Done)
    return;
  if (Draw) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  }
  // The filter takes controls, not lines, so the rule is described by a temporary shape. Only the
  // colour comes from the grid's pen; style and width are fixed at solid and 1.
  if (Filter) {
    TQRShape Line(nullptr);
    Line.SetShape(Horizontal ? qrsHorLine : qrsVertLine);
    Line.Pen()->SetStyle(psSolid);
    Line.Pen()->SetWidth(1);
    Line.Pen()->SetColor(FPen->Color());
    Line.Brush()->SetStyle(bsClear);
    // One screen pixel more, so that rules meet at the corners.
    const Integer Extra = RoundPInt(ScreenPixelsPerInch / 254.0 / (Horizontal ? Job.XFactor() : Job.YFactor()));
    if (Horizontal)
      Line.SetBounds(X1, Y1, Length + Extra, 1);
    else
      Line.SetBounds(X1, Y1, 1, Length + Extra);
    Filter->AcceptGraphic(X1, Y1, &Line);
  }
}

// Works in layers: backgrounds and pictures, then rules, then texts, then the frame. Positions are
// kept in report units and turned into device pixels only at the point of use. The canvas is drawn
// on in the final pass only, while an active export filter is served independently of that.
void TQRPGrid::Print(Integer OfsX, Integer OfsY)
{
  if (FColumns == 0 || FRows == 0)
    return;
  // Prepare is called only when no printer is set yet; the test below covers the case that there
  // is still none afterwards.
  if (!FQRPrinter)
    Prepare();
  TCustomQRReport* Report = ParentReport();
  if (!Report || !FQRPrinter || !Enabled())
    return;
  TQRPrinter& Job = *FQRPrinter;
  TCanvas* C = Job.Canvas();
  TQRExportFilter* Filter = GridExportFilter(Report);
  const bool Draw = C && Report->FinalPass();
  // Moving and stretching are separate and add up. If the band has grown by 50, a grid at 10 with
  // height 200 moves to 60 with the first setting and becomes 250 high with the second.
  if (FFixBottomPosition)
    OfsY += RoundPInt(BandGrowth(this));
  // The growth counts in report units, as the band grew.
  const Extended H = Size()->Height() + (FStretchHeightWithBand ? RoundPInt(BandGrowth(this)) : 0);
  const Extended W = Size()->Width();
  const Extended L = Size()->Left() + OfsX;
  const Extended T = Size()->Top() + OfsY;
  const Extended ox = FrameInset(Frame()->DrawLeft());
  const Extended oy = FrameInset(Frame()->DrawTop());
  const std::vector<Extended> CW = ColumnWidths();
  // Divides the stretched height, so growth goes to the rows without an entry. With two of three
  // rows listed the third takes all of it; with all rows listed their heights stay as they are.
  std::vector<Extended> RH = SplitSizes(*FRowSizes, FRows,
                                        H - FrameInset(Frame()->DrawTop()) - FrameInset(Frame()->DrawBottom()),
                                        UnitsPerScreenPixel, false);
  Integer OldBkMode = 0;
  if (C) {
    OldBkMode = SetBkMode(C->Handle(), Transparent() ? TRANSPARENT : OPAQUE);
    C->Brush()->Assign(FBrush.get());
    C->Pen()->Assign(FPen.get());
  }
  // The background mode belongs to the device, not to the grid, so it is put back on each way out,
  // including the early returns after a failed handler.
  ScopeExit RestoreMode([&] {
    if (C)
      SetBkMode(C->Handle(), OldBkMode);
  });
  const TRect Box(Job.XPos(L), Job.YPos(T), Job.XPos(L + W), Job.YPos(T + H));

  // This block covers more than the backgrounds: OnPrintImage and the cell pictures also belong to
  // it, so a transparent grid prints only rules, texts and frame.
  if (!Transparent()) {
    if (Draw)
      C->FillRect(Box);
    // A white background is not exported, since it would only add a shape that cannot be seen on
    // white paper.
    if (Filter && FBrush->Color() != clWhite) {
      TQRShape Back(nullptr);
      Back.Pen()->SetStyle(psClear);
      Back.Brush()->SetStyle(bsSolid);
      Back.Brush()->SetColor(FBrush->Color());
      Back.SetBounds(Box.Left, Box.Top, Box.Width(), Box.Height());
      Filter->AcceptGraphic(Box.Left, Box.Top, &Back);
    }
    Extended X = 0;
    for (Integer Col = 0; Col < FColumns; ++Col) {
      Extended Y = 0;
      for (Integer Row = 0; Row < FRows; ++Row) {
        TQRPGridCell* Cell = Cells(Col, Row);
        const Extended CX = L + X + ox;
        const Extended CY = T + Y + oy;
        // Both edges come from the running sums in report units, not from adding up rounded pixel
        // widths, so rounding errors do not build up across the grid.
        TRect R(Job.XPos(CX), Job.YPos(CY), Job.XPos(CX + CW[Col]), Job.YPos(CY + RH[Row]));
        if (Draw) {
          C->Brush()->Assign(Cell->Brush.get());
          C->FillRect(R);
        }
        if (Filter && Cell->Brush->Color() != clWhite) {
          TQRShape Back(nullptr);
          Back.Pen()->SetStyle(psClear);
          Back.Brush()->SetStyle(bsSolid);
          Back.Brush()->SetColor(Cell->Brush->Color());
          Back.SetBounds(R.Left, R.Top, RoundPInt(CW[Col] * Job.XFactor()), RoundPInt(RH[Row] * Job.YFactor()));
          Filter->AcceptGraphic(R.Left, R.Top, &Back);
        }
        // The handler runs before the cell's own picture is drawn, so the picture covers what the
        // handler paints in the same place. It is raised only when the page is really drawn, not
        // for an export alone.
        if (Draw && !RaiseEvent(ReportPartHolds(this, ParentReport()), OnPrintImage, this, Col, Row, R, C)) {
          StopRunAfterHandler(ParentReport());
          return;
        }
        // A cell without a picture, or with an empty one, skips the rest.
        TGraphic* G = Cell->Picture ? Cell->Picture->Graphic() : nullptr;
        if (G && !G->Empty()) {
          // The offsets and the picture's size are screen pixels.
          const Integer PX = R.Left + Job.XSize(Cell->PicXoff * UnitsPerScreenPixel);
          const Integer PY = R.Top + Job.YSize(Cell->PicYoff * UnitsPerScreenPixel);
          const TRect P(PX, PY, PX + Job.XSize(G->Width() * UnitsPerScreenPixel),
                        PY + Job.YSize(G->Height() * UnitsPerScreenPixel));
          if (Draw)
            C->StretchDraw(P, G);
          // The name tells the filter which cell the picture belongs to: column 2, row 0 of a grid
          // named "Grid1" is passed as "Grid120". A grid without a name passes an empty one.
          if (Filter)
            ExportPicture(Filter, G, Name().isEmpty() ? String() : Name() + QString::number(Col) + QString::number(Row),
                          PX, PY, P.Width(), P.Height());
        }
        Y += RH[Row];
      }
      X += CW[Col];
    }
    // The cells left their own brushes on the canvas, so the grid's brush and pen are set again
    // before the rules are drawn.
    if (C) {
      C->Brush()->Assign(FBrush.get());
      C->Pen()->Assign(FPen.get());
    }
  }

  // Rules between the rows, then between the columns.
  Extended Y = 0;
  // Starts at 1 because only the lines between rows are rules; the outer edges are left to the
  // frame.
  for (Integer Row = 1; Row < FRows; ++Row) {
    // Added before the test for the first line, so that leaving out that rule does not move the
    // ones below it.
    Y += RH[Row - 1];
    if (Row == 1 && !FDrawFirstRowLine)
      continue;
    // With a joined first column the rules begin at its right edge, so its cells look like one
    // tall cell. Otherwise they begin at the outer edge of the grid, under the frame.
    const Extended StartX = FFirstColumnJoined ? L + ox + CW[0] : L;
    const Integer RY = Job.YPos(T + oy + Y);
    const Integer X1 = Job.XPos(StartX);
    const Integer X2 = Job.XPos(L + W);
    PrintRule(C, true, X1, RY, X2, RY);
  }
  Extended X = 0;
  for (Integer Col = 1; Col < FColumns; ++Col) {
    X += CW[Col - 1];
    // The same for a joined first row: the vertical rules begin below it.
    const Extended StartY = FFirstRowJoined ? T + oy + RH[0] : T;
    const Integer RX = Job.XPos(L + ox + X);
    const Integer Y1 = Job.YPos(StartY);
    const Integer Y2 = Job.YPos(T + H);
    PrintRule(C, false, RX, Y1, RX, Y2);
  }

  // Comes after the backgrounds and rules, which would otherwise paint over the captions.
  PrintTexts(C, L, T, ox, oy, CW, RH);

  // The frame goes last, over the ends of the rules that reach the outer edge.
  if (Draw && Frame()->AnyFrame())
    Frame()->PaintIt(C, Box, Job.XFactor(), Job.YFactor());
}

// Takes the layout Print has worked out, in report units, so that texts land in the same cells as
// the backgrounds. Each caption goes to the canvas and to the filter separately; a cell without a
// caption is offered to OnDrawCell instead.
void TQRPGrid::PrintTexts(TCanvas* C, Extended L, Extended T, Extended ox, Extended oy, const std::vector<Extended>& CW,
                          const std::vector<Extended>& RH)
{
  TQRPrinter& Job = *FQRPrinter;
  TCustomQRReport* Report = ParentReport();
  TQRExportFilter* Filter = GridExportFilter(Report);
  const bool Draw = C && Report->FinalPass();
  // This kind of filter receives a record with column, export type and number format; other
  // filters get plain text at a position.
  const bool Records = QRFilterIsA(Filter, "TQRXLSXDocumentFilter");
  // Text keeps off the rules by a few units.
  const Extended PW = FPen->Width();
  // With a pen of width 1 the text keeps 6 units from the sides and 4 from top and bottom, so a
  // cell 100 units wide leaves 88 for its caption.
  const Extended PadX = PW + 5;
  const Extended PadY = PW + 3;
  TFont Measure;
  Extended X = L + PadX + ox;
  for (Integer Col = 0; Col < FColumns; ++Col) {
    Extended Y = T + PadY + oy;
    for (Integer Row = 0; Row < FRows; ++Row) {
      TQRPGridCell* Cell = Cells(Col, Row);
      const Extended CWd = CW[Col];
      const Extended CHt = RH[Row];
      if (!Cell->Caption.isEmpty()) {
        // The cell's own settings come first. An alignment of haNone or vaNone falls back on the
        // grid's, and if that is none as well, the text goes to the top left.
        TFont* F = Cell->ParentFont ? Font() : Cell->Font.get();
        const THorizAlignment HA = Cell->HorizAlignment == haNone ? FCellHorizAlignment : Cell->HorizAlignment;
        const TVertAlignment VA = Cell->VertAlignment == vaNone ? FCellVertAlignment : Cell->VertAlignment;
        TRect Clip(Job.XPos(X), Job.YPos(Y), Job.XPos(X + CWd - 2 * PadX), Job.YPos(Y + CHt - 2 * PadY));
        Extended TX = X;
        Extended TY = Y;
        UINT Align = TA_LEFT | TA_TOP;
        // Measured with the page's own metrics, whether or not it is drawn.
        TCanvas* M = C ? C : nullptr;
        if (M)
          M->Font()->Assign(F);
        // TX becomes the point the text is aligned to, not its left edge. With 88 units of room it
        // lies 44 to the right of X for centred text and 88 for right-aligned text.
        if (HA == haCenter) {
          Align = TA_CENTER | TA_TOP;
          TX += (CWd - 2 * PadX) / 2;
        } else if (HA == haRight) {
          Align = TA_RIGHT | TA_TOP;
          TX += CWd - 2 * PadX;
          // Slanted letters reach past their measured width, so the text moves left by one space
          // to keep the last letter inside the clip rectangle.
          if (F->Style().Contains(fsItalic) && M)
            TX -= M->TextWidth(QStringLiteral(" ")) / Job.XFactor();
        }
        if (M && (VA == vaCenter || VA == vaBottom)) {
          // Slack is in device pixels and is divided by the factor to get report units. A clip 60
          // pixels high and a line of 40 leave 20: bottom alignment moves the text down by all of
          // it, centring by half. If the line is taller than the clip, Slack is negative and the
          // text moves up.
          const Extended Slack = Clip.Height() - M->TextHeight(QStringLiteral("Yy"));
          TY += VA == vaCenter ? Slack / (Job.YFactor() * 2) : Slack / Job.YFactor();
        }
        if (Draw) {
          if (!RaiseEvent(ReportPartHolds(this, ParentReport()), OnPaintCell, this, Col, Row, Clip, C)) {
            StopRunAfterHandler(ParentReport());
            return;
          }
          // Set after the handler has run, so a brush or font it left on the canvas does not
          // affect the caption.
          C->Brush()->Assign(Cell->Brush.get());
          C->Font()->Assign(F);
          // Measuring selects the font into the device before the raw call.
          C->TextHeight(Cell->Caption);
          SetBkMode(C->Handle(), TRANSPARENT);
          SetTextAlign(C->Handle(), Align);
          ExtTextOut(C->Handle(), Job.XPos(TX), Job.YPos(TY), ETO_CLIPPED, &Clip, Cell->Caption);
          // The alignment stays with the device, so it goes back to top left for whatever draws
          // text next.
          SetTextAlign(C->Handle(), TA_LEFT | TA_TOP);
        }
        if (Filter) {
          TColor Back = Cell->Brush->Color();
          if (Col == 0 && Row == 0 && FirstCellColor() != clWhite)
            Back = FirstCellColor();
          else if (Row == 0 && Col > 0 && FirstRowColor() != clWhite)
            Back = FirstRowColor();
          else if (Col == 0 && Row > 0 && FirstColumnColor() != clWhite)
            Back = FirstColumnColor();
          if (Records) {
            TExportInfoRec Rec;
            Rec.Xpos = Job.XPos(TX);
            Rec.Ypos = Job.YPos(TY) + Top();
            Rec.Font = F;
            Rec.BGColor = Back;
            Rec.Text = Cell->Caption;
            // XLColumn is the column of the grid's first cell: with a value of 3, the cell in grid
            // column 2 is exported to column 5.
            Rec.Column = XLColumn() + Col;
            Rec.ExportAs = Cell->ExportType;
            Rec.XLNumFormat = Cell->XLNumFormat;
            Rec.Alignment = HA == haCenter ? taCenter : HA == haRight ? taRightJustify : taLeftJustify;
            Rec.ControlName = Name();
            Filter->TextOutRec(Rec);
          } else {
            Filter->TextOut(TX, TY, F, Cell->Brush->Color(), taLeftJustify, Cell->Caption);
          }
        }
      } else if (OnDrawCell && Draw) {
        // Only a cell without a caption gets here, and only while the page is drawn; nothing goes
        // to the filter from this branch.
        TRect R(Job.XPos(X - 2), Job.YPos(Y), Job.XPos(X + CWd - 5), Job.YPos(Y + CHt - 4));
        if (!RaiseEvent(ReportPartHolds(this, ParentReport()), OnDrawCell, this, Col, Row, R, C)) {
          StopRunAfterHandler(ParentReport());
          return;
        }
      }
      Y += CHt;
    }
    X += CW[Col];
  }
}

// The screen view follows the order of Print but leaves out captions, pictures and handlers.
void TQRPGrid::Paint()
{
  inherited::Paint();
  if (FColumns == 0 || FRows == 0)
    return;
  TCanvas* C = Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  const Integer FW = Frame()->Width();
  const Integer ox = Frame()->DrawLeft() ? FW : 0;
  const Integer oy = Frame()->DrawTop() ? FW : 0;
  // Here the entries count as screen pixels, so the scale is 1. Sizes come out whole: a width of
  // 65 without a frame gives three columns of 21 and leaves 2 pixels at the right.
  const std::vector<Extended> CW =
      SplitSizes(*FColumnSizes, FColumns, Width() - ox - (Frame()->DrawRight() ? FW : 0), 1, true);
  const std::vector<Extended> RH =
      SplitSizes(*FRowSizes, FRows, Height() - oy - (Frame()->DrawBottom() ? FW : 0), 1, true);
  if (!Transparent()) {
    Integer X = ox;
    for (Integer Col = 0; Col < FColumns; ++Col) {
      Integer Y = oy;
      for (Integer Row = 0; Row < FRows; ++Row) {
        C->Brush()->Assign(Cells(Col, Row)->Brush.get());
        C->FillRect(TRect(X, Y, X + Integer(CW[Col]), Y + Integer(RH[Row])));
        Y += Integer(RH[Row]);
      }
      X += Integer(CW[Col]);
    }
  }
  Integer Y = oy;
  for (Integer Row = 1; Row < FRows; ++Row) {
    // As in Print, the position moves on even when the rule below the first row is not drawn.
    Y += Integer(RH[Row - 1]);
    if (Row == 1 && !FDrawFirstRowLine)
      continue;
    C->MoveTo(FFirstColumnJoined ? ox + Integer(CW[0]) : 0, Y);
    C->LineTo(Width(), Y);
  }
  Integer X = ox;
  for (Integer Col = 1; Col < FColumns; ++Col) {
    X += Integer(CW[Col - 1]);
    C->MoveTo(X, FFirstRowJoined ? oy + Integer(RH[0]) : 0);
    C->LineTo(X, Height());
  }
}

// ---------------------------------------------------------------------------
// TQRPCheckBox

TQRPCheckBox::TQRPCheckBox(TComponent* AOwner)
  : TQRPrintable(AOwner), FBrush(std::make_unique<TBrush>()), FPen(std::make_unique<TPen>()),
    FGlyphChecked(std::make_unique<TPicture>()), FGlyphUnchecked(std::make_unique<TPicture>())
{
  FBrush->SetColor(clWhite);
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  // The glyphs can be changed through their own objects without a call to the setters, so they
  // report changes themselves.
  FGlyphChecked->OnChange = [this](TObject*) { Invalidate(); };
  FGlyphUnchecked->OnChange = [this](TObject*) { Invalidate(); };
  SetTransparent(false);
  Frame()->SetDrawTop(true);
  Frame()->SetDrawBottom(true);
  Frame()->SetDrawLeft(true);
  Frame()->SetDrawRight(true);
  Frame()->KeepAsMade();
  SetBounds(Left(), Top(), 17, 17);
}

TQRPCheckBox::~TQRPCheckBox() = default;

void TQRPCheckBox::SetChecked(bool Value)
{
  FChecked = Value;
  Invalidate();
}

void TQRPCheckBox::SetCheckmarkType(TQRPCheckmarkType Value)
{
  FCheckmarkType = Value;
  Invalidate();
}

void TQRPCheckBox::SetCheckmarkDistance(Integer Value)
{
  // A negative distance would put the mark outside the box, so it becomes 0.
  FCheckmarkDistance = std::clamp(Value, 0, 65535);
  Invalidate();
}

void TQRPCheckBox::SetCtl3D(bool Value)
{
  FCtl3d = Value;
  Invalidate();
}

void TQRPCheckBox::SetFixBottomPosition(bool Value)
{
  FFixBottomPosition = Value;
  Invalidate();
}

void TQRPCheckBox::SetStretchHeightWithBand(bool Value)
{
  FStretchHeightWithBand = Value;
  Invalidate();
}

// Shared by Print and Paint, in the pixels of whichever canvas it is given. The caller must
// already have set the control's brush and pen on the canvas, as the filling and the mark use
// them. Screen keeps a repaint from reaching the export filter.
void TQRPCheckBox::DrawBox(TCanvas* C, TRect Box, Integer D, Integer Unit, Integer FrameW, bool Screen)
{
  if (!Transparent())
    C->FillRect(Box);
  // Two lines along the left and top, the darker one outside and the lighter one Unit further in,
  // make the box look sunken. The pen's colour is put back afterwards, because the mark is drawn
  // with the same pen.
  if (FCtl3d) {
    const TColor Old = C->Pen()->Color();
    const Integer L = Box.Left + FrameW;
    const Integer T = Box.Top + FrameW;
    C->Pen()->SetColor(TColor(0x808080));
    C->MoveTo(L, Box.Bottom - FrameW);
    C->LineTo(L, T);
    C->LineTo(Box.Right - FrameW, T);
    C->Pen()->SetColor(TColor(0xC0C0C0));
    C->MoveTo(L + Unit, Box.Bottom - FrameW);
    C->LineTo(L + Unit, T + Unit);
    C->LineTo(Box.Right - FrameW, T + Unit);
    C->Pen()->SetColor(Old);
  }
  const Integer L = Box.Left;
  const Integer T = Box.Top;
  const Integer W = Box.Width();
  const Integer H = Box.Height();
  const TRect Inner(L + D, T + D, L + W - D, T + H - D);
  // The glyph type has a picture for each state, so it is handled before the test that ends the
  // drawing of an unchecked box.
  TPicture* Glyph = FChecked ? FGlyphChecked.get() : FGlyphUnchecked.get();
  if (FCheckmarkType == cmGlyph) {
    TGraphic* G = Glyph->Graphic();
    if (G && !G->Empty()) {
      C->StretchDraw(Inner, G);
      TQRExportFilter* Filter = Screen ? nullptr : GridExportFilter(ParentReport());
      if (Filter)
        ExportPicture(Filter, G, String(), L, T, W, H);
    }
    return;
  }
  if (!FChecked)
    return;
  if (FCheckmarkType == cmCross) {
    C->MoveTo(L + D, T + D);
    C->LineTo(L + W - D, T + H - D);
    // A one-pixel pen on the screen ends a pixel higher, as the line is
    // drawn without its last point.
    C->MoveTo(L + D, T + H - D - (Screen && FPen->Width() <= 1 ? 1 : 0));
    C->LineTo(L + W - D, T + D);
  } else {
    // The hook is one line through three points. For a box of 17 by 17 with a distance of 3 it
    // runs from (3, 8) down to (6, 14) and up to (14, 3).
    C->MoveTo(L + D, T + D + (H - 2 * D) / 2);
    C->LineTo(L + D + (W - 2 * D) / 3, T + H - D);
    C->LineTo(L + W - D, T + D);
  }
}

// Unlike the grid, the check box needs a canvas even for an export, since DrawBox does both jobs.
void TQRPCheckBox::Print(Integer OfsX, Integer OfsY)
{
  if (!FQRPrinter)
    Prepare();
  TCustomQRReport* Report = ParentReport();
  if (!Report || !FQRPrinter || !FQRPrinter->Canvas() || !Enabled())
    return;
  // An earlier pass has nothing to draw unless a filter is waiting for the output.
  if (!Report->FinalPass() && !GridExportFilter(Report))
    return;
  TQRPrinter& Job = *FQRPrinter;
  TCanvas* C = Job.Canvas();
  if (FFixBottomPosition)
    OfsY += RoundPInt(BandGrowth(this));
  const Extended H = Size()->Height() + (FStretchHeightWithBand ? RoundPInt(BandGrowth(this)) : 0);
  const Extended L = Size()->Left() + OfsX;
  const Extended T = Size()->Top() + OfsY;
  // The distance is stored in screen pixels, so it is turned into report units first and into
  // device pixels when DrawBox is called.
  const Extended D = FCheckmarkDistance * UnitsPerScreenPixel;
  const TRect Box(Job.XPos(L), Job.YPos(T), Job.XPos(L + Size()->Width()), Job.YPos(T + H));
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  const Integer FrameW = Frame()->AnyFrame() ? Job.XSize(Frame()->Width() * UnitsPerScreenPixel) : 0;
  // One report unit can round to 0 device pixels at a low resolution; the minimum of 1 keeps the
  // two lines of the sunken edge apart.
  DrawBox(C, Box, Job.XSize(D), std::max(Job.XSize(1), 1), FrameW, false);
  if (Report->FinalPass() && Frame()->AnyFrame())
    Frame()->PaintIt(C, Box, Job.XFactor(), Job.YFactor());
}

void TQRPCheckBox::Paint()
{
  inherited::Paint();
  TCanvas* C = Canvas();
  C->Brush()->Assign(FBrush.get());
  C->Pen()->Assign(FPen.get());
  const Integer FrameW = Frame()->AnyFrame() ? Frame()->Width() : 0;
  // The distance follows the zoom in whole pixels: 3 becomes 6 at 200 percent and 1 at 50 percent.
  DrawBox(C, TRect(0, 0, Width(), Height()), FCheckmarkDistance * Zoom() / 100, 1, FrameW, true);
  // Screen pixels per report unit at the current zoom. With 96 pixels per inch and 100 percent
  // this is 96 / 254, about 0.38.
  const Extended Factor = Extended(Zoom()) * (Extended(QRLogicalPixelsPerInch) / 254) / 100;
  // The box is one pixel smaller than the control, so that the right and bottom lines fall inside
  // it.
  Frame()->PaintIt(C, TRect(0, 0, Width() - 1, Height() - 1), Factor, Factor);
}

// ---------------------------------------------------------------------------
// TQRPChildBand

bool QRExpressionHolds(TCustomQRReport* Report, const String& Expression)
{
  // A band without a condition prints.
  if (Trim(Expression).isEmpty())
    return true;
  TQREvaluator Evaluator;
  Evaluator.SetDataSets(Report ? Report->AllDataSets() : nullptr);
  Evaluator.SetEnvironment(Report ? Report->Functions() : nullptr);
  TQREvResult Result;
  try {
    Evaluator.Prepare(Expression);
    Evaluator.Value(Result);
  } catch (const std::exception&) {
    // An expression that cannot be worked out does not hide the band.
    return true;
  }
  Evaluator.SetDataSets(nullptr);
  Evaluator.UnPrepare();
  // Only a boolean result of false holds the band back. A number or a text counts as true, so an
  // expression such as "1 + 1" lets the band print.
  return Result.Kind != resBool || Result.booResult;
}

TQRPChildBand::TQRPChildBand(TComponent* AOwner) : TQRChildBand(AOwner)
{
  // The band takes the BeforePrint event for itself. A handler stored in a form is registered
  // under the same name but goes to FOldBeforePrint, and BandBeforePrint calls it. Assigning
  // BeforePrint in code replaces this gate, and the expression is then no longer tested.
  BeforePrint = [this](TQRCustomBand* Sender, bool& PrintBand) { BandBeforePrint(Sender, PrintBand); };
}

namespace {

// The labels a label-sheet report leaves empty on its first sheet, read by
// name so that any report class with label settings serves.
Integer SkippedLabels(TCustomQRReport* Report)
{
  if (!Report || !HasPublishedProperty(Report, QStringLiteral("LabelSettings")))
    return 0;
  TObject* Settings = GetObjectProp(Report, QStringLiteral("LabelSettings"));
  if (!Settings)
    return 0;
  // FirstLabel counts from 1: a value of 4 means that three labels are skipped, and 0 or 1 means
  // none.
  return std::max<Integer>(Integer(GetOrdProp(Settings, QStringLiteral("FirstLabel"))) - 1, 0);
}

} // namespace

// The steps build on each other: the expression can refuse the band, the print is counted for the
// page, a row spacer can be left out, and the form's handler has the last word on PrintBand. If
// the expression refuses, the band is not counted and the handler is not called.
void TQRPChildBand::BandBeforePrint(TQRCustomBand* Sender, bool& PrintBand)
{
  TCustomQRReport* Report = ParentReport();
  PrintBand = QRExpressionHolds(Report, FExpression);
  if (!PrintBand)
    return;
  const Integer Pages = Report ? Report->PageNumber() : 0;
  // The count belongs to one page and starts again at 1 when the page number changes. It rises
  // before the later steps decide, so it includes times when they hold the band back.
  if (LastPage == Pages) {
    ++FPagePrints;
  } else {
    FPagePrints = 1;
    LastPage = Pages;
  }
  // This part depends on the component's name: only a child band called "RowSpace" acts as the
  // spacer between label rows, and renaming it turns the behaviour off.
  if (Report && ParentBand() && Name() == QStringLiteral("RowSpace")) {
    const TQRPage& Page = *Report->Page();
    const Extended Own = Size()->Height();
    const Extended Label = ParentBand()->Size()->Height();
    // Rows per page: N rows need only N - 1 spacers, so one spacer height is added to the usable
    // length before dividing. With a length of 2970, margins of 100 each, labels of 360 and a
    // spacer of 30 this is 2800 / 390, rounded to 7. Two zero heights give 0 instead of a division
    // by zero.
    const Integer N =
        Own + Label > 0
            ? RoundPInt((Page.Length() - Page.TopMargin() - Page.BottomMargin() + Own) / (Own + Label))
            : 0;
    // The spacer after the last row of a page is left out.
    if (N > 0) {
      if (Pages <= 1)
        PrintBand = (FPagePrints + SkippedLabels(Report) - 1) % N != 0;
      else
        PrintBand = FPagePrints % N != 0;
    }
  }
  // Called last, with PrintBand as decided so far, so the handler can overrule the spacer rule in
  // both directions.
  if (FOldBeforePrint)
    FOldBeforePrint(Sender, PrintBand);
}

void TQRPChildBand::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // The band's size may come back here while it is set: only the outer
  // call moves the controls, by the whole change.
  if (InSetBounds) {
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  const Integer Old = Height();
  InSetBounds = true;
  ScopeExit Done([this] { InSetBounds = false; });
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Measured from the height the band really has afterwards, not from AHeight, in case the base
  // class settled on another value.
  const Integer Change = Height() - Old;
  if (Change == 0)
    return;
  // The two settings are looked up by name, so other kinds of controls that publish them take part
  // as well. When the band grows from 40 to 60, a child at 10 with FixBottomPosition moves to 30,
  // and one 17 high with StretchHeightWithBand becomes 37. When the band shrinks, neither value
  // goes below 0.
  for (Integer I = 0; I < ControlCount(); ++I) {
    TControl* Child = Controls(I);
    if (GetBooleanProperty(Child, QStringLiteral("FixBottomPosition")))
      Child->SetTop(std::max(Child->Top() + Change, 0));
    if (GetBooleanProperty(Child, QStringLiteral("StretchHeightWithBand")))
      Child->SetHeight(std::max(Child->Height() + Change, 0));
  }
}

// ---------------------------------------------------------------------------
// Registration

void RegisterQRPCtrlsClasses()
{
  // Later calls do nothing, so several callers can ask for the registration without entering the
  // classes twice.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  // The names have to follow the order of the enumeration's values, as they are matched by
  // position.
  RegisterEnum<THorizAlignment>("THorizAlignment", {"haNone", "haLeft", "haCenter", "haRight"});
  RegisterEnum<TVertAlignment>("TVertAlignment", {"vaNone", "vaTop", "vaCenter", "vaBottom"});
  RegisterEnum<TQRPCheckmarkType>("TQRPCheckmarkType", {"cmCross", "cmHook", "cmGlyph"});
  // The defaults of 3 rows and 3 columns repeat what the constructor sets, and the two places have
  // to agree. Brush, Pen and the size lists have only a getter, so a form fills the objects the
  // grid already owns; Loaded then brings the lists into line.
  RegisterClassInfo<TQRPGrid, TQRPrintable>("TQRPGrid")
      .Property("FixBottomPosition", &TQRPGrid::FixBottomPosition, &TQRPGrid::SetFixBottomPosition, false)
      .Property("StretchHeightWithBand", &TQRPGrid::StretchHeightWithBand, &TQRPGrid::SetStretchHeightWithBand,
                false)
      .Property("CellHorizAlignment", &TQRPGrid::CellHorizAlignment, &TQRPGrid::SetCellHorizAlignment, haNone)
      .Property("CellVertAlignment", &TQRPGrid::CellVertAlignment, &TQRPGrid::SetCellVertAlignment, vaNone)
      .Property("Brush", &TQRPGrid::Brush)
      .Property("Pen", &TQRPGrid::Pen)
      .Property("Rows", &TQRPGrid::Rows, &TQRPGrid::SetRows, 3)
      .Property("Columns", &TQRPGrid::Columns, &TQRPGrid::SetColumns, 3)
      .Property("DrawFirstRowLine", &TQRPGrid::DrawFirstRowLine, &TQRPGrid::SetDrawFirstRowLine, true)
      .Property("FirstRowHeight", &TQRPGrid::FirstRowHeight, &TQRPGrid::SetFirstRowHeight, 0)
      .Property("FirstColumnWidth", &TQRPGrid::FirstColumnWidth, &TQRPGrid::SetFirstColumnWidth, 0)
      .Property("FirstColumnJoined", &TQRPGrid::FirstColumnJoined, &TQRPGrid::SetFirstColumnJoined, false)
      .Property("FirstRowJoined", &TQRPGrid::FirstRowJoined, &TQRPGrid::SetFirstRowJoined, false)
      .Property("ColumnSizes", &TQRPGrid::ColumnSizes)
      .Property("RowSizes", &TQRPGrid::RowSizes)
      .Property("FirstCellColor", &TQRPGrid::FirstCellColor, &TQRPGrid::SetFirstCellColor, clWhite)
          .Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("FirstRowColor", &TQRPGrid::FirstRowColor, &TQRPGrid::SetFirstRowColor, clWhite)
          .Idents(ColorIdentConverter(), ColorIntConverter())
      .Property("FirstColumnColor", &TQRPGrid::FirstColumnColor, &TQRPGrid::SetFirstColumnColor, clWhite)
          .Idents(ColorIdentConverter(), ColorIntConverter())
      .Event("OnDrawCell", &TQRPGrid::OnDrawCell)
      .Event("OnPaintCell", &TQRPGrid::OnPaintCell)
      .Event("OnDrawLine", &TQRPGrid::OnDrawLine)
      .Event("OnPrintImage", &TQRPGrid::OnPrintImage);
  // The default size of 17 by 17 matches the bounds set in the constructor and has to change
  // together with them.
  RegisterClassInfo<TQRPCheckBox, TQRPrintable>("TQRPCheckBox")
      .Property("GlyphChecked", &TQRPCheckBox::GlyphChecked, &TQRPCheckBox::SetGlyphChecked)
      .Property("GlyphUnchecked", &TQRPCheckBox::GlyphUnchecked, &TQRPCheckBox::SetGlyphUnchecked)
      .Property("CheckmarkType", &TQRPCheckBox::CheckmarkType, &TQRPCheckBox::SetCheckmarkType, cmCross)
      .Property("CheckmarkDistance", &TQRPCheckBox::CheckmarkDistance, &TQRPCheckBox::SetCheckmarkDistance, 3)
      .Property("Checked", &TQRPCheckBox::Checked, &TQRPCheckBox::SetChecked, true)
      .Property("Brush", &TQRPCheckBox::Brush)
      .Property("Pen", &TQRPCheckBox::Pen)
      .Property("Height", &TQRPCheckBox::Height, &TQRPCheckBox::SetHeight, 17)
      .Property("Width", &TQRPCheckBox::Width, &TQRPCheckBox::SetWidth, 17)
      .Property("Transparent", &TQRPCheckBox::Transparent, &TQRPCheckBox::SetTransparent, false)
      .Property("Ctl3D", &TQRPCheckBox::Ctl3D, &TQRPCheckBox::SetCtl3D, false)
      .Property("FixBottomPosition", &TQRPCheckBox::FixBottomPosition, &TQRPCheckBox::SetFixBottomPosition, false)
      .Property("StretchHeightWithBand", &TQRPCheckBox::StretchHeightWithBand,
                &TQRPCheckBox::SetStretchHeightWithBand, false);
  // The event is stored under the name BeforePrint but bound to FOldBeforePrint. Binding it to
  // BeforePrint itself would let a form's handler replace the gate set in the constructor.
  RegisterClassInfo<TQRPChildBand, TQRChildBand>("TQRPChildBand")
      .Property("PagePrints", &TQRPChildBand::PagePrints, &TQRPChildBand::SetPagePrints, 0)
      .Property("Expression", &TQRPChildBand::Expression, &TQRPChildBand::SetExpression)
      .Property("NotOnFirstPage", &TQRPChildBand::NotOnFirstPage, &TQRPChildBand::SetNotOnFirstPage, false)
      .Property("NotOnLastPage", &TQRPChildBand::NotOnLastPage, &TQRPChildBand::SetNotOnLastPage, false)
      .Event("BeforePrint", &TQRPChildBand::FOldBeforePrint);
}
