// DBLookupEh.cpp: the lookup combo box: key and text, typing search, the
// drop-down list and its typing filter.
#include "gridlib/tools/DBLookupEh.h"

#include "gridlib/axisgrid/DBLookupUtilsEh.h"
#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/foundation/TextValuesEh.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// Keeps a lookup key together with the text of the list row that holds it. DataChanged takes the
// key from the data link, while UpdateListFields resolves the list's fields and refreshes the
// text. User input (typing, arrow keys, wheel, special row, drop-down choice) goes through
// ChangeKeyValue, which marks the link modified and lets KeyValueChanged refresh the text;
// InternalUpdateData later writes the key out. The list dataset's cursor is shared state:
// LocateKey and LocateText move it, and GetListFieldText and CurrentListKey read whatever row it
// stands on, so a locate must come before a read. Without any data or list setting the control
// runs as a plain editor (FKeyTextIndependent) and leaves most work to its base.
bool IsNullLookupKey(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

// Whether Cell begins with (or holds) Text, ignoring case: the typed text
// is taken literally, wildcards and quotes included.
bool TextPredicateAccepts(const String& Cell, const String& Text, TLSAutoFilterTypeEh Operation, bool IgnoreCase)
{
  const Qt::CaseSensitivity Cs = IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
  // Every operation other than lsftContainsEh means "begins with": the text "an" accepts "Banana"
  // under lsftContainsEh and rejects it otherwise.
  return Operation == lsftContainsEh ? Cell.contains(Text, Cs) : Cell.startsWith(Text, Cs);
}

} // namespace

// ---------------------------------------------------------------------------
// Links and settings

void TComboListSourceLinkEh::ActiveChanged() { FDBLookupControl->UpdateListFields(); }

void TComboListSourceLinkEh::LayoutChanged() { FDBLookupControl->UpdateListFields(); }

TLookupComboboxDropDownBoxEh::TLookupComboboxDropDownBoxEh(TPersistent* Owner) : TColumnDropDownBoxEh(Owner)
{
  // The same 7 is registered below as the default of Rows; change the two together.
  SetRows(7);
}

void TLookupComboboxDropDownBoxEh::RegisterClass()
{
  using D = TLookupComboboxDropDownBoxEh;
  RegisterClassInfo<TLookupComboboxDropDownBoxEh, TColumnDropDownBoxEh>("TLookupComboboxDropDownBoxEh")
    .Property("Align", &D::Align, &D::SetAlign, daLeft)
    .Property("AutoDrop", &D::AutoDrop, &D::SetAutoDrop, false)
    .Property("Rows", &D::Rows, &D::SetRows, 7)
    .Property("ShowTitles", &D::ShowTitles, &D::SetShowTitles, false)
    .Property("Sizable", &D::Sizable, &D::SetSizable, false)
    .Property("SpecRow", &D::SpecRow, &D::SetSpecRow)
    .Property("Width", &D::Width, &D::SetWidth, 0);
}

// ---------------------------------------------------------------------------
// Creation

TCustomDBLookupComboboxEh::TCustomDBLookupComboboxEh(TComponent* AOwner)
  : TCustomDBEditEh(AOwner), FDropDownBox(std::make_unique<TLookupComboboxDropDownBoxEh>(this)),
    FListLink(std::make_unique<TComboListSourceLinkEh>(this)), FLookupSource(std::make_unique<TDataSource>(nullptr))
{
  // A composite key gives the link several field names joined by semicolons (see
  // FMasterFieldNames), so it must accept more than one field.
  FDataLink->SetMultiFields(true);
  // The popup is a component owned by this control. Notification clears the pointer when the popup
  // goes away, which is why later code tests FDataList for null.
  FDataList = new TPopupDataGridBoxEh(this);
  FDataList->SetName(QStringLiteral("DropDownBox"));
  FDataList->SetVisible(false);
  FDataList->SetCtl3D(true);
  FDataList->SetAxisBarOwner(FDropDownBox.get());
  FDataList->SetMasterFocusControl(this);
  FDataList->SetOnMouseCloseUp([this](TObject*, bool Accept) { DataListCloseUp(Accept); });
  FDataList->InnerDataGrid()->OnUserKeyValueChange = [](TObject*) {};
  // The special row can stand for the current key, so a change in it may alter the text shown;
  // both the key and the list side are read again. While the form is loading the settings are
  // still incomplete, so nothing is done.
  FDropDownBox->SpecRow()->OnChanged = [this](TObject*) {
    if (ComponentState().Contains(csLoading))
      return;
    DataChanged();
    UpdateListFields();
  };
  // The base made its button before this class's kind of button existed.
  RemakeEditButton();
  SetStyle(csDropDownListEh);
}

TCustomDBLookupComboboxEh::~TCustomDBLookupComboboxEh()
{
  // The handler captures this control, so it is removed before the teardown below can trigger it.
  FDropDownBox->SpecRow()->OnChanged = nullptr;
  // The list gets its rows back; its refilter runs the handlers and the
  // dataset's events.
  RunReportingErrors(this, [this] { RefilterDropDownBoxListSource(String()); });
  RunReportingErrors(this, [this] { FListLink->SetDataSource(nullptr); });
  ReleaseDataLink();
}

TEditButtonEh* TCustomDBLookupComboboxEh::CreateEditButton() { return new TVisibleEditButtonEh(this); }

void TCustomDBLookupComboboxEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove)
    return;
  if (AComponent == FListSource)
    SetListSource(nullptr);
  // Dropping the box's own source makes the link choose again between the lookup source and
  // ListSource; during destruction no new source is attached.
  if (FDropDownBox && AComponent == FDropDownBox->ListSource()) {
    FDropDownBox->SetListSource(nullptr);
    if (!ComponentState().Contains(csDestroying))
      UpdateListLinkDataSource();
  }
  // The dataset itself is going away, so its saved filter is not put back; only the pointer is
  // dropped.
  if (FFilteredDataSet && AComponent == FFilteredDataSet)
    FFilteredDataSet = nullptr;
  if (AComponent == FDataList)
    FDataList = nullptr;
}

// ---------------------------------------------------------------------------
// Properties

void TCustomDBLookupComboboxEh::CheckNotLookupMode()
{
  // In lookup mode UpdateDataFields derives the key field and the list source from the lookup
  // field, so setting either by hand raises an error.
  if (FLookupMode)
    DatabaseError(QStringLiteral("Property already defined by lookup field"), this);
}

bool TCustomDBLookupComboboxEh::KeyValueFitsKeyFields(const std::vector<TField*>& KeyFields,
                                                      const Variant& KeyValue) const
{
  // With no key field or just one, any value fits. For more, the value must be an array with one
  // element per field: bounds 0 to 2 make 3 elements, which fit three key fields but not two.
  const Integer Count = Integer(KeyFields.size());
  if (Count <= 1)
    return true;
  return VarIsArray(KeyValue) && VarArrayHighBound(KeyValue, 1) - VarArrayLowBound(KeyValue, 1) + 1 == Count;
}

// Needs a living popup; GetLookupGrid and ShownListGrid are the variants that return null when
// there is none.
TDBLookupGridEh* TCustomDBLookupComboboxEh::Grid() const { return FDataList->InnerDataGrid(); }

void TCustomDBLookupComboboxEh::ClearDataProps()
{
  // The data side first: it ends the lookup mode, which keeps the list side.
  SetDataSource(nullptr);
  SetDataField(String());
  SetKeyField(String());
  SetListField(String());
  SetListSource(nullptr);
  UpdateKeyTextIndependent();
  // Reads FKeyTextIndependent, so it must follow the call that settles it.
  UpdateEditReadOnly();
}

void TCustomDBLookupComboboxEh::CheckNotCircular()
{
  if (FListLink->Active())
    CheckLookupNotCircularEh(this, ListDataSet(), FDataLink->DataSource());
}

