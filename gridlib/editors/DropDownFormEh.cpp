// DropDownFormEh.cpp: drop-down forms.
#include "gridlib/editors/DropDownFormEh.h"

#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/TypInfo.h"

// ---------------------------------------------------------------------------
// Placement

TDropLayoutEh PlaceDropDownEh(const TRect& R, const TRect& W, TAlignment Align, TRect& Bounds)
{
  // Sideways the steps are align, cut the width, then clamp; vertically the side is chosen before
  // the height is cut. For R (100,700)-(300,720), W (0,0)-(1000,760), a size of 250 x 200 and
  // taRightJustify, Left is 100 - 50 = 50. Top starts at 721, but only 40 rows are free below
  // against 700 above, so the form goes above with Top 500.
  Integer Width = Bounds.Width();
  Integer Height = Bounds.Height();
  TDropLayoutEh Layout = dlUnderControlEh;
  Integer Left = R.Left;
  Integer Top = R.Bottom + 1;
  if (Align == taRightJustify)
    Left -= Width - (R.Right - R.Left);
  else if (Align == taCenter)
    Left -= (Width - (R.Right - R.Left)) / 2;
  // Left still comes from the uncut width here. Once Width equals the whole work area, the two
  // clamps below bring Left to W.Left from either side.
  if (W.Right - W.Left < Width)
    Width = W.Right - W.Left;
  if (Left + Width > W.Right)
    Left = W.Right - Width;
  if (Left < W.Left)
    Left = W.Left;
  // Both tests must hold. A form that fits nowhere stays below when the room is equal or larger
  // there, and loses height instead of changing side.
  if (Top + Height > W.Bottom && W.Bottom - R.Bottom < R.Top - W.Top) {
    Layout = dlAboveControlEh;
    Top = R.Top - Height;
  }
  // Cutting Height by the part that sticks out keeps the bottom edge where it was. With R.Top 150,
  // Height 200 and W.Top 0, Top is -50, so the height becomes 150 and the form still ends at the
  // anchor.
  if (Top < W.Top) {
    Height -= W.Top - Top;
    Top = W.Top;
  }
  if (Top + Height > W.Bottom)
    Height = W.Bottom - Top;
  Bounds = Rect(Left, Top, Left + Width, Top + Height);
  return Layout;
}

// ---------------------------------------------------------------------------
// TDDFCloseButtonEh

TDDFCloseButtonEh::TDDFCloseButtonEh(TComponent* AOwner) : TWinControl(AOwner)
{
  if (StyleThemesEnabledEh())
    SetBounds(0, 0, 17, 16);
  else
    SetBounds(0, 0, GetSystemMetrics(SM_CYSMICON), GetSystemMetrics(SM_CYSMICON));
  FButtonControl = new TSpeedButtonEh(this);
  FButtonControl->SetParent(this);
  FButtonControl->SetAlign(alClient);
  FButtonControl->OnPaint = [this](TObject* Sender) { ButtonPaint(Sender); };
  FButtonControl->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
}

void TDDFCloseButtonEh::ButtonPaint(TObject*)
{
  TCanvas* C = FButtonControl->Canvas();
  const TRect R = FButtonControl->ClientRect();
  // The smallest of the three sides keeps the glyph square and inside the button; the division
  // below centres it.
  const Integer Side = std::min({GetSystemMetrics(SM_CYSMICON), R.Width(), R.Height()});
  TRect Box = Bounds(R.Left + (R.Width() - Side) / 2, R.Top + (R.Height() - Side) / 2, Side, Side);
  UINT State = DFCS_CAPTIONCLOSE | DFCS_FLAT;
  // A pressed button is tested first, so the hover look applies only while it is not held down.
  if (FButtonControl->State() == bsDown)
    State |= DFCS_CHECKED;
  else if (FButtonControl->MouseInControl())
    State |= DFCS_HOT;
  DrawFrameControl(C->Handle(), Box, DFC_CAPTION, State);
}

