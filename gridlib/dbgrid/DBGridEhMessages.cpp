// DBGridEhMessages.cpp: the data-aware grid's cell areas, the tooltips of
// cut titles, footers and data, the hot buttons under the mouse, and the
// window messages of focus, fonts, mouse leave and cancel mode.
#include "gridlib/dbgrid/DBGridEh.h"

#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Cell areas.

TGridRect TCustomDBGridEh::DataBox()
{
  // The bounds are cell numbers and both ends belong to the box. With an indicator offset of 1,
  // data from row 2, 6 columns and 10 rows it is columns 1 to 5 and rows 2 to 9. Without data rows
  // Bottom is less than Top.
  TGridRect R;
  R.Left = FIndicatorOffset;
  R.Top = TopDataOffset();
  R.Right = GetFullColCount() - 1;
  R.Bottom = RowCount() - 1;
  return R;
}

TRect TCustomDBGridEh::DataRect()
{
  const TGridRect B = DataBox();
  return CalcBoxRect(B.Left, B.Top, B.Right, B.Bottom);
}

// The area decides which option counts. Footers are settled first, whatever State says; then fixed
// cells of the indicator or outside the data; then plain data cells. A fixed data cell in a data
// column passes these by and is raised only as a frozen column under dghFrozen3D.
bool TCustomDBGridEh::IsCell3D(Integer ACol, Integer ARow, TGridDrawState State)
{
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  if (Area.VertType == vctFooterEh)
    return FOptionsEh.Contains(dghFooter3D) && GetFullFooterRowCount() > 0;
  if (State.Contains(gdFixed) && (Area.HorzType == hctIndicatorEh || Area.VertType != vctDataEh))
    return FOptionsEh.Contains(dghFixed3D);
  if (Area.VertType == vctDataEh && !State.Contains(gdFixed) && FOptionsEh.Contains(dghData3D))
    return true;
  return Area.VertType == vctDataEh && AreaCol < FFrozenCols && FOptionsEh.Contains(dghFrozen3D);
}

// ---------------------------------------------------------------------------
// Hot buttons.

