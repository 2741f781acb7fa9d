// DBGridEhDetailPanel.cpp: the panel a data grid opens under its current
// row: its settings, its window with the sizing bar, the sign that opens
// it, its placement, and the keys that move the focus in and out.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// Pixels kept for the sign at the left of the first visible column. The drawing, the hit test, the
// place box, the cell editor and the panel's left edge all count with it, so none of them may use
// another width.
constexpr Integer DetailSignWidth = 18;

// The panel's control stands on the grid; it reaches its grid this way.
TCustomDBGridEh* OwnerGridOf(const TControl* Control)
{
  // Null when there is no parent or the parent is not a data grid, so callers test the result.
  return dynamic_cast<TCustomDBGridEh*>(Control->Parent());
}

} // namespace

// ---------------------------------------------------------------------------
// The panel's window.

TRowDetailPanelControlEh::TRowDetailPanelControlEh(TComponent* AOwner) : TCustomControl(AOwner) {}

TCustomDBGridEh* TRowDetailPanelControlEh::Grid() const
{
  return OwnerGridOf(this);
}

// The border affects nothing but painting, so a repaint is enough and the children are not
// realigned.
void TRowDetailPanelControlEh::SetBorderStyle(TBorderStyle Value)
{
  if (Value == FBorderStyle)
    return;
  FBorderStyle = Value;
  Invalidate();
}

// The bar takes its room from the children through AdjustClientRect(), so they are realigned
// before the repaint.
void TRowDetailPanelControlEh::SetVertSizing(bool Value)
{
  if (Value == FVertSizing)
    return;
  FVertSizing = Value;
  Realign();
  Invalidate();
}

void TRowDetailPanelControlEh::SetSizingBarHeight(Integer Value)
{
  Value = std::max(Value, 1);
  if (Value == FSizingBarHeight)
    return;
  FSizingBarHeight = Value;
  Realign();
  Invalidate();
}

void TRowDetailPanelControlEh::SetSizingBarBeveled(bool Value)
{
  if (Value == FSizingBarBeveled)
    return;
  FSizingBarBeveled = Value;
  Invalidate();
}

// The bar in the panel's own coordinates, empty while sizing is off. A height of 100 and a bar of
// 8 give y from 92 up to, not including, 100; a panel lower than its bar is bar all over.
TRect TRowDetailPanelControlEh::SizingBarRect() const
{
  if (!FVertSizing)
    return TRect();
  return TRect(0, std::max(Height() - FSizingBarHeight, 0), Width(), Height());
}

// Children stay above the bar: it is the panel's lower frame.
void TRowDetailPanelControlEh::AdjustClientRect(TRect& Rect)
{
  inherited::AdjustClientRect(Rect);
  // The max keeps the rectangle from turning over when the panel is lower than its bar.
  if (FVertSizing)
    Rect.Bottom = std::max(Rect.Top, Rect.Bottom - FSizingBarHeight);
}

void TRowDetailPanelControlEh::Paint()
{
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ClientRect());
  if (FBorderStyle == TBorderStyle::bsSingle) {
    C->Pen()->SetColor(clBtnShadow);
    // With a clear brush Rectangle draws the outline alone and leaves the fill under it; the brush
    // is solid again afterwards for the bar.
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(0, 0, Width(), Height());
    C->Brush()->SetStyle(bsSolid);
  }
  if (!FVertSizing)
    return;
  // A shadow line, a highlight line under it, then the face.
  TRect Bar = SizingBarRect();
  // One pixel off the left, right and bottom keeps the frame's lines uncovered. A bar of 8 then
  // has 7 rows to paint: one shadow, one highlight and five of face.
  Bar.Left += 1;
  Bar.Right -= 1;
  Bar.Bottom -= 1;
  if (Bar.IsEmpty())
    return;
  if (FSizingBarBeveled) {
    C->Brush()->SetColor(clBtnShadow);
    C->FillRect(TRect(Bar.Left, Bar.Top, Bar.Right, Bar.Top + 1));
    C->Brush()->SetColor(clBtnHighlight);
    // With a single row left, top and bottom of this rectangle meet at Bar.Bottom and no highlight
    // is drawn over the frame.
    C->FillRect(TRect(Bar.Left, Bar.Top + 1, Bar.Right, std::min(Bar.Top + 2, Bar.Bottom)));
    Bar.Top = std::min(Bar.Top + 2, Bar.Bottom);
  }
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(Bar);
}

void TRowDetailPanelControlEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case CM_CHILDKEY:
    // Ctrl+Up that a child did not take gives the focus back to the grid.
    if (Message.WParam == VK_UP && GetKeyState(VK_CONTROL) < 0 && !ComponentState().Contains(csDesigning))
      if (TCustomDBGridEh* G = Grid(); G && G->CanFocus()) {
        G->SetFocus();
        // The nonzero result tells the sender that the key is taken.
        Message.Result = 1;
        return;
      }
    break;
  case WM_CONTEXTMENU:
    // Marked as handled without the inherited call, so the request does not climb to the grid and
    // open its menu over the panel.
    if (!FParentPopupMenu) {
      Message.Result = 1;
      return;
    }
    break;
  default:
    break;
  }
  inherited::WndProc(Message);
}

void TRowDetailPanelControlEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  FHitTest = TPoint(X, Y);
  FSizeArea = FVertSizing && Button == mbLeft && PtInRect(SizingBarRect(), TPoint(X, Y));
  if (FSizeArea) {
    FDownGlobPos = TPoint(X, Y);
    // The distance from the lower edge to the pressed point, always negative inside the bar.
    // Pressed at 95 in a panel 100 high it is -5; a move to 115 then asks for 115 + 5 = 120, so
    // the edge keeps its place under the pointer.
    FYDelta = Y - Height();
    // Capture keeps the moves coming when the pointer runs ahead of the bar or leaves the panel.
    SetMouseCapture(true);
  }
  inherited::MouseDown(Button, Shift, X, Y);
}

void TRowDetailPanelControlEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  FHitTest = TPoint(X, Y);
  SetCursor(FVertSizing && PtInRect(SizingBarRect(), FHitTest) ? crVSplit : crDefault);
  // Capture is asked as well as the flag: if another window took it, the button's release may
  // never arrive here, and moves must not go on resizing.
  if (FSizeArea && MouseCapture())
    if (TCustomDBGridEh* G = Grid()) {
      // The height goes to the settings, not to this window. SetHeight() applies the limits, then
      // the grid resizes the row and places this control again.
      G->RowDetailPanel()->SetHeight(Y - FYDelta);
      NotifyDesignerModifiedEh(G);
    }
  inherited::MouseMove(Shift, X, Y);
}

void TRowDetailPanelControlEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (FSizeArea) {
    FSizeArea = false;
    SetMouseCapture(false);
  }
  inherited::MouseUp(Button, Shift, X, Y);
}

// ---------------------------------------------------------------------------
// The panel's settings.

TPersistent* TRowDetailPanelEh::GetOwner() const
{
  return FGrid;
}

void TRowDetailPanelEh::Assign(TPersistent* Source)
{
  if (auto* Other = dynamic_cast<TRowDetailPanelEh*>(Source)) {
    SetActive(Other->Active());
    return;
  }
  TPersistent::Assign(Source);
}

// The setters end here to have the grid copy the settings into the panel's window and place it
// again. The grid does nothing while that window does not exist.
void TRowDetailPanelEh::Replace()
{
  if (FGrid)
    FGrid->PlaceRowDetailPanel();
}

void TRowDetailPanelEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  // The field is written directly, not through SetVisible(), so no hide handler is asked and none
  // can keep the panel open once it is switched off.
  if (!Value)
    FVisible = false;
  if (FGrid->FRowDetailControl)
    FGrid->FRowDetailControl->SetVisible(false);
  Replace();
  // The sign's strip in the first column comes and goes with Active, so the cells have to be laid
  // out again.
  FGrid->LayoutChanged();
}

// A request, not an order: the grid's handlers may refuse, and then nothing changes. Callers that
// depend on the outcome read Visible() afterwards, as RowDetailPanelKeyDown() does.
void TRowDetailPanelEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  bool Allowed = false;
  FGrid->RowDetailPanelVisibleChanging(Value, Allowed);
  if (!Allowed)
    return;
  // Set before the grid is told, because RowDetailPanelExtraHeight() reads it to decide how tall
  // the row becomes.
  FVisible = Value;
  FGrid->RowDetailPanelShown();
}

void TRowDetailPanelEh::SetWidth(Integer Value)
{
  // Zero is a meaning of its own: PlaceRowDetailPanel() then stretches the panel to the right
  // edge.
  Value = std::max(Value, 0);
  if (Value == FWidth)
    return;
  FWidth = Value;
  Replace();
}

void TRowDetailPanelEh::SetHeight(Integer Value)
{
  // The lower limit is applied first, so the upper one wins if they cross: a minimum of 50 with a
  // maximum of 30 gives 30.
  Value = std::max(Value, FMinHeight);
  if (FMaxHeight > 0)
    Value = std::min(Value, FMaxHeight);
  if (Value == FHeight)
    return;
  FHeight = Value;
  // An open panel's height is part of its row's height, so the rows are fitted and scrolled again;
  // a closed one needs placing alone.
  if (FVisible)
    FGrid->RowDetailPanelShown();
  else
    Replace();
}

void TRowDetailPanelEh::SetActiveControl(TWinControl* Value)
{
  if (Value == FActiveControl)
    return;
  FActiveControl = Value;
  // The grid asks to hear when the control is freed, so that PanelsComponentGone() can clear this
  // pointer.
  if (Value)
    Value->FreeNotification(FGrid);
}

