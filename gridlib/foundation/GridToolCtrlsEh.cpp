// GridToolCtrlsEh.cpp: scroll-bar panels, size grip, drag box and move marker.
#include "gridlib/foundation/GridToolCtrlsEh.h"

#include "gridlib/foundation/GridsEh.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

// ---------------------------------------------------------------------------
// TControlScrollBarEh

void TControlScrollBarEh::WndProc(TMessage& Message)
{
  // The panel is looked up for each message; with another kind of parent it is null, and the bar
  // then behaves like a plain scroll bar.
  auto* Panel = dynamic_cast<TGridScrollBarPanelControlEh*>(Parent());
  switch (Message.Msg) {
  case WM_LBUTTONDOWN:
  case WM_RBUTTONDOWN:
  case WM_MBUTTONDOWN:
    // The panel passes the question on to its grid. A refusal swallows the press before the
    // inherited code can start tracking the thumb or the arrows.
    if (Panel && !Panel->ScrollBarMouseDown(this))
      return;
    break;
  case WM_CANCELMODE:
    // Set while SetParams disables the bar; the message is dropped then, so it does not reach the
    // inherited handling.
    if (Panel && Panel->IgnoreCancelMode())
      return;
    break;
  case WM_MOUSEACTIVATE:
    // A click on the bar must not activate its window, so the answer is given here without the
    // inherited handling.
    Message.Result = MA_NOACTIVATE;
    return;
  case CM_DESIGNHITTEST:
    // A nonzero answer lets the bar take mouse input at design time, so the grid can be scrolled
    // in the designer.
    Message.Result = 1;
    return;
  default:
    break;
  }
  inherited::WndProc(Message);
}

// ---------------------------------------------------------------------------
// TGridScrollBarPanelControlEh

TGridScrollBarPanelControlEh::TGridScrollBarPanelControlEh(TComponent* AOwner, TScrollBarKind AKind)
    : TCustomPanel(AOwner), FKind(AKind)
{
  // The panel holds only the controls it is given in code: it does not take controls dropped at
  // design time, and its caption does not follow its name.
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetShowCaption(false);
  SetParentBackground(false);
  auto* Bar = new TControlScrollBarEh(this);
  Bar->SetKind(AKind);
  Bar->SetCtl3D(false);
  Bar->SetTabStop(false);
  Bar->SetDoubleBuffered(false);
  Bar->SetParent(this);
  // The handler captures the panel, which is also the bar's owner, so the bar does not outlive the
  // pointer it uses.
  Bar->OnScroll = [this](TObject* Sender, TScrollCode Code, Integer& Pos) { ScrollBarScroll(Sender, Code, Pos); };
  FScrollBar = Bar;
}

TCustomGridEh* TGridScrollBarPanelControlEh::Grid() const
{
  // The grid is found through the owner, not the parent. With any other owner this is null, and
  // callers have to allow for that.
  return dynamic_cast<TCustomGridEh*>(Owner());
}

void TGridScrollBarPanelControlEh::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)
{
  // The handler may change ScrollPos before the grid sees it. When RaiseEvent answers false the
  // method leaves at once, touching neither the grid nor the bar.
  if (OnScroll && !RaiseEvent(this, OnScroll, Sender, ScrollCode, ScrollPos))
    return;
  TCustomGridEh* G = Grid();
  if (!G)
    return;
  // A horizontal bar in right-to-left layout counts from the other end: with Max at 100, a thumb
  // at 30 asks the grid for 70.
  if (FKind == sbHorizontal && IsRightToLeft())
    ScrollPos = FScrollBar->Max() - ScrollPos;
  G->ScrollByCode(FKind, ScrollCode, true, ScrollPos);
  // The bar shows where the grid went, not where the thumb was dragged.
  ScrollPos = FScrollBar->Position();
}

bool TGridScrollBarPanelControlEh::ScrollBarMouseDown(TScrollBar*)
{
  TCustomGridEh* G = Grid();
  // Without a grid there is nobody to object, so the press is allowed.
  return G ? G->ScrollBarMouseDown() : true;
}

