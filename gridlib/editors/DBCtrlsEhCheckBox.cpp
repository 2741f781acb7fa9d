// DBCtrlsEhCheckBox.cpp: the data-aware check box: three states read from a
// Boolean field, from a field's text through two lists of accepted texts, or
// from a value of its own; written back on exit or post; painted by itself.
#include "gridlib/editors/DBCtrlsEh.h"

#include "platform/gui/Themes.h"
#include "platform/gui/Windows.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// The platform's texts for the two Boolean values.
const String TrueText = QStringLiteral("True");
// GetFieldState also compares both lists with these texts: only when neither has been changed does
// it read a Boolean field by value instead of by text.
const String FalseText = QStringLiteral("False");

// The parts of a ";" list, each trimmed; a trailing ";" adds no part.
std::vector<String> ValueListParts(const String& List)
{
  std::vector<String> Parts;
  Integer Pos = 0;
  // For "Yes;Y;" the first pass cuts "Yes" and moves Pos to 4, the second cuts "Y" and moves Pos
  // to 6, the list's size, so the loop ends with two parts. An empty part before or between
  // separators is kept.
  while (Pos < List.size()) {
    Integer End = List.indexOf(QLatin1Char(';'), Pos);
    if (End < 0)
      End = List.size();
    Parts.push_back(List.mid(Pos, End - Pos).trimmed());
    Pos = End + 1;
  }
  return Parts;
}

// Whether Text is one of the list's texts, in any letter case. An empty
// text also matches an empty list or one that ends with ";".
bool ValueListMatches(const String& List, const String& Text)
{
  for (const String& Part : ValueListParts(List))
    if (AnsiCompareTextEh(Part, Text) == 0)
      return true;
  // ValueListParts yields nothing for an empty list or after a closing ";", so the loop above
  // cannot find an empty text there.
  return Text.isEmpty() && (List.isEmpty() || List.endsWith(QLatin1Char(';')));
}

// Gives the one text that is written back for a state: "Yes;Y" is read from either text but
// written as "Yes". An empty list gives an empty text.
String FirstListValue(const String& List)
{
  const std::vector<String> Parts = ValueListParts(List);
  return Parts.empty() ? String() : Parts.front();
}

Integer CheckStateOf(TCheckBoxState State)
{
  switch (State) {
  case cbChecked: return 1;
  case cbGrayed: return 2;
  case cbUnchecked: break;
  }
  return 0;
}

// The character after the caption's "&" (not "&&"), or none.
QChar AccelCharOf(const String& Caption)
{
  // Stopping one short of the end keeps Caption[I + 1] in range, so a lone "&" at the very end
  // names no key.
  for (Integer I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != QLatin1Char('&'))
      continue;
    if (Caption[I + 1] != QLatin1Char('&'))
      return Caption[I + 1];
    // Steps over the second "&" of a pair. In "A&&B&C" this leads on to "C"; without it that
    // second "&" would make "B" the key.
    ++I;
  }
  return QChar();
}

} // namespace

TCustomDBCheckBoxEh::TCustomDBCheckBoxEh(TComponent* AOwner)
    : TCustomControl(AOwner), FDataLink(std::make_unique<TFieldDataLinkEh>()),
      FDynProps(std::make_unique<TDynVarsEh>(this)), FValueCheck(TrueText), FValueUncheck(FalseText)
{
  SetBounds(Left(), Top(), 97, 17);
  SetTabStop(true);
  SetColor(clBtnFace);
  SetParentColor(true);
  TControlStyle Style = ControlStyle();
  Style.Exclude(csDoubleClicks);
  // Lets a container paint copies of the control for other records; PaintControl serves those in
  // its csPaintCopy branch.
  Style.Include(csReplicatable);
  SetControlStyle(Style);
  FDataLink->SetControl(this);
  // Both callbacks hold a bare pointer to this control, so the destructor clears them before it
  // detaches the source.
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject* Sender) { DataLinkUpdateData(Sender); };
  // An unbound box must start with a real false: GetFieldState shows anything other than true or
  // false as grayed.
  FDataLink->DataIndependentValue = Variant(false);
}