void TRowDetailPanelEh::SetBevelEdges(TBevelEdges Value)
{
  FBevelEdges = Value;
  Replace();
}

void TRowDetailPanelEh::SetBevelInner(TBevelCut Value)
{
  FBevelInner = Value;
  Replace();
}

void TRowDetailPanelEh::SetBevelOuter(TBevelCut Value)
{
  FBevelOuter = Value;
  Replace();
}

void TRowDetailPanelEh::SetBevelKind(TBevelKind Value)
{
  FBevelKind = Value;
  Replace();
}

void TRowDetailPanelEh::SetBevelWidth(TBevelWidth Value)
{
  FBevelWidth = std::max(Value, 1);
  Replace();
}

void TRowDetailPanelEh::SetBorderStyle(TBorderStyle Value)
{
  FBorderStyle = Value;
  Replace();
}

// The grid's colour comes first while ParentColor is on, then the colour set; clDefault resolves
// to the colour of the grid's fixed cells.
TColor TRowDetailPanelEh::Color() const
{
  if (FParentColor)
    return FGrid->Color();
  return FColor == clDefault ? FGrid->FixedColor() : FColor;
}

void TRowDetailPanelEh::SetColor(TColor Value)
{
  // Without this, Color() would go on answering with the grid's colour and the new one would not
  // show.
  FParentColor = false;
  FColor = Value;
  Replace();
}

bool TRowDetailPanelEh::IsColorStored() const
{
  // A colour equal to the grid's fixed colour is left out too, since clDefault resolves to the
  // same one.
  return !FParentColor && FColor != clDefault && FColor != FGrid->FixedColor();
}

void TRowDetailPanelEh::SetParentColor(bool Value)
{
  FParentColor = Value;
  Replace();
}

void TRowDetailPanelEh::SetVertSizing(bool Value)
{
  FVertSizing = Value;
  if (FMaxHeight > 0 && FHeight > FMaxHeight)
    FHeight = FMaxHeight;
  Replace();
}

void TRowDetailPanelEh::SetMaxHeight(Integer Value)
{
  // Zero stands for no upper limit, and a negative value is turned into it.
  FMaxHeight = std::max(Value, 0);
  Replace();
}

void TRowDetailPanelEh::SetMinHeight(Integer Value)
{
  FMinHeight = std::max(Value, 1);
  // A minimum above the current height goes through SetHeight(), so the maximum still applies and
  // an open row grows with it.
  if (FHeight < FMinHeight)
    SetHeight(FMinHeight);
  else
    Replace();
}

void TRowDetailPanelEh::SetSizingBarHeight(Integer Value)
{
  FSizingBarHeight = std::max(Value, 1);
  Replace();
}

void TRowDetailPanelEh::SetSizingBarBeveled(bool Value)
{
  FSizingBarBeveled = Value;
  Replace();
}

bool TRowDetailPanelEh::ParentPopupMenu() const
{
  // The value lives in the panel's window. Without one it reads as true, the same default the
  // registration below gives.
  return !FGrid->FRowDetailControl || FGrid->FRowDetailControl->ParentPopupMenu();
}

void TRowDetailPanelEh::SetParentPopupMenu(bool Value)
{
  if (FGrid->FRowDetailControl)
    FGrid->FRowDetailControl->SetParentPopupMenu(Value);
}

// ---------------------------------------------------------------------------
// The grid's side.

void TCustomDBGridEh::CreatePanelsParts()
{
  FRowDetailPanel = std::make_unique<TRowDetailPanelEh>(this);
  FRowPanel = std::make_unique<TGridRowPanelEh>(this);
  FIndicatorTitle = std::make_unique<TDBGridEhIndicatorTitle>(this);
  // The lambda captures nothing and gets the grid as an argument, so the hook holds no pointer to
  // a particular grid.
  RowDetailPanelKeyHook = [](TCustomDBGridEh* Grid, Word& Key, TShiftState Shift) {
    return Grid->RowDetailPanelKeyDown(Key, Shift);
  };
}

// Drops the plain pointers to a component that is going away. The parts are tested first, because
// a notice can come while the grid does not have them.
void TCustomDBGridEh::PanelsComponentGone(TComponent* AComponent)
{
  if (FRowDetailPanel && AComponent == FRowDetailPanel->FActiveControl)
    FRowDetailPanel->FActiveControl = nullptr;
  if (FIndicatorTitle && AComponent == FIndicatorTitle->FDropdownMenu)
    FIndicatorTitle->FDropdownMenu = nullptr;
}

bool TCustomDBGridEh::CurrentRowHaveDetailPanel()
{
  if (!FRowDetailPanel->Active() || !DataLink()->Active() || DataLink()->DataSet()->IsEmpty())
    return false;
  bool Have = true;
  // Have starts as true, so a handler that leaves it alone lets the row have a panel.
  if (OnCheckRowHaveDetailPanel)
    RaiseEvent(EventHolds(), OnCheckRowHaveDetailPanel, this, Have);
  return Have;
}

