// ToolCtrlsEhButtons.cpp: the edit-button controls (spin halves, auto-repeat,
// painting by style), the image speed button, and the edit buttons' persistent
// description, collection and action link.
#include "gridlib/foundation/ToolCtrlsEh.h"

#include "platform/gui/ImgList.h"
#include "platform/gui/Themes.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// The auto-repeat: the first repeat after 400 ms, then every 100 ms.
constexpr Cardinal FirstRepeatPause = 400;
constexpr Cardinal RepeatPause = 100;

// The timer is created on the first press and then reused, so OnTimer takes effect only on the
// call that creates it. The caller must keep the returned pointer and pass it back next time, or
// each press would add another timer. Owner frees it.
TTimer* StartRepeatTimer(TComponent* Owner, TTimer* Timer, const TNotifyEvent& OnTimer)
{
  if (!Timer) {
    Timer = new TTimer(Owner);
    // A new timer is enabled by default, so it is switched off until the pause has been set.
    Timer->SetEnabled(false);
    Timer->OnTimer = OnTimer;
  }
  // Switching off and on again restarts the countdown, and the interval goes back to the long
  // pause because an earlier repeat may have left it at 100.
  Timer->SetEnabled(false);
  Timer->SetInterval(FirstRepeatPause);
  Timer->SetEnabled(true);
  return Timer;
}

void StopRepeatTimer(TTimer* Timer)
{
  // Null is accepted because a button that has never repeated has no timer. The timer object
  // itself stays for the next press.
  if (Timer)
    Timer->SetEnabled(false);
}

// After the first tick the pause shortens; answers whether it was the first.
void ShortenRepeatPause(TTimer* Timer)
{
  // The interval itself records whether the first tick has passed, so no separate flag is needed.
  // Held down, a button ticks at about 400, 500 and 600 ms, and StartRepeatTimer puts the 400 back
  // for the next press.
  if (Timer->Interval() == FirstRepeatPause)
    Timer->SetInterval(RepeatPause);
}

// The order of the tests is the priority: disabled beats pressed, and pressed beats hot. A
// disabled button that is also down therefore gives ebstDisabledEh, and a pressed one under the
// mouse gives ebstPressedEh.
TEditButtonStateEh ButtonStateOf(const TSpeedButton* B, TButtonState State)
{
  if (!B->Enabled())
    return ebstDisabledEh;
  if (State == bsDown || State == bsExclusive || B->Down())
    return ebstPressedEh;
  if (B->MouseInControl())
    return ebstHotEh;
  return ebstNormalEh;
}

// The image of a state, centred in Rect and moved by Offset; nothing
// without a list or with a negative index.
void DrawStateImage(TCanvas* Canvas, TButtonImagesEh* Images, TEditButtonStateEh State, const TRect& Rect,
                    TPoint Offset, bool Enabled)
{
  TCustomImageList* List = Images->GetStateImages(State);
  const TImageIndex Index = Images->GetStateIndex(State);
  if (!List || Index < 0)
    return;
  // With a Rect from 0 to 20 and images 16 wide, X is (20 - 16) / 2 = 2, or 3 with a press offset
  // of 1. An image wider than Rect gives a negative margin and overhangs on both sides: width 10
  // gives -3. Nothing is clipped here.
  const Integer X = Rect.Left + (Rect.Width() - List->Width()) / 2 + Offset.X;
  const Integer Y = Rect.Top + (Rect.Height() - List->Height()) / 2 + Offset.Y;
  List->Draw(Canvas, X, Y, Index, Enabled);
}

} // namespace

// The drop-down and glyph styles both end at bcsDropDownEh. For glyphs that is only a fallback,
// since TEditButtonControlEh::Paint handles ebsGlyphEh on other paths and does not ask for its
// draw style.
TDrawButtonControlStyleEh EditButtonStyleToDrawStyleEh(TEditButtonStyleEh Style)
{
  switch (Style) {
  case ebsEllipsisEh: return bcsEllipsisEh;
  case ebsUpDownEh: return bcsUpDownEh;
  case ebsPlusEh: return bcsPlusEh;
  case ebsMinusEh: return bcsMinusEh;
  case ebsAltDropDownEh: return bcsAltDropDownEh;
  case ebsAltUpDownEh: return bcsAltUpDownEh;
  case ebsDropDownEh:
  case ebsGlyphEh: break;
  }
  return bcsDropDownEh;
}

// ---------------------------------------------------------------------------
// TEditButtonControlEh

TEditButtonControlEh::TEditButtonControlEh(TComponent* AOwner)
    : TSpeedButton(AOwner), FInternalEditButtonImages(std::make_unique<TButtonImagesEh>())
{
  // Paint fills the background with Color(), so following the parent's colour lets the button
  // blend in where no face is drawn.
  SetParentColor(true);
}

TEditButtonControlEh::~TEditButtonControlEh() = default;

void TEditButtonControlEh::SetActive(bool Value)
{
  if (Value == FActive)
    return;
  FActive = Value;
  Invalidate();
}

void TEditButtonControlEh::SetStyle(TEditButtonStyleEh Value)
{
  if (Value == FStyle)
    return;
  FStyle = Value;
  Invalidate();
}

void TEditButtonControlEh::SetDrawBackTime(TEditButtonDrawBackTimeEh Value)
{
  if (Value == FDrawBackTime)
    return;
  FDrawBackTime = Value;
  Invalidate();
}

void TEditButtonControlEh::SetExternalEditButtonImages(TEditButtonImagesEh* Value)
{
  // Null makes GetButtonImages fall back to the internal images. There is no test for an equal
  // value, so setting the same object again still repaints.
  FExternalEditButtonImages = Value;
  Invalidate();
}