void TGridScrollBarPanelControlEh::SetParams(Integer APosition, Integer AMin, Integer APageSize, Integer AMax)
{
  // Each call starts from an enabled bar, and the end of the method disables it again if there is
  // nothing to scroll.
  FScrollBar->SetEnabled(true);
  // The old page size is dropped before the range shrinks, so it never stands above the new
  // maximum. The new page size is set only after the range that has to hold it.
  if (AMax < FScrollBar->PageSize())
    FScrollBar->SetPageSize(0);
  if (AMax < AMin)
    AMax = AMin;
  FScrollBar->SetParams(APosition, AMin, AMax);
  FScrollBar->SetPageSize(APageSize);
  // The bar is of use only when the range is at least one page long: 0 to 100 with a page of 20
  // stays enabled, 0 to 50 with a page of 60 does not.
  if (AMin >= AMax || AMax - AMin < APageSize) {
    // Disabling sends a cancel-mode message that must not end the grid's
    // mouse operation.
    FIgnoreCancelMode = true;
    // The flag is cleared on leaving the block even if disabling raises an exception; left set, it
    // would make the bar ignore real cancel messages.
    ScopeExit Restore([this] { FIgnoreCancelMode = false; });
    FScrollBar->SetEnabled(false);
  }
}

void TGridScrollBarPanelControlEh::Resize()
{
  inherited::Resize();
  TCustomGridEh* G = Grid();
  if (FKind == sbHorizontal) {
    const Integer H = G ? G->HorzScrollBar()->ActualScrollBarBoxSize() : GetSystemMetrics(SM_CYHSCROLL);
    // The bar keeps its own thickness and sits at the bottom edge. In a panel 30 high with a bar
    // of 17 it starts at 13, leaving the strip above it free.
    FScrollBar->SetBounds(0, Height() - H, Width(), H);
  } else {
    const Integer W = G ? G->VertScrollBar()->ActualScrollBarBoxSize() : GetSystemMetrics(SM_CXVSCROLL);
    FScrollBar->SetBounds(Width() - W, 0, W, Height());
  }
}

Integer TGridScrollBarPanelControlEh::MaxSizeForExtraPanel()
{
  // Keeps back two scroll-bar thicknesses: a panel 200 wide with a metric of 17 leaves 166. The
  // result is negative for a very narrow panel, so callers must allow for that.
  return Width() - 2 * GetSystemMetrics(SM_CYHSCROLL);
}

void TGridScrollBarPanelControlEh::SetKeepMaxSizeInDefault(bool Value)
{
  if (Value == FKeepMaxSizeInDefault)
    return;
  FKeepMaxSizeInDefault = Value;
  Realign();
}

void TGridScrollBarPanelControlEh::InvalidatePanel()
{
  // The children are windows or controls that paint themselves, so each is invalidated as well as
  // the panel.
  Invalidate();
  for (Integer I = 0; I < ControlCount(); ++I)
    Controls(I)->Invalidate();
}

void TGridScrollBarPanelControlEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // Layout arithmetic can yield negative sizes when the grid is very small; they are held at zero.
  inherited::SetBounds(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
}

// ---------------------------------------------------------------------------
// TSizeGripPanelEh

TSizeGripPanelEh::TSizeGripPanelEh(TComponent* AOwner) : TCustomPanel(AOwner)
{
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
  SetBevelOuter(bvNone);
  SetShowCaption(false);
  SetParentBackground(false);
}

void TSizeGripPanelEh::SetTriangleWindow(bool Value)
{
  if (Value == FTriangleWindow)
    return;
  FTriangleWindow = Value;
  UpdateWindowRegion();
  UpdateCursor();
}

void TSizeGripPanelEh::SetGripActiveStatus(TGripActiveStatusEh Value)
{
  if (Value == FGripActiveStatus)
    return;
  FGripActiveStatus = Value;
  UpdateCursor();
  Invalidate();
}

void TSizeGripPanelEh::SetPosition(TSizeGripPosition Value)
{
  if (Value == FPosition)
    return;
  FPosition = Value;
  UpdateWindowRegion();
  UpdateCursor();
  Invalidate();
}

// A move changes whether the grip sits in its window's corner.
void TSizeGripPanelEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  inherited::SetBounds(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
  UpdateCursor();
}

TWinControl* TSizeGripPanelEh::WindowToSize()
{
  for (TWinControl* C = Parent(); C; C = C->Parent()) {
    // Walks outwards and passes over forms embedded in another control, so a grip inside an
    // embedded form sizes the outer window. An MDI child is the exception: it has a parent but is
    // sized itself.
    auto* Form = dynamic_cast<TCustomForm*>(C);
    if (!Form || (C->Parent() && Form->FormStyle() != fsMDIChild))
      continue;
    // A maximized or minimized window has no free size to drag, and the search stops here without
    // trying a window further out.
    if (Form->WindowState() != wsNormal)
      return nullptr;
    return Form;
  }
  return nullptr;
}