void TDDFCloseButtonEh::ButtonClick(TObject*)
{
  // A drop-down form is closed through its interface; a parent form of another kind gets its
  // ordinary Close.
  if (auto* Form = dynamic_cast<IDropDownFormEh*>(GetParentForm(this)))
    Form->Close();
  else if (TCustomForm* F = GetParentForm(this))
    F->Close();
}

// ---------------------------------------------------------------------------
// TDDFSizingBarEh

TDDFSizingBarEh::TDDFSizingBarEh(TComponent* AOwner) : TCustomPanel(AOwner)
{
  TControlStyle Style = ControlStyle();
  // With the mouse captured, a drag goes on after the pointer leaves the narrow bar. MouseMove
  // resizes only while the capture holds.
  Style << csCaptureMouse;
  SetControlStyle(Style);
  SetBevelOuter(bvNone);
  SetShowCaption(false);
}

void TDDFSizingBarEh::Resize()
{
  inherited::Resize();
  // The sensitive zone is 10 pixels deep but never more than half the bar: a height of 12 gives
  // 10, a height of 8 gives 4.
  FSizingArea = 2 * Height() >= 20 ? 10 : Height() / 2;
}

// The bevel line along the edge that faces the form's content.
void TDDFSizingBarEh::Paint()
{
  inherited::Paint();
  TCanvas* C = Canvas();
  // The two lines take the last two rows of a top bar and the first two of a bottom bar. At height
  // 20 a top bar has them at 18 and 19.
  const Integer Y = AtTop() ? Height() - 2 : 0;
  C->Pen()->SetColor(clBtnShadow);
  C->MoveTo(0, Y);
  C->LineTo(Width(), Y);
  C->Pen()->SetColor(clBtnHighlight);
  C->MoveTo(0, Y + 1);
  C->LineTo(Width(), Y + 1);
}

bool TDDFSizingBarEh::InSizingArea(Integer Y) const
{
  // The zone lies on the outer side of the bar, away from the content. With height 20 and a zone
  // of 10, that is rows 0 to 9 at the top and 11 to 19 at the bottom.
  return AtTop() ? Y < FSizingArea : Y > Height() - FSizingArea;
}

void TDDFSizingBarEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  // A point of (-1, -1) means that no drag is under way; a press outside the zone stores it too,
  // so MouseMove then leaves the host alone.
  FMouseDownPos = InSizingArea(Y) ? TPoint(X, Y) : TPoint(-1, -1);
}

void TDDFSizingBarEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  // The sizing cursor stays for the whole drag, even when the pointer has left the zone.
  SetCursor(InSizingArea(Y) || FMouseDownPos.Y >= 0 ? crSizeNS : crDefault);
  if (!Shift.Contains(ssLeft) || !MouseCapture() || FMouseDownPos.Y < 0 || !FHostControl)
    return;
  if (!AtTop()) {
    // Y is relative to the bar, which moves with the host's bottom edge, so the press position
    // stays the reference throughout the drag. Pressed at 12 and moved to 17, the host grows by 5
    // and the pointer is over row 12 of the bar again.
    FHostControl->SetHeight(FHostControl->Height() + (Y - FMouseDownPos.Y));
  } else {
    // D is the way upwards. Top goes up by as much as the height grows, so the bottom edge stays
    // put: pressed at 5 and moved to 2, the top rises by 3 and the height gains 3.
    const Integer D = FMouseDownPos.Y - Y;
    FHostControl->SetBounds(FHostControl->Left(), FHostControl->Top() - D, FHostControl->Width(),
                            FHostControl->Height() + D);
  }
}

void TDDFSizingBarEh::WndProc(TMessage& Message)
{
  // The drag ends before the inherited handling, so code that runs on the button's release already
  // sees no drag.
  if (Message.Msg == WM_LBUTTONUP)
    FMouseDownPos = TPoint(-1, -1);
  inherited::WndProc(Message);
}

// ---------------------------------------------------------------------------
// TCustomDropDownFormEh

TCustomDropDownFormEh::TCustomDropDownFormEh(TComponent* AOwner) : TForm(AOwner) { InitializeNewForm(); }

