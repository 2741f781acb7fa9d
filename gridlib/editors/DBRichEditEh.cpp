// DBRichEditEh.cpp: the data-aware rich-text editor.
#include "gridlib/editors/DBRichEditEh.h"

#include "gridlib/editors/RichEditFormsEh.h"
#include "gridlib/foundation/DynVarsEh.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Binds a rich edit to a data field through a link whose call-backs load the control, set its
// read-only state and write the text back. Blob fields hold RTF and may be loaded on demand; other
// fields exchange plain text. FMemoLoaded tells whether the control holds real content or only a
// placeholder. User changes pass through EditCanModify, which puts the record into edit state
// first, while FLoadingText marks changes made by the code itself, so that they are neither
// refused nor reported. Edit buttons hand the content to a rich-text window as an RTF string and
// take it back through SetRtfTextString.
bool IsRtfFieldText(const String& Text)
{
  return Text.startsWith(QLatin1String("{\\rtf")) || Text.startsWith(QLatin1String("{urtf"));
}

// Control characters that pass even when the record cannot be edited: they
// move or select but change nothing.
bool RichEditPassingControl(QChar C)
{
  // The codes left out are 8 (backspace), 9 (tab), 10 and 13 (line ends), 22 (Ctrl+V), 24 (Ctrl+X)
  // and 27 (Esc). KeyPress goes on to deal with those, and Esc has its own branch there.
  const ushort U = C.unicode();
  return U <= 7 || U == 11 || U == 12 || (U >= 14 && U <= 21) || U == 23 || U == 25 || U == 26 || (U >= 28 && U <= 31);
}

} // namespace

TCustomDBRichEditEh::TCustomDBRichEditEh(TComponent* AOwner)
    : TCustomRichEdit(AOwner), FDataLink(std::make_unique<TFieldDataLinkEh>()), FDynProps(std::make_unique<TDynVarsEh>(this))
{
  // The inherited setter locks only the control; this class's own SetReadOnly would set the link's
  // flag instead. ApplyReadOnly unlocks the control later.
  inherited::SetReadOnly(true);
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
  // The box must exist before the buttons' change handler can run, because UpdateEditButtons uses
  // FButtonsBox without testing it.
  FButtonsBox = CreateEditButtonsBoxEh(this, this);
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->OnChanged = [this](TObject*) {
    // Without a window there is no client area to lay out; InitializeWidget does the first layout.
    if (HandleAllocated())
      UpdateEditButtons();
  };
  FEditButtons->OnRefComponentChanged = [this](TObject*, TComponent* Ref) {
    if (Ref)
      Ref->FreeNotification(this);
    Invalidate();
  };
  FControlLabel = new TControlLabelEh(this);
  // The label can be freed on its own; Notification then clears the pointer, which the caption and
  // placement code tests for null.
  FControlLabel->FreeNotification(this);
  FControlLabelLocation = std::make_unique<TControlLabelLocationEh>(this);
}

TCustomDBRichEditEh::~TCustomDBRichEditEh()
{
  // The call-backs set in PrepareDropDownFormParams capture this editor, so its forms are closed
  // while it is still whole.
  CloseDropDownFormsOfEh(this);
  // The handlers go before the source does: detaching may fire them, and DataChange would then
  // load text into a control that is being destroyed.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  // The source's dataset may fetch again for the links that stay.
  RunReportingErrors(this, [this] { FDataLink->SetDataSource(nullptr); });
}

void TCustomDBRichEditEh::SetDataSource(TDataSource* Value)
{
  // While a form description is loading, a source that the link reports as fixed wins over the
  // stored one.
  if (FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading))
    return;
  // Once destruction has begun the source is left alone here; the destructor detaches the link
  // itself, after clearing its handlers.
  if (ComponentState().Contains(csDestroying))
    return;
  FDataLink->SetDataSource(Value);
  // Notification sets the source back to null when it is freed, so the link does not keep a dead
  // pointer.
  if (Value)
    Value->FreeNotification(this);
}

void TCustomDBRichEditEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (FDataLink && AComponent == DataSource())
    SetDataSource(nullptr);
  if (AComponent == FControlLabel)
    FControlLabel = nullptr;
}

void TCustomDBRichEditEh::SetDynProps(TDynVarsEh* Value) { FDynProps->Assign(Value); }