static bool HasSizingBorder(TWinControl* Window)
{
  auto* Form = dynamic_cast<TCustomForm*>(Window);
  return Form && (Form->BorderStyle() == bsSizeable || Form->BorderStyle() == bsSizeToolWin);
}

bool TSizeGripPanelEh::IsGripActive()
{
  if (FGripActiveStatus == gasNeverEh)
    return false;
  if (FGripActiveStatus == gasAlwaysEh)
    return true;
  // In the automatic state the grip works only for a window with a sizing border, and only when it
  // sits in that window's corner.
  TWinControl* Window = WindowToSize();
  if (!Window || !HasSizingBorder(Window) || !Parent())
    return false;
  const bool RightToLeft = IsRightToLeft();
  const TPoint GripCorner = ClientToScreen(TPoint(RightToLeft ? 0 : Width(), Height()));
  const TPoint WinCorner = Window->ClientToScreen(
      TPoint(RightToLeft ? 0 : Window->ClientWidth(), Window->ClientHeight()));
  // Both corners are compared in screen coordinates, and each axis allows less than 4 pixels: an
  // offset of 3 still counts as the corner, 4 does not.
  return std::abs(GripCorner.X - WinCorner.X) < 4 && std::abs(GripCorner.Y - WinCorner.Y) < 4;
}

std::vector<TPoint> TSizeGripPanelEh::WindowRegionPoints() const
{
  if (!FTriangleWindow)
    return {};
  return SizeGripTrianglePointsEh(FPosition, Width(), Height());
}

// The platform has no shaped child windows: the shape is kept for painting
// (the part outside the triangle shows the parent's colour).
void TSizeGripPanelEh::UpdateWindowRegion()
{
  if (!HandleAllocated())
    return;
  // An empty list of points stands for the plain rectangle, so this call also takes an earlier
  // triangle away.
  SetWindowPolygonEh(this, WindowRegionPoints());
  Invalidate();
}

void TSizeGripPanelEh::CreateHandle()
{
  inherited::CreateHandle();
  // Shape changes made before the window existed were skipped by UpdateWindowRegion, so they are
  // applied now.
  UpdateWindowRegion();
  UpdateCursor();
}

void TSizeGripPanelEh::UpdateCursor()
{
  if (!IsGripActive()) {
    SetCursor(crDefault);
    return;
  }
  const bool NWSE = FPosition == sgpTopLeft || FPosition == sgpBottomRight;
  SetCursor(NWSE ? crSizeNWSE : crSizeNESW);
}

void TSizeGripPanelEh::Resize()
{
  inherited::Resize();
  // The triangle is cut for the grip's size; a new size needs a new one.
  if (FTriangleWindow)
    UpdateWindowRegion();
  UpdateCursor();
}

void TSizeGripPanelEh::WndProc(TMessage& Message)
{
  // Paint covers the whole client area, so erasing first would only cause flicker. The result 1
  // reports the background as done.
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  inherited::WndProc(Message);
  // The inherited handling runs first, so the corner test sees the new position and size.
  if (Message.Msg == WM_WINDOWPOSCHANGED || Message.Msg == WM_SIZE)
    UpdateCursor();
}

void TSizeGripPanelEh::Paint()
{
  TCanvas* C = Canvas();
  const std::vector<TPoint> Shape = WindowRegionPoints();
  if (Shape.empty()) {
    C->Brush()->SetColor(ColorToRGB(clBtnFace));
    C->FillRect(ClientRect());
  } else {
    // The whole area gets the parent's colour first and the triangle goes over it, which makes the
    // rest look cut away.
    TColor Outside = Parent() ? Parent()->Color() : clWindow;
    C->Brush()->SetColor(ColorToRGB(Outside));
    C->FillRect(ClientRect());
    C->Brush()->SetColor(ColorToRGB(clBtnFace));
    C->Pen()->SetColor(ColorToRGB(clBtnFace));
    C->Polygon(Shape);
  }
  if (!IsGripActive())
    return;
  // Three diagonal ridges pointing into the grip's corner.
  const Integer W = Width(), H = Height();
  const bool Right = FPosition == sgpTopRight || FPosition == sgpBottomRight;
  const bool Bottom = FPosition == sgpBottomLeft || FPosition == sgpBottomRight;
  auto Line = [&](Integer Step, TColor Color) {
    // The loop limits only the first line of each group. With a shorter side of 16 and Step at 15,
    // the lines for 16 and 17 are dropped here.
    if (std::min(W, H) - Step <= 0)
      return;
    C->Pen()->SetColor(ColorToRGB(Color));
    const Integer X0 = Right ? W - 1 : 0;
    const Integer Y0 = Bottom ? H - 1 - Step : Step;
    const Integer X1 = Right ? W - 1 - (H - Step) : H - Step;
    const Integer Y1 = Bottom ? H : 0;
    C->MoveTo(X0, Y0);
    C->LineTo(X1, Y1);
  };
  for (Integer Step = 3; Step < std::min(W, H); Step += 4) {
    Line(Step, clBtnHighlight);
    Line(Step + 1, clBtnShadow);
    Line(Step + 2, clBtnShadow);
  }
}

void TSizeGripPanelEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  TWinControl* Window = WindowToSize();
  // A drag needs the mouse capture, an active grip and a window to size. The always-active state
  // alone is not enough, since WindowToSize may still find none.
  if (!MouseCapture() || !IsGripActive() || !Window)
    return;
  FInitFormSize = TPoint(Window->Width(), Window->Height());
  FInitFormPos = TPoint(Window->Left(), Window->Top());
  // Kept in screen coordinates because the grip moves along with the window, which shifts its
  // client coordinates during the drag. MouseMove works from these starting values each time, so
  // errors do not add up over many moves.
  FMouseMousePos = ClientToScreen(TPoint(X, Y));
}

void TSizeGripPanelEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  // The point (-1, -1) marks that no drag is under way; MouseUp sets it again.
  if (!MouseCapture() || FMouseMousePos == TPoint(-1, -1))
    return;
  const TPoint P = ClientToScreen(TPoint(X, Y));
  if (P == FMouseMousePos)
    return;
  TWinControl* Window = WindowToSize();
  if (!Window)
    return;
  const Integer DX = P.X - FMouseMousePos.X;
  const Integer DY = P.Y - FMouseMousePos.Y;
  Integer L = FInitFormPos.X, T = FInitFormPos.Y, W = FInitFormSize.X, H = FInitFormSize.Y;
  switch (FPosition) {
  case sgpBottomRight: W += DX; H += DY; break;
  // Left and top positions follow from the new size so that the opposite edge stays put. With a
  // start at 100, a width of 300 and DX = 20, the width becomes 280 and the left edge 120, while
  // the right edge remains at 400.
  case sgpBottomLeft: W -= DX; H += DY; L = FInitFormPos.X + FInitFormSize.X - W; break;
  case sgpTopRight: W += DX; H -= DY; T = FInitFormPos.Y + FInitFormSize.Y - H; break;
  case sgpTopLeft:
    W -= DX;
    H -= DY;
    L = FInitFormPos.X + FInitFormSize.X - W;
    T = FInitFormPos.Y + FInitFormSize.Y - H;
    break;
  }
  Window->SetBounds(L, T, W, H);
  // Repaints at once, so the contents keep up with the mouse instead of waiting for the next paint
  // message.
  Window->Update();
}

void TSizeGripPanelEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseUp(Button, Shift, X, Y);
  FMouseMousePos = TPoint(-1, -1);
}

// ---------------------------------------------------------------------------
// TGridDragWinEh and TGridDragBoxEh

TGridDragWinEh::TGridDragWinEh(TComponent* AOwner) : TCustomControl(AOwner)
{
  SetColor(cl3DDkShadow);
  SetVisible(false);
}

// A top-level tool window that never activates, layered from the start.
void TGridDragWinEh::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  // The style is replaced, not extended: this drops the child style and borders that the inherited
  // method may have set.
  Params.Style = WS_POPUP;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_LAYERED;
}

void TGridDragWinEh::CreateHandle()
{
  inherited::CreateHandle();
  if (!ComponentState().Contains(csDesigning))
    UpdateLayeredWnd();
}

