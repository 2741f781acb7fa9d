// DBGridEhLayout.cpp: the data-aware grid's layout: the indicator, frozen
// and contra columns, row and title heights, automatic column widths, the
// rows of the data link's buffer, data scrolling and the vertical scroll bar.
#include "gridlib/dbgrid/DBGridEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <numeric>

namespace {

// A standard row rounded to whole text lines: just above a line is cut down
// to it, above half a line rounds up, and at least one line stays.
Integer FitRowHeightToText(Integer Height, Integer TextHeight, Integer Extra)
{
  // Without a measurable text height there is nothing to divide by, so the height comes back
  // unchanged.
  if (TextHeight <= 0)
    return Height;
  // With a text height of 16 and Extra 4, a height of 40 leaves 36, which is 2 lines and 4 over,
  // so it is cut to 36. A height of 30 leaves 26, which is 1 line and 10 over, so it grows to 2
  // lines and also ends at 36.
  const Integer Lines = (Height - Extra) / TextHeight;
  const Integer Rest = (Height - Extra) % TextHeight;
  if (Rest <= TextHeight / 2 && Lines > 0)
    return Lines * TextHeight + Extra;
  // Lines is zero or negative when Height is below one line plus Extra; the clamp turns both into
  // exactly one line.
  return (std::max(Lines, 0) + 1) * TextHeight + Extra;
}

} // namespace

// Record numbers or check boxes are enough to bring the column up without dgIndicator.
// InternalLayout turns the answer into FIndicatorOffset, the shift between column indexes and grid
// columns.
bool TCustomDBGridEh::IsIndicatorColumnVisible()
{
  return FOptions.Contains(dgIndicator) || FOptionsEh.Contains(dghShowRecNo) ||
         FIndicatorOptions.Contains(gioShowRowselCheckboxesEh);
}

bool TCustomDBGridEh::IsAutoFitColWidthsActive()
{
  return FAutoFitColWidths && !ComponentState().Contains(csDesigning);
}

Integer TCustomDBGridEh::TitleRowCount()
{
  return FOptions.Contains(dgTitles) ? 1 : 0;
}

// The result serves both as the scroll bar's page and as the distance of a page move, so the two
// stay in step.
Integer TCustomDBGridEh::VisibleDataRowCount()
{
  const Integer Rows = RowCount() - TopDataOffset();
  // With every record a row of its own (a memory table's view) the rows
  // past the client area are not in sight: a page is what it shows.
  if (UseViewScroll())
    return std::max(std::min(Rows, VisibleRowCount()), 0);
  return std::max(Rows, 0);
}

// The standard row and text heights in the grid font; also the title row's
// and the in-place editor button's that follow from them.
void TCustomDBGridEh::MeasureStdRowHeight()
{
  TCanvas* C = Canvas();
  // The canvas font is shared by the measuring methods, so each of them assigns the font it needs
  // before asking for a size.
  C->Font()->Assign(Font());
  const Integer TextH = C->TextHeight(QStringLiteral("Wg"));
  TTextMetric TM;
  GetTextMetricsEh(C, TM);
  const Integer LineH = TM.tmHeight + TM.tmExternalLeading;
  const Integer Extra = (Flat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
  if (FNewRowHeight > 0 || FRowLines > 0) {
    FStdDefaultRowHeight = FNewRowHeight + FRowLines * LineH;
    FStdDefaultTextHeight = LineH;
  } else {
    FStdDefaultRowHeight = TextH + Extra;
    FStdDefaultTextHeight = TextH;
  }
  if (FOptionsEh.Contains(dghFitRowHeightToText)) {
    // The fitted height is written back as a line count and a remainder, replacing the values set
    // before. With text 16 and Extra 4, a height of 40 becomes 36, FRowLines 2 and FNewRowHeight
    // 4. The next pass then takes the first branch above, as FNewRowHeight is no longer zero.
    FStdDefaultRowHeight = FitRowHeightToText(FStdDefaultRowHeight, TextH, Extra);
    FRowLines = TextH > 0 ? (FStdDefaultRowHeight - Extra) / TextH : 1;
    FNewRowHeight = Extra;
  }
  const Integer ButtonW = InplaceEditorButtonWidth();
  // The button fills the row until the row is taller than one and a half button widths, rounded
  // up. For a width of 17 the limit is 26: a row of 26 gives a button of 26, a row of 27 takes the
  // height worked out from the width.
  FInplaceEditorButtonHeight = FStdDefaultRowHeight > (ButtonW * 3 + 1) / 2
                                 ? EditButtonHeightForWidthEh(ButtonW, Flat())
                                 : FStdDefaultRowHeight;
  // Wrapping is allowed only when the row is strictly taller than a line and its spacing.
  FAllowWordWrap = FInterlinear + LineH < FStdDefaultRowHeight;
}

Integer TCustomDBGridEh::CalcFontLinesHeight(TFont* AFont, Integer Lines, Integer Extra)
{
  TCanvas* C = Canvas();
  C->Font()->Assign(AFont);
  return Extra + Lines * C->TextHeight(QStringLiteral("Wg"));
}

// Each footer row takes its height from the footer's own lines and height if either is set, from
// the standard data row if the font sizes match, and otherwise from one line of the footer font.
// The grid line is left out here; FooterRowFullHeight adds it.
void TCustomDBGridEh::UpdateFooterRowHeights()
{
  std::vector<Integer> Heights;
  const Integer Count = GetFullFooterRowCount();
  TDBGridFooterParamsEh* P = FFooterParams.get();
  for (Integer I = 0; I < Count; ++I) {
    if (P->RowLines() > 0 || P->RowHeight() > 0)
      Heights.push_back(CalcFontLinesHeight(P->Font(), P->RowLines(), P->RowHeight()));
    else if (P->Font()->Size() == Font()->Size())
      Heights.push_back(FStdDefaultRowHeight);
    else
      Heights.push_back(CalcFontLinesHeight(P->Font(), 1, Interlinear()));
  }
  P->SetCalculatedRowHeights(std::move(Heights));
}

Integer TCustomDBGridEh::FooterRowFullHeight(Integer Index) const
{
  // A footer row keeps at least one pixel before its line is added, even when the calculated
  // height is zero.
  return std::max(FFooterParams->CalculatedRowHeight(Index), 1) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
}

void TCustomDBGridEh::PlaceFooterRowHeights()
{
  // Footer rows are contra rows and are numbered on from RowCount(). This therefore has to run
  // after the data row count and the contra row count are both set, as UpdateRowCount does.
  for (Integer I = 0; I < GetFullFooterRowCount(); ++I)
    if (RowHeights(RowCount() + I) != FooterRowFullHeight(I))
      SetRowHeights(RowCount() + I, FooterRowFullHeight(I));
}

// The numbers' width follows the largest record number shown.
bool TCustomDBGridEh::CheckIndicatorColWidthChanged()
{
  // The new width is stored as it is compared, so a change is reported once. The caller has to lay
  // the grid out on true; UpdateAxisBarsSizes stores the same measure when it sets the column's
  // width.
  const Integer W = CalcIndicatorColWidth();
  if (W == FRecNoTextWidth)
    return false;
  FRecNoTextWidth = W;
  return true;
}

// The tallest title font decides, and hidden columns count too. This is the one-line height;
// InternalLayout replaces it when titles have several levels or a set height.
Integer TCustomDBGridEh::CalcTitleRowHeight()
{
  TCanvas* C = Canvas();
  Integer Result = 0;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    C->Font()->Assign(Columns()->Columns(I)->Title()->Font());
    Result = std::max(Result, C->TextHeight(QStringLiteral("Wg")));
  }
  // With no columns to ask, the grid's title font gives the height, so an empty grid still has a
  // title row.
  if (Columns()->Count() == 0) {
    C->Font()->Assign(TitleFont());
    Result = C->TextHeight(QStringLiteral("Wg"));
  }
  return Result + FInterlinear;
}

