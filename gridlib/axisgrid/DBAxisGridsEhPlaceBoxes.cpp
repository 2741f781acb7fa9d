// DBAxisGridsEhPlaceBoxes.cpp: the layout of data cells into a data area and
// the controls drawn in them, hit testing and hot tracking over those
// controls and over link text and images, the edit-buttons box over the
// current cell, data hints; the grid-line parameters and the border.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// In-cell place boxes.

TInCellPlaceBoxEh::TInCellPlaceBoxEh() : FMargins(std::make_unique<TMargins>()) {}

// Defaulted here rather than in the header; the margins and the pooled child boxes go with their
// smart pointers.
TInCellPlaceBoxEh::~TInCellPlaceBoxEh() = default;

// Hands out the next child from a pool. FChildItems may hold more boxes than are in use, and
// FCount says how many of them count as children now. With 3 pooled boxes and FCount 1, the call
// returns box 1 and FCount becomes 2, with nothing allocated.
TInCellPlaceBoxEh* TInCellPlaceBoxEh::AddChild()
{
  if (!FChildItems)
    FChildItems = std::make_unique<TObjectListEh>(true);
  // A reused box was emptied by ClearChildList, but its area rectangle and margins keep their old
  // values, so the caller has to set the area rectangle itself, as FillPlaceBox does.
  if (FCount < FChildItems->Count())
    return static_cast<TInCellPlaceBoxEh*>(FChildItems->Items(FCount++));
  auto* Child = new TInCellPlaceBoxEh();
  FChildItems->Add(Child);
  // The pool was used up when this point is reached, so its new size equals the old FCount plus
  // one.
  FCount = FChildItems->Count();
  return Child;
}

// Empties the children recursively and sets FCount to 0 but keeps the objects, so that laying out
// the same cell again costs no allocation. A pointer to a child stays valid memory afterwards,
// though the box may come to stand for another control.
void TInCellPlaceBoxEh::ClearChildList()
{
  if (FChildItems)
    for (Integer I = 0; I < FChildItems->Count(); ++I) {
      auto* Child = static_cast<TInCellPlaceBoxEh*>(FChildItems->Items(I));
      Child->ClearChildList();
      Child->Clear();
    }
  FCount = 0;
}

// Forgets the control and both of its rectangles and returns the children to the pool. FControl
// does not own what it points to, so nothing is deleted here.
void TInCellPlaceBoxEh::Clear()
{
  ClearChildList();
  FControl = nullptr;
  FControlRect = TRect();
  FCtrlClientRect = TRect();
}

// Unlike ClearChildList this drops the pool as well, so the next AddChild starts with a new list.
void TInCellPlaceBoxEh::ResetChildList()
{
  FChildItems.reset();
  FCount = 0;
}

TInCellPlaceBoxEh* TInCellPlaceBoxEh::ChildItem(Integer Index) const
{
  // The test is against FCount, not the pool size, so boxes left over from an earlier layout
  // cannot be reached. It also covers a box that never had a child, where FChildItems is null and
  // FCount is 0.
  if (Index < 0 || Index >= FCount)
    return nullptr;
  return static_cast<TInCellPlaceBoxEh*>(FChildItems->Items(Index));
}

// X and Y are counted from the cell's own corner, like the rectangles that FillPlaceBox stores.
// Right and bottom edges are outside, so two neighbours sharing an edge never both match, and an
// empty rectangle matches nothing.
TInCellPlaceBoxEh* TInCellPlaceBoxEh::GetChildAtPos(Integer X, Integer Y) const
{
  for (Integer I = 0; I < FCount; ++I) {
    TInCellPlaceBoxEh* Child = ChildItem(I);
    const TRect& R = Child->FCtrlClientRect;
    if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom)
      return Child;
  }
  return nullptr;
}

// Searches depth first, and a child is tested before its own children. Passing null finds the
// first child without a control, which in a box filled by FillPlaceBox is the data area.
TInCellPlaceBoxEh* TInCellPlaceBoxEh::FindChildBoxByControl(TObject* Control) const
{
  for (Integer I = 0; I < FCount; ++I) {
    TInCellPlaceBoxEh* Child = ChildItem(I);
    if (Child->FControl == Control)
      return Child;
    if (TInCellPlaceBoxEh* Found = Child->FindChildBoxByControl(Control))
      return Found;
  }
  return nullptr;
}

void TInCellPlaceBoxEh::CancelMouse()
{
  // The cast gives null for a box without a control as well as for a control that lacks the
  // interface, so both are passed over. Child boxes are not told.
  if (auto* C = dynamic_cast<IInCellControlEh*>(FControl))
    C->InCellCancelMouse(this);
}

// ---------------------------------------------------------------------------
// The place boxes of the visible cells.

namespace {

// Fixed, visible scrolling and contra cell counts of an axis, and the first
// visible scrolling cell counted from the first scrolling cell.
struct TAxisSpansEh {
  // Cells at the near end of the axis that do not scroll; they take the first grid indexes.
  Integer Fixed = 0;
  // Counted without the fixed cells: the grid index of the first visible scrolling cell is Fixed +
  // Start.
  Integer Start = 0;
  Integer Visible = 0;
  // Cells at the far end that do not scroll; their grid indexes begin at Count.
  Integer Contra = 0;
  Integer Count = 0;   // fixed and scrolling cells
};

// Takes a snapshot of the axis. The index functions below work on this copy, so one computation
// sees one consistent scroll position.
TAxisSpansEh AxisSpans(TGridAxisDataEh* Axis)
{
  TAxisSpansEh S;
  S.Fixed = Axis->FixedCelCount();
  S.Start = Axis->RolStartVisCel();
  S.Contra = Axis->ContraCelCount();
  S.Count = Axis->CelCount();
  // Without scrolling cells, or without room to show them, Visible stays 0 and the contra cells
  // follow the fixed ones directly in the buffer.
  if (Axis->RolCelCount() > 0 && Axis->GetRolClientLen() > 0) {
    // The last visible cell is inclusive and may lie past the end of the axis. With Start 5, a
    // reported last cell of 9 and 8 scrolling cells, Last is 7 and Visible is 3.
    const Integer Last = std::min(Axis->RolLastVisCel(), Axis->RolCelCount() - 1);
    S.Visible = std::max(Last - S.Start + 1, 0);
  }
  return S;
}

// Packs fixed, visible scrolling and contra cells into consecutive buffer indexes. With Fixed 1,
// Start 10, Visible 5 and Count 101, grid cells 11 to 15 become 1 to 5 and contra cell 101 becomes
// 6. The result means something only for a cell that IndexShown accepts: hidden cell 16 would also
// give 6, and hidden cell 3 would give -7.
Integer GridToBufferIndex(const TAxisSpansEh& S, Integer Index)
{
  if (Index < S.Fixed)
    return Index;
  if (Index < S.Count)
    return Index - S.Start;
  // The Start terms cancel out, leaving Fixed + Visible + (Index - Count), the place right behind
  // the visible scrolling cells.
  return (S.Start + S.Visible - 1) + Index + S.Fixed - S.Start - S.Count + 1;
}

// Whether a grid cell of the axis is on screen: fixed, visible scrolling
// or contra.
bool IndexShown(const TAxisSpansEh& S, Integer Index)
{
  if (Index < 0)
    return false;
  if (Index < S.Fixed)
    return true;
  // With Fixed 1, Start 10 and Visible 5 this accepts grid indexes 11 to 15.
  if (Index < S.Count)
    return Index >= S.Fixed + S.Start && Index < S.Fixed + S.Start + S.Visible;
  return Index < S.Count + S.Contra;
}

} // namespace

