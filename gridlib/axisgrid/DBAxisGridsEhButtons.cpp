// DBAxisGridsEhButtons.cpp: the buttons of a bar inside its cells: painting,
// presses, stepping while held, their menus and drop-down forms.
#include "gridlib/axisgrid/DBAxisGridsEh.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <cmath>

namespace {

// A held up/down half steps again after this long, then at the short pace.
constexpr Integer FirstRepeatInterval = 400;
// The first repeat tick switches the timer from the long interval to this one, so a half held from
// time 0 steps at 0, 400, 500 and 600 ms. The handler tells the two phases apart by comparing the
// interval, so the two values must stay different.
constexpr Integer RepeatInterval = 100;
// A press this soon after a button's menu closed belongs to the closing.
constexpr Integer RepressInterval = 100;

// Gives null both for a null argument and for an object of another class. Callers compare the
// result with the pressed box or test it before use.
TInCellPlaceBoxEh* AsPlaceBox(TObject* PlaceBox)
{
  return dynamic_cast<TInCellPlaceBoxEh*>(PlaceBox);
}

// The button's rectangle within its cell.
TRect BoxControlRect(TObject* PlaceBox)
{
  // With no box the result is an empty rectangle at the origin. Callers shift it by the cell's
  // corner or subtract its corner from a point, which then changes nothing.
  TInCellPlaceBoxEh* Box = AsPlaceBox(PlaceBox);
  return Box ? Box->CtrlClientRect() : TRect();
}

// The face of a button when its back is drawn only while hot or never.
void ApplyDrawBackTime(TEditButtonDrawBackTimeEh Time, bool Hot, bool& DrawButtonBack, Integer& Transparency)
{
  // Transparency comes in with the caller's value and survives in one case: a back that is drawn
  // permanently, while the mouse is elsewhere. Hot buttons, and those whose back is hidden or
  // drawn only when hot, come out fully opaque (0).
  switch (Time) {
  case edbtAlwaysEh:
    DrawButtonBack = true;
    if (Hot)
      Transparency = 0;
    break;
  case edbtWhenHotEh:
    DrawButtonBack = Hot;
    Transparency = 0;
    break;
  case edbtNeverEh:
    DrawButtonBack = false;
    Transparency = 0;
    break;
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Up/down stepping.

double TAxisBarEh::UpDownStep(Integer Half) const
{
  // A press can also land between the halves, which is stored as 0. It gives a zero step, and
  // StepUpDown then leaves the value alone.
  if (Half != 1 && Half != 2)
    return 0;
  // The direction flips for bar types other than ctCommon. With an increment of 5, half 1 gives +5
  // on a common bar and -5 on another, and half 2 gives the opposite sign.
  const double Sign = GetBarType() == ctCommon ? 1 : -1;
  return Half == 1 ? Increment() * Sign : -Increment() * Sign;
}

void TAxisBarEh::StepUpDown(Integer Half)
{
  const double Step = UpDownStep(Half);
  if (Step == 0)
    return;
  SetNextValue(Step);
}

// ---------------------------------------------------------------------------
// Edit buttons drawn in every cell.

std::unique_ptr<TDropDownFormCallParamsEh> TAxisBarEditButtonEh::CreateDropDownFormParams()
{
  // The bar's own parameter class is needed here: ShowCellButtonDropDownForm casts to it and opens
  // no form when the cast fails.
  return std::make_unique<TAxisBarDropDownFormCallParamsEh>(this);
}

void TAxisBarEditButtonEh::DrawInCell(TCanvas* Canvas, TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                                      const TRect& CellRect, TAxisColCellParamsEh* Params, TObject* PlaceBox)
{
  (void)AreaCell;
  TCustomDBAxisGridEh* G = AxisBar ? AxisBar->Grid() : nullptr;
  if (!G)
    return;
  // The box rectangle is relative to the cell, so it is moved by the cell's corner before it is
  // compared with the mouse or painted.
  TRect ButtonRect = BoxControlRect(PlaceBox);
  ButtonRect.Offset(CellRect.Left, CellRect.Top);
  Integer Transparency = G->GetCellButtonTransparency(Cell.X, Cell.Y, this, Params, AxisBar);
  const bool Hot = G->IsMouseInRect(ButtonRect);
  bool DrawButtonBack = true;
  ApplyDrawBackTime(DrawBackTime(), Hot, DrawButtonBack, Transparency);
  // One button object serves the cells of its bar, so the pressed box alone does not say which
  // cell to paint as pressed. The cell recorded with the press must match too.
  const bool PressedHere =
    PlaceBox && G->MouseDownInCellPlaceBox() == AsPlaceBox(PlaceBox) && G->PressedInCell() == Cell;
  // Up/down styles are painted as not pressed here, because this class keeps no record of which
  // half is held. TCellButtonEh does keep one and passes the half on.
  const Integer Down = PressedHere && Style() != ebsUpDownEh && Style() != ebsAltUpDownEh ? 1 : 0;
  G->DrawCellEditButton(AxisBar, Canvas, DrawButtonBack, Images()->NormalIndex(), Images()->NormalImages(),
                        Transparency, Glyph(), clNone, G->DataLink()->Active(), G->Flat(), Hot, Down, CellRect,
                        ButtonRect, Style());
}

// ---------------------------------------------------------------------------
// Cell buttons.

TTimer* TCellButtonEh::GetTimer()
{
  // The timer is made on first use and starts disabled. It has two jobs, repeating a held step and
  // waiting out a repeated press, so starting one job must take account of the other.
  if (!FTimer) {
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetEnabled(false);
  }
  return FTimer.get();
}

void TCellButtonEh::StopTimer()
{
  // Stopping must not create a timer, hence the test of the field and not a call of GetTimer. The
  // handler is dropped as well, so the next start has to set its own.
  if (!FTimer)
    return;
  FTimer->SetEnabled(false);
  FTimer->OnTimer = nullptr;
}

bool TCellButtonEh::GetEnabledState()
{
  TCustomDBAxisGridEh* G = FAxisBar ? FAxisBar->Grid() : nullptr;
  // The button is enabled when its grid has an active data link. The event receives that answer by
  // reference and can turn it either way, and both painting and pressing go by the result.
  bool Enabled = G && G->DataLink()->Active();
  if (OnGetEnabledState)
    RaiseEvent(this, OnGetEnabledState, G, FAxisBar, this, Enabled);
  return Enabled;
}

void TCellButtonEh::InCellCancelMouse(TObject* PlaceBox)
{
  (void)PlaceBox;
  // Called when the grid loses the press without a release. Clearing the half along with the timer
  // keeps a later repaint from showing it as held.
  StopTimer();
  FUpDownButtonNum = 0;
}

void TCellButtonEh::DrawInCell(TCanvas* Canvas, TGridCoord Cell, TGridCoord AreaCell, TAxisBarEh* AxisBar,
                               const TRect& CellRect, TAxisColCellParamsEh* Params, TObject* PlaceBox)
{
  TCustomDBAxisGridEh* G = AxisBar ? AxisBar->Grid() : nullptr;
  if (!G)
    return;
  TRect ButtonRect = BoxControlRect(PlaceBox);
  ButtonRect.Offset(CellRect.Left, CellRect.Top);
  TCellButtonDrawParamsEh* P = FButtonDrawParams.get();
  // The parameter object belongs to the button and is used again for each cell painted, so the
  // fields must be filled afresh here before the event or the default painting reads them.
  P->FMasterRect = CellRect;
  P->FHotTrack = G->IsMouseInRect(ButtonRect);
  // Under the mouse the button is opaque at once. The grid is asked for a transparency only when
  // the button is not hot.
  P->FTransparency = P->FHotTrack ? 0 : G->GetCellButtonTransparency(Cell.X, Cell.Y, this, Params, AxisBar);
  ApplyDrawBackTime(DrawBackTime(), P->FHotTrack, P->FDrawButtonBack, P->FTransparency);
  // The down state is a number, not a flag: 0 is up, and for up/down styles 1 and 2 name the
  // pressed half. Other styles use 1 for the whole button.
  const Integer PressedHalf = IsUpDownStyle() ? FUpDownButtonNum : 1;
  const bool PressedHere =
    PlaceBox && G->MouseDownInCellPlaceBox() == AsPlaceBox(PlaceBox) && G->PressedInCell() == Cell;
  P->FDownButton = PressedHere ? PressedHalf : 0;
  Integer CurCol = 0;
  Integer CurRow = 0;
  G->GetBarCurrentCell(AxisBar, CurCol, CurRow);
  // FPersistentDown lives in the button, which is shared by the rows, so it is shown in the bar's
  // current row alone. Without the row test an open menu or form would make the button look
  // pressed in each row.
  if (FPersistentDown && Cell.Y == CurRow) {
    P->FDownButton = PressedHalf;
    P->FDrawButtonBack = DrawBackTime() != edbtNeverEh;
    P->FTransparency = 0;
  }
  // FPressed is taken before the next test clears FDownButton. A button that is not pressable thus
  // keeps its raised face, while an OnDraw handler can still learn that it is being pressed.
  P->FPressed = P->FDownButton >= 1;
  if (!FPressable)
    P->FDownButton = 0;
  P->FEnabled = GetEnabledState();
  const TEditButtonStateEh State = P->FEnabled ? ebstNormalEh : ebstDisabledEh;
  P->FImageList = Images()->GetStateImages(State);
  P->FImageIndex = Images()->GetStateIndex(State);
  bool Handled = false;
  // The handler gets the same parameter object that the default painting reads. It can change a
  // field and leave Handled false to have the button painted with its changes, or set Handled and
  // paint everything itself.
  if (OnDraw && !RaiseEvent(this, OnDraw, G, AxisBar, this, Canvas, Cell, AreaCell, ButtonRect, P, Handled))
    return;
  if (!Handled)
    DefaultDrawEditButton(AxisBar, Canvas, Cell, AreaCell, ButtonRect, P);
}

void TCellButtonEh::DefaultDrawEditButton(TAxisBarEh* AxisBar, TCanvas* Canvas, TGridCoord Cell,
                                          TGridCoord AreaCell, const TRect& ARect,
                                          TCellButtonDrawParamsEh* ADrawParams)
{
  (void)Cell;
  (void)AreaCell;
  TCustomDBAxisGridEh* G = AxisBar->Grid();
  // The values are taken from the parameters passed in, not worked out again, so changes made by
  // an OnDraw handler reach the screen.
  const TCellButtonDrawParamsEh* P = ADrawParams;
  G->DrawCellEditButton(AxisBar, Canvas, P->FDrawButtonBack, P->FImageIndex, P->FImageList, P->FTransparency,
                        nullptr, clNone, P->FEnabled, G->Flat(), P->FHotTrack, P->FDownButton, P->FMasterRect,
                        ARect, Style());
}

void TCellButtonEh::FillMouseParams(TCustomDBAxisGridEh* Grid, Integer ACol, Integer ARow, TObject* PlaceBox,
                                    bool AutoRepeat)
{
  // The event parameters are one object per button, overwritten for each press or click. A handler
  // that wants the values later must copy them.
  TCellButtonMouseParamsEh* M = FCellButtonMouseParams.get();
  M->FCell = TGridCoord(ACol, ARow);
  Grid->GetAxisBarCellDataRect(ACol, ARow, M->FCellRect, FAxisBar);
  M->FAutoRepeat = AutoRepeat;
  M->FTopButton = true;
  M->FButtonRect = BoxControlRect(PlaceBox);
}

// A rectangle of the grid's client area on the screen.
static TRect ToScreen(TCustomDBAxisGridEh* Grid, TRect R)
{
  // Moving the client origin to the screen once and shifting the rectangle by it keeps its size.
  // With the origin at (300, 200), a left edge of 40 becomes 340.
  const TPoint Origin = Grid->ClientToScreen(TPoint(0, 0));
  R.Offset(Origin.X, Origin.Y);
  return R;
}

void TCellButtonEh::InCellMouseDown(Integer ACol, Integer ARow, TObject* PlaceBox, TMouseButton Button,
                                    TShiftState Shift, Integer X, Integer Y)
{
  TCustomDBAxisGridEh* G = FAxisBar ? FAxisBar->Grid() : nullptr;
  // A disabled button leaves here before the press is recorded, so the later release finds no
  // pressed box and causes no click either.
  if (!G || !GetEnabledState())
    return;
  bool Handled = false;
  TRect CellRect;
  G->GetAxisBarCellDataRect(ACol, ARow, CellRect, FAxisBar);
  const TRect ScreenRect = ToScreen(G, CellRect);

  // The press is recorded before any event or action runs, since painting and InCellMouseUp both
  // rely on it. From here on each stage runs only while Handled is still false: events, drop-down
  // form, menu, stepping, then the grid's default action.
  G->PressInCellPlaceBox(PlaceBox, TGridCoord(ACol, ARow));
  G->InvalidateCell(ACol, ARow);

  bool AutoRepeat = false;
  if (OnDown && !RaiseEvent(this, OnDown, this, true, AutoRepeat, Handled))
    return;
  if (!Handled && OnMouseDown) {
    FillMouseParams(G, ACol, ARow, PlaceBox, AutoRepeat);
    if (!RaiseEvent(this, OnMouseDown, G, FAxisBar, this, Button, Shift, TPoint(X, Y), FCellButtonMouseParams.get(), Handled))
      return;
  }
  // A close message still in the queue means that this very press has just closed the form of this
  // box. Opening it again would make the form impossible to dismiss by clicking its button.
  if (!Handled && !G->IsDropDownClosePending(PlaceBox)) {
    if (G->ShowCellButtonDropDownForm(PlaceBox, this, Handled, ScreenRect, FAxisBar)) {
      FPersistentDown = true;
      G->InvalidateCell(ACol, ARow);
    }
  }
  // The press that closed the button's menu does not open it again.
  if (!Handled && DropdownMenu() && !IsWaitingForRepress(PlaceBox)) {
    TRect R = BoxControlRect(PlaceBox);
    R.Offset(CellRect.Left, CellRect.Top);
    // The menu hangs from the button's bottom edge, from its right corner when the menu is
    // right-aligned and otherwise from its left one. Popup expects screen coordinates.
    const TPoint At = G->ClientToScreen(
      TPoint(DropdownMenu()->Alignment() == paRight ? R.Right : R.Left, R.Bottom));
    FPersistentDown = true;
    G->InvalidateCell(ACol, ARow);
    {
      // Popup returns only after the menu has closed, so the button looks down for as long as the
      // menu is open. The guard raises it again even when a menu handler throws.
      ScopeExit Up([&] {
        FPersistentDown = false;
        G->InvalidateCell(ACol, ARow);
      });
      DropdownMenu()->Popup(At.X, At.Y);
    }
    // The menu ate the release: the grid must still see one, and it must
    // not count as a click of the button too.
    G->PressInCellPlaceBox(nullptr, TGridCoord());
    // X and Y are relative to the button, while the message carries client coordinates, so the
    // button's corner is added: a corner at 140 and an X of 5 give 145.
    G->Perform(WM_LBUTTONUP, 0, MakeLParam(Word(R.Left + X), Word(R.Top + Y)));
    Handled = true;
    // Started after the menu has closed, so that the short wait covers the press which closed it
    // and not the time the menu was open.
    StartWaitingForRepress(PlaceBox);
  }
  if (!Handled && DefaultAction())
    DefaultMouseDown(ACol, ARow, PlaceBox, Button, Shift, X, Y, Handled);
  // DefaultMouseDown may have set Handled, so it is tested again. The true in the call marks a
  // press; InCellMouseUp makes the same call with false for a release.
  if (!Handled && DefaultAction() && !G->IsDropDownClosePending(PlaceBox)) {
    G->EditButtonDefaultAction(FAxisBar, nullptr, PlaceBox, this, nullptr, ScreenRect, true, Handled);
    if (Handled)
      G->InvalidateCell(ACol, ARow);
  }
}

void TCellButtonEh::DefaultMouseDown(Integer ACol, Integer ARow, TObject* PlaceBox, TMouseButton Button,
                                     TShiftState Shift, Integer X, Integer Y, bool& Handled)
{
  (void)ACol;
  (void)ARow;
  (void)Button;
  (void)Shift;
  (void)X;
  if (!IsUpDownStyle())
    return;
  // Y is relative to the button. With a height of 21 each half is 10: Y from 0 to 9 is the upper
  // half, 12 to 20 the lower, and 10 or 11 falls between them and gives 0, which steps nothing.
  const Integer H = BoxControlRect(PlaceBox).Height();
  const Integer Half = H / 2;
  FUpDownButtonNum = Y < Half ? 1 : Y > H - Half ? 2 : 0;
  // The first step happens at once on the press; the timer only supplies the following ones.
  // FUpDownButtonNum must be set before both, as each step reads it anew.
  StepValue();
  StartAutoRepeatTimer(FirstRepeatInterval);
  Handled = true;
}

void TCellButtonEh::StepValue()
{
  if (FAxisBar)
    FAxisBar->StepUpDown(FUpDownButtonNum);
}

void TCellButtonEh::StartAutoRepeatTimer(Integer Interval)
{
  TTimer* T = GetTimer();
  // A timer already running at this interval is left alone, so its count does not start over. At
  // any other interval it is taken over with a new handler.
  if (T->Enabled() && T->Interval() == Cardinal(Interval))
    return;
  T->OnTimer = [this](TObject* Sender) { AutoRepeatTimerEvent(Sender); };
  T->SetInterval(Cardinal(Interval));
  T->SetEnabled(true);
}

void TCellButtonEh::AutoRepeatTimerEvent(TObject* Sender)
{
  (void)Sender;
  // The interval is shortened before stepping, so the first tick, at 400 ms, already puts the
  // timer at the short pace. Later ticks find another interval and leave it as it is.
  if (FTimer->Interval() == Cardinal(FirstRepeatInterval))
    FTimer->SetInterval(Cardinal(RepeatInterval));
  StepValue();
  // The style can change while the button is held. Once it is no longer an up/down style there is
  // nothing to repeat, and the timer stops itself.
  if (!IsUpDownStyle())
    StopTimer();
}

void TCellButtonEh::StartWaitingForRepress(TObject* PlaceBox)
{
  TTimer* T = GetTimer();
  // The timer is shared with the stepping. If it is already running it is not taken over, and no
  // wait begins.
  if (T->Enabled())
    return;
  FWaitingForRepress = true;
  FPressedPlaceBox = PlaceBox;
  T->OnTimer = [this](TObject* Sender) { RepressTimerEvent(Sender); };
  T->SetInterval(Cardinal(RepressInterval));
  T->SetEnabled(true);
}

void TCellButtonEh::RepressTimerEvent(TObject* Sender)
{
  (void)Sender;
  // The wait ends after a single tick. Clearing the flag lets the next press open the menu again
  // and lets InCellMouseUp stop the timer as usual.
  StopTimer();
  FWaitingForRepress = false;
}

void TCellButtonEh::InCellMouseUp(Integer ACol, Integer ARow, TObject* PlaceBox, TMouseButton Button,
                                  TShiftState Shift, Integer X, Integer Y)
{
  // A release ends the repeating but not a wait for a repeated press: that wait must run its full
  // time, even if a release arrives during it.
  if (FTimer && FTimer->Enabled() && !FWaitingForRepress)
    StopTimer();
  // The guard forgets the held half on each way out below, including a release over another box or
  // an exception from a handler.
  ScopeExit Released([this] { FUpDownButtonNum = 0; });
  TCustomDBAxisGridEh* G = FAxisBar ? FAxisBar->Grid() : nullptr;
  // PlaceBox is the box under the mouse at the release. If it is not the one that was pressed, the
  // user has dragged away, and the release is no click.
  if (!G || !PlaceBox || AsPlaceBox(PlaceBox) != G->MouseDownInCellPlaceBox())
    return;
  bool Handled = false;
  const TRect R = BoxControlRect(PlaceBox);
  // The coordinates are relative to the button, and the far edges are outside: a width of 17
  // accepts X from 0 to 16.
  if (X >= 0 && Y >= 0 && X < R.Width() && Y < R.Height())
    Click(this, Handled);
  if (!Handled && OnMouseClick) {
    FillMouseParams(G, ACol, ARow, PlaceBox, false);
    FCellButtonMouseParams->FCellRect = G->CellRectAbs(ACol, ARow, false);
    RaiseEvent(this, OnMouseClick, G, FAxisBar, this, Button, Shift, TPoint(X, Y), FCellButtonMouseParams.get(), Handled);
  }
  if (!Handled && DefaultAction() && !G->IsDropDownClosePending(PlaceBox)) {
    TRect CellRect;
    G->GetAxisBarCellDataRect(ACol, ARow, CellRect, FAxisBar);
    G->EditButtonDefaultAction(FAxisBar, nullptr, PlaceBox, this, nullptr, ToScreen(G, CellRect), false, Handled);
    if (Handled)
      G->InvalidateCell(ACol, ARow);
  }
}

void TCellButtonEh::DoDownUpAction()
{
  TCustomDBAxisGridEh* G = FAxisBar ? FAxisBar->Grid() : nullptr;
  if (!G)
    return;
  Integer ACol = 0;
  Integer ARow = 0;
  G->GetBarCurrentCell(FAxisBar, ACol, ARow);
  TInCellPlaceBoxEh* Box = G->GetCellPlaceBox(ACol, ARow);
  // A shortcut has no mouse position, so the button's box is looked up in the bar's current cell.
  // If the button has no box there, nothing happens.
  TInCellPlaceBoxEh* Child = Box ? Box->FindChildBoxByControl(this) : nullptr;
  if (!Child)
    return;
  // The point (0, 0) lies in the button's upper half, so an up/down button makes one step of half
  // 1. The release that follows at once stops the timer before it can repeat.
  InCellMouseDown(ACol, ARow, Child, mbLeft, {}, 0, 0);
  InCellMouseUp(ACol, ARow, Child, mbLeft, {}, 0, 0);
  // InCellMouseUp reads the recorded press but does not clear it. For real mouse input
  // InCellControlMouseUp does that, so here it must be done by hand.
  G->PressInCellPlaceBox(nullptr, TGridCoord());
  G->InvalidateCell(ACol, ARow);
}

// ---------------------------------------------------------------------------
// The grid's side of in-cell buttons.

Integer TCustomDBAxisGridEh::GetCellButtonTransparency(Integer ACol, Integer ARow, TEditButtonEh* Button,
                                                       TAxisColCellParamsEh* Params, TAxisBarEh* AxisBar)
{
  (void)ACol;
  (void)ARow;
  (void)Button;
  (void)Params;
  (void)AxisBar;
  // Zero means opaque, and DrawCellEditButton then paints straight on the canvas without the alpha
  // bitmap.
  return 0;
}

void TCustomDBAxisGridEh::GetAxisBarCellDataRect(Integer ACol, Integer ARow, TRect& ARect, TAxisBarEh* AxisBar)
{
  (void)AxisBar;
  ARect = CellRectAbs(ACol, ARow, false);
}

bool TCustomDBAxisGridEh::IsMouseInRect(const TRect& ARect)
{
  // The remembered position alone is not enough: it can still lie inside the rectangle after the
  // mouse has left the grid.
  return MouseInControl() && ARect.Contains(FMoveMousePos);
}

void TCustomDBAxisGridEh::PressInCellPlaceBox(TObject* PlaceBox, TGridCoord Cell)
{
  // Box and cell are set as a pair. A null box, or an object that is no place box, also resets the
  // cell, so no cell stays marked without a pressed box.
  SetMouseDownInCellPlaceBox(AsPlaceBox(PlaceBox));
  FMouseDownInCellBoxCell = MouseDownInCellPlaceBox() ? Cell : TGridCoord();
}

void TCustomDBAxisGridEh::CancelMode()
{
  inherited::CancelMode();
  // The release may never come: a held button stops stepping now.
  TInCellPlaceBoxEh* Pressed = MouseDownInCellPlaceBox();
  if (!Pressed)
    return;
  // The cell is copied first because clearing the press resets it, and it is still needed for the
  // repaint. The press is cleared before the box is told, so it is no longer recorded while the
  // control handles the cancel.
  const TGridCoord Cell = FMouseDownInCellBoxCell;
  PressInCellPlaceBox(nullptr, TGridCoord());
  Pressed->CancelMouse();
  InvalidateCell(Cell.X, Cell.Y);
}

namespace {

// Empties a part of the shared alpha bitmap: no colour, no cover.
void ClearAlphaRect(TCacheAlphaBitmapEh* Bitmap, const TRect& R)
{
  // The rectangle is cut to the bitmap, since a button partly scrolled out can have negative edges
  // and writing there would leave the pixel rows.
  const Integer Left = std::max(R.Left, 0);
  const Integer Right = std::min(R.Right, Bitmap->Width());
  for (Integer Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Bitmap->Height()); ++Y) {
    TRGBQuad* Line = Bitmap->ScanLine(Y);
    for (Integer X = Left; X < Right; ++X)
      Line[X] = TRGBQuad{0, 0, 0, 0};
  }
}

TRect IntersectRects(const TRect& A, const TRect& B)
{
  // Rectangles that do not meet give a right edge left of the left one, or a bottom above the top.
  // The caller therefore tests IsEmpty before blending.
  return TRect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
               std::min(A.Bottom, B.Bottom));
}

} // namespace

void TCustomDBAxisGridEh::DrawCellEditButton(TAxisBarEh* AxisBar, TCanvas* ACanvas, bool DrawButtonBack,
                                             Integer ImageIndex, TCustomImageList* ImageList, Integer Transparency,
                                             TBitmap* Glyph, TColor FillColor, bool Enabled, bool AFlat,
                                             bool HotTrack, Integer DownButton, const TRect& MasterRect,
                                             TRect ButtonRect, TEditButtonStyleEh Style)
{
  (void)AxisBar;
  if (UseRightToLeftAlignment())
    ButtonRect.Offset(-1, 0);
  TCanvas* Target = ACanvas;
  TCacheAlphaBitmapEh* AlphaBitmap = nullptr;
  TRect BlendRect;
  // A see-through button is first painted into a shared bitmap and blended at the end. The bitmap
  // is at least as large as the grid and reaches the button's far edges, so the same coordinates
  // serve on both surfaces.
  if (Transparency > 0) {
    AlphaBitmap = GetCacheAlphaBitmapEh(std::max(Width(), ButtonRect.Right), std::max(Height(), ButtonRect.Bottom));
    AlphaBitmap->Capture();
    // The bitmap still holds whatever was painted last, so the button's area is emptied first.
    // Otherwise old pixels would be blended into the cell.
    ClearAlphaRect(AlphaBitmap, ButtonRect);
    BlendRect = IntersectRects(ButtonRect, MasterRect);
    if (FillColor != clNone) {
      ACanvas->Brush()->SetColor(FillColor);
      ACanvas->FillRect(BlendRect);
    }
    Target = AlphaBitmap->Canvas();
  }
  // The guards below run in reverse order after the blending: reflection, clip, then this release.
  // The bitmap thus stays captured until nothing paints on it or reads from it any more.
  ScopeExit ReleaseBitmap([AlphaBitmap] {
    if (AlphaBitmap)
      AlphaBitmap->Release();
  });

  HRGN SavedClip = nullptr;
  const bool Clipped = ButtonRect.Left < MasterRect.Left || ButtonRect.Top < MasterRect.Top ||
                       ButtonRect.Right > MasterRect.Right || ButtonRect.Bottom > MasterRect.Bottom;
  // The clip region is changed only when the button sticks out of its cell, which saves the work
  // for the usual button that fits.
  if (Clipped)
    SavedClip = IntersectClipRectEh(Target, MasterRect);
  ScopeExit RestoreClip([&] {
    if (Clipped)
      RestoreClipRegionEh(Target, SavedClip);
  });

  const bool Themed = StyleThemesEnabledEh();
  if (AFlat && !Themed) {
    // The flat look keeps a one-pixel gap between the data and the button.
    const TRect Separator(ButtonRect.Left, ButtonRect.Top, ButtonRect.Left + 1, ButtonRect.Bottom);
    if (HotTrack || FillColor != clNone) {
      Target->Brush()->SetColor(HotTrack ? clBtnFace : FillColor);
      Target->FillRect(Separator);
    }
    ButtonRect.Left += 1;
  }

  // The reflection is undone only when painting directly on the grid's own canvas; the alpha
  // bitmap and foreign canvases are left as they are. The guard turns it back on afterwards, so
  // the rest of the grid is still painted mirrored.
  const bool Mirror = Target == Canvas() && CancelCanvasReflection(ButtonRect);
  ScopeExit Reflect([&] {
    if (Mirror)
      ReflectCanvasRightToLeft(Target, true);
  });

  if (Style == ebsGlyphEh) {
    TRect R = ButtonRect;
    if (DrawButtonBack) {
      if (!AFlat || Themed || HotTrack) {
        // The face is drawn over the full rectangle and the image area is then shrunk by two
        // pixels on each side, which keeps the image off the border.
        DrawButtonFaceEh(Target, R, FillColor == clNone ? clBtnFace : FillColor, DownButton > 0, AFlat, HotTrack,
                         Enabled);
        R.Inflate(-2, -2);
      } else {
        if (FillColor != clNone) {
          Target->Brush()->SetColor(FillColor);
          Target->FrameRect(R);
        }
        R.Inflate(-1, -1);
        Target->Brush()->SetColor(clBtnFace);
        Target->FillRect(R);
      }
    } else if (FillColor != clNone) {
      Target->Brush()->SetColor(FillColor);
      Target->FillRect(R);
    }
    if (DownButton > 0)
      R.Offset(1, 1);
    // An image list is used only together with an index of 0 or more; otherwise null is passed and
    // the glyph is left as the picture.
    DrawImageInRectEh(ImageList && ImageIndex >= 0 ? ImageList : nullptr, Glyph, Target, R, ImageIndex, 0, 0,
                      taCenter, R, 1, true);
  } else {
    if (FillColor != clNone) {
      Target->Brush()->SetColor(FillColor);
      Target->FillRect(ButtonRect);
    }
    PaintButtonControlEh(Target, ButtonRect, AFlat ? clBtnShadow : clNone, EditButtonStyleToDrawStyleEh(Style), DownButton, AFlat,
                         HotTrack, Enabled, 0, 1, DrawButtonBack);
  }

  if (AlphaBitmap && !BlendRect.IsEmpty()) {
    BLENDFUNCTION Blend;
    // Transparency is a percentage, while the blend wants cover from 0 to 255. For 30 this is 70 *
    // 2.55 = 178.5, cut to 178; for 100 it is 0 and the button is invisible.
    Blend.SourceConstantAlpha = Byte(std::trunc((100 - Transparency) * 2.55));
    if (GlobalGridLibManager() && GlobalGridLibManager()->UseAlphaFormatInAlphaBlend())
      Blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(ACanvas->Handle(), BlendRect.Left, BlendRect.Top, BlendRect.Width(), BlendRect.Height(),
               AlphaBitmap->Canvas()->Handle(), BlendRect.Left, BlendRect.Top, BlendRect.Width(),
               BlendRect.Height(), Blend);
  }
}

bool TCustomDBAxisGridEh::ShowCellButtonDropDownForm(TObject* PlaceBox, TCellButtonEh* CellButton, bool& Handled,
                                                     const TRect& ScreenRect, TAxisBarEh* AxisBar)
{
  auto* P = dynamic_cast<TAxisBarDropDownFormCallParamsEh*>(CellButton->DropDownFormParams());
  if (!P)
    return Handled;
  // The button keeps one parameter object between openings, so the fields are set anew each time.
  // The edit controls are cleared because this form is opened from a cell, not from an editor.
  P->FEditButtonControl = nullptr;
  P->FDataLink = DataLink();
  P->FField = AxisBar ? AxisBar->Field() : nullptr;
  P->FOnGetActualDropDownFormProc = nullptr;
  P->FPlaceBox = PlaceBox;
  P->FEditControl = nullptr;
  P->FEditControlScreenRect = ScreenRect;
  // Handled reports whether the form was dealt with, and its value is also the result. A button
  // without suitable parameters returns it unchanged, and the caller goes on to the menu.
  P->CheckShowDropDownForm(Handled);
  return Handled;
}

bool TCustomDBAxisGridEh::IsDropDownClosePending(TObject* PlaceBox)
{
  if (!HandleAllocated())
    return false;
  TMsg Msg;
  // DropDownFormClosed posts this message with the grid's window and the place box. It is only
  // looked at, not removed, so the answer stays the same for each stage of one press. A message
  // for another box does not block this one.
  return PeekMessage(Msg, this, WM_USER, WM_USER, PM_NOREMOVE) && Msg.wParam == WPARAM(static_cast<HWND>(this)) &&
         Msg.lParam == LPARAM(PlaceBox);
}

// The control in a cell's box and the point within the control.
static IInCellControlEh* InCellControlAt(TObject* Child, TPoint& InCell)
{
  TInCellPlaceBoxEh* Box = AsPlaceBox(Child);
  if (!Box)
    return nullptr;
  auto* Control = dynamic_cast<IInCellControlEh*>(Box->Control());
  if (!Control)
    return nullptr;
  // The point goes from cell to control coordinates only once a control has been found. On a null
  // result the caller's point is unchanged.
  InCell.X -= Box->CtrlClientRect().Left;
  InCell.Y -= Box->CtrlClientRect().Top;
  return Control;
}

bool TCustomDBAxisGridEh::InCellControlMouseDown(TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                                 Integer X, Integer Y)
{
  if (Button != mbLeft)
    return false;
  TAxisBarEh* Bar = nullptr;
  TRect R;
  GetAxisBarCellDataRect(Cell.X, Cell.Y, R, Bar);
  TPoint P(X - R.Left, Y - R.Top);
  // In right-to-left layout boxes are placed as if from the left, so X is mirrored within the
  // cell. At a width of 100, 0 becomes 99 and 99 becomes 0.
  if (UseRightToLeftAlignment())
    P.X = R.Width() - P.X - 1;
  TObject* Child = GetCellPlaceBoxChildAtPos(Cell.X, Cell.Y, P.X, P.Y, Bar);
  IInCellControlEh* Control = InCellControlAt(Child, P);
  // A control may ask for the press to go to the cell's editor instead. False then tells the
  // caller that the press was not used here.
  if (!Control || Control->ForwardMouseDownToEditor(Cell.X, Cell.Y, Child, Button, Shift, P.X, P.Y))
    return false;
  Control->InCellMouseDown(Cell.X, Cell.Y, Child, Button, Shift, P.X, P.Y);
  return true;
}

void TCustomDBAxisGridEh::InCellControlMouseUp(TGridCoord Cell, TMouseButton Button, TShiftState Shift, Integer X,
                                               Integer Y)
{
  TObject* Pressed = MouseDownInCellPlaceBox();
  if (!Pressed)
    return;
  const TGridCoord PressedCell = FMouseDownInCellBoxCell;
  // The press is forgotten only when leaving, since InCellMouseUp still compares its box with the
  // recorded one. The cell was copied above because clearing the press resets it.
  ScopeExit Forget([&] {
    PressInCellPlaceBox(nullptr, TGridCoord());
    InvalidateCell(PressedCell.X, PressedCell.Y);
  });
  TPoint P(0, 0);
  // The control comes from the box that was pressed, so it hears of the release even when the
  // mouse has moved to another box. The point passed here is a dummy whose result is not used.
  auto* Control = InCellControlAt(Pressed, P);
  if (!Control || Cell.X < 0 || Cell.Y < 0)
    return;
  TRect R;
  GetAxisBarCellDataRect(Cell.X, Cell.Y, R, nullptr);
  TPoint InCell(X - R.Left, Y - R.Top);
  if (UseRightToLeftAlignment())
    InCell.X = R.Width() - InCell.X - 1;
  TObject* Child = GetCellPlaceBoxChildAtPos(Cell.X, Cell.Y, InCell.X, InCell.Y, nullptr);
  // The control's own coordinates: those of the box it was pressed in.
  InCell.X -= BoxControlRect(Pressed).Left;
  // Child is the box now under the mouse, but the coordinates are counted from the pressed one.
  // The control can thus see both whether the mouse left it and where it is.
  InCell.Y -= BoxControlRect(Pressed).Top;
  Control->InCellMouseUp(Cell.X, Cell.Y, Child, Button, Shift, InCell.X, InCell.Y);
}

bool TCustomDBAxisGridEh::CellButtonShortCut(Word Key, TShiftState Shift)
{
  const Integer Index = SelectedIndex();
  if (Index < 0 || Index >= AxisBars()->Count())
    return false;
  TCellButtonEh* Button = AxisBars()->AxisBar(Index)->CellButtons()->GetButtonByShortCut(ShortCut(Key, Shift));
  if (!Button)
    return false;
  // The key counts as used once a button claims the shortcut, even if that button is disabled and
  // does nothing.
  Button->DoDownUpAction();
  return true;
}

// ---------------------------------------------------------------------------
// Drop-down forms opened from bar buttons.

void TAxisBarDropDownFormCallParamsEh::GetVarValue(Variant& Value)
{
  // The value handed to the form comes from the editor if there is one, as its text may not have
  // reached the field yet. Without an editor the field's value is used, and without a field an
  // empty variant.
  TAxisBarEditButtonEh* B = AxisBarEditButton();
  TAxisBarEh* Bar = B ? B->AxisBar() : nullptr;
  if (auto* Editor = dynamic_cast<TInplaceEdit*>(GetEditControl()))
    Value = Variant(Editor->Text());
  else if (GetEditControl())
    Value = Variant(GetEditControl()->Text());
  else if (Bar && Bar->Field())
    Value = Bar->Field()->AsVariant();
  else
    Value = Variant();
}

void TAxisBarDropDownFormCallParamsEh::SetVarValue(const Variant& Value)
{
  TAxisBarEditButtonEh* B = AxisBarEditButton();
  TAxisBarEh* Bar = B ? B->AxisBar() : nullptr;
  // A form's result never reaches a cell the user may not change.
  if (!Bar || !Bar->CanModify(false))
    return;
  // The grid's editor keeps its text in its core edit, not in its caption.
  if (auto* Editor = dynamic_cast<TInplaceEdit*>(GetEditControl())) {
    Editor->SetText(VarToStr(Value));
    // The text is read back from the editor and not taken from the value, so the bar stores
    // exactly what the editor now holds.
    Bar->SetValueAsText(Editor->Text());
    return;
  }
  if (TWinControl* Editor = GetEditControl()) {
    Editor->SetText(VarToStr(Value));
    Bar->SetValueAsText(Editor->Text());
    return;
  }
  // With no editor the variant is stored directly, without a detour through text that could lose
  // its type.
  Bar->SetValueAsVariant(Value);
}

void TAxisBarDropDownFormCallParamsEh::DoOpenDropDownForm(TCustomForm*& Form, TDynVarsEh* DynParams,
                                                          TDropDownFormSysParams* SysParams)
{
  inherited::DoOpenDropDownForm(Form, DynParams, SysParams);
  TAxisBarEditButtonEh* B = AxisBarEditButton();
  TAxisBarEh* Bar = B ? B->AxisBar() : nullptr;
  if (Bar && Bar->OnOpenDropDownForm)
    RaiseEvent(this, Bar->OnOpenDropDownForm, Bar->Grid(), Bar, B, Form, DynParams);
}

std::unique_ptr<TDropDownFormSysParams> TAxisBarDropDownFormCallParamsEh::CreateDropDownFormSysParams()
{
  // FillSysParams, BeforeShowDropDownForm and DropDownFormClosed cast to this class and skip their
  // own work on any other.
  return std::make_unique<TAxisGridDropDownFormSysParams>();
}

void TAxisBarDropDownFormCallParamsEh::FillSysParams(TDropDownFormSysParams* SysParams)
{
  inherited::FillSysParams(SysParams);
  auto* P = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams);
  if (!P)
    return;
  P->FAxisBar = AxisBarEditButton() ? AxisBarEditButton()->AxisBar() : nullptr;
  P->FEditButton = AxisBarEditButton();
  GetEditControlScreenRect(P->FEditorScreenRect);
  // The place box travels with the opened form, and it marks a form opened from a cell: both
  // showing and closing test it before they touch a cell button.
  P->FPlaceBox = FPlaceBox;
}

