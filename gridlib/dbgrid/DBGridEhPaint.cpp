// DBGridEhPaint.cpp: the data-aware grid's cells by area (data, title,
// indicator, footer) and what the mouse and keys do to rows and titles.
#include "gridlib/dbgrid/DBGridEh.h"

#include "platform/rtl/ScopeExit.h"

#include <algorithm>

template <class F>
void TCustomDBGridEh::WithRowRecord(Integer ARow, F&& Fn)
{
  const Integer Old = DataLink()->ActiveRecord();
  DataLink()->SetActiveRecord(ARow);
  ScopeExit Back([&] { DataLink()->SetActiveRecord(Old); });
  Fn();
}

TCellAreaTypeEh TCustomDBGridEh::GetCellAreaType(Integer ACol, Integer ARow, Integer& AreaCol, Integer& AreaRow)
{
  TCellAreaTypeEh Result;
  if (ACol < FIndicatorOffset) {
    Result.HorzType = hctIndicatorEh;
    AreaCol = ACol;
  } else {
    Result.HorzType = hctDataEh;
    AreaCol = ACol - FIndicatorOffset;
  }
  if (ARow < TitleRowCount()) {
    Result.VertType = vctTitleEh;
    AreaRow = ARow;
  } else if (ARow < TopDataOffset()) {
    Result.VertType = vctSubTitleEh;
    AreaRow = ARow - TitleRowCount();
  } else if (ARow < RowCount()) {
    Result.VertType = vctDataEh;
    AreaRow = ARow - TopDataOffset();
  } else {
    Result.VertType = vctFooterEh;
    AreaRow = ARow - RowCount();
  }
  return Result;
}

bool TCustomDBGridEh::CanSelectCell(Integer ACol, Integer ARow)
{
  return ACol >= FIndicatorOffset && ARow >= TopDataOffset() && ARow < RowCount();
}

bool TCustomDBGridEh::IsCurrentRowHighlighted()
{
  return FOptions.Contains(dgRowSelect) && DefaultDrawing() && Focused();
}

// ---------------------------------------------------------------------------
// Cells.

void TCustomDBGridEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  if (Area.HorzType == hctIndicatorEh) {
    DrawIndicatorCell(ACol, ARow, ARect, State);
    return;
  }
  TColumnEh* Column = GridColumn(ACol);
  switch (Area.VertType) {
    case vctFooterEh:
      DrawFooterCell(AreaCol, AreaRow, Column, ARect, State);
      break;
    case vctDataEh:
      if (Column)
        DrawColumnDataCell({ACol, ARow}, {AreaCol, AreaRow}, Column, ARect, State);
      else {
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ARect);
      }
      break;
    default:
      DrawTitleCell(ACol, ARow, Column, ARect, State);
      break;
  }
}

// The row's colour when odd and even rows differ and the dataset numbers its
// records; the column's colour otherwise.
static TColor RowBackground(TCustomDBGridEh* Grid, TColumnEh* Column)
{
  TDataSet* DS = Grid->DataLink()->DataSet();
  if (Column->Color() != Grid->Color() || Grid->OddRowColor() == Grid->EvenRowColor() || !DS || !DS->IsSequenced())
    return Column->Color();
  return DS->RecNo() % 2 != 0 ? Grid->OddRowColor() : Grid->EvenRowColor();
}