Integer TCustomDBGridEh::DefaultCalcIndicatorRowNumAreaWidth()
{
  TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
  // A closed dataset or a negative record count is taken as zero, which still measures one digit.
  const Integer Count = DS && DS->Active() ? std::max(DS->RecordCount(), 0) : 0;
  // The width is that of as many zeros as the count has digits: 1250 records are measured as
  // "0000". It therefore changes only when the count gains or loses a digit, not with each record.
  const String Digits(String::number(Count).size(), QLatin1Char('0'));
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  C->Font()->SetSize(std::max(C->Font()->Size() - 1, 1));
  Integer W = C->TextWidth(Digits) + 2;
  if (!FOptions.Contains(dgIndicator))
    W += 2;
  return std::max(W, 11);
}

// The row-select check boxes' strip: a digit's width in the numbers' font
// and the check box.
Integer TCustomDBGridEh::CalcRowselCheckboxesWidth()
{
  // The field is cleared before the early return, so it does not keep an old width once the check
  // boxes are turned off or there is no window to measure with.
  FRowselCheckboxesWidth = 0;
  if (!FIndicatorOptions.Contains(gioShowRowselCheckboxesEh) || !HandleAllocated())
    return 0;
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  C->Font()->SetSize(std::max(C->Font()->Size() - 1, 1));
  FRowselCheckboxesWidth = C->TextWidth(QStringLiteral("0")) + Integer(CheckBoxGlyphSizeEh().cx);
  return FRowselCheckboxesWidth;
}

Integer TCustomDBGridEh::CalcIndicatorColWidth()
{
  // The parts add up from left to right. With dgIndicator on, record numbers shown and a
  // four-digit count at 6 pixels a digit, the default measure gives 11 + (24 + 2) = 37 before any
  // check boxes.
  Integer W = FOptions.Contains(dgIndicator) ? 11 : 0;
  if (FOptionsEh.Contains(dghShowRecNo) && DataSource())
    W += FCenter ? FCenter->CalcIndicatorRowNumAreaWidth(this) : DefaultCalcIndicatorRowNumAreaWidth();
  W += CalcRowselCheckboxesWidth();
  return W;
}

// ---------------------------------------------------------------------------
// The layout pass.

// A column's base lays the grid out while the column is still being made;
// the column's own constructor lays it out again once it is whole.
bool TCustomDBGridEh::ColumnsReady() const
{
  for (Integer I = 0; I < Columns()->Count(); ++I)
    // An item still under construction is no bar yet: not cast as one.
    if (!dynamic_cast<TColumnEh*>(Columns()->TCollection::Items(I)))
      return false;
  return true;
}

