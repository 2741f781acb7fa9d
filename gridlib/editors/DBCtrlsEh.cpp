// DBCtrlsEh.cpp: the field data link and the data-aware editor base.
#include "gridlib/editors/DBCtrlsEh.h"

#include "gridlib/foundation/TextValuesEh.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

// ---------------------------------------------------------------------------
// TFieldDataLinkEh

TFieldDataLinkEh::TFieldDataLinkEh() : DataIndependentValue(Null) {}

// A link to an open data set with no field bound counts as inactive, so CanDropDown refuses for
// such an editor even though the data set itself is open.
bool TFieldDataLinkEh::Active() const { return FDataIndepended || (inherited::Active() && !FFields.empty()); }

// Asks the data set itself rather than the link, so it can be true while Active is false, for
// example when no field name is set.
bool TFieldDataLinkEh::DataSetActive() const
{
  TDataSource* S = DataSource();
  return S && S->DataSet() && S->DataSet()->Active();
}

// With several fields bound, the first one answers for the whole list, because Field() is the
// front of FFields.
bool TFieldDataLinkEh::CanModify() const
{
  TField* F = Field();
  return (F && F->CanModify()) || FDataIndepended;
}

TField* TFieldDataLinkEh::GetFieldsField(Integer Index) const
{
  if (Index < 0 || Index >= FieldsCount())
    return nullptr;
  return FFields[std::size_t(Index)];
}

void TFieldDataLinkEh::SetFieldName(const String& Value)
{
  if (FFieldName == Value)
    return;
  // The name is stored first because both calls below read it: UpdateFields looks the field up,
  // and UpdateDataIndepended checks whether the name is empty.
  FFieldName = Value;
  UpdateFields();
  UpdateDataIndepended();
}

void TFieldDataLinkEh::SetMultiFields(bool Value)
{
  if (FMultiFields == Value)
    return;
  FMultiFields = Value;
  UpdateFields();
}

void TFieldDataLinkEh::SetDataSource(TDataSource* Value)
{
  if (DataSource() == Value)
    return;
  inherited::SetDataSource(Value);
  UpdateDataIndepended();
}

// Both must be missing. A data source without a field name, or a name still waiting for its
// source, makes a bound link that has no field, not an independent one.
bool TFieldDataLinkEh::IsDataIndepended() const { return !DataSource() && FFieldName.isEmpty(); }

void TFieldDataLinkEh::UpdateDataIndepended()
{
  const bool Value = IsDataIndepended();
  if (Value == FDataIndepended)
    return;
  // The flag changes before LayoutChanged, since the reload that starts there reaches the
  // control's handlers, which read it to choose between the field and DataIndependentValue. The
  // old value is dropped in both directions, so nothing from an earlier independent phase shows up
  // later.
  FDataIndepended = Value;
  DataIndependentValue = Null;
  LayoutChanged();
  if (FDataIndepended)
    RecordChanged(nullptr);
}

bool TFieldDataLinkEh::IsBoundField(const TField* Field) const
{
  return std::find(FFields.begin(), FFields.end(), Field) != FFields.end();
}

// Rebuilds the bound fields, then recomputes the edit state and has the control reload. An
// inactive link or an empty name gives an empty list, which makes Field() null.
void TFieldDataLinkEh::UpdateFields()
{
  // The list is built aside and moved in at the end, so a lookup that raises leaves FFields as it
  // was.
  TFieldsArrEh List;
  if (inherited::Active() && !FFieldName.isEmpty()) {
    TDataSet* DS = DataSet();
    if (FMultiFields) {
      GetFieldsArrayByNamesEh(DS, FControl, FFieldName, List);
    } else {
      TField* F = DS->FindField(FFieldName);
      if (!F)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(FFieldName), FControl);
      List.push_back(F);
    }
  }
  FFields = std::move(List);
  EditingChanged();
  RecordChanged(nullptr);
}

// Independent, the edit state is simulated here and ends in UpdateData. Bound, FEditing is not set
// here: it follows from EditingChanged once the data set enters edit state, so the answer reflects
// what really happened and not the request.
bool TFieldDataLinkEh::Edit()
{
  if (FDataIndepended) {
    if (!FEditing && !ReadOnly()) {
      FEditing = true;
      FModified = false;
      if (OnEditingChange)
        RaiseEvent(this, OnEditingChange, this);
    }
  } else if (CanModify()) {
    inherited::Edit();
  }
  return FEditing;
}