void TGridDragWinEh::UpdateLayeredWnd()
{
  const LongInt ExStyle = GetWindowLong(this, GWL_EXSTYLE);
  if (!Layered()) {
    // Once neither effect is wanted the layered style is taken off, and the window has to be
    // painted again in the ordinary way.
    SetWindowLong(this, GWL_EXSTYLE, ExStyle & ~LongInt(WS_EX_LAYERED));
    Invalidate();
    return;
  }
  if (!(ExStyle & LongInt(WS_EX_LAYERED)))
    SetWindowLong(this, GWL_EXSTYLE, ExStyle | LongInt(WS_EX_LAYERED));
  DWORD Flags = 0;
  // 255 is fully opaque and clNone means no colour key, so each effect is switched on only when
  // its value asks for it.
  if (FAlphaBlendValue != 255)
    Flags |= LWA_ALPHA;
  if (FTransparentColorValue != clNone)
    Flags |= LWA_COLORKEY;
  const COLORREF Key = FTransparentColorValue == clNone ? 0 : COLORREF(ColorToRGB(FTransparentColorValue));
  SetLayeredWindowAttributes(this, Key, FAlphaBlendValue, Flags);
}

void TGridDragWinEh::MoveToFor(TPoint NewPos)
{
  SetBounds(NewPos.X, NewPos.Y, Width(), Height());
}

void TGridDragWinEh::MoveToFor(TPoint NewPos, Integer NewWidth, Integer NewHeight)
{
  SetBounds(NewPos.X, NewPos.Y, NewWidth, NewHeight);
}