TCellPlaceBoxVisibleListEh::TCellPlaceBoxVisibleListEh(TCustomDBAxisGridEh* AGrid) : FGrid(AGrid) {}

TCellPlaceBoxVisibleListEh::~TCellPlaceBoxVisibleListEh()
{
  Reset();
}

// Empties the boxes in place, including those beyond the current counts, and leaves FBufferValid
// as it is.
void TCellPlaceBoxVisibleListEh::Clear()
{
  for (auto& Column : FBuffer)
    for (auto& Box : Column)
      if (Box)
        Box->Clear();
}

// Takes buffer coordinates, not grid coordinates; GridToPlaceBoxArrayCoord converts them. Indexes
// outside the buffer give null, also where a column holds fewer rows than asked for.
TInCellPlaceBoxEh* TCellPlaceBoxVisibleListEh::GetPlaceBox(Integer ACol, Integer ARow) const
{
  if (ACol < 0 || ARow < 0 || ACol >= Integer(FBuffer.size()))
    return nullptr;
  const auto& Column = FBuffer[std::size_t(ACol)];
  if (ARow >= Integer(Column.size()))
    return nullptr;
  return Column[std::size_t(ARow)].get();
}

// Does not check that the cell is on screen. GetCellPlaceBox does so first, because a hidden cell
// can map to the box of another one.
TGridCoord TCellPlaceBoxVisibleListEh::GridToPlaceBoxArrayCoord(TGridCoord GridCoord) const
{
  return TGridCoord(GridToBufferIndex(AxisSpans(FGrid->HorzAxis()), GridCoord.X),
                    GridToBufferIndex(AxisSpans(FGrid->VertAxis()), GridCoord.Y));
}

// Frees the boxes themselves, so no pointer obtained from GetPlaceBox may be used after it.
void TCellPlaceBoxVisibleListEh::Reset()
{
  FBuffer.clear();
  FBufferValid = false;
}

// Grows the buffer and never shrinks it, so a smaller view leaves spare boxes for later use. The
// boxes are held by pointer, so growing the vectors does not move them.
void TCellPlaceBoxVisibleListEh::SetColRowCount(Integer AColCount, Integer ARowCount)
{
  if (Integer(FBuffer.size()) < AColCount)
    FBuffer.resize(std::size_t(AColCount));
  for (Integer C = 0; C < AColCount; ++C) {
    auto& Column = FBuffer[std::size_t(C)];
    if (Integer(Column.size()) < ARowCount)
      Column.resize(std::size_t(ARowCount));
    for (Integer R = 0; R < ARowCount; ++R)
      if (!Column[std::size_t(R)])
        Column[std::size_t(R)] = std::make_unique<TInCellPlaceBoxEh>();
  }
}

// The layout is rebuilt on demand: several invalidations in a row cost one UpdateData, at the next
// request for a box.
void TCellPlaceBoxVisibleListEh::ValidateBuffer()
{
  if (!FBufferValid)
    UpdateData();
}

// Sizes the buffer for the cells on screen, empties it and has the grid fill it in nine blocks,
// three column spans by three row spans.
void TCellPlaceBoxVisibleListEh::UpdateData()
{
  const TAxisSpansEh H = AxisSpans(FGrid->HorzAxis());
  const TAxisSpansEh V = AxisSpans(FGrid->VertAxis());
  SetColRowCount(H.Fixed + H.Visible + H.Contra, V.Fixed + V.Visible + V.Contra);
  Clear();
  struct TSpan {
    Integer BufStart, GridStart, Count;
  };
  // Each span pairs a run of buffer indexes with the grid indexes shown there. With Fixed 1, Start
  // 10, Visible 5, Count 101 and Contra 1 the spans are {0, 0, 1}, {1, 11, 5} and {6, 101, 1}, the
  // same mapping that GridToBufferIndex computes.
  const TSpan Cols[3] = {{0, 0, H.Fixed}, {H.Fixed, H.Fixed + H.Start, H.Visible},
                         {H.Fixed + H.Visible, H.Count, H.Contra}};
  const TSpan Rows[3] = {{0, 0, V.Fixed}, {V.Fixed, V.Fixed + V.Start, V.Visible},
                         {V.Fixed + V.Visible, V.Count, V.Contra}};
  // Valid before filling, so that a fill asking for a box does not recurse.
  FBufferValid = true;
  try {
    for (const TSpan& CS : Cols)
      for (const TSpan& RS : Rows)
        for (Integer I = 0; I < CS.Count; ++I)
          for (Integer J = 0; J < RS.Count; ++J)
            FGrid->UpdatePlaceBoxListForCell(CS.GridStart + I, RS.GridStart + J,
                                             GetPlaceBox(CS.BufStart + I, RS.BufStart + J));
  } catch (...) {
    // A fill that threw leaves some boxes empty, so the buffer is marked invalid again and the
    // next ValidateBuffer starts over.
    FBufferValid = false;
    throw;
  }
}

// ---------------------------------------------------------------------------
// The grid's place boxes.

void TCustomDBAxisGridEh::InvalidatePlaceBoxes()
{
  // The list may not exist yet, since size and count changes can arrive before it is created.
  if (FCellPlaceBoxVisibleList)
    FCellPlaceBoxVisibleList->Invalidate();
}

void TCustomDBAxisGridEh::UpdatePlaceBoxListForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox)
{
  (void)ACol;
  (void)ARow;
  (void)PlaceBox;
  // A descendant that uses the visible list must override this; UpdateData calls it for the cells
  // on screen, and the exception leaves the buffer invalid.
  throw Exception(QStringLiteral("Realize TCustomDBAxisGridEh.UpdatePlaceBoxListForCell in an inherited class"));
}

void TCustomDBAxisGridEh::FillPlaceBoxForCell(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox,
                                              TAxisBarEh* AxisBar)
{
  // The rectangle starts at 0, 0, so the layout is relative to the cell and stays usable wherever
  // the cell is painted. The grid lines are taken off first, so no control covers them.
  const TRect R = RemoveCellLinesFromRect(ACol, ARow, TRect(0, 0, ColWidths(ACol), RowHeights(ARow)));
  FillPlaceBox(ACol, ARow, PlaceBox, AxisBar, R);
}