void TFieldDataLinkEh::SetText(const String& Text)
{
  // An independent value becomes a string here whatever type it had before; SetValue keeps the
  // Variant it is given.
  if (FDataIndepended) {
    DataIndependentValue = Variant(Text);
    RecordChanged(nullptr);
    return;
  }
  TField* F = Field();
  if (!F)
    return;
  if (F->IsBlob())
    F->SetAsString(Text);
  else
    F->SetText(Text);
}

void TFieldDataLinkEh::WriteFromCode(const std::function<void()>& Put, const std::function<void()>& Post)
{
  if (!FDataIndepended) {
    // Without a control the state is an empty set, so neither the design-time nor the loading
    // exception applies.
    const TComponentState State = FControl ? FControl->ComponentState() : TComponentState();
    if (State.Contains(csDesigning))
      return;
    TDataSet* Set = DataSource() ? DataSource()->DataSet() : nullptr;
    if (!Set && State.Contains(csLoading)) {
      Put();
      return;
    }
    if (!Set)
      DatabaseError(QStringLiteral("No data source to write the field '%1' to").arg(FFieldName), FControl);
    // Edit stands before Put and outside the try block: if the data set refuses to edit, the
    // control has not yet shown the new value and there is nothing to reset.
    Set->Edit();
  }
  Put();
  // A failed post reloads the control from the record, so it does not go on showing a value that
  // was never stored, and the error still reaches the caller.
  try {
    Post();
  } catch (...) {
    Reset();
    throw;
  }
}

// Writes one value to one field, or the elements of an array to the fields of a list in order.
// Null clears every field of the list.
void TFieldDataLinkEh::SetValue(const Variant& Value)
{
  if (FDataIndepended) {
    DataIndependentValue = Value;
    RecordChanged(nullptr);
    return;
  }
  if (FFields.size() >= 2) {
    if (VarValuesEqualEh(Value, Null)) {
      for (TField* F : FFields)
        F->Clear();
      return;
    }
    // The length is checked before the first field is written, so an array that is too short
    // changes nothing. Bounds 0..1 give 1 - 0 + 1 = 2 elements, which three fields refuse; surplus
    // elements are ignored.
    if (!Value.IsArray() || VarArrayHighBound(Value, 1) - VarArrayLowBound(Value, 1) + 1 < Integer(FFields.size()))
      throw EVariantError(QStringLiteral("Variant is not an array of %1 values").arg(FFields.size()));
    // Elements are counted from the array's own low bound: with bounds 1..3, element 1 goes to the
    // first field and element 3 to the third.
    const Integer Low = VarArrayLowBound(Value, 1);
    for (std::size_t I = 0; I < FFields.size(); ++I)
      FFields[I]->SetAsVariant(Value.GetElement(Low + Integer(I)));
    return;
  }
  if (TField* F = Field())
    F->SetAsVariant(Value);
}

// The fields are bound again before the event, so a handler already sees the new Field().
void TFieldDataLinkEh::ActiveChanged()
{
  UpdateFields();
  if (OnActiveChange)
    RaiseEvent(this, OnActiveChange, this);
}

void TFieldDataLinkEh::LayoutChanged() { UpdateFields(); }

void TFieldDataLinkEh::EditingChanged()
{
  // Editing needs both an editing data set and a first field that can change. Each switch, in
  // either direction, clears FModified, so a mark left from an earlier edit is not posted in the
  // next one.
  const bool Value = inherited::Editing() && CanModify();
  if (Value == FEditing)
    return;
  FEditing = Value;
  FModified = false;
  if (OnEditingChange)
    RaiseEvent(this, OnEditingChange, this);
}

// A null Field stands for the whole record. A change in a field that is not bound here is ignored,
// which keeps text being typed from being reloaded away.
void TFieldDataLinkEh::RecordChanged(TField* Field)
{
  if (Field && !IsBoundField(Field))
    return;
  // When RaiseEvent answers false, the method leaves without touching another member; the other
  // handlers in this class follow the same pattern.
  if (OnDataChange && !RaiseEvent(this, OnDataChange, this))
    return;
  FModified = false;
}

