// DBGridEhToolCtrlsNavigator.cpp: the navigator at the left end of the data
// grid's horizontal scroll bar: records count, record buttons, the search
// panel when it lives there, and the totals of the selected cells.
#include "gridlib/tools/DBGridEhToolCtrls.h"

#include "gridlib/foundation/ExactSumEh.h"
#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <cmath>

// ---------------------------------------------------------------------------
// TDBGridEhRes: the pictures are drawn here, line by line.

namespace {

// Owned by the application object; the destructor clears it, so DBGridEhRes can make the object
// anew.
TDBGridEhRes* GNavigatorRes = nullptr;
// The background of each glyph bitmap, which AddMasked turns transparent; an ink of this colour
// would vanish with it.
constexpr TColor NavMaskColor = clFuchsia;

// Draws one glyph into a 10 x 10 square. Pen and brush share the ink, so a polygon's outline and
// inside have one colour. FillRect leaves out the right and bottom edges: TRect(1, 1, 3, 9) covers
// columns 1 and 2, rows 1 to 8.
void DrawNavGlyph(TCanvas* C, TNavigateBtnEh Kind, TColor Ink)
{
  C->Pen()->SetColor(Ink);
  C->Brush()->SetColor(Ink);
  auto Line = [C](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  switch (Kind) {
  case nbFirstEh:
    C->FillRect(TRect(1, 1, 3, 9));
    C->Polygon({TPoint(7, 1), TPoint(7, 8), TPoint(4, 5), TPoint(4, 4)});
    break;
  case nbPriorEh:
    C->Polygon({TPoint(6, 1), TPoint(6, 8), TPoint(3, 5), TPoint(3, 4)});
    break;
  case nbNextEh:
    C->Polygon({TPoint(3, 1), TPoint(3, 8), TPoint(6, 5), TPoint(6, 4)});
    break;
  case nbLastEh:
    C->Polygon({TPoint(2, 1), TPoint(2, 8), TPoint(5, 5), TPoint(5, 4)});
    C->FillRect(TRect(7, 1, 9, 9));
    break;
  case nbInsertEh:
    // Two bars, each two pixels thick, cross in the middle to make the plus; the delete glyph is
    // the horizontal bar alone.
    C->FillRect(TRect(4, 1, 6, 9));
    C->FillRect(TRect(1, 4, 9, 6));
    break;
  case nbDeleteEh:
    C->FillRect(TRect(1, 4, 9, 6));
    break;
  case nbEditEh:
    C->Polygon({TPoint(1, 8), TPoint(1, 6), TPoint(6, 1), TPoint(8, 3), TPoint(3, 8)});
    break;
  case nbPostEh:
    // Each stroke is drawn twice, one pixel apart, to make it two pixels thick.
    Line(1, 5, 4, 8);
    Line(1, 4, 4, 7);
    Line(4, 7, 9, 2);
    Line(4, 6, 9, 1);
    break;
  case nbCancelEh:
    Line(1, 1, 9, 9);
    Line(2, 1, 9, 8);
    Line(8, 1, 0, 9);
    Line(8, 2, 1, 9);
    break;
  case nbRefreshEh:
    // A circling arrow: three sides of a ring and the head on top.
    Line(4, 1, 2, 1);
    Line(1, 2, 1, 7);
    Line(2, 8, 7, 8);
    Line(8, 7, 8, 3);
    C->Polygon({TPoint(5, 0), TPoint(7, 2), TPoint(5, 4)});
    break;
  }
}

void FillNavImages(TImageList* List, TColor Ink)
{
  // Pictures are added in the order of TNavigateBtnEh, so a button's number is also its picture's
  // number; InitButtons relies on this.
  for (Integer I = 0; I <= Integer(nbRefreshEh); ++I) {
    TBitmap Bmp;
    Bmp.SetSize(10, 10);
    TCanvas* C = Bmp.Canvas();
    C->Brush()->SetColor(NavMaskColor);
    C->FillRect(TRect(0, 0, 10, 10));
    DrawNavGlyph(C, TNavigateBtnEh(I), Ink);
    List->AddMasked(&Bmp, NavMaskColor);
  }
}

} // namespace

TDBGridEhRes::TDBGridEhRes(TComponent* AOwner) : TComponent(AOwner)
{
  // The lists, the menu and its item are owned by this component and go with it. Both lists hold
  // the same glyphs in the same order, so one image index serves the enabled and the disabled
  // state.
  IMList10 = new TImageList(this);
  IMList10->SetWidth(10);
  IMList10->SetHeight(10);
  FillNavImages(IMList10, clBlack);
  IMList10D = new TImageList(this);
  IMList10D->SetWidth(10);
  IMList10D->SetHeight(10);
  FillNavImages(IMList10D, clGray);
  PopupMenu1 = new TPopupMenu(this);
  Copy1 = new TMenuItem(this);
  Copy1->SetName(QStringLiteral("Copy1"));
  Copy1->SetCaption(GridLibLanguageConsts()->Copy());
  Copy1->OnClick = [this](TObject* Sender) { Copy1Click(Sender); };
  PopupMenu1->Items()->Add(Copy1);
}

TDBGridEhRes::~TDBGridEhRes()
{
  if (GNavigatorRes == this)
    GNavigatorRes = nullptr;
}

void TDBGridEhRes::Copy1Click(TObject*)
{
  // SelectionInfoMouseUp puts the total under the mouse into the hint just before the menu opens;
  // the hint is only the carrier of that text.
  Clipboard()->SetAsText(Copy1->Hint());
}

TDBGridEhRes* DBGridEhRes()
{
  if (!GNavigatorRes)
    GNavigatorRes = new TDBGridEhRes(Application);
  return GNavigatorRes;
}

// ---------------------------------------------------------------------------
// TNavButtonEh

TNavButtonEh::TNavButtonEh(TComponent* AOwner) : TSpeedButton(AOwner)
{
  SetColor(clMenu);
}

void TNavButtonEh::SetImageIndex(Integer Value)
{
  if (Value == FImageIndex)
    return;
  FImageIndex = Value;
  Invalidate();
}

void TNavButtonEh::SetImages(TCustomImageList* Value)
{
  FImages = Value;
  Invalidate();
}

void TNavButtonEh::SetDisabledImages(TCustomImageList* Value)
{
  FDisabledImages = Value;
  Invalidate();
}

void TNavButtonEh::Paint()
{
  // Dividers and information boxes have a painter and end here; nothing of a button is drawn for
  // them.
  if (FOnPaint) {
    if (!RaiseEvent(this, FOnPaint, this))
      return;
    return;
  }
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  // The background is filled only for an enabled button that is pressed or under the mouse;
  // otherwise the navigator's own background stays visible.
  const bool Pressed = FState == bsDown || FState == bsExclusive;
  if (Enabled() && (Pressed || MouseInControl())) {
    C->Brush()->SetColor(Pressed ? MixColorsByFactorEh(clHighlight, clWindow, 120)
                                 : MixColorsByFactorEh(clHighlight, clWindow, 200));
    C->FillRect(R);
    C->Brush()->SetColor(MixColorsByFactorEh(clHighlight, clWindow, 60));
    C->FrameRect(R);
  }
  // A missing list or an index outside it, such as the initial -1, leaves the button without a
  // picture.
  TCustomImageList* List = Enabled() ? FImages : FDisabledImages;
  if (List && FImageIndex >= 0 && FImageIndex < List->Count()) {
    // Centred, and one pixel further right and down while pressed: in a button 20 wide a picture
    // 10 wide stands at 5, or at 6 when pressed.
    const Integer X = (R.Width() - List->Width()) / 2 + (Pressed ? 1 : 0);
    const Integer Y = (R.Height() - List->Height()) / 2 + (Pressed ? 1 : 0);
    List->Draw(C, X, Y, FImageIndex, true);
  }
  auto* Nav = dynamic_cast<TDBGridEhNavigatorPanel*>(Parent());
  // The navigator holds the keyboard focus for its buttons, so the frame goes to the button it
  // remembers as focused, and only while it has the focus itself.
  if (Nav && Nav->Focused() && Nav->FocusedButton() == FIndex && FNavStyle.Contains(nsFocusRect)) {
    TRect F = R;
    F.Inflate(-3, -3);
    C->DrawFocusRect(F);
  }
}

void TNavButtonEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled() || !FNavStyle.Contains(nsAllowTimer))
    return;
  // Made at the first press and used again for later ones; the button owns it.
  if (!FRepeatTimer) {
    FRepeatTimer = new TTimer(this);
    FRepeatTimer->OnTimer = [this](TObject* Sender) { TimerExpired(Sender); };
  }
  // Set at each press, because the last repeat left the interval at 100.
  FRepeatTimer->SetInterval(400);
  FRepeatTimer->SetEnabled(true);
}

void TNavButtonEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The timer stops before the inherited method handles the release, so no repeated click can come
  // in while that click is still at work.
  if (FRepeatTimer)
    FRepeatTimer->SetEnabled(false);
  inherited::MouseUp(Button, Shift, X, Y);
}

// Held down, the button clicks again every 100 ms after the first 400.
void TNavButtonEh::TimerExpired(TObject*)
{
  FRepeatTimer->SetInterval(100);
  // A button that is no longer held down, or was disabled by the last step, as "next" is at the
  // end of the data, does not click; the timer itself runs on until the mouse is released.
  if (FState != bsDown || !Enabled())
    return;
  try {
    // The capture is taken again before each click, so that the release still reaches this button
    // and MouseUp stops the timer.
    SetMouseCapture(true);
    Click();
  } catch (...) {
    // Without this a failing click would raise the same error again every 100 ms.
    FRepeatTimer->SetEnabled(false);
    throw;
  }
}

// ---------------------------------------------------------------------------
// TNavDataLinkEh

TNavDataLinkEh::~TNavDataLinkEh()
{
  FNavigator = nullptr;
}

void TNavDataLinkEh::EditingChanged()
{
  // This and the two events below recompute all button states from the dataset; the link keeps no
  // state of its own.
  if (FNavigator)
    FNavigator->UpdateButtonStates();
}

void TNavDataLinkEh::DataSetChanged()
{
  if (FNavigator)
    FNavigator->UpdateButtonStates();
}

void TNavDataLinkEh::ActiveChanged()
{
  if (FNavigator)
    FNavigator->UpdateButtonStates();
}

// ---------------------------------------------------------------------------
// TDBGridEhNavigatorPanel: making, settings and hints.

TDBGridEhNavigatorPanel::TDBGridEhNavigatorPanel(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(std::make_unique<TNavDataLinkEh>(this)),
      FHints(std::make_unique<TStringList>()), FDefHints(std::make_unique<TStringList>())
{
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
  SetDoubleBuffered(true);
  // Without a tab stop BtnMouseDown leaves the keyboard focus with the grid.
  SetTabStop(false);
  // The buttons must exist before ApplyHints, which writes into each entry of NavButtons.
  InitButtons();
  ApplyHints();
}

TDBGridEhNavigatorPanel::~TDBGridEhNavigatorPanel()
{
  // The search panel belongs to the grid: it leaves before the children go.
  if (FSearchPanelControl && FSearchPanelControl->Parent() == this)
    RunReportingErrors(this, [this] { FSearchPanelControl->SetParent(nullptr); });
  // From here on neither Notification nor AlignElements touches the search panel.
  FSearchPanelControl = nullptr;
  // The source's dataset may fetch again for the links that stay.
  RunReportingErrors(this, [this] { FDataLink->SetDataSource(nullptr); });
}

void TDBGridEhNavigatorPanel::InitButtons()
{
  // Information boxes and dividers are navigator buttons with a painter. They start without size;
  // UpdateInfo measures the boxes and AlignElements places them all.
  auto MakeElement = [this](TNotifyEvent Painter) {
    auto* B = new TNavButtonEh(this);
    B->SetParent(this);
    B->FOnPaint = std::move(Painter);
    B->SetBounds(0, 0, 0, 0);
    return B;
  };
  FRecordsInfoPanel = MakeElement([this](TObject* Sender) { PaintRecordsInfo(Sender); });
  FNavButtonsDivider = MakeElement([this](TObject* Sender) { PaintDivider(Sender); });
  for (Integer I = 0; I <= Integer(nbRefreshEh); ++I) {
    auto* B = new TNavButtonEh(this);
    B->FIndex = TNavigateBtnEh(I);
    B->FImageIndex = I;
    B->FNavStyle = {nsFocusRect};
    // Only the single steps repeat while the button is held down.
    if (B->FIndex == nbPriorEh || B->FIndex == nbNextEh)
      B->FNavStyle.Include(nsAllowTimer);
    B->SetFlat(true);
    B->SetParent(this);
    B->SetBounds(0, 0, MinBtnSize.X, MinBtnSize.Y);
    // The kind is copied into the handler, so the click needs nothing from the button itself.
    B->OnClick = [this, Index = B->FIndex](TObject*) { NavBtnClick(Index); };
    B->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
      BtnMouseDown(Sender, Button, Shift, X, Y);
    };
    NavButtons[std::size_t(I)] = B;
  }
  FSelectionInfoDivider = MakeElement([this](TObject* Sender) { PaintDivider(Sender); });
  FSelectionInfoPanel = MakeElement([this](TObject* Sender) { PaintSelectionInfo(Sender); });
  FSelectionInfoPanel->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                          Integer Y) { SelectionInfoMouseUp(Sender, Button, Shift, X, Y); };
  // Both stay hidden until UpdateInfo has a text of totals to show.
  FSelectionInfoPanel->SetVisible(false);
  FSelectionInfoDivider->SetVisible(false);
}