// Lays the cell out in two passes. The first adds the data area and the visible buttons at X 0 and
// sums the button widths; the second shifts them into their order: left cell buttons, data area,
// edit buttons, remaining cell buttons. For a cell 100 wide with a left button of 20 and an edit
// button of 17, the data area gets 63 and the result is 0 to 20, 20 to 83 and 83 to 100.
void TCustomDBAxisGridEh::FillPlaceBox(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox,
                                       TAxisBarEh* AxisBar, TRect CellRect)
{
  PlaceBox->Clear();
  // Without an axis bar the box is left with no children, so nothing is drawn or hit in the cell.
  if (!AxisBar)
    return;
  const bool Is3D = IsCell3D(ACol, ARow, TGridDrawState());
  const Integer Extra = Flat() && !StyleThemesEnabledEh() ? 1 : 0;
  TRect R = CellRect;
  if (Is3D)
    R.Inflate(-1, -1);
  // Before the window exists the editor button width is not known yet.
  const Integer DefButtonWidth =
    FInplaceEditorButtonWidth > 0 ? FInplaceEditorButtonWidth
                                  : (Flat() ? FlatButtonWidthEh() : GetSystemMetrics(SM_CXVSCROLL));

  // The data area is child 0 and has no control, by which DrawPlaceBoxControls recognises it. Its
  // rectangles have to wait until the widths of the buttons are known.
  TInCellPlaceBoxEh* Data = PlaceBox->AddChild();
  Integer ButtonsWidth = 0;
  // The button itself may be lower than the cell, while its area rectangle reaches down to the
  // cell's bottom; hit testing uses the former.
  auto AddButton = [&](TEditButtonEh* Button, Integer Width) {
    TInCellPlaceBoxEh* Child = PlaceBox->AddChild();
    Child->SetControl(Button);
    Child->SetCtrlClientRect(TRect(0, 0, Width, std::min(AxisBar->GetInplaceEditorButtonHeight(), R.Bottom)));
    Child->SetControlRect(Child->CtrlClientRect());
    Child->SetAreaRect(TRect(0, 0, Width, R.Bottom));
    ButtonsWidth += Width;
  };
  // A width of its own gets the flat allowance on both sides, the default width gets it once. With
  // Extra 1, a width of 20 gives 22, and an unset width with a default of 17 gives 18.
  auto FurtherWidth = [&](TEditButtonEh* Button) {
    return Button->Width() >= 1 ? Button->Width() + 2 * Extra : DefButtonWidth + Extra;
  };

  // FirstEditButton and FirstCellButton split the children into ranges. The second pass relies on
  // them, so the edit buttons must be added before the cell buttons.
  const Integer FirstEditButton = PlaceBox->ChildCount();
  if (AxisBar->IsDrawEditButton(ACol, ARow)) {
    if (AxisBar->EditButton()->Visible())
      AddButton(AxisBar->EditButton(), AxisBar->GetMainEditButtonWidth());
    for (Integer I = 0; I < AxisBar->EditButtons()->Count(); ++I) {
      TEditButtonEh* B = AxisBar->EditButtons()->Items(I);
      if (B->Visible())
        AddButton(B, FurtherWidth(B));
    }
  }
  const Integer FirstCellButton = PlaceBox->ChildCount();
  for (Integer I = 0; I < AxisBar->CellButtons()->Count(); ++I) {
    TCellButtonEh* B = AxisBar->CellButtons()->Items(I);
    if (B->Visible())
      AddButton(B, FurtherWidth(B));
  }

  TRect DataRect = R;
  // If the buttons need more than the cell has, the data area shrinks to zero width and does not
  // turn negative; the buttons then run past the cell's right edge.
  DataRect.Right = std::max(R.Right - ButtonsWidth, R.Left);
  Data->SetCtrlClientRect(DataRect);
  Data->SetControlRect(DataRect);
  Data->SetAreaRect(DataRect);

  // The running left edge of the next item; Place advances it by the width of the area rectangle.
  Integer X = 0;
  auto Place = [&X](TInCellPlaceBoxEh* Child) {
    TRect C = Child->CtrlClientRect();
    TRect A = Child->AreaRect();
    C.Offset(X, 0);
    A.Offset(X, 0);
    Child->SetCtrlClientRect(C);
    Child->SetControlRect(C);
    Child->SetAreaRect(A);
    X += A.Width();
  };
  // The cast is valid from FirstCellButton on; the children before that hold an edit button or no
  // control.
  auto CellButtonAt = [&](Integer I) { return static_cast<TCellButtonEh*>(PlaceBox->ChildItem(I)->Control()); };
  for (Integer I = FirstCellButton; I < PlaceBox->ChildCount(); ++I)
    if (CellButtonAt(I)->HorzPlacement() == ebhpLeftEh)
      Place(PlaceBox->ChildItem(I));
  {
    TRect D = Data->CtrlClientRect();
    D.Offset(X, 0);
    Data->SetCtrlClientRect(D);
    Data->SetControlRect(D);
    Data->SetAreaRect(D);
    X = D.Right;
  }
  for (Integer I = FirstEditButton; I < FirstCellButton; ++I)
    Place(PlaceBox->ChildItem(I));
  for (Integer I = FirstCellButton; I < PlaceBox->ChildCount(); ++I)
    if (CellButtonAt(I)->HorzPlacement() != ebhpLeftEh)
      Place(PlaceBox->ChildItem(I));
}

// Gives the box of a cell on screen, rebuilding the layout first if it was invalidated. The boxes
// are reused, so the pointer should not be kept past the next layout as the box of this cell.
TInCellPlaceBoxEh* TCustomDBAxisGridEh::GetCellPlaceBox(Integer ACol, Integer ARow)
{
  if (!FCellPlaceBoxVisibleList)
    return nullptr;
  // A cell off screen has no box, even where its buffer index would name
  // another cell's.
  if (!IndexShown(AxisSpans(HorzAxis()), ACol) || !IndexShown(AxisSpans(VertAxis()), ARow))
    return nullptr;
  FCellPlaceBoxVisibleList->ValidateBuffer();
  const TGridCoord C = FCellPlaceBoxVisibleList->GridToPlaceBoxArrayCoord(TGridCoord(ACol, ARow));
  return FCellPlaceBoxVisibleList->GetPlaceBox(C.X, C.Y);
}

TInCellPlaceBoxEh* TCustomDBAxisGridEh::GetCellPlaceBoxChildAtPos(Integer ACol, Integer ARow, Integer X, Integer Y,
                                                                  TAxisBarEh* AxisBar)
{
  (void)AxisBar;
  // X and Y are relative to the cell. A cell without a box and a point on no child both give null.
  TInCellPlaceBoxEh* Box = GetCellPlaceBox(ACol, ARow);
  return Box ? Box->GetChildAtPos(X, Y) : nullptr;
}

// ---------------------------------------------------------------------------
// Text bounds, links and hot tracking.

