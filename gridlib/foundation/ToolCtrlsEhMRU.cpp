// ToolCtrlsEhMRU.cpp: the MRU list of the editors, the special row of the
// lookup lists and the size grip of the drop-down windows.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "platform/gui/Themes.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TMRUListEh

TMRUListEh::TMRUListEh(TPersistent* AOwner)
    : FAutogenItems(std::make_unique<TStringList>()), FItems(std::make_unique<TStringList>()), FOwner(AOwner)
{
}

TMRUListEh::~TMRUListEh() = default;

void TMRUListEh::SetActive(bool Value)
{
  // The event fires only on a real change, and after the field is stored, so a handler that reads
  // Active sees the new state.
  if (Value == FActive)
    return;
  FActive = Value;
  if (OnActiveChanged)
    RaiseEvent(this, OnActiveChanged, this);
}

// A negative limit would make every trim delete from an empty list.
void TMRUListEh::SetLimit(Integer Value)
{
  Value = std::max(Value, 0);
  if (Value == FLimit)
    return;
  FLimit = Value;
  TrimToLimit();
}

// The oldest entry sits at index 0 and the newest at the end, so trimming deletes from the front.
// With a limit of 3 and five entries, two deletes leave the last three.
void TMRUListEh::TrimToLimit()
{
  while (FItems->Count() > FLimit)
    FItems->Delete(0);
}

// The result points into a list this object owns; callers must not free it.
TStrings* TMRUListEh::ActiveItems() const
{
  return FListSourceKind == lskDataSetFieldValuesEh ? FAutogenItems.get() : FItems.get();
}

// Text goes to the typed list whichever source kind is active. Blank text is ignored, but other
// text is stored with its outer spaces.
void TMRUListEh::Add(const String& Text)
{
  if (Text.trimmed().isEmpty())
    return;
  for (Integer I = 0; I < FItems->Count(); ++I) {
    const String& Item = FItems->Strings(I);
    if (FCaseSensitive ? Item == Text : AnsiCompareTextEh(Item, Text) == 0) {
      // A repeat moves the held entry to the newest place and keeps its old spelling: without case
      // sensitivity, adding "ABC" to a list with "abc" leaves "abc" last. The count is unchanged,
      // so no trim is needed.
      FItems->Move(I, FItems->Count() - 1);
      return;
    }
  }
  // Appending before trimming means that a limit of 0 removes the new entry again at once.
  FItems->Add(Text);
  TrimToLimit();
}

