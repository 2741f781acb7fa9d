// SearchPanelsEh.cpp: the search strip, its search box and buttons.
#include "gridlib/tools/SearchPanelsEh.h"

#include "gridlib/foundation/GridLibLangConsts.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <memory>

namespace {

// Runs the search strip: the edit box hands its keys, clicks and text changes to the panel that
// owns it, and the panel turns them into find, filter and cancel calls on virtual methods that
// descendants supply. A key goes to the master control's hook first, then to the panel, and
// reaches the box's own handling only if neither has set it to zero. Box and panel share the box's
// text and its FTextAppliedAsFilter flag, from which UpdateFindButtonsState derives the look of
// the buttons. InitItems has to run on the constructed descendant before anything that uses the
// box or the buttons.
[[noreturn]] void NotImplementedEh(const char* Text)
{
  // Control never comes back from here, so hooks with a result type can end in this call without a
  // return statement.
  throw Exception(QString::fromLatin1(Text));
}

std::unique_ptr<TPopupMenuEh>& SharedOptionsMenuEh()
{
  static std::unique_ptr<TPopupMenuEh> Menu;
  return Menu;
}

} // namespace

// The static pointer keeps ownership, so callers must not delete the result. A panel that fills
// the menu replaces what another panel put there.
TPopupMenuEh* SearchPanelOptionsMenuEh()
{
  std::unique_ptr<TPopupMenuEh>& Menu = SharedOptionsMenuEh();
  if (!Menu)
    Menu = std::make_unique<TPopupMenuEh>(nullptr);
  return Menu.get();
}

// ---------------------------------------------------------------------------
// TSearchPanelTextEditEh

TSearchPanelTextEditEh::TSearchPanelTextEditEh(TComponent* AOwner) : TDBComboBoxEh(AOwner)
{
  // The cast relies on the combo box keeping its items in a TStringList. Ignoring duplicates works
  // only on a sorted list, so both settings belong together; with case sensitivity, "Abc" and
  // "abc" stay two entries.
  auto* Items = static_cast<TStringList*>(this->Items());
  Items->SetSorted(true);
  Items->SetDuplicates(dupIgnore);
  Items->SetCaseSensitive(true);
  // Tab reaches the panel's key handling, which leaves search mode.
  SetWantTabs(true);
}

// Gives null when the owner is not a search panel. The callers test for that, and the box then
// behaves like a plain combo box.
TSearchPanelControlEh* TSearchPanelTextEditEh::SearchPanel() const
{
  return dynamic_cast<TSearchPanelControlEh*>(Owner());
}

void TSearchPanelTextEditEh::UpdateModified()
{
  if (FOnUpdateModified)
    RaiseEvent(this, FOnUpdateModified, this);
}

// Replaces the text while Change is told to skip its user-edit steps, so neither UserChanged runs
// nor the filter flag is reset. The listener is told once at the end, when text and modified flag
// agree.
void TSearchPanelTextEditEh::SetTextInternal(const String& Value)
{
  FInternalChanging = true;
  {
    // The guard lowers the flag even if SetText throws; a flag left up would make Change ignore
    // later typing.
    ScopeExit Back([&] { FInternalChanging = false; });
    SetText(Value);
    SetModified(false);
  }
  // While the box has focus the empty state stays false, as DoEnter set it; DoExit works it out
  // again from the text.
  if (!Focused())
    FIsEmptyState = Value.isEmpty();
  UpdateModified();
}

TColor TSearchPanelTextEditEh::GetBorderColor()
{
  TSearchPanelControlEh* Panel = SearchPanel();
  return Panel ? Panel->GetFindEditorBorderColor() : clBtnShadow;
}

void TSearchPanelTextEditEh::UserChanged()
{
  if (TSearchPanelControlEh* Panel = SearchPanel())
    Panel->FindEditorUserChanged();
}

void TSearchPanelTextEditEh::DrawBorder() {}

void TSearchPanelTextEditEh::Change()
{
  inherited::Change();
  // Stops after the inherited work when the text came from SetTextInternal, which sends its own
  // notification.
  if (FInternalChanging)
    return;
  UserChanged();
  // Edited text is no longer the text the filter was made from, so the filter button goes back
  // from cancel to apply once UpdateModified reaches the panel.
  FTextAppliedAsFilter = false;
  UpdateModified();
}