void TGridDragWinEh::StartShow(TPoint Pos, Integer AWidth, Integer AHeight)
{
  // The bounds are set before the window becomes visible, so it does not flash up at its former
  // place. SWP_NOACTIVATE then raises it to the top without taking the focus from the grid.
  SetBounds(Pos.X, Pos.Y, AWidth, AHeight);
  TControl::SetVisible(true);
  SetWindowPos(this, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TGridDragWinEh::StartShow(TPoint Pos, Integer AHeight)
{
  StartShow(Pos, Width(), AHeight);
}

void TGridDragWinEh::Show()
{
  // A plain Show would bring no position or size, so it is refused outright.
  throw Exception(QStringLiteral("Show is not supported. Use StartShow"));
}

void TGridDragWinEh::TemporaryHide()
{
  // The window stays visible and keeps its handle but covers no area. To bring it back, call an
  // overload that takes both width and height; those that reuse Width() would keep it at zero.
  SetBounds(Left(), Top(), 0, 0);
}

void TGridDragBoxEh::Paint()
{
  Canvas()->Brush()->SetColor(RGBEh(128, 128, 128));
  Canvas()->FillRect(ClientRect());
}

// ---------------------------------------------------------------------------
// TGridDragFormEh and TGridMoveLineEh

void TGridDragFormEh::SetAlphaBlendValue(Byte Value)
{
  FAlphaBlendValue = Value;
  // This switch goes one way: a value below 255 turns blending on, but setting 255 later does not
  // turn it off.
  if (Value != 255)
    FAlphaBlend = true;
  UpdateLayeredWnd();
}

void TGridDragFormEh::CreateHandle()
{
  inherited::CreateHandle();
  UpdateLayeredWnd();
}

void TGridDragFormEh::UpdateLayeredWnd()
{
  // Before the window exists the values are only stored; CreateHandle calls this again to apply
  // them.
  if (!HandleAllocated() || !FAlphaBlend)
    return;
  SetWindowLong(this, GWL_EXSTYLE, GetWindowLong(this, GWL_EXSTYLE) | LongInt(WS_EX_LAYERED));
  SetLayeredWindowAttributes(this, 0, FAlphaBlendValue, LWA_ALPHA);
}

void TGridDragFormEh::MoveToFor(TPoint NewPos)
{
  SetBounds(NewPos.X, NewPos.Y, Width(), Height());
}

void TGridDragFormEh::MoveToFor(TPoint NewPos, Integer NewWidth, Integer NewHeight)
{
  SetBounds(NewPos.X, NewPos.Y, NewWidth, NewHeight);
}

void TGridDragFormEh::StartShow(TPoint Pos, Integer AWidth, Integer AHeight)
{
  SetBounds(Pos.X, Pos.Y, AWidth, AHeight);
  Show();
}

void TGridDragFormEh::StartShow(TPoint Pos, Integer AHeight)
{
  StartShow(Pos, Width(), AHeight);
}

TGridMoveLineEh::TGridMoveLineEh(TComponent* AOwner) : TGridDragFormEh(AOwner)
{
  // The background must be the same white that UpdateLayeredWnd uses as the colour key, or the
  // rectangle around the arrow would show.
  SetColor(clWhite);
  SetBounds(Left(), Top(), 7, 7);
  SetAlphaBlendValue(255);
  SetDropShadow(false);
}

// Opaque, with white as the colour key: only the drawn arrow is left.
void TGridMoveLineEh::UpdateLayeredWnd()
{
  if (!HandleAllocated())
    return;
  // The marker lies where the user drops: the mouse passes through it.
  SetWindowLong(this, GWL_EXSTYLE, GetWindowLong(this, GWL_EXSTYLE) | LongInt(WS_EX_LAYERED | WS_EX_TRANSPARENT));
  SetLayeredWindowAttributes(this, COLORREF(ColorToRGB(clWhite)), FAlphaBlendValue,
                             FAlphaBlend ? LWA_COLORKEY | LWA_ALPHA : LWA_COLORKEY);
}

void TGridMoveLineEh::StartShow(TPoint Pos, bool AIsVert, Integer Size, TControl*)
{
  FIsVert = AIsVert;
  // The line is drawn at offset 3 of a strip 7 wide, with 4 pixels for an arrowhead at each end. A
  // vertical marker for (100, 50) with Size 200 gets its window at (97, 46), 7 by 208, and its
  // line covers X = 100 from Y = 50 to 249.
  const TPoint At(Pos.X - 3, Pos.Y - 4);
  if (FIsVert)
    TGridDragFormEh::StartShow(At, 7, Size + 8);
  else
    TGridDragFormEh::StartShow(At, Size + 8, 7);
  // The orientation may have changed since the last use, so the old picture cannot be kept.
  Invalidate();
}

void TGridMoveLineEh::MoveToFor(TPoint NewPos)
{
  // Applies the same shift as StartShow, so callers pass the drop point in both cases. The size
  // and orientation stay as they were.
  TGridDragFormEh::MoveToFor(TPoint(NewPos.X - 3, NewPos.Y - 4));
}

void TGridMoveLineEh::DrawMarker(TCanvas* C, Integer W, Integer H)
{
  C->Pen()->SetColor(ColorToRGB(FLineColor));
  auto Seg = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  if (FIsVert) {
    // LineTo leaves out its end point, so these rows are 7, 5, 3 and 1 pixels wide and form a head
    // pointing along the line. The last four rows mirror it at the other end.
    Seg(0, 0, 7, 0); Seg(1, 1, 6, 1); Seg(2, 2, 5, 2); Seg(3, 3, 4, 3);
    Seg(3, 4, 3, H - 4);
    Seg(3, H - 4, 4, H - 4); Seg(2, H - 3, 5, H - 3); Seg(1, H - 2, 6, H - 2); Seg(0, H - 1, 7, H - 1);
  } else {
    Seg(0, 0, 0, 7); Seg(1, 1, 1, 6); Seg(2, 2, 2, 5); Seg(3, 3, 3, 4);
    Seg(4, 3, W - 4, 3);
    Seg(W - 4, 3, W - 4, 4); Seg(W - 3, 2, W - 3, 5); Seg(W - 2, 1, W - 2, 6); Seg(W - 1, 0, W - 1, 7);
  }
}

void TGridMoveLineEh::PaintWindow(HDC DC)
{
  TExternalCanvas C(DC);
  // The white fill is what the colour key turns transparent. A white FLineColor would vanish with
  // it.
  C.Brush()->SetColor(clWhite);
  C.FillRect(TRect(0, 0, Width(), Height()));
  DrawMarker(&C, Width(), Height());
}

// ---------------------------------------------------------------------------
// Shared instances, owned by the application object; each forgets itself
// when the application frees it.

static TGridDragBoxEh* GDragBox = nullptr;
static TGridMoveLineEh* GMoveLine = nullptr;

TGridDragBoxEh::~TGridDragBoxEh()
{
  // Other instances can be created besides the shared one, so only the shared one clears the
  // pointer.
  if (GDragBox == this)
    GDragBox = nullptr;
}

TGridMoveLineEh::~TGridMoveLineEh()
{
  if (GMoveLine == this)
    GMoveLine = nullptr;
}

TGridDragBoxEh* GetGridDragBoxEh()
{
  // Created on first use and owned by Application. If it has been freed, the destructor has
  // cleared the pointer and the next call builds a new one.
  if (!GDragBox) {
    GDragBox = new TGridDragBoxEh(Application);
    GDragBox->SetTransparentColorValue(clNone);
  }
  return GDragBox;
}

TGridMoveLineEh* GetGridMoveLineEh()
{
  // The same instance serves all grids, so each use must begin with StartShow to set its own
  // place, size and orientation.
  if (!GMoveLine)
    GMoveLine = new TGridMoveLineEh(Application);
  return GMoveLine;
}