// A false result means the pass was broken off by a waiting key; FilteredItems then holds just the
// matches found so far and must not be taken as the full answer.
bool TMRUListEh::FilterItemsTo(TStrings* FilteredItems, const String& MaskText)
{
  FilteredItems->BeginUpdate();
  // The early return below also has to end the update, or the target list would stay locked.
  const ScopeExit End([FilteredItems] { FilteredItems->EndUpdate(); });
  FilteredItems->Clear();
  TStrings* Source = ActiveItems();
  const Integer Len = Integer(MaskText.size());
  for (Integer I = 0; I < Source->Count(); ++I) {
    // The queue is looked at before items 0, 100, 200 and so on, which keeps typing responsive on
    // long lists without paying for a check per item. PM_NOREMOVE leaves the key in the queue for
    // the normal message loop.
    if (FCancelIfKeyInQueue && I % 100 == 0) {
      TMsg Msg;
      if (PeekMessage(Msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
        return false;
    }
    bool Accept = false;
    // An owner filter replaces the prefix test entirely, and OnFilterItem is not raised then.
    // Accept starts as false, so a filter that leaves it alone rejects the item.
    if (OwnerFilterItem) {
      OwnerFilterItem(Source->Strings(I), Accept);
    } else {
      // Only as many leading characters as the mask has are compared, so "ab" matches "abc". An
      // empty mask gives an empty head and matches each item.
      const String Head = Source->Strings(I).left(Len);
      Accept = FCaseSensitive ? AnsiCompareStrEh(Head, MaskText) == 0 : AnsiCompareTextEh(Head, MaskText) == 0;
      if (OnFilterItem)
        RaiseEvent(this, OnFilterItem, this, Accept);
    }
    if (Accept)
      FilteredItems->Add(Source->Strings(I));
  }
  return true;
}

void TMRUListEh::CloseUp(bool Accept)
{
  if (OnSetCloseUp)
    RaiseEvent(this, OnSetCloseUp, this, Accept);
}

// Generated items are made anew for every drop-down.
void TMRUListEh::DropDown()
{
  // The items are filled before the event, so its handler already sees the list that will be
  // shown.
  PrepareActiveItems();
  if (OnSetDropDown)
    RaiseEvent(this, OnSetDropDown, this);
}

void TMRUListEh::PrepareActiveItems()
{
  if (FListSourceKind == lskDataSetFieldValuesEh && OnFillAutogenItems)
    RaiseEvent(this, OnFillAutogenItems, this, FAutogenItems.get());
}

void TMRUListEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TMRUListEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // A change of Active raises its event here, before the items, limit and rows have been copied.
  SetActive(Src->Active());
  SetItems(Src->Items());
  // The limit follows the items, so that a changed limit trims the copied entries and not the ones
  // being replaced.
  SetLimit(Src->Limit());
  SetRows(Src->Rows());
  SetCaseSensitive(Src->CaseSensitive());
}

// ---------------------------------------------------------------------------
// TSpecRowEh

static bool IsControlChar(QChar C) { return C.unicode() < 32; }

// Cells split from "a;b" or from quoted items ("x;y" keeps its semicolon).
static void SplitCellsText(const String& Text, TStrings* Cells)
{
  Cells->BeginUpdate();
  Cells->Clear();
  const Integer Len = Integer(Text.size());
  Integer P = 0;
  // Spaces are skipped only here, at the very start. Later gaps skip control characters alone, so
  // "a; b" gives "a" and " b".
  while (P < Len && Text[P].unicode() >= 1 && Text[P].unicode() <= 32)
    ++P;
  while (P < Len) {
    String Item;
    if (Text[P] == QLatin1Char('"')) {
      ++P;
      while (P < Len) {
        if (Text[P] == QLatin1Char('"')) {
          // Two quotes in a row inside a quoted item stand for one, so "a""b" in quotes reads as
          // a"b. An item whose closing quote is absent runs to the end of the text.
          if (P + 1 < Len && Text[P + 1] == QLatin1Char('"')) {
            Item += QLatin1Char('"');
            P += 2;
            continue;
          }
          ++P;
          break;
        }
        Item += Text[P++];
      }
    } else {
      const Integer Start = P;
      // A control character ends an unquoted item just as a semicolon does, so two words on
      // separate lines become two cells.
      while (P < Len && Text[P] != QLatin1Char(';') && !IsControlChar(Text[P]))
        ++P;
      Item = Text.mid(Start, P - Start);
    }
    // An item is added even when empty: "a;;b" gives three cells, the middle one blank. A trailing
    // semicolon adds none, because the loop ends with the text: "a;" is one cell.
    Cells->Add(Item);
    while (P < Len && IsControlChar(Text[P]))
      ++P;
    if (P < Len && Text[P] == QLatin1Char(';')) {
      ++P;
      while (P < Len && IsControlChar(Text[P]))
        ++P;
    }
  }
  Cells->EndUpdate();
}

TSpecRowEh::TSpecRowEh(TPersistent* AOwner)
    : FCellsStrings(std::make_unique<TStringList>()), FFont(std::make_unique<TFont>()), FOwner(AOwner),
      FValue(Null)
{
  if (TFont* Default = DefaultFont())
    FFont->Assign(Default);
  // The handler is attached after the owner's font is copied; attached earlier, that copy would
  // mark the font as assigned and it would stop following the owner.
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TSpecRowEh::~TSpecRowEh()
{
  // The handler captures this object, so it is detached before the members start to go away.
  FFont->OnChange = nullptr;
}

void TSpecRowEh::Changed()
{
  if (FUpdateCount == 0 && OnChanged)
    RaiseEvent(this, OnChanged, this);
}

// Pairs with BeginUpdate and may be nested: an inner call still finds the count above zero and
// stays silent, while the outermost one raises OnChanged once, even if no property changed in
// between. The count never drops below zero.
void TSpecRowEh::EndUpdate()
{
  if (FUpdateCount > 0)
    --FUpdateCount;
  Changed();
}

void TSpecRowEh::SetCellsText(const String& Value)
{
  if (Value == FCellsText)
    return;
  // The raw text and the split cells are kept in step here; the text is what CellsText compares
  // against, the cells are what GetCellText reads.
  FCellsText = Value;
  SplitCellsText(Value, FCellsStrings.get());
  Changed();
}

TColor TSpecRowEh::DefaultColor() const
{
  // An owner that is a custom control lends its current colour; with another owner, or none, the
  // stored field is used.
  if (auto* Control = dynamic_cast<TCustomControl*>(FOwner))
    return Control->Color();
  return FColor;
}

TFont* TSpecRowEh::DefaultFont() const
{
  if (auto* Control = dynamic_cast<TControl*>(FOwner))
    return Control->Font();
  return nullptr;
}

TColor TSpecRowEh::Color() const
{
  return FColorAssigned ? FColor : DefaultColor();
}

void TSpecRowEh::SetColor(TColor Value)
{
  // The first assignment goes through even when the colour equals the stored one, because it also
  // fixes the colour, which from then on no longer follows the owner.
  if (FColorAssigned && Value == FColor)
    return;
  FColor = Value;
  FColorAssigned = true;
  Changed();
}

// An unassigned font follows the owner's, quietly.
TFont* TSpecRowEh::Font() const
{
  if (!FFontAssigned)
    if (TFont* Default = DefaultFont()) {
      auto* Self = const_cast<TSpecRowEh*>(this);
      // Copying the font triggers its OnChange; the flag makes FontChanged ignore it, so that
      // merely reading the font neither marks it as assigned nor notifies anyone.
      Self->FFontSyncing = true;
      FFont->Assign(Default);
      Self->FFontSyncing = false;
    }
  // The caller gets the row's own font object. Editing it runs FontChanged, after which the
  // owner's font is no longer copied over it.
  return FFont.get();
}

void TSpecRowEh::FontChanged(TObject*)
{
  if (FFontSyncing)
    return;
  FFontAssigned = true;
  Changed();
}

void TSpecRowEh::SetShowIfNotInKeyList(bool Value)
{
  if (Value == FShowIfNotInKeyList)
    return;
  FShowIfNotInKeyList = Value;
  Changed();
}

void TSpecRowEh::SetValue(const Variant& Value)
{
  // The type is compared as well, so a value that counts as equal but has another variant type is
  // still stored and reported.
  if (VarValuesEqualEh(Value, FValue) && Value.VType() == FValue.VType())
    return;
  FValue = Value;
  Changed();
}

void TSpecRowEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  Changed();
}

String TSpecRowEh::GetCellText(Integer Index) const
{
  // An index outside the cells gives an empty string, so a list with more columns than the row has
  // cells can ask for each column.
  if (Index < 0 || Index >= FCellsStrings->Count())
    return String();
  return FCellsStrings->Strings(Index);
}

// A hidden row matches no key, not even its own value.
bool TSpecRowEh::LocateKey(const Variant& KeyValue) const
{
  return FVisible && VarValuesEqualEh(FValue, KeyValue);
}

void TSpecRowEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TSpecRowEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // The setters below each call Changed; holding the count turns them into a single notification
  // at EndUpdate.
  BeginUpdate();
  SetCellsText(Src->CellsText());
  SetColor(Src->Color());
  // A font that the source does not report as stored is left out, so the target's font can go on
  // following its own owner.
  if (Src->IsFontStored())
    SetFont(Src->Font());
  SetShortCut(Src->ShortCut());
  SetShowIfNotInKeyList(Src->ShowIfNotInKeyList());
  SetValue(Src->Value());
  SetVisible(Src->Visible());
  EndUpdate();
}