void TSearchPanelTextEditEh::DoEnter()
{
  SetColor(clWindow);
  Font()->SetColor(clWindowText);
  // A box still marked empty must not enter editing with text in it. SetTextInternal clears it
  // without this counting as typing.
  if (FIsEmptyState && !Text().isEmpty())
    SetTextInternal(String());
  FIsEmptyState = false;
  inherited::DoEnter();
}

void TSearchPanelTextEditEh::DoExit()
{
  // Without focus the background is a blend of the parent's colour and the window colour; DoEnter
  // and hovering switch it to the plain window colour.
  if (Parent())
    SetColor(MixColorsByFactorEh(Parent()->Color(), clWindow, 170));
  FIsEmptyState = Text().isEmpty();
  inherited::DoExit();
}

void TSearchPanelTextEditEh::KeyDown(Word& Key, TShiftState Shift)
{
  // The panel sees the key before the combo box does. It takes a key by setting it to 0, and the
  // inherited handler is then skipped, so Down, for example, finds the next hit instead of moving
  // through the list.
  if (TSearchPanelControlEh* Panel = SearchPanel())
    Panel->FindEditorKeyDown(Key, Shift);
  if (Key != 0)
    inherited::KeyDown(Key, Shift);
}

void TSearchPanelTextEditEh::KeyPress(QChar& Key)
{
  if (TSearchPanelControlEh* Panel = SearchPanel())
    Panel->FindEditorKeyPress(Key);
  if (Key != QChar(0))
    inherited::KeyPress(Key);
}

void TSearchPanelTextEditEh::KeyUp(Word& Key, TShiftState Shift)
{
  if (TSearchPanelControlEh* Panel = SearchPanel())
    Panel->FindEditorKeyUp(Key, Shift);
  if (Key != 0)
    inherited::KeyUp(Key, Shift);
}

void TSearchPanelTextEditEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Search mode is switched on before the inherited handler runs, so the master control already
  // knows about the search when the box processes the click.
  if (Button == mbLeft && CanFocus())
    if (TSearchPanelControlEh* Panel = SearchPanel())
      Panel->SetMasterControlSearchEditMode(true);
  inherited::MouseDown(Button, Shift, X, Y);
}

void TSearchPanelTextEditEh::CMMouseEnter(TMessage& Message)
{
  inherited::CMMouseEnter(Message);
  SetColor(clWindow);
}

void TSearchPanelTextEditEh::CMMouseLeave(TMessage& Message)
{
  inherited::CMMouseLeave(Message);
  // A focused box keeps the window colour when the mouse leaves; only an idle one fades back.
  if (!Focused() && Parent())
    SetColor(MixColorsByFactorEh(Parent()->Color(), clWindow, 170));
}

void TSearchPanelTextEditEh::CalcEditRect(TRect& Rect)
{
  inherited::CalcEditRect(Rect);
  // Insets the text by 2 pixels at the sides and, outside mini height, by 1 at top and bottom.
  // Those two extra rows are the difference between the 5 and the 3 that CalcAutoHeight and
  // RealignControls add to the text height.
  Rect.Left += 2;
  Rect.Right -= 2;
  if (!FMiniHeight) {
    Rect.Top += 1;
    Rect.Bottom -= 1;
  }
}

void TSearchPanelTextEditEh::CancelSearchEditorMode()
{
  if (TSearchPanelControlEh* Panel = SearchPanel())
    Panel->CancelSearchEditorMode();
}

void TSearchPanelTextEditEh::ApplySearchFilter()
{
  if (TSearchPanelControlEh* Panel = SearchPanel())
    Panel->ApplySearchFilter();
}

void TSearchPanelTextEditEh::ClearSearchFilter()
{
  if (TSearchPanelControlEh* Panel = SearchPanel())
    Panel->ClearSearchFilter();
}

void TSearchPanelTextEditEh::CancelFilter()
{
  SetTextInternal(String());
  SetModified(false);
  FTextAppliedAsFilter = true;
  UpdateModified();
}

// ---------------------------------------------------------------------------
// TNavFindButtonEh

TNavFindButtonEh::TNavFindButtonEh(TComponent* AOwner) : TCustomSpeedButtonEh(AOwner) {}