void TCustomDBRichEditEh::SetReadOnly(bool Value)
{
  if (Value == FDataLink->ReadOnly())
    return;
  // The flag lives in the link; EditingChange then works out the control's own read-only state
  // from it.
  FDataLink->SetReadOnly(Value);
  EditingChange(this);
}

void TCustomDBRichEditEh::SetAutoDisplay(bool Value)
{
  if (FAutoDisplay == Value)
    return;
  // Turning this on loads a blob whose placeholder is showing. Turning it off leaves loaded text
  // in place until a later DataChange.
  FAutoDisplay = Value;
  if (Value)
    LoadMemo();
}

// A null field gives false too, since a dynamic_cast of null is null.
bool TCustomDBRichEditEh::IsBlob() const { return dynamic_cast<TBlobField*>(Field()) != nullptr; }

void TCustomDBRichEditEh::LoadText(const String& Text)
{
  // A counter and not a flag, because loads nest: SetRtfText raises it to 1 and LoadText to 2, and
  // only at 0 do changes count as the user's.
  ++FLoadingText;
  const ScopeExit Done([&] { --FLoadingText; });
  // This test comes first because IsRtfFieldText accepts both signatures. A {urtf text travels as
  // UTF-8, the other kind through the code page that UpdateData also uses when it stores, so the
  // two must stay in step.
  if (Text.startsWith(QLatin1String("{urtf")))
    inherited::SetRtfText(Text.toUtf8());
  else if (IsRtfFieldText(Text))
    inherited::SetRtfText(StringToCodePage(Text, CP_RUSSIAN_ANSI));
  else
    SetText(Text);
}

void TCustomDBRichEditEh::LoadMemo()
{
  if (!FMemoLoaded && IsBlob()) {
    try {
      LoadText(Field()->AsString());
      // Set only after the load succeeded. If reading or loading throws, the flag stays false, so
      // the error text shown in brackets is not taken for data and EditCanModify refuses to edit
      // it.
      FMemoLoaded = true;
    } catch (const std::exception& E) {
      ++FLoadingText;
      const ScopeExit Done([&] { --FLoadingText; });
      SetText(QStringLiteral("(%1)").arg(QString::fromUtf8(E.what())));
    }
  }
  // Runs after success and failure alike, because the read-only state depends on FMemoLoaded.
  EditingChange(this);
}

void TCustomDBRichEditEh::DataChange(TObject*)
{
  TField* F = Field();
  if (F && !IsBlob()) {
    ++FLoadingText;
    const ScopeExit Done([&] { --FLoadingText; });
    // The focused editor shows the raw text to edit, otherwise the formatted one. A field that
    // cannot be modified keeps its display text even with the focus.
    SetText(FFocused && F->CanModify() ? F->AsString() : F->DisplayText());
    FMemoLoaded = true;
  } else if (F) {
    // With AutoDisplay off, loaded text is still refreshed during editing. Otherwise the field's
    // label in brackets stands in until LoadMemo runs, for example on Enter or a double click.
    if (FAutoDisplay || (FDataLink->Editing() && FMemoLoaded)) {
      // Editing began from a key or a format change: the text typed so far
      // is the user's, not to be replaced by the same stored text.
      if (FDataSaveSet && FDataSave == F->AsString())
        return;
      // LoadMemo skips content marked as loaded, so the mark is removed to force a fresh read.
      FMemoLoaded = false;
      LoadMemo();
    } else {
      ++FLoadingText;
      const ScopeExit Done([&] { --FLoadingText; });
      SetText(QStringLiteral("(%1)").arg(F->DisplayLabel()));
      FMemoLoaded = false;
    }
  } else if (!DataIndepended()) {
    ++FLoadingText;
    const ScopeExit Done([&] { --FLoadingText; });
    // In the designer a bound editor without a field shows its name; at run time it is blank.
    SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    FMemoLoaded = false;
  } else {
    // With no data binding the text belongs to the editor itself: it is kept, and counts as loaded
    // so that it can be edited.
    FMemoLoaded = true;
  }
  EditingChange(this);
  // The caption comes from the field's display name, or from the editor's name without a field, so
  // it may change with the field.
  if (FControlLabel)
    FControlLabel->UpdateCaption();
}

