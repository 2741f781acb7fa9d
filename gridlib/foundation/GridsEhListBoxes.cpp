// GridsEhListBoxes.cpp: the list boxes and the popup lists.
#include "gridlib/foundation/GridsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>
#include <limits>

// ---------------------------------------------------------------------------
// List box items.

void TCustomListboxItemEh::GetDisplayText(TCustomListboxEh* Listbox, Integer Index, String& Text)
{
  Text.clear();
  // The text comes from the list's strings. A derived item can supply another one, since
  // GetItemDisplayText asks the item object first.
  Listbox->GetItemText(Index, Text);
}

void TCustomListboxItemEh::DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State)
{
  // Hands the painting back to the list, whose DefaultDrawItem fetches the text with
  // GetItemDisplayText and so comes round to this object's GetDisplayText.
  Listbox->DefaultDrawItem(Index, Rect, State);
}

void TPopupListboxItemEh::MouseUpInPopup(TCustomListboxEh* Listbox, Integer Index, bool& IsCloseListbox,
                                         TShiftState, TMouseButton, TPoint)
{
  // PopupListMouseUp passes FIsMouseUpCloseListbox as IsCloseListbox, so the answer of
  // CloseOnExecute decides whether the popup closes.
  IsCloseListbox = CloseOnExecute(Listbox, Index);
}

// ---------------------------------------------------------------------------
// TCustomListboxEh

TCustomListboxEh::TCustomListboxEh(TComponent* AOwner) : TCustomGridEh(AOwner)
{
  // Boundary updates are held back until the counts, the scroll bar and the grip are set.
  BeginUpdateBoundaries();
  SetOptions(TGridOptionsEh{goDrawFocusSelectedEh});
  FItems = std::make_unique<TStringList>();
  FItems->OnChange = [this](TObject* Sender) { ItemsChanged(Sender); };
  // No fixed cells and a single column make an item's index equal to its grid row. ItemAtPos,
  // SetItemIndex and InvalidateIndex all rely on that.
  SetFixedColCount(0);
  SetFixedRowCount(0);
  SetColCount(1);
  SetRowCount(1);
  HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
  SetSizeGripAlwaysShow(true);
  EndUpdateBoundaries();
}

TCustomListboxEh::~TCustomListboxEh() = default;

void TCustomListboxEh::ItemsChanged(TObject*)
{
  // A virtual list gets its row count from SetCount, so changed strings bring a repaint and no new
  // rows.
  if (!FVirtualItems)
    SyncRowCount();
  Invalidate();
}

Integer TCustomListboxEh::Count()
{
  // The virtual count may be higher than the number of strings. GetItemText and ItemObject
  // therefore check an index against the strings and not against Count().
  if (FVirtualItems)
    return FVirtualRowCount;
  return GetItems()->Count();
}

void TCustomListboxEh::SetCount(Integer Value)
{
  // The list must be made virtual first, by SetVirtualItems or, in the popups, by SetExtItems. A
  // negative count is stored as 0.
  if (!FVirtualItems)
    throw Exception(QStringLiteral("Can't assign Count when list is not virtual"));
  FVirtualRowCount = std::max(Value, 0);
  SyncRowCount();
}

void TCustomListboxEh::SetItemHeight(Integer Value)
{
  if (Value == FItemHeight)
    return;
  FItemHeight = Value;
  // SyncRowCount afterwards writes the new default into each existing row.
  SetDefaultRowHeight(Value);
  SyncRowCount();
}

void TCustomListboxEh::SetItemIndex(Integer Value)
{
  // A grid has a current row even when nothing is selected, and FRowSeleced tells the two cases
  // apart. An index of RowCount() or more is ignored, and so is one below -1.
  if (Value >= 0) {
    if (FRowSeleced && Value == Row())
      return;
    if (Value >= RowCount())
      return;
    MoveCurrentCell(0, Value, true, true);
    FRowSeleced = true;
    // Needed when the row was current already: no cell changes, yet the row now has to be drawn as
    // selected.
    InvalidateIndex(Value);
  } else if (Value == -1 && FRowSeleced) {
    // Clearing the selection also makes row 0 current and brings it into view.
    MoveCurrentCell(0, 0, true, true);
    FRowSeleced = false;
    Invalidate();
  }
}