void TFieldDataLinkEh::UpdateData()
{
  // An independent link ends its simulated edit even when nothing was modified, and calls the
  // handler only for a modified value.
  if (FDataIndepended) {
    if (FModified && OnUpdateData && !RaiseEvent(this, OnUpdateData, this))
      return;
    FEditing = false;
    FModified = false;
    return;
  }
  if (!FModified)
    return;
  if (Field() && OnUpdateData && !RaiseEvent(this, OnUpdateData, this))
    return;
  // Cleared after the handler has written the field, so the mark stays set for as long as the
  // write is under way.
  FModified = false;
}

void TFieldDataLinkEh::FocusControl(TField*& Field)
{
  if (!Field || !IsBoundField(Field))
    return;
  auto* C = dynamic_cast<TWinControl*>(FControl);
  if (C && C->CanFocus()) {
    // Setting the caller's pointer to null reports the request as taken. It is done before the
    // focus moves, and not at all when the control cannot take the focus.
    Field = nullptr;
    C->SetFocus();
  }
}

void TFieldDataLinkEh::DataEvent(TDataEvent Event, NativeInt Info)
{
  inherited::DataEvent(Event, Info);
  if (Event != deDisabledStateChange)
    return;
  // A zero Info drops the field pointers without any event, so the control keeps what it shows;
  // otherwise the fields are looked up again and the control reloads.
  if (Info != 0)
    UpdateFields();
  else
    FFields.clear();
}

// ---------------------------------------------------------------------------
// Shared routines

String VarToStrSafeEh(const Variant& Value)
{
  if (Value.IsArray())
    return String();
  try {
    return VarToStr(Value);
  } catch (const Exception&) {
    return String();
  }
}

// ---------------------------------------------------------------------------
// TCustomDBEditEh: data model and value flow

TCustomDBEditEh::TCustomDBEditEh(TComponent* AOwner) : TCustomMaskEdit(AOwner)
{
  FControlStyle << csCaptureMouse << csReplicatable;
  // Virtual calls made in a constructor stop at this class, so the Create functions called here
  // give the base's kinds even if a descendant overrides them.
  FDataLink.reset(CreateDataLink());
  FDataLink->SetControl(this);
  // The link must exist and have its handlers before the steps below, since UpdateEditReadOnly
  // asks it for its edit state.
  FDataLink->OnDataChange = [this](TObject* Sender) { DataLinkDataChange(Sender); };
  FDataLink->OnEditingChange = [this](TObject*) { EditingChanged(); };
  FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateDataFromLink(Sender); };
  FDataLink->OnActiveChange = [this](TObject*) { ActiveChanged(); };
  FEditButton.reset(CreateEditButton());
  FEditButtons.reset(CreateEditButtons());
  FEditImage.reset(CreateEditImage());
  FMRUList = std::make_unique<TMRUListEh>(this);
  InitEditButtons();
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FEmptyDataInfo = std::make_unique<TControlEmptyDataInfoEh>(this);
  FEmptyDataInfo->InitDefaults();
  UpdateEditReadOnly();
  UpdateImageIndex();
  CreateButtonsBox();
  FControlLabel = new TControlLabelEh(this);
  // The label is held by a plain pointer, so the editor asks to hear of its end; Notification then
  // sets FControlLabel to null.
  FControlLabel->FreeNotification(this);
  FControlLabelLocation = new TControlLabelLocationEh(this);
}

TCustomDBEditEh::~TCustomDBEditEh()
{
  // Open drop-down forms go first because they call back into the editor. The window goes last,
  // still inside the destructor body, where the members its messages may need have not yet been
  // destroyed.
  CloseDropDownFormsOfEh(this);
  ReleaseDataLink();
  delete FControlLabelLocation;
  FControlLabelLocation = nullptr;
  DestroyHandle();
}

void TCustomDBEditEh::ReleaseDataLink() noexcept
{
  // The handlers are removed before the source. With no field name, SetDataSource(nullptr) turns
  // the link independent, which raises a reload that would otherwise run in a half-destroyed
  // editor.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  RunReportingErrors(this, [this] { FDataLink->SetDataSource(nullptr); });
}

void TCustomDBEditEh::DataLinkDataChange(TObject*)
{
  DataChanged();
  UpdateEditButtonsState();
  if (FControlLabel)
    FControlLabel->UpdateCaption();
}