void TCustomDBGridEh::RowDetailPanelVisibleChanging(bool Value, bool& Allowed)
{
  // Hiding is allowed from the start, showing needs a record. The centre is asked next, and the
  // grid's own event follows if the centre did not refuse.
  Allowed = !Value || (DataLink()->Active() && !DataLink()->DataSet()->IsEmpty());
  // During destruction no handler runs, and the answer reached so far stands.
  if (!Allowed || IsDestroying())
    return;
  if (Value) {
    if (FCenter)
      FCenter->RowDetailPanelShow(this, Allowed);
    if (Allowed && OnRowDetailPanelShow)
      RaiseEvent(EventHolds(), OnRowDetailPanelShow, this, Allowed);
  } else {
    if (FCenter)
      FCenter->RowDetailPanelHide(this, Allowed);
    if (Allowed && OnRowDetailPanelHide)
      RaiseEvent(EventHolds(), OnRowDetailPanelHide, this, Allowed);
  }
}

// Leaves CanShow as it came, so by default the grid's own event decides.
void TDBGridEhCenter::RowDetailPanelShow(TCustomDBGridEh* Grid, bool& CanShow)
{
  (void)Grid;
  (void)CanShow;
}

void TDBGridEhCenter::RowDetailPanelHide(TCustomDBGridEh* Grid, bool& CanHide)
{
  (void)Grid;
  (void)CanHide;
}

// The own height of the row carrying the panel, its grid line included.
Integer TCustomDBGridEh::NormalDataRowHeight()
{
  const Integer Line = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  // Covers FRowDetailRow being -1, when no row carries the panel: the standard height is the
  // answer then.
  if (FRowDetailRow < TopDataOffset() || FRowDetailRow >= RowCount())
    return FStdDefaultRowHeight + Line;
  // Taken from the data row, not from RowHeights(), which includes the panel while it is open.
  return GetDataRowHeight(FRowDetailRow - TopDataOffset()) + Line;
}

// Zero when the panel is missing, inactive or closed. The other methods use this as their test for
// a grown row.
Integer TCustomDBGridEh::RowDetailPanelExtraHeight()
{
  if (!FRowDetailPanel || !FRowDetailPanel->Active() || !FRowDetailPanel->Visible())
    return 0;
  return FRowDetailPanel->Height();
}

// The panel came or went: the rows make room, the panel is placed, and a
// panel that opened is brought into view with its row.
void TCustomDBGridEh::HideRowDetailPanelOnDataReset()
{
  if (!FRowDetailPanel || !FRowDetailPanel->FVisible || IsDestroying())
    return;
  // No veto: there is no record left for the panel to show.
  FRowDetailPanel->FVisible = false;
  // Closing still takes the full path, so that the row gives the panel's height back.
  RowDetailPanelShown();
}

void TCustomDBGridEh::RowDetailPanelShown()
{
  // Without a window, or while loading, there is no view to fit or scroll yet.
  if (!HandleAllocated() || IsLoading()) {
    PlaceRowDetailPanel();
    return;
  }
  // Over a buffer, fewer records fit while one row is taller.
  if (!UseViewScroll())
    UpdateRowCount();
  // Placing also sets the row's new height, which the scrolling below reads; in the other order it
  // would bring the old, lower row into view.
  PlaceRowDetailPanel();
  if (FRowDetailPanel->Visible() && Row() >= TopDataOffset() && Row() < RowCount()) {
    TGridAxisDataEh* V = VertAxis();
    // The axis numbers the scrolling rows from zero, so the fixed rows are taken off.
    const Integer Local = Row() - FixedRowCount();
    if (Local >= 0 && Local < V->RolCelCount()) {
      const Int64 Top = V->RolLocCelPosArr(Local);
      const Int64 Bottom = Top + RowHeights(Row());
      const Int64 Room = V->GetRolClientLen();
      Int64 Start = V->RolStartVisPos();
      // Take a grown row from 300 to 440 in a view 400 high. Starting at 100 the view ends at 500
      // and stays. Starting at 0 it ends at 400, so Start becomes min(300, 440 - 400) = 40. A row
      // taller than the view is aligned by its top instead.
      if (Bottom > Start + Room)
        Start = std::min(Top, Bottom - Room);
      if (Start < V->RolStartVisPos() || Start > V->RolStartVisPos()) {
        // Without smooth steps the view starts at a row: the first that
        // shows the bottom, never past the row itself.
        Integer First = TopRow();
        // With rows 20 high and Start at 40, the loop stops at the scrolling row that begins at
        // 40; with Start at 45 it goes on to the one at 60, since rounding down would cut off the
        // panel's bottom.
        while (First < Row() && V->RolLocCelPosArr(First - FixedRowCount()) < Start)
          ++First;
        if (IsVertSmoothScroll())
          SetVertRolStartVisPos(Start);
        else
          SetTopRow(First);
      }
    }
  }
  Invalidate();
  UpdateScrollBars();
}