namespace {

// The box follows its action's values that it still shares with it.
class TDBCheckBoxActionLinkEh : public TActionLink {
public:
  explicit TDBCheckBoxActionLinkEh(TCustomDBCheckBoxEh* AClient) : TActionLink(AClient), FClient(AClient) {}
  void SetCaption(const String& Value) override { FClient->SetCaption(Value); }
  void SetEnabled(bool Value) override { FClient->SetEnabled(Value); }
  void SetHint(const String& Value) override { FClient->SetHint(Value); }
  void SetVisible(bool Value) override { FClient->SetVisible(Value); }
  // Goes through TakeActionChecked, which leaves a bound box alone and keeps the change from
  // counting as a click.
  void SetChecked(bool Value) override { FClient->TakeActionChecked(Value); }

private:
  // Not owned. The check box holds this link in FActionLink, so the link does not outlive its
  // client.
  TCustomDBCheckBoxEh* FClient;
};

} // namespace

void TCustomDBCheckBoxEh::SetAction(TBasicAction* Value)
{
  if (!Value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink)
    FActionLink = std::make_unique<TDBCheckBoxActionLinkEh>(this);
  FActionLink->SetAction(Value);
  // A layout being read keeps the values it sets itself.
  if (ComponentState().Contains(csLoading))
    return;
  // Only a TCustomAction has these values to copy; any other basic action is linked and the box
  // keeps its own.
  if (auto* A = dynamic_cast<TCustomAction*>(Value)) {
    FActionLink->SetCaption(A->Caption());
    FActionLink->SetEnabled(A->Enabled());
    FActionLink->SetHint(A->Hint());
    FActionLink->SetVisible(A->Visible());
    FActionLink->SetChecked(A->Checked());
  }
}

void TCustomDBCheckBoxEh::TakeActionChecked(bool Value)
{
  // With a field attached, the field alone decides the state, and the action's value is ignored.
  if (!DataIndepended())
    return;
  // While the flag is up, InternalSetState neither raises OnClick nor executes the action, so an
  // action that changes its own Checked is not run again by the echo. The old value is put back
  // rather than false, because the caller may already have muted clicks.
  const bool Was = FClicksDisabled;
  FClicksDisabled = true;
  ScopeExit Restore([&] { FClicksDisabled = Was; });
  SetChecked(Value);
}

TCustomDBCheckBoxEh::~TCustomDBCheckBoxEh()
{
  // Cleared before the source is dropped, so that detaching cannot call back into a control that
  // is being destroyed.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  // The source's dataset may fetch again for the links that stay.
  RunReportingErrors(this, [this] { FDataLink->SetDataSource(nullptr); });
}

// --- properties

void TCustomDBCheckBoxEh::SetAlignment(TLeftRight Value)
{
  if (Value == FAlignment)
    return;
  FAlignment = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetAlwaysShowBorder(bool Value)
{
  if (Value == FAlwaysShowBorder)
    return;
  FAlwaysShowBorder = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetFlat(bool Value)
{
  if (Value == FFlat)
    return;
  FFlat = Value;
  Invalidate();
}

void TCustomDBCheckBoxEh::SetWordWrap(bool Value)
{
  if (Value == FWordWrap)
    return;
  FWordWrap = Value;
  Invalidate();
}

String TCustomDBCheckBoxEh::DataField() const { return FDataLink->FieldName(); }
void TCustomDBCheckBoxEh::SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
TDataSource* TCustomDBCheckBoxEh::DataSource() const { return FDataLink->DataSource(); }
TField* TCustomDBCheckBoxEh::Field() const { return FDataLink->Field(); }
bool TCustomDBCheckBoxEh::ReadOnly() const { return FDataLink->ReadOnly(); }
void TCustomDBCheckBoxEh::SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
void TCustomDBCheckBoxEh::SetDynProps(TDynVarsEh* Value) { FDynProps->Assign(Value); }
bool TCustomDBCheckBoxEh::DataIndepended() const { return FDataLink->DataIndepended(); }

void TCustomDBCheckBoxEh::SetDataSource(TDataSource* Value)
{
  // A link whose source is fixed keeps it against the one named in a layout being read.
  if (FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))
    return;
  // Notification can still arrive here during destruction; the destructor does the detaching
  // itself.
  if (ComponentState().Contains(csDestroying))
    return;
  FDataLink->SetDataSource(Value);
  // Asks the source to announce its own removal, which Notification answers by letting go of the
  // pointer.
  if (Value)
    Value->FreeNotification(this);
}

void TCustomDBCheckBoxEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == DataSource())
    SetDataSource(nullptr);
}