void TCustomDBEditEh::UpdateDataFromLink(TObject*)
{
  // While the editor's own OnUpdateData handler runs, a post requested through the link is
  // ignored; otherwise it would start UpdateData again inside itself.
  if (!FDataPosting)
    UpdateData();
}

TFieldDataLinkEh* TCustomDBEditEh::CreateDataLink() { return new TFieldDataLinkEh(); }
TEditImageEh* TCustomDBEditEh::CreateEditImage() { return new TEditImageEh(this); }

bool TCustomDBEditEh::CanDropDown() { return Enabled() && FDataLink->Active(); }

TAlignment TCustomDBEditEh::DefaultAlignment() const
{
  if (TField* F = Field())
    return F->Alignment();
  return taLeftJustify;
}

String TCustomDBEditEh::DefaultEditMask() const
{
  if (TField* F = Field())
    return F->EditMask();
  return String();
}

Variant TCustomDBEditEh::GetVariantValue() const { return Variant(Text()); }

bool TCustomDBEditEh::IsValidChar(QChar Key)
{
  TField* F = Field();
  return !F || FieldKeepsTypedCharEh(F, Key);
}

void TCustomDBEditEh::ActiveChanged()
{
  ResetMaxLength();
  UpdateEditButtonsState();
}

bool TCustomDBEditEh::IsEmpty()
{
  // A masked box is never blank, because the mask's literals stay in it. It counts as empty when
  // its text equals the mask formatted over an empty string.
  if (!inherited::EditMask().isEmpty())
    return EditText() == FormatMaskTextWithMaskBlankEh(inherited::EditMask(), String());
  return Text().isEmpty();
}

// The edit box takes a text set by the editor itself, not by the user.
void TCustomDBEditEh::InternalSetText(const String& AText)
{
  // Change reads this flag to tell the editor's own writes from typing. The previous value is
  // restored, not false, so nested writes keep the outer one marked, also when an exception passes
  // through.
  const bool Old = FInternalTextSetting;
  FInternalTextSetting = true;
  auto Restore = ScopeExit([&] { FInternalTextSetting = Old; });
  // The call goes to TControl directly because this class's SetText is a write from code, which
  // would put the data set into edit state and post.
  TControl::SetText(AText);
}

void TCustomDBEditEh::InternalSetValue(const Variant& AValue) { InternalSetText(VarToStrSafeEh(AValue)); }

void TCustomDBEditEh::SetTextFromLink(const String& Value)
{
  // Uses the same flag as InternalSetText but sets the edit text, so literals already formatted
  // into Value are taken as part of it.
  const bool Old = FInternalTextSetting;
  FInternalTextSetting = true;
  auto Restore = ScopeExit([&] { FInternalTextSetting = Old; });
  SetEditText(Value);
}

// Algorithms of the load: the edit text while focused and modifiable, the
// display text otherwise.
void TCustomDBEditEh::DataChanged()
{
  TField* F = Field();
  const bool Editable = FFocused && FDataLink->CanModify();
  if (F) {
    Variant V;
    bool Handled = false;
    // A handler that sets Handled supplies V itself, and the field's mask, alignment and maximum
    // length are then not taken over.
    if (OnGetFieldData && !RaiseEvent(this, OnGetFieldData, this, V, Handled))
      return;
    if (!Handled) {
      if (Editable)
        V = Variant(F->IsBlob() ? F->AsString() : F->Text());
      else
        V = Variant(F->IsBlob() ? F->AsString() : F->DisplayText());
      if (F->Alignment() != FAlignment)
        Invalidate();
      if (!FAssignedValues.Contains(evEditMaskEh))
        inherited::SetEditMask(F->EditMask());
      TakeMaxLengthOfField(F);
    }
    if (Editable) {
      InternalSetText(VarToStrSafeEh(V));
    } else if (!inherited::EditMask().isEmpty()) {
      SetTextFromLink(FormatMaskTextWithMaskBlankEh(inherited::EditMask(), VarToStrSafeEh(V)));
    } else {
      SetTextFromLink(VarToStrSafeEh(V));
    }
  } else {
    if (!FAssignedValues.Contains(evEditMaskEh))
      inherited::SetEditMask(String());
    // An independent editor shows its own value; a bound one without a field, such as one on a
    // closed data set, is emptied.
    SetTextFromLink(FDataLink->DataIndepended() ? VarToStrSafeEh(FDataLink->DataIndependentValue) : String());
  }
  UpdateEditReadOnly();
  SetModified(false);
  Invalidate();
}