void TCustomDBGridEh::DrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnEh* Column, TRect ARect,
                                         TGridDrawState State)
{
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Column->Color());
  const bool HasRecord = DataLink()->Active() && AreaCell.Y >= 0 && AreaCell.Y < DataLink()->RecordCount();
  if (!HasRecord) {
    C->FillRect(ARect);
    return;
  }
  WithRowRecord(AreaCell.Y, [&] {
    TAxisColCellParamsEh* P = GetColCellParamsEh();
    Column->FillColCellParams(P);
    FCellFont->Assign(Column->Font());
    P->SetFont(FCellFont.get());
    P->SetBackground(RowBackground(this, Column));
    P->SetState(State);
    P->SetCol(Cell.X);
    P->SetRow(Cell.Y);
    P->SetCellRect(ARect);
    P->SetSuppressActiveCellColor(false);
    P->SetThe3DRect(IsCell3D(Cell.X, Cell.Y, State));
    TColor Background = P->Background();
    GetCellParams(Column, P->Font(), Background, State);
    P->SetBackground(Background);
    if (Column->OnGetCellParams)
      Column->OnGetCellParams(this, Column, P->Font(), Background, State);
    P->SetBackground(Background);
    C->Font()->Assign(P->Font());
    DefaultDrawDataCell(Cell, AreaCell, Column, ARect, P);
    if (OnDrawColumnCell)
      OnDrawColumnCell(this, ARect, AreaCell.X, Column, P->State());
  });
}

// The shared style decides a data cell's selection colours.
bool TCustomDBGridEh::HighlightDataCellColor(Integer AreaCol, Integer AreaRow, const String& Value,
                                             TGridDrawState State, TColor& AColor, TFont* AFont)
{
  if (!FStyle)
    return inherited::HighlightDataCellColor(AreaCol, AreaRow, Value, State, AColor, AFont);
  return FStyle->HighlightDataCellColor(this, DataColToGridCol(AreaCol), AreaRow + TopDataOffset(), AreaCol,
                                        AreaRow, Value, State, false, AColor, AFont);
}

void TCustomDBGridEh::DrawTitleSortMarker(TColumnEh* Column, TPoint Centre)
{
  const TSortMarkerEh Marker = Column->Title()->SortMarker();
  const TSortMarkerStyleEh MarkerStyle = FTitleParams->SortMarkerStyle();
  // Without a style (after the unit's end) no marker shows.
  if (!FStyle)
    return;
  const TSize S = FStyle->GetSortMarkerSize(Canvas(), MarkerStyle);
  const TRect R(Centre.X - S.cx / 2, Centre.Y - S.cy / 2, Centre.X - S.cx / 2 + S.cx, Centre.Y - S.cy / 2 + S.cy);
  FStyle->DrawSortMarker(Canvas(), MarkerStyle, Column, Marker, false, R);
}

// The shared style fills the title by the title parameters' fill style,
// with its frame and its border lines.
TColor TCustomDBGridEh::DrawTitleBackground(TColumnEh* Column, TRect ARect, TGridDrawState State, bool Pressed)
{
  TCanvas* C = Canvas();
  const TColor Fill = Column ? Column->Title()->Color() : FTitleParams->Color();
  C->Brush()->SetColor(Fill);
  const TColor FontColor = FTitleParams->Font()->Color();
  if (!FStyle) {
    C->FillRect(ARect);
    return FontColor;
  }
  TDBGridDrawFixedStateEh S;
  S.FillStyle = FTitleParams->GetActualFillStyle();
  S.FillColor = Fill;
  S.StartGradientColor = FTitleParams->SecondColorStored() ? FTitleParams->SecondColor() : clDefault;
  S.Pressed = Pressed;
  S.HotTrack = State.Contains(gdHotTrack);
  S.The3DRect = FOptionsEh.Contains(dghFixed3D);
  S.HorzBorderInFillStyle = FTitleParams->BorderInFillStyle() && FTitleParams->HorzLines();
  S.VertBorderInFillStyle = FTitleParams->BorderInFillStyle() && FTitleParams->VertLines();
  S.HorzLineColor = FTitleParams->GetHorzLineColor();
  S.VertLineColor = FTitleParams->GetVertLineColor();
  S.FontColor = FontColor;
  TRect Inside;
  FStyle->DrawFixedCellBackground(this, C, ARect, true, Inside, State, S);
  return S.FontColor;
}