TCustomDropDownFormEh::TCustomDropDownFormEh(TComponent* AOwner, Integer Dummy) : TForm(AOwner, Dummy)
{
  InitializeNewForm();
}

void TCustomDropDownFormEh::InitializeNewForm()
{
  // Both constructors come through here. The parts start hidden; InitElements and UpdateGrips show
  // those that FFormElements names.
  FCloseButton = new TDDFCloseButtonEh(this);
  FCloseButton->SetVisible(false);
  FCloseButton->SetParent(this);
  FCloseButton->SetAnchors(TAnchors{akTop, akRight});
  FSizingBar = new TDDFSizingBarEh(this);
  FSizingBar->SetVisible(false);
  FSizingBar->SetParent(this);
  FSizingBar->SetHostControl(this);
  for (TSizeGripEh** Grip : {&FSizeGrip, &FSizeGrip2}) {
    *Grip = new TSizeGripEh(this);
    (*Grip)->SetHostControl(this);
    (*Grip)->SetTriangleWindow(true);
    (*Grip)->SetVisible(false);
  }
  // These are the corners for a form below its anchor; SetGripPositions moves both grips to the
  // top when the form lies above.
  FSizeGrip2->SetPosition(sgpBottomLeft);
  SetBorderIcons(TBorderIcons{});
  SetBorderStyle(bsNone);
  SetPosition(poDesigned);
  SetFormStyle(fsStayOnTop);
}

TCustomDropDownFormEh::~TCustomDropDownFormEh()
{
  // Ends what CMVisibleChanged began, in case the form is destroyed while it is still showing.
  EndPopupActivation(this);
  // The grips live in the form's window without being its controls.
  delete FSizeGrip;
  delete FSizeGrip2;
  FSizeGrip = FSizeGrip2 = nullptr;
}

void TCustomDropDownFormEh::AfterConstruction()
{
  inherited::AfterConstruction();
  // The field is set directly, so the setter's window recreation is not triggered.
  FDropDownMode = true;
  SetBorderStyle(bsNone);
  SetPosition(poDesigned);
}

void TCustomDropDownFormEh::SetBorderWidth(Integer Value)
{
  if (Value == FBorderWidth)
    return;
  FBorderWidth = Value;
  // AdjustClientRect takes the border off the area for aligned controls, so a new width means
  // aligning them again as well as repainting.
  Realign();
  Invalidate();
}

void TCustomDropDownFormEh::SetDropDownMode(bool Value)
{
  if (Value == FDropDownMode)
    return;
  FDropDownMode = Value;
  // The window of a drop-down differs from a normal one (it never takes the
  // activation).
  if (HandleAllocated())
    RecreateWnd();
}

void TCustomDropDownFormEh::SetFormElements(TDropDownFormElementsEh Value)
{
  if (Value == FFormElements)
    return;
  FFormElements = Value;
  // Only the grips follow at once. The sizing bar and the close button take up the new set when
  // InitElements next runs, which ExecuteNomodal does before showing.
  UpdateGrips();
}

TRect TCustomDropDownFormEh::ControlClientRect() const
{
  TRect R = ClientRect();
  // AdjustClientRect is not const, hence the cast; it is handed the local copy of the rectangle.
  const_cast<TCustomDropDownFormEh*>(this)->AdjustClientRect(R);
  return R;
}

void TCustomDropDownFormEh::CreateParams(TCreateParams& Params)
{
  inherited::CreateParams(Params);
  // These styles are read when the window is made, which is why SetDropDownMode recreates an
  // existing window.
  if (FDropDownMode) {
    Params.WindowClass.style |= CS_DROPSHADOW;
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOPMOST;
  }
}

void TCustomDropDownFormEh::CreateHandle()
{
  inherited::CreateHandle();
  // This also runs when the window is recreated, so the grips are set up again for the new handle.
  if (!ComponentState().Contains(csDesigning))
    UpdateGrips();
}

void TCustomDropDownFormEh::Loaded()
{
  inherited::Loaded();
  if (!ComponentState().Contains(csDesigning) && HandleAllocated())
    UpdateGrips();
}