void TEditButtonControlEh::SetAlwaysDown(bool Value)
{
  if (Value == FAlwaysDown)
    return;
  FAlwaysDown = Value;
  if (Value) {
    // The group index has to come first: a speed button with group index 0 refuses to go down, so
    // SetDown(true) would have no effect.
    SetGroupIndex(1);
    SetDown(true);
    SetAllowAllUp(false);
    // Part 1 makes the painting code show the button as pressed. UpdatePressedPart keeps it at 1
    // for as long as FAlwaysDown is set.
    FButtonNum = 1;
  } else {
    // The reverse order matters too: a grouped button that is down ignores SetDown(false) until
    // all buttons of the group may be up.
    SetAllowAllUp(true);
    SetDown(false);
    SetGroupIndex(0);
    FButtonNum = 0;
  }
  Invalidate();
}

// Sets the three values that painting reads in one step, with a single repaint, or none if all of
// them are unchanged. FState is written directly, so Down() stays as it was and no OnDown event is
// raised.
void TEditButtonControlEh::SetState(TButtonState NewState, bool IsActive, Integer ButtonNum)
{
  if (NewState == FState && IsActive == FActive && ButtonNum == FButtonNum)
    return;
  FState = NewState;
  FActive = IsActive;
  FButtonNum = ButtonNum;
  Invalidate();
}

TButtonImagesEh* TEditButtonControlEh::GetButtonImages() const
{
  // External images win over internal ones. The result can be used without a null check because
  // the constructor creates the internal object. Ownership stays with the button or with whoever
  // supplied the external images.
  return FExternalEditButtonImages ? static_cast<TButtonImagesEh*>(FExternalEditButtonImages)
                                   : FInternalEditButtonImages.get();
}

bool TEditButtonControlEh::GetActualActive() const
{
  // With themes on, only the mouse position counts and FActive does not affect the look. In the
  // classic look FActive decides.
  return ButtonThemesEnabledEh() ? FMouseInControl : FActive;
}

TEditButtonStateEh TEditButtonControlEh::GetState() const { return ButtonStateOf(this, FState); }

void TEditButtonControlEh::DrawImages(const TRect& Rect)
{
  // Any pressed part, upper or lower, shifts the image one pixel right and down.
  const TPoint Offset = FButtonNum > 0 ? TPoint(1, 1) : TPoint(0, 0);
  DrawStateImage(Canvas(), GetButtonImages(), GetState(), Rect, Offset, Enabled());
}

// The handler is told true for part 1, which is the upper half or a whole ordinary button, and
// false for parts 2 and 0. AutoRepeat comes in holding the caller's default and the caller reads
// it again afterwards, so without a handler spin buttons repeat and other styles do not.
void TEditButtonControlEh::EditButtonDown(Integer ButtonNum, bool& AutoRepeat)
{
  bool Handled = false;
  if (OnDown)
    RaiseEvent(this, OnDown, this, ButtonNum == 1, AutoRepeat, Handled);
}

// Spin halves: the upper rows are part 1, the lower rows part 2 (as painted),
// the middle row of an odd height part 0.
Integer TEditButtonControlEh::PartAt(Integer Y) const
{
  if (!IsDown())
    return 0;
  if (!IsSpin())
    return 1;
  // A height of 17 gives Half = 8: rows 0 to 7 are part 1, row 8 is part 0 and rows 9 to 16 are
  // part 2. An even height has no middle row. A Y above the button counts as part 1 and one below
  // it as part 2.
  const Integer Half = Height() / 2;
  if (Y < Half)
    return 1;
  if (Y >= Height() - Half)
    return 2;
  return 0;
}

void TEditButtonControlEh::UpdatePressedPart(Integer Y)
{
  // A button that is always down does not depend on the mouse, so its part stays 1 even after the
  // release.
  const Integer Part = FAlwaysDown ? 1 : PartAt(Y);
  if (Part == FButtonNum)
    return;
  FButtonNum = Part;
  Invalidate();
}

void TEditButtonControlEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The inherited handler must run first: it puts the speed button into its down state, and PartAt
  // gives 0 for a button that is not down.
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled())
    return;
  bool AutoRepeat = IsSpin();
  // The part has to be settled before EditButtonDown, which reports it to the handler. The timer
  // ticks then reuse the same FButtonNum.
  UpdatePressedPart(Y);
  EditButtonDown(FButtonNum, AutoRepeat);
  // The timer starts only after the handler has had its say on AutoRepeat. Capturing this is sound
  // because the control owns the timer, which is therefore freed along with it.
  if (AutoRepeat)
    FTimer = StartRepeatTimer(this, FTimer, [this](TObject* Sender) { TimerExpired(Sender); });
}

void TEditButtonControlEh::TimerExpired(TObject*)
{
  ShortenRepeatPause(FTimer);
  // Such a tick is skipped but the timer keeps running, so repeating goes on if the pointer
  // returns to the pressed part before the button is released.
  if (FState != bsDown || !MouseCapture())
    return;
  bool AutoRepeat = IsSpin();
  EditButtonDown(FButtonNum, AutoRepeat);
  // AutoRepeat is asked anew on each tick, so a handler can end the repeat midway, for instance
  // when a limit is reached.
  if (!AutoRepeat)
    StopRepeatTimer(FTimer);
}

void TEditButtonControlEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  // Only a spin button that is held down needs more than the inherited tracking, which already
  // notices when the pointer leaves the whole button.
  if (!MouseCapture() || !IsSpin() || FState != bsDown)
    return;
  const Integer Half = Height() / 2;
  // Left means that the pointer has departed from the pressed half. At height 17, a press at row 3
  // is part 1 and stays pressed through the middle row 8; at row 9 it counts as left. A press on
  // part 0 never does.
  const bool Left = (FButtonNum == 2 && Y < Half) || (FButtonNum == 1 && Y >= Height() - Half);
  if (!Left)
    return;
  // FButtonNum is kept, so the half first pressed is still known. The inherited handler sets the
  // down state again on each move inside the button, and this test then cancels it for as long as
  // the pointer is over the other half.
  FState = bsUp;
  Invalidate();
}

void TEditButtonControlEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // A spin half the mouse has left is no click.
  FNoDoClick = IsSpin() && !IsDown();
  // The inherited call can run Click and with it user code that throws. Both exits must clear
  // FNoDoClick, or later clicks would be swallowed, and both must stop the timer, or it would go
  // on ticking after the release.
  try {
    inherited::MouseUp(Button, Shift, X, Y);
  } catch (...) {
    FNoDoClick = false;
    StopRepeatTimer(FTimer);
    throw;
  }
  FNoDoClick = false;
  // With the button no longer down, PartAt gives 0 and the pressed look goes away. A button set
  // always down keeps part 1.
  UpdatePressedPart(Y);
  StopRepeatTimer(FTimer);
}

void TEditButtonControlEh::Click()
{
  // The flag is set only around the inherited MouseUp, so a Click called from code at another time
  // goes through.
  if (FNoDoClick)
    return;
  inherited::Click();
}

// Entering and leaving both repaint because the hot image, the themed active look and the
// edbtWhenHotEh face depend on the mouse being over the button.
void TEditButtonControlEh::CMMouseEnter(TMessage& Message)
{
  inherited::CMMouseEnter(Message);
  Invalidate();
}

void TEditButtonControlEh::CMMouseLeave(TMessage& Message)
{
  inherited::CMMouseLeave(Message);
  Invalidate();
}

bool TEditButtonControlEh::DrawFaceNow() const
{
  // The style's own glyph comes before the setting, so a button with a glyph gets its face even
  // under edbtNeverEh. Without one, edbtNeverEh falls through every test and gives false.
  if (FStyle == ebsGlyphEh && !Glyph()->Empty())
    return true;
  if (FDrawBackTime == edbtAlwaysEh)
    return true;
  return FDrawBackTime == edbtWhenHotEh && (FMouseInControl || IsDown());
}

void TEditButtonControlEh::Paint()
{
  // A paint handler replaces the built-in painting completely; none of the code below runs before
  // or after it.
  if (OnPaint) {
    if (!RaiseEvent(this, OnPaint, this))
      return;
    return;
  }
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  const bool DrawFace = DrawFaceNow();
  // The normal image list alone decides on this path. A button that has only hot or pressed images
  // is painted by PaintGlyphStyle instead.
  if (FStyle == ebsGlyphEh && GetButtonImages()->NormalImages()) {
    if (DrawFace) {
      DrawButtonFaceEh(C, R, clNone, FButtonNum > 0, Flat(), GetActualActive(), Enabled());
    } else {
      // Without a face the area still has to be filled, or the image of the previous state would
      // show around or through the new one.
      C->Brush()->SetColor(Color());
      C->FillRect(R);
    }
    DrawImages(R);
    return;
  }
  if (FStyle != ebsGlyphEh) {
    // The fill comes first because the face may be left out, and then only the sign would be
    // drawn. FButtonNum goes on to PaintButtonControlEh so that it can show which half is pressed.
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    PaintButtonControlEh(C, R, clWindow, EditButtonStyleToDrawStyleEh(FStyle), FButtonNum, Flat(),
                         GetActualActive(), Enabled(), 0, 1, DrawFace);
    return;
  }
  PaintGlyphStyle(DrawFace);
}

// A glyph button without images: the speed button's own glyph and caption,
// or, for a plain flat button, the caption on the parent's background.
void TEditButtonControlEh::PaintGlyphStyle(bool DrawFace)
{
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  const bool Themed = ButtonThemesEnabledEh();
  const bool FlatClassic = Flat() && !Themed;
  HRGN Saved = nullptr;
  // The clip leaves out a border one pixel wide, so the painting below cannot touch it; a 20 by 17
  // button is painted within 1,1 to 19,16. The border is drawn at the end, once the old clip
  // region is back.
  if (FlatClassic)
    Saved = IntersectClipRectEh(C, TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1));
  // The shortcut is for a flat, enabled button at rest that has no glyph. One that wants a face
  // takes it only under themes; in every other case the speed button paints itself.
  const bool Plain = (!DrawFace || Themed) && Flat() && !GetActualActive() && Enabled() && !Down() &&
                     Glyph()->Empty() && FAdvancedPaint;
  if (Plain) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Parent() ? Parent()->Color() : Color());
    C->FillRect(R);
    // Plain together with DrawFace can only be true with themes on, so the style services are
    // there to draw the element.
    if (DrawFace)
      StyleServices()->DrawElement(C->Handle(), StyleServices()->GetElementDetails(ttbButtonHot), R);
    C->Font()->Assign(Font());
    // A clear brush keeps TextOut from painting a box behind the letters and over the background
    // just drawn.
    C->Brush()->SetStyle(bsClear);
    const String Text = Caption();
    const TSize Size = C->TextExtent(Text);
    // In a rectangle 40 wide, text 24 wide starts at (40 - 24) / 2 = 8 from the left. The height
    // works the same way.
    const TPoint At(R.Left + (R.Width() - Size.cx) / 2, R.Top + (R.Height() - Size.cy) / 2);
    if (Enabled()) {
      C->TextOut(At.X, At.Y, Text);
    } else {
      C->Font()->SetColor(clBtnHighlight);
      C->TextOut(At.X + 1, At.Y + 1, Text);
      C->Font()->SetColor(clBtnShadow);
      C->TextOut(At.X, At.Y, Text);
    }
    // The canvas is used again after this, so the brush must not stay clear.
    C->Brush()->SetStyle(bsSolid);
  } else {
    inherited::Paint();
  }
  if (!FlatClassic)
    return;
  // The clip must be lifted before the edge is drawn, because the edge lies exactly in the pixels
  // that were clipped away.
  RestoreClipRegionEh(C, Saved);
  TRect E = R;
  if (GetActualActive()) {
    DrawEdge(C->Handle(), E, FButtonNum > 0 ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    // An inactive button frames itself in the background colour, which wipes out the edge drawn
    // while it was active.
    C->Brush()->SetColor(Parent() ? Parent()->Color() : Color());
    C->FrameRect(E);
  }
}