// ---------------------------------------------------------------------------
// TSizeGripEh

TSizeGripPosition MirrorSizeGripPositionEh(TSizeGripPosition Position)
{
  // Only the left and right sides swap, top and bottom stay, so mirroring twice gives the starting
  // corner.
  switch (Position) {
  case sgpTopLeft: return sgpTopRight;
  case sgpTopRight: return sgpTopLeft;
  case sgpBottomRight: return sgpBottomLeft;
  case sgpBottomLeft: return sgpBottomRight;
  }
  return Position;
}

TSizeGripEh::TSizeGripEh(TComponent* AOwner) : TCustomControlEh(AOwner)
{
  SetControlStyle(TControlStyle{csCaptureMouse, csReplicatable, csParentBackground});
  // The grip is sized like the corner where two scroll bars meet; UpdatePosition later moves it
  // but keeps this size.
  SetBounds(Left(), Top(), GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL));
  SetColor(clBtnFace);
  SetCursor(crSizeNWSE);
}

// A hosted grip lives in its host's window without being one of its
// controls, so that it never takes part in the host's layout.
QWidget* TSizeGripEh::CreateWidget(QWidget* ParentWidget)
{
  // A real parent takes precedence over the host. The host's window has to exist before its client
  // widget can serve as the parent.
  if (FHostControl && !Parent()) {
    FHostControl->HandleNeeded();
    ParentWidget = FHostControl->ClientWidget();
  }
  return inherited::CreateWidget(ParentWidget);
}