void TCustomDBAxisGridEh::UpdateCellTextBounds(TPoint CellSize, TAxisBarEh* AxisBar)
{
  // The order of the entries carries meaning. When a bar shows image and text, entry 0 is the
  // image and entry 1 the text; otherwise there is one entry, the text or the image alone. The
  // IsMouseOver methods depend on this.
  FMouseCellTextBounds.clear();
  TCustomImageList* Images = AxisBar->ImageList();
  TSize Size;
  TAlignment Alignment;
  if (!Images || AxisBar->ShowImageAndText()) {
    const String Text = DataLink()->Active() ? AxisBar->GetTextValue(true) : String();
    // The text is measured with the bar's own font, which stays set on the canvas afterwards.
    Canvas()->Font()->Assign(AxisBar->Font());
    Size = Canvas()->TextExtent(Text);
    Alignment = AxisBar->Alignment();
  } else {
    Size = TSize(Images->Width(), Images->Height());
    Alignment = taCenter;
  }
  if (Images && AxisBar->ShowImageAndText())
    FMouseCellTextBounds.push_back(TRect(0, 0, Images->Width(), Images->Height()));

  Integer LeftMargin = AxisBar->GetCellEditorLeftMargin();
  // The text is painted after the image strip, not over it.
  if (Images && AxisBar->ShowImageAndText())
    LeftMargin += Images->Width() + 5;
  TRect T(LeftMargin, 0, LeftMargin + Size.cx, Size.cy);
  // The room for the text: the cell without the editor margins and without the edit buttons.
  TRect A(0, 0, CellSize.X, CellSize.Y);
  A.Left += LeftMargin;
  A.Right -= AxisBar->GetCellEditorRightMargin() + AxisBar->EditButtonsWidth();
  switch (Alignment) {
  case taLeftJustify:
    T.Offset(2, 2);
    A.Left += 2;
    A.Top += 2;
    // Left-aligned text longer than its room is cut at the room's edge, so a point over the
    // buttons does not count as being on the text.
    T.Right = std::min(T.Right, A.Right);
    T.Bottom = std::min(T.Bottom, A.Bottom);
    break;
  case taRightJustify:
    A.Top += 2;
    A.Right -= 2;
    A.Bottom -= 2;
    // Moves the right edge of the text to 2 pixels inside the already narrowed area. In a cell 100
    // wide without margins or buttons, A.Right is 98 and the text ends at 96.
    T.Offset(A.Right - 2 - T.Right, 2);
    break;
  case taCenter: {
    A.Top += 2;
    A.Bottom -= 2;
    // With the room from 0 to 100 and a text 30 wide, the centre is 50 and the text runs from 35
    // to 65.
    const Integer Centre = (A.Left + A.Right) / 2;
    T.Offset(Centre - Size.cx / 2 - T.Left, 0);
    break;
  }
  }
  // Vertical placing comes last and is worked out from where the text stands now, so the 2-pixel
  // offset above survives for tlTop alone. In a cell 20 high, a text 13 high is centred to start
  // at 3.
  switch (AxisBar->Layout()) {
  case tlTop:
    break;
  case tlBottom:
    T.Offset(0, CellSize.Y - T.Bottom);
    break;
  case tlCenter:
    T.Offset(0, (CellSize.Y - T.Height()) / 2 - T.Top);
    break;
  }
  FMouseCellTextBounds.push_back(T);
  FMouseCellTextBoundsObsolete = false;
  // The old index pointed into the list just replaced, so it is dropped until the pointer is
  // tested again.
  FMousePointInCellTextBoundIndex = -1;
  // Both link flags are kept together with the bounds, so the IsMouseOver methods need not ask the
  // bar again while the pointer stays in the cell.
  FCellDataWantAsLink = AxisBar->GetCellDataIsLink();
  FCellImageWantAsLink = AxisBar->GetCellImageIsLink();
}

void TCustomDBAxisGridEh::UpdateCellTextBoundsForCell(Integer ACol, Integer ARow, TAxisBarEh* AxisBar)
{
  UpdateCellTextBounds(TPoint(ColWidths(ACol), RowHeights(ARow)), AxisBar);
}

void TCustomDBAxisGridEh::UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow)
{
  (void)ACol;
  (void)ARow;
  // UpdateHotTrack calls this when the pointer enters a cell. A descendant overrides it to find
  // the cell's axis bar and pass it to UpdateCellTextBoundsForCell.
  throw Exception(QStringLiteral(" UpdateCellTextBoundsAtPos must be realized in the inherited class."));
}

Integer TCustomDBAxisGridEh::GetCellTextBoundIndexAtPos(Integer ACol, Integer ARow, Integer X, Integer Y)
{
  // The stored bounds describe the hot cell alone, so for another cell they would give a false
  // hit.
  if (!(TGridCoord(ACol, ARow) == FHotTrackCell))
    return -1;
  for (std::size_t I = 0; I < FMouseCellTextBounds.size(); ++I) {
    const TRect& R = FMouseCellTextBounds[I];
    if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom)
      return Integer(I);
  }
  return -1;
}

bool TCustomDBAxisGridEh::IsMouseOverCellDataLink()
{
  if (!FCellDataWantAsLink || !FHotTrackAxisBar)
    return false;
  // Index 0 is the image when the bar shows image and text, so there the text needs an index above
  // 0. With a single entry, 0 is already a hit.
  if (!FHotTrackAxisBar->ImageList() || !FHotTrackAxisBar->ShowImageAndText())
    return FMousePointInCellTextBoundIndex >= 0;
  return FMousePointInCellTextBoundIndex > 0;
}

bool TCustomDBAxisGridEh::IsMouseOverCellImageLink()
{
  if (!FHotTrackAxisBar || !FHotTrackAxisBar->ImageList() || !FCellImageWantAsLink)
    return false;
  // Shown alone, the image is the single entry. Next to text it is entry 0, and index 1 belongs to
  // the text.
  if (!FHotTrackAxisBar->ShowImageAndText())
    return FMousePointInCellTextBoundIndex >= 0;
  return FMousePointInCellTextBoundIndex == 0;
}

bool TCustomDBAxisGridEh::IsMouseOverCellLink()
{
  return IsMouseOverCellDataLink() || IsMouseOverCellImageLink();
}

// Tracks the button and the link part under the pointer and repaints a cell when either changes.
// Entering a cell rebuilds its text bounds; moving within it compares the new findings with the
// stored ones.
void TCustomDBAxisGridEh::UpdateHotTrack(Integer X, Integer Y)
{
  // Must be read before the inherited call, which may move FHotTrackCell; the comparison
  // afterwards tells whether a new cell was entered.
  const TGridCoord OldHot = FHotTrackCell;
  const TGridCoord Cell = MouseCoord(X, Y);
  inherited::UpdateHotTrack(X, Y);
  const bool Entered = !(OldHot == FHotTrackCell);
  if (Entered) {
    // The hot button and link belonged to the cell the pointer left.
    FHotTrackInCellControl = nullptr;
    FMousePointInCellTextBoundIndex = -1;
    if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0)
      UpdateCellTextBoundsAtPos(FHotTrackCell.X, FHotTrackCell.Y);
    else
      FMouseCellTextBounds.clear();
  }
  TInCellPlaceBoxEh* Child = nullptr;
  // Outside the cells the point stays at -1, -1, which the half-open rectangle tests do not
  // accept.
  TPoint InCell(-1, -1);
  if (Cell.X >= 0 && Cell.Y >= 0 && Cell.X < GetFullColCount() && Cell.Y < GetFullRowCount()) {
    // The point is made relative to the cell. In a mirrored grid with the cell at 100 to 150, the
    // rightmost pixel 149 becomes 0, where the layout has its left edge.
    const TRect R = CalcCellRect(Cell.X, Cell.Y, true);
    // The cell is laid out left to right and shown mirrored.
    InCell = UseRightToLeftAlignment() ? TPoint(R.Right - 1 - X, Y - R.Top) : TPoint(X - R.Left, Y - R.Top);
    Child = GetCellPlaceBoxChildAtPos(Cell.X, Cell.Y, InCell.X, InCell.Y, nullptr);
  }
  if (Entered) {
    // The cell entered repaints anyway: what lies under the pointer in it
    // is taken as it is, so the next move inside repaints nothing.
    FHotTrackInCellControl = Child;
    FMousePointInCellTextBoundIndex = GetCellTextBoundIndexAtPos(Cell.X, Cell.Y, InCell.X, InCell.Y);
    return;
  }
  // Compares box pointers, with null for no child, so leaving a button repaints the cell just as
  // entering one does.
  if (Child != FHotTrackInCellControl) {
    InvalidateCell(Cell.X, FHotTrackCell.Y);
    FHotTrackInCellControl = Child;
  }
  // Tested apart from the button, since the pointer can move on or off a link while the child box
  // under it stays the same.
  const Integer Index = GetCellTextBoundIndexAtPos(Cell.X, Cell.Y, InCell.X, InCell.Y);
  if (Index != FMousePointInCellTextBoundIndex) {
    FMousePointInCellTextBoundIndex = Index;
    InvalidateCell(Cell.X, Cell.Y);
  }
}