void TNavFindButtonEh::SetImageIndex(Integer Value)
{
  // An unchanged picture causes no repaint, which matters because UpdateFindButtonsState sets the
  // index again on each text change.
  if (Value == FImageIndex)
    return;
  FImageIndex = Value;
  Invalidate();
}

void TNavFindButtonEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // The event comes after the inherited press handling, so a listener that opens a menu finds the
  // button already pressed.
  inherited::MouseDown(Button, Shift, X, Y);
  if (FOnPostMouseDown)
    RaiseEvent(this, FOnPostMouseDown, this, Button, Shift, X, Y);
}

// Small line pictures in the style of the panel's image list.
void TNavFindButtonEh::DrawGlyph(TCanvas* C, const TRect& R)
{
  // The shapes are drawn around the centre of the rectangle, so they keep their size whatever the
  // button's size is. Pen and brush share one colour to fill the outlines evenly, grey when
  // disabled.
  const Integer CX = (R.Left + R.Right) / 2;
  const Integer CY = (R.Top + R.Bottom) / 2;
  C->Pen()->SetColor(Enabled() ? clWindowText : clGrayText);
  C->Brush()->SetColor(Enabled() ? clWindowText : clGrayText);
  switch (FIndex) {
  case gnfbFindNextEh:
    C->Polygon({TPoint(CX - 3, CY - 1), TPoint(CX + 3, CY - 1), TPoint(CX, CY + 2)});
    break;
  case gnfbFindPrevEh:
    C->Polygon({TPoint(CX - 3, CY + 1), TPoint(CX + 3, CY + 1), TPoint(CX, CY - 2)});
    break;
  case gnfbOptionsEh:
    C->Polygon({TPoint(CX - 2, CY - 1), TPoint(CX + 2, CY - 1), TPoint(CX, CY + 1)});
    break;
  case gnfbCancelSearchFilterEh:
    // This is the one button whose picture depends on FImageIndex; the others are chosen by FIndex
    // alone.
    if (FImageIndex == 10) {   // a cross: the filter goes
      C->MoveTo(CX - 3, CY - 3);
      C->LineTo(CX + 4, CY + 4);
      C->MoveTo(CX + 3, CY - 3);
      C->LineTo(CX - 4, CY + 4);
    } else {                   // a funnel: the text becomes a filter
      C->Polygon({TPoint(CX - 4, CY - 3), TPoint(CX + 4, CY - 3), TPoint(CX + 1, CY), TPoint(CX + 1, CY + 3),
                  TPoint(CX - 1, CY + 3), TPoint(CX - 1, CY)});
    }
    break;
  case gnfbSearchInfoBoxEh:
    break;
  }
}

void TNavFindButtonEh::Paint()
{
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  // The info box is a label rather than a button: it shows the panel's text centred, with no hover
  // colour and no glyph.
  if (FIndex == gnfbSearchInfoBoxEh) {
    auto* Panel = dynamic_cast<TSearchPanelControlEh*>(Owner());
    const String Text = Panel ? Panel->GetSearchInfoText() : String();
    C->Font()->Assign(Font());
    C->Font()->SetColor(clGrayText);
    // A clear brush lets the strip's gradient show behind the text. The solid style is put back
    // afterwards so that later fills on this canvas work.
    C->Brush()->SetStyle(bsClear);
    const TSize S = C->TextExtent(Text);
    C->TextOut(R.Left + (R.Width() - S.cx) / 2, R.Top + (R.Height() - S.cy) / 2, Text);
    C->Brush()->SetStyle(bsSolid);
    return;
  }
  if (MouseInControl() && Enabled()) {
    C->Brush()->SetColor(MixColorsByFactorEh(clHighlight, clWindow, 200));
    C->FillRect(R);
  }
  DrawGlyph(C, R);
}

// ---------------------------------------------------------------------------
// TSearchPanelControlEh

TSearchPanelControlEh::TSearchPanelControlEh(TComponent* AOwner) : TCustomControl(AOwner)
{
  // Paint draws the background line by line, and buffering keeps that from flickering.
  SetDoubleBuffered(true);
}