void TCustomDBGridEh::DrawTitleCell(Integer ACol, Integer ARow, TColumnEh* Column, TRect ARect, TGridDrawState State)
{
  (void)ARow;
  TCanvas* C = Canvas();
  const bool Pressed = FDBGridEhState == dgsTitleDown && FPressedCol == ACol;
  TDBGridMultiTitleNodeEh* Leaf = Column && IsUseMultiTitle() ? ColumnLeaf(Column->Index()) : nullptr;
  if (Leaf)
    DrawSuperTitles(ACol, Column, ARect);
  const TColor StyledFontColor = DrawTitleBackground(Column, ARect, State, Pressed);
  if (!Column)
    return;
  TRect TextRect = ARect;
  const Integer Marking = Column->Title()->GetSortMarkingWidth();
  TextRect.Right -= Marking;
  if (Pressed)
    TextRect.Offset(1, 1);
  C->Font()->Assign(Column->Title()->Font());
  // A custom style gives the titles its own text colour.
  if (FStyle && FStyle->IsCustomStyleActive())
    C->Font()->SetColor(StyledFontColor);
  // A leaf of multi-level titles shows only its own part, wrapped.
  const String Caption = Leaf ? Leaf->Text : Column->Title()->Caption();
  WriteCellText(C, TextRect, false, 2, 2, Caption, Column->Title()->Alignment(), tlTop, Leaf != nullptr,
                Column->Title()->EndEllipsis(), 0, 0, UseRightToLeftAlignment(), Leaf == nullptr);
  if (Marking <= 0 || Column->Title()->SortMarker() == smNoneEh)
    return;
  // The marker in the style's shape, centred in its 16 pixels; the sort
  // index beside it when several columns are sorted.
  const Integer CX = ARect.Right - Marking + 8;
  const Integer CY = (ARect.Top + ARect.Bottom) / 2;
  DrawTitleSortMarker(Column, TPoint(CX, CY));
  if (FSortMarkedColumns.size() >= 2) {
    AssignSortIndexFont(C->Font());
    C->Brush()->SetColor(Column->Title()->Color());
    WriteCellText(C, TRect(CX + 6, ARect.Top, ARect.Right, ARect.Bottom), false, 0, 2,
                  String::number(Column->Title()->SortIndex()), taLeftJustify, tlTop, false, false, 0, 0, false,
                  true);
  }
}

namespace {

void CollectLeaves(const TDBGridMultiTitleNodeEh* Node, std::vector<const TDBGridMultiTitleNodeEh*>& Leaves)
{
  if (Node->NodeType == gmtnColumnTitleEh)
    Leaves.push_back(Node);
  for (const auto& Child : Node->Items)
    CollectLeaves(Child.get(), Leaves);
}

} // namespace

// The super-titles above a column's leaf, each drawn once a paint across the
// columns it spans; the leaf keeps the part below them, with its own line.
void TCustomDBGridEh::DrawSuperTitles(Integer ACol, TColumnEh* Column, TRect& ARect)
{
  TDBGridMultiTitleNodeEh* Leaf = ColumnLeaf(Column->Index());
  std::vector<TDBGridMultiTitleNodeEh*> Chain;
  for (TDBGridMultiTitleNodeEh* N = Leaf->Parent; N && N->NodeType == gmtnSuperTitleEh; N = N->Parent)
    Chain.insert(Chain.begin(), N);
  TCanvas* C = Canvas();
  const bool Lines = FOptions.Contains(dgColLines);
  const bool HorzLines = FOptions.Contains(dgRowLines);
  const TColor LineColor = GridLineColors()->GetDarkColor();
  Integer Top = ARect.Top;
  for (TDBGridMultiTitleNodeEh* Super : Chain) {
    const Integer Bottom = Top + Super->Height - 1;
    if (!Super->Drawn) {
      Super->Drawn = true;
      std::vector<const TDBGridMultiTitleNodeEh*> Leaves;
      CollectLeaves(Super, Leaves);
      TRect R(ARect.Left, Top, ARect.Right, Bottom);
      bool Before = true;
      for (const TDBGridMultiTitleNodeEh* L : Leaves) {
        if (L == Leaf) {
          Before = false;
          continue;
        }
        const Integer W = ColWidths(DataColToGridCol(L->Column->Index()));
        if (Before)
          R.Left -= W;
        else
          R.Right += W;
      }
      C->Brush()->SetColor(FTitleParams->Color());
      C->FillRect(R);
      C->Font()->Assign(TitleFont());
      TRect TextRect = R;
      TextRect.Right -= Lines ? 1 : 0;
      WriteCellText(C, TextRect, false, 2, 2, Super->Text, taCenter, tlTop, true, false, 0, 0,
                    UseRightToLeftAlignment(), false);
      C->Pen()->SetColor(LineColor);
      if (HorzLines) {
        C->MoveTo(R.Left, Bottom);
        C->LineTo(R.Right, Bottom);
      }
      if (Lines) {
        C->MoveTo(R.Right - 1, R.Top);
        C->LineTo(R.Right - 1, Bottom + 1);
      }
    }
    Top = Bottom + 1;
  }
  (void)ACol;
  ARect.Top = std::max(Top, ARect.Bottom - Leaf->Height + 1);
  if (Lines) {
    --ARect.Right;
    C->Pen()->SetColor(LineColor);
    C->MoveTo(ARect.Right, ARect.Top);
    C->LineTo(ARect.Right, ARect.Bottom + 1);
  }
}