// ---------------------------------------------------------------------------
// TCustomSpeedButtonEh

TCustomSpeedButtonEh::TCustomSpeedButtonEh(TComponent* AOwner)
    : TSpeedButton(AOwner), FInternalEditButtonImages(std::make_unique<TButtonImagesEh>())
{
  SetColor(clMenu);
}

TCustomSpeedButtonEh::~TCustomSpeedButtonEh() = default;

void TCustomSpeedButtonEh::SetExternalEditButtonImages(TEditButtonImagesEh* Value)
{
  FExternalEditButtonImages = Value;
  Invalidate();
}

TButtonImagesEh* TCustomSpeedButtonEh::GetButtonImages() const
{
  return FExternalEditButtonImages ? static_cast<TButtonImagesEh*>(FExternalEditButtonImages)
                                   : FInternalEditButtonImages.get();
}

TEditButtonStateEh TCustomSpeedButtonEh::GetState() const { return ButtonStateOf(this, FState); }

void TCustomSpeedButtonEh::Paint()
{
  if (OnPaint)
    RaiseEvent(this, OnPaint, this);
  else
    DefaultPaint();
}

// The background step fills in both variables and the foreground step needs them: the rectangle
// left inside the frame, and the shift for a pressed button. The two cannot be swapped.
void TCustomSpeedButtonEh::DefaultPaint()
{
  TRect PaintRect;
  TPoint PressOffset;
  PaintBackground(PaintRect, PressOffset);
  PaintForeground(PaintRect, PressOffset);
}

void TCustomSpeedButtonEh::PaintBackground(TRect& PaintRect, TPoint& PressOffset)
{
  TCanvas* C = Canvas();
  // FState is brought into line with Enabled() at each paint. A button enabled again returns to
  // bsExclusive if it is held down within a group, and otherwise to bsUp.
  if (!Enabled())
    FState = bsDisabled;
  else if (FState == bsDisabled)
    FState = Down() && GroupIndex() != 0 ? bsExclusive : bsUp;
  C->Font()->Assign(Font());
  const bool Pressed = FState == bsDown || FState == bsExclusive;
  PaintRect = ClientRect();
  if (ButtonThemesEnabledEh()) {
    TCustomStyleServices* S = StyleServices();
    TThemedElementDetails D;
    // Flat buttons use the toolbar elements and the others the push-button elements. In both sets
    // disabled beats pressed, and pressed beats hot.
    if (Flat())
      D = S->GetElementDetails(!Enabled() ? ttbButtonDisabled
                               : Pressed  ? ttbButtonPressed
                               : FMouseInControl ? ttbButtonHot
                                                 : ttbButtonNormal);
    else
      D = S->GetElementDetails(!Enabled() ? tbPushButtonDisabled
                               : Pressed  ? tbPushButtonPressed
                               : FMouseInControl ? tbPushButtonHot
                                                 : tbPushButtonNormal);
    S->DrawElement(C->Handle(), D, PaintRect);
    TRect Content;
    S->GetElementContentRect(C->Handle(), D, PaintRect, Content);
    // The theme's content rectangle replaces the full one, so the image is centred inside the
    // theme's own borders.
    PaintRect = Content;
    // A pressed themed button moves its image one pixel to the right only, while the classic look
    // below moves it right and down.
    PressOffset = Pressed ? TPoint(1, 0) : TPoint(0, 0);
    if (Pressed && Flat())
      C->Font()->SetColor(S->GetSystemColor(clHighlightText));
    return;
  }
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color());
  const bool HotFlat = Flat() && FMouseInControl && Enabled();
  if (Flat()) {
    // A flat button gets an edge only while it is pressed or hot. BF_MIDDLE fills the inside as
    // well and is left out for a transparent button, so that what lies behind stays visible.
    if (Pressed || HotFlat) {
      TRect E = PaintRect;
      DrawEdge(C->Handle(), E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
               BF_RECT | (Transparent() ? 0u : UINT(BF_MIDDLE)));
    } else if (!Transparent()) {
      C->FillRect(PaintRect);
    }
    // One pixel on each side is kept for the edge, whether or not it is drawn now, so the space
    // for the image does not change when the mouse enters.
    PaintRect.Inflate(-1, -1);
  } else {
    // DFCS_ADJUSTRECT makes the call shrink PaintRect to the area inside the frame, which the dot
    // pattern and the foreground then use.
    DrawFrameControl(C->Handle(), PaintRect, DFC_BUTTON,
                     DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Pressed ? UINT(DFCS_PUSHED) : 0u));
  }
  // The dots form a chequerboard: pixel (2,2) has the even sum 4 and gets the highlight colour,
  // (3,2) has the sum 5 and gets the face colour. A flat button under the mouse goes without them.
  if (FState == bsExclusive && !HotFlat) {
    // The pattern of a button held down: face and highlight dots.
    for (Integer Y = PaintRect.Top; Y < PaintRect.Bottom; ++Y)
      for (Integer X = PaintRect.Left; X < PaintRect.Right; ++X)
        C->SetPixels(X, Y, (X + Y) % 2 ? clBtnFace : clBtnHighlight);
  }
  PressOffset = Pressed ? TPoint(1, 1) : TPoint(0, 0);
}

void TCustomSpeedButtonEh::PaintForeground(const TRect& PaintRect, TPoint PressOffset)
{
  // Enabled is passed as true even for a disabled button, because GetState has then already chosen
  // the disabled image.
  DrawStateImage(Canvas(), GetButtonImages(), GetState(), PaintRect, PressOffset, true);
}

void TCustomSpeedButtonEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  // Repeating needs FAutoRepeat, the left button and an enabled control. The click of the release
  // still comes from the inherited MouseUp.
  if (FAutoRepeat && Button == mbLeft && Enabled())
    FRepeatTimer = StartRepeatTimer(this, FRepeatTimer, [this](TObject* Sender) { RepeatTimerExpired(Sender); });
}

void TCustomSpeedButtonEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The timer stops before the inherited call, which may run Click, so no repeat can arrive while
  // a slow or modal click handler is running.
  StopRepeatTimer(FRepeatTimer);
  inherited::MouseUp(Button, Shift, X, Y);
}

void TCustomSpeedButtonEh::RepeatTimerExpired(TObject*)
{
  ShortenRepeatPause(FRepeatTimer);
  // A pointer dragged off the button only pauses the repeat; the timer runs on until the release.
  if (FState != bsDown || !MouseCapture())
    return;
  // If Click throws, the repeat ends. Otherwise the same error could come up again at every 100 ms
  // tick.
  try {
    Click();
  } catch (...) {
    StopRepeatTimer(FRepeatTimer);
    throw;
  }
}

// ---------------------------------------------------------------------------
// TEditButtonImagesEh

TPersistent* TEditButtonImagesEh::GetOwner() const { return FOwner; }

// The images keep no listeners of their own. A change goes to the owning button, which passes it
// to its handler or its collection; without an owner it goes no further.
void TEditButtonImagesEh::Changed()
{
  if (FOwner)
    FOwner->NotifyChanged();
}

void TEditButtonImagesEh::RefComponentChanged(TComponent* RefComponent)
{
  if (FOwner)
    FOwner->NotifyRefComponentChanged(RefComponent);
}

// ---------------------------------------------------------------------------
// TEditButtonEh

TEditButtonEh::TEditButtonEh(TCollection* Collection) : TCollectionItem(nullptr)
{
  // The base class was given no collection, so the glyph, the images and the parameters exist
  // before the item joins one and can be looked at from there.
  Init();
  if (!Collection)
    return;
  // Joining inside an update bracket holds back the collection's change notice until the item is
  // in place. The scope guard ends the update even if SetCollection throws.
  Collection->BeginUpdate();
  ScopeExit Done([&] { Collection->EndUpdate(); });
  SetCollection(Collection);
}

TEditButtonEh::TEditButtonEh(TWinControl* EditControl) : TCollectionItem(nullptr), FEditControl(EditControl)
{
  // This button stands alone, without a collection. The edit control serves as the owner and
  // parent of its button control and as the target of its action.
  Init();
}

void TEditButtonEh::Init()
{
  FGlyph = std::make_unique<TBitmap>();
  FGlyph->SetTransparent(true);
  // A change made directly to the bitmap, and not through SetGlyph, is reported as well.
  FGlyph->OnChange = [this](TObject*) { NotifyChanged(); };
  FImages = std::make_unique<TEditButtonImagesEh>(this);
  FDropDownFormParams = CreateDropDownFormParams();
}

TEditButtonEh::~TEditButtonEh()
{
  // The link goes first so that the action can no longer reach a button that is being destroyed.
  // The events are then cleared so that freeing the glyph and images does not call outside code.
  FActionLink.reset();
  OnChanged = nullptr;
  OnRefComponentChanged = nullptr;
}

std::unique_ptr<TDropDownFormCallParamsEh> TEditButtonEh::CreateDropDownFormParams()
{
  return std::make_unique<TDropDownFormCallParamsEh>();
}

// Null for a button that stands alone or sits in some other kind of collection, so callers check
// the result.
TEditButtonsEh* TEditButtonEh::EditButtons() const { return dynamic_cast<TEditButtonsEh*>(Collection()); }

void TEditButtonEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TEditButtonEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // The action has to be copied first, because setting it also pulls in its enabled state, hint,
  // short cut and visibility. The lines below then restore the source's own values: with an action
  // hint of "Open" and a source hint of "Pick", the copy ends with "Pick".
  SetAction(Src->Action());
  SetDropdownMenu(Src->FDropdownMenu);
  SetEnabled(Src->FEnabled);
  SetGlyph(Src->FGlyph.get());
  SetHint(Src->FHint);
  SetNumGlyphs(Src->FNumGlyphs);
  SetShortCut(Src->FShortCut);
  SetStyle(Src->FStyle);
  SetVisible(Src->GetVisible());
  SetWidth(Src->FWidth);
  OnClick = Src->OnClick;
  OnDown = Src->OnDown;
  FImages->Assign(Src->FImages.get());
}

void TEditButtonEh::NotifyChanged()
{
  // The button's own handler takes precedence, and the collection is then not told. Without a
  // handler, Changed(false) reports this single item, which reaches the collection's Update and
  // its OnChanged.
  if (OnChanged)
    RaiseEvent(this, OnChanged, this);
  else if (Collection())
    Changed(false);
}

void TEditButtonEh::NotifyRefComponentChanged(TComponent* RefComponent)
{
  // The same order as for changes: the button's own handler first, then the one of its collection,
  // if there is one.
  if (OnRefComponentChanged)
    RaiseEvent(this, OnRefComponentChanged, this, RefComponent);
  else if (TEditButtonsEh* Buttons = EditButtons(); Buttons && Buttons->OnRefComponentChanged)
    RaiseEvent(this, Buttons->OnRefComponentChanged, this, RefComponent);
}

bool TEditButtonEh::DefaultAction() const
{
  // Until a value has been set, the answer is looked up each time and so follows the parent's
  // default.
  return FDefaultActionStored ? FDefaultAction : ParentDefinedDefaultAction();
}

void TEditButtonEh::SetDefaultAction(bool Value)
{
  FDefaultAction = Value;
  // Setting a value marks it as stored even if it equals the default, so it no longer follows the
  // parent.
  FDefaultActionStored = true;
}