void TCustomDropDownFormEh::UpdateGrips()
{
  // Without a window there is nothing to place the grips in; CreateHandle calls here again once it
  // exists.
  if (!FSizeGrip || !HandleAllocated())
    return;
  const std::pair<TSizeGripEh*, TDropDownFormElementEh> Grips[] = {{FSizeGrip, ddfeRightGripEh},
                                                                   {FSizeGrip2, ddfeLeftGripEh}};
  for (const auto& [Grip, Element] : Grips) {
    // The grip gets its window and its place before it can become visible, and goes to the front
    // last so that other controls do not cover it.
    Grip->HandleNeeded();
    Grip->UpdatePosition();
    Grip->SetVisible(FFormElements.Contains(Element));
    if (Grip->Visible())
      Grip->BringToFront();
  }
}

void TCustomDropDownFormEh::SetGripPositions(bool Above)
{
  // The grips belong on the side away from the anchor, the one that is free to move when the form
  // is resized.
  FSizeGrip->SetPosition(Above ? sgpTopRight : sgpBottomRight);
  FSizeGrip2->SetPosition(Above ? sgpTopLeft : sgpBottomLeft);
}

void TCustomDropDownFormEh::AdjustClientRect(TRect& Rect)
{
  inherited::AdjustClientRect(Rect);
  // The top loses the border width twice. With a width of 3, an area of 200 x 100 shrinks to
  // (3,3)-(197,97), and then its top moves on to 6.
  Rect.Inflate(-FBorderWidth, -FBorderWidth);
  Rect.Top += FBorderWidth;
}

void TCustomDropDownFormEh::PaintWindow(HDC DC)
{
  // The border comes after the inherited painting so that it lies on top of it.
  inherited::PaintWindow(DC);
  TExternalCanvas C(DC);
  DrawBorder(&C);
}

void TCustomDropDownFormEh::DrawBorder(TCanvas* Canvas)
{
  // Three frames from the outer edge inwards, as many as the border holds;
  // no themed frame is drawn.
  TRect R = ClientRect();
  // Ordered from the outside in. A border width of 1 draws only the dark frame, and a width of 5
  // still draws just these three.
  const TColor Colors[] = {cl3DDkShadow, cl3DLight, cl3DLight};
  for (Integer I = 0; I < 3 && I < FBorderWidth; ++I) {
    Canvas->Brush()->SetColor(Colors[I]);
    Canvas->FrameRect(R);
    R.Inflate(-1, -1);
  }
}

void TCustomDropDownFormEh::Resize()
{
  inherited::Resize();
  // The frame follows the window's edges, so a resize would otherwise leave parts of the old frame
  // inside the form.
  if (FDropDownMode)
    Invalidate();
  for (TSizeGripEh* Grip : {FSizeGrip, FSizeGrip2})
    if (Grip && Grip->Visible()) {
      // Aligning the form's controls does not move the grips, which are not among them, so they
      // are put back in their corners here.
      Grip->UpdatePosition();
      Grip->BringToFront();
    }
}

TDropLayoutEh TCustomDropDownFormEh::PlaceAt(const TRect& R, TAlignment Align)
{
  // The work area comes from the monitor nearest the anchor, so the form opens on the same screen
  // as the control it belongs to.
  const TMonitor* M = Screen->MonitorFromRect(R, mdNearest);
  // Only the size matters here; PlaceDropDownEh replaces the zero position and may cut the size.
  TRect B = Bounds(0, 0, Width(), Height());
  const TDropLayoutEh Layout = PlaceDropDownEh(R, M->WorkareaRect(), Align, B);
  SetBounds(B.Left, B.Top, B.Width(), B.Height());
  return Layout;
}