// Writes the text into the field, or into the editor's own value.
void TCustomDBEditEh::InternalUpdateData()
{
  // An independent value keeps the edit text, mask literals included, because DataChanged later
  // puts it back as edit text. A field gets Text instead.
  if (FDataLink->DataIndepended())
    FDataLink->SetText(EditText());
  else
    FDataLink->SetText(Text());
}

bool TCustomDBEditEh::DoUpdateData()
{
  bool Handled = false;
  if (OnUpdateData) {
    // FDataPosting covers just the handler. If the handler assigns Text, PostFromCode does
    // nothing, and with Handled left false InternalUpdateData then writes that new text.
    const bool Old = FDataPosting;
    FDataPosting = true;
    auto Restore = ScopeExit([&] { FDataPosting = Old; });
    RaiseEvent(this, OnUpdateData, this, Handled);
  }
  return Handled;
}

void TCustomDBEditEh::UpdateData()
{
  if (FFocused)
    ValidateEdit();
  // Validation comes before this write and the MRU list after it, so a text refused on the way by
  // an exception is neither stored nor remembered.
  if (!DoUpdateData())
    InternalUpdateData();
  SetModified(false);
  if (FMRUList->Active() && FMRUList->AutoAdd() && Showing())
    FMRUList->Add(Text());
}

void TCustomDBEditEh::PostFromCode()
{
  if (!FDataPosting)
    UpdateData();
}

// A write from code: a bound editor's dataset edits, the text goes in and is
// posted at once.
void TCustomDBEditEh::WriteFromCode(const std::function<void()>& Put)
{
  FDataLink->WriteFromCode(Put, [this] { PostFromCode(); });
}

void TCustomDBEditEh::SetText(const String& Value)
{
  WriteFromCode([&] { InternalSetText(Value); });
}

void TCustomDBEditEh::SetVariantValue(const Variant& AValue)
{
  WriteFromCode([&] { InternalSetValue(AValue); });
}

void TCustomDBEditEh::Reset()
{
  FDataLink->Reset();
  SelectAll();
}

void TCustomDBEditEh::Clear() { SetText(String()); }

void TCustomDBEditEh::Undo()
{
  // While the editor has the focus the undone text waits to be posted like typed text; without the
  // focus it is posted at once, since no later exit would do it.
  FDataLink->WriteFromCode([this] { TCustomEdit::Undo(); }, [this] {
    if (!FFocused)
      PostFromCode();
  });
}

void TCustomDBEditEh::Deselect() { Perform(EM_SETSEL, WPARAM(2147483647), LPARAM(-1)); }

TControlCanvas* TCustomDBEditEh::GetCanvas()
{
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>(this);
  }
  return FCanvas.get();
}

void TCustomDBEditEh::TakeMaxLengthOfField(TField* F)
{
  if (ComponentState().Contains(csDesigning) || MaxLength() != 0 ||
      (F->DataType() != ftString && F->DataType() != ftWideString))
    return;
  // The length is recorded as the field's so that ResetMaxLength can tell it from one set by hand.
  // A field of size 20 gives 20 and 20, which is later reset to 0; if code has since set 10, the
  // two differ and 10 stays.
  SetMaxLength(F->Size());
  FMaxLengthOfField = F->Size();
}

// Drops the length the field gave; one set stays.
void TCustomDBEditEh::ResetMaxLength()
{
  if (FMaxLengthOfField > 0 && MaxLength() == FMaxLengthOfField)
    SetMaxLength(0);
  FMaxLengthOfField = 0;
}

void TCustomDBEditEh::SetDataFieldValue(const String& Value)
{
  // The old field's length is dropped before the new name is bound, because the reload caused by
  // SetFieldName takes a field's size only while MaxLength is 0.
  if (!ComponentState().Contains(csDesigning))
    ResetMaxLength();
  FDataLink->SetFieldName(Value);
  UpdateEditButtonsState();
  Invalidate();
}