// The current row carries the panel's height; the row that had it goes back.
void TCustomDBGridEh::SyncRowDetailRowHeight()
{
  const bool Shows = RowDetailPanelExtraHeight() > 0 && DataLink()->Active() && Row() >= TopDataOffset() &&
                     Row() < RowCount();
  // -1 stands for no row.
  const Integer Want = Shows ? Row() : -1;
  // The old row is restored while FRowDetailRow still names it, because NormalDataRowHeight()
  // measures the row in that field. Once the field has changed, the same call measures the new
  // row.
  if (FRowDetailRow != Want && FRowDetailRow >= TopDataOffset() && FRowDetailRow < RowCount()) {
    const Integer Normal = NormalDataRowHeight();
    if (RowHeights(FRowDetailRow) != Normal)
      SetRowHeights(FRowDetailRow, Normal);
  }
  FRowDetailRow = Want;
  if (Want >= 0) {
    const Integer Normal = NormalDataRowHeight();
    // Written only when it differs, so repeated placing does not set the same height again. An own
    // height of 21 and a panel of 120 make 141.
    if (RowHeights(Want) != Normal + RowDetailPanelExtraHeight())
      SetRowHeights(Want, Normal + RowDetailPanelExtraHeight());
  }
}

// Where the sign of a first-column cell starts: past the tree slots of the
// row being read and, outside the row panel, the group indent.
Integer TCustomDBGridEh::RowDetailSignLeft(TColumnEh* Column)
{
  (void)Column;
  // In a row panel the hit test measures x from the column's own data cell, so the first column's
  // indent does not count there.
  return GetCellTreeElmentsAreaWidth() + (RowPanelActive() ? 0 : FExtraFirstColumnWidth);
}

void TCustomDBGridEh::PlaceRowDetailPanel()
{
  if (!FRowDetailControl || !FRowDetailPanel || FRowDetailPlacing || IsDestroying())
    return;
  // Setting row heights and bounds below can lead back into this method; the flag ends such a
  // nested call at once, and the scope exit clears it on each way out.
  FRowDetailPlacing = true;
  ScopeExit Done([&] { FRowDetailPlacing = false; });
  TRowDetailPanelControlEh* Ctrl = FRowDetailControl;
  if (!HandleAllocated()) {
    if (!FRowDetailPanel->Active())
      Ctrl->SetBounds(0, 0, 0, 0);
    return;
  }
  // First of all, because it chooses FRowDetailRow and its height, and the cell rectangle below
  // depends on both.
  SyncRowDetailRowHeight();
  TColumnEh* First = FirstVisibleColumn();
  // The <= takes in one row past the count of visible ones: with top row 1 and five visible, row 6
  // may still show in part and its panel is placed too.
  const bool Shows = FRowDetailPanel->Active() && FRowDetailPanel->Visible() && First && FRowDetailRow >= 0 &&
                     FRowDetailRow >= TopRow() && FRowDetailRow <= TopRow() + VisibleRowCount();
  if (!Shows) {
    Ctrl->SetVisible(false);
    if (!FRowDetailPanel->Active())
      Ctrl->SetBounds(0, 0, 0, 0);
    return;
  }
  const Integer GridCol = DataColToGridCol(First->Index());
  const TRect Cell = CalcCellRect(GridCol, FRowDetailRow, false);
  const Integer Top = Cell.Top + NormalDataRowHeight();
  Integer TreeWidth = 0;
  const Integer DataRow = FRowDetailRow - TopDataOffset();
  // The tree's width depends on the record, so it is read with the panel's row as the current
  // record; a row outside the records keeps 0.
  if (DataRow >= 0 && DataRow < InstantReadRecordCount())
    WithRowRecord(DataRow, [&] { TreeWidth = GetCellTreeElmentsAreaWidth(); });
  // When the first column is scrolled out of sight its rectangle is empty, and the panel starts at
  // the edge of the fixed columns.
  Integer Left = Cell.IsEmpty() ? HorzAxis()->FixedBoundary() : Cell.Left;
  Left += TreeWidth + FExtraFirstColumnWidth + DetailSignWidth;
  const Integer RightBound = HorzAxis()->GetRolInClientBoundary() - GridLineWidth();
  // With a width of 0, a left edge of 48 and a right bound of 399, the panel becomes 351 wide.
  const Integer Width = FRowDetailPanel->Width() > 0 ? FRowDetailPanel->Width() : std::max(RightBound - Left, 0);
  const Integer Room = std::max(VertAxis()->ContraStart() - Top, 0);
  Integer Height = FRowDetailPanel->Height();
  // Just the window is cut. With 80 pixels of room a panel of 120 shows 80, but its setting stays
  // 120, so it regains its height when the row scrolls up.
  if (Height <= 0 || Height > Room)
    Height = Room;
  // The settings are copied on each placing, which is why the setters need no more than Replace().
  Ctrl->SetVertSizing(FRowDetailPanel->VertSizing());
  Ctrl->SetSizingBarHeight(FRowDetailPanel->SizingBarHeight());
  Ctrl->SetSizingBarBeveled(FRowDetailPanel->SizingBarBeveled());
  Ctrl->SetBorderStyle(FRowDetailPanel->BorderStyle());
  Ctrl->SetColor(FRowDetailPanel->Color());
  // Mirrored inside the client area: a width of 400, left 48 and panel 351 give 1, so the 48
  // pixels are now on the right.
  if (UseRightToLeftAlignment())
    Left = ClientWidth() - Left - Width;
  Ctrl->SetBounds(Left, Top, Width, Height);
  Ctrl->SetVisible(Height > 0 && Width > 0);
}