void TCustomListboxEh::SetItemAlignment(TAlignment Value)
{
  if (Value == FItemAlignment)
    return;
  FItemAlignment = Value;
  Invalidate();
}

void TCustomListboxEh::SetUseItemObjects(bool Value)
{
  if (Value == FUseItemObjects)
    return;
  FUseItemObjects = Value;
  Invalidate();
}

void TCustomListboxEh::SetVirtualItems(bool Value)
{
  if (Value == FVirtualItems)
    return;
  FVirtualItems = Value;
  SyncRowCount();
}

Integer TCustomListboxEh::ItemAtPos(TPoint Pos, bool)
{
  const TGridCoord Cell = MouseCoord(Pos.X, Pos.Y);
  // The blank row of an empty list counts too, so the answer can be 0 with no item there.
  // MouseDown compares with Count() for that reason, and ItemObject makes its own check.
  return Cell.Y >= 0 && Cell.Y < RowCount() ? Cell.Y : -1;
}

Integer TCustomListboxEh::StrictIndexToClient(TPoint Pos)
{
  // A point outside the list is pulled to the nearest visible row: the top row for a point above,
  // the row at the last client pixel for one below. The result is still -1 where the rows end
  // before that pixel.
  if (Pos.X < 0 || Pos.X >= ClientWidth())
    Pos.X = 0;
  if (Pos.Y < 0)
    return TopRow();
  if (Pos.Y >= VertAxis()->GetGridClientStop())
    return ItemAtPos(TPoint(Pos.X, VertAxis()->GetGridClientStop() - 1), true);
  return ItemAtPos(Pos, true);
}

void TCustomListboxEh::InvalidateIndex(Integer AItemIndex)
{
  // Takes -1 and outdated indexes without complaint, so callers pass ItemIndex() or a remembered
  // item unchecked.
  if (AItemIndex < 0 || AItemIndex >= RowCount())
    return;
  InvalidateCell(0, AItemIndex);
}

void TCustomListboxEh::SyncRowCount()
{
  BeginUpdateBoundaries();
  // Ends the update on each way out, also when a step below throws.
  ScopeExit Done([this] { EndUpdateBoundaries(); });
  const Integer Items = Count();
  // The row an empty list keeps is no item: nothing stays selected.
  if (Items == 0)
    FRowSeleced = false;
  // At least one row remains, and DrawCell paints it blank while Count() is 0.
  SetRowCount(std::max(Items, 1));
  // The rows are all set back to the default height, so a height given to a single row doesn't
  // survive a change of the items.
  for (Integer R = 0; R < RowCount(); ++R)
    SetRowHeights(R, GetDefaultRowHeight());
}

TCustomListboxItemEh* TCustomListboxEh::ItemObject(Integer Index)
{
  if (!FUseItemObjects || Index < 0 || Index >= GetItems()->Count())
    return nullptr;
  // An object of another type, or none, gives null, and the item is then treated as plain text.
  return dynamic_cast<TCustomListboxItemEh*>(GetItems()->Objects(Index));
}

void TCustomListboxEh::GetItemText(Integer Index, String& Text)
{
  TStrings* S = GetItems();
  // An index without a string gives empty text and no exception, which a virtual list with more
  // rows than strings depends on.
  Text = Index >= 0 && Index < S->Count() ? S->Strings(Index) : String();
}

void TCustomListboxEh::GetItemDisplayText(Integer Index, String& Text)
{
  if (TCustomListboxItemEh* Item = ItemObject(Index))
    Item->GetDisplayText(this, Index, Text);
  else
    GetItemText(Index, Text);
}

void TCustomListboxEh::SetItems(TStrings* Value)
{
  // Copies the contents; Value stays the caller's.
  GetItems()->Assign(Value);
}

void TCustomListboxEh::DrawItem(Integer Index, TRect Rect, TGridDrawState State)
{
  if (TCustomListboxItemEh* Item = ItemObject(Index))
    Item->DrawItem(this, Index, Rect, State);
  else
    DefaultDrawItem(Index, Rect, State);
}