void TDBGridEhNavigatorPanel::ApplyHints()
{
  // The default texts are read anew at each call, so they follow the current language. Their order
  // must be that of TNavigateBtnEh.
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  FDefHints->Clear();
  for (const String& H : {T->FirstRecordEh(), T->PriorRecordEh(), T->NextRecordEh(), T->LastRecordEh(),
                          T->InsertRecordEh(), T->DeleteRecordEh(), T->EditRecordEh(), T->PostEditEh(),
                          T->CancelEditEh(), T->RefreshRecordEh()})
    FDefHints->Add(H);
  for (Integer I = 0; I < Integer(NavButtons.size()); ++I) {
    String H = FDefHints->Strings(I);
    // An own hint replaces the default only where it is not empty: a list of "" and "Back" changes
    // the second button alone. A list shorter than the buttons is allowed.
    if (I < FHints->Count() && !FHints->Strings(I).isEmpty())
      H = FHints->Strings(I);
    NavButtons[std::size_t(I)]->SetHint(H);
    NavButtons[std::size_t(I)]->SetShowHint(true);
  }
}

void TDBGridEhNavigatorPanel::SetHints(TStrings* Value)
{
  // A list equal to the defaults is stored as no list at all; otherwise those texts would stay
  // fixed when the language changes. Null clears the own hints too.
  if (Value && Value->Text() == FDefHints->Text())
    FHints->Clear();
  else if (Value)
    FHints->Assign(Value);
  else
    FHints->Clear();
  ApplyHints();
}

TCustomDBGridEh* TDBGridEhNavigatorPanel::Grid() const
{
  // Null while the navigator has no parent or stands in something other than a grid, so callers
  // test the result.
  return Parent() ? dynamic_cast<TCustomDBGridEh*>(Parent()->Parent()) : nullptr;
}

void TDBGridEhNavigatorPanel::SetDataSource(TDataSource* Value)
{
  if (Value == FDataLink->DataSource())
    return;
  FDataLink->SetDataSource(Value);
  // Lets Notification detach the link when the source is freed elsewhere.
  if (Value)
    Value->FreeNotification(this);
  // While the form is loading the states wait for Loaded.
  if (!ComponentState().Contains(csLoading))
    UpdateButtonStates();
}

void TDBGridEhNavigatorPanel::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  // Each pointer is tested on its own, since one component may fill several places, such as the
  // same list for Images and DisabledImages.
  if (FDataLink && AComponent == FDataLink->DataSource())
    FDataLink->SetDataSource(nullptr);
  if (AComponent == FImages)
    FImages = nullptr;
  if (AComponent == FDisabledImages)
    FDisabledImages = nullptr;
  if (AComponent == FSearchPanelControl)
    FSearchPanelControl = nullptr;
}

// The elements belong to the navigator, never to a form description.
void TDBGridEhNavigatorPanel::GetChildren(const TGetChildProc&, TComponent*) {}

void TDBGridEhNavigatorPanel::SetVisibleButtons(TNavButtonSetEh Value)
{
  if (Value == FVisibleButtons)
    return;
  FVisibleButtons = Value;
  VisibilityChanged();
}

void TDBGridEhNavigatorPanel::SetVisibleItems(TGridSBItemsEh Value)
{
  if (Value == FVisibleItems)
    return;
  FVisibleItems = Value;
  VisibilityChanged();
  if (TCustomDBGridEh* G = Grid())
    G->Invalidate();
}

void TDBGridEhNavigatorPanel::SetImages(TCustomImageList* Value)
{
  FImages = Value;
  if (Value)
    Value->FreeNotification(this);
  VisibilityChanged();
}

void TDBGridEhNavigatorPanel::SetDisabledImages(TCustomImageList* Value)
{
  FDisabledImages = Value;
  if (Value)
    Value->FreeNotification(this);
  VisibilityChanged();
}

void TDBGridEhNavigatorPanel::SetFlat(bool Value)
{
  if (Value == FFlat)
    return;
  FFlat = Value;
  for (TNavButtonEh* B : NavButtons)
    B->SetFlat(Value);
  Invalidate();
}

void TDBGridEhNavigatorPanel::SetBorderColor(TColor Value)
{
  if (Value == FBorderColor)
    return;
  FBorderColor = Value;
  Invalidate();
}

void TDBGridEhNavigatorPanel::SetSearchPanelControl(TCustomControl* Value)
{
  if (Value == FSearchPanelControl)
    return;
  // The old control is taken out only while it still stands here. It is left without a parent;
  // SetNavigatorSearchPanelControl of the scroll-bar panel hands it back to the grid.
  if (FSearchPanelControl && FSearchPanelControl->Parent() == this)
    FSearchPanelControl->SetParent(nullptr);
  FSearchPanelControl = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->SetParent(this);
  }
  // ResetWidth leads to a new layout only when the width changes, so AlignElements is called as
  // well: a control swapped for one of equal width still needs its place.
  ResetWidth();
  AlignElements();
}

// Carries the two visibility sets and the image lists over to the elements, then has them measured
// and laid out anew.
void TDBGridEhNavigatorPanel::VisibilityChanged()
{
  FRecordsInfoPanel->SetVisible(FVisibleItems.Contains(gsbiRecordsInfoEh));
  bool AnyButton = false;
  for (TNavButtonEh* B : NavButtons) {
    // A button needs both its own entry in the button set and the navigator's entry in the item
    // set.
    const bool Shown = FVisibleButtons.Contains(B->FIndex) && FVisibleItems.Contains(gsbiNavigator);
    B->SetVisible(Shown);
    B->SetImages(FImages);
    B->SetDisabledImages(FDisabledImages);
    AnyButton = AnyButton || Shown;
  }
  // The divider stands between the records count and the buttons, so it shows only when both sides
  // do.
  FNavButtonsDivider->SetVisible(FRecordsInfoPanel->Visible() && AnyButton);
  // Comes after the visibilities are set, because the width it leads to adds up the visible
  // elements only.
  UpdateInfo();
  if (auto* Owner = dynamic_cast<TWinControl*>(Parent()))
    Owner->Realign();
  Invalidate();
}