// The box and the buttons were created with the panel as their owner, so component ownership frees
// them and nothing is deleted here.
TSearchPanelControlEh::~TSearchPanelControlEh() = default;

// Creates the box and the five buttons, then sets texts and layout through UpdateLanguageVars. It
// calls virtual methods such as CreateFindEditor and MasterControlFilterEnabled, and the latter
// throws in this class. A base constructor would not reach the overrides, so call it only once the
// descendant's own part exists.
void TSearchPanelControlEh::InitItems()
{
  MinBtnSize = TPoint(10, 10);
  FFindEditor = CreateFindEditor();
  FFindEditor->SetParent(this);
  FFindEditor->SetFlat(true);
  FFindEditor->SetBounds(0, 1, 100, MinBtnSize.Y - 1);
  FFindEditor->SetBorderStyle(TBorderStyle::bsNone);
  FFindEditor->SetTabStop(false);
  FFindEditor->SetAutoSize(false);
  FFindEditor->Font()->SetColor(clGrayText);
  // From here on, each UpdateModified of the box refreshes the buttons. The lambda holds the
  // panel's pointer, which is valid as long as the panel owns the box.
  FFindEditor->FOnUpdateModified = [this](TObject* Sender) { UpdateFindButtonsState(Sender); };
  FFindEditor->EditButton()->SetVisible(false);
  // The loop number serves as both array position and button index, because FindButton looks
  // buttons up by enum value. A new enum value needs a larger array as well.
  for (std::size_t I = 0; I < FindButtons.size(); ++I) {
    auto* B = new TNavFindButtonEh(this);
    B->FIndex = TDBGridEhNavigatorFindBtn(I);
    B->SetFlat(true);
    // Gives the pictures 9 to 13. The filter button, index 1, starts at 10 and is then switched
    // between 10 and 14 by UpdateFindButtonsState.
    B->FImageIndex = 9 + Integer(I);
    // Starting places only, at 85, 95 and so on up to 125; RealignControls computes the real ones.
    B->SetBounds(85 + 10 * Integer(I), 0, MinBtnSize.X, MinBtnSize.Y);
    B->SetEnabled(true);
    B->OnClick = [this](TObject* Sender) { FindButtonClick(Sender); };
    B->FOnPostMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
      FindButtonMouseDown(Sender, Button, Shift, X, Y);
    };
    B->SetParent(this);
    FindButtons[I] = B;
  }
  UpdateLanguageVars();
}

void TSearchPanelControlEh::UpdateLanguageVars()
{
  ResetVisibleControls();
  FFindEditor->EmptyDataInfo()->SetText(GridLibLanguageConsts()->SearchPanelEditorPromptText());
}

// Call this when the answers of MasterControlFilterEnabled or OptionsButtonVisible may have
// changed, since UpdateFindButtonsState does not touch the visibility of those two buttons.
void TSearchPanelControlEh::ResetVisibleControls()
{
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  TNavFindButtonEh* Cancel = FindButton(gnfbCancelSearchFilterEh);
  const bool ShowCancel = MasterControlFilterEnabled();
  const bool Relayout = Cancel->Visible() != ShowCancel;
  Cancel->SetVisible(ShowCancel);
  FindButton(gnfbOptionsEh)->SetVisible(OptionsButtonVisible());
  Cancel->SetHint(T->SearchPanelApplyFilterEh());
  FindButton(gnfbFindNextEh)->SetHint(T->SearchPanelFindNextEh());
  FindButton(gnfbFindPrevEh)->SetHint(T->SearchPanelFindPrevEh());
  FindButton(gnfbOptionsEh)->SetHint(T->SearchPanelOptionsEh());
  // This has to follow the hints above: with a filter applied it replaces the apply hint of the
  // filter button with the cancel hint.
  UpdateFindButtonsState(FFindEditor);
  (void)Relayout;
  RealignControls();
}

// Works out the strip height that fits one line of text. With a text height of 13 and no mini
// height it is 13 + 5 + 7 = 25, and RealignControls then gives a box on top of the grid 25 - 7 =
// 18 pixels, the same 13 + 5.
Integer TSearchPanelControlEh::CalcAutoHeight()
{
  TCanvas* C = Canvas();
  C->Font()->Assign(FFindEditor->Font());
  const Integer TextHeight = C->TextHeight(QStringLiteral("Wg")) + (FFindEditor->MiniHeight() ? 3 : 5);
  return TextHeight + 7;
}