void TCustomListboxEh::DrawCell(Integer, Integer ARow, TRect ARect, TGridDrawState State)
{
  if (Count() == 0) {
    Canvas()->Brush()->SetColor(ColorToRGB(Color()));
    Canvas()->FillRect(ARect);
    return;
  }
  // The grid marks its current row in any case. Without a selected item the marks are taken off,
  // so that row 0 doesn't look chosen.
  if (!FRowSeleced)
    State = State - TGridDrawState{gdSelected, gdFocused, gdFixed};
  DrawItem(ARow, ARect, State);
}

void TCustomListboxEh::DefaultDrawItem(Integer Index, TRect ARect, TGridDrawState State)
{
  TCanvas* C = Canvas();
  const bool Classic = SelectionDrawParams()->GetActualSelectionStyle() == gsdsClassicEh;
  const bool Selected = State.Contains(gdSelected);
  // Set anew for each item, because the canvas is shared and an item object may have left other
  // colours on it.
  C->Font()->Assign(Font());
  C->Brush()->SetStyle(bsSolid);
  // In the classic style a plain list highlights by index or by state. A list with images goes by
  // gdSelected alone.
  if (Classic && (Index == ItemIndex() || Selected) && (!FImageList || Selected)) {
    C->Font()->SetColor(ColorToRGB(clHighlightText));
    C->Brush()->SetColor(ColorToRGB(clHighlight));
  } else {
    C->Font()->SetColor(ColorToRGB(Font()->Color()));
    C->Brush()->SetColor(ColorToRGB(Color()));
  }
  String Text;
  if (!FImageList) {
    GetItemDisplayText(Index, Text);
    C->FillRect(ARect);
    // The themed selection goes between background and text: drawn earlier it would be painted
    // over by FillRect, drawn later it would lie on the text.
    if (!Classic)
      DrawCellThemedSelection(0, Index, State, ARect);
    DrawCellTextEh(C, ARect, false, 2, 0, Text, FItemAlignment, tlTop, false, false, 0, 0,
                   UseRightToLeftAlignment(), true);
    return;
  }
  // An image 16 wide makes a column of 20. A row from 0 to 200 is then split into 0-20 for the
  // image and 20-200 for the text, or 180-200 and 0-180 from right to left.
  const Integer ImageColumn = FImageList->Width() + 4;
  TRect ImageRect = ARect;
  TRect TextRect = ARect;
  if (UseRightToLeftAlignment()) {
    ImageRect.Left = ARect.Right - ImageColumn;
    TextRect.Right = ImageRect.Left;
  } else {
    ImageRect.Right = ARect.Left + ImageColumn;
    TextRect.Left = ImageRect.Right;
  }
  // Without a handler the item's own index picks the image. A handler sees the list's owner as
  // Sender, or the list itself when it has no owner, and a RaiseEvent that returns false leaves
  // the item undrawn.
  Integer ImageIndex = Index;
  if (OnGetImageIndex && !RaiseEvent(this, OnGetImageIndex, Owner() ? static_cast<TObject*>(Owner()) : this, Index, ImageIndex))
    return;
  // The highlight covers only the text. The image part is filled with the list's own colour, and
  // the text brush is then put back.
  const TColor TextBrush = C->Brush()->Color();
  C->Brush()->SetColor(ColorToRGB(Color()));
  C->FillRect(ImageRect);
  C->Brush()->SetColor(TextBrush);
  C->FillRect(TextRect);
  if (Selected && !Classic)
    DrawCellThemedSelection(0, Index, State, TextRect);
  DrawImageListImageCenteredEh(C, ImageRect, FImageList, ImageIndex, Selected);
  // A row beyond the stored strings keeps its background and image but gets no text.
  if (Index < GetItems()->Count()) {
    GetItemDisplayText(Index, Text);
    DrawCellTextEh(C, TextRect, false, 2, 0, Text, FItemAlignment, tlTop, false, false, 0, 0,
                   UseRightToLeftAlignment(), true);
  }
}