void TCustomDBGridEh::Paint()
{
  FHeadTree.ClearDrawn();
  inherited::Paint();
}

void TCustomDBGridEh::DrawIndicatorCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  (void)ACol;
  (void)State;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FIndicatorParams->Color());
  DrawFixedCellBackground(C, GetFixedCellDrawStyle(), ARect, false, false, TRect(), clDefault);
  if (FOptionsEh.Contains(dghFixed3D))
    DrawCell3DFrame(C, ARect, false, true, true, Flat());
  if (ARow < TopDataOffset() || ARow >= RowCount() || !DataLink()->Active())
    return;
  const Integer DataRow = ARow - TopDataOffset();
  if (FOptionsEh.Contains(dghShowRecNo) && DataRow < DataLink()->RecordCount()) {
    Integer RecNo = 0;
    WithRowRecord(DataRow, [&] { RecNo = DataLink()->DataSet()->RecNo(); });
    // A step below one would divide by zero: every number shows then.
    const Integer Step = std::max(FIndicatorParams->RecNoShowStep(), 1);
    if (RecNo > 0 && (RecNo % Step == 0 || RecNo == 1)) {
      C->Font()->Assign(Font());
      C->Font()->SetSize(std::max(C->Font()->Size() - 1, 1));
      TRect R = ARect;
      R.Right -= FOptions.Contains(dgIndicator) ? 11 : 0;
      WriteCellText(C, R, false, 1, 2, String::number(RecNo), taRightJustify, tlTop, false, false, 0, 0, false, true);
    }
  }
  if (!FOptions.Contains(dgIndicator) || DataRow != DataLink()->ActiveRecord())
    return;
  // The state glyph of the current record at the right edge.
  const Integer CX = ARect.Right - 6;
  const Integer CY = (ARect.Top + ARect.Bottom) / 2;
  C->Pen()->SetColor(clBtnText);
  C->Brush()->SetColor(clBtnText);
  switch (DataLink()->DataSet()->State()) {
    case dsEdit:
      C->FillRect(TRect(CX - 1, CY - 4, CX + 1, CY + 5));
      break;
    case dsInsert:
      C->FillRect(TRect(CX - 3, CY - 1, CX + 4, CY + 1));
      C->FillRect(TRect(CX - 1, CY - 3, CX + 1, CY + 4));
      break;
    default:
      C->Polygon({TPoint(CX - 2, CY - 4), TPoint(CX + 2, CY), TPoint(CX - 2, CY + 4)});
      break;
  }
}

void TCustomDBGridEh::DrawFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TRect ARect,
                                     TGridDrawState State)
{
  (void)DataCol;
  (void)Row;
  (void)Column;
  (void)State;
  Canvas()->Brush()->SetColor(FFooterParams->GetColor());
  Canvas()->FillRect(ARect);
  if (FOptionsEh.Contains(dghFooter3D))
    DrawCell3DFrame(Canvas(), ARect, false, true, true, Flat());
}

