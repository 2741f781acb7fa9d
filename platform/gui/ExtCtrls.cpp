// ExtCtrls.cpp: panels, radio groups, images and timers.
#include "platform/gui/ExtCtrls.h"

#include "platform/gui/ControlsQt.h"
#include "platform/gui/Forms.h"

#include <QTimer>

// Implements a panel, radio group, image, bevel, shape and timer, and registers their properties
// by name. Setters store a value and ask for a repaint or new layout; Paint later reads the
// fields. Owned lists, pictures, pens and brushes report edits through OnChange. The radio group
// and timer wait while csLoading is set and catch up in Loaded. Frame3D, shared by panel and
// bevel, draws one line per unit of Width and shrinks the caller's Rect. Right and Bottom are
// exclusive, hence the temporary -1: (0,0,10,10) with Width 1 draws on pixels 0 to 9 and leaves
// (1,1,9,9).
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width)
{
  Rect.Bottom -= 1;
  Rect.Right -= 1;
  for (Integer I = 0; I < Width; ++I) {
    Canvas->Pen()->SetColor(TopColor);
    Canvas->Polyline({Point(Rect.Left, Rect.Bottom), Point(Rect.Left, Rect.Top), Point(Rect.Right, Rect.Top)});
    Canvas->Pen()->SetColor(BottomColor);
    Canvas->Polyline({Point(Rect.Right, Rect.Top), Point(Rect.Right, Rect.Bottom), Point(Rect.Left - 1, Rect.Bottom)});
    Rect.Inflate(-1, -1);
  }
  Rect.Bottom += 1;
  Rect.Right += 1;
}

// ---------------------------------------------------------------------------
// TCustomPanel.

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
  FWidth = 185;
  FHeight = 41;
  // The panel starts with a colour of its own, so it must not follow the parent's.
  FParentColor = false;
  FColor = clBtnFace;
  FControlStyle << csAcceptsControls << csOpaque;
}

// R shrinks with each ring, from the outer bevel over the border gap to the inner bevel, so the
// order of the steps sets the look, and the caption gets what is left. AdjustClientRect must
// arrive at the same inner rectangle.
void TCustomPanel::Paint()
{
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(FColor);
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(R);
  auto Bevel = [&](TBevelCut Cut) {
    if (Cut == bvNone)
      return;
    // Takes up the bevel's room without drawing lines, whereas bvNone takes no room.
    if (Cut == bvSpace) {
      R.Inflate(-FBevelWidth, -FBevelWidth);
      return;
    }
    // Light is taken to come from the top left: shadow on the top and left edges looks sunken,
    // highlight there looks raised.
    const TColor Top = Cut == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor Bottom = Cut == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(C, R, Top, Bottom, FBevelWidth);
  };
  Bevel(FBevelOuter);
  R.Inflate(-FBorderWidth, -FBorderWidth);
  Bevel(FBevelInner);
  if (!FShowCaption || FText.isEmpty())
    return;
  C->SetFont(FFont.get());
  // A clear brush lets the caption be drawn over the fill without a background of its own.
  C->Brush()->SetStyle(bsClear);
  String Text = FText;
  TTextFormat Format = {tfSingleLine, tfVerticalCenter, tfEndEllipsis};
  if (FAlignment == taCenter)
    Format << tfCenter;
  else if (FAlignment == taRightJustify)
    Format << tfRight;
  C->TextRect(R, Text, Format);
}

// Repeats the insets of Paint, so that aligned children stay off the frame. With BorderWidth 3,
// BevelWidth 2 and both bevels on, W is 3 + 2 + 2 = 7 on each side. bvSpace counts like a drawn
// bevel.
void TCustomPanel::AdjustClientRect(TRect& Rect)
{
  Integer W = FBorderWidth;
  if (FBevelOuter != bvNone)
    W += FBevelWidth;
  if (FBevelInner != bvNone)
    W += FBevelWidth;
  Rect.Inflate(-W, -W);
}