Integer TCustomListboxEh::GetTextHeight()
{
  // Before the window exists the text is measured on the screen canvas, so a popup can work out
  // its height before it is shown.
  TCanvas* C = HandleAllocated() ? Canvas() : ScreenCanvasEh();
  C->Font()->Assign(Font());
  TEXTMETRIC TM;
  GetTextMetrics(C->Handle(), TM);
  // tmHeight already includes the internal leading, so adding it again leaves some air in each
  // row: a height of 16 with 3 internal and 0 external gives 19.
  return TM.tmHeight + TM.tmExternalLeading + TM.tmInternalLeading;
}

void TCustomListboxEh::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor)
{
  inherited::FocusCell(ACol, ARow, MoveAnchor);
  // The grid's key handling moves through here, so a key that changes the row also selects the
  // item. SetItemIndex goes past this method and sets the flag itself.
  FRowSeleced = true;
}

void TCustomListboxEh::KeyDown(Word& Key, TShiftState Shift)
{
  const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
  // Row 0 is current even while nothing is selected, so the grid's own Down would go to row 1 and
  // skip the first item.
  if (Key == VK_DOWN && Plain && !FRowSeleced && Count() > 0) {
    SetItemIndex(0);
    return;
  }
  inherited::KeyDown(Key, Shift);
}

void TCustomListboxEh::KeyPress(QChar& Key)
{
  // A selected item's object gets the character before the grid does. KeyPress brings no shift
  // state, so it is asked for here.
  if (FRowSeleced)
    if (TCustomListboxItemEh* Item = ItemObject(ItemIndex()))
      Item->KeyPress(this, ItemIndex(), Key, GetShiftState());
  inherited::KeyPress(Key);
}

static TPoint InItemPos(TCustomListboxEh* List, Integer Index, TPoint P)
{
  // Item objects get positions measured from the corner of their own row.
  const TRect R = List->CalcCellRect(0, Index, true);
  return TPoint(P.X - R.Left, P.Y - R.Top);
}

void TCustomListboxEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The grid goes first, as it may move the current row and scroll; the index is looked up in the
  // layout that results.
  inherited::MouseDown(Button, Shift, X, Y);
  const Integer Index = ItemAtPos(TPoint(X, Y), true);
  // The grid moved its current row there: a pressed item is the selected one.
  if (Button == mbLeft && Index >= 0 && Index < Count() && Index == Row() && !FRowSeleced) {
    FRowSeleced = true;
    InvalidateIndex(Index);
  }
  if (TCustomListboxItemEh* Item = ItemObject(Index))
    Item->MouseDown(this, Index, Button, Shift, InItemPos(this, Index, TPoint(X, Y)));
}

void TCustomListboxEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  const Integer Index = ItemAtPos(TPoint(X, Y), true);
  if (TCustomListboxItemEh* Item = ItemObject(Index))
    Item->MouseMove(this, Index, Shift, InItemPos(this, Index, TPoint(X, Y)));
}

Integer TCustomListboxEh::MouseItem(TPoint Pos)
{
  const Integer Index = ItemAtPos(Pos, true);
  // A drag may be released outside the rows, and the release then belongs to the nearest visible
  // item.
  return Index >= 0 ? Index : StrictIndexToClient(Pos);
}

void TCustomListboxEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  const Integer Index = MouseItem(TPoint(X, Y));
  // The item hears of the release before the grid ends its own state, the reverse of the order in
  // MouseDown and MouseMove.
  if (TCustomListboxItemEh* Item = ItemObject(Index))
    Item->MouseUp(this, Index, Button, Shift, InItemPos(this, Index, TPoint(X, Y)));
  inherited::MouseUp(Button, Shift, X, Y);
}

void TCustomListboxEh::Resize()
{
  inherited::Resize();
  // The single column fills the list. Its client width is known only once there is a window, so
  // until then Width() - 1 stands in.
  SetColWidths(0, HandleAllocated() ? GridClientWidth() : Width() - 1);
}

// ---------------------------------------------------------------------------
// The popup lists.