void TCustomDBLookupComboboxEh::SetKeyField(const String& Value)
{
  // Tested before the comparison, so in lookup mode even assigning the current name raises.
  CheckNotLookupMode();
  if (Value == FKeyFieldName)
    return;
  FKeyFieldName = Value;
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListField(const String& Value)
{
  // Allowed in lookup mode too: the names given here become further list columns beside the lookup
  // result field.
  if (Value == FListFieldName)
    return;
  FListFieldName = Value;
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListSource(TDataSource* Value)
{
  CheckNotLookupMode();
  FListSource = Value;
  UpdateListLinkDataSource();
  // Asks to be told when the source is destroyed, so that Notification can drop the pointer.
  if (Value)
    Value->FreeNotification(this);
}

void TCustomDBLookupComboboxEh::SetStyle(TDBLookupComboboxEhStyle Value)
{
  FStyle = Value;
  UpdateEditReadOnly();
}

void TCustomDBLookupComboboxEh::UpdateEditReadOnly()
{
  // A plain editor follows the base's rule; the rule below depends on the list and on the key
  // fields.
  if (FKeyTextIndependent) {
    inherited::UpdateEditReadOnly();
    return;
  }
  // In the list style every change of the text passes the control's keys;
  // free text is typed where the key may change (the typing starts the edit).
  SetEditReadOnly(!(FStyle == csDropDownEh && !ReadOnly() && (FDataLink->Editing() || CanModify(false))));
}

void TCustomDBLookupComboboxEh::UpdateKeyTextIndependent()
{
  // One non-empty setting out of these five is enough to tie the text to a key. The result steers
  // reading, writing and key handling, so it is computed again after each change of source or
  // field.
  FKeyTextIndependent = !DataSource() && FDataFieldName.isEmpty() && !FListSource && FListFieldName.isEmpty() &&
                        FKeyFieldName.isEmpty();
}

TDataSet* TCustomDBLookupComboboxEh::ListDataSet() const { return FListLink->DataSet(); }

// Resolved by name each time: a dataset that reopens makes new fields.
std::vector<TField*> TCustomDBLookupComboboxEh::MasterFields() const
{
  // Gives an empty result while the dataset is closed. Names the dataset doesn't know are left
  // out, so the result can be shorter than the name list.
  TDataSet* DS = FDataLink->DataSet();
  if (!DS || !DS->Active() || FMasterFieldNames.isEmpty())
    return {};
  std::vector<TField*> Fields;
  for (const String& Name : FMasterFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (TField* F = DS->FindField(Name))
      Fields.push_back(F);
  return Fields;
}

Variant TCustomDBLookupComboboxEh::CurrentListKey() const
{
  // Reads the row on which the list's cursor stands now; callers position the cursor first. A
  // closed or empty list, or a missing key field name, gives Null.
  TDataSet* DS = ListDataSet();
  if (!DS || !DS->Active() || DS->IsEmpty() || FKeyFieldName.isEmpty())
    return Null;
  return LookupFieldsValueEh(DS->GetFieldList(FKeyFieldName));
}

String TCustomDBLookupComboboxEh::GetListFieldText() const
{
  if (!FListField)
    return String();
  // Memo fields are read through AsString to get their content; the other types use the formatted
  // display text.
  if (FListField->DataType() == ftMemo || FListField->DataType() == ftWideMemo)
    return FListField->AsString();
  return FListField->DisplayText();
}

bool TCustomDBLookupComboboxEh::SpecRowStandsFor(const Variant& Key)
{
  // The special row stands for a key in two cases: its own value equals the key, or
  // ShowIfNotInKeyList is on and the list has no such row. With that option and a list of keys 1,
  // 2 and 3, key 9 is shown by the special row. A Null key counts as not found as well, since
  // LocateKey refuses it.
  TSpecRowEh* Spec = FDropDownBox->SpecRow();
  if (!Spec->Visible())
    return false;
  if (VarValuesEqualEh(Spec->Value(), Key))
    return true;
  if (!Spec->ShowIfNotInKeyList())
    return false;
  // LocateKey searches for the member FKeyValue, so the key in question is swapped in for the
  // search and the old one put back. The list's cursor may have moved afterwards.
  const Variant Saved = FKeyValue;
  FKeyValue = Key;
  const bool Found = LocateKey();
  FKeyValue = Saved;
  return !Found;
}

void TCustomDBLookupComboboxEh::SetTextInternally(const String& Value)
{
  InternalSetText(Value);
}

// ---------------------------------------------------------------------------
// The data side and the list side

void TCustomDBLookupComboboxEh::UpdateDataFields()
{
  // The calls below can lead back here, for example through ActiveChanged when the link changes;
  // the nested call returns at once. The scope exit lowers the flag even if a check raises.
  if (FDataFieldsUpdating)
    return;
  FDataFieldsUpdating = true;
  ScopeExit Done([this] { FDataFieldsUpdating = false; });
  FMasterFieldNames.clear();
  std::vector<TField*> DataFields;
  std::vector<TField*> Masters;
  TDataSet* DS = FDataLink->DataSet();
  if (DS && DS->Active() && !FDataFieldName.isEmpty()) {
    CheckNotCircular();
    // A lookup field holds no value of its own to edit, so the control works on the fields that
    // supply its key. For a lookup field CustName with KeyFields "CustNo" the master is CustNo,
    // and that is the field read and written.
    DataFields = DS->GetFieldList(FDataFieldName);
    if (DataFields.size() == 1 && DataFields.front()->FieldKind() == fkLookup)
      Masters = DS->GetFieldList(DataFields.front()->KeyFields());
    else
      Masters = DataFields;
    FMasterFieldNames = LookupFieldNamesEh(Masters);
  }
  const bool Lookup = DataFields.size() == 1 && DataFields.front()->FieldKind() == fkLookup;
  if (Lookup) {
    FLookupMode = true;
    FLookupSource->SetDataSet(DataFields.front()->LookupDataSet());
    FKeyFieldName = DataFields.front()->LookupKeyFields();
  } else if (FLookupMode) {
    // The key field name came from the lookup field, so it goes with the mode. A name set by hand
    // survives, because this branch runs only when the mode was on.
    FLookupMode = false;
    FLookupSource->SetDataSet(nullptr);
    FKeyFieldName.clear();
  }
  // Comes after the mode is settled, since FLookupMode decides which source feeds the list.
  UpdateListLinkDataSource();
  // While the dataset is closed no masters are known, so the link gets the plain data field name
  // until the next update resolves them.
  FDataLink->SetFieldName(FMasterFieldNames.isEmpty() ? FDataFieldName : FMasterFieldNames);
  UpdateKeyTextIndependent();
  UpdateEditReadOnly();
  UpdateEditButtons();
  if (!FKeyTextIndependent)
    DataChanged();
}

void TCustomDBLookupComboboxEh::SetDataFieldValue(const String& Value)
{
  if (Value == FDataFieldName)
    return;
  FDataFieldName = Value;
  UpdateDataFields();
}

void TCustomDBLookupComboboxEh::SetDataSourceValue(TDataSource* Value)
{
  inherited::SetDataSourceValue(Value);
  UpdateDataFields();
}

void TCustomDBLookupComboboxEh::ActiveChanged()
{
  inherited::ActiveChanged();
  UpdateDataFields();
}

bool TCustomDBLookupComboboxEh::UsesDropDownBoxListSource()
{
  // The answer changes with the focus, so SetFocused runs UpdateListLinkDataSource again.
  return IsFocused() && FDropDownBox && FDropDownBox->ListSource() &&
         !ComponentState().Contains(csDesigning);
}

void TCustomDBLookupComboboxEh::UpdateListLinkDataSource()
{
  // While the user works in the control its list may come from a source of
  // its own (a narrower choice); the text shown otherwise comes from the
  // lookup source or ListSource.
  TDataSource* Source = UsesDropDownBoxListSource() ? FDropDownBox->ListSource()
                        : FLookupMode              ? FLookupSource.get()
                                                   : FListSource;
  // An unchanged source is not assigned again, which spares the list link a needless restart.
  if (FListLink->DataSource() != Source)
    FListLink->SetDataSource(Source);
  UpdateKeyTextIndependent();
}

void TCustomDBLookupComboboxEh::UpdateListFields()
{
  // While the list is open its fields stay frozen; the popup was set up from them in DropDown.
  if (FListVisible)
    return;
  // Emptied before anything that can raise, so a missing field leaves the list inactive rather
  // than holding fields from an earlier state.
  FListActive = false;
  FListField = nullptr;
  FListFields.clear();
  TDataSet* DS = ListDataSet();
  if (FListLink->Active() && DS && !FKeyFieldName.isEmpty()) {
    CheckNotCircular();
    // The result is dropped; the call counts for the error an unknown key field name raises,
    // before the list is declared active.
    DS->GetFieldList(FKeyFieldName);
    for (const String& Name : FListFieldName.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      TField* F = DS->FindField(Name.trimmed());
      if (!F)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(Name.trimmed()), this);
      FListFields.push_back(F);
    }
    if (FLookupMode) {
      // The text comes from the lookup field's result field, which is put in front if ListField
      // doesn't name it. With the result field Name and ListField "City" the columns become Name,
      // City.
      if (TField* Data = Field(); Data && Data->FieldKind() == fkLookup)
        FListField = DS->FindField(Data->LookupResultField());
      if (FListField && std::find(FListFields.begin(), FListFields.end(), FListField) == FListFields.end())
        FListFields.insert(FListFields.begin(), FListField);
    } else {
      // Without ListField the key fields themselves are shown. An index outside the list falls
      // back to the first field: index 5 with three fields gives field 0.
      if (FListFields.empty())
        FListFields = DS->GetFieldList(FKeyFieldName);
      const Integer I = FListFieldIndex >= 0 && FListFieldIndex < Integer(FListFields.size()) ? FListFieldIndex : 0;
      FListField = FListFields.empty() ? nullptr : FListFields[std::size_t(I)];
    }
    FListActive = true;
  }
  UpdateKeyTextIndependent();
  UpdateEditReadOnly();
  UpdateEditButtons();
  if (FKeyTextIndependent || ComponentState().Contains(csDestroying))
    return;
  // Showing the text again is no change by the user, so the modified mark is kept over it and put
  // back.
  const bool WasModified = Modified();
  // The order matters: the special row wins over a record with the same key, and only a key that
  // neither of them covers gives an empty text.
  if (!FListActive)
    SetTextInternally(String());
  else if (SpecRowStandsFor(FKeyValue))
    SetTextInternally(FDropDownBox->SpecRow()->GetCellText(FListFieldIndex));
  else if (LocateKey())
    SetTextInternally(GetListFieldText());
  else
    SetTextInternally(String());
  SetModified(WasModified);
  Invalidate();
}

void TCustomDBLookupComboboxEh::DataChanged()
{
  if (ComponentState().Contains(csDestroying))
    return;
  if (FKeyTextIndependent) {
    inherited::DataChanged();
    return;
  }
  TDataSet* DS = FDataLink->DataSet();
  const std::vector<TField*> Masters = MasterFields();
  // The key comes from the master fields of an open dataset, from the link's own stored value when
  // it works without a dataset, and is Null in the remaining cases.
  if (DS && DS->Active() && !Masters.empty())
    ChangeKeyValue(LookupFieldsValueEh(Masters));
  else if (!DS && FDataLink->DataIndepended())
    ChangeKeyValue(FDataLink->DataIndependentValue);
  else
    ChangeKeyValue(Null);
  // ChangeKeyValue does nothing for an equal key and keeps the text for a key without a record.
  // Here the record decides, so the special row's text or an empty text is set outright.
  if (FListActive) {
    if (SpecRowStandsFor(FKeyValue))
      SetTextInternally(FDropDownBox->SpecRow()->GetCellText(FListFieldIndex));
    else if (!LocateKey())
      SetTextInternally(String());
  }
  // ChangeKeyValue marked both the link and the control as modified. A value that came from the
  // record is no edit by the user, so the marks are cleared after it; otherwise the value just
  // read would be written back.
  FDataLink->SetModified(false);
  SetModified(false);
  UpdateEditReadOnly();
  Invalidate();
}

bool TCustomDBLookupComboboxEh::CanModify(bool TryEdit)
{
  // With TryEdit the call has a side effect: it puts the dataset into edit mode and reports
  // whether that worked. Without it the question leaves the record as it is.
  if (!(FKeyTextIndependent || FListActive) || ReadOnly())
    return false;
  if (!DataSource())
    return true;
  const std::vector<TField*> Masters = MasterFields();
  if (Masters.empty())
    return false;
  // A composite key is written as a whole, so one field that can't be modified blocks them all.
  for (TField* F : Masters)
    if (!F->CanModify())
      return false;
  return TryEdit ? FDataLink->Edit() : true;
}

// ---------------------------------------------------------------------------
// The key

void TCustomDBLookupComboboxEh::ChangeKeyValue(const Variant& Value)
{
  bool Same = false;
  // Values of types that can't be compared may raise; they count as different, so the new key is
  // still taken.
  try {
    Same = VarValuesEqualEh(Value, FKeyValue);
  } catch (const std::exception&) {
    Same = false;
  }
  if (Same)
    return;
  // Stored first, because KeyValueChanged looks up the text by this member.
  FKeyValue = Value;
  KeyValueChanged();
}

void TCustomDBLookupComboboxEh::KeyValueChanged()
{
  FDataLink->Modified();
  SetModified(true);
  // A key without a record leaves the text alone: free text stays typed.
  if (!FKeyTextIndependent && FListActive) {
    if (SpecRowStandsFor(FKeyValue))
      SetTextInternally(FDropDownBox->SpecRow()->GetCellText(FListFieldIndex));
    else if (LocateKey())
      SetTextInternally(GetListFieldText());
  }
  // Keeps the open list on the same key when the change came from typing or from code.
  if (FListVisible && FDataList)
    FDataList->SetKeyValue(FKeyValue);
  if (FStyle == csDropDownListEh && HandleAllocated() && FFocused)
    SelectAll();
  // Raised last, so the handler sees the new key together with its text.
  if (OnKeyValueChanged)
    RaiseEvent(this, OnKeyValueChanged, this);
}

void TCustomDBLookupComboboxEh::SetKeyValue(const Variant& Value)
{
  // Without master fields the key is kept here and written at once, unless a write is already
  // under way. With them the value goes to the data link, and only if the record can be edited.
  if (FMasterFieldNames.isEmpty()) {
    ChangeKeyValue(Value);
    if (!FDataPosting) {
      try {
        UpdateData();
      } catch (...) {
        // A failed write resets the link before the error goes on to the caller.
        FDataLink->Reset();
        throw;
      }
    }
  } else if (FDataLink->Edit()) {
    FDataLink->SetValue(Value);
  }
  // Unlike KeyValueChanged, which leaves free text standing, a key set from code without a
  // matching row shows an empty text.
  if (FListActive && !SpecRowStandsFor(FKeyValue) && !LocateKey())
    SetTextInternally(String());
}

void TCustomDBLookupComboboxEh::Clear()
{
  // With the focus, clearing is a pending change like typing and is written later; without it
  // SetKeyValue passes the Null on at once.
  if (FFocused) {
    ChangeKeyValue(Null);
    SetTextInternally(String());
    return;
  }
  SetKeyValue(Null);
}

Variant TCustomDBLookupComboboxEh::GetVariantValue() const
{
  return FKeyTextIndependent ? inherited::GetVariantValue() : FKeyValue;
}

bool TCustomDBLookupComboboxEh::LocateKey()
{
  // On success the list's cursor stands on the row of FKeyValue, and callers go on to read the
  // text from that row.
  TLookupListChangeEh Change(FInrenalListDataChanging);
  return LocateKeyInDataSet(ListDataSet());
}

bool TCustomDBLookupComboboxEh::LocateKeyInListSource(TDataSource* Source)
{
  return LocateKeyInDataSet(Source ? Source->DataSet() : nullptr);
}

bool TCustomDBLookupComboboxEh::LocateKeyInDataSet(TDataSet* DS)
{
  try {
    // A Null or empty key is never searched for, so it always counts as not in the list.
    if (!DS || !DS->Active() || IsNullLookupKey(FKeyValue) || FKeyFieldName.isEmpty())
      return false;
    if (!KeyValueFitsKeyFields(DS->GetFieldList(FKeyFieldName), FKeyValue))
      return false;
    // Moving the cursor can run dataset events that change FKeyValue. The search uses a copy, and
    // after a hit the sought key is put back.
    const Variant Key = FKeyValue;
    const bool Found = DS->Locate(FKeyFieldName, Key, {});
    if (Found)
      FKeyValue = Key;
    return Found;
  } catch (const std::exception&) {
    return false;
  }
}

void TCustomDBLookupComboboxEh::ResetDisplayText()
{
  if (FKeyTextIndependent || !FListActive)
    return;
  SetTextInternally(LocateKey() && !SpecRowStandsFor(FKeyValue) ? GetListFieldText() : String());
}

void TCustomDBLookupComboboxEh::SelectAll()
{
  // The caret stays at the start: the whole value is one choice.
  Perform(EM_SETSEL, WPARAM(EditText().size()), LPARAM(0));
}

void TCustomDBLookupComboboxEh::SelectNextValue(bool IsPrior)
{
  TLookupListChangeEh Change(FInrenalListDataChanging);
  TDataSet* DS = ListDataSet();
  // CanModify(true) also starts the edit, so a record that refuses editing stops the step before
  // the cursor moves.
  if (!FListActive || !DS || !CanModify(true))
    return;
  // A key that isn't in the list starts at the first row in either direction. With rows 1, 3, 5
  // and key 3, prior gives 1 and next gives 5; a Null key gives 1. Past either end the cursor
  // stays on the outer row, so the key remains as it was.
  if (!LocateKey())
    DS->First();
  else if (IsPrior)
    DS->Prior();
  else
    DS->Next();
  if (DS->IsEmpty())
    return;
  ChangeKeyValue(CurrentListKey());
  SetTextInternally(GetListFieldText());
  if (FFocused)
    SelectAll();
}

// ---------------------------------------------------------------------------
// Typing

bool TCustomDBLookupComboboxEh::LocateText(const String& AText, bool Partial)
{
  TLookupListChangeEh Change(FInrenalListDataChanging);
  TDataSet* DS = ListDataSet();
  if (!FListActive || !DS || !FListField || !CanModify(true))
    return false;
  try {
    // The text already shows the current key's row, so that row is kept. With two rows named
    // "Smith" under keys 1 and 2, key 2 stays 2, where a fresh search would jump to the first.
    if (!Partial && LocateKey() && GetListFieldText() == AText && Text() == AText)
      return true;
    TLocateOptions Options;
    if (Partial)
      Options << loPartialKey;
    // The search goes from strict to loose: exact case, then ignoring case if allowed, then
    // treating е and ё alike. A row "abc" is therefore preferred for the typed "abc" even if "ABC"
    // comes earlier.
    bool Found = DS->Locate(FListField->FieldName(), AText, Options);
    if (!Found && FCaseInsensitiveTextSearch)
      Found = DS->Locate(FListField->FieldName(), AText, Options + TLocateOptions{loCaseInsensitive});
    if (!Found)
      Found = LocateFoldingYo(DS, AText, Partial);
    if (!Found) {
      // Free text without a row keeps the text and has no key; the list style keeps its former
      // key.
      if (FStyle == csDropDownEh)
        ChangeKeyValue(Null);
      return false;
    }
    // The search left the cursor on the row it found, so the key is read from there.
    ChangeKeyValue(CurrentListKey());
    if (FListVisible && FDataList)
      FDataList->SetKeyValue(FKeyValue);
    // The row's own spelling replaces what was typed. Typing "mo" for the row "Moscow" shows
    // "Moscow" with positions 2 to 6 selected and the caret at 2, so the next character replaces
    // the completed part.
    const String Shown = GetListFieldText();
    SetTextInternally(Shown);
    // The completed part after what was typed stays selected.
    Perform(EM_SETSEL, WPARAM(Shown.size()), LPARAM(std::min(AText.size(), Shown.size())));
    return true;
  } catch (const std::exception&) {
    if (FStyle == csDropDownListEh) {
      SetTextInternally(Text());
      SetSelStart(Integer(Text().size()));
    } else {
      ChangeKeyValue(Null);
    }
    return false;
  }
}

// People type е for ё and the reverse: a list row that differs from the
// typed text only so is found too (the first in the list's order).
bool TCustomDBLookupComboboxEh::LocateFoldingYo(TDataSet* DS, const String& AText, bool Partial)
{
  // Both sides go through the same folding, with case removed first when the search ignores it.
  const auto Fold = [this](const String& S) { return FoldYoEh(FCaseInsensitiveTextSearch ? AnsiUpperCaseEh(S) : S); };
  // A text with neither е nor ё can't differ from a row by that letter alone, so the walk through
  // the rows is skipped.
  if (FoldYoEh(AText) == AText && !AText.contains(QChar(0x0435)) && !AText.contains(QChar(0x0415)))
    return false;
  const String Sought = Fold(AText);
  TField* F = DS->FindField(FListField->FieldName());
  if (!F)
    return false;
  // The starting row is restored only after a miss. After a hit the cursor must stay where it is,
  // because LocateText reads the key from that row.
  const TBookmark Here = DS->Bookmark();
  // The walk visits row after row, so attached controls are held still until the scope ends.
  DS->DisableControls();
  auto Restore = ScopeExit([DS] { DS->EnableControls(); });
  for (DS->First(); !DS->Eof(); DS->Next()) {
    const String Cell = Fold(F->AsString());
    if (Partial ? Cell.startsWith(Sought) : Cell == Sought)
      return true;
  }
  if (!Here.isEmpty())
    DS->GotoBookmark(Here);
  return false;
}

bool TCustomDBLookupComboboxEh::ProcessSearchText(const String& AText)
{
  if (!FListField || FListField->FieldKind() == fkLookup || FListField->FieldKind() == fkCalculated ||
      !CanModify(true))
    return false;
  // The filter plays a part only while the list is open and filtering as one types is switched on.
  const bool Filtering = FListVisible && FDropDownBox->ListSourceAutoFilter() && ListDataSet();
  // The previous filter is lifted so that the search sees the whole list and not just the rows
  // left by the last text. The controls stay frozen until the method ends, so the list shows only
  // the final filter.
  if (Filtering) {
    StartDropDownBoxListSourceFilter();
    RefilterDropDownBoxListSource(String());
  }
  ScopeExit Thaw([this, Filtering] {
    if (Filtering)
      StopDropDownBoxListSourceFilter();
  });
  // After a completed search the selection begins where the typed part ends, so the text left of
  // it is what the user has typed so far. When the whole value is selected this is empty and
  // typing starts a new search.
  const Integer Caret = SelStart();
  const String Before = EditText().left(Caret);
  bool Found = true;
  String Search;
  if (AText == QStringLiteral("\b")) {
    // Backspace shortens the typed part and keeps the key and the shown text. In "Moscow" with the
    // caret at 3 the start becomes 2, "scow" is selected and the filter text is "Mo". With all 6
    // characters selected the start is 5; at position 0 it stays 0.
    const Integer Len = Integer(EditText().size());
    const Integer Start = SelLength() == Len ? Len - 1 : Caret - 1;
    Perform(EM_SETSEL, WPARAM(Len), LPARAM(std::max(Start, 0)));
    Search = EditText().left(std::max(Start, 0));
  } else {
    Search = Before + AText;
    Found = !Search.isEmpty() && LocateText(Search, true);
  }
  // When nothing matches, the filter returns to the text before the new character, so the list
  // keeps the rows of the last text that had a match.
  if (Filtering)
    RefilterDropDownBoxListSource(Found ? Search : Before);
  return Found;
}

void TCustomDBLookupComboboxEh::StartDropDownBoxListSourceFilter()
{
  // Each call needs its StopDropDownBoxListSourceFilter on the same dataset; ProcessSearchText
  // pairs them with a scope exit.
  if (TDataSet* DS = ListDataSet())
    DS->DisableControls();
}

void TCustomDBLookupComboboxEh::StopDropDownBoxListSourceFilter()
{
  if (TDataSet* DS = ListDataSet())
    DS->EnableControls();
}

Integer TCustomDBLookupComboboxEh::GetListFieldsWidth()
{
  TCanvas* C = GetCanvas();
  C->Font()->Assign(Font());
  TEXTMETRIC TM;
  GetTextMetrics(C->Handle(), TM);
  // The space for one character is the width of "0" less the font's overhang. With a width of 7,
  // no overhang and a field of 10 characters the column takes 10 * 7 + 4 = 74; the columns are
  // summed, and no fields give 0.
  const Integer Digit = C->TextWidth(QStringLiteral("0")) - TM.tmOverhang;
  Integer Width = 0;
  for (TField* F : FListFields)
    Width += F->DisplayWidth() * Digit + TM.tmOverhang + 4;
  return Width;
}

void TCustomDBLookupComboboxEh::RefilterDropDownBoxListSource(const String& FilterText)
{
  // An empty text means "lift the filter" and goes to the dataset that was actually filtered,
  // which need not be the list's present one after a change of source. If none was filtered there
  // is nothing to do.
  TDataSet* DS = FilterText.isEmpty() ? FFilteredDataSet : ListDataSet();
  if (!DS)
    return;
  const String FieldName = FListField ? FListField->FieldName() : FDropDownBox->GetActualListField();
  if (OnDropDownBoxApplyTextFilter)
    OnDropDownBoxApplyTextFilter(this, DS, FilterText, FDropDownBox->ListSourceAutoFilterType(), FieldName);
  else
    DefaultDropDownBoxApplyTextFilter(DS, FieldName, FilterText, FDropDownBox->ListSourceAutoFilterType());
  // Matches are highlighted only in the "contains" mode; otherwise the list gets an empty string.
  if (FDataList)
    FDataList->ResetHighlightSubstr(
      FDropDownBox->ListSourceAutoFilterType() == lsftContainsEh ? FilterText : String());
}

void TCustomDBLookupComboboxEh::DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName,
                                                                   const String& FilterText,
                                                                   TLSAutoFilterTypeEh Operation)
{
  if (!DataSet)
    return;
  if (FilterText.isEmpty()) {
    // Only the dataset on which this control placed its filter is restored; others keep theirs.
    if (FFilteredDataSet != DataSet)
      return;
    // The dataset's own record filter and switch come back.
    FFilteredDataSet = nullptr;
    DataSet->SetOnFilterRecord(FSavedFilterRecord);
    DataSet->SetFilteredValue(FSavedFiltered);
    FSavedFilterRecord = nullptr;
    return;
  }
  // The dataset's own filter is saved on the first call only. Typing filters again with each
  // character, and saving then would take this control's predicate for the dataset's own.
  if (FFilteredDataSet != DataSet) {
    FSavedFilterRecord = DataSet->OnFilterRecord;
    FSavedFiltered = DataSet->Filtered();
    FFilteredDataSet = DataSet;
    DataSet->FreeNotification(this);
  }
  // With no such field in the dataset the predicate is not installed.
  if (!DataSet->FindField(FieldName))
    return;
  // A predicate, not filter text: what was typed is matched literally. The
  // field is found by name each time: a dataset that reopens makes new ones.
  const TFilterRecordEvent Own = FSavedFilterRecord;
  // The predicate captures copies and not the control, so a later change of the setting takes
  // effect with the next filtering. A row must pass the typed text first and then the dataset's
  // own filter, if it had one.
  const bool IgnoreCase = FCaseInsensitiveTextSearch;
  DataSet->SetOnFilterRecord([FieldName, FilterText, Operation, IgnoreCase, Own](TDataSet* DS, bool& Accept) {
    TField* Field = DS->FindField(FieldName);
    Accept = Field && TextPredicateAccepts(Field->AsString(), FilterText, Operation, IgnoreCase);
    if (Accept && Own)
      Own(DS, Accept);
  });
  DataSet->SetFilteredValue(true);
}

// ---------------------------------------------------------------------------
// The drop-down

bool TCustomDBLookupComboboxEh::CanDropDown() { return Enabled() && FListActive; }

void TCustomDBLookupComboboxEh::DropDown(TEditButtonEh* AEditButton)
{
  TLookupListChangeEh Change(FInrenalListDataChanging);
  if (FListVisible || !FListActive || !FDataList)
    return;
  // The focus comes first because gaining it can switch the list to the box's own source. If the
  // control can't get the focus, the list stays closed.
  if (CanFocus() && !Focused()) {
    SetFocus();
    if (!Focused())
      return;
  }
  // If RaiseEvent reports failure, the list doesn't open.
  if (OnDropDown && !RaiseEvent(this, OnDropDown, this))
    return;
  TEditButtonEh* Button = AEditButton ? AEditButton : GetFirstDefaultActionEditButton();
  SetDroppedDownState(Button, Button ? GetEditButtonControlByEditButton(Button) : nullptr);
  TPopupDataGridBoxEh* Box = FDataList;
  TDataSet* DS = ListDataSet();
  Integer Rows = FDropDownBox->Rows();
  // A short list gets a short box: 7 rows allowed and 3 records give 3. An empty list, or one
  // whose dataset isn't sequenced, keeps the full number.
  if (DS && DS->IsSequenced() && DS->RecordCount() > 0)
    Rows = std::min(Rows, DS->RecordCount());
  Box->StartInitSize();
  {
    // Ends the sizing phase even if one of the settings below raises.
    ScopeExit Sized([Box] { Box->StopInitSize(); });
    // The key is withheld until the columns and the source are in place; it is set after this
    // block.
    Box->SetKeyValue(Null);
    Box->SetSpecRow(FDropDownBox->SpecRow());
    Box->SetColor(Color());
    Box->SetFont(Font());
    Box->SetShowTitles(FDropDownBox->ShowTitles());
    Box->SetUseMultiTitle(FDropDownBox->UseMultiTitle());
    Box->HandleNeeded();
    Box->InnerDataGrid()->SetReadOnly(!CanModify(false));
      Box->SetRowCount(Rows);
    Box->SetKeyField(FKeyFieldName);
    Box->SetListField(LookupFieldNamesEh(FListFields) + QLatin1Char(';'));
    // The column is given by its position in FListFields and not by FListFieldIndex, since lookup
    // mode may have put the result field in front.
    const auto It = std::find(FListFields.begin(), FListFields.end(), FListField);
    Box->SetListFieldIndex(It == FListFields.end() ? 0 : Integer(It - FListFields.begin()));
    Box->SetAutoFitColWidths(false);
    Box->SetListSource(FListLink->DataSource());
  }
  // A width of -1 fits the columns and adds the borders of the box and its grid; 0 and other
  // negative values take the control's width. The list is never narrower than the control: for a
  // control of 150, a setting of 100 gives 150 and 300 stays 300.
  Integer W = FDropDownBox->Width();
  if (W == -1)
    W = Box->GetColumnsWidthToFit() + (Box->Width() - Box->ClientWidth()) +
        (Box->InnerDataGrid()->Width() - Box->InnerDataGrid()->ClientWidth());
  else if (W <= 0)
    W = Width();
  W = std::max(W, Width());
  Box->SetWidth(W);
  Box->SetKeyValue(FKeyValue);
  Box->InnerDataGrid()->SetReadOnly(!CanModify(false));
  // Remembers whether the user moved a column, which CloseUp needs to know for the special row's
  // cells.
  FListColumnMothed = false;
  Box->SetOnColumnMoved([this](TObject*) { FListColumnMothed = true; });
  TPoint P;
  CalcDropDownPosForControlEh(this, Box, Integer(FDropDownBox->Align()), P);
  Box->SetBounds(P.X, P.Y, Box->Width(), Box->Height());
  Box->SetSizeGripAlwaysShow(FDropDownBox->Sizable());
  Box->HandleNeeded();
  Box->SetRowCount(Rows);
  Box->SetAutoFitColWidths(FDropDownBox->AutoFitColWidths());
  Box->Show();
  FListVisible = true;
  // The sizing done above must not count as the user's, since CloseUp stores the size only when
  // this mark is set.
  Box->SetSizeGripResized(false);
  Invalidate();
  FDroppedDown = true;
}

void TCustomDBLookupComboboxEh::DataListCloseUp(bool Accept) { CloseUp(Accept); }

void TCustomDBLookupComboboxEh::CloseUp(bool Accept)
{
  if (!FListVisible || !FDataList)
    return;
  TPopupDataGridBoxEh* Box = FDataList;
  // Whatever holds the mouse is told to let go before the list disappears, so that no drag
  // outlives it.
  if (TControl* Captured = Mouse()->Capture())
    Captured->Perform(WM_CANCELMODE, 0, 0);
  // The choice is read before the list source is taken away below, while the box still has its
  // rows.
  const Variant ListValue = Box->KeyValue();
  const bool SpecSelected = Box->SpecRow()->Visible() && Box->SpecRow()->Selected();
  Box->SetVisible(false);
  // Lowered early: a nested CloseUp returns at the top, and UpdateListFields works again.
  FListVisible = false;
  // A size the user dragged is kept in the drop-down settings, so the next opening uses it.
  if (Box->SizeGripResized()) {
    FDropDownBox->SetRows(Box->InnerDataGrid()->OptionsEh().Contains(dghAutoFitRowHeight)
                            ? Box->InnerDataGrid()->VisibleRowCount()
                            : Box->RowCount());
    FDropDownBox->SetWidth(Box->Width());
  }
  Box->SetOnColumnMoved(nullptr);
  Box->SetAutoFitColWidths(false);
  Box->SetListSource(nullptr);
  // Moving columns also reorders the special row's cells in the popup, so their texts are copied
  // back.
  if (FListColumnMothed)
    FDropDownBox->SpecRow()->SetCellsText(Box->SpecRow()->CellsText());
  Invalidate();
  inherited::CloseUp(Accept);
  ResetDroppedDownState();
  if (Accept && CanModify(true)) {
    // The special row's own value is taken when that row was chosen. Its text is then set
    // separately, because ChangeKeyValue does nothing when the key is the same as before.
    ChangeKeyValue(SpecSelected ? FDropDownBox->SpecRow()->Value() : ListValue);
    if (SpecSelected || SpecRowStandsFor(FKeyValue))
      SetTextInternally(FDropDownBox->SpecRow()->GetCellText(FListFieldIndex));
    if (FFocused)
      SelectAll();
  } else {
    // The list moved with the mouse; the text shows the kept key again.
    ResetDisplayText();
  }
  if (FStyle == csDropDownEh && FFocused)
    SelectAll();
  // Lifted only after the key has been taken, so that the next opening starts with the full list.
  if (FDropDownBox->ListSourceAutoFilter())
    RefilterDropDownBoxListSource(String());
  if (OnCloseUp)
    RaiseEvent(this, OnCloseUp, this, Accept);
}

void TCustomDBLookupComboboxEh::EditButtonDropDown(TEditButtonEh* EditButton, TEditButtonControlEh* EditButtonControl)
{
  // The button is shown pressed while the list is open and released below if DropDown returned
  // without opening it, for example because the control got no focus.
  if (FListActive && EditButtonControl)
    EditButtonControl->SetAlwaysDown(true);
  inherited::EditButtonDropDown(EditButton, EditButtonControl);
  DropDown(EditButton);
  if (!FListVisible && EditButtonControl)
    EditButtonControl->SetAlwaysDown(false);
}

void TCustomDBLookupComboboxEh::DefaultEditButtonDown(TEditButtonEh* EditButton,
                                                      TEditButtonControlEh* EditButtonControl, bool TopButton, bool&,
                                                      bool& Handled)
{
  if (EditButton && (EditButton->Style() == ebsUpDownEh || EditButton->Style() == ebsAltUpDownEh)) {
    // Up and down buttons step through the values without opening the list; the upper button goes
    // to the previous row.
    if (!ReadOnly() && FDataLink->Edit())
      SelectNextValue(TopButton);
  } else if (!FDroppedDown) {
    EditButtonDropDown(EditButton, EditButtonControl);
    // The press that opened the list ends in a click, and Click would close the list again without
    // this mark.
    FNoClickCloseUp = true;
  }
  Handled = true;
}

void TCustomDBLookupComboboxEh::SetFocused(bool Value)
{
  // The base settles the focus first, because the choice of the list source asks for it.
  inherited::SetFocused(Value);
  UpdateListLinkDataSource();
}

// ---------------------------------------------------------------------------
// Writing

void TCustomDBLookupComboboxEh::UpdateData()
{
  TLookupListChangeEh Change(FInrenalListDataChanging);
  // The handler is consulted only for a non-empty text that the list field doesn't hold, compared
  // without regard to case.
  if (!FKeyTextIndependent && FListActive && OnNotInList && !Text().isEmpty() && FListField) {
    TDataSet* DS = ListDataSet();
    // Kept: the handler may refresh the list, which shows the kept key again.
    const String Typed = Text();
    if (DS && !DS->Locate(FListField->FieldName(), Typed, {loCaseInsensitive})) {
      bool Recheck = false;
      // If RaiseEvent reports failure, the write is given up.
      if (!RaiseEvent(this, OnNotInList, this, Typed, Recheck))
        return;
      // Fetched again, as the handler may have refreshed or replaced the list. When it asks for a
      // recheck, the typed text is searched once more and the row now found supplies the key.
      DS = ListDataSet();
      if (Recheck && DS && FListField && LocateLookupTextEh(DS, FListField->FieldName(), Typed))
        ChangeKeyValue(CurrentListKey());
    }
  }
  inherited::UpdateData();
}

void TCustomDBLookupComboboxEh::InternalUpdateData()
{
  if (FKeyTextIndependent) {
    inherited::InternalUpdateData();
    return;
  }
  // Only a key the user chose is written: a key not in the list, shown as
  // an empty text, stays in the record as it is.
  if (!FDataLink->IsModified())
    return;
  // Only without a data source can the typed text itself become the value. If "Oslo" has no key in
  // the list, the value is "Oslo"; with a data source the key is written even when it is Null.
  const bool FreeText = !FDataLink->DataSource() && FListActive && !Text().isEmpty() && FStyle == csDropDownEh &&
                        !FDropDownBox->SpecRow()->Visible() && !LocateKey();
  FDataLink->SetValue(FreeText ? Variant(Text()) : FKeyValue);
}

void TCustomDBLookupComboboxEh::Change()
{
  if (FKeyTextIndependent) {
    inherited::Change();
    return;
  }
  // The text follows the key; only free typing in the drop-down style is
  // the user's change of the text itself.
  if (!FInternalTextSetting && FStyle == csDropDownEh) {
    FDataLink->Modified();
    SetModified(true);
  }
  // Skips the nearer base, whose Change serves only the plain editor case above.
  TCustomEdit::Change();
}

TAlignment TCustomDBLookupComboboxEh::DefaultAlignment() const
{
  return FKeyTextIndependent ? inherited::DefaultAlignment() : taLeftJustify;
}

bool TCustomDBLookupComboboxEh::IsValidChar(QChar Key)
{
  // Typing searches the list field: its own rule says what may be typed.
  if (FListActive && FListField)
    return FieldKeepsTypedCharEh(FListField, Key);
  return inherited::IsValidChar(Key);
}

// ---------------------------------------------------------------------------
// Keys, mouse and messages

void TCustomDBLookupComboboxEh::KeyDown(Word& Key, TShiftState Shift)
{
  inherited::KeyDown(Key, Shift);
  // A key set to zero was already consumed by the base or its handler.
  if (Key == 0 || FKeyTextIndependent)
    return;
  TSpecRowEh* Spec = FDropDownBox->SpecRow();
  // A shortcut of 0 means that none is set, so it is ruled out before the comparison.
  if (FListActive && Spec->Visible() && Spec->ShortCut() != 0 && Spec->ShortCut() == ShortCut(Key, Shift)) {
    ChangeKeyValue(Spec->Value());
    SetTextInternally(Spec->GetCellText(FListFieldIndex));
    SelectAll();
    Key = 0;
    return;
  }
  // Arrow keys step through the values only while the list is closed; for an open one WndProc
  // passes them to its grid. The key is consumed even when the value can't be changed.
  if ((Key == VK_UP || Key == VK_DOWN) && FListActive && !FListVisible && Shift.Empty()) {
    if (CanModify(true))
      SelectNextValue(Key == VK_UP);
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && CanModify(true)) {
    // An empty text counts as wholly selected, since both lengths are 0.
    const bool Whole = SelLength() == Integer(EditText().size());
    if (FStyle == csDropDownListEh) {
      const std::vector<TField*> Masters = MasterFields();
      // In the list style Delete clears the key. If the first master field is required, the whole
      // text must be selected for that; otherwise the key press is swallowed without effect.
      const bool Required = !Masters.empty() && Masters.front()->Required();
      if (Whole || !Required) {
        ChangeKeyValue(Null);
        SetTextInternally(String());
      }
      Key = 0;
    }
    if (Whole && FListVisible && FDropDownBox->ListSourceAutoFilter())
      RefilterDropDownBoxListSource(String());
  }
}

void TCustomDBLookupComboboxEh::KeyPress(QChar& Key)
{
  // Enter accepts the row and Escape drops it. CMWantSpecialKey claims both keys beforehand, so
  // they arrive here while the list is open.
  if (FListVisible && (Key == QChar('\r') || Key == QChar(27))) {
    CloseUp(Key == QChar('\r'));
    Key = QChar();
    return;
  }
  // Free text starts the edit before the edit box takes the character.
  if (!FKeyTextIndependent && FStyle == csDropDownEh && Key >= QChar(' ') && CanModify(true))
    UpdateEditReadOnly();
  inherited::KeyPress(Key);
  if (Key.isNull() || FKeyTextIndependent)
    return;
  if (Key == QChar('\b') && FStyle == csDropDownListEh) {
    ProcessSearchText(QStringLiteral("\b"));
    Key = QChar();
    return;
  }
  if (Key > QChar(31)) {
    // Opened before the search, so that ProcessSearchText finds the list visible and can filter it
    // with the first character.
    if (FDropDownBox->AutoDrop() && FListActive && !FListVisible)
      DropDown(nullptr);
    if (FStyle == csDropDownListEh) {
      // One key press may yield more than one character, so the complete text is preferred to the
      // single Key. It is consumed here, because in the list style the edit box must not insert it
      // itself.
      const String Typed = GetCompleteKeyPress().isEmpty() ? String(Key) : GetCompleteKeyPress();
      ProcessSearchText(Typed);
      Key = QChar();
    }
  }
}

void TCustomDBLookupComboboxEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  inherited::MouseDown(Button, Shift, X, Y);
  if (FKeyTextIndependent || FStyle != csDropDownListEh || Button != mbLeft || Shift.Contains(ssDouble))
    return;
  // Presses on the buttons have their own path. If the list is already open, the press is left to
  // Click, which closes it.
  if (GetEditButtonsRect().Contains(TPoint(X, Y)) || !CanDropDown() || FDroppedDown)
    return;
  // Set before opening, so that the click belonging to this press doesn't close the list.
  FNoClickCloseUp = true;
  DropDown(nullptr);
}

