// DBCtrlsEhBox.cpp: the box that lays out an editor's edit buttons, and the
// caption label with the fourteen places it can take around its control.
#include "gridlib/editors/DBCtrlsEh.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/Math.h"

namespace {

// The width a button control takes before it is placed.
Integer ButtonControlWidth(const TEditButtonEh* Button, bool Flat)
{
  // A hidden button counts as 0 wide. A width of its own wins from 1 up, and 0 or less falls back
  // to the flat default or to the width of the system's vertical scroll bar.
  if (!Button->Visible())
    return 0;
  if (Button->Width() >= 1)
    return Button->Width();
  return Flat ? FlatButtonWidthEh() : GetSystemMetrics(SM_CXVSCROLL);
}

// A flat box of a plain look separates its buttons by lines.
bool DrawsButtonLines(bool Flat) { return Flat && !StyleThemesEnabledEh(); }

} // namespace

Integer FlatButtonWidthEh()
{
  // Measured on the first call and kept for the life of the program, so a later change in the
  // default is not picked up.
  static const Integer Width = DefaultEditButtonWidthEh();
  return Width;
}

// ---------------------------------------------------------------------------
// TEditButtonsBoxEh.

TEditButtonsBoxEh::TEditButtonsBoxEh(TComponent* AOwner) : TWinControl(AOwner)
{
  // Style is a local copy of the set, so the two flags count only once SetControlStyle writes it
  // back.
  TControlStyle Style = ControlStyle();
  Style.Include(csReplicatable);
  Style.Include(csParentBackground);
  SetControlStyle(Style);
  SetCursor(crArrow);
}

void TEditButtonsBoxEh::WndProc(TMessage& Message)
{
  // A click on a button gives the box the window system's focus; the focus
  // belongs to the control that owns the buttons.
  if (Message.Msg == WM_SETFOCUS && Parent() && Parent()->CanFocus()) {
    Parent()->SetFocus();
    // The message must not reach the inherited handler here, or the box would go on to treat
    // itself as the focused control. It gets there only when the parent is missing or cannot take
    // the focus.
    return;
  }
  inherited::WndProc(Message);
}

// The handler in CreateEditButtonsBoxEh makes controls whose owner is the editor, not the box, so
// the box has to delete them itself or they would live on until the editor goes.
TEditButtonsBoxEh::~TEditButtonsBoxEh()
{
  for (TEditButtonControlLineRec& Entry : FBtnCtlList)
    FreeEntry(Entry);
}

// Deletes the control and its line and clears the whole entry, so that no pointer to a deleted
// object stays behind. The entry's EditButton is only forgotten, since the editor owns it. An
// entry that was never filled is fine, as deleting null does nothing.
void TEditButtonsBoxEh::FreeEntry(TEditButtonControlLineRec& Entry)
{
  delete Entry.EditButtonControl;
  delete Entry.ButtonLine;
  Entry = {};
}

// Lays out only when the count falls from 1 to 0, so nested pairs cause one layout at the
// outermost end. A call with the count already at 0 does nothing.
void TEditButtonsBoxEh::EndLayout()
{
  if (FLayoutCount > 0 && --FLayoutCount == 0)
    LayoutChanged();
}

void TEditButtonsBoxEh::LayoutChanged() { UpdateEditButtonControlList(); }

// Frees entries from the tail or adds new ones there, so the entries that remain keep their index
// and their control. It does not place anything: the caller has to bring about a layout
// afterwards, as UpdateEditButtons does with EndLayout.
void TEditButtonsBoxEh::SetButtonsCount(Integer Value)
{
  Value = std::max(Value, 0);
  const Integer Old = ButtonsCount();
  if (Value == Old)
    return;
  if (Value < Old) {
    for (Integer I = Value; I < Old; ++I)
      FreeEntry(FBtnCtlList[std::size_t(I)]);
    FBtnCtlList.resize(std::size_t(Value));
    return;
  }
  // Tested before the list grows, so the exception leaves the box with its old count and no
  // half-made entries.
  if (!OnCreateEditButtonControl)
    throw Exception(QStringLiteral("The buttons box has no handler that creates its button controls"));
  // The list gets its full size before the loop, because growing it inside would invalidate the
  // Entry reference.
  FBtnCtlList.resize(std::size_t(Value));
  for (Integer I = Old; I < Value; ++I) {
    TEditButtonControlLineRec& Entry = FBtnCtlList[std::size_t(I)];
    if (!RaiseEvent(this, OnCreateEditButtonControl, Entry.EditButtonControl))
      return;
    if (Entry.EditButtonControl)
      Entry.EditButtonControl->SetParent(this);
    Entry.ButtonLine = new TShape(this);
    Entry.ButtonLine->SetParent(this);
  }
}