Integer TCustomDBGridEh::EditButtonIndexAtPos(Integer ACol, Integer ARow, Integer InCellY, Integer InCellX,
                                              TColumnEh* Column)
{
  // Returns 0 over the button and -1 elsewhere. Mind the parameters: InCellY comes before InCellX.
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  if (!Column)
    return -1;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  if (Area.VertType == vctTitleEh) {
    const TRect Cell = CellRect(ACol, ARow, false);
    TRect ButtonRect;
    TColumnEh* Hit = nullptr;
    // The hit test wants grid coordinates, so the cell's origin is added to the offsets in the
    // cell. Only its answer 8 is turned into button index 0.
    return TitleFilterButtonHitTest(TGridCoord(ACol, ARow), TPoint(Cell.Left + InCellX, Cell.Top + InCellY),
                                    ButtonRect, Hit) == 8
             ? 0
             : -1;
  }
  if (Area.VertType != vctSubTitleEh)
    return -1;
  // The filter cell's drop-down button: the editor button's width at the
  // right edge, from the top.
  const TRect R = CellRect(ACol, ARow, false);
  // The button is never taller than its cell, and without a set height it fills the cell.
  const Integer H = std::min(FInplaceEditorButtonHeight > 0 ? FInplaceEditorButtonHeight : R.Height(), R.Height());
  // The right and lower bounds are left out: in a cell 80 wide with a button 17 wide and 18 high,
  // the button covers X 63 to 79 and Y 0 to 17.
  const bool In = InCellX >= R.Width() - FInplaceEditorButtonWidth && InCellX < R.Width() && InCellY >= 0 &&
                  InCellY < H;
  return In ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Tooltips.

TRect TCustomDBGridEh::TitleTextRect(TColumnEh* Column, TRect ARect, TRect& ImageRect, bool& ImageOnly)
{
  // Splits a title cell into image and text. The sort marker's width comes off the right first, so
  // neither of the two can run under it.
  TRect TextRect = ARect;
  TextRect.Right -= Column->Title()->GetSortMarkingWidth();
  ImageRect = TRect();
  ImageOnly = false;
  TCustomImageList* Images = FTitleParams->Images();
  if (!Images || Column->Title()->ImageIndex() < 0)
    return TextRect;
  // The image takes its width plus one pixel on the left, cut at the text's right end. A cell from
  // 10 to 110 with a 16 pixel marker and 16 pixel images gives the image 10 to 27 and the text 27
  // to 94.
  if (Column->Title()->ShowImageAndText()) {
    ImageRect = TRect(TextRect.Left, ARect.Top, std::min(TextRect.Right, TextRect.Left + Images->Width() + 1),
                      ARect.Bottom);
    TextRect.Left = ImageRect.Right;
  } else {
    // Without text the image gets the whole area. The returned rectangle is then the same one, so
    // callers have to look at ImageOnly before they measure a caption.
    ImageOnly = true;
    ImageRect = TextRect;
  }
  return TextRect;
}

namespace {

// What a title or footer hint measures: its text in its area of the cell.
struct TGridTextHintEh {
  String Text;
  TRect Area;
  // The right end of the full column width, before markers and margins are taken off Area.
  // Right-aligned hints are placed from it.
  Integer FullRight = 0;
  TAlignment Alignment = taLeftJustify;
  bool WordWrap = false;
};

} // namespace

// Fills the hint record in place. Result is 0 on all paths, so whether something shows depends on
// the text left in HintStr: some returns clear it, the early ones leave what the caller put there.
void TCustomDBGridEh::CMHintShow(TMessage& Message)
{
  auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
  Message.Result = 0;
  const TPoint Pos = Info->CursorPos;
  const TGridCoord Cell = MouseCoord(Pos.X, Pos.Y);
  TColumnEh* Column = Cell.Y >= 0 ? GridColumn(Cell.X) : nullptr;
  if (!Column)
    return;
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
  const TRect CellR = CellRect(Cell.X, Cell.Y, false);
  // Only the lowest title row counts as the column's title; a title cell above it ends in the last
  // branch, without a tooltip of its own.
  const bool TitleRow = Area.VertType == vctTitleEh && Cell.Y == TitleRowCount() - 1;
  Info->CursorRect = CellR;
  // The title's own hint comes before the test of mouse and Ctrl, so it also shows while those
  // hold back the tooltips of cut text.
  if (TitleRow && !Column->Title()->Hint().isEmpty()) {
    Info->HintStr = GetShortHint(Column->Title()->Hint());
    return;
  }
  // No tooltips under a held mouse or Ctrl.
  if (MouseCapture() || GetKeyState(VK_CONTROL) < 0) {
    Info->HintStr.clear();
    return;
  }

  if (Area.VertType == vctDataEh) {
    // Rows below the last record have nothing to show.
    if (!DataLink()->Active() || AreaRow >= InstantReadRecordCount())
      return;
    // The handlers work on this copy, with the position in client coordinates. It goes back into
    // Info only after they have run and the grid is still there.
    TDBGridEhDataHintParams Params;
    Params.HintPos = ScreenToClient(Info->HintPos);
    Params.HintMaxWidth = Info->HintMaxWidth;
    Params.HintColor = Info->HintColor;
    Params.ReshowTimeout = Info->ReshowTimeout;
    Params.HideTimeout = Info->HideTimeout;
    Params.HintStr = Info->HintStr;
    Params.CursorRect = CellR;
    Params.HintFont = HintFont();
    // The hint font is shared by all hints of the grid, so it starts from the grid's font each
    // time; otherwise the font of the last title or footer hint would stay.
    HintFont()->Assign(Font());
    bool Kept = true;
    // The handlers run with the dataset on the record of the row under the mouse, so field values
    // they read belong to that row and not to the current one. The grid's handler goes first, then
    // the column's, then the default text; Processed stops the chain, and so does a handler after
    // which the grid or column is gone.
    WithRowRecord(AreaRow, [&] {
      const TPoint InCell(Pos.X - CellR.Left, Pos.Y - CellR.Top);
      bool Processed = false;
      Kept = !OnDataHintShow ||
             RaiseEvent(EventHolds(Column), OnDataHintShow, this, Pos, Cell, InCell, Column, Params, Processed);
      if (Kept && !Processed && Column->OnDataHintShow)
        Kept = RaiseEvent(EventHolds(Column), Column->OnDataHintShow, this, Pos, Cell, InCell, Column, Params,
                          Processed);
      if (Kept && !Processed && Column->ToolTips())
        DefaultFillDataHintShowInfo(Pos, Cell, Column, &Params);
    });
    // A handler that freed the grid or the column leaves no hint to show.
    if (!Kept)
      return;
    Info->HintPos = ClientToScreen(Params.HintPos);
    Info->HintMaxWidth = Params.HintMaxWidth;
    Info->HintColor = Params.HintColor;
    Info->ReshowTimeout = Params.ReshowTimeout;
    Info->HideTimeout = Params.HideTimeout;
    Info->HintStr = Params.HintStr;
    Info->CursorRect = Params.CursorRect;
    Info->HintData = HintFont();
    Info->HintWindowClass = HintWindowClassOf<THintWindowEh>();
    return;
  }

  TGridTextHintEh H;
  H.FullRight = CellR.Left + Column->Width();
  TCanvas* C = Canvas();
  if (TitleRow) {
    if (!Column->Title()->ToolTips())
      return;
    Info->HintStr.clear();
    TRect ImageRect;
    bool ImageOnly = false;
    // The image and the sort marker are left out of the area. A title with only an image has no
    // text to cut, and HintStr is already empty at this point.
    H.Area = TitleTextRect(Column, CellR, ImageRect, ImageOnly);
    if (ImageOnly)
      return;
    H.Alignment = Column->Title()->Alignment();
    if (H.Alignment != taCenter)
      H.Area.Right -= FOptionsEh.Contains(dghFixed3D) && FTitleParams->GetActualFillStyle() != cfstThemedEh ? 2 : 3;
    H.Text = Column->Title()->Caption();
    // Under multi-titles a cell can hold several levels, and the column's own text sits at the
    // bottom. With the area ending at 60 and a leaf 20 high, its top becomes 41.
    if (TDBGridMultiTitleNodeEh* Leaf = IsUseMultiTitle() ? ColumnLeaf(Column->Index()) : nullptr) {
      H.Text = Leaf->Text();
      H.Area.Top = std::max(H.Area.Top, H.Area.Bottom - Leaf->FHeight + 1);
    }
    H.WordWrap = IsUseMultiTitle() || FTitleParams->RowHeight() != 0 || FTitleParams->RowLines() != 0;
    // The measuring below uses the canvas font, so it has to be the one the title is written in.
    C->Font()->Assign(Column->Title()->Font());
  } else if (Area.VertType == vctFooterEh) {
    TColumnFooterEh* Footer = Column->UsedFooter(AreaRow);
    if (!Footer->ToolTips())
      return;
    Info->HintStr.clear();
    H.Area = CellR;
    H.Text = GetFooterValue(AreaRow, Column);
    H.Alignment = Footer->Alignment();
    H.WordWrap = Footer->WordWrap();
    C->Font()->Assign(Footer->Font());
    TColor Background = Footer->Color();
    // Called as for painting, with the font, colour, alignment and text of the cell, so that the
    // hint measures and shows what the footer displays.
    GetFooterParams(AreaCol, AreaRow, Column, C->Font(), Background, H.Alignment, TGridDrawState(), H.Text);
    Info->HintColor = Background;
  } else {
    return;
  }
  // Over the image or the sort marker the mouse is outside the text, and no tooltip appears.
  if (!PtInRect(H.Area, Pos) || H.Text.isEmpty())
    return;
  Integer TextWidth = 0;
  Integer TextHeight = 0;
  const bool Cut = IsTextCutInRectEh(C, H.Area, H.Text, 0, H.WordWrap, !H.WordWrap, false, H.Alignment, 0,
                                     FInterlinear, TextWidth, TextHeight);
  // Text that fits still gets a hint when it is right-aligned and its area ends more than 2 pixels
  // short of the column's edge. With FullRight 200 and a 16 pixel marker, the area ends before 198
  // and the hint shows.
  if (!Cut && !(H.Alignment == taRightJustify && H.Area.Right < H.FullRight - 2))
    return;
  // The hint lies over the text, where the cell writes it.
  Integer X = H.Area.Left - 1;
  // With FullRight 200 and text 50 wide X is 144. Centred text 60 wide in an area from 100 to 200
  // gives 117.
  if (H.Alignment == taRightJustify)
    X = H.FullRight - TextWidth - 6;
  else if (H.Alignment == taCenter)
    X = (H.Area.Left + H.Area.Right - TextWidth) / 2 - 3;
  // Mirrors the place for right-to-left reading: in a client area 400 wide, 117 with text 60 wide
  // becomes 223.
  if (UseRightToLeftAlignment())
    X = ClientWidth() - X - TextWidth;
  Info->HintStr = H.Text;
  Info->CursorRect = H.Area;
  Info->HintPos = ClientToScreen(TPoint(X, H.Area.Top - (Flat() ? 2 : 1)));
  // Wrapped text keeps to the width of its area, so the hint breaks its lines about where the cell
  // does.
  if (H.WordWrap)
    Info->HintMaxWidth = H.Area.Width() - 4;
  // The font is copied because the canvas font changes with the next cell painted, while the hint
  // window still needs this one.
  HintFont()->Assign(C->Font());
  Info->HintData = HintFont();
  Info->HintWindowClass = HintWindowClassOf<THintWindowEh>();
}

// Sets how long the mouse must rest before CMHintShow is asked. The pause is changed in place
// through the pointer in LParam; a handler that sets Processed has the last word.
void TCustomDBGridEh::CMHintShowPause(TMessage& Message)
{
  auto* Pause = reinterpret_cast<Integer*>(Message.LParam);
  // The message brings no position, so the mouse is asked for it.
  const TPoint Pos = ScreenToClient(Mouse()->CursorPos());
  const TGridCoord Cell = MouseCoord(Pos.X, Pos.Y);
  TColumnEh* Column = Cell.Y >= 0 ? GridColumn(Cell.X) : nullptr;
  if (!Column || !Pause)
    return;
  const TRect CellR = CellRect(Cell.X, Cell.Y, false);
  const TPoint InCell(Pos.X - CellR.Left, Pos.Y - CellR.Top);
  bool Processed = false;
  // After a false result neither the grid nor the column may be used. The column's handler below
  // is called under the same rule.
  if (OnHintShowPause &&
      !RaiseEvent(EventHolds(Column), OnHintShowPause, this, Pos, Cell, InCell, Column, *Pause, Processed))
    return;
  if (!Processed && Column->OnHintShowPause &&
      !RaiseEvent(EventHolds(Column), Column->OnHintShowPause, this, Pos, Cell, InCell, Column, *Pause, Processed))
    return;
  if (Processed)
    return;
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(Cell.X, Cell.Y, AreaCol, AreaRow);
  // Cut texts show at once; an edit button keeps the usual pause.
  if (Area.VertType == vctDataEh) {
    if (TInCellPlaceBoxEh* Child = GetCellPlaceBoxChildAtPos(Cell.X, Cell.Y, InCell.X, InCell.Y, Column))
      if (dynamic_cast<TEditButtonEh*>(Child->Control()))
        return;
    if (Column->ToolTips() && DataLink()->Active())
      *Pause = 0;
  } else if (Area.VertType == vctFooterEh) {
    if (Column->UsedFooter(AreaRow)->ToolTips())
      *Pause = 0;
  } else if (Area.VertType == vctTitleEh && Column->Title()->ToolTips() && Column->Title()->Hint().isEmpty()) {
    *Pause = 0;
  }
}

// ---------------------------------------------------------------------------
// Window messages.

void TCustomDBGridEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  // Both hint messages are answered here in full and do not reach the inherited handling.
  case CM_HINTSHOW: CMHintShow(Message); return;
  case CM_HINTSHOWPAUSE: CMHintShowPause(Message); return;
  case WM_LBUTTONDOWN:
  case WM_LBUTTONDBLCLK:
    // In automatic drag mode the base would start a drag on the press and the grid would never see
    // the click. The mode is therefore manual for this one message, with FAutoDrag telling the
    // grid's mouse code about it. The guard puts both back even if a handler throws.
    if (DragMode() == dmAutomatic && !ComponentState().Contains(csDesigning)) {
      SetDragMode(dmManual);
      FAutoDrag = true;
      ScopeExit Restore([this] {
        SetDragMode(dmAutomatic);
        FAutoDrag = false;
      });
      inherited::WndProc(Message);
      return;
    }
    inherited::WndProc(Message);
    return;
  case CM_MOUSEWHEEL:
    // While a filter is typed the wheel goes to its editor once (its list
    // scrolls); what comes back unhandled scrolls the grid.
    if (FFilterEditMode && FFilterEdit && FFilterEdit->Visible() && !FFilterWheelSent) {
      // An editor that does not use the wheel passes it on to its parent, and so back to this
      // grid. The flag sends that second round to the inherited code instead of the editor again.
      FFilterWheelSent = true;
      ScopeExit Reset([this] { FFilterWheelSent = false; });
      Message.Result = FFilterEdit->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
      return;
    }
    inherited::WndProc(Message);
    return;
  default: inherited::WndProc(Message); return;
  }
}