void TCustomDBRichEditEh::ApplyReadOnly()
{
  // Edit state is not asked for: a record that is only being browsed leaves the control writable,
  // and the first change then starts the edit through EditCanModify. Placeholder text stays locked
  // because FMemoLoaded is false.
  if (DataIndepended())
    inherited::SetReadOnly(FDataLink->ReadOnly());
  else
    inherited::SetReadOnly(FDataLink->ReadOnly() || !FMemoLoaded || !Field() || !FDataLink->CanModify());
}

void TCustomDBRichEditEh::EditingChange(TObject*) { ApplyReadOnly(); }

// Unlike ApplyReadOnly this leaves FMemoLoaded out: the answer is about the link and the field,
// not about what the control shows.
bool TCustomDBRichEditEh::RefusesChange() const
{
  if (FDataLink->ReadOnly())
    return true;
  if (DataIndepended())
    return false;
  return !Field() || !FDataLink->CanModify();
}

void TCustomDBRichEditEh::UpdateData(TObject*)
{
  if (DataIndepended() || !Field())
    return;
  // A blob takes the RTF, decoded with the code page LoadText encodes with. Other fields take the
  // bare text, so formats are not stored there.
  if (IsBlob())
    Field()->SetAsString(CodePageToString(inherited::RtfText(), CP_RUSSIAN_ANSI));
  else
    Field()->SetAsString(Text());
}

// The record enters edit state before the first change of the text; the
// change is refused when it cannot.
bool TCustomDBRichEditEh::EditCanModify()
{
  // Text loaded by the code passes before all other checks; otherwise showing a read-only record
  // would itself be refused.
  if (FLoadingText > 0)
    return true;
  if (FDataLink->ReadOnly() || !FMemoLoaded)
    return false;
  if (DataIndepended())
    return true;
  if (!Field() || !FDataLink->CanModify())
    return false;
  if (FDataLink->Editing())
    return true;
  // Entering edit state can make the link report a data change, which would reload the blob over
  // what is being typed. DataChange compares the field with this copy and returns early when they
  // are equal.
  if (IsBlob()) {
    FDataSave = Field()->AsString();
    FDataSaveSet = true;
  }
  // Cleared even when Edit throws, so that later data changes reload the blob as usual.
  const ScopeExit Clear([&] {
    FDataSaveSet = false;
    FDataSave.clear();
  });
  return FDataLink->Edit();
}

void TCustomDBRichEditEh::Change()
{
  // Only a change the record accepted is the data's: one made while the
  // record cannot be edited must not ask for a post.
  if (FLoadingText == 0 && FMemoLoaded && (FDataLink->Editing() || DataIndepended()))
    FDataLink->Modified();
  inherited::Change();
}

void TCustomDBRichEditEh::SetRtfText(const AnsiString& Value)
{
  // A bound editor takes no content in the designer, so design work does not alter the field.
  if (ComponentState().Contains(csDesigning) && !DataIndepended())
    return;
  // Edit is asked for only when the record is not yet being edited; a refusal leaves text and
  // field untouched.
  if (!DataIndepended() && !FDataLink->Editing() && !FDataLink->Edit())
    return;
  {
    ++FLoadingText;
    const ScopeExit Done([&] { --FLoadingText; });
    // LoadText takes a string, so the bytes are decoded by the same signature rule it uses to
    // encode them again.
    LoadText(Value.startsWith("{urtf") ? QString::fromUtf8(Value) : CodePageToString(Value, CP_RUSSIAN_ANSI));
  }
  FMemoLoaded = true;
  // Called by hand because Change stays silent while FLoadingText is above 0.
  FDataLink->Modified();
  // A write-back that leads here again loads its text but does not start a second UpdateRecord
  // inside the first.
  if (FDataPosting)
    return;
  FDataPosting = true;
  const ScopeExit Posted([&] { FDataPosting = false; });
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    // The link is reset first, and only then does the caller get the error.
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBRichEditEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  if (!FMemoLoaded)
    return;
  // Delete and Shift+Insert produce no character, so KeyPress would not see them. Backspace,
  // Ctrl+V and Ctrl+X are stopped here too, before the control acts on the key-down.
  const bool Changes = Key == VK_DELETE || Key == VK_BACK || (Key == VK_INSERT && Shift.Contains(ssShift))
                       || ((Key == 'V' || Key == 'X') && Shift.Contains(ssCtrl));
  if (Changes && !EditCanModify())
    Key = 0;
}