void TSizeGripEh::CreateHandle()
{
  inherited::CreateHandle();
  // The region and the place need a window, so settings made before there was one take effect
  // here.
  UpdateWindowRegion();
}

void TSizeGripEh::SetPosition(TSizeGripPosition Value)
{
  if (Value == FPosition)
    return;
  FPosition = Value;
  // The window is made anew rather than moved, and CreateHandle then sets its region, place and
  // cursor for the new corner. Without a window the value is just stored.
  if (HandleAllocated())
    RecreateWnd();
}

void TSizeGripEh::SetTriangleWindow(bool Value)
{
  if (Value == FTriangleWindow)
    return;
  FTriangleWindow = Value;
  UpdateWindowRegion();
}

// Once a window exists, its own state is the answer, since SetVisible then shows or hides the
// window without touching the stored property.
bool TSizeGripEh::Visible() const
{
  if (HandleAllocated())
    return IsWindowVisible(const_cast<TSizeGripEh*>(this));
  return TControl::Visible();
}

void TSizeGripEh::SetVisible(bool Value)
{
  if (HandleAllocated())
    ShowWindow(this, Value ? SW_SHOW : SW_HIDE);
  else
    TControl::SetVisible(Value);
}

TSizeGripPosition ChangedSizeGripPositionEh(TSizeGripPosition Position, TSizeGripChangePosition Change)
{
  TSizeGripPosition P = Position;
  // One axis changes at a time and a grip already on the wanted side stays: sgpTopRight sent to
  // the bottom becomes sgpBottomRight, while sgpBottomLeft is unchanged.
  switch (Change) {
  case sgcpToLeft:
    if (P == sgpTopRight) P = sgpTopLeft;
    else if (P == sgpBottomRight) P = sgpBottomLeft;
    break;
  case sgcpToRight:
    if (P == sgpTopLeft) P = sgpTopRight;
    else if (P == sgpBottomLeft) P = sgpBottomRight;
    break;
  case sgcpToTop:
    if (P == sgpBottomRight) P = sgpTopRight;
    else if (P == sgpBottomLeft) P = sgpTopLeft;
    break;
  case sgcpToBottom:
    if (P == sgpTopRight) P = sgpBottomRight;
    else if (P == sgpTopLeft) P = sgpBottomLeft;
    break;
  }
  return P;
}