TControl* TCustomDBLookupComboboxEh::ShownListGrid() const
{
  return FListVisible && FDataList ? FDataList->InnerDataGrid() : nullptr;
}

// A press on the text or the button that opened the list, dragged into it,
// picks there on release in one gesture.
void TCustomDBLookupComboboxEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  // While a press is being dragged into the list, the control's own mouse handling is left out.
  if (!DragPressIntoListEh(this, ShownListGrid(), FListTrackingSource, X, Y))
    inherited::MouseMove(Shift, X, Y);
}

void TCustomDBLookupComboboxEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (Button == mbLeft && ReleasePressIntoListEh(this, ShownListGrid(), FListTrackingSource, X, Y))
    return;
  inherited::MouseUp(Button, Shift, X, Y);
}

void TCustomDBLookupComboboxEh::EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y)
{
  DragPressIntoListEh(dynamic_cast<TControl*>(Sender), ShownListGrid(), FListTrackingSource, X, Y);
  inherited::EditButtonMouseMove(Sender, Shift, X, Y);
}

void TCustomDBLookupComboboxEh::EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                  Integer Y)
{
  if (Button == mbLeft &&
      ReleasePressIntoListEh(dynamic_cast<TControl*>(Sender), ShownListGrid(), FListTrackingSource, X, Y))
    return;
  inherited::EditButtonMouseUp(Sender, Button, Shift, X, Y);
}