// One full pass, in an order its steps depend on: column counts, standard row height, title
// height, widths, multi-level or fixed title height, widths again, then rows and the current
// record. Changing a count or a height elsewhere means running this pass, which the property
// setters do through LayoutChanged.
void TCustomDBGridEh::InternalLayout()
{
  if (IsLoading() || IsDestroying() || !ColumnsReady())
    return;
  UpdateBoundaries();
  LockPaint();
  // Painting is unlocked on each way out, an exception included, and the scroll bars are updated
  // only after that.
  ScopeExit Unlock([&] {
    UnlockPaint();
    UpdateScrollBars();
  });

  FIndicatorOffset = IsIndicatorColumnVisible() ? 1 : 0;
  inherited::InternalLayout();
  FVisibleAxisBars->Clear();
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Columns(I)->Visible())
      FVisibleAxisBars->Add(Columns()->Columns(I));

  const Integer Count = Columns()->Count();
  // Both ends are cleared first because the loops below stop on a non-null value; an old pointer
  // would end them before they looked at a column.
  Columns()->FFirstScrollVisibleColumn = nullptr;
  Columns()->FLastScrollVisibleColumn = nullptr;
  for (Integer I = std::max(FFrozenCols, 0); I < Count && !Columns()->FFirstScrollVisibleColumn; ++I)
    if (Columns()->Columns(I)->Visible())
      Columns()->FFirstScrollVisibleColumn = Columns()->Columns(I);
  for (Integer I = Count - FContraColCount - 1; I >= FFrozenCols && !Columns()->FLastScrollVisibleColumn; --I)
    if (Columns()->Columns(I)->Visible())
      Columns()->FLastScrollVisibleColumn = Columns()->Columns(I);

  // Frozen and contra counts; never below zero, even without columns.
  Integer Frozen = 0;
  Integer Contra = 0;
  // At least one column is left to scroll. With 5 columns, 2 frozen and 4 contra asked for, Frozen
  // is 2 and Contra is cut to 5 - 2 - 1 = 2. Without columns the subtraction gives -1, which the
  // last clamp lifts to zero.
  if (DataLink()->Active() || Columns()->State() != csDefault) {
    Frozen = std::clamp(FFrozenCols, 0, std::max(Count - 1, 0));
    Contra = FContraColCount < Count - Frozen ? FContraColCount : Count - Frozen - 1;
    Contra = std::max(Contra, 0);
  }
  // The visible ends of the frozen and of the contra range; nil when the
  // range shows no column.
  const auto FirstVisible = [&](Integer From, Integer To, Integer Step) -> TColumnEh* {
    // An empty range has From equal to To and yields null at once; a Step of -1 searches from the
    // right end.
    for (Integer I = From; I != To; I += Step)
      if (Columns()->Columns(I)->Visible())
        return Columns()->Columns(I);
    return nullptr;
  };
  Columns()->FFirstFrozenVisibleColumn = FirstVisible(0, Frozen, 1);
  Columns()->FLastFrozenVisibleColumn = FirstVisible(Frozen - 1, -1, -1);
  Columns()->FFirstContraVisibleColumn = FirstVisible(Count - Contra, Count, 1);
  Columns()->FLastContraVisibleColumn = FirstVisible(Count - 1, Count - Contra - 1, -1);
  // The frozen and contra counts go to zero before the column counts change and get their new
  // values afterwards, so no old count stands against a smaller grid.
  SetFrozenColCount(0);
  SetFixedColCount(Frozen + FIndicatorOffset);
  // The inherited setter is called on purpose: this class's own SetContraColCount stores the
  // property and asks for a new layout, which would lead back here.
  inherited::SetContraColCount(0);
  // Contra columns are not part of ColCount. Five columns with an indicator and one contra column
  // give 5 + 1 - 1 = 5, and the count does not go below 1.
  SetColCount(Count + FIndicatorOffset - Contra > 0 ? Count + FIndicatorOffset - Contra : 1);
  inherited::SetContraColCount(Contra);
  SetFrozenColCount(Frozen);

  MeasureStdRowHeight();
  if (FOptions.Contains(dgTitles))
    FTitleRowHeight = CalcTitleRowHeight();
  // The indicator width and the group indent have to be current before AutoFitColumns subtracts
  // them. The second call further down carries the widths it settled on into the grid columns.
  UpdateAxisBarsSizes();
  if (IsAutoFitColWidthsActive() && HandleAllocated()) {
    AutoFitColumns();
    UpdateBoundaries();
  }
  if (FOptions.Contains(dgTitles) && IsUseMultiTitle()) {
    FHeadTree->CreateFieldTree(this);
    // UpdateRowCount later adds the grid line to this height, so the corrections keep the full row
    // independent of dgRowLines. With a tree height of 40 and a line of 1, the row ends at 40 when
    // the title draws horizontal lines and at 39 when it does not.
    Integer H = CalcMultiTitleNodeHeights(FHeadTree->Root()) - 1;
    const bool TitleHorzLines = FTitleParams->HorzLines();
    if (TitleHorzLines && !FOptions.Contains(dgRowLines))
      ++H;
    else if (!TitleHorzLines && FOptions.Contains(dgRowLines))
      --H;
    // Takes back the pixel that CalcMultiTitleNodeHeights adds at the root level for this border
    // style.
    if (FTitleParams->BorderInFillStyle())
      --H;
    FTitleRowHeight = std::max(H, 1);
  } else if (FOptions.Contains(dgTitles) && (TitleHeight() > 0 || TitleLines() > 0)) {
    TCanvas* C = Canvas();
    Integer LineH = 0;
    // Starting below zero lets the first font measured be accepted, so LineH is set whenever
    // Measure has run.
    Integer Best = -1;
    const auto Measure = [&](TFont* F) {
      C->Font()->Assign(F);
      const Integer H = C->TextHeight(QStringLiteral("Wg")) + FInterlinear;
      // Only a taller font replaces the line height, so LineH ends up belonging to the tallest
      // title font.
      if (H <= Best)
        return;
      Best = H;
      TTextMetric TM;
      GetTextMetricsEh(C, TM);
      LineH = TM.tmHeight + TM.tmExternalLeading;
    };
    for (Integer I = 0; I < Count; ++I)
      Measure(Columns()->Columns(I)->Title()->Font());
    if (Count == 0)
      Measure(TitleFont());
    // Two title lines of 15 with a title height of 4 give 2 * 15 + 2 + 4 = 36, and one more with
    // row lines.
    Integer Full = TitleLines() > 0 ? TitleLines() * LineH + 2 : 0;
    Full += TitleHeight();
    if (FOptions.Contains(dgRowLines))
      ++Full;
    FTitleRowHeight = Full;
  }
  UpdateAxisBarsSizes();
  // Heights follow fonts, lines and footer settings changed meanwhile.
  if (DataLink()->Active() && IntMemTable())
    UpdateAllDataRowHeights();
  // The rows come after the title and footer settings because the room left for data is what those
  // heights do not use.
  UpdateRowCount();
  UpdateActive();
  PlaceFilterEdit();
  Invalidate();
}

// Shares the client width among the auto-fit columns by their InitWidth.
void TCustomDBGridEh::AutoFitColumns()
{
  std::vector<TColumnEh*> Visible;
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Columns(I)->Visible()) {
      Visible.push_back(Columns()->Columns(I));
      // Columns held at a limit by an earlier pass rejoin the sharing, since the client width may
      // have changed since.
      Columns()->Columns(I)->SetNotInWidthRange(false);
    }
  const bool Lines = FOptions.Contains(dgColLines);
  const auto InFit = [](TColumnEh* C) { return C->AutoFitColWidth() && !C->NotInWidthRange(); };
  Integer Available = 0;
  Columns()->BeginUpdate();
  ScopeExit End([&] { Columns()->EndUpdate(); });
  // With 300 pixels and three columns of equal InitWidth, one limited to 60, the first round
  // proposes 100 each and clamps that one. The second round shares the remaining 240 as 120 and
  // 120. Each repeat takes at least one column out, so the loop ends.
  for (bool Again = true; Again;) {
    Again = false;
    Integer FitSum = 0;
    Integer FixedSum = 0;
    Integer Fitting = 0;
    for (TColumnEh* C : Visible)
      if (InFit(C)) {
        FitSum += C->InitWidth();
        ++Fitting;
      } else {
        FixedSum += C->Width();
      }
    // FMinAutoFitWidth is a floor under the client width: in a narrower window the columns stop
    // shrinking with it.
    Available = std::max(std::max(FMinAutoFitWidth, HorzAxis()->GetGridClientLen()) - FixedSum, 0);
    // The indicator's own line is left out of this subtraction because the next step counts one
    // line for it together with the columns' lines.
    if (FIndicatorOffset > 0)
      Available -= ColWidths(0) - (Lines ? GridLineWidth() : 0);
    if (Lines)
      Available -= Integer(Visible.size()) + (FIndicatorOffset > 0 ? 1 : 0);
    // The group indent is part of the first grid column but not of the column's Width, so it is
    // taken out of the shared room.
    Available -= FExtraFirstColumnWidth;
    Available = std::max(Available, 0);
    for (TColumnEh* C : Visible) {
      if (!InFit(C))
        continue;
      // Columns that all start at zero share the room equally.
      const Integer Proposed =
        FitSum > 0 ? MulDiv(C->InitWidth(), Available, FitSum) : (Fitting > 0 ? Available / Fitting : 0);
      const Integer Clamped = C->ClampWidth(Proposed);
      C->SetWidth(Clamped);
      if (Clamped != Proposed) {
        C->SetNotInWidthRange(true);
        Again = true;
      }
    }
  }
  Integer Sum = 0;
  for (TColumnEh* C : Visible)
    if (InFit(C))
      Sum += C->Width();
  // Three equal columns in 100 pixels get 33 each, leaving a Diff of 1, and the rightmost becomes
  // 34. A column gives or takes one pixel at most, and columns held at a limit or without width
  // are passed over.
  Integer Diff = Available - Sum;
  for (auto It = Visible.rbegin(); It != Visible.rend() && Diff != 0; ++It) {
    TColumnEh* C = *It;
    if (!InFit(C) || C->Width() <= 0)
      continue;
    const Integer Step = Diff > 0 ? 1 : -1;
    C->SetWidth(C->Width() + Step);
    Diff -= Step;
  }
}