void TAxisBarDropDownFormCallParamsEh::BeforeShowDropDownForm(TCustomForm* Form, TDynVarsEh* DynParams,
                                                              TDropDownFormSysParams* SysParams)
{
  inherited::BeforeShowDropDownForm(Form, DynParams, SysParams);
  auto* P = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams);
  if (!P || !P->FPlaceBox)
    return;
  // The button is held down while its form is open. DropDownFormClosed takes this back under the
  // same conditions, so the two must be changed together.
  if (auto* Cell = dynamic_cast<TCellButtonEh*>(P->FEditButton))
    Cell->SetPersistentDown(true);
}

void TAxisBarDropDownFormCallParamsEh::DropDownFormClosed(bool Accept, TCustomForm* Form,
                                                          TDropDownFormSysParams* SysParams, TDynVarsEh* DynParams)
{
  inherited::DropDownFormClosed(Accept, Form, SysParams, DynParams);
  auto* P = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams);
  TAxisBarEh* Bar = P ? P->FAxisBar : nullptr;
  TCustomDBAxisGridEh* G = Bar ? Bar->Grid() : nullptr;
  // The form is gone: no button of the editor stays held down for it.
  if (auto* Editor = dynamic_cast<TDBAxisGridInplaceEdit*>(GetEditControl()); Editor && Editor->ButtonsBox())
    for (const auto& Entry : Editor->ButtonsBox()->BtnCtlList())
      if (Entry.EditButtonControl)
        Entry.EditButtonControl->SetAlwaysDown(false);
  if (P && P->FPlaceBox) {
    if (auto* Cell = dynamic_cast<TCellButtonEh*>(P->FEditButton))
      Cell->SetPersistentDown(false);
    if (G) {
      G->Invalidate();
      // The press that closed the form must not open it again.
      if (G->HandleAllocated())
        PostMessage(G, WM_USER, WPARAM(static_cast<HWND>(G)), LPARAM(P->FPlaceBox));
    }
  }
  // The close event comes last, when the button is already released, and it is raised whether the
  // result was accepted or not.
  if (Bar && Bar->OnCloseDropDownForm)
    RaiseEvent(this, Bar->OnCloseDropDownForm, G, Bar, AxisBarEditButton(), Accept, Form, DynParams);
}

