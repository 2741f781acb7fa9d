// ComCtrlsToolBar.cpp: the tool bar and its buttons.
#include "platform/gui/ComCtrlsToolBar.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// TToolButton

TToolButton::TToolButton(TComponent* AOwner) : TSpeedButton(AOwner)
{
  SetFlat(true);
  // The size goes straight into the fields, so no alignment or resize event runs while the button
  // is being built. It matches the bar's default button size.
  FWidth = 23;
  FHeight = 22;
}

void TToolButton::SetStyle(TToolButtonStyle Value)
{
  if (Value == FStyle)
    return;
  FStyle = Value;
  // A new 23 pixel button turned into a separator shrinks to 8, while one already set to 5 stays
  // at 5. Going back to a button style leaves the width for the bar's layout to set.
  if (IsSeparator() && FWidth > 8)
    SetWidth(8);
  // The bar picks the width by style, so a change of style needs a new layout even when FWidth
  // stayed the same.
  RequestAlign();
  Invalidate();
}

void TToolButton::SetGrouped(bool Value)
{
  FGrouped = Value;
  // Grouped check buttons of a bar share one exclusive group.
  SetGroupIndex(Value && FStyle == tbsCheck ? 1 : 0);
}

void TToolButton::SetImageIndex(Integer Value)
{
  FImageIndex = Value;
  Invalidate();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // A press on a separator ends here, so the speed button's pressed state never starts for it.
  if (!IsSeparator())
    inherited::MouseDown(Button, Shift, X, Y);
}

void TToolButton::Click()
{
  if (IsSeparator())
    return;
  // A check button outside a group toggles; in a group it stays down.
  if (FStyle == tbsCheck && !FGrouped)
    SetDown(!Down());
  else if (FStyle == tbsCheck)
    SetDown(true);
  // The down state has changed by now, so an OnClick handler reads the new value of Down.
  inherited::Click();
}

void TToolButton::Paint()
{
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  if (IsSeparator()) {
    if (FStyle == tbsDivider) {
      C->Pen()->SetColor(clBtnShadow);
      C->MoveTo(R.Width() / 2, 2);
      C->LineTo(R.Width() / 2, R.Height() - 2);
    }
    return;
  }
  // The parent need not be a tool bar. Without one, or without a valid image index, the speed
  // button's own drawing is used; past that test Bar cannot be null.
  auto* Bar = dynamic_cast<TToolBar*>(Parent());
  TCustomImageList* Images = Bar ? Bar->Images() : nullptr;
  if (!Images || FImageIndex < 0 || FImageIndex >= Images->Count()) {
    inherited::Paint();
    return;
  }
  const bool Pressed = FState == bsDown || FState == bsExclusive || Down();
  if (Pressed || MouseInControl()) {
    // R is constant and DrawEdge takes a rectangle it may alter, so it works on a copy.
    TRect E = R;
    DrawEdge(C->Handle(), E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
  // A pressed button shifts its contents one pixel right and down.
  const Integer D = Pressed ? 1 : 0;
  if (!Bar->ShowCaptions() || Caption().isEmpty()) {
    // A 16 by 16 image on a 23 by 22 button lands at (3, 3), or at (4, 4) when pressed.
    Images->Draw(C, (R.Width() - Images->Width()) / 2 + D, (R.Height() - Images->Height()) / 2 + D, FImageIndex,
                 Enabled());
    return;
  }
  // Image above, caption below.
  C->Font()->Assign(Font());
  const TSize Text = C->TextExtent(Caption());
  // Image and text that are too tall together start at the top edge: 22 - 16 - 13 is negative, so
  // Top is 0 and the overflow falls off the bottom.
  const Integer Top = std::max(0, (R.Height() - Images->Height() - Text.cy) / 2);
  Images->Draw(C, (R.Width() - Images->Width()) / 2 + D, Top + D, FImageIndex, Enabled());
  // With a clear brush the caption does not paint a box over the button's face.
  C->Brush()->SetStyle(bsClear);
  if (!Enabled())
    C->Font()->SetColor(clGrayText);
  C->TextOut((R.Width() - Text.cx) / 2 + D, Top + Images->Height() + D, Caption());
}

// ---------------------------------------------------------------------------
// TToolBar

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner)
{
  FControlStyle.Include(csAcceptsControls);
  FAlign = alTop;
  FWidth = 150;
  FHeight = 29;
  FColor = clBtnFace;
  // Otherwise the parent's colour would replace clBtnFace as soon as the bar is put on a form.
  FParentColor = false;
}

void TToolBar::SetButtonWidth(Integer Value)
{
  FButtonWidth = Value;
  // Buttons take their width from the bar during layout, so the new value shows only after a
  // realign.
  Realign();
}

void TToolBar::SetButtonHeight(Integer Value)
{
  FButtonHeight = Value;
  Realign();
}

void TToolBar::SetImages(TCustomImageList* Value)
{
  FImages = Value;
  Invalidate();
}

Integer TToolBar::ButtonCount() const
{
  Integer N = 0;
  // Separators count too, being tool buttons; other controls on the bar do not.
  for (TControl* C : FControls)
    N += dynamic_cast<TToolButton*>(C) != nullptr;
  return N;
}

TToolButton* TToolBar::Buttons(Integer Index) const
{
  // Index goes down only for tool buttons, so with a button, an edit and a button on the bar,
  // index 1 is the second button. An index past the end gives nullptr.
  for (TControl* C : FControls)
    if (auto* B = dynamic_cast<TToolButton*>(C); B && Index-- == 0)
      return B;
  return nullptr;
}

// Buttons stand left to right in the order they were put on the bar.
void TToolBar::AlignControls(TControl* AControl, TRect& Rect)
{
  // Buttons of 23 with a separator of 8 between them start at 0, 23 and 31. Separators and other
  // controls keep their own width, but everything gets the bar's button height.
  Integer X = 0;
  for (TControl* C : FControls) {
    // A hidden control takes no room; those after it move left.
    if (!C->Visible())
      continue;
    auto* B = dynamic_cast<TToolButton*>(C);
    const Integer W = B && !B->IsSeparator() ? FButtonWidth : C->Width();
    C->SetBounds(X, 2, W, FButtonHeight);
    X += W;
  }
  (void)AControl;
  (void)Rect;
}

void TToolBar::Paint()
{
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}