void TSizeGripEh::ChangePosition(TSizeGripChangePosition NewPosition)
{
  SetPosition(ChangedSizeGripPositionEh(FPosition, NewPosition));
}

void TSizeGripEh::UpdatePosition()
{
  TWinControl* Host = HostControl();
  if (!Host)
    return;
  const Integer W = Width(), H = Height();
  const Integer CW = Host->ClientWidth(), CH = Host->ClientHeight();
  // The flag makes MouseMove ignore moves that arrive while the grip itself is being placed.
  FInternalMove = true;
  switch (FPosition) {
  case sgpTopLeft: SetBounds(0, 0, W, H); break;
  case sgpTopRight: SetBounds(CW - W, 0, W, H); break;
  // In a host with a client area of 200 by 100, a 17 by 17 grip lands at 183, 83.
  case sgpBottomRight: SetBounds(CW - W, CH - H, W, H); break;
  case sgpBottomLeft: SetBounds(0, CH - H, W, H); break;
  }
  FInternalMove = false;
}

std::vector<TPoint> TSizeGripEh::WindowRegionPoints() const
{
  // No points means no shaping: SetWindowPolygonEh then gives the window its full rectangle back.
  if (!FTriangleWindow)
    return {};
  return SizeGripTrianglePointsEh(FPosition, Width(), Height());
}

std::vector<TPoint> SizeGripTrianglePointsEh(TSizeGripPosition Position, Integer W, Integer H)
{
  // The middle point of each triple is the corner the grip sits in, with the right angle there;
  // the other two lie along the edges that meet in it.
  switch (Position) {
  case sgpBottomRight: return {TPoint(0, H), TPoint(W, H), TPoint(W, 0)};
  case sgpBottomLeft: return {TPoint(W, H), TPoint(0, H), TPoint(0, 0)};
  case sgpTopLeft: return {TPoint(W - 1, 0), TPoint(0, 0), TPoint(0, H - 1)};
  case sgpTopRight: return {TPoint(W, H - 1), TPoint(W, 0), TPoint(1, 0)};
  }
  return {};
}

// The system owns a region once it is set on a window, so the polygon is not deleted here.
void SetWindowPolygonEh(TWinControl* Control, const std::vector<TPoint>& Points)
{
  if (Points.empty())
    SetWindowRgn(Control, nullptr, true);
  else
    SetWindowRgn(Control, CreatePolygonRgn(Points.data(), Integer(Points.size()), WINDING), true);
}

void TSizeGripEh::UpdateWindowRegion()
{
  if (!HandleAllocated())
    return;
  SetWindowPolygonEh(this, WindowRegionPoints());
  UpdatePosition();
  // The arrows follow the diagonal the corner lies on: top left and bottom right share one, the
  // other two corners the other.
  SetCursor(FPosition == sgpTopLeft || FPosition == sgpBottomRight ? crSizeNWSE : crSizeNESW);
}

