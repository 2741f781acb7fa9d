// ControlsNonClient.cpp: the frame drawn around the client area of plain
// windowed controls (non-client area), and the widget state it rests on.
#include "platform/gui/Controls.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SyncObjs.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <deque>
#include <unordered_set>

// The non-client area: a frame around the client area of plain windowed
// controls. Standard controls draw their own frames, forms get theirs from
// the window manager.

QWidget* TWinControl::ClientWidget() const
{
  // The inner widget exists only once UpdateNonClientArea has found a frame to draw; until then
  // the outer widget is itself the client area, so children are parented here through this method
  // rather than through Widget().
  return FWidgetState->Client ? FWidgetState->Client.data() : Widget();
}

TRect TWinControl::ClientRect() const
{
  if (!HandleAllocated() || !FWidgetState->Client)
    return TControl::ClientRect();
  // The frame comes from the last UpdateNonClientArea, not from the styles directly. With FWidth
  // 100 and a frame of 2 on both sides the client width is 96; a control narrower than its frame
  // gets 0, not a negative width.
  const TRect& F = FWidgetState->Frame;
  return Rect(0, 0, std::max(0, FWidth - F.Left - F.Right), std::max(0, FHeight - F.Top - F.Bottom));
}

TPoint TWinControl::ClientOrigin() const
{
  const TPoint P = TControl::ClientOrigin();
  if (!HandleAllocated() || !FWidgetState->Client)
    return P;
  // Client coordinates start inside the frame, so the origin moves by its left and top. ClientRect
  // leaves the frame out under the same condition, and the two must stay in step.
  return TPoint(P.X + FWidgetState->Frame.Left, P.Y + FWidgetState->Frame.Top);
}

Integer TWinControl::StyleFrameWidth() const
{
  const DWORD Style = FWidgetState->Style, Ex = FWidgetState->ExStyle;
  // The styles add up: WS_EX_CLIENTEDGE together with WS_BORDER gives 2 + 1 = 3 pixels on each
  // side.
  Integer W = 0;
  if (Ex & WS_EX_CLIENTEDGE)
    W += 2;
  if (Ex & WS_EX_STATICEDGE)
    W += 1;
  if (Style & WS_BORDER)
    W += 1;
  return W;
}

void TWinControl::UpdateNonClientArea()
{
  UpdateNonClientArea(Bounds(FLeft, FTop, std::max(0, FWidth), std::max(0, FHeight)));
}

void TWinControl::UpdateNonClientArea(const TRect& Window)
{
  // Forms are left out because the window manager frames them, and so is a control whose widget is
  // not a TControlWidget, which draws its own frame.
  if (!HandleAllocated() || !dynamic_cast<TControlWidget*>(Widget()) || dynamic_cast<TCustomForm*>(this))
    return;
  TWidgetState* S = FWidgetState.get();
  NCCALCSIZE_PARAMS Params;
  Params.rgrc[0] = Window;
  // The handler shrinks rgrc[0] in place from the window to the client rectangle, and the
  // differences become the frame. A window of (0, 0, 100, 50) that comes back as (2, 2, 98, 48)
  // gives 2 on each side; a client rectangle reaching outside the window counts as 0.
  Perform(WM_NCCALCSIZE, 1, LPARAM(&Params));
  const TRect& C = Params.rgrc[0];
  const TRect Frame(std::max(0, C.Left - Window.Left), std::max(0, C.Top - Window.Top),
                    std::max(0, Window.Right - C.Right), std::max(0, Window.Bottom - C.Bottom));
  // A message handler may have destroyed the handle during Perform, so this is asked again before
  // the widget is touched.
  if (!HandleAllocated())
    return;
  S->Frame = Frame;
  if (!S->Client) {
    // Without a frame no inner widget is made. Once there is one it stays, and a frame that goes
    // back to zero just lets it cover the whole window.
    if (Frame == TRect(0, 0, 0, 0))
      return;
    auto* Inner = new TControlWidget(Widget());
    Inner->setAttribute(Qt::WA_InputMethodEnabled, Widget()->testAttribute(Qt::WA_InputMethodEnabled));
    S->Client = Inner;
    // Children made before the frame appeared move into the client area.
    for (TControl* Child : FControls)
      if (auto* W = dynamic_cast<TWinControl*>(Child); W && W->HandleAllocated() && W->Widget()->parentWidget() == Widget())
        W->Widget()->setParent(Inner), W->Widget()->setVisible(W->Visible());
    S->Link->Watch(Inner);
    Inner->show();
  }
  S->Client->setGeometry(Frame.Left, Frame.Top, std::max(0, Window.Width() - Frame.Left - Frame.Right),
                         std::max(0, Window.Height() - Frame.Top - Frame.Bottom));
  Widget()->update();
}