void TCustomDBLookupComboboxEh::Click()
{
  inherited::Click();
  // A click on the text closes the open list without taking its row, unless this same press opened
  // it. The mark holds for one click only.
  if (FStyle == csDropDownListEh && FDroppedDown && !FNoClickCloseUp)
    CloseUp(false);
  FNoClickCloseUp = false;
}

bool TCustomDBLookupComboboxEh::WheelSteps(TShiftState Shift, bool IsPrior)
{
  // An open list gets an arrow key instead of a change of value. A closed one steps to another
  // value only without modifier keys and when the record can be edited; false tells the caller
  // that the wheel wasn't used.
  if (FListVisible && FDataList) {
    FDataList->InnerDataGrid()->Perform(WM_KEYDOWN, IsPrior ? VK_UP : VK_DOWN, 0);
    return true;
  }
  if (!Shift.Empty() || ReadOnly() || !FListActive || !FDataLink->Edit())
    return false;
  SelectNextValue(IsPrior);
  return true;
}

bool TCustomDBLookupComboboxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  return inherited::DoMouseWheelDown(Shift, MousePos) || WheelSteps(Shift, false);
}

bool TCustomDBLookupComboboxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  return inherited::DoMouseWheelUp(Shift, MousePos) || WheelSteps(Shift, true);
}