bool TCustomDropDownFormEh::Execute(TControl* RelativePosControl, TControl*, TDynVarsEh* DynParams,
                                    TAlignment Align)
{
  // In this mode DoClose leaves the callback alone and WMActivate does not close the form; the
  // loop below decides when it ends.
  FModalMode = true;
  FDynParams = DynParams;
  if (Visible())
    Hide();
  TRect R;
  GetControlScreenRectEh(RelativePosControl, R);
  FDropLayout = PlaceAt(R, Align);
  SetGripPositions(ClientOrigin().Y < RelativePosControl->ClientOrigin().Y);
  InitForm(nullptr, DynParams);
  // Any result left from an earlier run would end the loop at once. Since this follows InitForm, a
  // result set there is dropped too.
  SetModalResult(mrNone);
  SetVisible(true);
  {
    // Hides the form even when a message handler throws. The liveness test is there because a
    // handled message may have freed the form.
    ScopeExit Done([this] {
      if (IsLiveControl(this))
        Hide();
    });
    // Ends when the popup activation is lost, when a button sets a result or when the application
    // terminates.
    while (PopupActivated(this) && ModalResult() == mrNone && !Application->Terminated())
      Application->HandleMessage();
  }
  // Without mrOk the parameters are left as they are, since ReturnParams is not called.
  if (ModalResult() != mrOk)
    return false;
  ReturnParams(nullptr, DynParams);
  return true;
}

void TCustomDropDownFormEh::ExecuteNomodal(TRect RelativePosRect, TControl*, TDropDownFormCallbackProcEh CallbackProc,
                                           TDropDownFormSysParams* SysParams, TDynVarsEh* DynParams,
                                           TAlignment Align)
{
  // Still open for an earlier call: that caller hears its end first.
  if (Visible() && FCallbackProc)
    Close();
  // ShowModal leaves the dialog border and the normal mode behind, so both are set back before the
  // form drops down again.
  SetBorderStyle(bsNone);
  SetDropDownMode(true);
  FModalMode = false;
  FDynParams = DynParams;
  FSysParams = SysParams;
  // Noted before the form shows; Close gives the focus back to this control.
  FMasterForm = Screen->ActiveForm();
  FMasterFocusControl = Screen->ActiveControl();
  if (Visible())
    Hide();
  // Runs before PlaceAt, which works with the current size, so a derived class can set the size it
  // wants here.
  UpdateSize();
  FDropLayout = PlaceAt(RelativePosRect, Align);
  SetGripPositions(FDropLayout == dlAboveControlEh);
  // Needs the side chosen by PlaceAt and the final client size, because it places the parts by
  // both.
  InitElements();
  InitForm(nullptr, DynParams);
  SetModalResult(mrNone);
  // Kept before the form shows, so that a close while showing still
  // reaches the caller.
  FCallbackProc = std::move(CallbackProc);
  // While this is set, WMActivate ignores a loss of activation, so that showing the form does not
  // close it straight away.
  FActivateShowing = true;
  try {
    SetVisible(true);
  } catch (...) {
    FActivateShowing = false;
    // The caller keeps its parameters: the form never opened for it.
    FCallbackProc = nullptr;
    FSysParams = nullptr;
    FDynParams = nullptr;
    throw;
  }
  FActivateShowing = false;
}