void TCustomDBGridEh::CMMouseLeave(TMessage& Message)
{
  // Taken before the inherited call, since leaving may reset the hot cell and the row to repaint
  // would be lost.
  const TGridCoord Hot = HotTrackCell();
  inherited::CMMouseLeave(Message);
  FHotTrackEditButton = -1;
  FHotTrackMultiTitleOver = false;
  // The row that followed the mouse lets go of it.
  if (FOptionsEh.Contains(dghHotTrack) && Hot.Y >= TopDataOffset() && Hot.Y < RowCount())
    InvalidateRow(Hot.Y);
  if (FMouseInTrackRowRect) {
    FMouseInTrackRowRect = false;
    if (TitleRowCount() > 0)
      InvalidateRow(0);
  }
}

void TCustomDBGridEh::CMFontChanged(TMessage& Message)
{
  inherited::CMFontChanged(Message);
  // The areas that follow the grid's font take it over, then lay out anew.
  BeginLayout();
  // The guard closes the layout on each way out, so the refreshed fonts lead to one new layout at
  // the end, and an exception cannot leave the grid locked.
  ScopeExit Relayout([this] { EndLayout(); });
  FTitleParams->RefreshDefaultFont();
  FFooterParams->RefreshDefaultFont();
  if (FEmptyDataInfo)
    FEmptyDataInfo->RefreshDefaultFont();
}