void TCustomDBGridEh::TopLeftChanged(Int64 OldLeftPos, Int64 OldTopPos)
{
  inherited::TopLeftChanged(OldLeftPos, OldTopPos);
  // The filter cell moved with the columns: its editor goes with it.
  PlaceFilterEdit();
  // When RaiseEvent returns false, nothing of the grid is touched afterwards.
  if (OnTopLeftChanged && !RaiseEvent(this, OnTopLeftChanged, this))
    return;
  // Comes after the handler, so the panel is placed by the position the handler left.
  PlaceRowDetailPanel();
}

TRect TCustomDBGridEh::CellEditRect(Integer ACol, Integer ARow)
{
  TRect R = inherited::CellEditRect(ACol, ARow);
  if (ARow != FRowDetailRow || RowDetailPanelExtraHeight() == 0)
    return R;
  // The editor stays in the row's own part, above the panel.
  R.Bottom = std::min(R.Bottom, R.Top + NormalDataRowHeight() - (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0));
  // The editor leaves the sign free in the first column, but a column no wider than the sign gives
  // it the full width so that it does not vanish.
  TColumnEh* Column = GridColumn(ACol);
  if (Column && Column == FirstVisibleColumn() && R.Width() > DetailSignWidth)
    R.Left += DetailSignWidth;
  return R;
}

bool TCustomDBGridEh::FocusRowDetailPanel()
{
  if (!FRowDetailControl || !FRowDetailControl->Visible())
    return false;
  TWinControl* Target = FRowDetailPanel->ActiveControl();
  // A chosen control that cannot take the focus, or any while loading or designing, gives way to
  // the first tab stop in the panel.
  if (Target && (IsLoading() || ComponentState().Contains(csDesigning) || !Target->CanFocus()))
    Target = nullptr;
  if (!Target)
    Target = FRowDetailControl->FindNextControl(nullptr, true, true, false);
  // False tells the key handling that the focus did not move.
  if (!Target || !Target->CanFocus())
    return false;
  Target->SetFocus();
  return true;
}

// Ctrl+Down opens the panel and goes in, Down goes into an open panel, the
// keypad's *, + and - toggle, open and close it (a tree takes them first).
bool TCustomDBGridEh::RowDetailPanelKeyDown(Word& Key, TShiftState Shift)
{
  if (!FRowDetailPanel->Active())
    return false;
  const bool Ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
  case VK_DOWN:
    if (Ctrl) {
      if (!CurrentRowHaveDetailPanel())
        return false;
      FRowDetailPanel->SetVisible(true);
      // Once the panel is open the key counts as taken, even if nothing inside accepts the focus:
      // the "|| true" drops that result. A refused opening returns false.
      return FRowDetailPanel->Visible() && (FocusRowDetailPanel() || true);
    }
    if (!FRowDetailPanel->Visible() || Shift.Contains(ssShift))
      return false;
    // If nothing in the panel takes the focus, Down is left to the caller.
    return FocusRowDetailPanel();
  case VK_MULTIPLY:
  case VK_ADD:
  case VK_SUBTRACT: {
    if (UseViewScroll() && IntMemTable() && IntMemTable()->GetViewAsTreeList())
      return false;
    if (!CurrentRowHaveDetailPanel())
      return false;
    // Multiply turns the present state round; otherwise the comparison is true for add and false
    // for subtract.
    const bool Show = Key == VK_MULTIPLY ? !FRowDetailPanel->Visible() : Key == VK_ADD;
    FRowDetailPanel->SetVisible(Show);
    // The key is taken even when a handler refused the change.
    return true;
  }
  default:
    return false;
  }
}

// ---------------------------------------------------------------------------
// The sign.