void TCustomDBCheckBoxEh::SetValueChecked(const String& Value)
{
  FValueCheck = Value;
  // The new list may read the same field text differently, so the state is worked out again at
  // once. A toggled state not yet written gives way to what the field holds.
  DataChange(this);
}

void TCustomDBCheckBoxEh::SetValueUnchecked(const String& Value)
{
  FValueUncheck = Value;
  DataChange(this);
}

// --- state and data

TCheckBoxState TCustomDBCheckBoxEh::GetFieldState() const
{
  // Without a field the link's own value is read: true, false, and anything else, Null included,
  // as grayed.
  if (DataIndepended()) {
    const Variant& V = FDataLink->DataIndependentValue;
    if (VarValuesEqualEh(V, Variant(true)))
      return cbChecked;
    if (VarValuesEqualEh(V, Variant(false)))
      return cbUnchecked;
    return cbGrayed;
  }
  TField* F = Field();
  if (!F)
    return cbUnchecked;
  // With either list changed, even a Boolean field is matched by its text below.
  if (F->DataType() == ftBoolean && FValueCheck == TrueText && FValueUncheck == FalseText) {
    if (F->IsNull())
      return cbGrayed;
    return F->AsBoolean() ? cbChecked : cbUnchecked;
  }
  // With "Y;1" as checked and "N;" as unchecked, the text "y" is checked, an empty text is
  // unchecked and "X" is grayed. The checked list is tried first, so it wins for a text found in
  // both.
  const String T = F->Text();
  if (ValueListMatches(FValueCheck, T))
    return cbChecked;
  if (ValueListMatches(FValueUncheck, T))
    return cbUnchecked;
  return cbGrayed;
}

void TCustomDBCheckBoxEh::DataChange(TObject*)
{
  if (ComponentState().Contains(csDestroying))
    return;
  // A record change that alters the state takes the same path as a toggle and so raises OnClick
  // too. FModified is lowered afterwards because InternalSetState raises it.
  InternalSetState(GetFieldState());
  FModified = false;
}

void TCustomDBCheckBoxEh::InternalSetState(TCheckBoxState Value)
{
  // An unchanged state stops here: no click, no repaint, and FModified stays as it was.
  if (Value == FState)
    return;
  FState = Value;
  if (!FClicksDisabled) {
    // The action runs only if no OnClick handler is set. Otherwise the base Click is named in
    // full, since this class's own Click toggles and would change the state again. FState is
    // already new, so handlers read the new state.
    if (!OnClick && FActionLink && FActionLink->Action())
      FActionLink->Execute(this);
    else
      TControl::Click();   // OnClick
  }
  Invalidate();
  FModified = true;
}

void TCustomDBCheckBoxEh::SetState(TCheckBoxState Value)
{
  // The second step writes the state to the data. It is skipped while an OnUpdateData handler
  // runs, because UpdateData would then raise that event from inside itself; the write that
  // follows the handler picks up the new state.
  FDataLink->WriteFromCode([&] { InternalSetState(Value); }, [this] {
    if (!FDataPosting)
      UpdateData();
  });
}

void TCustomDBCheckBoxEh::Toggle()
{
  // If the link refuses to edit, the state stays untouched.
  if (!FDataLink->Edit())
    return;
  // The cycle is unchecked, checked, unchecked, or with AllowGrayed unchecked, grayed, checked,
  // unchecked. A box grayed by its field can leave that state without AllowGrayed, but cannot be
  // toggled back to it.
  switch (FState) {
  case cbUnchecked: InternalSetState(FAllowGrayed ? cbGrayed : cbChecked); break;
  case cbChecked: InternalSetState(cbUnchecked); break;
  case cbGrayed: InternalSetState(cbChecked); break;
  }
  // Only marks the link as changed; the field gets its value later, through UpdateData.
  FDataLink->Modified();
  Invalidate();
}

