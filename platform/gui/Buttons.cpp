// Buttons.cpp: the speed button's states, groups and painting.
#include "platform/gui/Buttons.h"

#include "platform/gui/Themes.h"

// Runs a button through mouse, group and enabled changes and paints the result. FDown is the
// lasting value and FState the look: the mouse handlers change FState during a press, and the
// release settles FDown through SetDown when the button is in a group. The buttons of a group
// share no object; a change is sent through the parent as CM_BUTTONPRESSED, and each receiver
// compares the group number and adjusts itself. Paint reads FState, so the handlers that change it
// also call Invalidate.
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>())
{
  SetBounds(0, 0, 23, 22);
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  FParentColor = true;
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGroupIndex(Integer Value)
{
  if (Value == FGroupIndex)
    return;
  FGroupIndex = Value;
  // A button that is down releases the down member of its new group; one that is up still passes
  // its AllowAllUp on.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value)
{
  if (FGroupIndex == 0)
    Value = false;
  if (Value == FDown)
    return;
  // Value differs from FDown here, so this is a request to go up, refused unless AllowAllUp holds.
  if (FDown && !FAllowAllUp)
    return;
  FDown = Value;
  FState = Value ? bsExclusive : bsUp;
  Invalidate();
  // FDown must be stored by now: the receivers ask the sender's Down() and would stay down if it
  // still answered false.
  if (Value)
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value)
{
  if (Value == FAllowAllUp)
    return;
  FAllowAllUp = Value;
  UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value)
{
  if (Value == FFlat)
    return;
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool Value)
{
  if (Value == FTransparent)
    return;
  FTransparent = Value;
  Invalidate();
}

void TSpeedButton::SetGlyph(TBitmap* Value)
{
  // Assign keeps the bitmap object, but null replaces it: a pointer taken from Glyph() before is
  // then dangling, and the new object needs its own OnChange.
  if (Value)
    FGlyph->Assign(Value);
  else
    FGlyph = std::make_unique<TBitmap>();
  FGlyph->OnChange = [this](TObject*) { Invalidate(); };
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value)
{
  // The lower bound also keeps the division by FNumGlyphs in DrawGlyphAndCaption away from zero.
  Value = std::clamp(Value, 1, 4);
  if (Value == FNumGlyphs)
    return;
  FNumGlyphs = Value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value)
{
  if (Value == FLayout)
    return;
  FLayout = Value;
  Invalidate();
}

// Tells the buttons of the same group on the parent that this one is down
// now, or that AllowAllUp changed.
void TSpeedButton::UpdateExclusive()
{
  if (FGroupIndex == 0 || !Parent())
    return;
  // The sender travels as a raw pointer that CMButtonPressed casts back to TSpeedButton, so
  // whoever sends this message must be a speed button.
  TMessage M{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
  for (Integer I = 0; I < Parent()->ControlCount(); ++I)
    if (Parent()->Controls(I) != this)
      Parent()->Controls(I)->Dispatch(M);
}

void TSpeedButton::CMButtonPressed(TMessage& Message)
{
  auto* Sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
  if (Integer(Message.WParam) != FGroupIndex || Sender == this)
    return;
  // With A down in group 1, pressing B sends 1 and B to A, which goes up. The fields are set
  // directly because SetDown(false) would refuse while AllowAllUp is false.
  if (Sender->Down() && FDown) {
    FDown = false;
    FState = bsUp;
    Invalidate();
  }
  FAllowAllUp = Sender->AllowAllUp();
}

void TSpeedButton::Dispatch(TMessage& Message)
{
  if (Message.Msg == CM_BUTTONPRESSED) {
    CMButtonPressed(Message);
    return;
  }
  inherited::Dispatch(Message);
}

void TSpeedButton::Click() { inherited::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled())
    return;
  // A button that is already down keeps its look but still starts a drag, so that the release can
  // toggle it.
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  if (!FDragging)
    return;
  // During a press an up button looks pressed only while the pointer is inside; what the press
  // does is decided in MouseUp.
  TButtonState NewState = FDown ? bsExclusive : bsUp;
  if (ClientRect().Contains(TPoint(X, Y)))
    NewState = FDown ? bsExclusive : bsDown;
  if (NewState == FState)
    return;
  FState = NewState;
  Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseUp(Button, Shift, X, Y);
  if (!FDragging)
    return;
  FDragging = false;
  const bool DoClick = ClientRect().Contains(TPoint(X, Y));
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (DoClick) {
    // With AllowAllUp false, a click on a button that is down asks for SetDown(false), which
    // refuses: it stays down, yet Click still runs below.
    SetDown(!FDown);
    if (FDown)
      Invalidate();
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Click comes after SetDown, so its handler reads the new Down().
  if (DoClick)
    Click();
}

void TSpeedButton::CMMouseEnter(TMessage& Message)
{
  inherited::CMMouseEnter(Message);
  Invalidate();
}

void TSpeedButton::CMMouseLeave(TMessage& Message)
{
  inherited::CMMouseLeave(Message);
  Invalidate();
}

void TSpeedButton::CMEnabledChanged(TMessage& Message)
{
  inherited::CMEnabledChanged(Message);
  FState = Enabled() ? (FDown ? bsExclusive : bsUp) : bsDisabled;
  Invalidate();
}

void TSpeedButton::DrawGlyphAndCaption(TCanvas* Canvas, TRect R, TPoint Offset)
{
  R.Offset(Offset.X, Offset.Y);
  Integer GlyphW = 0, GlyphH = 0;
  if (!FGlyph->Empty()) {
    // The parts lie side by side: with NumGlyphs 2, a bitmap 32 wide gives 16, and the disabled
    // part starts at x 16. A state without a part of its own falls back to part 0.
    GlyphW = FGlyph->Width() / FNumGlyphs;
    GlyphH = FGlyph->Height();
  }
  const String Text = Caption();
  Canvas->Font()->Assign(Font());
  // An '&' marks the access key, as on every other button: it is underlined,
  // not drawn; the caption is measured the way it is drawn.
  TRect TextBox;
  if (!Text.isEmpty())
    DrawText(Canvas->Handle(), Text, -1, TextBox, DT_CALCRECT | DT_SINGLELINE);
  const TSize TextSize(TextBox.Width(), TextBox.Height());
  const Integer Spacing = GlyphW > 0 && !Text.isEmpty() ? 4 : 0;
  const Integer TotalW = GlyphW + Spacing + TextSize.cx;
  // Glyph, gap and caption are centred as one block: 16 + 4 + 30 = 50 in a width of 80 starts 15
  // from the left.
  Integer X = R.Left + (R.Width() - TotalW) / 2;
  if (GlyphW > 0) {
    // The parts of the glyph: up, disabled, down, exclusive.
    Integer Part = 0;
    if (FState == bsDisabled && FNumGlyphs > 1)
      Part = 1;
    else if (FState == bsDown && FNumGlyphs > 2)
      Part = 2;
    else if (FState == bsExclusive && FNumGlyphs > 3)
      Part = 3;
    TBitmap Piece(GlyphW, GlyphH);
    Piece.Canvas()->CopyRect(TRect(0, 0, GlyphW, GlyphH), FGlyph->Canvas(),
                             Bounds(Part * GlyphW, 0, GlyphW, GlyphH));
    Piece.SetTransparent(true);
    Canvas->Draw(X, R.Top + (R.Height() - GlyphH) / 2, &Piece);
    X += GlyphW + Spacing;
  }
  if (Text.isEmpty())
    return;
  // The clear brush keeps the text from filling its background over the button face; the solid
  // style is put back afterwards.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(Enabled() ? Font()->Color() : clGrayText);
  TRect Box = Bounds(X, R.Top + (R.Height() - TextSize.cy) / 2, TextSize.cx, TextSize.cy);
  DrawText(Canvas->Handle(), Text, -1, Box, DT_SINGLELINE | DT_NOCLIP);
  Canvas->Brush()->SetStyle(bsSolid);
}

void TSpeedButton::Paint()
{
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  const bool Pressed = FState == bsDown || FState == bsExclusive;
  // FState is brought in line with Enabled here because the glyph part is picked from it.
  if (!Enabled())
    FState = bsDisabled;
  else if (FState == bsDisabled)
    FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clBtnFace);
  if (FFlat) {
    if (!FTransparent)
      C->FillRect(R);
    // The edge of a flat button depends on the mouse being over it, which is why CMMouseEnter and
    // CMMouseLeave repaint.
    if (Pressed || (FMouseInControl && Enabled())) {
      TRect E = R;
      DrawEdge(C->Handle(), E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    R.Inflate(-1, -1);
  } else {
    // DFCS_ADJUSTRECT shrinks R to the inside of the frame; the flat branch does this by hand with
    // Inflate.
    DrawFrameControl(C->Handle(), R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (Pressed ? UINT(DFCS_PUSHED) : 0u));
  }
  DrawGlyphAndCaption(C, R, Pressed ? TPoint(1, 1) : TPoint(0, 0));
}

void RegisterButtonsClasses()
{
  RegisterEnum<TButtonLayout>("TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
  RegisterClassInfo<TSpeedButton, TGraphicControl>("TSpeedButton")
    .Property("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption)
    .Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false)
    .Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0)
    .Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false)
    .Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false)
    .Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
    .Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, blGlyphLeft)
    .Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1)
    .Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent, true);
}