String TSearchPanelControlEh::GetSearchingText() const { return FFindEditor->Text(); }

// Text alone is not enough: the state ends as soon as the box loses focus, even if the text stays.
bool TSearchPanelControlEh::IsSearchingState() const
{
  return FFindEditor->Focused() && !FFindEditor->Text().isEmpty();
}

void TSearchPanelControlEh::SetLocation(TSearchPanelLocationEh Value)
{
  FLocation = Value;
  // The location may be set before InitItems has made the box. In that case the mini height is not
  // stored, and RealignControls returns at once.
  if (FFindEditor)
    FFindEditor->SetMiniHeight(Value == splHorzScrollBarExtraPanelEh);
  RealignControls();
}

// Asked by UpdateFindButtonsState only while the text is applied as a filter, to decide whether
// the cancel button is enabled.
bool TSearchPanelControlEh::CancelSearchFilterEnable()
{
  NotImplementedEh("Method TSearchPanelControlEh.CancelSearchFilterEnable is not implemented.");
}

TSearchPanelTextEditEh* TSearchPanelControlEh::CreateFindEditor() { return new TSearchPanelTextEditEh(this); }

bool TSearchPanelControlEh::GetMasterControlSearchEditMode()
{
  NotImplementedEh("Method TSearchPanelControlEh.GetMasterControlSearchEditMode is not implemented.");
}

// The first hook a descendant must supply, because InitItems already reaches it through
// ResetVisibleControls.
bool TSearchPanelControlEh::MasterControlFilterEnabled()
{
  NotImplementedEh("Method TSearchPanelControlEh.MasterControlFilterEnabled is not implemented.");
}

void TSearchPanelControlEh::AcquireMasterControlFocus()
{
  NotImplementedEh("Method TSearchPanelControlEh.AcquireMasterControlFocus is not implemented.");
}

void TSearchPanelControlEh::FindButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                Integer Y)
{
  (void)Shift;
  (void)X;
  (void)Y;
  AcquireMasterControlFocus();
  // A panel that is itself a tab stop has to get the focus before a menu may open. If the focus
  // cannot be moved, the press ends here.
  if (TabStop() && !Focused()) {
    if (CanFocus())
      SetFocus();
    if (!Focused())
      return;
  }
  auto* B = dynamic_cast<TNavFindButtonEh*>(Sender);
  if (B && B->Index() == gnfbOptionsEh)
    ShowOptionsPopupMenu(B, Button);
}

void TSearchPanelControlEh::GetOptionsPopupMenu(TPopupMenu*& Menu)
{
  TPopupMenuEh* Shared = SearchPanelOptionsMenuEh();
  // The menu is shared, so the items of the last panel that used it must go first, or they would
  // pile up with each opening.
  Shared->Items()->Clear();
  auto* Item = new TMenuItemEh(Shared);
  Item->SetCaption(QStringLiteral("Test"));
  Shared->Items()->Add(Item);
  Menu = Shared;
}

void TSearchPanelControlEh::ShowOptionsPopupMenu(TNavFindButtonEh* Button, TMouseButton MouseButton)
{
  if (MouseButton != mbLeft)
    return;
  TPopupMenu* Menu = nullptr;
  GetOptionsPopupMenu(Menu);
  // An override may leave the menu null or empty; then no popup appears.
  if (!Menu || Menu->Items()->Count() == 0)
    return;
  // Draws the button at once, before Popup takes over, so it does not stay in its old look behind
  // the menu.
  Button->Repaint();
  // The menu opens below the button, from its left edge, or from its right edge in right-to-left
  // layout.
  const TPoint P = Button->ClientToScreen(
    IsRightToLeft() ? TPoint(Button->Width(), Button->Height()) : TPoint(0, Button->Height()));
  Menu->Popup(P.X, P.Y);
  // The press that opened the menu is over: the button lets go.
  Button->Perform(WM_LBUTTONUP, 0, 0);
}