void TCustomDropDownFormEh::InitElements()
{
  const bool Above = FDropLayout == dlAboveControlEh;
  const bool Bar = FFormElements.Contains(ddfeSizingBarEh);
  FSizingBar->SetVisible(false);
  if (Bar) {
    FSizingBar->BringToFront();
    if (Above) {
      // A position beyond the form's edge before aligning makes the bar the outermost of the
      // controls aligned to that side; the bottom case does the same with Height() + 1.
      FSizingBar->SetTop(-1);
      FSizingBar->SetAlign(alTop);
    } else {
      FSizingBar->SetTop(Height() + 1);
      FSizingBar->SetAlign(alBottom);
    }
    FSizingBar->SetHeight(GetSystemMetrics(SM_CYVTHUMB) + 3);
    FSizingBar->SetVisible(true);
  }
  if (FFormElements.Contains(ddfeCloseButtonEh)) {
    const Integer W = FCloseButton->Width();
    FCloseButton->BringToFront();
    // Default place in the top right corner: with a client width of 200 and a button 17 wide, Left
    // is 180, which leaves 3 pixels at the right.
    FCloseButton->SetBounds(ClientWidth() - W - 3, 2, W, FCloseButton->Height());
    FCloseButton->SetVisible(true);
    // Below the anchor the bar lies at the bottom, and the button moves into its left end, further
    // in when the left grip takes that corner. The bottom anchor makes it follow the bar as the
    // height changes.
    if (!Above && Bar) {
      FCloseButton->SetLeft(FFormElements.Contains(ddfeLeftGripEh) ? 17 : 2);
      FCloseButton->SetTop(ClientHeight() - FCloseButton->Height() - 1);
      FCloseButton->SetAnchors(TAnchors{akLeft, akBottom});
    } else if (!Above) {
      FCloseButton->SetLeft(ClientWidth() - W - 3);
      FCloseButton->SetAnchors(TAnchors{akTop, akRight});
    } else {
      // Above the anchor the right grip sits in the top right corner, so the button keeps 17
      // pixels away from the edge instead of 3.
      FCloseButton->SetLeft(ClientWidth() - W - 17);
      FCloseButton->SetTop(1);
      FCloseButton->SetAnchors(TAnchors{akTop, akRight});
    }
  } else {
    FCloseButton->SetVisible(false);
  }
  FSizeGrip->SetVisible(FFormElements.Contains(ddfeRightGripEh));
  FSizeGrip2->SetVisible(FFormElements.Contains(ddfeLeftGripEh));
}

void TCustomDropDownFormEh::InitForm(TComponent*, TDynVarsEh* DynParams)
{
  if (OnInitForm)
    RaiseEvent(this, OnInitForm, this, DynParams);
}

void TCustomDropDownFormEh::ReturnParams(TComponent*, TDynVarsEh* DynParams)
{
  if (OnReturnParams)
    RaiseEvent(this, OnReturnParams, this, DynParams);
}

TCustomDropDownFormEh* TCustomDropDownFormEh::GetGlobalRef()
{
  // The cast yields nullptr both when nothing is registered for the class and when the instance is
  // of another kind.
  return dynamic_cast<TCustomDropDownFormEh*>(DropDownFormGlobalRefEh(ClassType()));
}

void TCustomDropDownFormEh::Show()
{
  // The mode goes off before the window shows, so that it is made without the no-activate style
  // and can take the focus.
  SetDropDownMode(false);
  inherited::Show();
}

TModalResult TCustomDropDownFormEh::ShowModal()
{
  SetDropDownMode(false);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  // The parameters are those given earlier through SetDynParams, so a caller must set them before
  // ShowModal. They are written back only after mrOk.
  InitForm(nullptr, FDynParams);
  const TModalResult Result = inherited::ShowModal();
  if (Result == mrOk)
    ReturnParams(nullptr, FDynParams);
  return Result;
}

void TCustomDropDownFormEh::Close()
{
  // Closing can move the activation or run a callback that closes the form again; such a nested
  // call ends here.
  if (FClosing)
    return;
  FClosing = true;
  // Runs after the inherited close. The focus returns to the opening control unless the form
  // closed because the user went elsewhere, where taking it back would undo that move. FClosing is
  // cleared last, so a close caused by the focus change is ignored too.
  ScopeExit Done([this] {
    if (FMasterFocusControl && !FActivateClosing && IsLiveControl(FMasterFocusControl) &&
        FMasterFocusControl->CanFocus())
      FMasterFocusControl->SetFocus();
    FClosing = false;
  });
  inherited::Close();
}

void TCustomDropDownFormEh::DoClose(TCloseAction& Action)
{
  if (!ComponentState().Contains(csDesigning)) {
    // Read before the callback, because FSysParams is cleared below and belongs to the caller.
    if (FSysParams && FSysParams->FreeFormOnClose)
      Action = caFree;
    if (!FModalMode && FCallbackProc) {
      const bool Accept = ModalResult() == mrOk;
      // The values go back into the parameters first, so that the callback finds them there.
      if (Accept)
        ReturnParams(nullptr, FDynParams);
      // Callback and parameters are taken out of the fields before the call. The caller hears the
      // end once, and a callback that opens the form again can store new ones without their being
      // cleared afterwards. A moved-from std::function has no certain state, hence the explicit
      // nullptr.
      const TDropDownFormCallbackProcEh Proc = std::move(FCallbackProc);
      FCallbackProc = nullptr;
      TDynVarsEh* DynParams = FDynParams;
      TDropDownFormSysParams* SysParams = FSysParams;
      FSysParams = nullptr;
      FDynParams = nullptr;
      Proc(this, Accept, DynParams, SysParams);
    }
  }
  inherited::DoClose(Action);
}