void TCustomDBRichEditEh::KeyPress(QChar& Key)
{
  inherited::KeyPress(Key);
  if (DataIndepended() || Key.isNull())
    return;
  // Until the content is loaded, Enter asks for it and each character is swallowed, so nothing is
  // typed into the placeholder.
  if (!FMemoLoaded) {
    if (Key == QChar(13))
      LoadMemo();
    Key = QChar();
    return;
  }
  if (RichEditPassingControl(Key))
    return;
  // Esc drops the changes. It is handled before EditCanModify, which would otherwise start an
  // edit.
  if (Key == QChar(27)) {
    FDataLink->Reset();
    return;
  }
  if (!EditCanModify())
    Key = QChar();
}

// A format change is a change of the data: it begins editing first, and a
// record that cannot be edited keeps its formats.
void TCustomDBRichEditEh::WndProc(TMessage& Message)
{
  // The sender gets the bare address; the link stays owned by this editor.
  if (Message.Msg == CM_GETDATALINK) {
    Message.Result = LRESULT(FDataLink.get());
    return;
  }
  // 0 tells the sender that the format was not applied.
  if ((Message.Msg == EM_SETCHARFORMAT || Message.Msg == EM_SETPARAFORMAT) && !CanModifyText()) {
    Message.Result = 0;
    return;
  }
  inherited::WndProc(Message);
}

void TCustomDBRichEditEh::DblClick()
{
  if (!FMemoLoaded)
    LoadMemo();
  inherited::DblClick();
}

void TCustomDBRichEditEh::CMEnter(TMessage& Message)
{
  // Set before the reset, so that a DataChange caused by it picks the editable text. Blobs have no
  // separate display form and are left alone.
  FFocused = true;
  if (Field() && !IsBlob())
    FDataLink->Reset();
  inherited::CMEnter(Message);
}

void TCustomDBRichEditEh::CMExit(TMessage& Message)
{
  try {
    // The text is written before the focus is given up. When that throws, FFocused stays true and
    // the inherited exit does not run.
    FDataLink->UpdateRecord();
  } catch (...) {
    // The text could not be written: the user stays here to mend it.
    SetFocus();
    throw;
  }
  FFocused = false;
  inherited::CMExit(Message);
}

// ---------------------------------------------------------------------------
// The caption label.

void TCustomDBRichEditEh::SetControlLabelLocation(TControlLabelLocationEh* Value) { FControlLabelLocation->Assign(Value); }

String TCustomDBRichEditEh::GetControlLabelCaption() { return Field() ? Field()->DisplayName() : Name(); }

Integer TCustomDBRichEditEh::GetControlTextBaseLine()
{
  TCanvas Canvas;
  Canvas.Font()->Assign(Font());
  // One text line, the top and bottom borders and one pixel more: a line of 16 with borders of 1
  // gives 16 + 2 + 1 = 19.
  return Canvas.TextHeight(QStringLiteral("Wg")) + 2 * GetSystemMetrics(SM_CYBORDER) + 1;
}

void TCustomDBRichEditEh::AdjustLabelBounds()
{
  if (FControlLabel && FControlLabelLocation)
    FControlLabel->PlaceBy(FControlLabelLocation.get());
}

void TCustomDBRichEditEh::ControlLabelLocationChanged()
{
  if (!ComponentState().Contains(csLoading))
    AdjustLabelBounds();
}

void TCustomDBRichEditEh::SetParent(TWinControl* AParent)
{
  inherited::SetParent(AParent);
  if (FControlLabel) {
    FControlLabel->ControlParentChanged();
    AdjustLabelBounds();
  }
}

void TCustomDBRichEditEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The label is a control of its own and does not move along by itself.
  AdjustLabelBounds();
}

void TCustomDBRichEditEh::SetNameInternal(const String& NewName)
{
  inherited::SetNameInternal(NewName);
  if (FControlLabel)
    FControlLabel->UpdateCaption();
  AdjustLabelBounds();
}