// Vertical lines follow dgColLines and horizontal ones dgRowLines in every area.
void TCustomDBGridEh::GetCellBorderParams(Integer ACol, Integer ARow, TGridCellBorderTypeEh BorderType,
                                          bool& IsExtent, TColor& Color, bool& Visible)
{
  inherited::GetCellBorderParams(ACol, ARow, BorderType, IsExtent, Color, Visible);
  const bool Vert = BorderType == cbtLeftEh || BorderType == cbtRightEh;
  Visible = FOptions.Contains(Vert ? dgColLines : dgRowLines);
  // Multi-level titles draw their own vertical lines, broken where a
  // super-title spans the columns.
  if (Vert && ARow < TitleRowCount() && ACol >= FIndicatorOffset && IsUseMultiTitle())
    Visible = false;
}

// ---------------------------------------------------------------------------
// In-cell buttons of the data cells.

void TCustomDBGridEh::UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox)
{
  TColumnEh* Column = ARow >= TopDataOffset() && ARow < RowCount() ? GridColumn(ACol) : nullptr;
  if (Column)
    FillPlaceBoxForCell(ACol, ARow, PlaceBox, Column);
  else
    PlaceBox->Clear();
}

void TCustomDBGridEh::DrawPlaceBoxControls(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar, TRect CellRect,
                                           TAxisColCellParamsEh* Params)
{
  TInCellPlaceBoxEh* Box = GetCellPlaceBox(Cell.X, Cell.Y);
  if (!Box) {
    DrawDataCellMainContent(Cell, AreaCell, AxisBar, CellRect, Params,
                            TRect(0, 0, CellRect.Width(), CellRect.Height()));
    return;
  }
  for (Integer I = 0; I < Box->ChildCount(); ++I) {
    TInCellPlaceBoxEh* Child = Box->ChildItem(I);
    if (auto* Control = dynamic_cast<IInCellControlEh*>(Child->Control()))
      Control->DrawInCell(Canvas(), Cell, AreaCell, AxisBar, CellRect, Params, Child);
    else
      DrawDataCellMainContent(Cell, AreaCell, AxisBar, CellRect, Params, Child->CtrlClientRect());
  }
}

void TCustomDBGridEh::UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow)
{
  FHotTrackAxisBar = ARow >= TopDataOffset() && ARow < RowCount() ? GridColumn(ACol) : nullptr;
  if (FHotTrackAxisBar)
    UpdateCellTextBoundsForCell(ACol, ARow, FHotTrackAxisBar);
  else
    FMouseCellTextBounds.clear();
}

// ---------------------------------------------------------------------------
// Hot tracking: only the cells whose look changes repaint.

bool TCustomDBGridEh::IsCellHotTrackable(Integer ACol, Integer ARow)
{
  return !FOptionsEh.Contains(dghHotTrack) || (ACol >= 0 && ARow >= 0);
}

void TCustomDBGridEh::UpdateHotTrack(Integer X, Integer Y)
{
  const TGridCoord Old = HotTrackCell();
  inherited::UpdateHotTrack(X, Y);
  if (LayoutLock() > 0 || UpdateLock() > 0)
    return;
  const TGridCoord New = HotTrackCell();
  const bool InRows = New.Y >= 0 && New.Y < FullRowCount();
  if (New == Old && New.X >= FIndicatorOffset && InRows)
    FHotTrackAxisBar = GridColumn(New.X);
  if (IsUseMultiTitle() && New.Y == TitleRowCount() - 1 && New.Y >= 0 && New.X >= FIndicatorOffset) {
    const TDBGridMultiTitleNodeEh* Leaf = ColumnLeaf(GridColToDataCol(New.X));
    const TRect R = CalcCellRect(New.X, New.Y);
    const bool Over = Leaf && Y - R.Top < R.Height() - Leaf->Height + 1;
    if (Over != FHotTrackMultiTitleOver) {
      FHotTrackMultiTitleOver = Over;
      InvalidateCell(New.X, New.Y);
    }
  } else {
    FHotTrackMultiTitleOver = false;
  }
  // The row follows the mouse: its old and new rows repaint, nothing else.
  if (!FOptionsEh.Contains(dghHotTrack) ||
      !(FOptionsEh.Contains(dghRowHighlight) || FOptions.Contains(dgRowSelect)))
    return;
  const bool Crossed = (Old.X < FIndicatorOffset) != (New.X < FIndicatorOffset);
  if (Old.Y == New.Y && !Crossed)
    return;
  if (Old.Y >= 0 && Old.Y < FullRowCount())
    InvalidateRow(Old.Y);
  if (InRows)
    InvalidateRow(New.Y);
}