void TWinControl::UpdateWidgetFont()
{
  if (!HandleAllocated())
    return;
  Widget()->setFont(ControlQFont(this));
  // From the application's palette, so that a new style reaches every role.
  QPalette P = QApplication::palette(Widget());
  // ColorToRGB comes first because FFont may hold a symbolic system colour rather than plain RGB.
  const QColor Text = ToQColor(COLORREF(ColorToRGB(FFont->Color())));
  P.setColor(QPalette::WindowText, Text);
  P.setColor(QPalette::Text, Text);
  P.setColor(QPalette::ButtonText, Text);
  // setColor without a colour group writes the disabled group too, so this has to follow the three
  // calls above.
  KeepDisabledTextGrey(P);
  Widget()->setPalette(P);
}

void TWinControl::UpdateWidgetColor()
{
  if (!HandleAllocated())
    return;
  // Plain windowed controls erase with their colour in WM_ERASEBKGND.
}

void TWinControl::UpdateShowing()
{
  if (!HandleAllocated())
    return;
  // A window shown by ShowWindow or SetWindowPos stays up until it is hidden
  // the same way or Visible changes.
  Widget()->setVisible(FVisible || FWidgetState->WindowShown);
}

void TWinControl::InsertControl(TControl* AControl)
{
  // The parent link is set before a handle is made, so that CreateHandle already finds the control
  // in its place.
  AControl->FParent = this;
  FControls.push_back(AControl);
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    FTabList.push_back(W);
    // A child gets its handle now only if this control has one. A child that already has a widget
    // is moved into the client area instead.
    if (HandleAllocated() && !W->HandleAllocated())
      W->CreateHandle();
    else if (W->HandleAllocated() && ClientWidget()) {
      W->Widget()->setParent(ClientWidget());
      W->UpdateWidgetBounds();
      // Qt hides a widget when its parent changes, so the visibility has to be set again after
      // setParent.
      W->Widget()->setVisible(W->FVisible);
    }
  }
  // While either side is loading, sizes and positions are not final. Loaded then measures the
  // anchor distances of its children in one go.
  if (!ComponentState().Contains(csLoading) && !AControl->ComponentState().Contains(csLoading))
    AControl->UpdateAnchorRules();
  if (AControl->FAlign != alNone)
    Realign();
  Invalidate();
}

void TWinControl::RemoveControl(TControl* AControl)
{
  auto It = std::find(FControls.begin(), FControls.end(), AControl);
  if (It == FControls.end())
    return;
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    // This runs while FParent is still set, because RemoveFocus finds the form by way of the
    // parents.
    W->RemoveFocus(true);
    if (W->HandleAllocated() && W->Widget()->parentWidget() == ClientWidget()) {
      // Inside a paint it leaves the window once the loop is back: Qt
      // flushes the window after its paints, mapping each painted widget up
      // to it.
      QWidget* Child = W->Widget();
      if (TPaintingControl::Any()) {
        Child->hide();
        // Child is the context object, so Qt drops the queued call if the widget is destroyed
        // first. The QPointer covers the old client widget going away, and the parent test leaves
        // alone a child that has been given another parent in the meantime.
        QMetaObject::invokeMethod(
          Child,
          [Child, From = QPointer<QWidget>(ClientWidget())] {
            if (From && Child->parentWidget() == From)
              Child->setParent(nullptr);
          },
          Qt::QueuedConnection);
      } else {
        Child->setParent(nullptr);
      }
    }
  }
  // By address: from the base destructor a windowed control no longer casts
  // to one, and must still leave the tab order.
  FTabList.erase(std::remove_if(FTabList.begin(), FTabList.end(),
                                [AControl](TWinControl* W) { return static_cast<TControl*>(W) == AControl; }),
                 FTabList.end());
  FControls.erase(It);
  AControl->FParent = nullptr;
  // The child is already out of FControls here, so the alignment hands its space to the remaining
  // ones.
  if (AControl->FAlign != alNone && IsLiveControl(this))
    Realign();
  Invalidate();
}

// A control that is freed or hidden gives up the focus its form records.
void TWinControl::RemoveFocus(bool Removing)
{
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this)
    Form->DefocusControl(this, Removing);
}

bool TWinControl::ContainsControl(TControl* Control) const
{
  // The walk goes up from Control, so a control contains itself, and a null Control gives false.
  while (Control && Control != this)
    Control = Control->Parent();
  return Control == this;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const
{
  // The search runs from the back because PaintControls paints from the front: where children
  // overlap, the later one lies on top and is found first.
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TControl* C = *It;
    if (!AllowWinControls && dynamic_cast<TWinControl*>(C))
      continue;
    if (!C->Visible() || (!C->Enabled() && !AllowDisabled))
      continue;
    // Pos is in client coordinates, while CM_HITTEST gets them relative to the child: (30, 20)
    // over a child at (10, 5) is sent as (20, 15). A child that answers 0 is transparent at that
    // point, and the search goes on beneath it.
    if (C->BoundsRect().Contains(Pos) &&
        C->Perform(CM_HITTEST, 0, MakeLParam(Word(Pos.X - C->Left()), Word(Pos.Y - C->Top()))) != 0)
      return C;
  }
  return nullptr;
}