void TCustomDBRichEditEh::CMVisibleChanged(TMessage& Message)
{
  inherited::CMVisibleChanged(Message);
  if (FControlLabel)
    FControlLabel->UpdateVisibility();
}

// ---------------------------------------------------------------------------
// Edit buttons.

TDBRichEditEhDefaultButtonActionProc& DBRichEditEhDefaultButtonActionProc()
{
  // Returned by reference so that a program can put its own action here for all editors. An empty
  // function switches the default action off, as the button handlers test it before the call.
  static TDBRichEditEhDefaultButtonActionProc Proc = DBRichEditEhDefaultButtonAction;
  return Proc;
}

TClass& DBRichEditEhRichEditFormClass()
{
  // Also replaceable through the reference; with a null class there is no default window, and the
  // places that use it test for that.
  static TClass FormClass = TRichEditWinEh::StaticClass();
  return FormClass;
}

TEditButtonsEh* TCustomDBRichEditEh::CreateEditButtons()
{
  return new TEditButtonsEh(this, TVisibleEditButtonEh::StaticClass());
}

void TCustomDBRichEditEh::SetEditButtons(TEditButtonsEh* Value) { FEditButtons->Assign(Value); }

void TCustomDBRichEditEh::CreateEditButtonControl(TEditButtonControlEh*& Control)
{
  Control = NewEditButtonControlEh(this);
}

TRect TCustomDBRichEditEh::GetEditButtonsRect()
{
  const TRect C = ClientRect();
  const Integer Width = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
  // A client area 300 wide with buttons 34 wide gives the strip from 266 to 300.
  return TRect(C.Right - Width, C.Top, C.Right, C.Bottom);
}

TRect TCustomDBRichEditEh::CalcEditRect()
{
  TRect R = ClientRect();
  // Uses the box's actual width, so UpdateEditButtons must place the box before it calls this.
  if (FButtonsBox && FButtonsBox->Visible())
    R.Right -= FButtonsBox->Width();
  // A themed flat single border draws inside the edit's margins.
  if (StyleThemesEnabledEh() && !Ctl3D() && BorderStyle() == TBorderStyle::bsSingle) {
    // The low word is the left margin and the high word the right one. With margins of 3 each side
    // moves in by 3 - 1 = 2.
    const LRESULT Margins = Perform(EM_GETMARGINS, 0, 0);
    R.Left += Integer(LoWord(NativeUInt(Margins))) - 1;
    R.Right += 1 - Integer(HiWord(NativeUInt(Margins)));
  }
  return R;
}

void TCustomDBRichEditEh::UpdateEditButtons()
{
  FButtonsBox->BeginLayout();
  FButtonsBox->SetButtonsCount(FEditButtons->Count());
  FButtonsBox->SetMaxButtonHeight(ClientHeight());
  for (Integer I = 0; I < FEditButtons->Count(); ++I)
    FButtonsBox->SetEditButton(I, FEditButtons->Items(I));
  FButtonsBox->EndLayout();
  // Measured once the new buttons are in place. The box gets its bounds here because CalcEditRect
  // below reads them.
  if (FButtonsBox->ButtonsWidth() <= 0) {
    FButtonsBox->SetVisible(false);
  } else {
    FButtonsBox->SetBoundsRect(GetEditButtonsRect());
    FButtonsBox->SetVisible(true);
  }
  FButtonsBox->SetBorderActive(true);
  FButtonsBox->UpdateEditButtonControlsState();
  // One button, the first with nothing else to do, opens the window.
  bool Given = false;
  for (Integer I = 0; I < FEditButtons->Count(); ++I) {
    TEditButtonEh* B = FEditButtons->Items(I);
    const TDropDownFormCallParamsEh* P = B->DropDownFormParams();
    // Free means no click or press handler and no drop-down form, given either as an object or by
    // class name. If A has OnClick while B and C are free, only B gets the default action; the
    // others have it taken away.
    const bool Free = !B->OnClick && !B->OnDown && !P->DropDownForm() && P->DropDownFormClassName().isEmpty();
    B->SetParentDefinedDefaultAction(Free && !Given);
    Given = Given || Free;
  }
  TRect Edit = CalcEditRect();
  // Keeps the text clear of the buttons. This message does not redraw, so the Invalidate below
  // paints everything once.
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&Edit));
  Invalidate();
}