// ---------------------------------------------------------------------------
// Cursors.

TCursor DBGridEhColumnSelectCursor()
{
  static const TCursor Cursor = LoadRegisterCursorEh(QStringLiteral("DOWNCUREH"));
  return Cursor;
}

TCursor DBGridEhRowSelectCursor(bool RightToLeft)
{
  static const TCursor Right = LoadRegisterCursorEh(QStringLiteral("RIGHTCUREH"));
  static const TCursor Left = LoadRegisterCursorEh(QStringLiteral("LEFTCUREH"));
  return RightToLeft ? Left : Right;
}

// Rows are selected from the indicator, columns from a title's lowest seven
// pixels, links followed with the hand; sizing keeps its split cursor.
TCursor TCustomDBGridEh::GetCursorAtPos(TPoint Pos)
{
  if ((GridState() != gsNormalEh || FDBGridEhState != dgsNormal) && Cursor() != crDefault)
    return Cursor();
  if (GetSizingStateAt(Pos.X, Pos.Y) == gsColSizingEh)
    return crHSplit;
  const TGridCoord Cell = MouseCoord(Pos.X, Pos.Y);
  if (!DataLink()->Active() || !FOptions.Contains(dgMultiSelect) || Cell.X < 0 || Cell.Y < 0 ||
      IsSizingStateAt(Pos.X, Pos.Y))
    return IsMouseOverCellLink() ? crHandPoint : inherited::GetCursorAtPos(Pos);
  TDataSet* DS = DataLink()->DataSet();
  const bool DataRow = Cell.Y >= TopDataOffset() && Cell.Y < RowCount();
  if (Cell.X < FIndicatorOffset && DataRow && !DS->IsEmpty() && FAllowedSelections.Contains(gstRecordBookmarks) &&
      !FIndicatorOptions.Contains(gioShowRowselCheckboxesEh))
    return DBGridEhRowSelectCursor(UseRightToLeftAlignment());
  if (Cell.X >= FIndicatorOffset && Cell.Y == 0 && FOptions.Contains(dgTitles) && !FOptions.Contains(dgRowSelect) &&
      FAllowedSelections.Contains(gstColumns)) {
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    if (Pos.Y >= R.Bottom - 7)
      return DBGridEhColumnSelectCursor();
  }
  if (IsMouseOverCellLink())
    return crHandPoint;
  return inherited::GetCursorAtPos(Pos);
}

// ---------------------------------------------------------------------------
// Mouse and keys.

void TCustomDBGridEh::CurrentCellMoved(TGridCoord OldCurrent)
{
  inherited::CurrentCellMoved(OldCurrent);
  if (Col() != OldCurrent.X)
    ColEnter();
  if (!DataLink()->Active() || Row() == OldCurrent.Y || Row() < TopDataOffset())
    return;
  const Integer Distance = Row() - TopDataOffset() - DataLink()->ActiveRecord();
  if (Distance != 0)
    MoveBy(Distance);
}

void TCustomDBGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  const TGridCoord Cell = MouseCoord(X, Y);
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
  const bool OnTitle = Cell.X >= FIndicatorOffset && Area.HorzType == hctDataEh && Area.VertType == vctTitleEh &&
                       Cell.Y >= 0 && Button == mbLeft && !IsSizingStateAt(X, Y);
  inherited::MouseDown(Button, Shift, X, Y);
  if (OnTitle && GridColumn(Cell.X)) {
    FDBGridEhState = dgsTitleDown;
    FPressedCol = Cell.X;
    FPressedDataCol = AreaCol;
    InvalidateCell(Cell.X, Cell.Y);
    return;
  }
  if (Area.VertType == vctDataEh && Cell.X >= FIndicatorOffset && Cell.Y >= 0)
    InCellControlMouseDown(Cell, Button, Shift, X, Y);
}

void TCustomDBGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  const TGridCoord Cell = MouseCoord(X, Y);
  if (FDBGridEhState == dgsTitleDown) {
    const Integer Pressed = FPressedCol;
    FDBGridEhState = dgsNormal;
    FPressedCol = -1;
    FPressedDataCol = -1;
    InvalidateCell(Pressed, 0);
    inherited::MouseUp(Button, Shift, X, Y);
    if (Cell.X == Pressed && Cell.Y >= 0 && Cell.Y < TitleRowCount())
      if (TColumnEh* Column = GridColumn(Pressed)) {
        TitleBtnClick(Pressed, Column);
        TitleClick(Column);
      }
    return;
  }
  InCellControlMouseUp(Cell, Button, Shift, X, Y);
  inherited::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft && Cell.Y >= TopDataOffset() && Cell.Y < RowCount())
    if (TColumnEh* Column = GridColumn(Cell.X))
      CellClick(Column);
}

// The click's own event first; automatic marking then cycles the marker.
void TCustomDBGridEh::TitleBtnClick(Integer ACol, TColumnEh* Column)
{
  if (OnTitleBtnClick)
    OnTitleBtnClick(this, ACol, Column);
  // A marker promises sorted data: without anyone to sort, none is set.
  const bool Sorter = OnSortMarkingChanged || (FCenter && FCenter->OnApplySorting);
  if (!FOptionsEh.Contains(dghAutoSortMarking) || !Sorter)
    return;
  Column->Title()->SetNextSortMarkerValue(FOptionsEh.Contains(dghMultiSortMarking) &&
                                          GetKeyState(VK_CONTROL) < 0);
  SortMarkingChanged();
}

void TCustomDBGridEh::TitleClick(TColumnEh* Column)
{
  if (OnTitleClick)
    OnTitleClick(Column);
}

void TCustomDBGridEh::KeyDown(Word& Key, TShiftState Shift)
{
  if (CellButtonShortCut(Key, Shift)) {
    Key = 0;
    return;
  }
  if (!DataLink()->Active() || Shift.Contains(ssAlt)) {
    inherited::KeyDown(Key, Shift);
    return;
  }
  TDataSet* DS = DataLink()->DataSet();
  const bool Ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_UP:
      MoveBy(-1);
      break;
    case VK_DOWN:
      MoveBy(1);
      break;
    case VK_PRIOR:
      MoveBy(-VisibleDataRowCount());
      break;
    case VK_NEXT:
      MoveBy(VisibleDataRowCount());
      break;
    case VK_HOME:
      if (!Ctrl && !FOptions.Contains(dgRowSelect)) {
        inherited::KeyDown(Key, Shift);
        return;
      }
      DS->First();
      break;
    case VK_END:
      if (!Ctrl && !FOptions.Contains(dgRowSelect)) {
        inherited::KeyDown(Key, Shift);
        return;
      }
      DS->Last();
      break;
    default:
      inherited::KeyDown(Key, Shift);
      return;
  }
  Key = 0;
}

bool TCustomDBGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  (void)Shift;
  (void)MousePos;
  if (!DataLink()->Active())
    return false;
  MoveBy(1);
  return true;
}

bool TCustomDBGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  (void)Shift;
  (void)MousePos;
  if (!DataLink()->Active())
    return false;
  MoveBy(-1);
  return true;
}