void TSizeGripEh::Paint()
{
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  // The theme draws the grip only when no custom style is active; otherwise the lines are drawn by
  // hand, in the style's colours if there is one.
  if (StyleThemesEnabledEh() && !CustomStyleActiveEh()) {
    TThemedScrollBar Box = tsSizeBoxRightAlign;
    switch (FPosition) {
    case sgpBottomRight: Box = tsSizeBoxRightAlign; break;
    case sgpBottomLeft: Box = tsSizeBoxLeftAlign; break;
    case sgpTopRight: Box = tsSizeBoxTopRightAlign; break;
    case sgpTopLeft: Box = tsSizeBoxTopLeftAlign; break;
    }
    C->Brush()->SetColor(ColorToRGB(clBtnFace));
    C->FillRect(R);
    StyleServices()->DrawElement(C->Handle(), StyleServices()->GetElementDetails(Box), R);
    return;
  }
  TColor Face = clBtnFace, Light = clBtnHighlight, Shadow = clBtnShadow;
  if (CustomStyleActiveEh()) {
    Face = StyleServices()->GetSystemColor(clBtnFace);
    Light = StyleServices()->GetSystemColor(clBtnHighlight);
    Shadow = StyleServices()->GetSystemColor(clBtnShadow);
  }
  C->Brush()->SetColor(ColorToRGB(Face));
  C->FillRect(R);
  // Lines parallel to the corner's diagonal, 4 pixels apart from 1 pixel in.
  const Integer W = R.Width(), H = R.Height();
  const bool Right = FPosition == sgpTopRight || FPosition == sgpBottomRight;
  const bool Bottom = FPosition == sgpBottomLeft || FPosition == sgpBottomRight;
  // D is the distance from the corner along each edge. For a 16 by 16 grip at the bottom right, D
  // = 1 runs from 15, 14 towards 13, 16; LineTo leaves out its end point, so the last pixel is 14,
  // 15 and the line just reaches the edge.
  auto Line = [&](Integer D, TColor Color) {
    if (D >= std::min(W, H))
      return;
    C->Pen()->SetColor(ColorToRGB(Color));
    const Integer XEdge = Right ? W - 1 : 0, YEdge = Bottom ? H - 1 : 0;
    const Integer SX = Right ? -1 : 1, SY = Bottom ? -1 : 1;
    C->MoveTo(XEdge, YEdge + SY * D);
    C->LineTo(XEdge + SX * (D + 1), YEdge - SY);
  };
  // Each group is one light line, two shadow lines and one face line. At size 16 the last group
  // starts at 13, and its fourth line, at 16, is dropped by the check in Line.
  for (Integer D = 1; D < std::min(W, H); D += 4) {
    Line(D, Light);
    Line(D + 1, Shadow);
    Line(D + 2, Shadow);
    Line(D + 3, Face);
  }
}

static TPoint GripScreenPoint(TSizeGripEh* Grip, Integer X, Integer Y)
{
  // A hosted grip has no parent to convert through, so its offset in the host's client area is
  // added and the host converts.
  if (!Grip->Parent() && Grip->HostControl())
    return Grip->HostControl()->ClientToScreen(TPoint(Grip->Left() + X, Grip->Top() + Y));
  return Grip->ClientToScreen(TPoint(X, Y));
}

void TSizeGripEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  TWinControl* Host = HostControl();
  if (Button != mbLeft || !Host)
    return;
  FInitScreenMousePos = GripScreenPoint(this, X, Y);
  FOldMouseMovePos = FInitScreenMousePos;
  // This is not a rectangle on screen: Left and Top hold the host's client size, Right and Bottom
  // its outer size. Their differences are the frame, so a client width of 300 in a window of 308
  // gives 8.
  FParentRect = TRect(Host->ClientWidth(), Host->ClientHeight(), Host->Width(), Host->Height());
}

void TSizeGripEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  TWinControl* Host = HostControl();
  if (!Shift.Contains(ssLeft) || !MouseCapture() || FInternalMove || !Host)
    return;
  const TPoint P = GripScreenPoint(this, X, Y);
  if (P == FOldMouseMovePos)
    return;
  TRect HostRect;
  GetControlScreenRectEh(Host, HostRect);
  const TRect Work = WorkAreaNearEh(HostRect);
  // Distances are taken from where the drag began, not from the last move, so clamping at a screen
  // edge does not build up an error.
  const Integer DX = P.X - FInitScreenMousePos.X, DY = P.Y - FInitScreenMousePos.Y;
  const Integer FrameW = FParentRect.Right - FParentRect.Left, FrameH = FParentRect.Bottom - FParentRect.Top;
  const Integer OldClientW = Host->ClientWidth(), OldClientH = Host->ClientHeight();
  Integer L = Host->Left(), T = Host->Top(), W = Host->Width(), H = Host->Height();
  if (FPosition == sgpTopRight || FPosition == sgpBottomRight) {
    // With a client width of 300, a frame of 8 and the mouse 50 to the right, the host becomes 358
    // wide. Its right edge stops at the work area and its client width at 0.
    const Integer ClientW = std::min(FParentRect.Left + DX, Work.Right - HostRect.Left - FrameW);
    W = std::max(ClientW, 0) + FrameW;
  } else {
    // On the left the outer width is used and the right edge stays put: 308 wide with the mouse 50
    // to the left gives 358, and Left drops by 50.
    const Integer NewW = std::max(std::min(FParentRect.Right - DX, HostRect.Right - Work.Left), 0);
    L += W - NewW;
    W = NewW;
  }
  if (FPosition == sgpBottomLeft || FPosition == sgpBottomRight) {
    const Integer ClientH = std::min(FParentRect.Top + DY, Work.Bottom - HostRect.Top - FrameH);
    H = std::max(ClientH, 0) + FrameH;
  } else {
    const Integer NewH = std::max(std::min(FParentRect.Bottom - DY, HostRect.Bottom - Work.Top), 0);
    T += H - NewH;
    H = NewH;
  }
  Host->SetBounds(L, T, W, H);
  // The point is stored before the event, because a false result from RaiseEvent ends the method
  // at once, without touching the grip again.
  FOldMouseMovePos = P;
  if ((Host->ClientWidth() != OldClientW || Host->ClientHeight() != OldClientH) && OnParentResized && !RaiseEvent(this, OnParentResized, this))
    return;
  UpdatePosition();
}

// ---------------------------------------------------------------------------
// Registration.

void RegisterToolCtrlsEhMRUClasses()
{
  RegisterEnum<TMRUListSourceKindEh>("TMRUListSourceKindEh", {"lskMRUListItemsEh", "lskDataSetFieldValuesEh"});
  // Values written by name pass through the same setters as code does, so the clamping, trimming
  // and events above apply to them too.
  RegisterClassInfo<TMRUListEh, TPersistent>("TMRUListEh")
      .Property("Active", &TMRUListEh::Active, &TMRUListEh::SetActive, false)
      .Property("AutoAdd", &TMRUListEh::AutoAdd, &TMRUListEh::SetAutoAdd, true)
      .Property("CaseSensitive", &TMRUListEh::CaseSensitive, &TMRUListEh::SetCaseSensitive, false)
      .Property("Items", &TMRUListEh::Items, &TMRUListEh::SetItems)
      .Property("Limit", &TMRUListEh::Limit, &TMRUListEh::SetLimit, 100)
      .Property("ListSourceKind", &TMRUListEh::ListSourceKind, &TMRUListEh::SetListSourceKind, lskMRUListItemsEh)
      .Property("Rows", &TMRUListEh::Rows, &TMRUListEh::SetRows, 7);
  // Idents and Stored refer to the property just before them in the chain, so a new property must
  // not be put between them.
  RegisterClassInfo<TSpecRowEh, TPersistent>("TSpecRowEh")
      .Property("CellsText", &TSpecRowEh::CellsText, &TSpecRowEh::SetCellsText)
      .Property("Color", &TSpecRowEh::Color, &TSpecRowEh::SetColor)
      .Idents(ColorIdentConverter(), ColorIntConverter())
      .Stored(&TSpecRowEh::IsColorStored)
      .Property("Font", &TSpecRowEh::Font, &TSpecRowEh::SetFont)
      .Stored(&TSpecRowEh::IsFontStored)
      .Property("ShortCut", &TSpecRowEh::ShortCut, &TSpecRowEh::SetShortCut, TShortCut(32814))
      .Property("ShowIfNotInKeyList", &TSpecRowEh::ShowIfNotInKeyList, &TSpecRowEh::SetShowIfNotInKeyList, true)
      .Property("Value", &TSpecRowEh::Value, &TSpecRowEh::SetValue)
      .Stored(&TSpecRowEh::IsValueStored)
      .Property("Visible", &TSpecRowEh::Visible, &TSpecRowEh::SetVisible, false);
}