// Goes through Close so that the nesting guard and the return of the focus apply here as well.
void TCustomDropDownFormEh::WMClose(TMessage&) { Close(); }

void TCustomDropDownFormEh::WMActivate(TMessage& Message)
{
  inherited::WMActivate(Message);
  // Only a drop-down opened by ExecuteNomodal closes by losing the activation, and not while it is
  // being shown or is already closing for that reason.
  if (Message.WParam != WA_INACTIVE || !FDropDownMode || ComponentState().Contains(csDesigning) || FModalMode ||
      FActivateClosing || FActivateShowing)
    return;
  if (FKeepFormVisible) {
    // Held open while an error box had the activation: the form counts as
    // active again, so that the user's next click elsewhere ends it.
    if (Visible())
      BeginPopupActivation(this);
    return;
  }
  // Tells Close to leave the focus where the user has put it.
  FActivateClosing = true;
  ScopeExit Done([this] { FActivateClosing = false; });
  Close();
}

// A drop-down counts as active without taking the activation: a click in it
// leaves the window that opened it active.
void TCustomDropDownFormEh::WndProc(TMessage& Message)
{
  if (Message.Msg == WM_MOUSEACTIVATE && FDropDownMode) {
    // Returning without the inherited handling keeps this answer from being replaced.
    Message.Result = MA_NOACTIVATE;
    return;
  }
  inherited::WndProc(Message);
}

void TCustomDropDownFormEh::CMVisibleChanged(TMessage& Message)
{
  inherited::CMVisibleChanged(Message);
  // Popup activation lasts as long as the form is visible as a drop-down; the loop in Execute
  // relies on it.
  if (Visible() && FDropDownMode)
    BeginPopupActivation(this);
  else
    EndPopupActivation(this);
  // The grips' windows show with the form's.
  if (Visible() && FDropDownMode)
    UpdateGrips();
}

// ---------------------------------------------------------------------------

void RegisterDropDownFormEhClasses()
{
  RegisterClassInfo<TDDFCloseButtonEh, TWinControl>("TDDFCloseButtonEh");
  RegisterClassInfo<TDDFSizingBarEh, TCustomPanel>("TDDFSizingBarEh");
  // The names stand in the order of the enum's members and have to change along with them.
  RegisterEnum<TDropDownFormElementEh>("TDropDownFormElementEh",
                                       {"ddfeLeftGripEh", "ddfeRightGripEh", "ddfeCloseButtonEh", "ddfeSizingBarEh"});
  using F = TCustomDropDownFormEh;
  // The form's own frame, place and style, set in its constructor, are the
  // defaults a description leaves out.
  RegisterClassInfo<F, TForm>("TCustomDropDownFormEh")
    .Property("BorderIcons", &F::BorderIcons, &F::SetBorderIcons, TBorderIcons{})
    .Property("BorderStyle", &F::BorderStyle, &F::SetBorderStyle, bsNone)
    .Property("FormStyle", &F::FormStyle, &F::SetFormStyle, fsStayOnTop)
    .Property("Position", &F::Position, &F::SetPosition, poDesigned)
    .Property("DropDownMode", &F::DropDownMode, &F::SetDropDownMode, true)
    .Property("FormElements", &F::FormElements, &F::SetFormElements,
              TDropDownFormElementsEh{ddfeLeftGripEh, ddfeRightGripEh, ddfeCloseButtonEh, ddfeSizingBarEh})
    .Event("OnInitForm", &F::OnInitForm)
    .Event("OnReturnParams", &F::OnReturnParams);
  RegisterClass(TCustomDropDownFormEh::StaticClass());
}