void TCustomDBRichEditEh::Resize()
{
  inherited::Resize();
  if (HandleAllocated())
    UpdateEditButtons();
}

void TCustomDBRichEditEh::InitializeWidget()
{
  inherited::InitializeWidget();
  UpdateEditButtons();
}

TEditButtonEh* TCustomDBRichEditEh::ButtonOfControl(TObject* Sender) const
{
  // Null means the sender is not among the box's present controls; the callers then ignore the
  // event.
  for (const TEditButtonControlLineRec& Entry : FButtonsBox->BtnCtlList())
    if (Entry.EditButtonControl == Sender)
      return Entry.EditButton;
  return nullptr;
}

void TCustomDBRichEditEh::ReleaseButtonControls()
{
  for (const TEditButtonControlLineRec& Entry : FButtonsBox->BtnCtlList())
    if (Entry.EditButtonControl)
      Entry.EditButtonControl->SetAlwaysDown(false);
}

String TCustomDBRichEditEh::RtfTextString() const { return RichEditTextEh(const_cast<TCustomDBRichEditEh*>(this)); }

void TCustomDBRichEditEh::SetRtfTextString(const String& Value)
{
  // The encoding is chosen by the same signature that SetRtfText tests when it decodes the bytes.
  SetRtfText(Value.startsWith(QLatin1String("{urtf")) ? Value.toUtf8() : StringToCodePage(Value, CP_RUSSIAN_ANSI));
}

// An editor bound to no field keeps its own text in the form description,
// as RTF (the lines themselves are never stored).
void TCustomDBRichEditEh::DefineProperties(TFiler& Filer)
{
  inherited::DefineProperties(Filer);
  Filer.DefineProperty(
    QStringLiteral("RtfText"), [this](TReader& Reader) { SetRtfTextString(Reader.ReadString()); },
    [this](TWriter& Writer) { Writer.WriteString(RtfTextString()); },
    DataIndepended() && !Lines()->Text().isEmpty());
}

void TCustomDBRichEditEh::PrepareDropDownFormParams(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                                    bool WithDefaultForm)
{
  // The parameters belong to the button and are filled again before each opening, since the field,
  // the handlers or the choice of form may have changed.
  TDropDownFormCallParamsEh* Params = EditButton->DropDownFormParams();
  Params->FEditButton = EditButton;
  Params->FEditButtonControl = EditButtonControl;
  Params->FEditControl = this;
  Params->FDataLink = DataLink();
  Params->FField = Field();
  Params->FOnOpenDropDownFormProc = OnOpenDropDownForm;
  Params->FOnCloseDropDownFormProc = [this](TControl* C, TEditButtonEh* B, bool Accept, TCustomForm* Form,
                                            TDynVarsEh* DynParams) {
    // The buttons are released and the flag cleared before the user's handler runs, so the handler
    // finds the editor closed up.
    ReleaseButtonControls();
    FDroppedDown = false;
    if (OnCloseDropDownForm)
      RaiseEvent(this, OnCloseDropDownForm, C, B, Accept, Form, DynParams);
  };
  // A result goes through SetRtfText, so it starts an edit and is posted to the field like any
  // other write.
  Params->FOnSetVarValueProc = [this](const Variant& V) { SetRtfTextString(VarToStrSafeEh(V)); };
  Params->FOnGetVarValueProc = [this](Variant& V) { V = Variant(RtfTextString()); };
  // The same parameters may still hold this call-back from an earlier call made with the default
  // form.
  Params->FOnGetActualDropDownFormProc = nullptr;
  if (WithDefaultForm)
    Params->FOnGetActualDropDownFormProc = [this](TCustomForm*& Form, bool& FreeFormOnClose) {
      bool Handled = true;
      Form = GetDefaultDropDownForm(Handled);
      // The default window is shared, so closing it must not free it.
      FreeFormOnClose = false;
    };
  // A locked editor opens its window read-only.
  Params->OnCheckDataIsReadOnly = [this](bool& RO) { RO = RO || RefusesChange(); };
}

void TCustomDBRichEditEh::CheckShowDropDownForm(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl,
                                                bool& Handled)
{
  // False keeps to the form the button itself names; the default window is left to the default
  // action.
  PrepareDropDownFormParams(EditButton, EditButtonControl, false);
  EditButton->DropDownFormParams()->CheckShowDropDownForm(Handled);
  // An earlier true is kept; the close call-back clears it.
  FDroppedDown = FDroppedDown || Handled;
}