void TCustomDBEditEh::SetDataSourceValue(TDataSource* Value)
{
  if (Value == FDataLink->DataSource())
    return;
  if (!FDataLink->DataSourceFixed())
    FDataLink->SetDataSource(Value);
  // The editor asks to hear of the source's end; FInternalDataSourceRef is what Notification
  // compares with the component being freed.
  if (Value)
    Value->FreeNotification(this);
  DataChanged();
  Invalidate();
  FInternalDataSourceRef = Value;
}

// A button names the menus and image lists it asked to hear the end of; a
// freed one is named no more.
static void ForgetFreedComponent(TEditButtonEh* Button, TComponent* Gone)
{
  if (Button->DropdownMenu() == Gone)
    Button->SetDropdownMenu(nullptr);
  // The four lists are tested independently, since one image list may serve several button states.
  TEditButtonImagesEh* Images = Button->Images();
  if (Images->NormalImages() == Gone)
    Images->SetNormalImages(nullptr);
  if (Images->HotImages() == Gone)
    Images->SetHotImages(nullptr);
  if (Images->PressedImages() == Gone)
    Images->SetPressedImages(nullptr);
  if (Images->DisabledImages() == Gone)
    Images->SetDisabledImages(nullptr);
}

void TCustomDBEditEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FInternalDataSourceRef) {
    FInternalDataSourceRef = nullptr;
    SetDataSource(nullptr);
  }
  // The parts are checked for null because they do not exist until the constructor has made them.
  if (FEditImage && AComponent == FEditImage->Images())
    SetImages(nullptr);
  if (FEditButton)
    ForgetFreedComponent(FEditButton.get(), AComponent);
  if (FEditButtons)
    for (Integer I = 0; I < FEditButtons->Count(); ++I)
      ForgetFreedComponent(FEditButtons->Items(I), AComponent);
  if (AComponent == FControlLabel)
    FControlLabel = nullptr;
}

void TCustomDBEditEh::Loaded()
{
  inherited::Loaded();
  ResetMaxLength();
  if (ComponentState().Contains(csDesigning))
    DataChanged();
  UpdateBorderState();
}

void TCustomDBEditEh::SetReadOnly(bool Value)
{
  if (FReadOnly == Value)
    return;
  FReadOnly = Value;
  EditingChanged();
}

// The edit box's own read-only flag: a bound editor is writable only while
// its dataset edits, or while its own posting handler is there to take it.
void TCustomDBEditEh::UpdateEditReadOnly()
{
  bool RO = FReadOnly;
  if (!RO) {
    // The box is read-only until the link edits. The first keystroke asks EditCanModify, which
    // starts the edit; the link's OnEditingChange then leads back here and opens the box.
    RO = !FDataLink->Editing();
    TDataSet* DS = FDataLink->DataSet();
    if (RO && OnUpdateData && DS && DS->State() == dsEdit)
      RO = false;
  }
  // In a grid the holder is asked just when the box would otherwise be read-only, and its consent
  // makes the box writable.
  if (RO && FInplaceMode && FIntfInplaceEditHolder)
    RO = !FIntfInplaceEditHolder->InplaceEditCanModify(this);
  SetEditReadOnly(RO);
}

bool TCustomDBEditEh::EditCanModify() { return !FReadOnly && FDataLink->Edit(); }

void TCustomDBEditEh::Change()
{
  if (ComponentState().Contains(csDestroying))
    return;
  // The edit is marked before the inherited Change, so code that runs from there already finds the
  // link and the editor modified. Text set by the editor itself is neither marked nor a reason to
  // drop the MRU list.
  if (!FInternalTextSetting)
    UserChanged();
  UpdateImageIndex();
  inherited::Change();
  if (!FInternalTextSetting)
    CheckMRUListDropDown();
}

void TCustomDBEditEh::UserChanged()
{
  FDataLink->Modified();
  SetModified(true);
}

TAlignment TCustomDBEditEh::Alignment() const
{
  return FAssignedValues.Contains(evAlignmentEh) ? FAlignment : DefaultAlignment();
}