void TCustomDBGridEh::WMSetFocus(TMessage& Message)
{
  // Under row select the whole row changes its look with the focus, not just the current cell.
  if (FOptions.Contains(dgRowSelect) && Row() >= 0)
    InvalidateRow(Row());
  // Selected cells are painted otherwise in a grid without the focus.
  if (FSelection)
    FSelection->Invalidate();
  inherited::WMSetFocus(Message);
}

void TCustomDBGridEh::WMKillFocus(TMessage& Message)
{
  if (FOptions.Contains(dgRowSelect) && Row() >= 0)
    InvalidateRow(Row());
  // Selected cells are painted otherwise in a grid without the focus.
  if (FSelection)
    FSelection->Invalidate();
  // Sort markers collected under Ctrl are applied when the focus leaves
  // for anything but the grid's own editor.
  bool ToOwnChild = false;
  // WParam holds the control that gets the focus. Its parents are followed upwards until the grid
  // is met; when there is none, as when another application takes the focus, the markers are
  // applied.
  for (TControl* C = reinterpret_cast<TWinControl*>(Message.WParam); C && !ToOwnChild; C = C->Parent())
    ToOwnChild = C == this;
  if (!ToOwnChild)
    ApplyDeferredSortMarking();
  inherited::WMKillFocus(Message);
}