void TDBGridEhNavigatorPanel::Loaded()
{
  inherited::Loaded();
  AlignElements();
  ApplyHints();
  UpdateButtonStates();
}

// ---------------------------------------------------------------------------
// Layout.

Integer TDBGridEhNavigatorPanel::AlignElements()
{
  // Places the elements from left to right: records count, divider, buttons, search panel,
  // divider, totals. Buttons are squares of side H: in a client height of 17 each is 16 by 16,
  // below the border line.
  const Integer H = std::max(ClientHeight() - 1, 0);
  const Integer Top = 1;   // the border line along the top edge
  Integer X = 0;
  auto Place = [&](TControl* C, Integer W) {
    // A hidden element gets no size and does not move X, so the following ones close up.
    if (!C->Visible()) {
      C->SetBounds(X, Top, 0, 0);
      return;
    }
    C->SetBounds(X, Top, W, H);
    X += W;
  };
  // The information boxes keep the width that UpdateInfo measured for their text; only their place
  // and height are set here.
  Place(FRecordsInfoPanel, FRecordsInfoPanel->Width());
  Place(FNavButtonsDivider, DividerWidth());
  ButtonWidth = H;
  for (TNavButtonEh* B : NavButtons) {
    if (!B->Visible()) {
      B->SetBounds(Width() + 10, Top, H, H);   // beyond the right edge
      continue;
    }
    B->SetBounds(X, Top, H, H);
    X += H;
  }
  if (FSearchPanelControl && FSearchPanelControl->Visible()) {
    // A search panel computes its width from the height; another control keeps the width it has.
    auto* SP = dynamic_cast<TSearchPanelControlEh*>(FSearchPanelControl);
    const Integer W = SP ? SP->CalcAutoWidthForHeight(H) : FSearchPanelControl->Width();
    FSearchPanelControl->SetBounds(X, Top, W, H);
    X += W;
  }
  Place(FSelectionInfoDivider, DividerWidth());
  Place(FSelectionInfoPanel, FSelectionInfoPanel->Width());
  return X;
}

Integer TDBGridEhNavigatorPanel::OptimalWidth()
{
  // Without a window handle there is nothing to measure yet.
  if (!HandleAllocated())
    return 0;
  const Integer H = ClientHeight();
  Integer W = 0;
  if (FRecordsInfoPanel->Visible())
    W += FRecordsInfoPanel->Width();
  if (FNavButtonsDivider->Visible())
    W += DividerWidth();
  // A button counts here with the full client height, one pixel more than AlignElements gives it:
  // ten buttons at height 17 ask for 170 pixels and take 160.
  for (TNavButtonEh* B : NavButtons)
    if (B->Visible())
      W += H;
  if (FSelectionInfoPanel->Visible())
    W += DividerWidth() + FSelectionInfoPanel->Width();
  if (FSearchPanelControl && FSearchPanelControl->Visible())
    if (auto* SP = dynamic_cast<TSearchPanelControlEh*>(FSearchPanelControl))
      W += SP->CalcAutoWidthForHeight(H);
  // The sum is a client width; the difference adds the control's own borders.
  return W + (Width() - ClientWidth());
}

void TDBGridEhNavigatorPanel::ResetWidth()
{
  // The wanted width is capped by what the host grants: 300 wanted and 220 granted give 220. As
  // the layout starts at the left, the totals at the right end are cut off first.
  Integer W = OptimalWidth();
  if (auto* Panel = dynamic_cast<TGridScrollBarPanelControlEh*>(Parent()))
    W = std::min(W, Panel->MaxSizeForExtraPanel());
  W = std::max(W, 0);
  // Only a real change is passed on to the parent. This also ends the circle in which the parent's
  // Resize calls ResetWidth again.
  if (W != Width()) {
    SetWidth(W);
    if (auto* Owner = dynamic_cast<TWinControl*>(Parent()))
      Owner->Realign();
  }
}

void TDBGridEhNavigatorPanel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // Compared before the inherited call overwrites the old size; a mere move needs no new layout.
  const bool Resized = AWidth != Width() || AHeight != Height();
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (Resized)
    AlignElements();
}

// ---------------------------------------------------------------------------
// Button states and information.

static bool NavOnGroupRow(TCustomDBGridEh* G)
{
  // Without grouping, or without a current node, the row counts as a data row.
  if (!G || !G->IsGroupingWorks() || !G->CurGroupDataNode())
    return false;
  return G->CurGroupDataNode()->NodeType() != dntDataSetRecordEh;
}

void TDBGridEhNavigatorPanel::UpdateButtonStates()
{
  // Dataset events can still come in while the navigator is being destroyed.
  if (ComponentState().Contains(csDestroying))
    return;
  TCustomDBGridEh* G = Grid();
  const bool Active = FDataLink->Active() && Enabled();
  // When the link is inactive or the navigator disabled there is no dataset, On stays false
  // throughout, and the buttons are all greyed.
  TDataSet* DS = Active ? FDataLink->DataSet() : nullptr;
  std::array<bool, 10> On{};
  if (DS) {
    const bool Up = !DS->Bof();
    const bool Down = !DS->Eof();
    // A read-only grid blocks changes even when the dataset would allow them.
    const bool CanModify = DS->CanModify() && !(G && G->ReadOnly());
    const bool DataRow = !NavOnGroupRow(G);
    const TDBGridEhAllowedOperations Ops =
      G ? G->AllowedOperations() : TDBGridEhAllowedOperations{alopInsertEh, alopUpdateEh, alopDeleteEh, alopAppendEh};
    const bool Editing = FDataLink->Editing();
    const bool Empty = DS->IsEmpty();
    On[nbFirstEh] = On[nbPriorEh] = Up;
    On[nbNextEh] = On[nbLastEh] = Down;
    // One of the two rights is enough: NavBtnClick inserts when inserting is allowed and appends
    // otherwise. Group rows are no records, so insert, delete and edit are off there.
    On[nbInsertEh] = CanModify && DataRow && (Ops.Contains(alopInsertEh) || Ops.Contains(alopAppendEh));
    On[nbDeleteEh] = CanModify && Ops.Contains(alopDeleteEh) && DataRow && !Empty;
    // Editing an empty dataset starts a new record, so it is offered only where inserting is
    // possible: an empty dataset with only alopUpdateEh allowed keeps the button off.
    On[nbEditEh] = CanModify && !Editing && Ops.Contains(alopUpdateEh) && DataRow && !(!On[nbInsertEh] && Empty);
    On[nbPostEh] = On[nbCancelEh] = CanModify && Editing;
    On[nbRefreshEh] = true;
  }
  for (TNavButtonEh* B : NavButtons)
    B->SetEnabled(On[std::size_t(B->FIndex)]);
  UpdateInfo();
}