// The range covers the button messages of all three buttons; those of the right button are let
// through to the base.
void TCustomDBLookupComboboxEh::DefaultHandler(TMessage& Message)
{
  // In the list style the mouse places no caret and selects nothing.
  if (!FKeyTextIndependent && FStyle == csDropDownListEh && Message.Msg >= WM_LBUTTONDOWN &&
      Message.Msg <= WM_MBUTTONDBLCLK && Message.Msg != WM_RBUTTONDOWN && Message.Msg != WM_RBUTTONUP &&
      Message.Msg != WM_RBUTTONDBLCLK)
    return;
  inherited::DefaultHandler(Message);
}

void TCustomDBLookupComboboxEh::WndProc(TMessage& Message)
{
  switch (Message.Msg) {
  case WM_KEYDOWN:
  case WM_SYSKEYDOWN:
    if (FListVisible && FDataList) {
      const Word Key = Word(Message.WParam);
      const bool Ctrl = GetKeyState(VK_CONTROL) < 0;
      // The focus stays in the edit box, so keys that move within the list are passed on to its
      // grid. Home and End go there only with Ctrl; alone they still move the caret in the text.
      if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
          (Ctrl && (Key == VK_HOME || Key == VK_END))) {
        FDataList->InnerDataGrid()->Perform(Message.Msg, Message.WParam, Message.LParam);
        Message.Result = 0;
        return;
      }
    }
    // Free text: the edit deletes first, then the text finds its key.
    if (Message.Msg == WM_KEYDOWN && Word(Message.WParam) == VK_DELETE && !FKeyTextIndependent &&
        FStyle == csDropDownEh && CanModify(true)) {
      // The caret is noted before the deletion, so that LocateWholeText can select from there to
      // the end when the text names a row.
      const Integer Caret = SelStart();
      EditInDefaultHandler(Message);
      LocateWholeText(Caret);
      return;
    }
    break;
  case WM_KILLFOCUS:
    // The list never takes the focus: losing it means another window has it.
    if (FListVisible && !ComponentState().Contains(csDestroying))
      CloseUp(false);
    break;
  case CM_MOUSEWHEEL:
    if (FListVisible && FDataList) {
      FDataList->InnerDataGrid()->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
      Message.Result = 1;
      return;
    }
    break;
  case WM_CLEAR:
    // The text must not vanish while the key stays, so clearing goes through Clear, and only when
    // the key may change.
    if (!FKeyTextIndependent) {
      if (CanModify(true))
        Clear();
      return;
    }
    break;
  case WM_CHAR:
    if (!FKeyTextIndependent && FStyle == csDropDownEh) {
      const Integer Caret = SelStart();
      EditInDefaultHandler(Message);
      const QChar C(char16_t(Message.WParam));
      if ((C >= QChar(' ') && C != QChar(0x7f)) || C == QChar('\b')) {
        // Completion happens only when a character was typed at the very end with nothing
        // selected. After a backspace it would bring the deleted part straight back, so there, and
        // within the text, only a row equal to the whole text gives the key.
        const bool AtEnd = SelStart() == Integer(EditText().size()) && SelLength() == 0;
        // The typed text is used for the filter before LocateText can lengthen it by the completed
        // part.
        if (FListVisible && FDropDownBox->ListSourceAutoFilter())
          RefilterDropDownBoxListSource(EditText());
        if (AtEnd && C != QChar('\b'))
          LocateText(EditText(), true);
        else
          LocateWholeText(C == QChar('\b') ? -1 : Caret);
      }
      return;
    }
    break;
  case CM_CANCELMODE:
    inherited::WndProc(Message);
    if (FListVisible && FDataList && CancelModeFromOutsideEh(this, FDataList, Message))
      CloseUp(false);
    return;
  default:
    break;
  }
  inherited::WndProc(Message);
}