// Only records the state and repaints the box. The buttons and lines take it over in
// UpdateEditButtonControlsState, which has to be called after this.
void TEditButtonsBoxEh::SetBorderActive(bool Value)
{
  if (Value == FBorderActive)
    return;
  FBorderActive = Value;
  Invalidate();
}

// Copies the button's settings to its control and returns the height the control would like. With
// a width of 16 the limit is 24: a MaxHeight of 20 is returned as it is, while 30 gives the height
// that belongs to width 16. A hidden button has width 0, and the layout ignores its height.
Integer ShowEditButtonInControlEh(TEditButtonControlEh* C, TEditButtonEh* B, bool Flat, Integer MaxHeight)
{
  C->SetVisible(B->Visible());
  C->SetEnabled(B->Enabled());
  C->SetStyle(B->Style());
  C->SetGlyph(B->Glyph());
  C->SetNumGlyphs(B->NumGlyphs());
  C->SetHint(B->Hint());
  C->SetDrawBackTime(B->DrawBackTime());
  C->SetExternalEditButtonImages(B->Images());
  C->SetFlat(Flat);
  const Integer W = ButtonControlWidth(B, Flat);
  C->SetWidthNoNotify(W);
  // A tall strip gets buttons of their own proportion.
  return MaxHeight > Integer(Round(W * 3.0 / 2)) ? EditButtonHeightForWidthEh(W, Flat) : MaxHeight;
}

// Works in two passes. The first loads every bound control, sums the widths and finds the smallest
// height among the visible buttons; the second places controls and lines from left to right at
// that common height, which is known only after the first pass.
void TEditButtonsBoxEh::UpdateEditButtonControlList()
{
  // Stands for "no visible button yet". If it survives the first pass, the placing pass is
  // skipped.
  constexpr Integer NoHeight = std::numeric_limits<Integer>::max();
  Integer MinHeight = NoHeight;
  const bool Lines = DrawsButtonLines(FFlat);
  Integer Total = 0;
  for (std::size_t I = 0; I < FBtnCtlList.size(); ++I) {
    TEditButtonControlLineRec& Entry = FBtnCtlList[I];
    TEditButtonControlEh* C = Entry.EditButtonControl;
    TEditButtonEh* B = Entry.EditButton;
    if (!C || !B)
      continue;
    const Integer H = ShowEditButtonInControlEh(C, B, FFlat, FMaxButtonHeight);
    if (B->Visible())
      MinHeight = std::min(MinHeight, H);
    // The line follows its button, so a hidden button leaves neither a gap nor a line.
    const bool LineShown = Lines && B->Visible();
    Entry.ButtonLine->SetVisible(LineShown);
    Entry.ButtonLine->SetWidth(LineShown ? 1 : 0);
    // The handlers are passed on again at each layout, so one assigned to the box later reaches
    // the controls with the next layout.
    C->OnDown = OnDown;
    C->OnClick = OnClick;
    C->OnMouseMove = OnMouseMove;
    C->OnMouseUp = OnMouseUp;
    // The index in the Tag is how the editor's press and click handlers find the button again, so
    // it must match the order of the list.
    C->SetTag(NativeInt(I));
    Total += C->Width() + Entry.ButtonLine->Width();
  }
  // Each visible button brings its own line: two flat buttons of 16 give 16 + 1 + 16 + 1 = 34, and
  // the correction for the last line below makes that 33.
  FButtonsWidth = Total;
  if (MinHeight != NoHeight) {
    Integer X = 0;
    for (TEditButtonControlLineRec& Entry : FBtnCtlList) {
      if (!Entry.EditButtonControl || !Entry.EditButton)
        continue;
      TEditButtonControlEh* C = Entry.EditButtonControl;
      // With two buttons of 16 and lines, the controls start at 0 and 17 and the lines stand at 16
      // and 33. Hidden controls are 0 wide and do not move X.
      C->SetBounds(X, 0, C->Width(), MinHeight);
      X += C->Width();
      Entry.ButtonLine->SetBounds(X, 0, Entry.ButtonLine->Width(), MinHeight);
      X += Entry.ButtonLine->Width();
    }
  }
  // The last line would stand on the editor's border.
  if (Lines && FButtonsWidth > 0)
    --FButtonsWidth;
  FButtonHeight = MinHeight;
  UpdateEditButtonControlsState();
}