String TDBGridEhNavigatorPanel::RecordsInfoText()
{
  TCustomDBGridEh* G = Grid();
  // Both the navigator's and the grid's link must be active; otherwise the empty text makes the
  // box zero wide.
  if (!G || !FDataLink->Active() || !G->DataLink()->Active())
    return String();
  // Gives "1250" or, with three rows selected, "1250 (3)".
  String Text = QString::number(G->SumList()->RecordCount());
  if (G->SelectedRows()->Count() > 0)
    Text += QStringLiteral(" (%1)").arg(G->SelectedRows()->Count());
  return Text;
}

void TDBGridEhNavigatorPanel::UpdateInfo()
{
  // Measures the two information boxes and refreshes their texts; called on selection changes and
  // at the end of UpdateButtonStates and VisibilityChanged.
  if (ComponentState().Contains(csDestroying))
    return;
  TCustomDBGridEh* G = Grid();
  const bool Indicator = G && G->Options().Contains(dgIndicator);
  // With an indicator column the boxes are at least as wide as it is: a text of 30 pixels beside a
  // column of 40 gives 40.
  const Integer MinWidth = Indicator ? G->CalcIndicatorColWidth() : 0;
  FRecordsInfoText = RecordsInfoText();
  Integer RecW = 0;
  if (!FRecordsInfoText.isEmpty() && G) {
    Canvas()->Font()->Assign(G->Font());
    RecW = std::max(Canvas()->TextWidth(QLatin1Char(' ') + FRecordsInfoText + QLatin1Char(' ')), MinWidth);
  }
  // Compared before the new width is set; the branch without totals needs it to decide whether the
  // layout changes at all.
  const bool RecResized = RecW != FRecordsInfoPanel->Width();
  FRecordsInfoPanel->SetWidth(RecW);
  FRecordsInfoPanel->Invalidate();

  if (!FVisibleItems.Contains(gsbiSelAggregationInfoEh) || !HandleAllocated()) {
    FSelectionInfoPanel->SetVisible(false);
    FSelectionInfoDivider->SetVisible(false);
    // The old places must go with the box, as they belong to totals that are no longer shown.
    FSelectionInfoData.clear();
    if (RecResized)
      ResetWidth();
    return;
  }
  // The call also refills FSelectionInfoData, so the painted text and the places for the mouse
  // come from the same pass.
  FSelectionInfoPanelText = GetSelectionInfoPanelText();
  const bool Shown = !FSelectionInfoPanelText.isEmpty();
  FSelectionInfoPanel->SetVisible(Shown);
  FSelectionInfoDivider->SetVisible(Shown);
  if (Shown && G) {
    Canvas()->Font()->Assign(G->Font());
    FSelectionInfoPanel->SetWidth(
      std::max(Canvas()->TextWidth(QLatin1Char(' ') + FSelectionInfoPanelText + QLatin1Char(' ')), MinWidth));
  }
  FSelectionInfoPanel->Invalidate();
  // The navigator's width follows from the box widths set above. AlignElements then runs in any
  // case, since an unchanged width triggers no layout although the boxes inside may have changed.
  ResetWidth();
  AlignElements();
}

// ---------------------------------------------------------------------------
// Selection totals.

namespace {

bool IsSummableVarType(TVarType T)
{
  // Texts, dates and Booleans are left out: the text "12" is counted as a cell but not added up.
  switch (T) {
  case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varShortInt:
  case varByte: case varWord: case varLongWord: case varInt64: case varUInt64: case varFMTBcd:
    return true;
  default:
    return false;
  }
}

// Running totals: numbers add up; dates are counted and give the range
// only when no number was selected, and are never summed. The server's NaN
// and infinities have no exact decimal: they make the sum and the average
// what the server's own sum gives (NaN, or an infinity) and stay out of the
// range.
struct TNavAggregateEh {
  TExactSumEh Sum;
  // Adds NaN and infinities as plain doubles, which gives their usual result: two infinities of
  // one sign stay infinite, two of opposite signs become NaN.
  double NotFinite = 0;
  bool HasNotFinite = false;
  Integer Count = 0;
  // Counts the numeric values, NaN and infinities included, while Count takes in each value that
  // is not empty.
  Integer Numbers = 0;
  Variant Min = Null;
  Variant Max = Null;
  Variant DateMin = Null;
  Variant DateMax = Null;

  // Takes one cell. For 5, "abc", Null and a date, Count becomes 3 and Numbers 1; sum and range
  // come from the 5, and the date's range is not used because a number was found.
  void Add(const Variant& V)
  {
    if (VarIsNull(V) || VarIsEmpty(V))
      return;
    if (VarIsStr(V) && VarToStr(V).isEmpty())
      return;
    ++Count;
    // The mask strips the array and reference flags, leaving the bare type code.
    const TVarType T = VarType(V) & varTypeMask;
    if (T == varDate) {
      if (VarIsNull(DateMin) || VarCompareValue(V, DateMin) == vrLessThan)
        DateMin = V;
      if (VarIsNull(DateMax) || VarCompareValue(V, DateMax) == vrGreaterThan)
        DateMax = V;
      return;
    }
    if (!IsSummableVarType(T))
      return;
    ++Numbers;
    if ((T == varDouble || T == varSingle) && !std::isfinite(V.AsDouble())) {
      NotFinite += V.AsDouble();
      HasNotFinite = true;
      return;
    }
    // Smallest and largest are kept and compared as FMTBcd, so integers, currency and floating
    // values of different columns meet in one type.
    const Variant D = VarAsType(V, varFMTBcd);
    Sum.Add(V);
    if (VarIsNull(Min) || VarCompareValue(D, Min) == vrLessThan)
      Min = D;
    if (VarIsNull(Max) || VarCompareValue(D, Max) == vrGreaterThan)
      Max = D;
  }
};

} // namespace