// Hot tracking shared by both popup lists: the selection follows the mouse.
template <class List>
static void PopupListMouseMove(List* L, TPopupListboxStateEh& S, TShiftState Shift, TPoint P)
{
  const Integer Item = L->ItemAtPos(P, true) >= 0 ? L->ItemAtPos(P, true) : L->StrictIndexToClient(P);
  // Windows also sends mouse moves when the pointer stands still, for instance when a window
  // appears or changes beneath it. Without this test such a move would pull a selection made by
  // keyboard back to the mouse.
  if (P != S.FMousePos) {
    if (Item >= 0)
      L->SetItemIndex(Item);
    const bool ButtonHeld = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
    // While a button is held, the selection still follows but FMouseIndex stays. The old index is
    // checked because the items may have changed since it was stored.
    if (!ButtonHeld && Item != S.FMouseIndex) {
      if (S.FMouseIndex >= 0 && S.FMouseIndex < L->Items()->Count())
        L->InvalidateIndex(S.FMouseIndex);
      S.FMouseIndex = Item;
      L->InvalidateIndex(Item);
    }
  }
  S.FMousePos = P;
}

// The release decides whether the owner closes the popup; an item object
// may keep it open.
template <class List>
static bool PopupListMouseUp(List* L, TPopupListboxStateEh& S, TMouseButton Button, TShiftState Shift, TPoint P)
{
  // Closing is the default for each release, set before the item object is asked, so an earlier
  // refusal doesn't linger.
  S.FIsMouseUpCloseListbox = true;
  const Integer Item = L->ItemAtPos(P, true) >= 0 ? L->ItemAtPos(P, true) : L->StrictIndexToClient(P);
  auto* PopupItem = dynamic_cast<TPopupListboxItemEh*>(L->ItemObject(Item));
  // False sends the caller to its inherited MouseUp. True means that the release is dealt with
  // here and the inherited method must be skipped.
  if (!PopupItem)
    return false;
  PopupItem->MouseUpInPopup(L, Item, S.FIsMouseUpCloseListbox, Shift, Button, P);
  // The press may have left the grid selecting with its timer running, and the skipped MouseUp
  // would have ended that. OnMouseUp is raised by hand for the same reason.
  L->CancelMode();
  RaiseEvent(L, L->OnMouseUp, L, Button, Shift, P.X, P.Y);
  return true;
}

// The smallest popup: a scroll bar's width, a scroll thumb's height.
static Integer PopupMinWidth() { return GetSystemMetrics(SM_CXVSCROLL); }
static Integer PopupMinHeight() { return GetSystemMetrics(SM_CYVTHUMB); }

// The height a popup gives each row: the item height, or the text's while
// the items have none.
template <class TPopup>
static Integer PopupRowHeight(TPopup* Popup)
{
  const Integer H = Popup->ItemHeight();
  return H != 0 ? H : Popup->GetTextHeight();
}

// The drop-down placement names the side the popup opened on (WM_USER + 100:
// 0 right-anchored, 1 left-anchored, 2 above, 3 below); the list's grip goes
// to the corner away from its host.
static void MoveGripAwayFromHost(TCustomGridEh* List, WPARAM Side)
{
  // A value past the last side is ignored. WPARAM has no sign, so a negative number arrives as a
  // huge one and is turned away as well.
  if (Side > WPARAM(sgcpToBottom))
    return;
  List->SetSizeGripPostion(ChangedSizeGripPositionEh(List->SizeGripPostion(), TSizeGripChangePosition(Side)));
}

TPopupListboxEh::TPopupListboxEh(TComponent* AOwner) : TCustomListboxEh(AOwner)
{
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  OnDataObject = [this](TWinControl* Control, Integer Index, TObject*& DataObject) {
    GetDataObject(Control, Index, DataObject);
  };
  SetParentShowHint(false);
  SetShowHint(true);
}

Integer TPopupListboxEh::GetBorderSize()
{
  // An existing window is measured. Before that the frame is worked out from the style that
  // CreateParams would ask for: WS_BORDER with an FBorderWidth of 2 gives 2 + 4 = 6.
  if (HandleAllocated())
    return Height() - ClientHeight();
  TCreateParams Params;
  CreateParams(Params);
  return (Params.Style & WS_BORDER ? 2 : 0) + 2 * FBorderWidth;
}

void TPopupListboxEh::SetRowCount(Integer Value)
{
  // Only the height is set here, and SetBounds turns it back into rows. For 5 rows of 18 and a
  // border of 2 it is 92, from which SetBounds gets 5 again.
  SetHeight(std::max(Value, 1) * PopupRowHeight(this) + GetBorderSize());
}