void TEditButtonsBoxEh::UpdateEditButtonControlsState()
{
  for (TEditButtonControlLineRec& Entry : FBtnCtlList) {
    if (!Entry.EditButtonControl)
      continue;
    // Goes further than the layout, which looks at the button alone: a disabled box or an entry
    // without a button disables the control too. This is why the layout ends with a call of this
    // method.
    Entry.EditButtonControl->SetEnabled(Enabled() && Entry.EditButton && Entry.EditButton->Enabled());
    Entry.EditButtonControl->SetActive(FBorderActive);
    // With an inactive border the line takes the box's own colour and so melts into the
    // background.
    const TColor LineColor = FBorderActive ? clBtnFace : Color();
    Entry.ButtonLine->Pen()->SetColor(LineColor);
    Entry.ButtonLine->Brush()->SetColor(LineColor);
  }
}

// ---------------------------------------------------------------------------
// TControlLabelLocationEh.

void TControlLabelLocationEh::Assign(TPersistent* Source)
{
  // The fields are set directly instead of through the setters, so the owner places its label once
  // and never with half of the new values. FEditControl is left alone, as each location stays with
  // its own control.
  if (auto* S = dynamic_cast<TControlLabelLocationEh*>(Source)) {
    FSpacing = S->FSpacing;
    FOffset = S->FOffset;
    FPosition = S->FPosition;
    FLabelSpacingBound = S->FLabelSpacingBound;
    Changed();
    return;
  }
  inherited::Assign(Source);
}

void TControlLabelLocationEh::Changed()
{
  // A control that does not implement the interface, or none at all, gives null here and nobody is
  // told.
  if (auto* Owner = dynamic_cast<IControlLabelOwnerEh*>(FEditControl))
    Owner->ControlLabelLocationChanged();
}

void TControlLabelLocationEh::SetSpacing(Integer Value)
{
  if (Value == FSpacing)
    return;
  FSpacing = Value;
  Changed();
}

void TControlLabelLocationEh::SetOffset(Integer Value)
{
  if (Value == FOffset)
    return;
  FOffset = Value;
  Changed();
}

void TControlLabelLocationEh::SetPosition(TLabelPositionEh Value)
{
  if (Value == FPosition)
    return;
  FPosition = Value;
  Changed();
}

void TControlLabelLocationEh::SetLabelSpacingBound(TSpacingBoundEh Value)
{
  if (Value == FLabelSpacingBound)
    return;
  FLabelSpacingBound = Value;
  Changed();
}