// Works in two steps: the kind of selection is turned into lists of row numbers and columns, then
// each cell of their crossing goes into the running totals. The result holds sum, count, average,
// minimum and maximum, in that order.
bool TDBGridEhNavigatorPanel::GetGridAggrInfo(std::array<Variant, 5>& ResultArr)
{
  // Set first, so that each early return leaves a count of 0 and Null for the rest.
  ResultArr = {Null, Variant(0), Null, Null, Null};
  TCustomDBGridEh* G = Grid();
  if (!G || !G->Selection() || G->Selection()->SelectionType() == gstNon || !G->DataLink()->Active())
    return false;
  // Rows are read in place through the memory table's instant-read calls, so this code does not
  // move the dataset's current record. Without such a table there are no totals.
  IMemTableEh* MT = G->IntMemTable();
  if (!MT)
    return false;
  TDBGridEhSelection* Sel = G->Selection();
  TDBGridColumnsEh* Cols = G->Columns();
  std::vector<TColumnEh*> Columns;
  std::vector<Integer> Rows;
  auto VisibleColumns = [&] {
    for (Integer I = 0; I < Cols->Count(); ++I)
      if (Cols->Columns(I)->Visible())
        Columns.push_back(Cols->Columns(I));
  };
  auto AllRows = [&] {
    for (Integer R = 0; R < MT->InstantReadRowCount(); ++R)
      Rows.push_back(R);
  };
  switch (Sel->SelectionType()) {
  case gstRectangle: {
    const Integer Top = MT->InstantReadIndexOfBookmark(Sel->Rect()->TopRow());
    const Integer Bottom = MT->InstantReadIndexOfBookmark(Sel->Rect()->BottomRow());
    // A negative index for the top or the bottom row yields no rows at all.
    for (Integer R = Top; R <= Bottom && R >= 0; ++R)
      Rows.push_back(R);
    // Hidden columns inside the rectangle do not count, as the user does not see them selected.
    for (Integer C = Sel->Rect()->LeftCol(); C <= Sel->Rect()->RightCol(); ++C)
      if (C >= 0 && C < Cols->Count() && Cols->Columns(C)->Visible())
        Columns.push_back(Cols->Columns(C));
    break;
  }
  case gstColumns:
    AllRows();
    for (Integer I = 0; I < Sel->Columns()->Count(); ++I)
      Columns.push_back(Sel->Columns()->Items(I));
    break;
  case gstAll:
    AllRows();
    VisibleColumns();
    break;
  case gstRecordBookmarks:
    for (Integer I = 0; I < Sel->Rows()->Count(); ++I) {
      // A bookmark without a row in the table is skipped; the other selected rows still count.
      const Integer R = MT->InstantReadIndexOfBookmark(Sel->Rows()->Items(I));
      if (R >= 0)
        Rows.push_back(R);
    }
    VisibleColumns();
    break;
  case gstNon:
    return false;
  }
  TNavAggregateEh A;
  for (Integer R : Rows) {
    // The row count is asked for again at each row, so a table that shrank meanwhile ends the walk
    // with what was added so far.
    if (R < 0 || R >= MT->InstantReadRowCount())
      break;
    MT->InstantReadEnter(R);
    // Runs at the end of each turn, also when reading a field raises, so each InstantReadEnter is
    // matched by its InstantReadLeave.
    ScopeExit Leave([MT] { MT->InstantReadLeave(); });
    // A column without a field supplies Null, which Add does not count.
    for (TColumnEh* C : Columns)
      A.Add(C->Field() ? C->Field()->AsVariant() : Null);
  }
  ResultArr[1] = Variant(A.Count);
  // NaN or an infinity among the cells decides sum and average, given as text; the range still
  // comes from the finite numbers and stays Null if there were none.
  if (A.HasNotFinite) {
    const String Text = std::isnan(A.NotFinite) ? QStringLiteral("NaN")
                        : A.NotFinite > 0      ? QStringLiteral("Infinity")
                                               : QStringLiteral("-Infinity");
    ResultArr[0] = Variant(Text);
    ResultArr[2] = Variant(Text);
    ResultArr[3] = A.Min;
    ResultArr[4] = A.Max;
  } else if (A.Numbers > 0) {
    ResultArr[0] = A.Sum.Sum();
    // The average comes from the object that received the finite numbers only, so texts and dates
    // raise the count without lowering the average.
    ResultArr[2] = A.Sum.Average();
    ResultArr[3] = A.Min;
    ResultArr[4] = A.Max;
  } else {
    // With no number selected the range is that of the dates; sum and average keep their Null and
    // are left out of the text.
    ResultArr[3] = A.DateMin;
    ResultArr[4] = A.DateMax;
  }
  return true;
}

String TDBGridEhNavigatorPanel::GetSelectionInfoPanelText()
{
  // Cleared before anything can fail, so an early return leaves no places of an older text behind.
  FSelectionInfoData.clear();
  std::array<Variant, 5> Values;
  if (!GetGridAggrInfo(Values))
    return String();
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  // Must keep the order in which GetGridAggrInfo fills its array.
  const std::array<String, 5> Labels = {T->GridSelectionInfo_Sum(), T->GridSelectionInfo_Cnt(),
                                        T->GridSelectionInfo_Evg(), T->GridSelectionInfo_Min(),
                                        T->GridSelectionInfo_Max()};
  TCustomDBGridEh* G = Grid();
  // The places below are valid only for the font that PaintSelectionInfo uses, so the same one is
  // set before measuring.
  if (G)
    Canvas()->Font()->Assign(G->Font());
  String Text;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    if (VarIsNull(Values[I]))
      continue;
    if (!Text.isEmpty())
      Text += QStringLiteral("   ");
    Text += QLatin1Char(' ') + Labels[I] + QStringLiteral(": ");
    const String ValueText = VarToStr(Values[I]);
    TSelectionInfoPanelDataItemEh Item;
    Item.Text = ValueText;
    // Measured as painted: after the leading blank of the box.
    Item.Start = Canvas()->TextWidth(QLatin1Char(' ') + Text);
    Text += ValueText;
    // The whole text up to here is measured rather than the pieces added up, as it is painted in
    // one go. Start and Finish enclose the value without its label, so a click on the label finds
    // nothing.
    Item.Finish = Canvas()->TextWidth(QLatin1Char(' ') + Text);
    FSelectionInfoData.push_back(Item);
  }
  if (!Text.isEmpty())
    Text += QLatin1Char(' ');
  return Text;
}

// ---------------------------------------------------------------------------
// Actions.

bool TDBGridEhNavigatorPanel::CheckConfirmDelete()
{
  TCustomDBGridEh* G = Grid();
  return G && G->Options().Contains(dgConfirmDelete);
}