void TCustomDBRichEditEh::CloseUp()
{
  if (!FButtonsBox->BtnCtlList().empty() && FButtonsBox->BtnCtlList().front().EditButtonControl)
    FButtonsBox->BtnCtlList().front().EditButtonControl->SetAlwaysDown(false);
}

TCustomForm* TCustomDBRichEditEh::GetDefaultDropDownForm(bool& Handled)
{
  TCustomForm* Form = DBRichEditEhRichEditFormClass() ? DropDownFormGlobalRefEh(DBRichEditEhRichEditFormClass()) : nullptr;
  if (Form)
    Handled = false;
  return Form;
}

void TCustomDBRichEditEh::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)
{
  Handled = false;
  if (!Focused() && CanFocus())
    SetFocus();
  auto* Control = static_cast<TEditButtonControlEh*>(Sender);
  TEditButtonEh* Button = ButtonOfControl(Sender);
  if (!Button)
    return;
  // The press is offered in turn to OnDown, the button's own form, its menu and the default
  // action, and the first to set Handled ends the chain. False from RaiseEvent ends it at once.
  if (Button->OnDown && !RaiseEvent(this, Button->OnDown, Sender, TopButton, AutoRepeat, Handled))
    return;
  if (!Handled)
    CheckShowDropDownForm(Button, Control, Handled);
  if (!Handled && Button->DropdownMenu()) {
    PopupEditButtonMenuEh(Button->DropdownMenu(), Control);
    Handled = true;
    return;
  }
  // The last argument, true, marks a press; EditButtonClick passes false. The default action uses
  // it to drop a form on the press but open a dialog on the click.
  if (!Handled && Button->DefaultAction())
    if (const TDBRichEditEhDefaultButtonActionProc& Proc = DBRichEditEhDefaultButtonActionProc())
      Proc(this, Button, Control, Handled, true);
}

void TCustomDBRichEditEh::EditButtonClick(TObject* Sender)
{
  bool Handled = false;
  TEditButtonEh* Button = ButtonOfControl(Sender);
  if (!Button)
    return;
  Button->Click(Sender, Handled);
  // With a form dropped down, a click on the first button that nobody handled closes up instead of
  // running the default action.
  const bool First = !FButtonsBox->BtnCtlList().empty() && FButtonsBox->BtnCtlList().front().EditButtonControl == Sender;
  if (!Handled && First && FDroppedDown && !FNoClickCloseUp) {
    CloseUp();
  } else if (!Handled && Button->DefaultAction()) {
    if (const TDBRichEditEhDefaultButtonActionProc& Proc = DBRichEditEhDefaultButtonActionProc())
      Proc(this, Button, static_cast<TEditButtonControlEh*>(Sender), Handled, false);
  }
  FNoClickCloseUp = false;
}

void TCustomDBRichEditEh::EditButtonMouseMove(TObject*, TShiftState, Integer, Integer) {}

void TCustomDBRichEditEh::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y)
{
  auto* Control = static_cast<TControl*>(Sender);
  if (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y > Control->ClientHeight())
    FNoClickCloseUp = false;
}