void TCustomDBLookupComboboxEh::CMWantSpecialKey(TMessage& Message)
{
  const Word Key = Word(Message.WParam);
  if (FListVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    // Claims Enter and Escape for the open list, so the form's default and cancel buttons don't
    // take them; KeyPress then closes the list.
    Message.Result = 1;
    return;
  }
  inherited::CMWantSpecialKey(Message);
}

void TCustomDBLookupComboboxEh::WMPaste(TMessage& Message)
{
  // In the list style pasted text is handled like typed characters: it is appended to the part
  // before the caret and searched as a beginning.
  if (!FKeyTextIndependent && FStyle == csDropDownListEh) {
    if (!ReadOnly()) {
      const String S = Clipboard()->AsText();
      if (!S.isEmpty())
        ProcessSearchText(S);
    }
    return;
  }
  inherited::WMPaste(Message);
  // After the paste the whole text must equal a row, since no completion is wanted here; otherwise
  // it stays as free text without a key.
  if (!FKeyTextIndependent && !LocateText(Text(), false))
    ChangeKeyValue(Null);
}

void TCustomDBLookupComboboxEh::WMCut(TMessage& Message)
{
  inherited::WMCut(Message);
  if (!FKeyTextIndependent && FStyle == csDropDownEh)
    LocateWholeText(-1);
}