void TCustomDBAxisGridEh::TopLeftChanged(Int64 OldLeftPos, Int64 OldTopPos)
{
  // Scrolling changes which grid cells the buffer indexes stand for. The layout is invalidated
  // first, so that a box requested during the inherited call already matches the new position.
  InvalidatePlaceBoxes();
  inherited::TopLeftChanged(OldLeftPos, OldTopPos);
  // The current cell has moved on screen, so the buttons box has to be placed anew or hidden.
  UpdateEditButtonsBox();
}

// The cell buttons a cell shows may follow the current cell.
void TCustomDBAxisGridEh::CurrentCellMoved(TGridCoord OldCurrent)
{
  InvalidatePlaceBoxes();
  inherited::CurrentCellMoved(OldCurrent);
  UpdateEditButtonsBox();
}

void TCustomDBAxisGridEh::InvalidateRect(TGridRect ARect)
{
  // A repaint request may stand for changed contents or button states, so the layout is renewed
  // together with the picture.
  InvalidatePlaceBoxes();
  inherited::InvalidateRect(ARect);
}

// ---------------------------------------------------------------------------
// The edit-buttons box over the current cell.

TEditButtonsBoxEh* TCustomDBAxisGridEh::GetEditButtonsBox()
{
  // Created on first use; IsEditButtonsBoxVisible and HideEditButtonsBox test the pointer instead
  // of calling this, so asking or hiding does not create the box.
  if (!FEditButtonsBox) {
    FEditButtonsBox = new TEditButtonsBoxEh(this);
    // The box obtains its button controls from the grid, which returns them through the reference
    // parameter of CreateEditButtonControl.
    FEditButtonsBox->OnCreateEditButtonControl = [this](TEditButtonControlEh*& Control) {
      CreateEditButtonControl(Control);
    };
    // Hidden and of zero size before it gets its parent, so that attaching it to the grid shows
    // nothing.
    FEditButtonsBox->SetVisible(false);
    FEditButtonsBox->SetBounds(0, 0, 0, 0);
    FEditButtonsBox->SetParent(this);
  }
  return FEditButtonsBox;
}

bool TCustomDBAxisGridEh::IsEditButtonsBoxVisible()
{
  return FEditButtonsBox && FEditButtonsBox->Visible();
}

void TCustomDBAxisGridEh::CreateEditButtonControl(TEditButtonControlEh*& Control)
{
  Control = NewEditButtonControlEh(this);
}

void TCustomDBAxisGridEh::HideEditButtonsBox()
{
  if (IsEditButtonsBoxVisible())
    FEditButtonsBox->SetVisible(false);
}

void TCustomDBAxisGridEh::UpdateEditButtonsBox()
{
  // The index can lie outside the bars, for example when there are none; Bar is then null and the
  // box is hidden.
  const Integer Index = SelectedIndex();
  TAxisBarEh* Bar = Index >= 0 && Index < AxisBars()->Count() ? AxisBars()->AxisBar(Index) : nullptr;
  if (Bar && Bar->UseEditButtonsBox()) {
    const TRect R = Bar->CalcEditButtonsBoxRect(CalcCellRect(Col(), Row(), true));
    Bar->InitEditButtonsBox(GetEditButtonsBox(), R);
  } else
    HideEditButtonsBox();
}

// ---------------------------------------------------------------------------
// Data hints.

TFont* TCustomDBAxisGridEh::HintFont()
{
  // One font object serves the hints of the grid. DefaultFillDataHintShowInfo overwrites it on
  // each call that gets past the button hints.
  if (!FHintFont)
    FHintFont = std::make_unique<TFont>();
  return FHintFont.get();
}