void TCustomDBEditEh::SetAlignment(TAlignment Value)
{
  // Assigning the value FAlignment already holds still counts the first time, because it makes the
  // alignment the editor's own instead of the field's.
  if (FAssignedValues.Contains(evAlignmentEh) && FAlignment == Value)
    return;
  FAlignment = Value;
  FAssignedValues << evAlignmentEh;
  if (!ComponentState().Contains(csLoading))
    RecreateWnd();
}

// A mask set while loading keeps the text read with it; afterwards the
// editor's own value takes the masked text, a bound one reloads.
void TCustomDBEditEh::SetEditMask(const String& Value)
{
  if (FAssignedValues.Contains(evEditMaskEh) && Value == inherited::EditMask())
    return;
  const bool Loading = ComponentState().Contains(csLoading);
  String Saved;
  // The text is saved before the mask is applied and put back through InternalSetText, so
  // restoring it does not count as an edit by the user.
  if (Loading && DataIndepended())
    Saved = Text();
  inherited::SetEditMask(Value);
  FAssignedValues << evEditMaskEh;
  if (Loading && !Saved.isEmpty())
    InternalSetText(Saved);
  if (DataIndepended())
    InternalUpdateData();
  else
    DataChanged();
}

void TCustomDBEditEh::SetPasswordChar(QChar Value)
{
  if (PasswordChar() == Value)
    return;
  TCustomEdit::SetPasswordChar(Value);
  RecreateWnd();
}

void TCustomDBEditEh::SetFlat(bool Value)
{
  if (FFlat == Value)
    return;
  FFlat = Value;
  RecreateWnd();
}

void TCustomDBEditEh::SetWordWrap(bool Value)
{
  if (FWordWrap == Value)
    return;
  FWordWrap = Value;
  RecreateWnd();
}

void TCustomDBEditEh::SetHighlightRequired(bool Value)
{
  if (FHighlightRequired == Value)
    return;
  FHighlightRequired = Value;
  Invalidate();
}

void TCustomDBEditEh::SetAlwaysShowBorder(bool Value)
{
  if (FAlwaysShowBorder == Value)
    return;
  FAlwaysShowBorder = Value;
  UpdateBorderState();
}

void TCustomDBEditEh::SetDynProps(TDynVarsEh* Value) { FDynProps->Assign(Value); }
void TCustomDBEditEh::SetEmptyDataInfo(TControlEmptyDataInfoEh* Value) { FEmptyDataInfo->Assign(Value); }

void TCustomDBEditEh::SetAutoSize(bool Value)
{
  if (FAutoSize == Value)
    return;
  FAutoSize = Value;
  UpdateHeight();
}

void TCustomDBEditEh::SetFocused(bool Value)
{
  if (FFocused == Value)
    return;
  FFocused = Value;
  // Who paints the text changes with the focus.
  Invalidate();
  // The reload must follow the flag, since DataChanged picks the field's edit text or display text
  // by FFocused. It also discards typed text that was not posted, so leaving the editor has to
  // post first.
  FDataLink->Reset();
}

bool TCustomDBEditEh::UseRightToLeftAlignment() const { return false; }

void TCustomDBEditEh::CMEnter(TMessage& Message)
{
  // The focus flag comes first because it reloads the text, and the selection has to cover the
  // reloaded text. With the left button down nothing is selected, which leaves the caret to the
  // mouse press.
  SetFocused(true);
  inherited::CMEnter(Message);
  if (AutoSelect() && !IsMouseButtonDownEh(mbLeft))
    SelectAll();
  UpdateBorderState();
}

void TCustomDBEditEh::CheckCaret()
{
  if (HandleAllocated() && IsMasked() && SelLength() == 0)
    SetSelStart(std::max(SelStart() - 2, 0));
}

// Leaving posts into the record; a refused post keeps the user in the box
// with the text selected.
void TCustomDBEditEh::CMExit(TMessage& Message)
{
  if (IsMasked() && !ComponentState().Contains(csDesigning)) {
    ValidateEdit();
    CheckCaret();
  }
  // The exit event runs before the record is updated, so what a handler changes in the editor is
  // still part of this post.
  DoExit();
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    SelectAll();
    if (CanFocus())
      TWinControl::SetFocus();
    // Passing the error on skips SetFocused(false), whose reload would replace the refused text
    // with the record's. The user keeps the typed text and can correct it.
    throw;
  }
  SetFocused(false);
  CheckCaret();
  UpdateBorderState();
  (void)Message;
}