Integer TCustomDBGridEh::DrawRowDetailPanelSign(TRect ARect, bool Selected, bool Expanded)
{
  // The result is the width the caller cuts from the cell: nothing while the panel is inactive,
  // otherwise the full strip even where the cell clips the sign.
  if (!FRowDetailPanel->Active())
    return 0;
  TCanvas* C = Canvas();
  // Limited to the row's own height, so the sign does not slide down to the middle of a grown row.
  const TRect Strip(ARect.Left, ARect.Top, std::min(ARect.Left + DetailSignWidth, ARect.Right),
                    std::min(ARect.Bottom, ARect.Top + NormalDataRowHeight()));
  if (Strip.IsEmpty())
    return DetailSignWidth;
  const TColor OldBrush = C->Brush()->Color();
  const TColor OldPen = C->Pen()->Color();
  // The cell is drawn on the same canvas afterwards, so its brush and pen colours are put back.
  ScopeExit Restore([&] {
    C->Brush()->SetColor(OldBrush);
    C->Pen()->SetColor(OldPen);
  });
  C->Brush()->SetColor(Selected ? clHighlight : Color());
  C->FillRect(Strip);
  C->Pen()->SetColor(clBtnShadow);
  // 4: an expanded sign without lines, 9: a collapsed one.
  DrawTreeNodeGlyphEh(C, Strip, Expanded ? 4 : 9, 0, 1, 1, false, false, FTreeViewParams->GetActualGlyphStyle());
  return DetailSignWidth;
}

// Expects the row's record to be the one being read, since both the form's handler and the tree
// width in RowDetailSignLeft() depend on it.
bool TCustomDBGridEh::CheckRowDetailPanelSignHit(Integer XInCell, TColumnEh* Column)
{
  if (!FRowDetailPanel->Active() || Column != FirstVisibleColumn())
    return false;
  bool Have = true;
  if (OnCheckRowHaveDetailPanel && !RaiseEvent(EventHolds(Column), OnCheckRowHaveDetailPanel, this, Have))
    return false;
  if (!Have)
    return false;
  // With 16 pixels of tree and no indent, x from 16 to 33 hits the sign.
  const Integer A = RowDetailSignLeft(Column);
  return XInCell >= A && XInCell < A + DetailSignWidth;
}

bool TCustomDBGridEh::CheckMouseHitRowDetailPanelSign(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  (void)Button;
  (void)Shift;
  if (!FRowDetailPanel->Active() || !DataLink()->Active())
    return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  // Leaves out the indicator columns, the rows above the data and points past the last row.
  if (Cell.X < FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount())
    return false;
  const Integer DataRow = Cell.Y - TopDataOffset();
  if (DataRow >= InstantReadRecordCount())
    return false;
  const TRect R = CalcCellRect(Cell.X, Cell.Y);
  // Only the row's own part carries the sign, not its panel.
  if (Y >= R.Top + NormalDataRowHeight())
    return false;
  // Right to left, the cell begins at its right edge, so x is measured from there.
  Integer XInCell = UseRightToLeftAlignment() ? R.Right - X : X - R.Left;
  TColumnEh* Column = GridColumn(Cell.X);
  // A grid cell holds several columns in a row panel, so the column is found from the point, and x
  // is counted from that column's data cell.
  if (RowPanelActive()) {
    const TPoint P = RowPanelPoint(Cell.X, Cell.Y, X, Y);
    Column = GetColumnInRowPanelAtPos(P, false);
    if (!Column || Column != FirstVisibleColumn())
      return false;
    XInCell = P.X - Column->RowPlacement().DataCellLeft;
  }
  bool Hit = false;
  WithRowRecord(DataRow, [&] {
    // The form's check sees the record of the row pressed.
    Hit = CheckRowDetailPanelSignHit(XInCell, Column);
  });
  return Hit;
}

// The cell's place box leaves out the sign and, on the row with the panel,
// the panel: the cell's content keeps to the row's own part.
bool TCustomDBGridEh::FillRowDetailPlaceBox(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox, TColumnEh* Column)
{
  // False means the box was not filled and the caller has to do it in its usual way.
  if (!FRowDetailPanel->Active() || RowPanelActive())
    return false;
  const bool First = Column == FirstVisibleColumn();
  const bool Grown = ARow == FRowDetailRow && RowDetailPanelExtraHeight() > 0;
  if (!First && !Grown)
    return false;
  // A first column of 100 leaves 82 for the content; one narrower than the sign leaves 0, not a
  // negative width.
  const Integer W = std::max(ColWidths(ACol) - (First ? DetailSignWidth : 0), 0);
  const Integer H = Grown ? NormalDataRowHeight() : RowHeights(ARow);
  FillPlaceBox(ACol, ARow, PlaceBox, Column, RemoveCellLinesFromRect(ACol, ARow, TRect(0, 0, W, H)));
  return true;
}