void TCustomDBCheckBoxEh::Click()
{
  if (FClicksDisabled)
    return;
  Toggle();
}

void TCustomDBCheckBoxEh::UpdateData()
{
  bool Handled = false;
  {
    // Marks the time in which the handler runs, for SetState. The guard lowers the flag even if
    // the handler throws, and before the default write below.
    FDataPosting = true;
    ScopeExit Lower([this] { FDataPosting = false; });
    if (OnUpdateData)
      RaiseEvent(this, OnUpdateData, this, Handled);
  }
  // A handler that sets Handled has done the writing itself, and the default is left out.
  if (!Handled)
    InternalUpdateData();
}

void TCustomDBCheckBoxEh::DataLinkUpdateData(TObject*) { UpdateData(); }

void TCustomDBCheckBoxEh::InternalUpdateData()
{
  // The reverse of GetFieldState: grayed becomes Null, the other two become true and false.
  if (DataIndepended()) {
    switch (FState) {
    case cbGrayed: FDataLink->SetValue(Null); break;
    case cbChecked: FDataLink->SetValue(Variant(true)); break;
    case cbUnchecked: FDataLink->SetValue(Variant(false)); break;
    }
    return;
  }
  TField* F = Field();
  if (!F)
    return;
  // Grayed empties the field. A Boolean field takes the value whatever the lists say; any other
  // field takes the first text of the matching list, so a checked box with "Y;1" writes "Y" even
  // where "1" was read.
  if (FState == cbGrayed)
    F->Clear();
  else if (F->DataType() == ftBoolean)
    F->SetAsBoolean(FState == cbChecked);
  else
    F->SetText(FirstListValue(FState == cbChecked ? FValueCheck : FValueUncheck));
}

// --- keys, mouse and focus

void TCustomDBCheckBoxEh::KeyPress(QChar& Key)
{
  inherited::KeyPress(Key);
  // These keys only bring the data into edit mode; the toggle itself waits for KeyUp.
  if (Key == QChar(VK_BACK) || Key == QLatin1Char(' ')) {
    FDataLink->Edit();
  } else if (Key == QChar(VK_ESCAPE)) {
    FDataLink->Reset();
  }
}

void TCustomDBCheckBoxEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  // A held key repeats its key-down message; the flag lets only the first one through.
  if (Key == VK_SPACE && !FToggleKeyDown) {
    FToggleKeyDown = true;
    Invalidate();
  }
}

void TCustomDBCheckBoxEh::KeyUp(Word& Key, TShiftState Shift)
{
  inherited::KeyUp(Key, Shift);
  if (Key == VK_SPACE && FToggleKeyDown) {
    // A button answers the space bar on its release.
    FToggleKeyDown = false;
    Invalidate();
    Click();
  }
}

bool TCustomDBCheckBoxEh::TakeFocusForPress()
{
  // True means that the press may go on: the focus is here already, or it is not needed or cannot
  // be had.
  if (Focused() || ComponentState().Contains(csDesigning) || !CanFocus())
    return true;
  // Moving the focus runs the exit code of the control that loses it; a click arriving meanwhile
  // must not toggle the box.
  FClicksDisabled = true;
  {
    ScopeExit Enable([this] { FClicksDisabled = false; });
    SetFocus();
  }
  // Another control may hold on to the focus, as this class does in CMExit when its write fails.
  // The press is then dropped by WMLButtonDown.
  return Focused();
}