void TCustomDBAxisGridEh::DefaultFillDataHintShowInfo(TPoint CursorPos, TGridCoord Cell, TAxisBarEh* AxisBar,
                                                      TDBAxisGridDataHintParamsEh* Params)
{
  // 1. The text.
  String Text;
  const TAxisBarEhType Kind = AxisBar->GetBarType();
  // For these kinds the hint text comes from the pick list while the cell shows an image or a
  // check box. It therefore counts as cut without measuring, and its hint is aligned left.
  const bool IndexedText = Kind == ctKeyImageList || Kind == ctCheckboxes;
  if (Kind == ctKeyImageList) {
    const Integer I = AxisBar->Field() ? AxisBar->KeyList()->IndexOf(AxisBar->Field()->Text()) : -1;
    if (I >= 0 && I < AxisBar->PickList()->Count())
      Text = AxisBar->PickList()->Strings(I);
  } else if (Kind == ctCheckboxes) {
    const Integer I = Integer(AxisBar->CheckboxState());
    if (I >= 0 && I < AxisBar->PickList()->Count())
      Text = AxisBar->PickList()->Strings(I);
  } else if (AxisBar->Field())
    Text = AxisBar->DisplayText();

  const TRect CellR = Params->CursorRect;
  // 2. A button's own hint.
  const TPoint InCell(CursorPos.X - CellR.Left, CursorPos.Y - CellR.Top);
  // A hint of a button takes precedence over one for the cell text. The data area has no control,
  // so the cast fails there and the code goes on to the text.
  if (TInCellPlaceBoxEh* Child = GetCellPlaceBoxChildAtPos(Cell.X, Cell.Y, InCell.X, InCell.Y, AxisBar))
    if (auto* Button = dynamic_cast<TEditButtonEh*>(Child->Control())) {
      Params->HintStr = Button->Hint();
      TRect R = Child->CtrlClientRect();
      TInCellPlaceBoxEh* Box = GetCellPlaceBox(Cell.X, Cell.Y);
      // The child's rectangle is relative to the cell; the cell's position and the box margins
      // bring it into the coordinates of CursorRect.
      R.Offset(CellR.Left + (Box ? Box->Margins()->Left() : 0), CellR.Top + (Box ? Box->Margins()->Top() : 0));
      Params->CursorRect = R;
      Params->EditButtonControl = Button;
      Params->HideTimeout = Application ? Application->HintHidePause() : 2500;
      return;
    }

  // 3. The text area.
  TRect R = CellR;
  // The vertical grid line lies on the left of a cell in a mirrored grid and on its right
  // otherwise.
  if (UseRightToLeftAlignment())
    R.Left += GetVertLineWidth();
  else
    R.Right -= GetVertLineWidth();
  R.Bottom -= GetHorzLineWidth();
  AxisBar->SetTextArea(R);
  const Integer TextRight = R.Right;
  TRect Cursor = Params->CursorRect;
  // The permanently shown button is no part of the text: the hint area ends before it, and with
  // the pointer beyond the text there is nothing to show.
  if (AxisBar->AlwaysShowEditButton()) {
    Cursor.Right = std::min(Cursor.Right, TextRight);
    if (FHitTest.X > TextRight)
      Text.clear();
  }
  Cursor.Left = R.Left;

  // 4. Alignment and wrapping.
  TAlignment Alignment = IndexedText ? taLeftJustify : AxisBar->Alignment();
  const bool WordWrap = AxisBar->WordWrap() && AxisBar->CurLineWordWrap(R.Height());

  // 5. The cell parameters a handler may change.
  HintFont()->Assign(AxisBar->Font());
  TAxisColCellParamsEh* CP = GetColCellParamsEh();
  AxisBar->FillColCellParams(CP);
  // A local copy, written back into CP after GetCellParams, so that GetColCellParams starts from
  // the colour which that call left.
  TColor Background = Canvas()->Brush()->Color();
  CP->SetBackground(Background);
  CP->SetFont(FHintFont.get());
  CP->SetState(TGridDrawState());
  CP->SetAlignment(Alignment);
  CP->SetText(Text);
  CP->SetCol(Cell.X);
  CP->SetRow(Cell.Y);
  // A handler may free the bar: no hint then.
  const THeld<TAxisBarEh> Held(AxisBar);
  GetCellParams(AxisBar, FHintFont.get(), Background, TGridDrawState());
  if (Held.Gone())
    return;
  CP->SetBackground(Background);
  AxisBar->GetColCellParams(false, CP);
  if (Held.Gone())
    return;
  // Set after both handlers have run, so a text colour chosen for the cell does not reach the
  // hint, while other font changes do.
  FHintFont->SetColor(clWindowText);
  // Read again because handlers may have replaced the text and the alignment; the measuring below
  // must use the final values and the final font.
  Text = CP->Text();
  Alignment = CP->Alignment();
  Canvas()->Font()->Assign(FHintFont.get());

  // 6. Whether the text is cut.
  bool Cut = true;
  Integer TextWidth = 0;
  if (!IndexedText) {
    // With a cursor area 100 wide, a single line has 96 pixels and wrapped text 94.
    Integer Width = Cursor.Width() - 4 - (WordWrap ? 2 : 0);
    TRect M(0, 0, std::max(Width, 0), 0);
    // DT_CALCRECT measures without drawing: a single line sets the width of M, while wrapped text
    // keeps the given width, unless a word is wider, and extends the height.
    UINT Flags = DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
    Flags |= UINT(AxisBar->DrawTextBiDiModeFlagsReadingOnly());
    DrawText(Canvas()->Handle(), Text, -1, M, Flags);
    TextWidth = M.Width();
    // The tolerance shrinks after measuring. For an area 100 wide, a right-aligned text of 94 fits
    // within 96 but counts as cut against 93.
    if (AxisBar->EndEllipsis() && Alignment != taLeftJustify)
      Width -= 3;
    Cut = M.Width() > Width || M.Height() > Cursor.Height() - FInterlinear + 1;
  } else
    TextWidth = Canvas()->TextWidth(Text);

  // 7. The hint and where it goes.
  if (Cut || (Alignment == taRightJustify && Cursor.Right < TextRight - 2)) {
    Params->HintStr = Text;
    Params->CursorRect = Cursor;
    const Integer D = Flat() ? 2 : 1;
    Integer X = 0;
    switch (Alignment) {
    case taLeftJustify:
      X = Cursor.Left - 1;
      break;
    case taRightJustify:
      X = TextRight - TextWidth - 6;
      break;
    case taCenter:
      // Takes the middle of the text area and goes back half the text width and the hint's border.
      // With Cursor.Left 0, TextRight 100 and a text 120 wide, the middle is 52 and X is -13, or
      // -12 after the step below.
      X = TextRight + TextWidth / 2 - TextWidth - (TextRight - Cursor.Left - 4) / 2 - 5;
      break;
    }
    X += 1;
    if (AxisBar->UseRightToLeftAlignment())
      X = ClientWidth() - X;
    Params->HintPos = TPoint(X, Cursor.Top - D);
    if (WordWrap)
      Params->HintMaxWidth = Cursor.Width() - 4;
  } else
    Params->HintStr.clear();
}

// ---------------------------------------------------------------------------
// Grid-line parameters.

TDBAxisGridLineParamsEh::TDBAxisGridLineParamsEh(TCustomDBAxisGridEh* AGrid) : TGridLineColorsEh(AGrid) {}

TCustomDBAxisGridEh* TDBAxisGridLineParamsEh::AxisGrid() const
{
  // The constructor accepts nothing but a TCustomDBAxisGridEh, which is what makes the static cast
  // valid. The result can be null, and the callers here test for that.
  return static_cast<TCustomDBAxisGridEh*>(Grid());
}

// Copies the fields directly instead of through the setters, so the grid is laid out once at the
// end. The stored flags travel with their values, so a setting that follows its default in the
// source does so here too.
void TDBAxisGridLineParamsEh::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  if (auto* Src = dynamic_cast<TDBAxisGridLineParamsEh*>(Source)) {
    FColorScheme = Src->FColorScheme;
    FDataBoundaryColor = Src->FDataBoundaryColor;
    FDataHorzLines = Src->FDataHorzLines;
    FDataHorzLinesStored = Src->FDataHorzLinesStored;
    FDataVertLines = Src->FDataVertLines;
    FDataVertLinesStored = Src->FDataVertLinesStored;
    FGridBoundaries = Src->FGridBoundaries;
    FVertEmptySpaceStyle = Src->FVertEmptySpaceStyle;
    RelayoutGrid();
  }
}

void TDBAxisGridLineParamsEh::RepaintGrid()
{
  if (Grid())
    Grid()->Invalidate();
}

void TDBAxisGridLineParamsEh::RelayoutGrid()
{
  if (AxisGrid())
    AxisGrid()->LayoutChanged();
}

bool TDBAxisGridLineParamsEh::DataHorzLines()
{
  // Until a value is stored, the result follows the grid's options as they change.
  return FDataHorzLinesStored ? FDataHorzLines : DefaultDataHorzLines();
}

bool TDBAxisGridLineParamsEh::DataVertLines()
{
  return FDataVertLinesStored ? FDataVertLines : DefaultDataVertLines();
}

// A bare axis grid paints with these too: its own line options and the
// look of its style, where a descendant's grid has options of its own.
bool TDBAxisGridLineParamsEh::DefaultDataHorzLines()
{
  TCustomDBAxisGridEh* G = AxisGrid();
  return G && G->Options().Contains(goHorzLineEh);
}

bool TDBAxisGridLineParamsEh::DefaultDataVertLines()
{
  TCustomDBAxisGridEh* G = AxisGrid();
  return G && G->Options().Contains(goVertLineEh);
}