void TSearchPanelControlEh::CancelSearchEditorMode()
{
  // The text is emptied before the master control is told, so a descendant that asks for
  // GetSearchingText in its hook gets an empty string.
  FFindEditor->SetTextInternal(String());
  MasterControlCancelSearchEditorMode();
  FFindEditor->SetModified(false);
  FFindEditor->FTextAppliedAsFilter = false;
  // The notification sent by SetTextInternal came while the filter flag still had its old value.
  // This second one shows the buttons in their final state.
  FFindEditor->UpdateModified();
}

void TSearchPanelControlEh::FindButtonClick(TObject* Sender)
{
  if (auto* B = dynamic_cast<TNavFindButtonEh*>(Sender))
    ExecuteFindButtonAction(B->Index());
}

void TSearchPanelControlEh::ExecuteFindButtonAction(TDBGridEhNavigatorFindBtn Index)
{
  // Nothing changes, not even the search mode, when the master control refuses the action.
  if (!CanPerformSearchActionInMasterControl())
    return;
  if (!GetMasterControlSearchEditMode())
    SetMasterControlSearchEditMode(true);
  switch (Index) {
  case gnfbCancelSearchFilterEh:
    // One button does both jobs: it cancels when the current text is the applied filter, and
    // applies the text otherwise. Both paths clear the modified flag themselves, hence the return.
    if (FFindEditor->TextAppliedAsFilter())
      CancelSearchEditorMode();
    else
      ApplySearchFilter();
    return;
  case gnfbFindNextEh:
    MasterControlFindNext();
    break;
  case gnfbFindPrevEh:
    MasterControlFindPrev();
    break;
  default:
    return;
  }
  FFindEditor->SetModified(false);
}

void TSearchPanelControlEh::FindEditorKeyDown(Word& Key, TShiftState Shift)
{
  // The master control's hook comes first and can take the key by setting it to 0. Keys with a
  // modifier, such as Shift+Tab, are left to the box.
  MasterControlProcessFindEditorKeyDown(Key, Shift);
  if (Key == 0 || !Shift.Empty())
    return;
  if (Key == VK_DOWN) {
    ExecuteFindButtonAction(gnfbFindNextEh);
    Key = 0;
  } else if (Key == VK_UP) {
    ExecuteFindButtonAction(gnfbFindPrevEh);
    Key = 0;
  } else if (Key == VK_TAB) {
    // Tab arrives here only because the box asked for tabs in its constructor. It leaves search
    // mode and keeps the text.
    SetMasterControlSearchEditMode(false);
    Key = 0;
  }
}

void TSearchPanelControlEh::FindEditorKeyPress(QChar& Key)
{
  ProcessMasterControlSearchPanelFindEditorKeyPress(Key);
  // With the drop-down list open, Enter and Escape belong to the list and must not search or
  // cancel.
  if (Key == QChar(0) || FFindEditor->ListVisible())
    return;
  // Escape and Enter can be compared as characters because their key codes, 27 and 13, equal their
  // character codes.
  if (Key == QChar(VK_ESCAPE)) {
    CancelSearchEditorMode();
    Key = QChar(0);
  } else if (Key == QChar(VK_RETURN)) {
    // Enter on an empty box cancels the search. With text, filtering wins over finding, so Shift
    // makes Enter search backwards only when the master control has no filter.
    if (FFindEditor->Text().isEmpty())
      CancelSearchEditorMode();
    else if (MasterControlFilterEnabled())
      ApplySearchFilter();
    else if (GetShiftState().Contains(ssShift))
      ExecuteFindButtonAction(gnfbFindPrevEh);
    else
      ExecuteFindButtonAction(gnfbFindNextEh);
    Key = QChar(0);
  }
}

// Unlike key down and key press, the panel adds no handling of its own, and the base hook does
// nothing, so descendants need not override it.
void TSearchPanelControlEh::FindEditorKeyUp(Word& Key, TShiftState Shift)
{
  MasterControlProcessFindEditorKeyUp(Key, Shift);
}

void TSearchPanelControlEh::MasterControlApplySearchFilter()
{
  NotImplementedEh("Method TSearchPanelControlEh.MasterControlApplySearchFilter is not implemented.");
}

void TSearchPanelControlEh::MasterControlCancelSearchEditorMode()
{
  NotImplementedEh("Method TSearchPanelControlEh.MasterControlCancelSearchEditorMode is not implemented.");
}