void DBRichEditEhDefaultButtonAction(TCustomDBRichEditEh* EditControl, TEditButtonEh* EditButton,
                                     TEditButtonControlEh* EditButtonControl, bool& Handled, bool IsDown)
{
  const TEditButtonStyleEh Style = EditButton->Style();
  if (IsDown && (Style == ebsDropDownEh || Style == ebsAltDropDownEh)) {
    EditControl->PrepareDropDownFormParams(EditButton, EditButtonControl, true);
    EditButton->DropDownFormParams()->CheckShowDropDownForm(Handled);
    return;
  }
  if (IsDown || Style != ebsEllipsisEh)
    return;
  auto* Win = dynamic_cast<TCustomDropDownFormEh*>(
      DBRichEditEhRichEditFormClass() ? DropDownFormGlobalRefEh(DBRichEditEhRichEditFormClass()) : nullptr);
  // The casts double as null checks: no class, a window of another kind or one without the
  // interface all end here, with Handled left as it was.
  auto* Interactable = dynamic_cast<IDynParamsInteractableEh*>(Win);
  if (!Interactable)
    return;
  Handled = true;
  TDynVarsEh Params(nullptr);
  // One unnamed variable carries the RTF in, and the result is read back from item 0.
  Params.CreateDynVar(String(), Variant(EditControl->RtfTextString()));
  Interactable->SetDynParams(&Params);
  // The bag lives here only: the window must not keep it.
  const ScopeExit Forget([&] {
    // The window may have been freed while it was open, so it is told only if it still lives.
    if (IsLiveControl(Win))
      Interactable->SetDynParams(nullptr);
  });
  // Asked once, so that the window's state and the test after it agree: OK in a read-only window
  // writes nothing.
  const bool ReadOnly = EditControl->RefusesChange();
  Win->SetReadOnly(ReadOnly);
  if (Win->ShowModal() != mrOk || ReadOnly)
    return;
  TDynVarsEh* Back = nullptr;
  Interactable->GetDynParams(Back);
  if (Back && Back->Count() > 0)
    EditControl->SetRtfTextString(VarToStrSafeEh(Back->Items(0)->Value()));
}

void RegisterDBRichEditEhClasses()
{
  // Later calls return at once. Base classes are registered before the editors that name them as
  // parents.
  static bool Done = false;
  if (Done)
    return;
  Done = true;
  RegisterRichEditClasses();
  RegisterRichEditFormsEhClasses();
  RegisterToolCtrlsEhButtonClasses();
  RegisterDBCtrlsEhBoxClasses();
  RegisterClassInfo<TCustomDBRichEditEh, TCustomRichEdit>("TCustomDBRichEditEh");
  RegisterClassInfo<TDBRichEditEh, TCustomDBRichEditEh>("TDBRichEditEh");
  // The rich edit's own first: the editor's ReadOnly below replaces its,
  // and its lines come from the field, never from the description.
  RegisterRichEditPublishedProperties(TDBRichEditEh::StaticClass());
  TClassBuilder<TDBRichEditEh>(const_cast<TClassInfo*>(TDBRichEditEh::StaticClass()))
      .Property("Lines", &TDBRichEditEh::Lines, &TDBRichEditEh::SetLines)
      .Stored(false)
      .Property("AutoDisplay", &TDBRichEditEh::AutoDisplay, &TDBRichEditEh::SetAutoDisplay, true)
      .Property("DataField", &TDBRichEditEh::DataField, &TDBRichEditEh::SetDataField)
      .Property("DataSource", &TDBRichEditEh::DataSource, &TDBRichEditEh::SetDataSource)
      .Property("ReadOnly", &TDBRichEditEh::ReadOnly, &TDBRichEditEh::SetReadOnly, false)
      .Property("ControlLabel", &TDBRichEditEh::ControlLabel, nullptr)
      .Property("ControlLabelLocation", &TDBRichEditEh::ControlLabelLocation, nullptr)
      .Property("DynProps", &TDBRichEditEh::DynProps, &TDBRichEditEh::SetDynProps)
      .Property("EditButtons", &TDBRichEditEh::EditButtons, &TDBRichEditEh::SetEditButtons)
      .Property("StyleElements", &TDBRichEditEh::StyleElements, &TDBRichEditEh::SetStyleElements, AllStyleElements)
      .Event("OnCloseDropDownForm", &TDBRichEditEh::OnCloseDropDownForm)
      .Event("OnOpenDropDownForm", &TDBRichEditEh::OnOpenDropDownForm)
      .Event("OnContextPopup", &TDBRichEditEh::OnContextPopup)
      .Property("BorderWidth", &TDBRichEditEh::BorderWidth, &TDBRichEditEh::SetBorderWidth, 0)
      // Made with a colour of its own and in the tab order: the other
      // values are the settings.
      .Property("ParentColor", &TDBRichEditEh::ParentColor, &TDBRichEditEh::SetParentColor, false)
      .Property("TabStop", &TDBRichEditEh::TabStop, &TDBRichEditEh::SetTabStop, true);
  TClassBuilder<TDBRichEditEh> Bevels(const_cast<TClassInfo*>(TDBRichEditEh::StaticClass()));
  TEditorBevelsEh::RegisterBevels(Bevels);
}