void TEditButtonEh::SetDropdownMenu(TPopupMenu* Value)
{
  if (Value == FDropdownMenu)
    return;
  FDropdownMenu = Value;
  NotifyChanged();
}

void TEditButtonEh::SetEnabled(bool Value)
{
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  NotifyChanged();
}

void TEditButtonEh::SetGlyph(TBitmap* Value)
{
  // The picture is copied into the button's own bitmap and Value stays with the caller. Null
  // empties the glyph to 0 by 0.
  if (Value)
    FGlyph->Assign(Value);
  else
    FGlyph->SetSize(0, 0);
  NotifyChanged();
}

void TEditButtonEh::SetHint(const String& Value)
{
  if (Value == FHint)
    return;
  FHint = Value;
  NotifyChanged();
}

void TEditButtonEh::SetNumGlyphs(Integer Value)
{
  // Clamping comes before the comparison: 0 becomes 1 and 9 becomes 4, and repeating an
  // out-of-range value causes no second notice.
  Value = std::clamp(Value, 1, 4);
  if (Value == FNumGlyphs)
    return;
  FNumGlyphs = Value;
  NotifyChanged();
}

void TEditButtonEh::SetShortCut(TShortCut Value)
{
  if (Value == FShortCut)
    return;
  FShortCut = Value;
  NotifyChanged();
}

void TEditButtonEh::SetStyle(TEditButtonStyleEh Value)
{
  if (Value == FStyle)
    return;
  FStyle = Value;
  NotifyChanged();
}

void TEditButtonEh::SetVisibleValue(bool Value)
{
  if (Value == FVisible)
    return;
  FVisible = Value;
  NotifyChanged();
}

void TEditButtonEh::SetWidth(Integer Value)
{
  if (Value == FWidth)
    return;
  FWidth = Value;
  NotifyChanged();
}

TEditButtonDrawBackTimeEh TEditButtonEh::DefaultDrawBackTime() const
{
  // The default is found step by step: the button asks its collection, and the collection asks its
  // owner. A button that stands alone gets edbtAlwaysEh.
  TEditButtonsEh* Buttons = EditButtons();
  return Buttons ? Buttons->GetDefaultDrawBackTime() : edbtAlwaysEh;
}

TEditButtonDrawBackTimeEh TEditButtonEh::DrawBackTime() const
{
  return GetDrawBackTimeStored() ? FDrawBackTime : DefaultDrawBackTime();
}

void TEditButtonEh::SetDrawBackTime(TEditButtonDrawBackTimeEh Value)
{
  // An equal value is skipped only if it was stored already. Setting the value that happens to be
  // the current default must still store it, so that a later change of the default leaves it
  // alone.
  if (FDrawBackTimeStored && Value == FDrawBackTime)
    return;
  FDrawBackTime = Value;
  FDrawBackTimeStored = true;
  NotifyChanged();
}

void TEditButtonEh::SetDrawBackTimeStored(bool Value)
{
  // Switching storing on freezes the default of this moment as the button's own value. Switching
  // it off lets DrawBackTime follow the default again.
  if (Value)
    FDrawBackTime = DefaultDrawBackTime();
  FDrawBackTimeStored = Value;
  NotifyChanged();
}

TEditButtonControlEh* TEditButtonEh::CreateEditButtonControl()
{
  // The edit control is both owner and parent, so it frees the button control; the caller must not
  // treat the returned pointer as its own.
  auto* Control = new TEditButtonControlEh(FEditControl);
  Control->SetControlStyle(Control->ControlStyle() << csReplicatable << csOpaque);
  Control->SetBounds(0, 0, 10, 17);
  Control->SetVisible(true);
  // The parent is set last, when the size and the style flags are already in place, so the control
  // does not appear half set up.
  Control->SetParent(FEditControl);
  return Control;
}

void TEditButtonEh::Click(TObject* Sender, bool& Handled)
{
  // An OnClick handler replaces the action: with one set, the action is not run. With neither,
  // Handled stays as the caller passed it.
  if (OnClick) {
    if (!RaiseEvent(this, OnClick, Sender, Handled))
      return;
    return;
  }
  if (!FActionLink)
    return;
  // The target is the edit control if there is one, otherwise the collection's owner if that is a
  // component, otherwise null.
  TComponent* Target = FEditControl;
  if (!Target)
    Target = dynamic_cast<TComponent*>(EditButtons() ? EditButtons()->Owner() : nullptr);
  FActionLink->Execute(Target);
  Handled = true;
}

TBasicAction* TEditButtonEh::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

TEditButtonActionLinkEh* TEditButtonEh::CreateActionLink() { return new TEditButtonActionLinkEh(this); }

void TEditButtonEh::SetAction(TBasicAction* Value)
{
  // Removing the action only drops the link. The hint, short cut and other values taken from it
  // remain on the button.
  if (!Value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink)
    FActionLink.reset(CreateActionLink());
  FActionLink->SetAction(Value);
  FActionLink->OnChange = [this](TObject* Sender) { DoActionChange(Sender); };
  // While the action is still loading, CheckDefaults is true and only values still at their
  // default are taken, so those read for the button itself survive.
  ActionChange(Value, Value->ComponentState().Contains(csLoading));
}

void TEditButtonEh::DoActionChange(TObject* Sender)
{
  // Only the action linked at this moment is heeded; a change reported by another sender is
  // ignored.
  if (FActionLink && Sender == FActionLink->Action())
    ActionChange(Sender, false);
}

void TEditButtonEh::ActionChange(TObject* Sender, bool CheckDefaults)
{
  // Only a TCustomAction has these properties, so a simpler action can be linked and run but
  // leaves the button's values alone.
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A)
    return;
  // With CheckDefaults a value that differs from its default is kept: a button read as disabled
  // stays disabled, and a hint of "Pick" is not replaced, while an empty hint takes the action's.
  if (!CheckDefaults || FEnabled)
    SetEnabled(A->Enabled());
  if (!CheckDefaults || FHint.isEmpty())
    SetHint(A->Hint());
  if (!CheckDefaults || FShortCut == 0)
    SetShortCut(A->ShortCut());
  if (!CheckDefaults || GetVisible())
    SetVisible(A->Visible());
}