// Called while the row's record is read: the sign in the first column, and
// on the row that carries the panel only its own part is the cell's.
void TCustomDBGridEh::AdjustRowDetailCellRect(TColumnEh* Column, TGridCoord Cell, TRect& ARect, TGridDrawState State)
{
  if (!FRowDetailPanel->Active())
    return;
  if (Cell.Y == FRowDetailRow && RowDetailPanelExtraHeight() > 0) {
    // NormalDataRowHeight() includes the grid line but the cell's rectangle does not, so the line
    // is taken off: 21 becomes 20.
    const Integer Own = NormalDataRowHeight() - (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
    if (ARect.Height() > Own) {
      // The part below the row's own is filled with the grid's colour, because the panel starts
      // further right and does not cover all of it.
      Canvas()->Brush()->SetColor(Color());
      Canvas()->FillRect(TRect(ARect.Left, ARect.Top + Own, ARect.Right, ARect.Bottom));
      ARect.Bottom = ARect.Top + Own;
    }
  }
  if (Column != FirstVisibleColumn())
    return;
  const bool Expanded = Cell.Y == FRowDetailRow && RowDetailPanelExtraHeight() > 0;
  const Integer W = DrawRowDetailPanelSign(ARect, State.Contains(gdSelected), Expanded);
  // The min keeps the rectangle from turning over in a column narrower than the sign.
  ARect.Left = std::min(ARect.Left + W, ARect.Right);
}

// ---------------------------------------------------------------------------
// What form descriptions store of these parts.

void RegisterDBGridEhPanelsClasses()
{
  using RP = TRowDetailPanelEh;
  // The last argument is the default and has to agree with what a new panel holds, or a
  // description that leaves the value out would load differently. Color has none and asks
  // IsColorStored() instead. Visible is not listed, so whether the panel is open is not part of a
  // description.
  RegisterClassInfo<RP, TPersistent>("TRowDetailPanelEh")
    .Property("Active", &RP::Active, &RP::SetActive, false)
    .Property("Width", &RP::Width, &RP::SetWidth, 0)
    .Property("Height", &RP::Height, &RP::SetHeight, 120)
    .Property("BevelEdges", &RP::BevelEdges, &RP::SetBevelEdges, TBevelEdges{beLeft, beTop, beRight, beBottom})
    .Property("BevelInner", &RP::BevelInner, &RP::SetBevelInner, bvRaised)
    .Property("BevelOuter", &RP::BevelOuter, &RP::SetBevelOuter, bvLowered)
    .Property("BevelKind", &RP::BevelKind, &RP::SetBevelKind, bkNone)
    .Property("BevelWidth", &RP::BevelWidth, &RP::SetBevelWidth, 1)
    .Property("BorderStyle", &RP::BorderStyle, &RP::SetBorderStyle, TBorderStyle::bsSingle)
    .Property("Color", &RP::Color, &RP::SetColor).Stored(&RP::IsColorStored)
      .Idents(ColorIdentConverter(), ColorIntConverter())
    .Property("ParentColor", &RP::ParentColor, &RP::SetParentColor, false)
    .Property("VertSizing", &RP::VertSizing, &RP::SetVertSizing, false)
    .Property("MaxHeight", &RP::MaxHeight, &RP::SetMaxHeight, 0)
    .Property("MinHeight", &RP::MinHeight, &RP::SetMinHeight, 1)
    .Property("SizingBarHeight", &RP::SizingBarHeight, &RP::SetSizingBarHeight, 8)
    .Property("SizingBarBeveled", &RP::SizingBarBeveled, &RP::SetSizingBarBeveled, true)
    .Property("ParentPopupMenu", &RP::ParentPopupMenu, &RP::SetParentPopupMenu, true);
  // The names carry no values of their own, so they must stand in the order of the enumerators.
  RegisterEnum<TGridRowPanelNavKeysNavigationTypeEh>("TGridRowPanelNavKeysNavigationTypeEh",
                                                     {"rpntRowToRowEh", "rpntCellToCellEh"});
  RegisterEnum<TGridRowPanelTabNavigationTypeEh>("TGridRowPanelTabNavigationTypeEh",
                                                 {"rpntUpToDownPriorityEh", "rpntLeftToRightPriorityEh"});
  using RW = TGridRowPanelEh;
  RegisterClassInfo<RW, TPersistent>("TGridRowPanelEh")
    .Property("Active", &RW::Active, &RW::SetActive, false)
    .Property("NavKeysNavigationType", &RW::NavKeysNavigationType, &RW::SetNavKeysNavigationType, rpntRowToRowEh)
    .Property("TabNavigationType", &RW::TabNavigationType, &RW::SetTabNavigationType, rpntUpToDownPriorityEh);
  using IT = TDBGridEhIndicatorTitle;
  // DropdownMenu is a reference to another component and has no default; PanelsComponentGone()
  // clears it when the menu goes away.
  RegisterClassInfo<IT, TPersistent>("TDBGridEhIndicatorTitle")
    .Property("DropdownMenu", &IT::DropdownMenu, &IT::SetDropdownMenu)
    .Property("ShowDropDownSign", &IT::ShowDropDownSign, &IT::SetShowDropDownSign, false)
    .Property("TitleButton", &IT::TitleButton, &IT::SetTitleButton, false)
    .Property("UseGlobalMenu", &IT::UseGlobalMenu, &IT::SetUseGlobalMenu, true);
}