void TCustomPanel::SetBevelInner(TBevelCut Value)
{
  FBevelInner = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value)
{
  FBevelOuter = Value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value)
{
  // At least 1: a bevel is removed by setting its cut to bvNone, not by a width of 0.
  FBevelWidth = std::max(1, Value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetBorderWidth(Integer Value)
{
  FBorderWidth = std::max(0, Value);
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value)
{
  // Only the caption depends on this, so the children need no Realign.
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetShowCaption(bool Value)
{
  FShowCaption = Value;
  Invalidate();
}

void TCustomPanel::CMTextChanged(TMessage& M)
{
  // The caption is part of the painted surface, so a new text needs a repaint.
  Invalidate();
  TCustomControl::CMTextChanged(M);
}

// ---------------------------------------------------------------------------
// TRadioGroup.

TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner), FItems(std::make_unique<TStringList>())
{
  // Edits made directly on the list that Items() hands out reach the buttons through this handler.
  FItems->OnChange = [this](TObject*) { UpdateButtons(); };
}

TRadioGroup::~TRadioGroup()
{
  // Unhooked first, so that no list change can call UpdateButtons while the group is being
  // destroyed. The buttons are created without an owner, so they are deleted here.
  FItems->OnChange = nullptr;
  for (TRadioButton* B : FButtons)
    delete B;
  FButtons.clear();
}

// Matches the buttons to the items. Existing buttons are reused, surplus ones go from the end and
// missing ones are appended; then all captions and checks are written again, as an edit may have
// moved the texts.
void TRadioGroup::UpdateButtons()
{
  if (ComponentState().Contains(csLoading))
    return;
  while (Integer(FButtons.size()) > FItems->Count()) {
    delete FButtons.back();
    FButtons.pop_back();
  }
  while (Integer(FButtons.size()) < FItems->Count()) {
    auto* B = new TRadioButton(nullptr);
    B->SetParent(this);
    B->SetTabStop(false);
    B->OnClick = [this, B](TObject*) {
      // The button's position in FButtons is its item index. FItemIndex is set before Click(), so
      // that a handler reading ItemIndex sees the new choice.
      const auto It = std::find(FButtons.begin(), FButtons.end(), B);
      FItemIndex = Integer(It - FButtons.begin());
      Click();
    };
    FButtons.push_back(B);
  }
  for (Integer I = 0; I < FItems->Count(); ++I) {
    FButtons[std::size_t(I)]->SetCaption(FItems->Strings(I));
    FButtons[std::size_t(I)]->SetChecked(I == FItemIndex);
  }
  // An index past the end matched no button above, so none is checked. With ItemIndex 2 and the
  // list cut from three items to two, it becomes -1.
  if (FItemIndex >= FItems->Count())
    FItemIndex = -1;
  ArrangeButtons();
}

// Fills the columns from top to bottom. Rows is rounded up: 7 buttons in 3 columns give (7 + 2) /
// 3 = 3 rows, and the button with index 4 lands in column 1, row 1.
void TRadioGroup::ArrangeButtons()
{
  if (FButtons.empty())
    return;
  TRect R = ClientRect();
  AdjustClientRect(R);
  const Integer Cols = std::max(1, FColumns);
  const Integer Rows = (Integer(FButtons.size()) + Cols - 1) / Cols;
  const Integer ColWidth = R.Width() / Cols;
  const Integer RowHeight = std::max(1, R.Height() / std::max(1, Rows));
  for (Integer I = 0; I < Integer(FButtons.size()); ++I) {
    const Integer Col = I / Rows, Row = I % Rows;
    // Each button is 17 pixels high and centred in its row: a RowHeight of 25 moves it down by 4.
    FButtons[std::size_t(I)]->SetBounds(R.Left + 6 + Col * ColWidth, R.Top + Row * RowHeight + (RowHeight - 17) / 2,
                                         ColWidth - 8, 17);
  }
}

void TRadioGroup::SetItemIndex(Integer Value)
{
  // The items may not be there yet, so the value is kept unchecked; UpdateButtons, called from
  // Loaded, turns an index past the end into -1.
  if (ComponentState().Contains(csLoading)) {
    FItemIndex = Value;
    return;
  }
  // An index out of range becomes -1, which equals no button's index, so the loop below clears
  // them all.
  if (Value < -1 || Value >= FItems->Count())
    Value = -1;
  FItemIndex = Value;
  for (Integer I = 0; I < Integer(FButtons.size()); ++I)
    FButtons[std::size_t(I)]->SetChecked(I == Value);
}

void TRadioGroup::SetColumns(Integer Value)
{
  // The lower bound keeps the division by columns in ArrangeButtons valid.
  FColumns = std::clamp(Value, 1, 16);
  ArrangeButtons();
}

void TRadioGroup::Loaded()
{
  // The inherited call comes first, as UpdateButtons does nothing while csLoading is still set.
  TCustomGroupBox::Loaded();
  UpdateButtons();
}

void TRadioGroup::Resize()
{
  TCustomGroupBox::Resize();
  ArrangeButtons();
}

// ---------------------------------------------------------------------------
// TImage.

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(std::make_unique<TPicture>())
{
  FWidth = 105;
  FHeight = 105;
  FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

// Keeps the picture from calling back into an image that is being destroyed.
TImage::~TImage() { FPicture->OnChange = nullptr; }

// Works out size first, then position. A 210 by 100 picture in a 105 by 105 control with
// FProportional gets width 105 and height 105 * 100 / 210 = 50; FCenter then moves it down by (105
// - 50) / 2 = 27.
TRect TImage::DestRect() const
{
  const Integer PW = FPicture->Width(), PH = FPicture->Height();
  const Integer CW = FWidth, CH = FHeight;
  Integer W = PW, H = PH;
  // FProportional alone only shrinks a picture that is too large; together with FStretch it
  // enlarges small ones too.
  if (FStretch || (FProportional && (PW > CW || PH > CH))) {
    if (FProportional && PW > 0 && PH > 0) {
      // Compares the two aspect ratios by cross-multiplying, which needs no fractions; Int64 keeps
      // the products from overflowing. If the control is relatively wider than the picture, the
      // height is the limit.
      if (Int64(CW) * PH > Int64(CH) * PW) {
        H = CH;
        W = Integer(Int64(CH) * PW / PH);
      } else {
        W = CW;
        H = Integer(Int64(CW) * PH / PW);
      }
    } else {
      W = CW;
      H = CH;
    }
  }
  TRect R = Bounds(0, 0, W, H);
  // For a picture larger than the control the offset is negative, so the overhang is split between
  // both sides.
  if (FCenter)
    R.Offset((CW - W) / 2, (CH - H) / 2);
  return R;
}

void TImage::Paint()
{
  if (TGraphic* G = FPicture->Graphic()) {
    G->SetTransparent(FTransparent);
    Canvas()->StretchDraw(DestRect(), G);
  }
}

void TImage::PictureChanged()
{
  // An empty picture leaves the control at its size instead of collapsing it to nothing.
  if (FAutoSize && FPicture->Width() > 0 && FPicture->Height() > 0)
    SetBounds(FLeft, FTop, FPicture->Width(), FPicture->Height());
  Invalidate();
}

void TImage::SetStretch(bool Value)
{
  FStretch = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value)
{
  FCenter = Value;
  Invalidate();
}

void TImage::SetProportional(bool Value)
{
  FProportional = Value;
  Invalidate();
}

void TImage::SetTransparent(bool Value)
{
  FTransparent = Value;
  Invalidate();
}

void TImage::SetAutoSize(bool Value)
{
  FAutoSize = Value;
  // Fits the control to the present picture at once. Switching the option off only repaints; the
  // size stays.
  PictureChanged();
}

// ---------------------------------------------------------------------------
// TTimer.

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { UpdateTimer(); }

TTimer::~TTimer()
{
  // The timer's callback holds this object's pointer, so it must not outlive the object.
  if (FTimerID)
    KillTimer(nullptr, FTimerID);
}

// Stops the running timer and starts a new one if allowed, so a change of interval begins a full
// new wait. An interval of 0 means no timer. During loading nothing is started; Loaded calls
// again.
void TTimer::UpdateTimer()
{
  if (FTimerID)
    KillTimer(nullptr, FTimerID);
  FTimerID = 0;
  if (!FEnabled || FInterval == 0 || ComponentState().Contains(csLoading))
    return;
  FTimerID = SetTimer(nullptr, 0, FInterval, [this](HWND, UINT, UINT_PTR, DWORD) {
    // An exception from an OnTimer handler is reported here and does not travel into the code that
    // delivers the timer.
    try {
      Timer();
    } catch (...) {
      Application->HandleException(this);
    }
  });
}

void TTimer::SetEnabled(bool Value)
{
  // Setting the same value again must not restart the wait already in progress.
  if (Value == FEnabled)
    return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value)
{
  if (Value == FInterval)
    return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::Loaded()
{
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::Timer()
{
  RaiseEvent(EventHoldsOf(this), OnTimer, this);
}

// ---------------------------------------------------------------------------
// TBevel.

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
  FWidth = 50;
  FHeight = 50;
}

void TBevel::Paint()
{
  TRect R = ClientRect();
  // Shadow at the top left and highlight at the bottom right make the frame look sunken. R is a
  // local copy, so its shrinking has no effect afterwards.
  Frame3D(Canvas(), R, clBtnShadow, clBtnHighlight, 1);
}

TShape::TShape(TComponent* AOwner)
    : TGraphicControl(AOwner), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>())
{
  FWidth = 65;
  FHeight = 65;
  // Pen() and Brush() hand out the live objects, so changes made on them are noticed only through
  // these handlers.
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

TShape::~TShape() = default;

void TShape::SetShape(TShapeType Value)
{
  if (Value == FShape)
    return;
  FShape = Value;
  Invalidate();
}

void TShape::Paint()
{
  TCanvas* C = Canvas();
  C->Pen()->Assign(FPen.get());
  C->Brush()->Assign(FBrush.get());
  // The pen stays inside the bounds, as a frame drawn on the outer pixels.
  const Integer Half = FPen->Width() / 2;
  // With a size of 65, a pen of width 1 gives 0 to 65, and one of width 3 gives 1 to 64.
  TRect R(Half, Half, FWidth - (FPen->Width() - 1) / 2, FHeight - (FPen->Width() - 1) / 2);
  // These shapes use the largest centred square: for R of 65 by 41, S is 41, Left moves to 12 and
  // Right becomes 53.
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    const Integer S = std::min(R.Width(), R.Height());
    R.Left += (R.Width() - S) / 2;
    R.Top += (R.Height() - S) / 2;
    R.Right = R.Left + S;
    R.Bottom = R.Top + S;
  }
  switch (FShape) {
  case stRectangle:
  case stSquare: C->Rectangle(R); break;
  case stRoundRect:
  case stRoundSquare: {
    // The corner size follows the shorter side: 65 by 65 gives 16.
    const Integer Round = std::min(R.Width(), R.Height()) / 4;
    C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, Round, Round);
    break;
  }
  case stEllipse:
  case stCircle: C->Ellipse(R); break;
  }
}

// Enum names are given by position, so their order must follow the enum declarations. The defaults
// repeat the initial field values in the header; the two have to be changed together.
void RegisterExtCtrlsClasses()
{
  RegisterEnum<TBevelCut>("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
  RegisterEnum<TBevelKind>("TBevelKind", {"bkNone", "bkTile", "bkSoft", "bkFlat"});
  RegisterEnum<TBevelEdge>("TBevelEdge", {"beLeft", "beTop", "beRight", "beBottom"});
  RegisterClassInfo<TCustomPanel, TCustomControl>("TCustomPanel")
    .Property("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment, taCenter)
    .Property("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner, bvNone)
    .Property("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter, bvRaised)
    .Property("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1)
    .Property("BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0)
    .Property("Caption", &TCustomPanel::Caption, &TCustomPanel::SetCaption)
    .Property("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint, true)
    .Property("ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground, true)
    .Property("ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption, true);
  RegisterClassInfo<TPanel, TCustomPanel>("TPanel");
  RegisterClassInfo<TRadioGroup, TCustomGroupBox>("TRadioGroup")
    .Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1)
    .Property("Items", &TRadioGroup::Items, &TRadioGroup::SetItems)
    .Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1);
  RegisterClassInfo<TImage, TGraphicControl>("TImage")
    .Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false)
    .Property("Center", &TImage::Center, &TImage::SetCenter, false)
    .Property("Picture", &TImage::Picture, &TImage::SetPicture)
    .Property("Proportional", &TImage::Proportional, &TImage::SetProportional, false)
    .Property("Stretch", &TImage::Stretch, &TImage::SetStretch, false)
    .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
  RegisterClassInfo<TTimer, TComponent>("TTimer")
    .Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
    .Property("Interval", &TTimer::Interval, &TTimer::SetInterval, Cardinal(1000))
    .Event("OnTimer", &TTimer::OnTimer);
  RegisterClassInfo<TBevel, TGraphicControl>("TBevel");
  RegisterEnum<TShapeType>("TShapeType",
                           {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"});
  RegisterClassInfo<TShape, TGraphicControl>("TShape")
    .Property("Pen", &TShape::Pen, &TShape::SetPen)
    .Property("Brush", &TShape::Brush, &TShape::SetBrush)
    .Property("Shape", &TShape::Shape, &TShape::SetShape, stRectangle);
}