// A top-level window of its own, above every other, that never takes the
// activation: the editor that opened it keeps it.
void TPopupListboxEh::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  // The inherited style is replaced and not extended, so that no child-window bit stays beside
  // WS_POPUP.
  Params.Style = WS_POPUP | WS_CLIPCHILDREN;
  if (CustomStyleActiveEh() || !Ctl3D())
    Params.Style |= WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WndParent = nullptr;
  Params.WindowClass.style |= CS_SAVEBITS;
  SetDropShadowClassStyleEh(this, Params, true);
}

QWidget* TPopupListboxEh::CreateWidget(QWidget*)
{
  // The parent widget is dropped, in keeping with the popup's own top-level window in
  // CreateParams.
  return inherited::CreateWidget(nullptr);
}

TPoint TPopupListboxEh::ClientOrigin() const
{
  const TPoint P = inherited::ClientOrigin();
  return Parent() ? P - Parent()->ClientOrigin() : P;
}

void TPopupListboxEh::DrawBorder()
{
  if (!Ctl3D())
    return;
  HDC DC = GetWindowDC(this);
  if (!DC) {
    // Outside the frame's painting: it is painted anew.
    Invalidate();
    return;
  }
  TRect R(0, 0, Width(), Height());
  DrawEdge(DC, R, EDGE_RAISED, BF_RECT);
}

void TPopupListboxEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // The minimum is applied first, then the height is cut to whole rows: 100 with a border of 2 and
  // rows of 18 holds 5 rows and becomes 92. A row height of 0 or less skips the division and
  // counts as one row.
  AWidth = std::max(AWidth, PopupMinWidth());
  AHeight = std::max(AHeight, PopupMinHeight());
  const Integer B = GetBorderSize();
  const Integer H = PopupRowHeight(this);
  const Integer Rows = H > 0 ? std::max((AHeight - B) / H, 1) : 1;
  FRowCount = Rows;
  inherited::SetBounds(ALeft, ATop, AWidth, B + Rows * std::max(H, 0));
}

void TPopupListboxEh::Show()
{
  // The bounds pass through SetBounds once more, because the font or the item height may have
  // changed since they were set. The window must exist before SetWindowPos, and SWP_NOACTIVATE
  // leaves the focus in the editor.
  SetBounds(Left(), Top(), Width(), Height());
  HandleNeeded();
  SetWindowPos(this, HWND_TOP, Left(), Top(), Width(), Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  SetVisible(true);
}

void TPopupListboxEh::SetExtItems(TStrings* Value)
{
  if (Value == FExtItems)
    return;
  // Only the pointer is kept, so the caller's strings must live until another list or null is set.
  // The popup isn't told of changes in them; virtual mode therefore takes the row count from
  // SetCount.
  FExtItems = Value;
  SetVirtualItems(Value != nullptr);
}

TStrings* TPopupListboxEh::GetItems()
{
  // The base class reads its strings through GetItems(), so text, item objects and painting all
  // switch to the external list here.
  return FExtItems ? FExtItems : inherited::GetItems();
}

void TPopupListboxEh::SetItems(TStrings* Value)
{
  GetItems()->Assign(Value);
}

void TPopupListboxEh::GetItemText(Integer Index, String& Text)
{
  inherited::GetItemText(Index, Text);
}

void TPopupListboxEh::GetDataObject(TWinControl*, Integer Index, TObject*& DataObject)
{
  // Objects are served from the external list alone. With the popup's own strings, or an index out
  // of range, the answer is null.
  DataObject = FExtItems && Index >= 0 && Index < FExtItems->Count() ? FExtItems->Objects(Index) : nullptr;
}

void TPopupListboxEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  // A result other than 0 keeps the hint from being shown.
  case CM_HINTSHOW: Message.Result = 1; return;
  case CM_MOUSEENTER:
  case CM_MOUSELEAVE:
    InvalidateIndex(ItemIndex());
    break;
  case CM_CTL3DCHANGED:
    // The width is worked out before the window is made again, since the new frame is calculated
    // from it in WM_NCCALCSIZE.
    FBorderWidth = Ctl3D() && BorderStyle() == TBorderStyle::bsSingle ? 2 : 0;
    RecreateWnd();
    return;
  case WM_NCCALCSIZE:
    inherited::WndProc(Message);
    // Takes FBorderWidth off the client area on each side, which leaves the room where DrawBorder
    // paints its edge after WM_NCPAINT.
    if (!CustomStyleActiveEh() && Message.LParam)
      reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0].Inflate(-FBorderWidth, -FBorderWidth);
    return;
  case WM_NCPAINT:
    inherited::WndProc(Message);
    DrawBorder();
    return;
  case WM_SIZE:
    // A size change that FInternalResizing doesn't announce is recorded as the user's, together
    // with the rows that SetBounds has counted.
    if (!FInternalResizing) {
      FResizedRowCount = FRowCount;
      FResizedWidth = Width();
      FSizeGripResized = true;
    }
    break;
  case WM_USER + 100:
    MoveGripAwayFromHost(this, Message.WParam);
    return;
  default: break;
  }
  inherited::WndProc(Message);
}

void TPopupListboxEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  FIsMouseUpCloseListbox = true;
  inherited::MouseDown(Button, Shift, X, Y);
}

void TPopupListboxEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  PopupListMouseMove(this, *this, Shift, TPoint(X, Y));
}

void TPopupListboxEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (!PopupListMouseUp(this, *this, Button, Shift, TPoint(X, Y)))
    inherited::MouseUp(Button, Shift, X, Y);
}

bool TPopupListboxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  // What the inherited method doesn't handle scrolls by one row. The answer is true either way, so
  // the wheel isn't offered to another control.
  if (!inherited::DoMouseWheelDown(Shift, MousePos))
    SafeSetTopRow(TopRow() + 1);
  return true;
}

bool TPopupListboxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  if (!inherited::DoMouseWheelUp(Shift, MousePos))
    SafeSetTopRow(std::max(TopRow() - 1, 0));
  return true;
}

TPopupListboxGridEh::TPopupListboxGridEh(TComponent* AOwner) : TCustomListboxEh(AOwner)
{
  OnDataObject = [this](TWinControl* Control, Integer Index, TObject*& DataObject) {
    GetDataObject(Control, Index, DataObject);
  };
  SetBorderStyle(TBorderStyle::bsSingle);
}

Integer TPopupListboxGridEh::GetBorderSize()
{
  if (HandleAllocated())
    return Height() - ClientHeight();
  // Nothing can be measured before there is a window, so until then the form's FrameHeight counts
  // its own border alone.
  return 0;
}

void TPopupListboxGridEh::SetExtItems(TStrings* Value)
{
  if (Value == FExtItems)
    return;
  FExtItems = Value;
  SetVirtualItems(Value != nullptr);
}

TStrings* TPopupListboxGridEh::GetItems()
{
  return FExtItems ? FExtItems : inherited::GetItems();
}

void TPopupListboxGridEh::SetItems(TStrings* Value)
{
  GetItems()->Assign(Value);
}

void TPopupListboxGridEh::GetItemText(Integer Index, String& Text)
{
  inherited::GetItemText(Index, Text);
}

void TPopupListboxGridEh::GetDataObject(TWinControl*, Integer Index, TObject*& DataObject)
{
  DataObject = FExtItems && Index >= 0 && Index < FExtItems->Count() ? FExtItems->Objects(Index) : nullptr;
}

void TPopupListboxGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  FIsMouseUpCloseListbox = true;
  inherited::MouseDown(Button, Shift, X, Y);
}

void TPopupListboxGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  PopupListMouseMove(this, *this, Shift, TPoint(X, Y));
}

void TPopupListboxGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (!PopupListMouseUp(this, *this, Button, Shift, TPoint(X, Y)))
    inherited::MouseUp(Button, Shift, X, Y);
}