// Resolves the default scheme: flat with themes on or in a flat grid, classic otherwise.
// glcsThemedEh results only when it was set explicitly, and glcsDefaultEh is never returned.
TDBGridLinesColorSchemeEh TDBAxisGridLineParamsEh::GetActualColorScheme()
{
  if (ColorScheme() != glcsDefaultEh)
    return ColorScheme();
  TCustomDBAxisGridEh* G = AxisGrid();
  return StyleThemesEnabledEh() || (G && G->Flat()) ? glcsFlatEh : glcsClassicEh;
}

void TDBAxisGridLineParamsEh::SetDataHorzLines(bool Value)
{
  // Without a stored value the setter goes on even if the value equals the current one, because
  // storing it is itself a change: from then on the grid's options no longer decide.
  if (FDataHorzLinesStored && FDataHorzLines == Value)
    return;
  FDataHorzLinesStored = true;
  FDataHorzLines = Value;
  RelayoutGrid();
}

void TDBAxisGridLineParamsEh::SetDataHorzLinesStored(bool Value)
{
  if (Value == FDataHorzLinesStored)
    return;
  // Takes over the current default, so switching the flag on at first changes nothing on screen
  // and merely fixes the present state.
  FDataHorzLines = DefaultDataHorzLines();
  FDataHorzLinesStored = Value;
  RelayoutGrid();
}

void TDBAxisGridLineParamsEh::SetDataVertLines(bool Value)
{
  if (FDataVertLinesStored && FDataVertLines == Value)
    return;
  FDataVertLinesStored = true;
  FDataVertLines = Value;
  RepaintGrid();
}

void TDBAxisGridLineParamsEh::SetDataVertLinesStored(bool Value)
{
  // Works like its counterpart for the horizontal lines, but asks for a repaint instead of a new
  // layout.
  if (Value == FDataVertLinesStored)
    return;
  FDataVertLines = DefaultDataVertLines();
  FDataVertLinesStored = Value;
  RepaintGrid();
}

void TDBAxisGridLineParamsEh::SetGridBoundaries(bool Value)
{
  if (Value == FGridBoundaries)
    return;
  FGridBoundaries = Value;
  RepaintGrid();
}

void TDBAxisGridLineParamsEh::SetColorScheme(TDBGridLinesColorSchemeEh Value)
{
  if (Value == FColorScheme)
    return;
  FColorScheme = Value;
  RepaintGrid();
}

void TDBAxisGridLineParamsEh::SetVertEmptySpaceStyle(TDrawEmptySpaceStyle Value)
{
  if (Value == FVertEmptySpaceStyle)
    return;
  FVertEmptySpaceStyle = Value;
  RepaintGrid();
}

void TDBAxisGridLineParamsEh::SetDataBoundaryColor(TColor Value)
{
  if (Value == FDataBoundaryColor)
    return;
  FDataBoundaryColor = Value;
  RepaintGrid();
}

TColor TDBAxisGridLineParamsEh::GetDataBoundaryColor()
{
  if (FDataBoundaryColor != clDefault)
    return FDataBoundaryColor;
  const TColor Vert = GetDataVertColor();
  const TColor Horz = GetDataHorzColor();
  // When both line colours are the same, the boundary needs the dark colour to stand out from
  // them; when they differ, the darker of the two is used.
  if (Vert == Horz && Vert != clNone)
    return GetDarkColor();
  return DarkerColorEh(Vert, Horz);
}

namespace {

// The border colour of the grid cell element the scheme draws with.
TColor StyleLineColor(TDBGridLinesColorSchemeEh Scheme)
{
  TCustomStyleServices* Style = StyleServices();
  const TThemedGrid Cell = Scheme == glcsClassicEh ? tgClassicCellNormal
                         : Scheme == glcsFlatEh    ? tgGradientCellNormal
                                                   : tgCellNormal;
  TColor Color = clNone;
  // Without style services, or when the element defines no border colour, the lines still get a
  // usable system colour.
  if (!Style || !Style->GetElementColor(Style->GetElementDetails(Cell), ecBorderColor, Color))
    return clBtnShadow;
  return Color;
}

} // namespace

TColor TDBAxisGridLineParamsEh::GetDarkColor()
{
  // The order of the tests is the precedence: a colour set explicitly, then a custom style, then
  // the themed scheme under themes, and finally the fixed colours per scheme.
  if (FDarkColor != clDefault)
    return inherited::GetDarkColor();
  const TDBGridLinesColorSchemeEh Scheme = GetActualColorScheme();
  if (TStyleManager::IsCustomStyleActive())
    return StyleLineColor(Scheme);
  if (StyleThemesEnabledEh() && Scheme == glcsThemedEh)
    return StyleLineColor(Scheme);
  switch (Scheme) {
  case glcsFlatEh:
    return TColor(0x808080);
  // Reached with themes switched off, since with themes on this scheme has already returned above.
  case glcsThemedEh:
    return TColor(0xB8C7CB);
  case glcsClassicEh:
    if (StyleThemesEnabledEh())
      return cl3DDkShadow;
    return clBlack;
  default:
    return clBlack;
  }
}

TColor TDBAxisGridLineParamsEh::GetBrightColor()
{
  // Same precedence as in GetDarkColor, except that the flat and classic schemes fall through to
  // the inherited colour when no custom style is active.
  if (FBrightColor != clDefault)
    return inherited::GetBrightColor();
  // The scheme is looked up only where it counts: every data line asks.
  if (TStyleManager::IsCustomStyleActive())
    return StyleLineColor(GetActualColorScheme());
  if (StyleThemesEnabledEh() && GetActualColorScheme() == glcsThemedEh)
    return clBtnFace;
  return inherited::GetBrightColor();
}

// ---------------------------------------------------------------------------
// The border.

TControlBorderEh::TControlBorderEh(TCustomDBAxisGridEh* Grid) : FGrid(Grid) {}

TPersistent* TControlBorderEh::GetOwner() const
{
  return FGrid;
}

void TControlBorderEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TControlBorderEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // Goes through the setters, so the grid's frame follows. Colour and edges come first because the
  // default for extended drawing is computed from them.
  SetColor(Src->FColor);
  SetEdgeBorders(Src->FEdgeBorders);
  // A source without a stored value makes this border follow its own default again, instead of
  // copying a value that was computed for another grid.
  if (Src->FExtendedDrawStored)
    SetExtendedDraw(Src->FExtendedDraw);
  else
    SetExtendedDrawStored(false);
}

bool TControlBorderEh::Ctl3D() const
{
  // The border keeps no copy of this setting or of the border style; both are read from and
  // written to the grid. The value here is for a border without a grid.
  return FGrid ? FGrid->Ctl3D() : true;
}

void TControlBorderEh::SetCtl3D(bool Value)
{
  if (FGrid)
    FGrid->SetCtl3D(Value);
}

TBorderStyle TControlBorderEh::Style() const
{
  return FGrid ? FGrid->BorderStyle() : TBorderStyle::bsSingle;
}

void TControlBorderEh::SetStyle(TBorderStyle Value)
{
  if (FGrid)
    FGrid->SetBorderStyle(Value);
}

bool TControlBorderEh::DefaultExtendedDraw() const
{
  if (!FGrid || !FGrid->Flat())
    return false;
  // In a flat grid, one deviation is enough: Ctl3D on, a colour of its own or a missing edge. With
  // Ctl3D off, the default colour and four edges, the result is false.
  return Ctl3D() || FColor != clDefault || !(FEdgeBorders == TEdgeBorders{ebLeft, ebTop, ebRight, ebBottom});
}