void TCustomDBCheckBoxEh::WMLButtonDown(TMessage& Message)
{
  if (!TakeFocusForPress())
    return;
  FMousePressed = true;
  inherited::WMLButtonDown(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::WMLButtonDblClk(TMessage& Message)
{
  // Without double clicks a second press is a press like the first.
  WMLButtonDown(Message);
}

void TCustomDBCheckBoxEh::WMLButtonUp(TMessage& Message)
{
  // Lowered before the inherited handler, which is where a release over the control turns into
  // Click.
  FMousePressed = false;
  inherited::WMLButtonUp(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::WMCancelMode(TMessage& Message)
{
  // Remembered because the flag is cleared before the release is sent.
  const bool WasDown = FMousePressed;
  if (MouseCapture())
    SetMouseCapture(false);
  FMousePressed = false;
  TControlState S = ControlState();
  // Without csClicked the release sent below ends the press but does not count as a click.
  S.Exclude(csClicked);
  SetControlState(S);
  if (WasDown)
    Perform(WM_LBUTTONUP, 0, LPARAM(-1));
  inherited::WMCancelMode(Message);
}

void TCustomDBCheckBoxEh::WMSetFocus(TMessage& Message)
{
  inherited::WMSetFocus(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::WMKillFocus(TMessage& Message)
{
  inherited::WMKillFocus(Message);
  // Losing the focus with the space bar down cancels the press, so a later key-up does not toggle.
  FToggleKeyDown = false;
  Invalidate();
}

void TCustomDBCheckBoxEh::WMSize(TMessage& Message)
{
  inherited::WMSize(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMExit(TMessage& Message)
{
  // The write comes before the inherited exit, so a failed write also keeps the rest of the exit
  // from happening.
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    // The state could not be written: the user stays here to mend it.
    SetFocus();
    throw;
  }
  inherited::CMExit(Message);
}

void TCustomDBCheckBoxEh::CMDialogChar(TMessage& Message)
{
  const QChar Accel = AccelCharOf(Caption());
  const QChar Typed(char16_t(Message.WParam));
  if (!Accel.isNull() && Accel.toUpper() == Typed.toUpper() && CanFocus()) {
    SetFocus();
    // Toggles only if the focus really arrived; the key counts as handled either way.
    if (Focused())
      Click();
    Message.Result = 1;
    return;
  }
  inherited::CMDialogChar(Message);
}

void TCustomDBCheckBoxEh::CMWantSpecialKey(TMessage& Message)
{
  inherited::CMWantSpecialKey(Message);
  // Claims Escape while there is a change to undo, so that it reaches KeyPress instead of closing
  // the dialog. With nothing changed, the dialog keeps the key.
  if (Message.WParam == VK_ESCAPE && FModified)
    Message.Result = 1;
}

void TCustomDBCheckBoxEh::WMGetDlgCode(TMessage& Message)
{
  inherited::WMGetDlgCode(Message);
  Message.Result |= DLGC_WANTCHARS | DLGC_BUTTON;
}

void TCustomDBCheckBoxEh::CMMouseEnter(TMessage& Message)
{
  inherited::CMMouseEnter(Message);
  FMouseAboveControl = true;
  Invalidate();
}

void TCustomDBCheckBoxEh::CMMouseLeave(TMessage& Message)
{
  inherited::CMMouseLeave(Message);
  FMouseAboveControl = false;
  Invalidate();
}

void TCustomDBCheckBoxEh::CMEnabledChanged(TMessage& Message)
{
  inherited::CMEnabledChanged(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::CMTextChanged(TMessage& Message)
{
  inherited::CMTextChanged(Message);
  Invalidate();
}

void TCustomDBCheckBoxEh::Dispatch(TMessage& Message)
{
  if (Message.Msg == CM_GETDATALINK) {
    // Hands out a bare pointer; the control still owns the link, and the receiver must not free
    // it.
    Message.Result = LRESULT(FDataLink.get());
    return;
  }
  inherited::Dispatch(Message);
}

TLeftRight TCustomDBCheckBoxEh::GetControlsAlignment() const
{
  if (IsRightToLeft() && FAlignment == TLeftRight::taRightJustify)
    return TLeftRight::taLeftJustify;
  return TLeftRight::taRightJustify;
}

// --- painting

void TCustomDBCheckBoxEh::Paint() { PaintControl(); }

void TCustomDBCheckBoxEh::PaintControl()
{
  // A copy may stand for another record, so its state comes from the field and not from FState,
  // and it shows no focus, hover or press.
  if (ControlState().Contains(csPaintCopy)) {
    DrawState(GetFieldState(), false, false, false);
    return;
  }
  // Dragging the pointer off the box shows it released while the button is still down; the space
  // bar shows it pressed wherever the pointer is.
  const bool Pressed = (FMouseAboveControl && FMousePressed) || FToggleKeyDown;
  DrawState(FState, Focused(), FMouseAboveControl, Pressed);
}

void TCustomDBCheckBoxEh::DrawState(TCheckBoxState AState, bool Focused, bool Hot, bool Pressed)
{
  // Reading direction flips the side: taLeftJustify puts the box at the right in left-to-right
  // text and at the left in right-to-left text.
  const bool BoxAtRight = (FAlignment == TLeftRight::taLeftJustify) != IsRightToLeft();
  const TRect Client = ClientRect();
  // The whole face is painted here, as a button erases its background.
  TCustomStyleServices* Style = StyleServices();
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(Style ? Style->GetSystemColor(Color()) : Color());
  Canvas()->FillRect(Client);
  TRect BoxRect;
  CheckBoxRectInRectEh(Client, BoxAtRight ? 1 : 0, 1, BoxRect);
  TRect TextRect = Client;
  if (BoxAtRight)
    TextRect.Right = BoxRect.Left - 5;
  else
    TextRect.Left = BoxRect.Right + 5;
  DrawCaption(TextRect, Focused, Hot, Pressed);
  DrawCheckBox(BoxRect, AState, Focused, Hot, Pressed);
}

void TCustomDBCheckBoxEh::DrawCheckBox(const TRect& BoxRect, TCheckBoxState AState, bool Focused, bool Hot,
                                       bool Pressed)
{
  // In the designer a disabled box is still drawn as enabled, as is its caption.
  const bool Designing = ComponentState().Contains(csDesigning);
  const bool Active = Hot || Focused || (FAlwaysShowBorder && !StyleThemesEnabledEh());
  PaintButtonControlEh(Canvas(), BoxRect, Color(), bcsCheckboxEh, Pressed ? 1 : 0, FFlat, Active,
                       Enabled() || Designing, CheckStateOf(AState));
}

void TCustomDBCheckBoxEh::DrawCaption(const TRect& TextRect, bool Focused, bool, bool)
{
  TCanvas* C = Canvas();
  TCustomStyleServices* Style = StyleServices();
  C->SetFont(Font());
  C->Font()->SetColor(Style ? Style->GetSystemColor(Font()->Color()) : Font()->Color());
  C->Brush()->SetColor(Style ? Style->GetSystemColor(Color()) : Color());
  const TBrushStyle OldBrush = C->Brush()->Style();
  C->Brush()->SetStyle(bsClear);
  // Restores the brush on the early return for an unfocused box as well as at the end.
  ScopeExit RestoreBrush([C, OldBrush] { C->Brush()->SetStyle(OldBrush); });
  SetBkMode(C->Handle(), TRANSPARENT);

  const String Text = Caption();
  UINT Flags = DT_LEFT;
  // With word wrap the given width is the limit and the measured height grows; on a single line
  // the width itself is measured, so it can start at 0.
  TRect Measure(0, 0, FWordWrap ? TextRect.Width() : 0, 0);
  Flags |= FWordWrap ? UINT(DT_WORDBREAK) : UINT(DT_SINGLELINE);
  C->TextHeight(Text);
  // An empty caption is measured as one space, so that the focus rectangle still has a size.
  DrawText(C->Handle(), Text.isEmpty() ? QStringLiteral(" ") : Text, -1, Measure, Flags | DT_CALCRECT);
  // Centres the text by whole pixels: a height of 17 and a text height of 13 give a top of 8 - 6 =
  // 2 and a bottom of 15.
  TRect R(TextRect.Left, Height() / 2 - Measure.Height() / 2, TextRect.Left + Measure.Width(), 0);
  R.Bottom = R.Top + Measure.Height();
  // Here the box stands at the right, so the measured rectangle is moved up against it; the text
  // inside it stays left-aligned.
  if (IsRightToLeft() && FAlignment == TLeftRight::taRightJustify) {
    R.Left = TextRect.Right - Measure.Width();
    R.Right = TextRect.Right;
  }
  // Measuring selects the canvas's current font into the context first.
  auto Draw = [&](TRect Where) {
    C->TextHeight(Text);
    DrawText(C->Handle(), Text, -1, Where, Flags);
  };
  if (Enabled() || ComponentState().Contains(csDesigning)) {
    Draw(R);
  } else {
    // The light copy, one pixel down and right, goes first so that the gray text lies on top of
    // it.
    TRect Shadow = R;
    Shadow.Offset(1, 1);
    C->Font()->SetColor(clHighlightText);
    Draw(Shadow);
    C->Font()->SetColor(clGrayText);
    Draw(R);
  }
  if (!Focused)
    return;
  TRect FocusRect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 2);
  const TRect Client = ClientRect();
  // Clipped to the control, since a long caption or a low control would push the frame outside.
  // For the text from 2 to 15 above, the frame runs from 1 to 17.
  FocusRect.Left = std::max(FocusRect.Left, Client.Left);
  FocusRect.Top = std::max(FocusRect.Top, Client.Top);
  FocusRect.Right = std::min(FocusRect.Right, Client.Right);
  FocusRect.Bottom = std::min(FocusRect.Bottom, Client.Bottom);
  C->Brush()->SetStyle(bsSolid);
  C->DrawFocusRect(FocusRect);
}

// --- registration

void RegisterDBCtrlsEhCheckBoxClasses()
{
  RegisterEnum<TCheckBoxState>("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
  RegisterEnum<TLeftRight>("TLeftRight", {"taLeftJustify", "taRightJustify"});
  RegisterClassInfo<TCustomDBCheckBoxEh, TCustomControl>("TCustomDBCheckBoxEh");
  // The defaults given here have to agree with the constructor, such as TabStop true and the two
  // list texts. Checked is not stored, as State carries the same information and also knows
  // grayed.
  RegisterClassInfo<TDBCheckBoxEh, TCustomDBCheckBoxEh>("TDBCheckBoxEh")
    .Property("Alignment", &TDBCheckBoxEh::Alignment, &TDBCheckBoxEh::SetAlignment, TLeftRight::taRightJustify)
    .Property("AllowGrayed", &TDBCheckBoxEh::AllowGrayed, &TDBCheckBoxEh::SetAllowGrayed, false)
    .Property("AlwaysShowBorder", &TDBCheckBoxEh::AlwaysShowBorder, &TDBCheckBoxEh::SetAlwaysShowBorder, false)
    .Property("Caption", &TDBCheckBoxEh::Caption, &TDBCheckBoxEh::SetCaption)
    .Property("Checked", &TDBCheckBoxEh::Checked, &TDBCheckBoxEh::SetChecked, false)
    .Stored(false)
    .Property("DataField", &TDBCheckBoxEh::DataField, &TDBCheckBoxEh::SetDataField)
    .Property("DataSource", &TDBCheckBoxEh::DataSource, &TDBCheckBoxEh::SetDataSource)
    .Property("DynProps", &TDBCheckBoxEh::DynProps, &TDBCheckBoxEh::SetDynProps)
    .Property("Flat", &TDBCheckBoxEh::Flat, &TDBCheckBoxEh::SetFlat, false)
    .Property("ReadOnly", &TDBCheckBoxEh::ReadOnly, &TDBCheckBoxEh::SetReadOnly, false)
    .Property("State", &TDBCheckBoxEh::State, &TDBCheckBoxEh::SetState, cbUnchecked)
    .Stored(&TDBCheckBoxEh::StateStored)
    .Property("ValueChecked", &TDBCheckBoxEh::ValueChecked, &TDBCheckBoxEh::SetValueChecked, TrueText)
    .Property("ValueUnchecked", &TDBCheckBoxEh::ValueUnchecked, &TDBCheckBoxEh::SetValueUnchecked, FalseText)
    .Property("StyleElements", &TDBCheckBoxEh::StyleElements, &TDBCheckBoxEh::SetStyleElements, AllStyleElements)
    .Property("TabStop", &TDBCheckBoxEh::TabStop, &TDBCheckBoxEh::SetTabStop, true)
    .Property("WordWrap", &TDBCheckBoxEh::WordWrap, &TDBCheckBoxEh::SetWordWrap, false)
    .Event("OnUpdateData", &TDBCheckBoxEh::OnUpdateData)
    .Property("Action", &TDBCheckBoxEh::Action, &TDBCheckBoxEh::SetAction)
    .Event("OnContextPopup", &TDBCheckBoxEh::OnContextPopup);
}
