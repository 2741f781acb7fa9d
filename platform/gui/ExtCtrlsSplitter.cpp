// ExtCtrlsSplitter.cpp: the splitter bar.
#include "platform/gui/ExtCtrlsSplitter.h"

// ---------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner)
{
  FAlign = alLeft;
  FWidth = 3;
  FHeight = 100;
  FCursor = crHSplit;
}

// Scans the parent's controls in order and returns the first visible one with the same alignment
// whose edge meets the bar exactly; a gap of one pixel means no match, and the result is null.
TControl* TSplitter::FindControl() const
{
  if (!FParent)
    return nullptr;
  for (Integer I = 0; I < FParent->ControlCount(); ++I) {
    TControl* C = FParent->Controls(I);
    if (C == this || !C->Visible() || C->Align() != FAlign)
      continue;
    // With alLeft, a control at Left 0 and Width 100 matches a bar whose FLeft is 100.
    const bool Touches = FAlign == alLeft ? C->Left() + C->Width() == FLeft
                       : FAlign == alRight ? C->Left() == FLeft + FWidth
                       : FAlign == alTop ? C->Top() + C->Height() == FTop
                                         : C->Top() == FTop + FHeight;
    if (Touches)
      return C;
  }
  return nullptr;
}

void TSplitter::Paint()
{
  Canvas()->Brush()->SetColor(clBtnFace);
  Canvas()->FillRect(ClientRect());
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  TControl* C = FindControl();
  if (Button != mbLeft || !C)
    return;
  // Screen coordinates stay comparable between events even if the bar itself moves during the
  // drag.
  FDownPos = ClientToScreen(TPoint(X, Y));
  FStartSize = FAlign == alLeft || FAlign == alRight ? C->Width() : C->Height();
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseMove(Shift, X, Y);
  // A negative FStartSize means no drag is in progress.
  TControl* C = FStartSize >= 0 ? FindControl() : nullptr;
  if (!C)
    return;
  const TPoint P = ClientToScreen(TPoint(X, Y));
  Integer Delta = FAlign == alLeft || FAlign == alRight ? P.X - FDownPos.X : P.Y - FDownPos.Y;
  // Right and bottom neighbours grow as the pointer moves back: from X 500 to 480, Delta -20
  // becomes 20, so width 100 becomes 120.
  if (FAlign == alRight || FAlign == alBottom)
    Delta = -Delta;
  // The minimum applies before OnCanResize, so a size the handler writes back is used as it
  // stands.
  Integer Size = std::max(FMinSize, FStartSize + Delta);
  bool Accept = true;
  if (!RaiseEvent(EventHoldsOf(this), OnCanResize, this, Size, Accept) || !Accept)
    return;
  if (FAlign == alLeft || FAlign == alRight)
    C->SetWidth(Size);
  else
    C->SetHeight(Size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseUp(Button, Shift, X, Y);
  FStartSize = -1;
}