void TDBGridEhNavigatorPanel::NavBtnClick(TNavigateBtnEh Index)
{
  TDataSet* DS = FDataLink->DataSet();
  // The order is BeforeAction, the grid's own handler, the built-in action, then OnNavClick.
  // Without an active dataset only OnNavClick is called.
  if (DS && DS->Active()) {
    if (BeforeAction)
      BeforeAction(this, Index);
    TCustomDBGridEh* G = Grid();
    bool Handled = false;
    if (G)
      G->NavigatorPanelButtonClick(Index, Handled);
    // The grid can take the click over by setting Handled; the dataset is then left alone.
    if (!Handled) {
      switch (Index) {
      case nbFirstEh: DS->First(); break;
      case nbPriorEh: DS->Prior(); break;
      case nbNextEh: DS->Next(); break;
      case nbLastEh: DS->Last(); break;
      // With a grid the new record goes through its own methods, and it is appended when the grid
      // allows appending but not inserting.
      case nbInsertEh:
        if (!G)
          DS->Insert();
        else if (G->AllowedOperations().Contains(alopInsertEh))
          G->DataInsert();
        else
          G->DataAppend();
        break;
      case nbDeleteEh: DeleteSelection(G); break;
      case nbEditEh: DS->Edit(); break;
      case nbPostEh: DS->Post(); break;
      case nbCancelEh: DS->Cancel(); break;
      case nbRefreshEh: DS->Refresh(); break;
      }
    }
  }
  if (OnNavClick)
    OnNavClick(this, Index);
}

// Rows or everything selected go through the grid's delete command; else
// the current record goes, asked first when the grid asks.
void TDBGridEhNavigatorPanel::DeleteSelection(TCustomDBGridEh* G)
{
  TDataSet* DS = FDataLink->DataSet();
  const TDBGridEhSelectionType Kind = G && G->Selection() ? G->Selection()->SelectionType() : gstNon;
  if (Kind == gstRecordBookmarks || Kind == gstAll) {
    // The installed delete command of the clipboard tools does the whole job, so no question is
    // asked here.
    if (DeleteDBGridEhSelection) {
      DeleteDBGridEhSelection(G, false);
      return;
    }
    // Without the clipboard tools: the selected rows go after the grid's
    // own question; a whole-grid selection is not deleted blindly.
    if (Kind == gstRecordBookmarks && G->ConfirmDelete()) {
      G->SelectedRows()->Delete();
      return;
    }
    if (Kind == gstAll &&
        MessageDlg(GridLibLanguageConsts()->DeleteAllRecordsQuestionEh(), mtConfirmation, {mbOK, mbCancel}) == mrOk) {
      // Controls stay off for the whole loop, so the grid does not follow each deletion; the guard
      // switches them on again even when a deletion raises.
      DS->DisableControls();
      ScopeExit Restore([DS] { DS->EnableControls(); });
      DS->First();
      // A deletion makes a neighbouring record current, so the loop needs no step of its own and
      // ends when the dataset is empty.
      while (!DS->IsEmpty())
        DS->Delete();
    }
    // A refused question ends here as well; falling through would delete the current record
    // instead.
    return;
  }
  // Selected columns and rectangles come here too: they delete the current record only, not the
  // rows they touch.
  if (CheckConfirmDelete() &&
      MessageDlg(GridLibLanguageConsts()->DeleteRecordEh() + QLatin1Char('?'), mtConfirmation, {mbOK, mbCancel}) !=
        mrOk)
    return;
  DS->Delete();
}

void TDBGridEhNavigatorPanel::SetFocusedButton(TNavigateBtnEh Value)
{
  if (Value == FFocusedButton)
    return;
  // Both buttons are repainted: the old one loses the focus frame and the new one gains it.
  NavButtons[std::size_t(FFocusedButton)]->Invalidate();
  FFocusedButton = Value;
  NavButtons[std::size_t(FFocusedButton)]->Invalidate();
}

void TDBGridEhNavigatorPanel::BtnMouseDown(TObject* Sender, TMouseButton, TShiftState, Integer, Integer)
{
  auto* B = dynamic_cast<TNavButtonEh*>(Sender);
  if (!B)
    return;
  // The grid gets the focus first, so that the record commands work on the grid the user is in;
  // the navigator takes it over below only when it is a tab stop.
  if (TCustomDBGridEh* G = Grid(); G && G->CanFocus() && !G->Focused())
    G->SetFocus();
  SetFocusedButton(B->FIndex);
  if (TabStop() && CanFocus())
    SetFocus();
}

void TDBGridEhNavigatorPanel::WMGetDlgCode(TMessage& Message)
{
  // Without this answer the form would use the arrow keys to move between controls, and KeyDown
  // would not see them.
  Message.Result = DLGC_WANTARROWS;
}

void TDBGridEhNavigatorPanel::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  const Integer Step = Key == VK_RIGHT ? 1 : Key == VK_LEFT ? -1 : 0;
  if (Key == VK_SPACE) {
    // Space presses the remembered button, provided it is enabled.
    if (NavButtons[std::size_t(FFocusedButton)]->Enabled())
      NavButtons[std::size_t(FFocusedButton)]->Click();
    return;
  }
  if (Step == 0)
    return;
  // Steps over hidden buttons and stops at either end without wrapping: with only "first" and
  // "next" visible, the right arrow goes from the one straight to the other.
  for (Integer I = Integer(FFocusedButton) + Step; I >= 0 && I < Integer(NavButtons.size()); I += Step)
    if (NavButtons[std::size_t(I)]->Visible()) {
      SetFocusedButton(TNavigateBtnEh(I));
      break;
    }
}

void TDBGridEhNavigatorPanel::SelectionInfoMouseUp(TObject*, TMouseButton, TShiftState, Integer X, Integer Y)
{
  // X is relative to the totals box, as are the stored places. Start belongs to a value and Finish
  // does not; a click between two values opens no menu.
  for (const TSelectionInfoPanelDataItemEh& Item : FSelectionInfoData) {
    if (X < Item.Start || X >= Item.Finish)
      continue;
    TDBGridEhRes* Res = DBGridEhRes();
    // The text must be in place before the menu opens, since Copy1Click reads it from there.
    Res->Copy1->SetHint(Item.Text);
    const TPoint P = FSelectionInfoPanel->ClientToScreen(TPoint(X, Y));
    Res->PopupMenu1->Popup(P.X, P.Y);
    return;
  }
}

// ---------------------------------------------------------------------------
// Painting.

void TDBGridEhNavigatorPanel::Paint()
{
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  TCustomDBGridEh* G = Grid();
  const TColor From = G ? G->Color() : clWindow;
  const TColor To = G ? G->FixedColor() : clBtnFace;
  // Flat fills with a gradient from the grid's cell colour to its fixed colour; otherwise the
  // fixed colour alone is used. Without a grid, system colours stand in.
  if (FFlat) {
    FillVerticalGradientEh(C, R, From, To);
  } else {
    C->Brush()->SetColor(To);
    C->FillRect(R);
  }
  // The border along the top and down the right edge.
  C->Pen()->SetColor(FBorderColor);
  // The elements start at row 1, so the line along the top is not covered by them.
  C->MoveTo(R.Left, R.Top);
  C->LineTo(R.Right - 1, R.Top);
  C->LineTo(R.Right - 1, R.Bottom);
}