// Works in the coordinates of the control's parent, which is also the label's parent after
// UpdateParent. Spacing moves the label away from the control, while the offset shifts it along
// the control's edge. FEditControl must be set, as it is read without a test.
void TControlLabelLocationEh::CalcLabelPosForControl(Integer LabelWidth, Integer LabelHeight, TPoint& LabelPos) const
{
  const TControl* C = FEditControl;
  const Integer L = C->Left(), T = C->Top(), W = C->Width(), H = C->Height();
  const Integer S = FSpacing, O = FOffset;
  // Relies on the six above and below positions coming before the left and right ones in the enum.
  const bool AboveOrBelow = FPosition <= lpBelowRightEh;
  const Integer A = FLabelSpacingBound == sbNearBoundEh ? 0 : AboveOrBelow ? LabelHeight : LabelWidth;
  Integer Baseline = 0;
  // The owner is asked only for the two positions that use the answer. Without an owner the
  // baseline stays 0, the control's top.
  if (FPosition == lpLeftTextBaselineEh || FPosition == lpRightTextBaselineEh)
    if (auto* Owner = dynamic_cast<IControlLabelOwnerEh*>(FEditControl))
      Baseline = Owner->GetControlTextBaseLine();

  // With the near bound, a control top of 100, a label height of 13 and a spacing of 3 give 84, so
  // the label ends at 97, 3 above the control.
  const Integer Above = T - LabelHeight - S + A;
  const Integer Below = T + H + S + A;
  const Integer LeftOf = L - LabelWidth - S + A;
  const Integer RightOf = L + W + S + A;
  // For a control at 10 with width 100, a label of 40 and no offset, this gives 10 + 30 = 40. A
  // label wider than the control sticks out on both sides.
  const Integer Centre = L + (W - LabelWidth) / 2 + O;
  const Integer RightEdge = L + W - LabelWidth + O;
  const Integer TopEdge = T + O;
  const Integer BaselineY = T + Baseline - LabelHeight + O;
  const Integer Middle = T + (H - LabelHeight) / 2 + O;
  const Integer BottomEdge = T + H - LabelHeight + O;
  // There is no default branch, so a value outside the fourteen leaves LabelPos as the caller
  // passed it.
  switch (FPosition) {
  case lpAboveLeftEh: LabelPos = TPoint(L + O, Above); break;
  case lpAboveCenterEh: LabelPos = TPoint(Centre, Above); break;
  case lpAboveRightEh: LabelPos = TPoint(RightEdge, Above); break;
  case lpBelowLeftEh: LabelPos = TPoint(L + O, Below); break;
  case lpBelowCenterEh: LabelPos = TPoint(Centre, Below); break;
  case lpBelowRightEh: LabelPos = TPoint(RightEdge, Below); break;
  case lpLeftTopEh: LabelPos = TPoint(LeftOf, TopEdge); break;
  case lpLeftTextBaselineEh: LabelPos = TPoint(LeftOf, BaselineY); break;
  case lpLeftCenterEh: LabelPos = TPoint(LeftOf, Middle); break;
  case lpLeftBottomEh: LabelPos = TPoint(LeftOf, BottomEdge); break;
  case lpRightTopEh: LabelPos = TPoint(RightOf, TopEdge); break;
  case lpRightTextBaselineEh: LabelPos = TPoint(RightOf, BaselineY); break;
  case lpRightCenterEh: LabelPos = TPoint(RightOf, Middle); break;
  case lpRightBottomEh: LabelPos = TPoint(RightOf, BottomEdge); break;
  }
}

// ---------------------------------------------------------------------------
// TControlLabelEh.

TControlLabelEh::TControlLabelEh(TComponent* AOwner) : TLabel(AOwner)
{
  SetName(QStringLiteral("SubLabel"));
  SetSubComponent(true);
  // Must come before UpdateCaption, which finds the label's owner through the focus control. An
  // owner that is not a windowed control gives null, and then there is no caption to fetch.
  SetFocusControl(dynamic_cast<TWinControl*>(AOwner));
  // Calls the base setter, because the label's own SetVisible would change the wish in FVisible
  // and the parent as well.
  TControl::SetVisible(false);
  AdjustBounds();
  UpdateCaption();
}

IControlLabelOwnerEh* TControlLabelEh::LabelOwner() const
{
  return dynamic_cast<IControlLabelOwnerEh*>(FocusControl());
}

void TControlLabelEh::AdjustLabelBounds()
{
  if (IControlLabelOwnerEh* Owner = LabelOwner())
    Owner->AdjustLabelBounds();
}

void TControlLabelEh::CMTextChanged(TMessage& Message)
{
  // The inherited handler goes first, so that the label has its new size before the owner places
  // it by that size.
  inherited::CMTextChanged(Message);
  AdjustLabelBounds();
}