void TCustomDBGridEh::CancelMode()
{
  // Stopping the tracking resets the state: what was running is taken first.
  const TDBGridEhState State = FDBGridEhState;
  // The capture goes first, so that no more mouse messages arrive for the actions ended below.
  if (MouseCapture())
    SetMouseCapture(false);
  // A cell dragged in the row panel stays where it was.
  if (FRowPanelMovingColumn)
    EndRowPanelColMoving(false);
  // A row-panel sizing ends with the size it has.
  if (FRowPanelSizingColumn) {
    // Unlike the drag above, nothing is undone here; only the state that marks the sizing is
    // cleared.
    FRowPanelSizingColumn = nullptr;
    FGridState = gsNormalEh;
  }
  FRowMovePending = false;
  inherited::CancelMode();
  // A held title lets go without a click.
  StopTracking();
  // Works on the state saved at the top, because StopTracking may already have reset the field.
  // Each case clears what that action left on the screen or running.
  switch (State) {
  case dgsRowMoving:
    HideDataRowMoveMark();
    StopTimer();
    break;
  case dgsGroupPanelTitleMoving:
  case dgsGroupPanelTitleDown:
    // Forgets the dragged and pressed group titles and moves the insertion mark off the panel; the
    // full repaint then removes it from view.
    FGroupDataMovingIndex = -1;
    FGroupDataMovingColumn = nullptr;
    FPressedDataGroupLevelIdx = -1;
    FGroupPanelMoveLinePos = TPoint(-1, -1);
    Invalidate();
    break;
  default:
    StopTimer();
    break;
  }
  FDBGridEhState = dgsNormal;
}