void TWinControl::Broadcast(TMessage& Message)
{
  // The size is read again on each pass, so a handler that changes FControls cannot leave an
  // invalid iterator behind. The first non-zero Result ends the round, so callers have to start
  // with Result at 0.
  for (std::size_t I = 0; I < FControls.size(); ++I) {
    FControls[I]->WndProc(Message);
    if (Message.Result != 0)
      return;
  }
}

void TWinControl::EnableAlign()
{
  // The level counts nested DisableAlign calls; only the outermost EnableAlign aligns.
  if (--FAlignLevel == 0)
    Realign();
}

void TWinControl::Realign()
{
  // csAligning stops a second pass when a child's Resize leads back here in the middle of
  // AlignControls.
  if (FAlignLevel > 0 || ComponentState().Contains(csLoading) || FControlState.Contains(csAligning))
    return;
  // The children's OnResize may free a child, this control or its form:
  // each goes once the alignment has ended.
  const THoldingCall Holding(this);
  TRect R = ClientRect();
  // AdjustClientRect may change the area before the children share it out.
  AdjustClientRect(R);
  FControlState << csAligning;
  try {
    AlignControls(nullptr, R);
  } catch (...) {
    // The flag has to go on this path too, or later calls would return at the check above and the
    // control would never align again.
    FControlState >> csAligning;
    throw;
  }
  FControlState >> csAligning;
}

// Aligned children take the edges in the original order (top, bottom, left,
// right, client), each kind in the order of its position; anchored children
// keep their distances to the right and bottom.
void TWinControl::AlignControls(TControl*, TRect& Rect)
{
  auto Place = [&](TAlign Kind) {
    std::vector<TControl*> List;
    // Hidden children take no room. Collecting into a list first also lets the sort leave
    // FControls alone, whose order decides painting and hit testing.
    for (TControl* C : FControls)
      if (C->Align() == Kind && C->Visible())
        List.push_back(C);
    // The sort is stable, so children at the same position keep their order in FControls.
    std::stable_sort(List.begin(), List.end(), [Kind](TControl* A, TControl* B) {
      switch (Kind) {
      case alTop: return A->Top() < B->Top();
      case alBottom: return A->Top() + A->Height() > B->Top() + B->Height();
      case alLeft: return A->Left() < B->Left();
      case alRight: return A->Left() + A->Width() > B->Left() + B->Width();
      default: return false;
      }
    });
    for (TControl* C : List) {
      // Each placed child cuts its strip off Rect. In a 200 by 100 area a top child of height 20
      // leaves (0, 20, 200, 100), a left child of width 50 then leaves (50, 20, 200, 100), and a
      // client child fills that. alClient cuts nothing off, so several client children lie on top
      // of each other.
      TRect B = C->BoundsRect();
      switch (Kind) {
      case alTop: B = Bounds(Rect.Left, Rect.Top, Rect.Width(), C->Height()); Rect.Top += C->Height(); break;
      case alBottom: B = Bounds(Rect.Left, Rect.Bottom - C->Height(), Rect.Width(), C->Height()); Rect.Bottom -= C->Height(); break;
      case alLeft: B = Bounds(Rect.Left, Rect.Top, C->Width(), Rect.Height()); Rect.Left += C->Width(); break;
      case alRight: B = Bounds(Rect.Right - C->Width(), Rect.Top, C->Width(), Rect.Height()); Rect.Right -= C->Width(); break;
      case alClient: B = Rect; break;
      default: break;
      }
      if (B != C->BoundsRect()) {
        // SetBounds would also measure the anchors again and request another alignment.
        // DoSetBounds is used instead, and the widget update, the child's own alignment and Resize
        // are done here by hand.
        C->DoSetBounds(B.Left, B.Top, B.Width(), B.Height());
        if (auto* W = dynamic_cast<TWinControl*>(C))
          W->UpdateWidgetBounds(), W->Realign();
        C->Resize();
      }
    }
  };
  for (TAlign K : {alTop, alBottom, alLeft, alRight, alClient})
    Place(K);
  // Anchors of unaligned children.
  const TRect PR = ClientRect();
  // Anchors are measured against the whole client area, not the Rect left over by the aligned
  // children.
  for (TControl* C : FControls) {
    if (C->Align() != alNone || !C->FAnchorsValid)
      continue;
    const TAnchors A = C->Anchors();
    Integer L = C->Left(), T = C->Top(), W = C->Width(), H = C->Height();
    // FAnchorRight is the distance from the child's right edge to the parent's. With a parent
    // width of 260, a distance of 10 and a child at 20, both anchors stretch the width to 260 - 10
    // - 20 = 230. With akRight alone a child 50 wide moves to 260 - 10 - 50 = 200.
    if (A.Contains(akRight)) {
      if (A.Contains(akLeft))
        W = PR.Width() - C->FAnchorRight - L;
      else
        L = PR.Width() - C->FAnchorRight - W;
    }
    if (A.Contains(akBottom)) {
      if (A.Contains(akTop))
        H = PR.Height() - C->FAnchorBottom - T;
      else
        T = PR.Height() - C->FAnchorBottom - H;
    }
    if (TRect(L, T, L + W, T + H) != C->BoundsRect()) {
      C->DoSetBounds(L, T, W, H);
      if (auto* WC = dynamic_cast<TWinControl*>(C))
        WC->UpdateWidgetBounds(), WC->Realign();
      C->Resize();
    }
  }
}