void TControlLabelEh::CMFontChanged(TMessage& Message)
{
  inherited::CMFontChanged(Message);
  AdjustLabelBounds();
}

void TControlLabelEh::Loaded()
{
  // The inherited call ends the loading state. Before it, UpdateParent would still see csLoading
  // and leave the label without a parent.
  inherited::Loaded();
  UpdateParent();
  AdjustLabelBounds();
}

// A text that is not empty becomes the label's own and is stored. An empty one gives up the own
// caption and brings back the one the owner supplies.
void TControlLabelEh::SetCaption(const String& Value)
{
  if (!Value.isEmpty()) {
    FCaptionStored = true;
    inherited::SetCaption(Value);
    Invalidate();
    return;
  }
  // Must be cleared first, as UpdateCaption returns at once while it is set.
  FCaptionStored = false;
  UpdateCaption();
}

void TControlLabelEh::UpdateCaption()
{
  if (FCaptionStored)
    return;
  // Goes to the inherited setter, since the label's own would mark the owner's text as stored.
  if (IControlLabelOwnerEh* Owner = LabelOwner())
    inherited::SetCaption(Owner->GetControlLabelCaption());
}

// FVisible is what was asked for; whether the label really shows is worked out in
// UpdateVisibility. The parent is set before that, so the label has a place to appear in.
void TControlLabelEh::SetVisible(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  UpdateParent();
  UpdateVisibility();
  Invalidate();
}

void TControlLabelEh::UpdateVisibility()
{
  TControlStyle Style = ControlStyle();
  // Without this flag a label that is switched off would still be drawn in the form designer.
  if (FVisible)
    Style.Exclude(csNoDesignVisible);
  else
    Style.Include(csNoDesignVisible);
  SetControlStyle(Style);
  const TWinControl* Control = FocusControl();
  // The label shows only together with its control, so hiding the control hides the label while
  // FVisible keeps the wish.
  const bool Show = FVisible && Control && Control->Visible();
  // The base setter does nothing for an unchanged value, so the message is sent by hand to make
  // the changed style take effect.
  if (Show == TControl::Visible())
    Perform(CM_VISIBLECHANGED, WPARAM(Show));
  else
    TControl::SetVisible(Show);
}

// Puts the label beside its control, in the same parent, or takes it out when it is off. While
// either of the two is loading it stays out, and Loaded calls this again.
void TControlLabelEh::UpdateParent()
{
  TWinControl* Control = FocusControl();
  const bool Loading = ComponentState().Contains(csLoading) ||
                       (Control && Control->ComponentState().Contains(csLoading));
  if (FVisible && Control && !Loading)
    SetParent(Control->Parent());
  else
    SetParent(nullptr);
}

// ---------------------------------------------------------------------------
// Registration.

TEditButtonsBoxEh* CreateEditButtonsBoxEh(TWinControl* Editor, IEditButtonsBoxOwnerEh* Owner)
{
  auto* Box = new TEditButtonsBoxEh(Editor);
  // The box starts empty and hidden; UpdateEditButtons gives it bounds and shows it once some
  // button has a width.
  Box->SetBounds(0, 0, 0, 0);
  Box->SetVisible(false);
  RouteEditButtonEventsEh(Box, Owner);
  // The handler keeps the bare Owner pointer, so the owner has to live as long as the box.
  Box->OnCreateEditButtonControl = [Owner](TEditButtonControlEh*& Control) { Owner->CreateEditButtonControl(Control); };
  Box->SetParent(Editor);
  return Box;
}

void PopupEditButtonMenuEh(TPopupMenu* Menu, TEditButtonControlEh* Control)
{
  TPoint P = Control->ClientToScreen(TPoint(0, Control->Height()));
  // A right-aligned menu hangs from its right edge, so the point moves to the control's right
  // side: a control at 200 with width 16 gives 216.
  if (Menu->Alignment() == paRight)
    P.X += Control->Width();
  SkipPendingMouseDownEh(Control);
  // Popup returns only after the menu has closed, so the release is sent first; otherwise the
  // button would stay pressed all that time.
  Control->Perform(WM_LBUTTONUP, 0, 0);
  Menu->Popup(P.X, P.Y);
}