bool TControlBorderEh::ExtendedDraw() const
{
  return FExtendedDrawStored ? FExtendedDraw : DefaultExtendedDraw();
}

void TControlBorderEh::SetExtendedDraw(bool Value)
{
  if (FExtendedDrawStored && FExtendedDraw == Value)
    return;
  FExtendedDrawStored = true;
  FExtendedDraw = Value;
  // ExtendedBorderWidth depends on this value, so the window is built anew with the matching
  // frame.
  if (FGrid)
    RecreateWndEh(FGrid);
}

void TControlBorderEh::SetExtendedDrawStored(bool Value)
{
  if (Value == FExtendedDrawStored)
    return;
  // Keeps the current default as the value, so switching the flag on starts from how the border is
  // drawn by default at that moment.
  FExtendedDraw = DefaultExtendedDraw();
  FExtendedDrawStored = Value;
  if (FGrid) {
    FGrid->UpdateBorderWindow();
    FGrid->Invalidate();
  }
}

void TControlBorderEh::SetColor(TColor Value)
{
  if (Value == FColor)
    return;
  // Must be taken before FColor changes, for UpdateExtendedDraw to compare with. In a flat grid
  // with Ctl3D off and four edges, going from clDefault to a red border turns the default from
  // false to true, and the window is recreated.
  FOldExtendedDraw = DefaultExtendedDraw();
  FColor = Value;
  if (FGrid) {
    FGrid->BorderChanged();
    FGrid->Invalidate();
  }
  UpdateExtendedDraw();
}

void TControlBorderEh::SetEdgeBorders(TEdgeBorders Value)
{
  if (Value == FEdgeBorders)
    return;
  // Taken before the edges change, for the same comparison: removing one edge can switch extended
  // drawing on by default.
  FOldExtendedDraw = DefaultExtendedDraw();
  FEdgeBorders = Value;
  if (FGrid) {
    FGrid->BorderChanged();
    FGrid->Invalidate();
  }
  UpdateExtendedDraw();
}

void TControlBorderEh::UpdateExtendedDraw()
{
  if (FGrid && DefaultExtendedDraw() != FOldExtendedDraw)
    RecreateWndEh(FGrid);
}

// ---------------------------------------------------------------------------
// The grid's extended border.

Integer TCustomDBAxisGridEh::ExtendedBorderWidth() const
{
  // The one pixel of frame that DrawBorder paints; a grid without a border object, without
  // extended drawing or without a single border style gets none.
  return FBorder && FBorder->ExtendedDraw() && BorderStyle() == TBorderStyle::bsSingle ? 1 : 0;
}

void TCustomDBAxisGridEh::DrawBorder()
{
  if (FBorderWidth == 0)
    return;
  // A window DC covers the frame as well as the client area and has its origin at the window's
  // corner, hence the rectangle from 0, 0 to the full size.
  HDC DC = GetWindowDC(this);
  if (!DC) {
    // Outside the frame's painting: the frame is painted anew.
    Invalidate();
    return;
  }
  // Releases the DC on both ways out below, the system edge and the coloured lines.
  ScopeExit Release([&] { ReleaseDC(this, DC); });
  const TEdgeBorders Edges = FBorder->EdgeBorders();
  TRect R(0, 0, Width(), Height());
  if (FBorder->Color() == clDefault) {
    UINT Sides = 0;
    if (Edges.Contains(ebLeft))
      Sides |= BF_LEFT;
    if (Edges.Contains(ebTop))
      Sides |= BF_TOP;
    if (Edges.Contains(ebRight))
      Sides |= BF_RIGHT;
    if (Edges.Contains(ebBottom))
      Sides |= BF_BOTTOM;
    // BF_FLAT replaces the sunken look with a flat line when Ctl3D is off; the chosen sides apply
    // in both cases.
    DrawEdge(DC, R, BDR_SUNKENOUTER, Ctl3D() ? Sides : Sides | BF_FLAT);
    return;
  }
  // Declared after the scope guard and therefore destroyed before it, so the canvas is gone by the
  // time the DC is released.
  TExternalCanvas C(DC);
  C.Pen()->SetColor(FBorder->Color());
  C.Pen()->SetWidth(1);
  C.Pen()->SetStyle(psSolid);
  if (Edges.Contains(ebLeft)) {
    // LineTo leaves out its end point, so each line aims one pixel past the last one wanted. In a
    // window 20 high, this paints rows 19 to 0 and stops at -1.
    C.MoveTo(R.Left, R.Bottom - 1);
    C.LineTo(R.Left, R.Top - 1);
  }
  if (Edges.Contains(ebTop)) {
    C.MoveTo(R.Left, R.Top);
    C.LineTo(R.Right, R.Top);
  }
  if (Edges.Contains(ebRight)) {
    C.MoveTo(R.Right - 1, R.Top);
    C.LineTo(R.Right - 1, R.Bottom);
  }
  if (Edges.Contains(ebBottom)) {
    C.MoveTo(R.Right - 1, R.Bottom - 1);
    C.LineTo(R.Left - 1, R.Bottom - 1);
  }
}

// Cell sizes and counts move the visible cells' layouts.
void TCustomDBAxisGridEh::ColWidthsChanged()
{
  // Invalidated before the inherited call, so that code run by it cannot pick up boxes laid out
  // for the old sizes.
  InvalidatePlaceBoxes();
  inherited::ColWidthsChanged();
}

void TCustomDBAxisGridEh::RowHeightsChanged()
{
  InvalidatePlaceBoxes();
  inherited::RowHeightsChanged();
}

void TCustomDBAxisGridEh::CelCountChanged()
{
  InvalidatePlaceBoxes();
  inherited::CelCountChanged();
}

// ---------------------------------------------------------------------------
// Painting a cell's place box.

void TCustomDBAxisGridEh::DrawPlaceBoxControls(TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                               TRect CellRect, TAxisColCellParamsEh* Params)
{
  TInCellPlaceBoxEh* Box = GetCellPlaceBox(Cell.X, Cell.Y);
  if (!Box) {
    // A cell painted while off screen (into an image) is laid out for the
    // occasion.
    if (!FDrawPlaceBox)
      FDrawPlaceBox = std::make_unique<TInCellPlaceBoxEh>();
    // This one box is shared by the cells painted off screen and is refilled for each, so its
    // contents hold for the current call only.
    Box = FDrawPlaceBox.get();
    FillPlaceBoxForCell(Cell.X, Cell.Y, Box, AxisBar);
  }
  // Children are drawn in the order they were added, the data area first and the buttons after it.
  for (Integer I = 0; I < Box->ChildCount(); ++I) {
    TInCellPlaceBoxEh* Child = Box->ChildItem(I);
    // The control is asked for its drawing interface. A child without a control is the data area
    // and gets the cell's main content; a control lacking the interface draws nothing.
    if (auto* Control = dynamic_cast<IInCellControlEh*>(Child->Control()))
      Control->DrawInCell(Canvas(), Cell, AreaCell, AxisBar, CellRect, Params, Child);
    else if (!Child->Control())
      DrawDataCellMainContent(Cell, AreaCell, AxisBar, CellRect, Params, Child->CtrlClientRect());
  }
}