void TWinControl::ChangeScale(Integer M, Integer D)
{
  if (M == D)
    return;
  DisableAlign();
  // Alignment waits until the children and this control have been scaled, so it works with the
  // final sizes and runs once.
  ScopeExit Enable([this] { EnableAlign(); });
  // The loop goes over a copy of the list, so a change to FControls while a child is scaled does
  // not upset the iteration.
  for (TControl* C : std::vector<TControl*>(FControls))
    C->ChangeScale(M, D);
  inherited::ChangeScale(M, D);
}

void SetImeName(const TImeName& Name)
{
  (void)Name;
}

void SetImeMode(HWND Handle, TImeMode Mode)
{
  (void)Handle;
  (void)Mode;
}

bool SysLocaleFarEast()
{
  return false;
}

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
    return;
  const bool Sized = AWidth != FWidth || AHeight != FHeight;
  TControl::DoSetBounds(ALeft, ATop, AWidth, AHeight);
  // A position set from outside becomes the one the anchors keep from now on. AlignControls
  // bypasses this method so that its own moves do not count as such.
  if (!ComponentState().Contains(csLoading))
    UpdateAnchorRules();
  UpdateWidgetBounds();
  RequestAlign();
  if (Sized) {
    // RequestAlign above is for the surroundings of this control; a new size also means its own
    // children have to be laid out again.
    Realign();
    Resize();
  }
}

void TWinControl::Resize() { inherited::Resize(); }