// Tells a move into the grid's own editor from a real exit. Both the form's active control and the
// focused window must lie inside the grid, and the active control must not be the grid itself.
// While the grid resets the focus on its own the answer is true at once; without a form it is
// false.
bool TCustomDBGridEh::FocusStaysInGrid()
{
  if (InternalFocusResetting())
    return true;
  const auto Within = [this](TWinControl* C) { return C && (C == this || ContainsControl(C)); };
  TCustomForm* Form = GetParentForm(this);
  TWinControl* Active = Form ? Form->ActiveControl() : nullptr;
  return Active && Active != this && Within(Active) && Within(GetFocus());
}

// The focus leaves for another control of the form: an untouched new row is
// dropped under dgCancelOnExit, anything else typed reaches the field.
void TCustomDBGridEh::DoExit()
{
  if (!FocusStaysInGrid() && DataLink() && DataLink()->Active()) {
    TDataSet* DS = DataLink()->DataSet();
    try {
      // Cancelling needs all of these: the option, a row being inserted, a dataset without
      // changes, and no typed text still waiting in the data link. If one is missing the row is
      // kept and the typed text is written.
      if (FOptions.Contains(dgCancelOnExit) && DS->State() == dsInsert && !DS->Modified() &&
          !DataLink()->IsModified())
        DS->Cancel();
      else
        DataLink()->UpdateRecord();
    } catch (...) {
      // A value that is refused brings the focus back so that the user can correct it. The
      // exception goes on, and the inherited exit is skipped since the grid was not left.
      SetFocus();
      throw;
    }
  }
  inherited::DoExit();
}