void TEditButtonEh::InitiateAction()
{
  if (FActionLink)
    FActionLink->Update();
}

// These four decide whether a value is written out. While the button agrees with its action the
// value is left to the action; once changed on the button, it is stored with the button.
bool TEditButtonEh::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TEditButtonEh::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TEditButtonEh::IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
bool TEditButtonEh::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }

// ---------------------------------------------------------------------------
// TEditButtonsEh and the action link

TEditButtonsEh::TEditButtonsEh(TPersistent* Owner, TClass EditButtonClass)
    : TCollection(EditButtonClass), FOwner(Owner)
{
}

TEditButtonDrawBackTimeEh TEditButtonsEh::GetDefaultDrawBackTime() const
{
  // An owner that does not offer the interface, or no owner at all, gives edbtAlwaysEh.
  if (auto* Owner = dynamic_cast<IEditButtonsOwnerEh*>(FOwner))
    return Owner->GetEditButtonDefaultDrawBackTime();
  return edbtAlwaysEh;
}

void TEditButtonsEh::Update(TCollectionItem* Item)
{
  // Item is the one that changed, or null if the collection changed as a whole, so a handler must
  // accept null.
  inherited::Update(Item);
  if (OnChanged)
    RaiseEvent(this, OnChanged, Item);
}

// Gives null for an action that is not a TCustomAction. The callers below use the result
// unchecked, which relies on the inherited link test standing first in each condition.
static TCustomAction* CustomActionOf(const TActionLink* Link)
{
  return dynamic_cast<TCustomAction*>(Link->Action());
}

// A property counts as linked only while button and action hold the same value. Changing the hint
// on the button alone, for example, ends the link for the hint but leaves the other three working.
bool TEditButtonActionLinkEh::IsEnabledLinked() const
{
  return TActionLink::IsEnabledLinked() && FClient->Enabled() == CustomActionOf(this)->Enabled();
}

bool TEditButtonActionLinkEh::IsHintLinked() const
{
  return TActionLink::IsHintLinked() && FClient->Hint() == CustomActionOf(this)->Hint();
}

bool TEditButtonActionLinkEh::IsShortCutLinked() const
{
  return TActionLink::IsShortCutLinked() && FClient->ShortCut() == CustomActionOf(this)->ShortCut();
}

bool TEditButtonActionLinkEh::IsVisibleLinked() const
{
  return TActionLink::IsVisibleLinked() && FClient->Visible() == CustomActionOf(this)->Visible();
}

// This and the three setters below must run while the action still holds its old value, since the
// link test compares against it. If the action had changed already, the values would differ and
// the button would not follow.
void TEditButtonActionLinkEh::SetEnabled(bool Value)
{
  if (IsEnabledLinked())
    FClient->SetEnabled(Value);
}

void TEditButtonActionLinkEh::SetHint(const String& Value)
{
  if (IsHintLinked())
    FClient->SetHint(Value);
}

void TEditButtonActionLinkEh::SetShortCut(TShortCut Value)
{
  if (IsShortCutLinked())
    FClient->SetShortCut(Value);
}

void TEditButtonActionLinkEh::SetVisible(bool Value)
{
  if (IsVisibleLinked())
    FClient->SetVisible(Value);
}

// ---------------------------------------------------------------------------