TEditButtonControlEh* NewEditButtonControlEh(TComponent* Owner)
{
  auto* Control = new TEditButtonControlEh(Owner);
  TControlStyle Style = Control->ControlStyle();
  Style.Include(csReplicatable);
  Control->SetControlStyle(Style);
  // Only a starting size, which the box's layout replaces.
  Control->SetBounds(0, 0, 10, 17);
  Control->SetVisible(true);
  Control->SetTransparent(false);
  return Control;
}

void TControlLabelEh::ControlParentChanged()
{
  // The same order as in SetVisible: first the parent, then the visibility that needs it.
  UpdateParent();
  UpdateVisibility();
  UpdateCaption();
}

void TControlLabelEh::PlaceBy(const TControlLabelLocationEh* Location)
{
  TPoint P;
  // Uses the label's present size, so the label must already be sized to its caption and font.
  Location->CalcLabelPosForControl(Width(), Height(), P);
  SetBounds(P.X, P.Y, Width(), Height());
}

void RegisterDBCtrlsEhBoxClasses()
{
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  // The names keep the order in which CalcLabelPosForControl tells the above and below positions
  // from the others.
  RegisterEnum<TLabelPositionEh>(
    "TLabelPositionEh",
    {"lpAboveLeftEh", "lpAboveCenterEh", "lpAboveRightEh", "lpBelowLeftEh", "lpBelowCenterEh", "lpBelowRightEh",
     "lpLeftTopEh", "lpLeftTextBaselineEh", "lpLeftCenterEh", "lpLeftBottomEh", "lpRightTopEh",
     "lpRightTextBaselineEh", "lpRightCenterEh", "lpRightBottomEh"});
  RegisterEnum<TSpacingBoundEh>("TSpacingBoundEh", {"sbNearBoundEh", "sbFarBoundEh"});
  RegisterClassInfo<TEditButtonsBoxEh, TWinControl>("TEditButtonsBoxEh");
  RegisterClassInfo<TControlLabelLocationEh, TPersistent>("TControlLabelLocationEh")
    .Property("Spacing", &TControlLabelLocationEh::Spacing, &TControlLabelLocationEh::SetSpacing, 3)
    .Property("Offset", &TControlLabelLocationEh::Offset, &TControlLabelLocationEh::SetOffset, 0)
    .Property("Position", &TControlLabelLocationEh::Position, &TControlLabelLocationEh::SetPosition, lpAboveLeftEh)
    .Property("LabelSpacingBound", &TControlLabelLocationEh::LabelSpacingBound,
              &TControlLabelLocationEh::SetLabelSpacingBound, sbNearBoundEh);
  // Left and Top are never stored, because the place is computed from the control. The caption is
  // stored only while it is the label's own.
  RegisterClassInfo<TControlLabelEh, TLabel>("TControlLabelEh")
    .Property("Caption", &TControlLabelEh::Caption, &TControlLabelEh::SetCaption)
    .Stored(&TControlLabelEh::CaptionStored)
    .Property("Height", &TControlLabelEh::Height, &TControlLabelEh::SetHeight)
    .Stored(&TControlLabelEh::SizeStored)
    .Property("Width", &TControlLabelEh::Width, &TControlLabelEh::SetWidth)
    .Stored(&TControlLabelEh::SizeStored)
    .Property("Left", &TControlLabelEh::Left)
    .Stored(false)
    .Property("Top", &TControlLabelEh::Top)
    .Stored(false)
    .Property("Visible", &TControlLabelEh::Visible, &TControlLabelEh::SetVisible, false)
    .Property("StyleElements", &TControlLabelEh::StyleElements, &TControlLabelEh::SetStyleElements, AllStyleElements)
    .Event("OnMouseActivate", &TControlLabelEh::OnMouseActivate)
    .Event("OnContextPopup", &TControlLabelEh::OnContextPopup);
}