void TSearchPanelControlEh::MasterControlFindNext()
{
  NotImplementedEh("Method TSearchPanelControlEh.MasterControlFindNext is not implemented.");
}

void TSearchPanelControlEh::MasterControlFindPrev()
{
  NotImplementedEh("Method TSearchPanelControlEh.MasterControlFindPrev is not implemented.");
}

void TSearchPanelControlEh::MasterControlProcessFindEditorKeyDown(Word& Key, TShiftState Shift)
{
  (void)Key;
  (void)Shift;
  NotImplementedEh("Method TSearchPanelControlEh.MasterControlProcessFindEditorKeyDown is not implemented.");
}

void TSearchPanelControlEh::ProcessMasterControlSearchPanelFindEditorKeyPress(QChar& Key)
{
  (void)Key;
  NotImplementedEh(
    "Method TSearchPanelControlEh.ProcessMasterControlSearchPanelFindEditorKeyPress is not implemented.");
}

void TSearchPanelControlEh::MasterControlProcessFindEditorKeyUp(Word& Key, TShiftState Shift)
{
  (void)Key;
  (void)Shift;
}

void TSearchPanelControlEh::SetMasterControlSearchEditMode(bool Value)
{
  (void)Value;
  NotImplementedEh("Method TSearchPanelControlEh.SetGetMasterControlSearchEditMode is not implemented.");
}

bool TSearchPanelControlEh::CanPerformSearchActionInMasterControl()
{
  NotImplementedEh("Method TSearchPanelControlEh.AcquireMasterControlFocus is not implemented.");
}

TColor TSearchPanelControlEh::GetFindEditorBorderColor()
{
  NotImplementedEh("Method TSearchPanelControlEh.GetEditorBorderColor is not implemented.");
}

TColor TSearchPanelControlEh::GetBorderColor()
{
  NotImplementedEh("Method TSearchPanelControlEh.GetBorderColor is not implemented.");
}

bool TSearchPanelControlEh::FilterOnTyping()
{
  NotImplementedEh("Method TSearchPanelControlEh.FilterOnTyping is not implemented ");
}

bool TSearchPanelControlEh::FilterEnabled()
{
  NotImplementedEh("Method TSearchPanelControlEh.FilterEnabled is not implemented ");
}

void TSearchPanelControlEh::ApplySearchFilter()
{
  // The master control goes first: if its hook throws, the flags stay as they were and the button
  // still offers to apply.
  MasterControlApplySearchFilter();
  FFindEditor->SetModified(false);
  FFindEditor->FTextAppliedAsFilter = true;
  FFindEditor->UpdateModified();
}

// Paint calls this on each repaint with both colours preset to clBtnFace, so a descendant that is
// shown must override it, but may leave either colour alone.
void TSearchPanelControlEh::GetPaintColors(TColor& FromColor, TColor& ToColor)
{
  (void)FromColor;
  (void)ToColor;
  NotImplementedEh("Method TSearchPanelControlEh.GetPaintColors is not implemented.");
}

void TSearchPanelControlEh::UpdateFindButtonsState(TObject* Sender)
{
  (void)Sender;
  // Before InitItems has made the box and the buttons there is nothing to update.
  if (!FFindEditor || !FindButtons[0])
    return;
  TGridLibLanguageConsts* T = GridLibLanguageConsts();
  TNavFindButtonEh* Cancel = FindButton(gnfbCancelSearchFilterEh);
  if (FFindEditor->TextAppliedAsFilter()) {
    Cancel->SetImageIndex(10);
    // The flag decides the branch: an applied filter shows the cross, and the master control may
    // still disable it. Unapplied text shows picture 14, drawn as a funnel, which stays enabled.
    Cancel->SetEnabled(CancelSearchFilterEnable());
    Cancel->SetHint(T->SearchPanelCancelFilterEh());
  } else {
    Cancel->SetImageIndex(14);
    Cancel->SetEnabled(true);
    Cancel->SetHint(T->SearchPanelApplyFilterEh());
  }
  const bool HasText = !FFindEditor->Text().isEmpty();
  // The next and previous buttons exist only for a box with text. The layout is redone just when
  // text appears or disappears, not on each letter typed.
  const bool Relayout = HasText != FFindButtonsShown;
  FFindButtonsShown = HasText;
  for (TDBGridEhNavigatorFindBtn I : {gnfbFindNextEh, gnfbFindPrevEh}) {
    FindButton(I)->SetVisible(HasText);
    FindButton(I)->SetEnabled(HasText);
  }
  if (Relayout)
    RealignControls();
}