void RegisterToolCtrlsEhButtonClasses()
{
  // Repeated calls return at once, so each class and enum is registered a single time.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterEnum<TEditButtonStyleEh>("TEditButtonStyleEh",
                                   {"ebsDropDownEh", "ebsEllipsisEh", "ebsGlyphEh", "ebsUpDownEh", "ebsPlusEh",
                                    "ebsMinusEh", "ebsAltDropDownEh", "ebsAltUpDownEh"});
  RegisterEnum<TEditButtonDrawBackTimeEh>("TEditButtonDrawBackTimeEh",
                                          {"edbtAlwaysEh", "edbtNeverEh", "edbtWhenHotEh"});
  RegisterClassInfo<TButtonImagesEh, TPersistent>("TButtonImagesEh")
    .Property("NormalImages", &TButtonImagesEh::NormalImages, &TButtonImagesEh::SetNormalImages)
    .Property("NormalIndex", &TButtonImagesEh::NormalIndex, &TButtonImagesEh::SetNormalIndex, 0)
    .Property("HotImages", &TButtonImagesEh::HotImages, &TButtonImagesEh::SetHotImages)
    .Property("HotIndex", &TButtonImagesEh::HotIndex, &TButtonImagesEh::SetHotIndex, 0)
    .Property("PressedImages", &TButtonImagesEh::PressedImages, &TButtonImagesEh::SetPressedImages)
    .Property("PressedIndex", &TButtonImagesEh::PressedIndex, &TButtonImagesEh::SetPressedIndex, 0)
    .Property("DisabledImages", &TButtonImagesEh::DisabledImages, &TButtonImagesEh::SetDisabledImages)
    .Property("DisabledIndex", &TButtonImagesEh::DisabledIndex, &TButtonImagesEh::SetDisabledIndex, 0);
  RegisterClassInfo<TEditButtonImagesEh, TButtonImagesEh>("TEditButtonImagesEh");
  RegisterEnum<TDropDownAlign>("TDropDownAlign", {"daLeft", "daRight", "daCenter"});
  RegisterEnum<TDropDownPassParamsEh>("TDropDownPassParamsEh", {"pspByFieldNamesEh", "pspFieldValueEh",
                                                                 "pspRecordValuesEh", "pspCustomValuesEh"});
  RegisterClassInfo<TDropDownFormCallParamsEh, TPersistent>("TDropDownFormCallParamsEh")
    .Property("Align", &TDropDownFormCallParamsEh::Align, &TDropDownFormCallParamsEh::SetAlign, daCenter)
    .Property("AssignBackFieldNames", &TDropDownFormCallParamsEh::AssignBackFieldNames,
              &TDropDownFormCallParamsEh::SetAssignBackFieldNames)
    .Property("DropDownForm", &TDropDownFormCallParamsEh::DropDownForm, &TDropDownFormCallParamsEh::SetDropDownForm)
    .Property("DropDownFormClassName", &TDropDownFormCallParamsEh::DropDownFormClassName,
              &TDropDownFormCallParamsEh::SetDropDownFormClassName)
    .Property("FormHeight", &TDropDownFormCallParamsEh::FormHeight, &TDropDownFormCallParamsEh::SetFormHeight, -1)
    .Property("FormWidth", &TDropDownFormCallParamsEh::FormWidth, &TDropDownFormCallParamsEh::SetFormWidth, -1)
    .Property("PassFieldNames", &TDropDownFormCallParamsEh::PassFieldNames,
              &TDropDownFormCallParamsEh::SetPassFieldNames)
    .Property("PassParams", &TDropDownFormCallParamsEh::PassParams, &TDropDownFormCallParamsEh::SetPassParams,
              pspFieldValueEh)
    .Property("SaveFormSize", &TDropDownFormCallParamsEh::SaveFormSize, &TDropDownFormCallParamsEh::SetSaveFormSize,
              true);
  // Each Stored call belongs to the property just before it and lets the button decide whether
  // that value is written.
  RegisterClassInfo<TEditButtonEh, TCollectionItem>("TEditButtonEh")
    .Property("Action", &TEditButtonEh::Action, &TEditButtonEh::SetAction)
    .Property("DefaultAction", &TEditButtonEh::DefaultAction, &TEditButtonEh::SetDefaultAction)
    .Stored(&TEditButtonEh::DefaultActionStored)
    .Property("DropdownMenu", &TEditButtonEh::DropdownMenu, &TEditButtonEh::SetDropdownMenu)
    .Property("DropDownFormParams", &TEditButtonEh::DropDownFormParams, &TEditButtonEh::SetDropDownFormParams)
    .Property("Enabled", &TEditButtonEh::Enabled, &TEditButtonEh::SetEnabled, true)
    .Stored(&TEditButtonEh::IsEnabledStored)
    .Property("Glyph", &TEditButtonEh::Glyph, &TEditButtonEh::SetGlyph)
    .Property("Hint", &TEditButtonEh::Hint, &TEditButtonEh::SetHint)
    .Stored(&TEditButtonEh::IsHintStored)
    .Property("Images", &TEditButtonEh::Images, &TEditButtonEh::SetImages)
    .Property("NumGlyphs", &TEditButtonEh::NumGlyphs, &TEditButtonEh::SetNumGlyphs, 1)
    .Property("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut, TShortCut(0))
    .Stored(&TEditButtonEh::IsShortCutStored)
    .Property("Style", &TEditButtonEh::Style, &TEditButtonEh::SetStyle, ebsDropDownEh)
    // Written even when the action shows the button too: read back hidden,
    // the button would not take the action's Visible (it takes it only when
    // shown), so an action never masks it here.
    .Property("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible, false)
    .Property("Width", &TEditButtonEh::Width, &TEditButtonEh::SetWidth, 0)
    .Property("DrawBackTime", &TEditButtonEh::DrawBackTime, &TEditButtonEh::SetDrawBackTime)
    .Stored(&TEditButtonEh::DrawBackTimeStored)
    .Event("OnClick", &TEditButtonEh::OnClick)
    .Event("OnDown", &TEditButtonEh::OnDown);
  // A short cut of Alt+Down by default: one left out reads back as that and
  // the action's is taken only over none, so an action never masks it here.
  RegisterClassInfo<TDropDownEditButtonEh, TEditButtonEh>("TDropDownEditButtonEh")
    .Property("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut, AltDownShortCutEh);
  // Here the default is shown, so Visible can be left to the action: left out, it reads back as
  // true, and a shown button does take the action's value.
  RegisterClassInfo<TVisibleEditButtonEh, TEditButtonEh>("TVisibleEditButtonEh")
    .Property("ShortCut", &TEditButtonEh::ShortCut, &TEditButtonEh::SetShortCut, AltDownShortCutEh)
    .Property("Visible", &TEditButtonEh::Visible, &TEditButtonEh::SetVisible, true)
    .Stored(&TEditButtonEh::IsVisibleStored);
  RegisterClassInfo<TEditButtonsEh, TCollection>("TEditButtonsEh");
  RegisterClassInfo<TEditButtonControlEh, TSpeedButton>("TEditButtonControlEh");
  // The base control above registers no properties of its own; this class is the one that makes
  // Active, Style and OnDown available.
  RegisterClassInfo<TSpeedButtonEh, TEditButtonControlEh>("TSpeedButtonEh")
    .Property("Active", &TSpeedButtonEh::Active, &TSpeedButtonEh::SetActive, false)
    .Property("Style", &TSpeedButtonEh::Style, &TSpeedButtonEh::SetStyle, ebsDropDownEh)
    .Event("OnDown", &TSpeedButtonEh::OnDown);
  RegisterClassInfo<TCustomSpeedButtonEh, TSpeedButton>("TCustomSpeedButtonEh");
  RegisterClassInfo<TMenuItemEh, TMenuItem>("TMenuItemEh");
  RegisterClassInfo<TPopupMenuEh, TPopupMenu>("TPopupMenuEh");
  RegisterClassInfo<THintWindowEh, THintWindow>("THintWindowEh");
  RegisterClassInfo<TPictureEh, TPicture>("TPictureEh");
}