TPopupListboxFormEh::TPopupListboxFormEh(TComponent* AOwner) : TPopupInactiveFormEh(AOwner)
{
  // FListGrid doesn't exist yet, so this call takes the short way through SetBounds, without rows.
  SetBounds(Left(), Top(), std::max(Width(), PopupMinWidth()), std::max(Height(), PopupMinHeight()));
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  // The form is both owner and parent of the list and frees it, so the handlers below can hold on
  // to the form.
  FListGrid = new TPopupListboxGridEh(this);
  FListGrid->SetParent(this);
  FListGrid->SetAlign(alClient);
  // The list's release is raised again as the form's own event, with the form as Sender.
  FListGrid->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    ListGridMouseUp(Sender, Button, Shift, X, Y);
  };
  SetMasterActionsControl(FListGrid);
  // The list has a handler in each case. If the form has none, ImageIndex keeps the item's index
  // that DefaultDrawItem put in.
  FListGrid->OnGetImageIndex = [this](TObject* Sender, Integer Index, Integer& ImageIndex) {
    if (OnGetImageIndex)
      RaiseEvent(this, OnGetImageIndex, Sender, Index, ImageIndex);
  };
}

void TPopupListboxFormEh::ListGridMouseUp(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (OnMouseUp)
    RaiseEvent(this, OnMouseUp, this, Button, Shift, X, Y);
}

void TPopupListboxFormEh::HandleNeeded()
{
  // The form's window comes first, because the list's window is created inside it.
  TPopupInactiveFormEh::HandleNeeded();
  FListGrid->HandleNeeded();
}

void TPopupListboxFormEh::SetRowCount(Integer Value)
{
  SetHeight(std::max(Value, 1) * PopupRowHeight(this) + FrameHeight());
}

// What the form's height holds besides the rows.
Integer TPopupListboxFormEh::FrameHeight()
{
  return FListGrid->GetBorderSize() + 2 * BorderWidth();
}

void TPopupListboxFormEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // Before the list exists there is no row height to round to, so the bounds pass through
  // unchanged.
  if (!FListGrid) {
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  AWidth = std::max(AWidth, PopupMinWidth());
  AHeight = std::max(AHeight, PopupMinHeight());
  const Integer B = FrameHeight();
  const Integer H = PopupRowHeight(this);
  const Integer Rows = H > 0 ? std::max((AHeight - B) / H, 1) : 1;
  const Integer NewHeight = B + Rows * std::max(H, 0);
  // A size that does not come from the owner is the user's, given with the
  // grip: the owner opens the list with it again.
  const bool ByUser = HandleAllocated() && !FInternalResizing && (AWidth != Width() || NewHeight != Height());
  // ByUser is settled by now, as it has to be: after the inherited call Width() and Height() would
  // equal the new values and the comparison would find no change.
  FRowCount = Rows;
  inherited::SetBounds(ALeft, ATop, AWidth, NewHeight);
  if (ByUser) {
    FResizedRowCount = Rows;
    FResizedWidth = AWidth;
    FSizeGripResized = true;
  }
}

void TPopupListboxFormEh::WndProc(TMessage& Message)
{
  if (Message.Msg == WM_USER + 100) {
    MoveGripAwayFromHost(FListGrid, Message.WParam);
    return;
  }
  if (Message.Msg == CM_MOUSEWHEEL) {
    inherited::WndProc(Message);
    // Only a wheel message that the form leaves at 0 goes on to the list, whose answer then
    // becomes the result.
    if (Message.Result == 0)
      Message.Result = FListGrid->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return;
  }
  inherited::WndProc(Message);
}

bool TPopupListboxFormEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos)
{
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos))
    return true;
  // Also reached when the wheel is handled by a method call instead of a message: what the form
  // doesn't use scrolls the list.
  return FListGrid->GridDoMouseWheel(Shift, WheelDelta, MousePos);
}

void RegisterGridsEhListBoxClasses()
{
  // Base classes are registered before the classes that name them as their base, down to
  // TMRUListboxEh.
  RegisterClassInfo<TPopupInactiveFormEh, TForm>("TPopupInactiveFormEh");
  RegisterClassInfo<TPopupListboxFormEh, TPopupInactiveFormEh>("TPopupListboxFormEh");
  RegisterClassInfo<TMRUListboxEh, TPopupListboxFormEh>("TMRUListboxEh")
    .Property("Sorted", &TMRUListboxEh::Sorted, &TMRUListboxEh::SetSorted, false);
}