// Carries the columns' widths into the grid's own columns, adding the line and the first column's
// indent. The reverse direction is ColWidthsChanged.
void TCustomDBGridEh::UpdateAxisBarsSizes()
{
  // Stays zero without grouping. With two active levels the indent is 36 when
  // ShiftFolldataGroupRow is on and 18 when it is off.
  FExtraFirstColumnWidth = 0;
  // Grouped rows indent the first column by a box per level.
  if (IsGroupingWorks())
    FExtraFirstColumnWidth = 18 * (FDataGrouping->ActiveGroupLevelsCount() -
                                   (FDataGrouping->ShiftFolldataGroupRow() ? 0 : 1));
  for (Integer I = 0; I < Columns()->Count(); ++I)
    Columns()->Columns(I)->SetInplaceEditorButtonHeight(Columns()->Columns(I)->CalcInplaceEditorButtonHeight());
  const Integer Line = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
  TColumnEh* First = FirstVisibleColumn();
  for (Integer I = 0; I < Columns()->Count() && DataColToGridCol(I) < GetFullColCount(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    const Integer GridCol = DataColToGridCol(I);
    // A hidden column keeps its grid column at width zero, line included, so column indexes and
    // grid columns still match one to one.
    const Integer Want = C->Visible() ? C->Width() + (C == First ? FExtraFirstColumnWidth : 0) + Line : 0;
    if (ColWidths(GridCol) != Want)
      SetColWidths(GridCol, Want);
  }
  if (FIndicatorOffset > 0) {
    const Integer W = CalcIndicatorColWidth();
    FRecNoTextWidth = W;
    SetColWidths(0, W + Line);
  }
  // The search runs from the right over contra columns too, and leaves -1 when no grid column has
  // any width.
  FLastVisibleCol = -1;
  for (Integer I = GetFullColCount() - 1; I >= 0 && FLastVisibleCol < 0; --I)
    if (ColWidths(I) > 0)
      FLastVisibleCol = I;
  ApplyRowPanelLayout();
}

// ---------------------------------------------------------------------------
// Rows.

void TCustomDBGridEh::UpdateRowCount()
{
  if (!DataLink())
    return;
  if (UseViewScroll()) {
    UpdateViewRowLayout();
    return;
  }
  const Integer OldRows = RowCount();
  const Integer Top = TopDataOffset();
  // The grid needs a row below the header rows before they can be made fixed; the current row is
  // moved back first.
  if (RowCount() <= Top) {
    if (Row() > Top)
      SetRow(Top);
    SetRowCount(Top + 1);
  }
  // Frozen rows are part of the fixed ones, so their count is lowered before the fixed count may
  // shrink beneath it.
  if (FrozenRowCount() > Top)
    SetFrozenRowCount(Top);
  SetFixedRowCount(Top);
  SetFrozenRowCount(SubTitleRowCount());

  const Integer Line = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  // Gathers the height that data cannot use: title, filter row and footer rows with their lines,
  // plus one more line above the footers.
  Integer NonData = 0;
  if (FOptions.Contains(dgTitles)) {
    SetRowHeights(0, FTitleRowHeight + Line);
    NonData += FTitleRowHeight + Line;
  }
  if (SubTitleRowCount() > 0)
    NonData += STFilter()->RowFullRowHeight() + Line;
  const Integer Footers = FullFooterRowCount();
  UpdateFooterRowHeights();
  for (Integer I = 0; I < Footers; ++I)
    NonData += FooterRowFullHeight(I);
  if (Footers > 0)
    NonData += Line;
  SetDefaultRowHeight(FStdDefaultRowHeight + Line);
  if (FOptions.Contains(dgTitles))
    SetRowHeights(0, FTitleRowHeight + Line);
  if (SubTitleRowCount() > 0) {
    STFilter()->UpdateInplaceEditorButtonHeight();
    SetRowHeights(TitleRowCount(), STFilter()->RowFullRowHeight() + Line);
  }
  // In this mode the data link's buffer does the scrolling, so the grid itself stays at its first
  // data row.
  SetTopRow(FixedRowCount());

  if (DataLink()->Active() && HandleAllocated()) {
    // With 300 pixels of client height, 42 of them used, no detail panel and rows of 20 + 1, the
    // buffer gets 258 / 21 = 12 records. It never asks for fewer than one, however small the
    // window is.
    const Integer Room = VertAxis()->GetGridClientLen() - NonData - RowDetailPanelExtraHeight();
    DataLink()->SetBufferCount(std::max(1, Room / std::max(FStdDefaultRowHeight + Line, 1)));
    SetContraRowCount(0);
    // The data link may hold fewer records than the buffer allows, and rows follow what it holds.
    // An empty dataset still shows one row.
    SetRowCount(std::max(DataLink()->RecordCount(), 1) + Top);
  } else {
    SetContraRowCount(0);
    SetRowCount(Top + 1);
  }
  // Every data row takes the standard height: the default height alone
  // reaches only rows added later.
  if (!FOptionsEh.Contains(dghAutoFitRowHeight))
    for (Integer I = Top; I < RowCount(); ++I)
      if (RowHeights(I) != FStdDefaultRowHeight + Line)
        SetRowHeights(I, FStdDefaultRowHeight + Line);
  // The footers come back only after the data rows are final, because their row numbers start
  // where the data rows end.
  SetContraRowCount(Footers);
  PlaceFooterRowHeights();
  // Resizing the buffer can move the active record to another place in it, so the current row is
  // matched again.
  if (DataLink()->Active() && HandleAllocated())
    UpdateActive();
  PlaceRowDetailPanel();
  UpdateScrollBars();
  if (RowCount() != OldRows)
    Invalidate();
}

void TCustomDBGridEh::UpdateActive()
{
  if (UseViewScroll()) {
    ViewDataSetScrolled(0);
    return;
  }
  if (!DataLink()->Active() || !HandleAllocated() || IsLoading())
    return;
  InplaceSearchCheckPosition();
  // ActiveRecord counts from zero within the buffer: record 3 under a title and a filter row is
  // grid row 5.
  const Integer Target = DataLink()->ActiveRecord() + TopDataOffset();
  Integer TargetCol = Col();
  // Fixed less frozen columns leaves the indicator, so the current cell can stand in a frozen
  // column but not in the indicator.
  if (TargetCol < FixedColCount() - FrozenColCount())
    TargetCol = FixedColCount() - FrozenColCount();
  // The buffer may briefly hold more records than there are rows; the move then waits until
  // UpdateRowCount has added them.
  if (Target != Row() && Target < RowCount()) {
    if (!FOptions.Contains(dgAlwaysShowEditor))
      HideEditor();
    MoveCurrentCell(TargetCol, Target, false, false);
    InvalidateEditor();
  }
  // Remembered so that Scroll can repaint the row the selection has left.
  FSelRow = Row();
}

Integer TCustomDBGridEh::MoveBy(Integer Distance)
{
  if (IsGroupingWorks())
    return GroupDataMoveBy(Distance, false);
  return DataLink()->Active() ? DataLink()->MoveBy(Distance) : 0;
}

// A non-zero Distance means other records now fill the rows, so everything is repainted. With zero
// only the current record moved within the buffer, and repainting the old and the new row is
// enough.
void TCustomDBGridEh::Scroll(Integer Distance)
{
  if (UseViewScroll()) {
    ViewDataSetScrolled(Distance);
    return;
  }
  if (!HandleAllocated())
    return;
  // Rows have to exist for the active record before UpdateActive can move to it.
  if (DataLink()->ActiveRecord() >= RowCount() - TopDataOffset())
    UpdateRowCount();
  // Taken before UpdateActive overwrites FSelRow with the new row.
  const Integer OldSelRow = FSelRow;
  UpdateScrollBars();
  UpdateActive();
  if (FIndicatorOptions.Contains(gioShowRecNoEh) && CheckIndicatorColWidthChanged())
    LayoutChanged();
  if (Distance != 0) {
    HideEditor();
    Invalidate();
  } else {
    if (OldSelRow >= 0)
      InvalidateRow(OldSelRow);
    InvalidateRow(Row());
  }
  if (FOptions.Contains(dgAlwaysShowEditor))
    ShowEditor();
}

// A sequenced dataset scrolls by record numbers; any other has five stops.
void TCustomDBGridEh::GetDataForVertScrollBar(Integer& APosition, Integer& AMin, Integer& APageSize, Integer& AMax)
{
  // Every row of a memory table's view is a grid row: the bar scrolls rows.
  if (IsExtendedScrollingMode()) {
    inherited::GetDataForVertScrollBar(APosition, AMin, APageSize, AMax);
    return;
  }
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!DS) {
    // A page of 2 over the range 0 to 1 covers all of it, which leaves the bar nothing to scroll.
    APosition = 0;
    AMin = 0;
    APageSize = 2;
    AMax = 1;
    return;
  }
  if (DS->IsSequenced()) {
    AMin = 1;
    APageSize = VisibleDataRowCount();
    // The range is stretched by a page less one so that the thumb can reach the last record: 100
    // records with a page of 10 give a maximum of 109, and the highest thumb position is 109 - 10
    // + 1 = 100.
    AMax = std::max(DS->RecordCount(), 0) + APageSize - 1;
    APosition = std::max(DS->RecNo(), 1);
    return;
  }
  AMin = 0;
  APageSize = 0;
  AMax = 4;
  // Only the ends and the middle are shown. Stops 1 and 3 are never reported, but ScrollVertByCode
  // reads them as a page up or down.
  APosition = DS->Bof() ? 0 : DS->Eof() ? 4 : 2;
}