// The edit applies the key before the free-text search reads the text.
void TCustomDBLookupComboboxEh::EditInDefaultHandler(TMessage& Message)
{
  // The former value is put back rather than a fixed false, so nested calls keep the outer
  // setting.
  const bool Was = EditsInDefaultHandler();
  SetEditsInDefaultHandler(true);
  ScopeExit Restore([&] { SetEditsInDefaultHandler(Was); });
  inherited::WndProc(Message);
}

// The whole text of the free-text style names its key, or no key; found,
// the text from its end back to where the caret stood (Caret >= 0) is
// selected.
void TCustomDBLookupComboboxEh::LocateWholeText(Integer Caret)
{
  if (!LocateText(EditText(), false))
    ChangeKeyValue(Null);
  else if (Caret >= 0)
    Perform(EM_SETSEL, WPARAM(EditText().size()), LPARAM(std::min<Integer>(Caret, Integer(EditText().size()))));
}

// ---------------------------------------------------------------------------
// ILookupGridOwner

void TCustomDBLookupComboboxEh::LookupGridFreeNotification(TComponent* AComponent)
{
  // The control asks for the notice on the grid's behalf, so it arrives in this control's
  // Notification.
  if (AComponent)
    AComponent->FreeNotification(this);
}

TCustomDBAxisGridEh* TCustomDBLookupComboboxEh::GetLookupGrid()
{
  return FDataList ? FDataList->InnerDataGrid() : nullptr;
}