void TWinControl::Loaded()
{
  inherited::Loaded();
  // Tab orders read before the siblings they count were there take effect
  // now that all are.
  if (std::any_of(FTabList.begin(), FTabList.end(), [](TWinControl* C) { return C->FLoadedTabOrder >= 0; })) {
    // A control without a loaded order takes its present index as key. A, B and C with loaded
    // orders 2, -1 and 0 get the keys 2, 1 and 0 and end up as C, B, A.
    std::vector<std::pair<Integer, TWinControl*>> Wanted;
    for (TWinControl* C : FTabList)
      Wanted.emplace_back(C->FLoadedTabOrder >= 0 ? C->FLoadedTabOrder : Integer(Wanted.size()), C);
    std::stable_sort(Wanted.begin(), Wanted.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (std::size_t I = 0; I < Wanted.size(); ++I) {
      FTabList[I] = Wanted[I].second;
      // Clearing the value keeps a later Loaded from undoing tab orders set in the meantime.
      FTabList[I]->FLoadedTabOrder = -1;
    }
  }
  // InsertControl skipped these rules during loading. They have to be there before Realign, which
  // moves anchored children by them.
  for (TControl* C : FControls)
    C->UpdateAnchorRules();
  Realign();
}

void TWinControl::ScrollBy(Integer DeltaX, Integer DeltaY)
{
  // The sizes stay the same, so SetBounds moves the children without aligning what is inside them.
  for (TControl* C : FControls)
    C->SetBounds(C->Left() + DeltaX, C->Top() + DeltaY, C->Width(), C->Height());
}

Integer TWinControl::TabOrder() const
{
  if (!FParent)
    return -1;
  const auto& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : Integer(It - L.begin());
}

void TWinControl::SetTabOrder(Integer Value)
{
  if (!FParent)
    return;
  // While loading, later siblings may still be missing and the clamp below would cut the value
  // short. The parent's Loaded applies the remembered one.
  if (ComponentState().Contains(csLoading))
    FLoadedTabOrder = Value;
  auto& L = FParent->FTabList;
  auto It = std::find(L.begin(), L.end(), this);
  if (It == L.end())
    return;
  L.erase(It);
  // The control is already out of the list, so the size itself is a valid position: among four
  // siblings a Value of 9 becomes 3, the end. Negative values become 0.
  Value = std::clamp(Value, 0, Integer(L.size()));
  L.insert(L.begin() + Value, this);
}

void TWinControl::SetTabStop(bool Value)
{
  if (Value == FTabStop)
    return;
  FTabStop = Value;
  UpdateWidgetFocusPolicy();
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List)
{
  // Each control is followed at once by its own descendants, so tabbing goes through a container
  // before it reaches the container's next sibling.
  for (TWinControl* C : FTabList) {
    List.push_back(C);
    C->GetTabOrderList(List);
  }
}

// A control with no area is passed over, as its window passes it over
// (UpdateWidgetFocusPolicy).
TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent)
{
  std::vector<TWinControl*> List;
  GetTabOrderList(List);
  if (List.empty())
    return nullptr;
  auto It = std::find(List.begin(), List.end(), CurControl);
  // If CurControl is not in the list, the search starts one step before the wanted end: forwards
  // from the last entry, so the first step wraps to 0, and backwards from 0, so it wraps to the
  // last.
  Integer Start = It == List.end() ? (GoForward ? Integer(List.size()) - 1 : 0) : Integer(It - List.begin());
  Integer I = Start;
  for (std::size_t Step = 0; Step < List.size(); ++Step) {
    // Adding the size keeps the remainder from going negative: backwards from 0 in a list of 3
    // gives (0 - 1 + 3) % 3 = 2.
    I = GoForward ? (I + 1) % Integer(List.size()) : (I - 1 + Integer(List.size())) % Integer(List.size());
    TWinControl* C = List[std::size_t(I)];
    if (C == CurControl)
      break;
    if ((!CheckTabStop || C->TabStop()) && (!CheckParent || C->Parent() == this) && C->CanFocus() &&
        C->Width() > 0 && C->Height() > 0)
      return C;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
  // Without the tab stop check the search is limited to direct children, so it does not land on a
  // control nested deeper.
  if (TWinControl* Next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
    Next->SetFocus();
}

bool TWinControl::CanFocus() const
{
  TCustomForm* Form = GetParentForm(const_cast<TWinControl*>(this));
  if (!Form)
    return false;
  // A single hidden or disabled parent below the form is enough to refuse the focus; the form
  // itself is checked after the loop.
  for (const TControl* C = this; C && C != Form; C = C->Parent())
    if (!C->Visible() || !C->Enabled())
      return false;
  return Form->Visible() && Form->Enabled();
}

bool TWinControl::Focused() const
{
  // The focus may sit on a widget inside this one, such as the inner client widget or a child
  // control, and that counts as well.
  return HandleAllocated() && (Widget()->hasFocus() || (QApplication::focusWidget() && Widget()->isAncestorOf(QApplication::focusWidget())));
}

void TWinControl::SetFocus()
{
  TCustomForm* Form = GetParentForm(this);
  // Inside a form the form moves the focus, so that its own record stays right. Only a form or a
  // control without one goes straight to the widget.
  if (Form && Form != this) {
    Form->FocusControl(this);
    return;
  }
  HandleNeeded();
  if (Widget()->isWindow())
    Widget()->activateWindow();
  Widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::Update()
{
  if (HandleAllocated())
    Widget()->repaint();
}

void TWinControl::Repaint()
{
  if (HandleAllocated())
    Widget()->repaint();
}

void TWinControl::PaintTo(HDC DC, Integer X, Integer Y)
{
  if (!HandleAllocated() || !DC || !DC->Painter)
    return;
  DC->Painter->save();
  DC->Painter->translate(X, Y);
  // DrawChildren alone leaves out the DrawWindowBackground flag, so Qt does not fill the widget's
  // background first.
  Widget()->render(DC->Painter, QPoint(), QRegion(), QWidget::DrawChildren);
  DC->Painter->restore();
}

void TWinControl::DoEnter()
{
  RaiseEvent(EventHoldsOf(this), OnEnter, this);
}

void TWinControl::DoExit()
{
  RaiseEvent(EventHoldsOf(this), OnExit, this);
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift)
{
  // A control its handler freed takes the key no further.
  if (!RaiseEvent(EventHoldsOf(this), OnKeyDown, this, Key, Shift))
    Key = 0;
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift)
{
  if (!RaiseEvent(EventHoldsOf(this), OnKeyUp, this, Key, Shift))
    Key = 0;
}

void TWinControl::KeyPress(QChar& Key)
{
  // A null character means the same as a Key of 0 in KeyDown: DoKeyPress reports it as used up.
  if (!RaiseEvent(EventHoldsOf(this), OnKeyPress, this, Key))
    Key = QChar();
}

// The form sees the key first when it previews keys.
bool TWinControl::DoKeyDown(TMessage& M)
{
  TCustomForm* Form = GetParentForm(this);
  // The form writes its key back into M.WParam, so if its handler swaps the key without using it
  // up, the control below sees the new one.
  if (Form && Form != this && Form->KeyPreview() && static_cast<TWinControl*>(Form)->DoKeyDown(M))
    return true;
  Word Key = Word(M.WParam);
  const TShiftState Shift = KeyDataToShiftState(LongInt(M.LParam));
  KeyDown(Key, Shift);
  // The handler may have changed the key, and DefaultHandler should see that. A key of 0 returns
  // true, and the WM_ handlers then skip DefaultHandler.
  M.WParam = Key;
  return Key == 0;
}

bool TWinControl::DoKeyUp(TMessage& M)
{
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->KeyPreview() && static_cast<TWinControl*>(Form)->DoKeyUp(M))
    return true;
  Word Key = Word(M.WParam);
  KeyUp(Key, KeyDataToShiftState(LongInt(M.LParam)));
  M.WParam = Key;
  return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage& M)
{
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->KeyPreview() && static_cast<TWinControl*>(Form)->DoKeyPress(M))
    return true;
  QChar Key(char16_t(M.WParam));
  KeyPress(Key);
  M.WParam = Key.unicode();
  return Key.isNull();
}

void TWinControl::Dispatch(TMessage& M)
{
  switch (M.Msg) {
  case WM_PAINT: WMPaint(M); break;
  case WM_ERASEBKGND: WMEraseBkgnd(M); break;
  case WM_SIZE: WMSize(M); break;
  case WM_SETFOCUS: WMSetFocus(M); break;
  case WM_KILLFOCUS: WMKillFocus(M); break;
  case WM_KEYDOWN: WMKeyDown(M); break;
  case WM_SYSKEYDOWN: WMSysKeyDown(M); break;
  case WM_KEYUP: case WM_SYSKEYUP: WMKeyUp(M); break;
  case WM_CHAR: WMChar(M); break;
  case WM_GETDLGCODE: WMGetDlgCode(M); break;
  case CN_KEYDOWN: CNKeyDown(M); break;
  case CN_CHAR: CNChar(M); break;
  case CM_DIALOGKEY: CMDialogKey(M); break;
  case CM_DIALOGCHAR: CMDialogChar(M); break;
  case CM_ENTER: CMEnter(M); break;
  case CM_EXIT: CMExit(M); break;
  case CM_CHILDKEY: CMChildKey(M); break;
  case CM_WANTSPECIALKEY: CMWantSpecialKey(M); break;
  case CM_FOCUSCHANGED: CMFocusChanged(M); break;
  case CM_SHOWINGCHANGED: CMShowingChanged(M); break;
  case CM_INVALIDATE: CMInvalidate(M); break;
  default: TControl::Dispatch(M); break;
  }
}

void TWinControl::DefaultHandler(TMessage& M)
{
  switch (M.Msg) {
  case WM_COMMAND:
    // A child's notice goes back to the child, which acts on its own notices.
    if (M.LParam != 0)
      if (TWinControl* Child = FindControl(reinterpret_cast<HWND>(M.LParam)); Child && Child->Parent() == this)
        M.Result = Child->Perform(CN_COMMAND, M.WParam, M.LParam);
    break;
  case WM_NCCALCSIZE:
    if (auto* P = reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)) {
      // This is where UpdateNonClientArea gets its frame by default. A control wanting a different
      // one answers the message itself.
      const Integer B = StyleFrameWidth();
      P->rgrc[0].Inflate(-B, -B);
    }
    M.Result = 0;
    break;
  case WM_NCPAINT:
    // The frame of the styles: a sunken edge, a single line, or both.
    if (HDC DC = GetWindowDC(this)) {
      TRect R(0, 0, FWidth, FHeight);
      // The line takes the outermost pixel and R shrinks by one, so that an edge drawn afterwards
      // lies inside it and not over it.
      if (FWidgetState->Style & WS_BORDER) {
        TExternalCanvas C(DC);
        C.Brush()->SetColor(ColorToRGB(clWindowFrame));
        C.FrameRect(R);
        R.Inflate(-1, -1);
      }
      if (FWidgetState->ExStyle & WS_EX_CLIENTEDGE)
        DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      else if (FWidgetState->ExStyle & WS_EX_STATICEDGE)
        DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    M.Result = 0;
    break;
  case WM_NCHITTEST: {
    // LParam packs screen coordinates into two 16-bit halves. SmallInt keeps their sign, which
    // matters on a screen left of or above the primary one, where 0xFFF6 means -10.
    const TPoint P = ScreenToClient(TPoint(SmallInt(LoWord(NativeUInt(M.LParam))), SmallInt(HiWord(NativeUInt(M.LParam)))));
    const TRect Client = ClientRect();
    // P counts from the client area, so adding the frame gives the window position. With a frame
    // of 2, P = (-1, 5) becomes (1, 7): outside the client area but inside the window, hence
    // HTBORDER.
    const TPoint Window = P + TPoint(FWidgetState->Client ? FWidgetState->Frame.Left : 0,
                                     FWidgetState->Client ? FWidgetState->Frame.Top : 0);
    if (Client.Contains(P))
      M.Result = HTCLIENT;
    else if (TRect(0, 0, FWidth, FHeight).Contains(Window))
      M.Result = HTBORDER;
    else
      M.Result = HTNOWHERE;
    break;
  }
  default:
    break;
  }
  // The cases break rather than return, so the base class sees these messages too, with Result
  // already set.
  TControl::DefaultHandler(M);
}

void TWinControl::WMPaint(TMessage& M) { PaintHandler(M); }

void TWinControl::PaintHandler(TMessage& M)
{
  HDC DC = reinterpret_cast<HDC>(M.WParam);
  if (!DC)
    return;
  // The background comes first and the graphic children go over it. Windowed children are not
  // painted here, as they have widgets of their own.
  PaintWindow(DC);
  PaintControls(DC, nullptr);
}

void TWinControl::PaintWindow(HDC DC)
{
  // The message goes through WndProc, so a control that handles WM_ERASEBKGND itself also takes
  // part when painted this way.
  TMessage Erase{WM_ERASEBKGND, WPARAM(DC), 0, 0};
  WndProc(Erase);
}

// Graphic children paint on this control's surface, each clipped to itself.
void TWinControl::PaintControls(HDC DC, TControl* First)
{
  // A null First paints from the beginning; otherwise painting starts with First itself, and the
  // children before it are skipped.
  bool Started = First == nullptr;
  for (TControl* C : FControls) {
    if (!Started) {
      Started = C == First;
      if (!Started)
        continue;
    }
    auto* G = dynamic_cast<TGraphicControl*>(C);
    if (!G || !G->Visible() || G->Width() <= 0 || G->Height() <= 0)
      continue;
    if (!RectVisible(DC, G->BoundsRect()))
      continue;
    const Integer Saved = SaveDC(DC);
    TPoint Org;
    GetViewportOrgEx(DC, Org);
    // The clip is set before the origin moves, because the child's bounds are in this control's
    // coordinates. With an origin of (2, 2) a child at (30, 10) then paints from (32, 12) as its
    // own (0, 0). RestoreDC takes both back before the next child.
    IntersectClipRect(DC, G->Left(), G->Top(), G->Left() + G->Width(), G->Top() + G->Height());
    SetViewportOrgEx(DC, Org.X + G->Left(), Org.Y + G->Top());
    G->Perform(WM_PAINT, WPARAM(DC));
    RestoreDC(DC, Saved);
  }
}

void TWinControl::WMEraseBkgnd(TMessage& M)
{
  HDC DC = reinterpret_cast<HDC>(M.WParam);
  // An opaque control covers its surface itself, so it reports the background as erased without
  // filling it.
  if (!DC || !DC->Painter || FControlStyle.Contains(csOpaque)) {
    M.Result = 1;
    return;
  }
  DC->Painter->fillRect(ToQRect(ClientRect()), ToQColor(COLORREF(ColorToRGB(FColor))));
  M.Result = 1;
}

void TWinControl::WMSize(TMessage& M)
{
  TWMSize S(M);
  // The message carries the client size, while the bounds include the frame, so only the
  // difference is added. With FWidth 100 and a client width of 96, a message with 116 gives 120.
  if (S.Width() != ClientWidth() || S.Height() != ClientHeight())
    DoSetBounds(FLeft, FTop, FWidth + (S.Width() - ClientWidth()), FHeight + (S.Height() - ClientHeight()));
  Realign();
  Resize();
  DefaultHandler(M);
}

void TWinControl::WMSetFocus(TMessage& M)
{
  if (TCustomForm* Form = GetParentForm(this); Form && Form != this)
    Form->SetFocusedControl(this);
  DefaultHandler(M);
}

void TWinControl::WMKillFocus(TMessage& M) { DefaultHandler(M); }

void TWinControl::WMKeyDown(TMessage& M)
{
  if (!DoKeyDown(M))
    DefaultHandler(M);
}

void TWinControl::WMSysKeyDown(TMessage& M)
{
  if (!DoKeyDown(M))
    DefaultHandler(M);
}

void TWinControl::WMKeyUp(TMessage& M)
{
  if (!DoKeyUp(M))
    DefaultHandler(M);
}

void TWinControl::WMChar(TMessage& M)
{
  if (!DoKeyPress(M))
    DefaultHandler(M);
}

void TWinControl::WMGetDlgCode(TMessage& M) { M.Result = 0; }

// Tab, arrows, Enter and Escape that the control does not want go to its
// form as dialog keys (focus moves, default and cancel buttons).
void TWinControl::CNKeyDown(TMessage& M)
{
  // Result 1 means the key is used up. It is set first so that the early returns report it; a key
  // that nobody takes reaches the last line and gets 0.
  M.Result = 1;
  // CMChildKey hands this message from parent to parent, so a container can take a key before its
  // child does.
  if (Perform(CM_CHILDKEY, M.WParam, LPARAM(this)) != 0)
    return;
  Integer Mask = 0;
  switch (M.WParam) {
  case VK_TAB: Mask = DLGC_WANTTAB; break;
  case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: Mask = DLGC_WANTARROWS; break;
  case VK_RETURN: case VK_ESCAPE: case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
  default: break;
  }
  // The control can keep the key in two ways: by answering CM_WANTSPECIALKEY, or by a matching bit
  // in WM_GETDLGCODE. A control returning DLGC_WANTTAB keeps Tab, but its arrows still go to the
  // form. For other keys Mask is 0 and the form is not asked.
  if (Mask != 0 && Perform(CM_WANTSPECIALKEY, M.WParam, M.LParam) == 0 &&
      (Perform(WM_GETDLGCODE) & Mask) == 0) {
    if (TCustomForm* Form = GetParentForm(this))
      if (Form->Perform(CM_DIALOGKEY, M.WParam, M.LParam) != 0)
        return;
  }
  M.Result = 0;
}

void TWinControl::CNChar(TMessage& M) { M.Result = 0; }

// Windowed children broadcast in their turn, so the key travels down the tree until a control sets
// a Result.
void TWinControl::CMDialogKey(TMessage& M) { Broadcast(M); }
void TWinControl::CMDialogChar(TMessage& M) { Broadcast(M); }

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::CMChildKey(TMessage& M)
{
  if (FParent)
    FParent->WndProc(M);
}

void TWinControl::CMWantSpecialKey(TMessage& M) { M.Result = 0; }

void TWinControl::CMFocusChanged(TMessage& M)
{
  // Unlike Broadcast this does not stop at a Result, since the news of a focus change is for each
  // child.
  for (TControl* C : FControls)
    C->WndProc(M);
}

void TWinControl::CMEnabledChanged(TMessage& M)
{
  if (!FEnabled && FParent)
    RemoveFocus(false);
  if (HandleAllocated())
    Widget()->setEnabled(FEnabled);
  TControl::CMEnabledChanged(M);
}

void TWinControl::CMVisibleChanged(TMessage& M)
{
  // A change of Visible overrides an earlier ShowWindow. If the flag stayed set, UpdateShowing
  // would keep a control up that has just been made invisible.
  FWidgetState->WindowShown = false;
  if (!FVisible && FParent)
    RemoveFocus(false);
  // A control first shown after its parent got a handle may have none yet; it needs one before
  // UpdateShowing can do anything.
  if (FVisible && FParent && FParent->HandleAllocated())
    HandleNeeded();
  UpdateShowing();
  TControl::CMVisibleChanged(M);
}

void TWinControl::CMFontChanged(TMessage& M)
{
  UpdateWidgetFont();
  TControl::CMFontChanged(M);
  // The control updates its own font first, so children that take the parent's font find the new
  // one.
  for (TControl* C : FControls)
    C->Perform(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& M)
{
  UpdateWidgetColor();
  TControl::CMColorChanged(M);
  for (TControl* C : FControls)
    C->Perform(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMTextChanged(TMessage& M) { TControl::CMTextChanged(M); }

void TWinControl::CMCursorChanged(TMessage& M)
{
  // The shapes of the cursor numbers, custom ones included, live with the
  // screen (QtCursor, Forms.cpp).
  if (HandleAllocated()) {
    // After unsetCursor Qt shows the parent widget's cursor, so crDefault inherits rather than
    // forcing an arrow.
    if (FCursor == crDefault)
      Widget()->unsetCursor();
    else
      Widget()->setCursor(QtCursor(FCursor));
  }
  TControl::CMCursorChanged(M);
}

void TWinControl::CMShowingChanged(TMessage& M)
{
  UpdateShowing();
  DefaultHandler(M);
}

void TWinControl::CMInvalidate(TMessage&) { Invalidate(); }

// A new style: the widget takes the style's colours, and so do the children.
void TWinControl::CMStyleChanged(TMessage& M)
{
  // UpdateWidgetFont also rebuilds the palette from the application's, which is how the new
  // style's colours reach the widget.
  UpdateWidgetFont();
  UpdateWidgetColor();
  for (TControl* C : FControls)
    C->Perform(CM_STYLECHANGED);
  TControl::CMStyleChanged(M);
}