void TCustomDBGridEh::ScrollVertByCode(TScrollCode ScrollCode, Integer Pos)
{
  if (!DataLink()->Active() || IsExtendedScrollingMode()) {
    inherited::ScrollVertByCode(ScrollCode, Pos);
    return;
  }
  TDataSet* DS = DataLink()->DataSet();
  switch (ScrollCode) {
    case scLineUp:
      // Moving by the place in the buffer plus one reaches the record just above the top row, so
      // the view scrolls at once. From record 3 that is -4.
      MoveBy(-(DataLink()->ActiveRecord() + 1));
      break;
    case scLineDown:
      // With 10 buffered records and record 3 active the move is 7: six to the last row and one
      // past it.
      MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord());
      break;
    case scPageUp:
      MoveBy(-VisibleDataRowCount());
      break;
    case scPageDown:
      MoveBy(VisibleDataRowCount());
      break;
    case scPosition:
      if (DS->IsSequenced()) {
        DS->SetRecNo(std::clamp(Pos, 1, std::max(DS->RecordCount(), 1)));
        break;
      }
      if (Pos == 0)
        DS->First();
      else if (Pos == 1)
        MoveBy(-VisibleDataRowCount());
      else if (Pos == 3)
        MoveBy(VisibleDataRowCount());
      else if (Pos == 4)
        DS->Last();
      break;
    case scTrack:
      // Without record numbers a drag has no record to follow, so it moves nothing until a
      // position is set.
      if (DS->IsSequenced())
        MoveBy(Pos - DS->RecNo());
      break;
    case scTop:
      DS->First();
      break;
    case scBottom:
      DS->Last();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Column widths the user or code changed in the grid.

void TCustomDBGridEh::ColWidthsChanged()
{
  // In the row panel the grid column is the panel: the cells keep their widths.
  if ((!DataLink()->Active() && Columns()->State() != csCustomized) || RowPanelActive() || !AcquireLayoutLock()) {
    inherited::ColWidthsChanged();
    PlaceRowDetailPanel();
    PlaceFilterEdit();
    InvalidateEditor();
    if (OnColWidthsChanged && !RaiseEvent(this, OnColWidthsChanged, this))
      return;
    return;
  }
  // The lock was taken by the last test of the condition above, which is reached only when the
  // other tests let it through. EndLayout gives it back on every way out of this branch.
  ScopeExit Relayout([&] { EndLayout(); });
  inherited::ColWidthsChanged();
  const Integer Line = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
  TColumnEh* First = FirstVisibleColumn();
  for (Integer GridCol = FIndicatorOffset; GridCol < GetFullColCount(); ++GridCol) {
    TColumnEh* C = GridColumn(GridCol);
    if (!C)
      continue;
    if (!C->Visible()) {
      if (ColWidths(GridCol) != Line)
        SetColWidths(GridCol, Line);
      continue;
    }
    const Integer Extra = C == First ? FExtraFirstColumnWidth : 0;
    // The limits apply to the column alone, so the line and indent come off first and go back on
    // after. A grid width of 120 with a line of 1 and an indent of 18 is 101; a limit of 90 turns
    // it into 90 + 18 + 1 = 109.
    const Integer W = C->ClampWidth(ColWidths(GridCol) - Line - Extra) + Extra;
    if (ColWidths(GridCol) != W + Line)
      SetColWidths(GridCol, W + Line);
  }
  for (Integer GridCol = FIndicatorOffset; GridCol < GetFullColCount(); ++GridCol) {
    TColumnEh* C = GridColumn(GridCol);
    if (!C || !C->Visible())
      continue;
    const Integer NewW = ColWidths(GridCol) - Line - (C == First ? FExtraFirstColumnWidth : 0);
    if (IsAutoFitColWidthsActive() && FOptionsEh.Contains(dghResizeWholeRightPart) && NewW != C->Width()) {
      ResizeWholeRightPart(C, NewW);
      continue;
    }
    // A column outside the sharing simply takes the new width.
    if (!IsAutoFitColWidthsActive() || !C->AutoFitColWidth()) {
      C->SetWidth(NewW);
      continue;
    }
    // Besides skipping unchanged columns, this keeps the scaling below from dividing by a zero
    // width.
    if (NewW == C->Width() || C->Width() == 0)
      continue;
    const Integer OldInit = C->InitWidth();
    // An InitWidth of 100 shown at 200 and resized to 150 becomes 75, and the next visible column
    // gains the 25. The sum of the shares stays the same unless the neighbour is stopped at zero,
    // so the other columns keep theirs.
    C->SetInitWidth(MulDiv(OldInit, NewW, C->Width()));
    for (Integer Next = C->Index() + 1; Next < Columns()->Count(); ++Next)
      if (Columns()->Columns(Next)->Visible()) {
        TColumnEh* N = Columns()->Columns(Next);
        N->SetInitWidth(std::max(N->InitWidth() + OldInit - C->InitWidth(), 0));
        break;
      }
  }
  PlaceRowDetailPanel();
  InvalidateEditor();
  if (OnColWidthsChanged)
    RaiseEvent(this, OnColWidthsChanged, this);
}

// The auto-fit columns right of a sized one share what it took or gave up,
// each by its share.
void TCustomDBGridEh::ResizeWholeRightPart(TColumnEh* Column, Integer NewWidth)
{
  // Read before any setter runs, because the shares on the right are worked out from the old
  // width.
  const Integer OldWidth = Column->Width();
  if (Column->AutoFitColWidth() && OldWidth > 0)
    Column->SetInitWidth(MulDiv(NewWidth, Column->InitWidth(), OldWidth));
  else if (Column->AutoFitColWidth())
    Column->SetInitWidth(NewWidth);
  else
    Column->SetWidth(NewWidth);
  std::vector<TColumnEh*> Right;
  Integer SumRight = 0;
  for (Integer I = Column->Index() + 1; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (C->Visible() && C->AutoFitColWidth()) {
      Right.push_back(C);
      SumRight += C->Width();
    }
  }
  // Two columns 100 wide with InitWidth 50 stand right of one shrunk from 80 to 60: each gets (200
  // + 80 - 60) * 50 / 200 = 55. The floor of 1 holds when the sized column takes more than they
  // have.
  for (TColumnEh* C : Right)
    C->SetInitWidth(std::max(MulDiv(SumRight + OldWidth - NewWidth, C->InitWidth(), SumRight), 1));
}

// ---------------------------------------------------------------------------
// Layout properties.

void TCustomDBGridEh::SetRowHeight(Integer Value)
{
  // Negative values become zero, which means not set: with both this and the line count at zero
  // the height follows the font.
  Value = std::max(Value, 0);
  if (Value == FNewRowHeight)
    return;
  FNewRowHeight = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetRowLines(Integer Value)
{
  Value = std::max(Value, 0);
  if (Value == FRowLines)
    return;
  FRowLines = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetFooterRowCount(Integer Value)
{
  // A negative count is ignored and the old one stays, unlike the row height and line setters,
  // which turn it into zero.
  if (Value < 0 || Value == FFooterRowCount)
    return;
  FFooterRowCount = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetContraColCount(Integer Value)
{
  // The check sees the value as given, before negatives are raised to zero.
  CheckContraColCount(Value);
  Value = std::max(Value, 0);
  if (Value == FContraColCount)
    return;
  FContraColCount = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetFrozenCols(Integer Value)
{
  if (Value < 0 || Value == FFrozenCols)
    return;
  // While loading, the columns may not be there yet to compare with, so the value is stored as it
  // comes. Later at least one column must remain: 5 columns, one of them contra, with an indicator
  // give ColCount 5 and allow at most 3 frozen.
  if (!IsLoading() && (DataLink()->Active() || Columns()->State() == csCustomized) &&
      Value >= ColCount() - FIndicatorOffset)
    RaiseInvalidGridOperationEh(QStringLiteral("Frozen column count must be less than scrollable column count"));
  FFrozenCols = Value;
  LayoutChanged();
}

void TCustomDBGridEh::SetAutoFitColWidths(bool Value)
{
  if (Value == FAutoFitColWidths)
    return;
  FAutoFitColWidths = Value;
  // At design time only the flag changes and the columns keep their widths, as
  // IsAutoFitColWidthsActive is false there too.
  if (ComponentState().Contains(csDesigning))
    return;
  // Turning the fit off restores each column's InitWidth as its width. Turning it on makes the
  // present widths the shares, except while loading, when the InitWidth values are left as they
  // are.
  if (!Value) {
    BeginLayout();
    ScopeExit End([&] { EndLayout(); });
    for (Integer I = 0; I < Columns()->Count(); ++I)
      Columns()->Columns(I)->SetWidth(Columns()->Columns(I)->InitWidth());
  } else if (!IsLoading()) {
    for (Integer I = 0; I < Columns()->Count(); ++I)
      Columns()->Columns(I)->SetInitWidth(Columns()->Columns(I)->Width());
  }
  LayoutChanged();
}

void TCustomDBGridEh::SetMinAutoFitWidth(Integer Value)
{
  FMinAutoFitWidth = Value;
  LayoutChanged();
}

void TCustomDBGridEh::Resize()
{
  inherited::Resize();
  if (IsLoading() || IsDestroying())
    return;
  if (FSearchPanel->Visible())
    UpdateSearchPanelBounds();
  // A new client width changes every share, so the whole layout runs. Without auto-fit only the
  // number of rows that fit can change.
  if (IsAutoFitColWidthsActive()) {
    LayoutChanged();
    InvalidateEditor();
    return;
  }
  // The bars are updated on both sides of the row count: that count is worked out from the client
  // length, and the bar's page follows from the count.
  UpdateScrollBars();
  UpdateRowCount();
  UpdateScrollBars();
  PlaceFilterEdit();
}

// ---------------------------------------------------------------------------
// Multi-level titles.

namespace {

// The caption's first part and what follows its run of separators; parts
// are separated by runs of "|", leading ones skipped.
bool SplitFirstPart(const String& Text, String& First, String& Rest)
{
  // "Address|City" gives "Address" and "City"; "||A||B|C" gives "A" and "B|C", leaving later
  // separators for the next round.
  Integer I = 0;
  while (I < Text.size() && Text[I] == QLatin1Char('|'))
    ++I;
  const Integer Bar = Text.indexOf(QLatin1Char('|'), I);
  if (Bar < 0)
    return false;
  Integer J = Bar;
  while (J < Text.size() && Text[J] == QLatin1Char('|'))
    ++J;
  // A caption with nothing after its separators, such as "A|", is not split and keeps its text, so
  // no empty title is made below it.
  if (J >= Text.size())
    return false;
  First = Text.mid(I, Bar - I);
  Rest = Text.mid(J);
  return true;
}

} // namespace

void TDBGridMultiTitleNodeEh::CreateText(const String& AText, Integer AHeight, Integer AWidth)
{
  SetText(AText);
  FHeight = AHeight;
  FWidth = AWidth;
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleNodeEh::GetNextSibling() const
{
  TDBGridMultiTitleNodeEh* P = GetParent();
  if (!P)
    return nullptr;
  const Integer I = Index() + 1;
  // The last child wraps round to the first, and an only child gets itself back, so a loop over
  // siblings needs its own end condition.
  return P->GetItem(I < P->Count() ? I : 0);
}

TDBGridMultiTitleTreeListEh::TDBGridMultiTitleTreeListEh(TTreeNodeClassEh ItemClass) : TTreeListEh(ItemClass)
{
  Root()->FNodeType = gmtnRootEh;
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::CreateChild(const String& AText, Integer AHeight, Integer AWidth)
{
  // The node is not in the tree yet: the caller has to attach it. Hold guards it until the text
  // and sizes are set.
  auto* Node = static_cast<TDBGridMultiTitleNodeEh*>(CreateNode(String(), nullptr));
  TNewTreeNodeEh Hold(Node);
  Node->CreateText(AText, AHeight, AWidth);
  Hold.Release();
  return Node;
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::Add(TDBGridMultiTitleNodeEh* AAfter, const String& AText,
                                                           Integer AHeight, Integer AWidth)
{
  return AddChild(AAfter, AText, AHeight, AWidth, naAddAfterEh);
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::AddChild(TDBGridMultiTitleNodeEh* ANode, const String& AText,
                                                                Integer AHeight, Integer AWidth,
                                                                TNodeAttachModeEh Mode)
{
  auto* Node = CreateChild(AText, AHeight, AWidth);
  TNewTreeNodeEh Hold(Node);
  AddNode(Node, ANode, Mode, true);
  Hold.Release();
  return Node;
}

// Puts a new super-title in the place of the children from AFrom to ATo and moves them under it.
// Both must be children of the same parent, in that order; otherwise it throws before anything is
// changed.
TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::Union(TDBGridMultiTitleNodeEh* AFrom,
                                                             TDBGridMultiTitleNodeEh* ATo, const String& AText,
                                                             Integer AHeight)
{
  TDBGridMultiTitleNodeEh* Parent = AFrom->GetParent();
  if (!Parent || ATo->GetParent() != Parent || ATo->Index() < AFrom->Index())
    throw Exception(QStringLiteral("ATo not in level"));
  const Integer First = AFrom->Index();
  const Integer Last = ATo->Index();
  // The super-title goes in after ATo, so the indexes of the run being moved stay valid.
  TDBGridMultiTitleNodeEh* Super = Add(ATo, AText, AHeight, 0);
  Super->VLineWidth = ATo->VLineWidth;
  for (Integer I = First; I <= Last; ++I) {
    // Each move takes the first of the run out of the parent's list.
    TDBGridMultiTitleNodeEh* Moved = Parent->GetItem(First);
    MoveTo(Moved, Super, naAddChildEh, true);
    // The super-title takes its height out of the nodes below it, which keeps the total as it was.
    Moved->FHeight -= AHeight;
    // Each child adds its width and a line, and the last line is taken off after the loop. Widths
    // of 50, 60 and 70 with lines of 1 give 183 - 1 = 182.
    Super->FWidth += Moved->FWidth + Super->VLineWidth;
  }
  if (Super->VLineWidth > 0)
    Super->FWidth -= Super->VLineWidth;
  return Super;
}

// Each round lifts one shared first part out of a run of leaves and starts over. "A|B|X" and
// "A|B|Y" first go under A as "B|X" and "B|Y", then under B within A. Every round shortens at
// least one caption, so the work ends when no caption can be split.
void TDBGridMultiTitleTreeListEh::SplitCaptions(const std::vector<TDBGridMultiTitleLeafEh>& Leaves)
{
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (std::size_t I = 0; I < Leaves.size() && !Changed; ++I) {
      TDBGridMultiTitleNodeEh* L = Leaves[I].FLeaf;
      String P, Rest;
      if (!SplitFirstPart(L->Text(), P, Rest))
        continue;
      std::size_t Last = I;
      // The run ends at the first leaf that differs, so equal parts with another column between
      // them become two separate super-titles.
      for (std::size_t J = I + 1; J < Leaves.size(); ++J) {
        TDBGridMultiTitleNodeEh* Next = Leaves[J].FLeaf;
        String NextP, NextRest;
        // Only siblings are joined: leaves of one depth under different
        // super-titles stay apart.
        if (!SplitFirstPart(Next->Text(), NextP, NextRest) || NextP != P || Next->GetParent() != L->GetParent())
          break;
        Last = J;
      }
      for (std::size_t J = I; J <= Last; ++J) {
        String First, Tail;
        SplitFirstPart(Leaves[J].FLeaf->Text(), First, Tail);
        Leaves[J].FLeaf->SetText(Tail);
      }
      // The height given here is provisional; CalcMultiTitleNodeHeights sets the final one.
      Union(L, Leaves[Last].FLeaf, P, 20);
      Changed = true;
    }
  }
}

void TDBGridMultiTitleTreeListEh::CreateFieldTree(TCustomDBGridEh* AAxisGrid)
{
  TCustomDBGridEh* G = AAxisGrid;
  Clear();
  // The array points at nodes of the tree, so it is emptied together with it.
  G->FLeafFieldArr.clear();
  const bool ColLines = G->Options().Contains(dgColLines);
  const bool TitleVertLines = G->TitleParams()->VertLines();
  const bool FilterButtonsAlways = G->STFilter()->FilterButtonDrawTime() == fbdtAlwaysEh;
  for (Integer I = 0; I < G->Columns()->Count(); ++I) {
    TColumnEh* C = G->Columns()->Columns(I);
    // For a hidden column the width and the line set below always cancel out: -1 and 1, or 0 and
    // 0. It therefore adds nothing to the width of a super-title above it.
    Integer Width = C->Visible() ? C->FullWidth() : (ColLines ? -1 : 0);
    TDBGridMultiTitleNodeEh* Leaf = AddChild(Root(), C->Title()->Caption(), G->FTitleRowHeight, Width, naAddChildEh);
    Leaf->FColumn = C;
    Leaf->FNodeType = gmtnColumnTitleEh;
    // Space for the sort marker and a filter button that is always drawn is kept out of the width
    // the caption may wrap in.
    Leaf->FWIndent = C->Title()->SortMarker() != smNoneEh ? 16 : 0;
    const Integer FilterButton = C->Title()->GetFilterButtonAreaWidth();
    if (FilterButton > 0 && FilterButtonsAlways)
      Leaf->FWIndent += FilterButton;
    // The leaf's width holds the line after it only when the title draws
    // the line the grid would not.
    if (TitleVertLines) {
      Leaf->VLineWidth = 1;
      if (!ColLines)
        Leaf->FWidth -= 1;
    } else {
      Leaf->VLineWidth = 0;
      if (ColLines)
        Leaf->FWidth += 1;
    }
    G->FLeafFieldArr.push_back({C, Leaf});
  }
  // The leaves are all direct children of the root at this point, in column order, which lets
  // neighbours with a common first part be joined.
  SplitCaptions(G->FLeafFieldArr);
}

void TDBGridMultiTitleTreeListEh::ClearDrawn(TDBGridMultiTitleNodeEh* Node)
{
  Node->FDrawn = false;
  for (Integer I = 0; I < Node->Count(); ++I)
    ClearDrawn(Node->GetItem(I));
}

// Writes the tree as text, children in braces: a super-title A over X and Y followed by a plain B
// gives A{X,Y},B.
String TDBGridMultiTitleTreeListEh::Outline(const TDBGridMultiTitleNodeEh* Node)
{
  QStringList Parts;
  for (Integer I = 0; I < Node->Count(); ++I) {
    const TDBGridMultiTitleNodeEh* Child = Node->GetItem(I);
    Parts << (Child->Count() == 0 ? Child->Text()
                                  : Child->Text() + QLatin1Char('{') + Outline(Child) + QLatin1Char('}'));
  }
  return Parts.join(QLatin1Char(','));
}

// The height of Node's subtree; the cells of one level end flush.
Integer TCustomDBGridEh::CalcMultiTitleNodeHeights(TDBGridMultiTitleNodeEh* Node)
{
  if (Node->Count() == 0)
    return 0;
  TCanvas* C = Canvas();
  std::vector<Integer> Subtree(std::size_t(Node->Count()));
  Integer Most = 0;
  for (Integer I = 0; I < Node->Count(); ++I) {
    TDBGridMultiTitleNodeEh* Child = Node->GetItem(I);
    Subtree[std::size_t(I)] = CalcMultiTitleNodeHeights(Child);
    // Super-titles belong to no column and are measured in the grid's title font.
    TColumnTitleEh* Title = Child->FNodeType == gmtnColumnTitleEh ? Child->FColumn->Title() : nullptr;
    C->Font()->Assign(Title ? Title->Font() : TitleFont());
    const Integer Inner = Title ? (Flat() ? 3 : 2) : (Flat() ? 1 : 0);
    Integer TextWidth = Child->FWidth - 4 - Child->FWIndent - Inner - (Title ? Title->ImageAreaWidth() : 0);
    // The margins can be wider than a narrow column; a width of at least 1 still lets the text be
    // measured.
    TextWidth = std::max(TextWidth, 1);
    Integer Own = 0;
    // Hidden columns have no width left here and add no height of their own, so a long hidden
    // caption does not raise the title row.
    if (Child->FWidth > 0) {
      // A title that shows its image alone is measured as an empty line.
      const bool ImageOnly = Title && FTitleParams->Images() && Title->ImageIndex() != -1 && !Title->ShowImageAndText();
      String Text = ImageOnly ? String() : Child->Text();
      if (Text.isEmpty())
        Text = QStringLiteral(" ");
      if (Title && Title->Orientation() == tohVertical) {
        // Vertical text runs along the height, so its length decides how tall the cell is.
        Own = C->TextWidth(Text) + 6;
      } else {
        TRect R(0, 0, TextWidth, 0);
        // With tfCalcRect nothing is drawn: the rectangle only grows to the height of the wrapped
        // text.
        C->TextRect(R, Text, {tfCalcRect, tfWordBreak});
        Own = R.Height() + FTitleParams->VTitleMargin();
      }
    }
    Integer Total = Own > 0 ? Own + Subtree[std::size_t(I)] : Subtree[std::size_t(I)];
    if (FTitleParams->BorderInFillStyle() && Node->FNodeType == gmtnRootEh)
      Total += 1;
    Most = std::max(Most, Total);
  }
  for (Integer I = 0; I < Node->Count(); ++I) {
    TDBGridMultiTitleNodeEh* Child = Node->GetItem(I);
    // A column title fills the level to the bottom, while a super-title takes what its children
    // leave. With a super-title of 20 over children of 20 beside a column title of 50, the
    // super-title becomes 30 and the column title 50.
    Child->FHeight = Child->FNodeType == gmtnColumnTitleEh ? Most : Most - Subtree[std::size_t(I)];
  }
  Node->FHeight = Most;
  return Most;
}