// Places the buttons from the outer edge inwards and gives the box the rest. With client width
// 200, height 25 and text but no options button, previous starts at 173, next at 149 and filter at
// 125; the box gets left 3 and width 125 - 4 = 121, ending one pixel before the filter button.
void TSearchPanelControlEh::RealignControls()
{
  if (ComponentState().Contains(csLoading) || !FFindEditor || !FindButtons[0])
    return;
  FButtonWidth = Height() - 1;
  const bool RightToLeft = IsRightToLeft();
  Integer Edge = RightToLeft ? 3 : ClientWidth() - 3;
  // This is the order from the outer edge inwards, so from left to right it reads info box,
  // filter, next, previous, options; right-to-left layout mirrors it.
  for (TDBGridEhNavigatorFindBtn I :
       {gnfbOptionsEh, gnfbFindPrevEh, gnfbFindNextEh, gnfbCancelSearchFilterEh, gnfbSearchInfoBoxEh}) {
    TNavFindButtonEh* B = FindButton(I);
    const Integer W = I == gnfbSearchInfoBoxEh ? GetSearchInfoBoxWidth() : FButtonWidth;
    // A hidden or zero-width button is shrunk to nothing and does not move Edge, so it leaves no
    // gap. The info box takes this path unless a descendant gives it a width.
    if (!B->Visible() || W <= 0) {
      B->SetBounds(0, 0, 0, 0);
      continue;
    }
    if (RightToLeft) {
      B->SetBounds(Edge, 0, W, FButtonWidth);
      Edge += W;
    } else {
      Edge -= W;
      B->SetBounds(Edge, 0, W, FButtonWidth);
    }
  }
  Integer Left = RightToLeft ? Edge : 3;
  Integer Width = RightToLeft ? ClientWidth() - Edge - 4 : Edge - 4;
  Integer Top = 3;
  Integer H = Height() - 7;
  // Away from the top of the grid the box takes the height of its text and is centred in the
  // strip; if it would be as high as the strip or higher, it starts at 0.
  if (FLocation != splGridTopEh) {
    TCanvas* C = Canvas();
    C->Font()->Assign(FFindEditor->Font());
    H = C->TextHeight(QStringLiteral("Wg")) + (FFindEditor->MiniHeight() ? 3 : 5);
    Top = H < Height() ? (Height() - H) / 2 : 0;
  }
  // A strip too narrow or too low would give negative sizes, so they are cut to 0.
  FFindEditor->SetBounds(Left, Top, std::max(Width, 0), std::max(H, 0));
}

void TSearchPanelControlEh::Resize()
{
  inherited::Resize();
  RealignControls();
}

void TSearchPanelControlEh::Paint()
{
  TColor FromColor = clBtnFace;
  TColor ToColor = clBtnFace;
  GetPaintColors(FromColor, ToColor);
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  // On top of the grid the last row is kept out of the gradient for the border line drawn at the
  // end.
  if (FLocation == splGridTopEh)
    R.Bottom -= 1;
  // A vertical gradient, one line at a time.
  const Integer H = std::max(R.Height(), 1);
  for (Integer Y = R.Top; Y < R.Bottom; ++Y) {
    // The mixing factor grows with the row on a scale of 255. With 24 rows, row 0 gets 0, row 12
    // gets 127.5 and row 23 about 244, so the last row comes close to a factor of 255 without
    // reaching it.
    C->Pen()->SetColor(MixColorsByFactorEh(FromColor, ToColor, 255.0 * (Y - R.Top) / H));
    C->MoveTo(R.Left, Y);
    C->LineTo(R.Right, Y);
  }
  // Draws the bottom and right border in one stroke, and only on top of the grid.
  if (FLocation == splGridTopEh) {
    C->Pen()->SetColor(GetBorderColor());
    C->MoveTo(0, Height() - 1);
    C->LineTo(Width() - 1, Height() - 1);
    C->LineTo(Width() - 1, -1);
  }
}