void TDBGridEhNavigatorPanel::PaintDivider(TObject* Sender)
{
  auto* D = static_cast<TNavButtonEh*>(Sender);
  TCanvas* C = D->Canvas();
  C->Pen()->SetColor(FBorderColor);
  // The line takes the first pixel column; the rest of DividerWidth stays free as a gap before the
  // next element.
  C->MoveTo(0, 0);
  C->LineTo(0, D->Height());
}

void TDBGridEhNavigatorPanel::PaintRecordsInfo(TObject* Sender)
{
  auto* P = static_cast<TNavButtonEh*>(Sender);
  TCustomDBGridEh* G = Grid();
  if (!G || FRecordsInfoText.isEmpty())
    return;
  TCanvas* C = P->Canvas();
  C->Font()->SetName(G->Font()->Name());
  // One size smaller than the navigator's own font but never below 1; the face and colour are the
  // grid's.
  C->Font()->SetSize(std::max(Font()->Size() - 1, 1));
  C->Font()->SetColor(G->Font()->Color());
  // A clear brush lets the navigator's background show behind the text; the solid style is
  // restored below for later painting on this canvas.
  C->Brush()->SetStyle(bsClear);
  const TSize S = C->TextExtent(FRecordsInfoText);
  C->TextOut((P->Width() - S.cx) / 2, (P->Height() - S.cy) / 2, FRecordsInfoText);
  C->Brush()->SetStyle(bsSolid);
}

void TDBGridEhNavigatorPanel::PaintSelectionInfo(TObject* Sender)
{
  auto* P = static_cast<TNavButtonEh*>(Sender);
  TCustomDBGridEh* G = Grid();
  if (!G || FSelectionInfoPanelText.isEmpty())
    return;
  TCanvas* C = P->Canvas();
  C->Font()->Assign(G->Font());
  C->Brush()->SetStyle(bsClear);
  const TSize S = C->TextExtent(FSelectionInfoPanelText);
  // Starts one blank in, the same blank that GetSelectionInfoPanelText puts in front when it
  // measures; changing one without the other shifts the places that react to the mouse.
  C->TextOut(C->TextWidth(QStringLiteral(" ")), (P->Height() - S.cy) / 2, FSelectionInfoPanelText);
  C->Brush()->SetStyle(bsSolid);
}

// ---------------------------------------------------------------------------
// TDBGridEhScrollBarPanelControl

TDBGridEhScrollBarPanelControl::TDBGridEhScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind)
    : TGridScrollBarPanelControlEh(AOwner, AKind)
{
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetParentBackground(false);
  // Made for the vertical kind too, where it stays hidden because UpdateNavigator returns early;
  // the other methods can therefore use it without a null test.
  FExtraPanel = new TDBGridEhNavigatorPanel(this);
  FExtraPanel->SetParent(this);
  FExtraPanel->SetVisible(false);   // the grid's extra panel setting shows it
  FExtraPanel->SetFlat(true);
  // The picture lists belong to the shared resource object, one set for all grids of the program.
  FExtraPanel->SetImages(DBGridEhRes()->GetIMList10());
  FExtraPanel->SetDisabledImages(DBGridEhRes()->GetIMList10Disabled());
  FExtraPanel->SetParentColor(true);
}

void TDBGridEhScrollBarPanelControl::Resize()
{
  inherited::Resize();
  if (!HandleAllocated() || !FExtraPanel->Visible())
    return;
  TScrollBar* Bar = ScrollBar();
  // The height is set first because the buttons are as wide as they are high: ResetWidth can only
  // then find the right width, which is read back below.
  FExtraPanel->SetBounds(0, 0, FExtraPanel->Width(), Height());
  FExtraPanel->ResetWidth();
  const Integer NW = FExtraPanel->Width();
  FExtraPanel->SetBounds(0, 0, NW, Height());
  // The bar takes what the navigator leaves: in a panel 500 wide with a navigator of 180 it starts
  // at 180 and is 320 wide, and never less than 0.
  Bar->SetBounds(NW, Bar->Top(), std::max(Width() - NW, 0), Bar->Height());
}

void TDBGridEhScrollBarPanelControl::GridSelectionChanged()
{
  // Only the horizontal panel shows totals, so the vertical one skips the work of reading the
  // selected cells.
  if (FKind == sbHorizontal)
    FExtraPanel->UpdateInfo();
  Realign();
}

void TDBGridEhScrollBarPanelControl::DataSetChanged()
{
  FExtraPanel->UpdateButtonStates();
}

void TDBGridEhScrollBarPanelControl::UpdateNavigator(bool Visible, TDataSource* DataSource, TColor BorderColor,
                                                     TNavButtonSetEh Buttons, TGridSBItemsEh Items)
{
  if (FKind != sbHorizontal)
    return;
  // The settings are applied before the navigator is shown, so it does not appear with the old
  // source or buttons.
  FExtraPanel->SetDataSource(DataSource);
  FExtraPanel->SetBorderColor(BorderColor);
  FExtraPanel->SetVisibleButtons(Buttons);
  FExtraPanel->SetVisibleItems(Items);
  if (Visible != FExtraPanel->Visible()) {
    FExtraPanel->SetVisible(Visible);
    if (Visible) {
      FExtraPanel->UpdateButtonStates();
      FExtraPanel->ResetWidth();
    }
    // Runs for hiding as well as showing, since the bar's share of the width depends on it.
    Resize();
  }
}

void TDBGridEhScrollBarPanelControl::SetNavigatorSearchPanelControl(TCustomControl* Control)
{
  // Fetched first, because SetSearchPanelControl forgets the old control and takes its parent
  // away.
  TCustomControl* Old = FExtraPanel->SearchPanelControl();
  FExtraPanel->SetSearchPanelControl(Control);
  // Given back: the grid is its parent again.
  if (!Control && Old)
    if (auto* G = dynamic_cast<TWinControl*>(Owner()))
      Old->SetParent(G);
  // The navigator's width changes with the control, and Resize then gives the scroll bar the
  // remaining space.
  FExtraPanel->ResetWidth();
  Resize();
}

TCustomControl* TDBGridEhScrollBarPanelControl::NavigatorSearchPanelControl()
{
  return FExtraPanel->SearchPanelControl();
}