TDBLookupGridEhOptions TCustomDBLookupComboboxEh::GetLookupGridOptions()
{
  return FDataList ? FDataList->InnerDataGrid()->LookupOptions() : TDBLookupGridEhOptions();
}

void TCustomDBLookupComboboxEh::SetLookupGridOptions(TDBLookupGridEhOptions Value)
{
  if (FDataList)
    FDataList->InnerDataGrid()->SetLookupOptions(Value);
}

// ---------------------------------------------------------------------------
// Registration

void TCustomDBLookupComboboxEh::RegisterClass()
{
  RegisterEnum<TDBLookupComboboxEhStyle>("TDBLookupComboboxEhStyle", {"csDropDownListEh", "csDropDownEh"});
  TLookupComboboxDropDownBoxEh::RegisterClass();
  // The base class is registered before the published class that names it as its parent.
  RegisterClassInfo<TCustomDBLookupComboboxEh, TCustomDBEditEh>("TCustomDBLookupComboboxEh");
  using C = TDBLookupComboboxEh;
  RegisterClassInfo<TDBLookupComboboxEh, TCustomDBLookupComboboxEh>("TDBLookupComboboxEh")
    .Property("CaseInsensitiveTextSearch", &C::CaseInsensitiveTextSearch, &C::SetCaseInsensitiveTextSearch, true)
    .Property("DropDownBox", &C::DropDownBox, &C::SetDropDownBox)
    .Property("KeyField", &C::KeyField, &C::SetKeyField, "")
    .Property("ListField", &C::ListField, &C::SetListField, "")
    .Property("ListSource", &C::ListSource, &C::SetListSource)
    .Property("Style", &C::Style, &C::SetStyle, csDropDownListEh)
    .Event("OnCloseUp", &C::OnCloseUp)
    .Event("OnDropDown", &C::OnDropDown)
    .Event("OnKeyValueChanged", &C::OnKeyValueChanged)
    .Event("OnNotInList", &C::OnNotInList);
  // What every editor publishes, from the one list the editors share; the
  // text is the list's, so it is not stored.
  using P = TCustomDBEditEh;
  P::RegisterPublishedProperties(TDBLookupComboboxEh::StaticClass(), {P::ppWordWrapEh, P::ppButtonEh});
  RegisterClasses({TDBLookupComboboxEh::StaticClass()});
}

void RegisterDBLookupEhClasses()
{
  static bool Done = false;
  if (Done)
    return;
  // Raised before the work begins, so a call made during registration returns at once.
  Done = true;
  RegisterDBLookupGridsEhClasses();
  TCustomDBLookupComboboxEh::RegisterClass();
}
