// DBLookupGridsEh.cpp: the lookup grid, its popup inner grid and the popup
// data grid box.
#include "gridlib/tools/DBLookupGridsEh.h"

#include "gridlib/foundation/GridPlatformEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

namespace {

// One typing clock for every lookup grid: a pause longer than this starts a
// new prefix.
constexpr Int64 SearchGapMs = 2000;
// A prefix already this long takes no more letters, though they still restart the pause clock.
constexpr Integer SearchMaxLength = 32;
Int64 LastSearchTick = 0;

// Null and never-assigned values both mean "no key": LocateKey then does not search and no row is
// marked.
bool IsNullKey(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

// Only text fields of the list itself can be searched by typing, since the search is a
// partial-text Locate; for a number, a date or a lookup field ProcessSearchKey ignores the
// letters.
bool IsTextSearchField(const TField* F)
{
  if (!F)
    return false;
  const TFieldKind K = F->FieldKind();
  if (K != fkData && K != fkCalculated && K != fkInternalCalc)
    return false;
  return F->DataType() == ftString || F->DataType() == ftWideString;
}

// UpdateSelectedItem takes such a field's text through AsString instead of DisplayText when memo
// text is drawn.
bool IsMemoField(const TField* F)
{
  return F && (F->DataType() == ftMemo || F->DataType() == ftOraClob || F->DataType() == ftWideMemo);
}

} // namespace

// One field gives its plain value, several give an array in field order, so ID=5 and SUB=7 become
// [5, 7]. FKeyValue has the same shape, which is what makes the two comparable. Callers test for
// an empty field list first.
Variant LookupFieldsValueEh(const std::vector<TField*>& Fields)
{
  if (Fields.size() == 1)
    return Fields.front()->Value();
  std::vector<Variant> Values;
  for (TField* F : Fields)
    Values.push_back(F->Value());
  return VarArrayOf(Values);
}

// The result, such as "ID;SUB", is in the form GetFieldList reads, so the same fields can be found
// again after the dataset has made new field objects.
String LookupFieldNamesEh(const std::vector<TField*>& Fields)
{
  QStringList Names;
  for (TField* F : Fields)
    Names << F->FieldName();
  return Names.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------------------
// TGridColumnSpecCellEh

TGridColumnSpecCellEh::TGridColumnSpecCellEh(TColumnEh* AOwner) : FOwner(AOwner), FFont(std::make_unique<TFont>())
{
  // Any change of the font counts as an assignment, except while Font() copies the special row's
  // font in. Without that exception merely reading the font would cut the cell off from the row
  // and repaint the grid.
  FFont->OnChange = [this](TObject*) {
    if (FFontSyncing)
      return;
    FFontAssigned = true;
    Changed();
  };
}

// The handler captures this cell, so it goes before the cell's members do.
TGridColumnSpecCellEh::~TGridColumnSpecCellEh() { FFont->OnChange = nullptr; }

// Null when the column has no grid or sits in a grid that is not a lookup grid; the getters then
// fall back on the cell's own stored values.
TSpecRowEh* TGridColumnSpecCellEh::GridSpecRow() const
{
  auto* Grid = dynamic_cast<TDBLookupGridEh*>(FOwner ? FOwner->GetGrid() : nullptr);
  return Grid ? Grid->SpecRow() : nullptr;
}

void TGridColumnSpecCellEh::Changed()
{
  if (TCustomDBGridEh* Grid = FOwner ? FOwner->GetGrid() : nullptr)
    Grid->Invalidate();
}

String TGridColumnSpecCellEh::Text() const
{
  // An assigned text wins even when it is empty, so a flag decides here and not the text itself.
  if (FTextAssigned)
    return FText;
  TSpecRowEh* Row = GridSpecRow();
  return Row && FOwner ? Row->GetCellText(FOwner->Index()) : FText;
}

void TGridColumnSpecCellEh::SetText(const String& Value)
{
  // Equal values are skipped only once a text is assigned. Setting "" on a fresh cell must still
  // get through, as it turns an inherited text into a deliberately blank one.
  if (FTextAssigned && Value == FText)
    return;
  FText = Value;
  FTextAssigned = true;
  Changed();
}

TColor TGridColumnSpecCellEh::Color() const
{
  if (FColorAssigned)
    return FColor;
  TSpecRowEh* Row = GridSpecRow();
  return Row ? Row->Color() : FColor;
}

void TGridColumnSpecCellEh::SetColor(TColor Value)
{
  // As in SetText, the first assignment counts even if it equals the stored colour, because it
  // ends the inheriting from the special row.
  if (FColorAssigned && Value == FColor)
    return;
  FColor = Value;
  FColorAssigned = true;
  Changed();
}

// An unassigned font follows the special row's, quietly.
TFont* TGridColumnSpecCellEh::Font() const
{
  if (!FFontAssigned)
    if (TSpecRowEh* Row = GridSpecRow()) {
      auto* Self = const_cast<TGridColumnSpecCellEh*>(this);
      Self->FFontSyncing = true;
      FFont->Assign(Row->Font());
      Self->FFontSyncing = false;
    }
  return FFont.get();
}

void TGridColumnSpecCellEh::SetImageIndex(Integer Value)
{
  if (Value == FImageIndex)
    return;
  FImageIndex = Value;
  Changed();
}

void TGridColumnSpecCellEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TGridColumnSpecCellEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  SetText(Src->Text());
  SetColor(Src->Color());
  if (Src->IsFontStored())
    SetFont(Src->Font());
}

TDBLookupGridColumnEh::TDBLookupGridColumnEh(TCollection* Collection)
    : TColumnEh(Collection), FSpecCell(std::make_unique<TGridColumnSpecCellEh>(this))
{
}

void TDBLookupGridColumnEh::Assign(TPersistent* Source)
{
  inherited::Assign(Source);
  // A source column of another kind has no special cell, so this column's cell then stays as it
  // was.
  if (auto* Src = dynamic_cast<TDBLookupGridColumnEh*>(Source))
    FSpecCell->Assign(Src->SpecCell());
}

// ---------------------------------------------------------------------------
// TLookupGridDataLinkEh

void TLookupGridDataLinkEh::ActiveChanged() { FDBLookupGrid->UpdateDataFields(); }

// A changed layout can mean new field objects, so the cached field pointers are looked up again.
void TLookupGridDataLinkEh::LayoutChanged() { FDBLookupGrid->UpdateDataFields(); }

// A null Field stands for the whole record; DataRecordChanged then reads the key without checking
// which field changed.
void TLookupGridDataLinkEh::RecordChanged(TField* Field) { FDBLookupGrid->DataRecordChanged(Field); }

// ---------------------------------------------------------------------------
// TDBLookupGridEh: creation and properties

TDBLookupGridEh::TDBLookupGridEh(TComponent* AOwner)
  : TCustomDBGridEh(AOwner), FDataLink(std::make_unique<TLookupGridDataLinkEh>(this)),
    FLookupSource(std::make_unique<TDataSource>(nullptr)), FSpecRow(std::make_unique<TSpecRowEh>(this))
{
  // The columns carry their cells of the special row.
  RecreateAxisBars();
  SetParentColor(false);
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  // Replaces the whole option set of the base grid, while the extended options below are only
  // added to. Titles are therefore off until SetShowTitles turns them on.
  SetOptions(TDBGridOptions{dgColLines, dgRowSelect});
  SetOptionsEh(OptionsEh() + TDBGridEhOptions{dghTraceColSizing});
  SetFlat(true);
  SetDrawMemoText(true);
  SetTabStop(false);
  TitleParams()->SetVTitleMargin(5);
  FSpecRow->OnChanged = [this](TObject* Sender) { SpecRowChanged(Sender); };
  // Made with whole rows, as any height it is given: a description writes
  // the height it reads back.
  SetHeight(Height());
}

TDBLookupGridEh::~TDBLookupGridEh()
{
  // The handler captures the grid, so the special row must not call it while the grid is being
  // taken down.
  FSpecRow->OnChanged = nullptr;
  // The source's dataset may fetch again for the links that stay.
  RunReportingErrors(this, [this] { FDataLink->SetDataSource(nullptr); });
}

void TDBLookupGridEh::Notification(TComponent* AComponent, TOperation Operation)
{
  inherited::Notification(AComponent, Operation);
  // Pairs with the FreeNotification in SetDataFieldSource: a data source freed before the grid is
  // taken off the link instead of leaving a dangling pointer there.
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource())
    SetDataFieldSource(nullptr);
}

void TDBLookupGridEh::SetDataFieldSource(TDataSource* Value)
{
  if (Value == FDataLink->DataSource())
    return;
  FDataLink->SetDataSource(Value);
  if (Value)
    Value->FreeNotification(this);
}

void TDBLookupGridEh::SetDataField(const String& Value)
{
  if (Value == FDataFieldName)
    return;
  FDataFieldName = Value;
  UpdateDataFields();
}

// In lookup mode the key field and the list source come from the lookup field's definition, and
// UpdateDataFields sets them. The setters call this before comparing values, so even setting the
// current value raises an error.
void TDBLookupGridEh::CheckNotLookupMode()
{
  if (FLookupMode)
    DatabaseError(QStringLiteral("Property already defined by lookup field"), this);
  if (FDataLink->DataSourceFixed())
    DatabaseError(QStringLiteral("Operation not allowed in a DBCtrlGrid"), this);
}

// If the data depended on the list, moving the list to the key would move the data record, which
// would change the key again. A missing dataset or source on either side passes.
void CheckLookupNotCircularEh(TComponent* Control, TDataSet* List, TDataSource* Data)
{
  if (List && Data && (List == Data->DataSet() || Data->IsLinkedTo(List)))
    DatabaseError(QStringLiteral("Circular datalinks are not allowed"), Control);
}

void TDBLookupGridEh::CheckNotCircular()
{
  // Both UpdateDataFields and UpdateListFields come through here, so the circle is found whichever
  // side is connected last.
  if (DataLink()->Active())
    CheckLookupNotCircularEh(this, ListDataSet(), FDataLink->DataSource());
}

void TDBLookupGridEh::SetKeyField(const String& Value)
{
  CheckNotLookupMode();
  if (Value == FKeyFieldName)
    return;
  FKeyFieldName = Value;
  UpdateListFields();
  UpdateColumnsWidths();
}

void TDBLookupGridEh::SetListField(const String& Value)
{
  if (Value == FListFieldName)
    return;
  FListFieldName = Value;
  UpdateListFields();
  UpdateColumnsWidths();
}

void TDBLookupGridEh::SetListFieldIndex(Integer Value)
{
  if (Value == FListFieldIndex)
    return;
  // An index out of range is stored but leaves FListField alone. Outside lookup mode the next
  // UpdateListFields clamps it: with three list fields, index 5 then means the third.
  FListFieldIndex = Value;
  if (FListActive && Value >= 0 && Value < Integer(FListFields.size()))
    FListField = FListFields[std::size_t(Value)];
}

// The list is the grid's own dataset, behind DataLink(); the record that receives the key is
// reached through the separate FDataLink.
void TDBLookupGridEh::SetListSource(TDataSource* Value)
{
  CheckNotLookupMode();
  SetDataSource(Value);
}

void TDBLookupGridEh::SetKeyValue(const Variant& Value)
{
  // Setting the key here writes nothing to the data, which is SelectKeyValue's job. The equality
  // test also ends the round trip when a written field reports its change back through
  // DataRecordChanged.
  if (VarValuesEqualEh(Value, FKeyValue))
    return;
  FKeyValue = Value;
  KeyValueChanged();
}

void TDBLookupGridEh::SetLookupOptions(TDBLookupGridEhOptions Value)
{
  FOptions = Value;
  // Works both ways: an option absent from Value is switched off in the grid, while grid options
  // that are not mapped here keep their state.
  const auto Map = [&Value](auto& Set, TDBLookupGridEhOption From, auto To) {
    if (Value.Contains(From))
      Set << To;
    else
      Set >> To;
  };
  TDBGridOptions O = Options();
  Map(O, dlgColumnResizeEh, dgColumnResize);
  Map(O, dlgColLinesEh, dgColLines);
  Map(O, dlgRowLinesEh, dgRowLines);
  SetOptions(O);
  TDBGridEhOptions E = OptionsEh();
  Map(E, dlgAutoSortMarkingEh, dghAutoSortMarking);
  Map(E, dlgMultiSortMarkingEh, dghMultiSortMarking);
  Map(E, dlgAutoFitRowHeightEh, dghAutoFitRowHeight);
  SetOptionsEh(E);
}

void TDBLookupGridEh::SetListRowCount(Integer Value)
{
  // The row count drives the height, not the reverse; callers that change titles or widths pass
  // FRowCount again so that the same number of rows stays in view.
  Value = std::clamp(Value, 1, 100);
  FRowCount = Value;
  SetHeight(CalcAutoHeightForRowCount(Value));
}

void TDBLookupGridEh::SetShowTitles(bool Value)
{
  if (Value == ShowTitles())
    return;
  SetOptions(Value ? Options() + TDBGridOptions{dgTitles} : Options() - TDBGridOptions{dgTitles});
  SetListRowCount(FRowCount);
}

void TDBLookupGridEh::SetUseMultiTitle(bool Value)
{
  TitleParams()->SetMultiTitle(Value);
  SetListRowCount(FRowCount);
}

void TDBLookupGridEh::SetLookupAutoFitColWidths(bool Value)
{
  if (Value == FLGAutoFitColWidths)
    return;
  FLGAutoFitColWidths = Value;
  SetListRowCount(FRowCount);
  UpdateColumnsWidths();
}

void TDBLookupGridEh::SpecRowChanged(TObject*)
{
  if (IsLoading())
    return;
  // Zero while the row is hidden, so the height sums can add it without a test.
  FSpecRowHeight = FSpecRow->Visible() ? GetSpecRowHeight() : 0;
  LayoutChanged();
  Invalidate();
}

// ---------------------------------------------------------------------------
// The data side and the list side

TDataSet* TDBLookupGridEh::ListDataSet() const { return DataLink() ? DataLink()->DataSet() : nullptr; }

Variant TDBLookupGridEh::CurrentListKey() const
{
  TDataSet* DS = ListDataSet();
  // Without an open, non-empty list and known key fields there is no record to read a key from.
  if (!DS || !DS->Active() || DS->IsEmpty() || FKeyFields.empty())
    return Null;
  return LookupFieldsValueEh(FKeyFields);
}

// Finds the fields that hold the key in the data record and, for a lookup field, takes the list
// side from its definition. The list is switched only on entering or leaving lookup mode, so a
// list source and key field set by hand survive a change of data field.
void TDBLookupGridEh::UpdateDataFields()
{
  FMasterFieldNames.clear();
  FDataFields.clear();
  FMasterFields.clear();
  TDataSet* DS = FDataLink->DataSet();
  if (FDataLink->Active() && DS && !FDataFieldName.isEmpty()) {
    CheckNotCircular();
    FDataFields = DS->GetFieldList(FDataFieldName);
    // A lookup field stores nothing itself, so the key lives in its KeyFields: for a field
    // CITYNAME keyed by CITYID, the master field is CITYID. Other fields are their own master
    // fields.
    if (FDataFields.size() == 1 && FDataFields.front()->FieldKind() == fkLookup)
      FMasterFields = DS->GetFieldList(FDataFields.front()->KeyFields());
    else
      FMasterFields = FDataFields;
    FMasterFieldNames = LookupFieldNamesEh(FMasterFields);
  }
  const bool Lookup = FDataFields.size() == 1 && FDataFields.front()->FieldKind() == fkLookup;
  if (Lookup) {
    TField* F = FDataFields.front();
    FLookupSource->SetDataSet(F->LookupDataSet());
    // Key name and mode are set before the source is attached below, because attaching can lead
    // through LinkActive to UpdateListFields, which reads both. The inherited setter is used
    // because SetListSource refuses in lookup mode.
    FKeyFieldName = F->LookupKeyFields();
    FLookupMode = true;
    inherited::SetDataSource(FLookupSource.get());
  } else if (FLookupMode) {
    // The key name came from the lookup field, so it goes together with the source.
    FLookupMode = false;
    inherited::SetDataSource(nullptr);
    FKeyFieldName.clear();
    FLookupSource->SetDataSet(nullptr);
  }
  DataRecordChanged(nullptr);
}

void TDBLookupGridEh::DataRecordChanged(TField* Field)
{
  // A dataset that reopened made new fields: they are found by name again.
  if (TDataSet* Data = FDataLink->DataSet(); Data && Data->Active() && !FMasterFieldNames.isEmpty())
    FMasterFields = Data->GetFieldList(FMasterFieldNames);
  // A change in a field that is not part of the key cannot alter it; a null Field passes and
  // forces a fresh read.
  if (Field && std::find(FMasterFields.begin(), FMasterFields.end(), Field) == FMasterFields.end())
    return;
  TDataSet* DS = FDataLink->DataSet();
  if (FMasterFields.empty() || !DS || !DS->Active()) {
    // A grid bound to data loses its key when no record can supply one. An unbound grid keeps the
    // key that code gave it.
    if (FDataLink->Active() || !FDataFieldName.isEmpty())
      SetKeyValue(Null);
    return;
  }
  SetKeyValue(LookupFieldsValueEh(FMasterFields));
}

void TDBLookupGridEh::UpdateListFields()
{
  // Stays false until every field has been found, so an error about a missing field leaves the
  // list inactive rather than half set up.
  FListActive = false;
  FListField = nullptr;
  FListFields.clear();
  FKeyFields.clear();
  TDataSet* DS = ListDataSet();
  if (DataLink()->Active() && DS && !FKeyFieldName.isEmpty()) {
    CheckNotCircular();
    FKeyFields = DS->GetFieldList(FKeyFieldName);
    for (const String& Name : FListFieldName.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      TField* F = DS->FindField(Name.trimmed());
      if (!F)
        DatabaseError(QStringLiteral("Field '%1' not found").arg(Name.trimmed()), this);
      FListFields.push_back(F);
    }
    if (FLookupMode) {
      // The lookup's result field is the one shown as the value, and it goes first when ListField
      // does not name it: result NAME with ListField "CODE;CITY" gives NAME, CODE, CITY.
      // ListFieldIndex has no say here.
      FListField = DS->FindField(FDataFields.front()->LookupResultField());
      if (FListField && std::find(FListFields.begin(), FListFields.end(), FListField) == FListFields.end())
        FListFields.insert(FListFields.begin(), FListField);
    } else {
      // With no list fields named, the list shows the key fields themselves.
      if (FListFields.empty())
        FListFields = FKeyFields;
      if (!FListFields.empty())
        FListField = FListFields[std::size_t(std::clamp(FListFieldIndex, 0, Integer(FListFields.size()) - 1))];
    }
    FListActive = true;
  }
  LayoutChanged();
  // An active list is brought to the key and its text refreshed; an inactive one only has its
  // cached position and counts reset.
  if (FListActive)
    KeyValueChanged();
  else
    ListLinkDataChanged();
}

void TDBLookupGridEh::DefineFieldMap()
{
  // Columns set up by hand keep the base mapping. Otherwise just the list fields are mapped, in
  // their order, so a key field that is not among them is not shown.
  if (AxisBars()->State() == csCustomized || !FListActive) {
    inherited::DefineFieldMap();
    return;
  }
  DataLink()->SetSparseMap(false);
  for (TField* F : FListFields)
    DataLink()->AddMapping(F->FieldName());
}

void TDBLookupGridEh::GetDataSetFieldList(TList* List)
{
  for (TField* F : FListFields)
    List->Add(F);
}

void TDBLookupGridEh::LinkActive(bool Value)
{
  if (IsDestroying())
    return;
  // Must come before the inherited call: the base lays out the grid, and DefineFieldMap and
  // GetDataSetFieldList then read the fields found here.
  UpdateListFields();
  inherited::LinkActive(Value);
  UpdateColumnsWidths();
}

void TDBLookupGridEh::DataChanged()
{
  inherited::DataChanged();
  ListLinkDataChanged();
}

void TDBLookupGridEh::Scroll(Integer Distance)
{
  inherited::Scroll(Distance);
  // A scroll shifts the link's active record, so the cached position would be stale without this.
  ListLinkDataChanged();
}

bool TDBLookupGridEh::CanModify()
{
  if (!FListActive || ReadOnly())
    return false;
  // With no data source the grid is a free selector and can always change its key while the list
  // is active. With one, there must be key fields, and each must accept changes, since a composite
  // key is written as a whole.
  if (!FDataLink->DataSource())
    return true;
  if (FMasterFields.empty())
    return false;
  for (TField* F : FMasterFields)
    if (!F->CanModify())
      return false;
  return true;
}

// ---------------------------------------------------------------------------
// The key

void TDBLookupGridEh::KeyValueChanged()
{
  bool Found = false;
  // Records that the special row's branch has already searched the list, so the search below is
  // not repeated.
  bool Located = false;
  if (SpecRowVisible()) {
    // The special row is chosen when the key equals its value. With ShowIfNotInKeyList it also
    // stands for any key the list lacks, which takes a search to find out.
    FSpecRow->SetSelected(VarValuesEqualEh(FKeyValue, FSpecRow->Value()));
    if (!FLockPosition && !FSpecRow->Selected() && FSpecRow->ShowIfNotInKeyList()) {
      Located = true;
      Found = LocateKey();
      if (Found)
        ListLinkDataChanged();
      else
        FSpecRow->SetSelected(true);
    }
  } else {
    FSpecRow->SetSelected(false);
  }
  {
    TLookupListChangeEh Change(FInrenalListDataChanging);
    // SelectCurrent and SelectSpecRow hold FLockPosition while they set the key. The list already
    // stands where the user put it, and a search would move it away.
    if (FListActive && !FLockPosition) {
      if (!Located)
        Found = LocateKey();
      // A key that is neither in the list nor covered by the special row sends the list back to
      // its first record.
      if (Found || FSpecRow->Selected())
        ListLinkDataChanged();
      else if (TDataSet* DS = ListDataSet(); DS && DS->Active())
        DS->First();
    }
  }
  TDataSet* DS = ListDataSet();
  // Under FLockPosition nothing was searched and Found is still false, although the current record
  // may well be the chosen one. Comparing its key keeps the shown text from being cleared after a
  // click.
  if (DS && DS->Active() && !FKeyFields.empty() && !IsNullKey(FKeyValue) &&
      VarValuesEqualEh(CurrentListKey(), FKeyValue))
    UpdateSelectedItem(true);
  else
    UpdateSelectedItem(Found);
  UpdateActive();
  Invalidate();
}

bool TDBLookupGridEh::LocateKey()
{
  TLookupListChangeEh Change(FInrenalListDataChanging);
  bool Result = false;
  TDataSet* DS = ListDataSet();
  try {
    // An unset key, a closed list or a missing key field name counts as "not found" without
    // touching the list.
    if (!IsNullKey(FKeyValue) && DS && DS->Active() && CanLocateKey() && !FKeyFieldName.isEmpty()) {
      const Variant Key = FKeyValue;
      Result = DS->Locate(FKeyFieldName, Key, {});
      // The list's own events may have changed the key meanwhile.
      if (Result)
        FKeyValue = Key;
    }
  } catch (const std::exception&) {
    // A Locate that raises, for instance on a key that does not convert to the field's type, is
    // treated as a key that is not in the list.
    Result = false;
  }
  UpdateSelectedItem(Result);
  return Result;
}

// Found promises that the list's current record belongs to the key, because the text is read from
// that record. A selected special row takes precedence, and with neither the text is empty.
void TDBLookupGridEh::UpdateSelectedItem(bool Found)
{
  if (!FListField) {
    FSelectedItem.clear();
  } else if (SpecRowVisible() && FSpecRow->Selected()) {
    FSelectedItem = FSpecRow->GetCellText(FListFieldIndex);
  } else if (Found) {
    FSelectedItem = DrawMemoText() && IsMemoField(FListField) ? FListField->AsString() : FListField->DisplayText();
  } else {
    FSelectedItem.clear();
  }
}

// An unbound grid just takes the key. A bound one writes it to the master fields, and the data
// link's change notice brings it back through DataRecordChanged. For several fields the array is
// dealt out in order, so [5, 7] puts 5 in the first field and 7 in the second.
void TDBLookupGridEh::SelectKeyValue(const Variant& Value)
{
  if (FMasterFields.empty()) {
    SetKeyValue(Value);
  } else if (FDataLink->Edit()) {
    TDataSet* DS = FDataLink->DataSet();
    if (FMasterFields.size() == 1)
      FMasterFields.front()->SetValue(Value);
    else
      for (std::size_t I = 0; I < FMasterFields.size(); ++I)
        FMasterFields[I]->SetValue(Value.GetElement(VarArrayLowBound(Value, 1) + int(I)));
    (void)DS;
  }
  UpdateActive();
  Invalidate();
  if (OnLookupClick)
    RaiseEvent(this, OnLookupClick, this);
}

void TDBLookupGridEh::SelectCurrent()
{
  // Keeps KeyValueChanged from searching for a record the list already stands on. The scope guard
  // lifts the lock even if writing the key raises.
  FLockPosition = true;
  ScopeExit Unlock([this] { FLockPosition = false; });
  const Variant Key = CurrentListKey();
  FSpecRow->SetSelected(false);
  // With an equal key there is nothing to write, but the special row may just have lost its
  // selection, so the grid is repainted.
  if (!VarValuesEqualEh(Key, FKeyValue))
    SelectKeyValue(Key);
  else
    Invalidate();
}

void TDBLookupGridEh::SelectSpecRow()
{
  {
    FLockPosition = true;
    ScopeExit Unlock([this] { FLockPosition = false; });
    if (!VarValuesEqualEh(FSpecRow->Value(), FKeyValue))
      SelectKeyValue(FSpecRow->Value());
  }
  // Set explicitly because no KeyValueChanged runs when the key already equalled the row's value.
  // The text refresh comes after it, since UpdateSelectedItem looks at this flag.
  FSpecRow->SetSelected(true);
  UpdateSelectedItem(false);
  Invalidate();
}

void TDBLookupGridEh::ListLinkDataChanged()
{
  TDataSet* DS = ListDataSet();
  if (FListActive && DS) {
    // In extended scrolling mode the position is that in the whole dataset, with RecNo counting
    // from 1, so record 12 gives index 11. Otherwise both numbers describe only the link's window
    // of buffered records, which is what the wheel handlers count on.
    if (IsExtendedScrollingMode()) {
      FRecordIndex = DS->RecNo() - 1;
      FRecordCount = DS->RecordCount();
    } else {
      FRecordIndex = DataLink()->ActiveRecord();
      FRecordCount = DataLink()->RecordCount();
    }
    // False only when there is no key and the list stands at its beginning; StepKey reads it to
    // decide whether Up leads to the special row.
    FKeySelected = !(IsNullKey(FKeyValue) && DS->Bof());
  } else {
    FRecordIndex = 0;
    FRecordCount = 0;
    FKeySelected = false;
  }
}

void TDBLookupGridEh::UpdateActive()
{
  FKeyRowVisible = false;
  TDataSet* DS = ListDataSet();
  if (!DataLink()->Active() || !DS || IsLoading() || IsNullKey(FKeyValue) || FKeyFields.empty())
    return;
  if (SpecRowVisible() && FSpecRow->Selected())
    return;
  // Looks at the list's current record only: the flag is false when the key's row is on screen but
  // the list stands on another record.
  FKeyRowVisible = VarValuesEqualEh(CurrentListKey(), FKeyValue);
}

bool TDBLookupGridEh::HighlightDataCellColor(Integer AreaCol, Integer AreaRow, const String& Value,
                                             TGridDrawState State, TColor& AColor, TFont* AFont)
{
  // No data row is marked while the key is unset or the special row stands for it, so a row whose
  // own key is Null is not highlighted either.
  if (!DataLink()->Active() || FKeyFields.empty() || IsNullKey(FKeyValue) || (SpecRowVisible() && FSpecRow->Selected()))
    return false;
  // Painting reads the row's record: its key decides the mark.
  if (!VarValuesEqualEh(LookupFieldsValueEh(FKeyFields), FKeyValue))
    return false;
  HighlightLookupGridCellColor(AreaCol, AreaRow, AFont, AColor, State, Value, true);
  return true;
}

void TDBLookupGridEh::HighlightLookupGridCellColor(Integer, Integer, TFont* AFont, TColor& Background,
                                                   TGridDrawState, const String&, bool Highlight)
{
  if (!Highlight)
    return;
  Background = clHighlight;
  AFont->SetColor(clHighlightText);
}

// ---------------------------------------------------------------------------
// The special row

Integer TDBLookupGridEh::SubTitleRowCount() { return inherited::SubTitleRowCount() + (SpecRowVisible() ? 1 : 0); }

void TDBLookupGridEh::DrawCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState State)
{
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  // The special row takes a sub-title row of the grid and is drawn here; its indicator cell, if
  // any, is left to the base.
  if (Area.VertType == vctSubTitleEh && SpecRowVisible() && Area.HorzType != hctIndicatorEh) {
    DrawSpecRowCell(AreaCol, ARect);
    return;
  }
  inherited::DrawCell(ACol, ARow, ARect, State);
}

TGridAxisBarsEh* TDBLookupGridEh::CreateAxisBars()
{
  // Gives each column a SpecCell. A virtual call made in the base constructor would not reach this
  // override, hence the RecreateAxisBars in this class's constructor.
  return new TDBGridColumnsEh(this, TDBLookupGridColumnEh::StaticClass());
}

// Each column's cell of the special row: the column's own text and colour
// when set, else the special row's.
void TDBLookupGridEh::DrawSpecRowCell(Integer DataCol, TRect ARect)
{
  TCanvas* C = Canvas();
  // A column index out of range gives no column; the special row's own font, colour and text are
  // then used, left-aligned.
  TColumnEh* Column = DataCol >= 0 && DataCol < Columns()->Count() ? Columns()->Columns(DataCol) : nullptr;
  TGridColumnSpecCellEh* Cell = nullptr;
  if (auto* LookupColumn = dynamic_cast<TDBLookupGridColumnEh*>(Column))
    Cell = LookupColumn->SpecCell();
  C->Font()->Assign(Cell ? Cell->Font() : FSpecRow->Font());
  TColor Back = Cell ? Cell->Color() : FSpecRow->Color();
  // Selection overrides the colours set on single cells, so the row reads as one bar.
  if (FSpecRow->Selected()) {
    Back = clHighlight;
    C->Font()->SetColor(clHighlightText);
  }
  C->Brush()->SetColor(Back);
  C->FillRect(ARect);
  const TAlignment Alignment = Column ? Column->Alignment() : taLeftJustify;
  DrawCellTextEh(C, ARect, false, 2, 2, Cell ? Cell->Text() : FSpecRow->GetCellText(DataCol), Alignment, tlCenter,
                 false, false, 0, 0, false, true);
  // Drawn once, from the first data cell to the right edge of the client area, to frame the row as
  // a whole.
  if (FSpecRow->Selected() && DataCol == 0) {
    TRect Row = ARect;
    Row.Right = ClientWidth();
    C->DrawFocusRect(Row);
  }
}

// ---------------------------------------------------------------------------
// Moves

Integer TDBLookupGridEh::MoveList(Integer Distance)
{
  TLookupListChangeEh Change(FInrenalListDataChanging);
  TDataSet* DS = ListDataSet();
  return DS ? DS->MoveBy(Distance) : 0;
}

// Returns false for a key it does not handle, and KeyDown then passes that key to the base grid.
// Otherwise the list has been moved and its record, or the special row, selected.
bool TDBLookupGridEh::StepKey(Word Key)
{
  TDataSet* DS = ListDataSet();
  if (!DS || !DS->Active())
    return false;
  Integer Step = 0;
  switch (Key) {
  case VK_UP: Step = -1; break;
  case VK_DOWN: Step = 1; break;
  // A page is the number of visible rows, but at least one, so Page Up still moves in a very low
  // grid.
  case VK_PRIOR: Step = -std::max(VisibleDataRowCount(), 1); break;
  case VK_NEXT: Step = std::max(VisibleDataRowCount(), 1); break;
  case VK_HOME: case VK_END: break;
  case VK_LEFT: case VK_RIGHT:
    // Left and Right belong to horizontal scrolling while that scroll bar shows; without it they
    // act as Up and Down.
    if (HorzScrollBar()->IsScrollBarShowing())
      return false;
    Step = Key == VK_LEFT ? -1 : 1;
    break;
  default: return false;
  }
  TLookupListChangeEh Change(FInrenalListDataChanging);
  // Moving by keys ends the typed prefix; the next letter starts a new search.
  FSearchText.clear();
  const bool OnSpec = SpecRowVisible() && FSpecRow->Selected();
  if (Key == VK_HOME || Key == VK_END) {
    if (Key == VK_HOME)
      DS->First();
    else
      DS->Last();
  } else if (Step < 0 && SpecRowVisible() && (OnSpec || (DS->Bof() && FKeySelected && FKeyRowVisible))) {
    DS->First();
    SelectSpecRow();
    return true;
  } else if (Step > 0 && OnSpec) {
    // Leaving the special row downwards lands on the first record whatever the step, so Page Down
    // does not skip a page.
    DS->First();
  } else {
    // From the key's record; a key not in the list steps from the first.
    if (!FKeyRowVisible && !LocateKey()) {
      DS->First();
      // The first record is itself the target here, so no step is taken from it.
      Step = 0;
    }
    // Bof is not necessarily set when a search has landed on the first record, hence the second
    // test by record number.
    const bool AtFirst = DS->Bof() || DS->RecNo() == 1;
    const Integer Moved = Step != 0 ? DS->MoveBy(Step) : 0;
    // Only a step that moved nothing goes on to the special row. Page Up by 7 from record 3 moves
    // two records and selects record 1; the next one reaches the special row.
    if (Step < 0 && Moved == 0 && AtFirst && SpecRowVisible() && !OnSpec) {
      SelectSpecRow();
      return true;
    }
  }
  SelectCurrent();
  return true;
}

void TDBLookupGridEh::KeyDown(Word& Key, TShiftState Shift)
{
  // StepKey is tested last because it already moves the list; a read-only grid or a modifier key
  // must be ruled out before that.
  if (!CanModify() || !Shift.Empty() || !StepKey(Key)) {
    inherited::KeyDown(Key, Shift);
    return;
  }
  Key = 0;
}

void TDBLookupGridEh::KeyPress(QChar& Key)
{
  // Backspace, Esc and printable characters are used up by the search, even when the list field
  // cannot be searched. Other control characters, such as Enter, go to the base grid.
  if (Key == QChar('\b') || Key == QChar(27) || Key >= QChar(32)) {
    ProcessSearchKey(Key);
    Key = QChar();
    return;
  }
  inherited::KeyPress(Key);
}

void TDBLookupGridEh::ProcessSearchKey(QChar Key)
{
  if (!IsTextSearchField(FListField))
    return;
  if (Key == QChar('\b') || Key == QChar(27)) {
    FSearchText.clear();
    return;
  }
  if (Key < QChar(32) || !CanModify())
    return;
  const Int64 Now = GetTickCountEh();
  if (Now - LastSearchTick > SearchGapMs)
    FSearchText.clear();
  // Set before the length test and the search, so a letter that is refused or finds nothing still
  // keeps the current prefix alive.
  LastSearchTick = Now;
  if (FSearchText.size() >= SearchMaxLength)
    return;
  // The letter joins the prefix once a record matches. If "Lon" is found and "Lonx" is not, the
  // prefix stays "Lon" and a following "d" tries "Lond".
  const String Candidate = FSearchText + Key;
  TDataSet* DS = ListDataSet();
  try {
    TLookupListChangeEh Change(FInrenalListDataChanging);
    if (DS && DS->Locate(FListField->FieldName(), Candidate, {loCaseInsensitive, loPartialKey})) {
      FSpecRow->SetSelected(false);
      SelectCurrent();
      FSearchText = Candidate;
    }
  } catch (const std::exception&) {
    FSearchText = Candidate;
  }
}

// ---------------------------------------------------------------------------
// Mouse

void TDBLookupGridEh::SelectItemAt(Integer X, Integer Y)
{
  TLookupListChangeEh Change(FInrenalListDataChanging);
  TDataSet* DS = ListDataSet();
  if (!DS || !DS->Active())
    return;
  // A drag below the grid selects the lowest row in view instead of missing the grid.
  Y = std::min(Y, ClientHeight() - 1);
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.Y < 0)
    return;
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(std::max(Cell.X, 0), Cell.Y, AreaCol, AreaRow);
  if (Area.VertType == vctSubTitleEh && SpecRowVisible()) {
    SelectSpecRow();
    return;
  }
  if (Area.VertType != vctDataEh)
    return;
  // Turns the row under the mouse into a move relative to the current record: with data starting
  // at grid row 2 and active record 1, a click on grid row 5 gives 5 - 2 - 1 = 2 records forward.
  const Integer Distance = Cell.Y - TopDataOffset() - DataLink()->ActiveRecord();
  if (Distance != 0)
    DS->MoveBy(Distance);
  SelectCurrent();
}

void TDBLookupGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  const TGridCoord Cell = MouseCoord(X, Y);
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area =
    Cell.Y >= 0 ? GetCellAreaType(std::max(Cell.X, 0), Cell.Y, AreaCol, AreaRow) : TCellAreaTypeEh{};
  // Presses on data rows and the special row select a key here; titles, empty space and other
  // buttons keep the base grid's behaviour.
  const bool OnRows = Cell.Y >= 0 && (Area.VertType == vctDataEh || (Area.VertType == vctSubTitleEh && SpecRowVisible()));
  if (Button != mbLeft || !OnRows) {
    inherited::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (OnMouseDown && !RaiseEvent(this, OnMouseDown, this, Button, Shift, X, Y))
    return;
  FSearchText.clear();
  // A popup grid does not take the focus on a press. An ordinary grid does, and gives up the press
  // if the focus was refused.
  if (!FPopup && CanFocus() && !Focused()) {
    SetFocus();
    if (!Focused())
      return;
  }
  if (!CanModify())
    return;
  if (Shift.Contains(ssDouble) && FKeyRowVisible) {
    if (OnDblClick && !RaiseEvent(this, OnDblClick, this))
      return;
    return;
  }
  FTracking = true;
  // With the mouse captured, moves and the release still arrive when the pointer leaves the grid
  // during a drag.
  SetMouseCapture(true);
  SelectItemAt(X, Y);
}

void TDBLookupGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  if (FTracking) {
    FMousePos = Y;
    SelectItemAt(X, Y);
  }
  inherited::MouseMove(Shift, X, Y);
}

void TDBLookupGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  if (FTracking) {
    // Tracking and capture end before the last selection, so an error raised while writing the key
    // cannot leave the mouse captured.
    FTracking = false;
    SetMouseCapture(false);
    SelectItemAt(X, Y);
  }
  inherited::MouseUp(Button, Shift, X, Y);
}

bool TDBLookupGridEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
  if (!ListDataSet())
    return false;
  if (IsExtendedScrollingMode())
    return Shift.Empty() ? inherited::DoMouseWheelDown(Shift, MousePos) : true;
  ListLinkDataChanged();
  // Goes one record past the bottom of the window, so the view scrolls by one: with 7 buffered
  // records and active record 2 the move is 5, to position 7 where the last visible one is 6. The
  // key is not changed.
  MoveList(FRecordCount - FRecordIndex);
  return true;
}

bool TDBLookupGridEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
  if (!ListDataSet())
    return false;
  if (IsExtendedScrollingMode())
    return Shift.Empty() ? inherited::DoMouseWheelUp(Shift, MousePos) : true;
  ListLinkDataChanged();
  // The mirror of the downward case: from active record 2 the move is -3, one record above the top
  // of the window.
  MoveList(-FRecordIndex - 1);
  return true;
}

void TDBLookupGridEh::WMSetFocus(TMessage& Message)
{
  // A prefix typed before the focus left must not go on after it returns.
  FSearchText.clear();
  FHasFocus = true;
  inherited::WMSetFocus(Message);
  Invalidate();
}

void TDBLookupGridEh::WMKillFocus(TMessage& Message)
{
  FHasFocus = false;
  inherited::WMKillFocus(Message);
  Invalidate();
}

// ---------------------------------------------------------------------------
// Sizing

Integer TDBLookupGridEh::GetBorderHeight()
{
  // Without a window there is no frame to measure, and none is created just to find out.
  if (!HandleAllocated())
    return 0;
  Integer H = Height() - ClientHeight();
  // The scroll bar is not counted as frame, so it does not change how many rows a given height
  // stands for.
  if (HorzScrollBar()->IsScrollBarShowing())
    H -= GetSystemMetrics(SM_CYHSCROLL);
  return std::max(H, 0);
}

Integer TDBLookupGridEh::GetListRowHeight()
{
  return GetDefaultRowHeight() + (Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

Integer TDBLookupGridEh::GetSpecRowHeight() { return GetListRowHeight(); }

// Before the grid's first layout its title row has no height yet: the
// title text's height stands in for it.
static Integer TitlesHeight(TDBLookupGridEh* Grid, Integer TitleRows, Integer LineWidth)
{
  Integer H = 0;
  for (Integer I = 0; I < TitleRows; ++I) {
    const Integer Row = Grid->RowCount() > I ? Grid->RowHeights(I) : 0;
    H += (Row > 1 ? Row : Grid->CalcTitleRowHeight()) + LineWidth;
  }
  return H;
}

Integer TDBLookupGridEh::CalcAutoHeightForRowCount(Integer NewRowCount)
{
  FSpecRowHeight = SpecRowVisible() ? GetSpecRowHeight() : 0;
  const Integer Line = Options().Contains(dgRowLines) ? GridLineWidth() : 0;
  const Integer Titles = ShowTitles() ? TitlesHeight(this, TitleRowCount(), Line) : 0;
  // For instance titles 22, 7 rows of 20, frame 2 and a special row of 20 give 22 + 140 + 2 + 20 =
  // 184.
  return Titles + NewRowCount * GetListRowHeight() + GetBorderHeight() + FSpecRowHeight;
}

Integer TDBLookupGridEh::AdjustHeight(Integer OfferedHeight)
{
  // Rows that fit their own content differ in height, so there is no common row height to round
  // to.
  if (OptionsEh().Contains(dghAutoFitRowHeight) && FListActive)
    return OfferedHeight;
  FSpecRowHeight = SpecRowVisible() ? GetSpecRowHeight() : 0;
  const Integer Line = Options().Contains(dgRowLines) ? GridLineWidth() : 0;
  const Integer Titles = ShowTitles() ? TitlesHeight(this, TitleRowCount(), Line) : 0;
  const Integer RowH = std::max(GetListRowHeight(), 1);
  // The inverse of CalcAutoHeightForRowCount, rounded down: an offer of 190 with titles 22, frame
  // 2, special row 20 and rows of 20 leaves 146, thus 7 rows and a height of 184. At least one row
  // is kept, even if that exceeds the offer.
  FRowCount = std::max(1, (OfferedHeight - GetBorderHeight() - Titles - FSpecRowHeight) / RowH);
  return Titles + GetBorderHeight() + RowH * FRowCount + FSpecRowHeight;
}

void TDBLookupGridEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // The flag stops the rounding from being applied again if it leads back here, and Columns() is
  // tested because bounds can be set before the columns exist.
  if (AutoHeight() && !FInternalHeightSetting && Columns()) {
    FInternalHeightSetting = true;
    ScopeExit Done([this] { FInternalHeightSetting = false; });
    AHeight = AdjustHeight(AHeight);
  }
  inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
}

bool TDBLookupGridEh::CanResize(Integer& NewWidth, Integer& NewHeight)
{
  (void)NewWidth;
  if (AutoHeight())
    NewHeight = AdjustHeight(NewHeight);
  return true;
}

Integer TDBLookupGridEh::GetColumnsWidthToFit()
{
  // With automatic fitting the sum uses InitWidth, the width recorded by UpdateColumnsWidths or
  // after a column was dragged; a column with none recorded counts with its current width.
  Integer W = 0;
  const bool Lines = Options().Contains(dgColLines);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Columns(I);
    if (C->Visible())
      W += FLGAutoFitColWidths && C->InitWidth() > 0 ? C->InitWidth() : C->Width();
    if (Lines)
      W += GridLineWidth();
  }
  return W;
}

TRect TDBLookupGridEh::LookupDataRect()
{
  TRect R = DataRect();
  // The special row lies directly above the first data row, so the rectangle is extended up to its
  // top.
  if (SpecRowVisible()) {
    const TRect Spec = CellRect(IsIndicatorColumnVisible() ? 1 : 0, TopDataOffset() - 1, true);
    R.Top = Spec.Top;
  }
  return R;
}

void TDBLookupGridEh::UpdateColumnsWidths()
{
  // Changing widths and height in here can call for the widths again; the flag cuts that off.
  if (FInternalWidthSetting)
    return;
  FInternalWidthSetting = true;
  ScopeExit Done([this] { FInternalWidthSetting = false; });
  if (FLGAutoFitColWidths) {
    // The base grid's fitting is on only long enough to record the fitted widths as InitWidth,
    // then goes off again so it does not keep overriding the widths.
    SetAutoFitColWidths(true);
    for (Integer I = 0; I < Columns()->Count(); ++I)
      Columns()->Columns(I)->SetInitWidth(Columns()->Columns(I)->Width());
    SetAutoFitColWidths(false);
  }
  SetListRowCount(FRowCount);
}

void TDBLookupGridEh::ColWidthsChanged()
{
  inherited::ColWidthsChanged();
  // Only the user's dragging of a column edge resizes the control, not widths set by code.
  if (GridState() != gsColSizingEh || !FLGAutoFitColWidths)
    return;
  // Starts from the frame, then adds the columns and their lines: frame 4, columns 80 and 120 and
  // lines of 1 give 4 + 81 + 121 = 206.
  Integer W = Width() - ClientWidth();
  const bool Lines = Options().Contains(dgColLines);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    W += Columns()->Columns(I)->Width() + (Lines ? GridLineWidth() : 0);
    Columns()->Columns(I)->SetInitWidth(Columns()->Columns(I)->Width());
  }
  SetColResizedControlWidth(W);
}

// A grid standing on its own takes the width itself; the popup grid overrides this to resize the
// box around it.
void TDBLookupGridEh::SetColResizedControlWidth(Integer NewControlWidth) { SetWidth(NewControlWidth); }

void TDBLookupGridEh::RegisterClass()
{
  using G = TDBLookupGridEh;
  // RowCount and AutoFitColWidths are bound to the lookup grid's own members, so a RowCount read
  // from a form sets the height in rows.
  RegisterClassInfo<TDBLookupGridEh, TCustomDBGridEh>("TDBLookupGridEh")
    .Property("DataField", &G::DataField, &G::SetDataField, "")
    .Property("DataSource", &G::DataFieldSource, &G::SetDataFieldSource)
    .Property("KeyField", &G::KeyField, &G::SetKeyField, "")
    .Property("ListField", &G::ListField, &G::SetListField, "")
    .Property("ListFieldIndex", &G::ListFieldIndex, &G::SetListFieldIndex, 0)
    .Property("ListSource", &G::ListSource, &G::SetListSource)
    .Property("RowCount", &G::ListRowCount, &G::SetListRowCount, 7)
    .Property("ShowTitles", &G::ShowTitles, &G::SetShowTitles, false)
    .Property("SpecRow", &G::SpecRow, &G::SetSpecRow)
    .Property("AutoFitColWidths", &G::LookupAutoFitColWidths, &G::SetLookupAutoFitColWidths, false)
    .Event("OnClick", &G::OnLookupClick);
  RegisterClasses({TDBLookupGridEh::StaticClass()});
  // The getters return the special row's values while nothing is assigned, so the Stored functions
  // are needed to tell a cell's own settings from inherited ones.
  RegisterClassInfo<TGridColumnSpecCellEh, TPersistent>("TGridColumnSpecCellEh")
    .Property("Text", &TGridColumnSpecCellEh::Text, &TGridColumnSpecCellEh::SetText)
    .Stored(&TGridColumnSpecCellEh::IsTextStored)
    .Property("Color", &TGridColumnSpecCellEh::Color, &TGridColumnSpecCellEh::SetColor)
    .Idents(ColorIdentConverter(), ColorIntConverter())
    .Stored(&TGridColumnSpecCellEh::IsColorStored)
    .Property("Font", &TGridColumnSpecCellEh::Font, &TGridColumnSpecCellEh::SetFont)
    .Stored(&TGridColumnSpecCellEh::IsFontStored);
  RegisterClassInfo<TDBLookupGridColumnEh, TColumnEh>("TDBLookupGridColumnEh")
    .Property("SpecCell", &TDBLookupGridColumnEh::SpecCell, &TDBLookupGridColumnEh::SetSpecCell);
}

// ---------------------------------------------------------------------------
// TPopupInnerDataGridEh

TPopupInnerDataGridEh::TPopupInnerDataGridEh(TComponent* AOwner) : TDBLookupGridEh(AOwner)
{
  // Makes the inherited MouseDown leave the focus where it is while the list is open.
  FPopup = true;
  SetSizeGripAlwaysShow(true);
  SetShowHint(true);
}

// The grid must not keep the highlight that goes with this part of it.
TPopupInnerDataGridEh::~TPopupInnerDataGridEh() { RemoveHighlightTextParams(&FHighlight); }

// Runs Fn with key changes marked as the user's, so that KeyValueChanged reports them through
// OnUserKeyValueChange; keys set by code stay silent. The mark is dropped even if Fn raises. Calls
// must not be nested, since the inner one's end clears the mark for the rest of the outer one.
template <class F>
void TPopupInnerDataGridEh::AsUser(F&& Fn)
{
  FUserKeyValueChanged = true;
  ScopeExit Done([this] { FUserKeyValueChanged = false; });
  Fn();
}

void TPopupInnerDataGridEh::KeyDown(Word& Key, TShiftState Shift)
{
  AsUser([&] { inherited::KeyDown(Key, Shift); });
}

void TPopupInnerDataGridEh::KeyValueChanged()
{
  // The inherited work comes first, so a handler finds the list position and the selected text
  // already up to date.
  inherited::KeyValueChanged();
  if (FUserKeyValueChanged && OnUserKeyValueChange)
    RaiseEvent(this, OnUserKeyValueChange, this);
}

void TPopupInnerDataGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Remembers that the press began in this grid; MouseUp does not ask for a close without it.
  FKeySelection = true;
  AsUser([&] { inherited::MouseDown(Button, Shift, X, Y); });
}

void TPopupInnerDataGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
  AsUser([&] {
    // The selection follows the mouse over the open list.
    const bool Buttons = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
    // Hovering selects only with no button held; during a tracked drag the inherited MouseMove
    // does the selecting.
    if (!Buttons && !ReadOnly() && !FTracking && ClientRect().Contains(TPoint(X, Y)))
      SelectItemAt(X, Y);
    inherited::MouseMove(Shift, X, Y);
  });
}

// Called by the box's timer for pointer moves that bring no mouse message. With Start set it
// merely records where the pointer is.
void TPopupInnerDataGridEh::FollowPointer(bool Start)
{
  TPoint P;
  if (!GetCursorPos(P))
    return;
  // A resting pointer selects nothing, otherwise each tick would undo a selection made with the
  // arrow keys.
  const bool Moved = !Start && !(P == FLastPointer);
  FLastPointer = P;
  if (!Moved || !Showing() || ReadOnly() || FTracking)
    return;
  if (IsMouseButtonDownEh(mbLeft) || IsMouseButtonDownEh(mbRight) || IsMouseButtonDownEh(mbMiddle))
    return;
  const TPoint Local = ScreenToClient(P);
  if (ClientRect().Contains(Local))
    AsUser([&] { SelectItemAt(Local.X, Local.Y); });
}

void TPopupInnerDataGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
  // Read before the base ends a column resize or move: the release that finishes such a drag must
  // not close the list.
  const bool WasNormal = GridState() == gsNormalEh;
  inherited::MouseUp(Button, Shift, X, Y);
  if (!WasNormal || !FKeySelection || !OnMouseCloseUp)
    return;
  FKeySelection = false;
  // A release outside the list reports false and one on a data row or the special row reports
  // true. On a title or empty space nothing is reported and the list stays open.
  if (!ClientRect().Contains(TPoint(X, Y))) {
    if (!RaiseEvent(this, OnMouseCloseUp, this, false))
      return;
    return;
  }
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.Y < 0)
    return;
  Integer AreaCol = 0;
  Integer AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(std::max(Cell.X, 0), Cell.Y, AreaCol, AreaRow);
  if (Area.VertType == vctDataEh || (Area.VertType == vctSubTitleEh && SpecRowVisible()))
    RaiseEvent(this, OnMouseCloseUp, this, true);
}

void TPopupInnerDataGridEh::WndProc(TMessage& Message)
{
  // Carries a requested change of the size grip's corner, passed on by the box; values beyond the
  // known range are dropped.
  if (Message.Msg == WM_USER + 100) {
    if (Message.WParam <= WPARAM(sgcpToBottom))
      SetSizeGripPostion(ChangedSizeGripPositionEh(SizeGripPostion(), TSizeGripChangePosition(Message.WParam)));
    return;
  }
  inherited::WndProc(Message);
}

void TPopupInnerDataGridEh::ResetHighlightSubstr(const String& Text)
{
  // The grid holds a pointer to FHighlight, so it is taken out first; this also keeps it from
  // being added twice. An empty text stops here with no highlight left.
  RemoveHighlightTextParams(&FHighlight);
  FHighlight.SetColumnsList({});
  if (Text.isEmpty()) {
    Invalidate();
    return;
  }
  FHighlight.SetCaseInsensitivity(true);
  FHighlight.SetText(Text);
  FHighlight.SetColor(RGBEh(255, 255, 150));
  std::vector<TColumnEh*> Cols;
  // Matches are marked only in columns that show the searched list field, not wherever the same
  // text happens to occur.
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Columns(I)->Field() == ListFieldObject())
      Cols.push_back(Columns()->Columns(I));
  FHighlight.SetColumnsList(Cols);
  AddHighlightTextParams(&FHighlight);
  Invalidate();
}

void TPopupInnerDataGridEh::SetColResizedControlWidth(Integer NewControlWidth)
{
  // The grid fills its box, so a new width has to be given to the box.
  if (auto* Box = dynamic_cast<TPopupDataGridBoxEh*>(Owner()))
    Box->SetColResizedControlWidth(NewControlWidth);
}

bool TPopupInnerDataGridEh::CanResize(Integer& NewWidth, Integer& NewHeight)
{
  // Sets only a minimum, two scroll bars wide and one row high plus the special row; rounding to
  // whole rows is done by the box in SetBounds.
  NewWidth = std::max(NewWidth, 2 * GetSystemMetrics(SM_CXVSCROLL));
  NewHeight = std::max(NewHeight, GetBorderHeight() + GetListRowHeight() + (SpecRowVisible() ? GetSpecRowHeight() : 0));
  return true;
}

// ---------------------------------------------------------------------------
// TPopupDataGridBoxEh

TPopupDataGridBoxEh::TPopupDataGridBoxEh(TComponent* AOwner) : TPopupInactiveFormEh(AOwner)
{
  // Owned by the box, which frees it; the grid finds its box again through Owner().
  FInnerDataGrid = new TPopupInnerDataGridEh(this);
  FInnerDataGrid->SetParent(this);
  FInnerDataGrid->SetAlign(alClient);
  FInnerDataGrid->SetParentColor(true);
  SetMasterActionsControl(FInnerDataGrid);
}

void TPopupDataGridBoxEh::StartInitSize()
{
  // Until StopInitSize the box takes sizes as given, without snapping or marking them as the
  // user's. The grid is unaligned meanwhile so that its row count can set its own height.
  FInitSizing = true;
  FInnerDataGrid->SetAlign(alNone);
  FInnerDataGrid->SetBounds(0, 0, FInnerDataGrid->Width(), FInnerDataGrid->Height());
}

void TPopupDataGridBoxEh::StopInitSize()
{
  // The box takes over the grid's height before the grid is aligned again; the other way round the
  // grid would be stretched to the box's old height.
  SetHeight(FInnerDataGrid->Height() + (Height() - ClientHeight()));
  FInnerDataGrid->SetAlign(alClient);
  FInitSizing = false;
}

void TPopupDataGridBoxEh::SetRowCount(Integer Value)
{
  Value = std::clamp(Value, 1, 100);
  FInnerDataGrid->SetListRowCount(Value);
  // Tells SetBounds that the size comes from code and is not a resize by the user.
  FSettingBounds = true;
  ScopeExit Done([this] { FSettingBounds = false; });
  SetHeight(FInnerDataGrid->CalcAutoHeightForRowCount(Value) + (Height() - ClientHeight()));
}

Integer TPopupDataGridBoxEh::CalcAutoHeightForRowCount(Integer Rows)
{
  return FInnerDataGrid->CalcAutoHeightForRowCount(Rows) + (Height() - ClientHeight());
}

void TPopupDataGridBoxEh::SetTitleSortMarkerStyle(Integer Value)
{
  FInnerDataGrid->TitleParams()->SetSortMarkerStyle(TSortMarkerStyleEh(Value));
}

void TPopupDataGridBoxEh::GridKeyUp(Word& Key, TShiftState Shift) { FInnerDataGrid->Perform(WM_KEYUP, Key, 0); (void)Shift; }

void TPopupDataGridBoxEh::SetOnColumnMoved(TNotifyEvent Value)
{
  if (!Value) {
    FInnerDataGrid->OnColumnMoved = nullptr;
    return;
  }
  // The lambda keeps its own copy of the handler and drops the two column positions, which a plain
  // notify event cannot carry.
  FInnerDataGrid->OnColumnMoved = [Value](TObject* Sender, Integer, Integer) { Value(Sender); };
}

void TPopupDataGridBoxEh::SetColResizedControlWidth(Integer NewControlWidth)
{
  const Integer W = NewControlWidth + (Width() - ClientWidth());
  // In a right-to-left layout the right edge stays put: a box at 100 with width 200 that grows to
  // 260 moves to 40 and still ends at 300.
  if (FInnerDataGrid->UseRightToLeftAlignment())
    SetBounds(Left() + Width() - W, Top(), W, Height());
  else
    SetWidth(W);
}

void TPopupDataGridBoxEh::HandleNeeded()
{
  TPopupInactiveFormEh::HandleNeeded();
  FInnerDataGrid->HandleNeeded();
}

void TPopupDataGridBoxEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
  // Only the user's resize of the open box snaps to rows and is kept.
  if (!FInnerDataGrid || FInitSizing || FSettingBounds || !Visible() || !HandleAllocated()) {
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    return;
  }
  // Whole rows only; a size that does not come from the owner is the user's.
  const Integer Frame = Height() - ClientHeight();
  const Integer GridH = FInnerDataGrid->AdjustHeight(std::max(AHeight - Frame, 1));
  const Integer NewHeight = GridH + Frame;
  // Moving the box changes neither size, so it does not count as a resize. The height is compared
  // after snapping, so a drag too short to gain or lose a row does not count either.
  const bool ByUser = AWidth != Width() || NewHeight != Height();
  inherited::SetBounds(ALeft, ATop, AWidth, NewHeight);
  if (ByUser) {
    FInnerDataGrid->SetSizeGripResized(true);
    FInnerDataGrid->Invalidate();
  }
}

// The timer's callback captures the box, so the timer must not outlive it.
TPopupDataGridBoxEh::~TPopupDataGridBoxEh() { StopFollowingPointer(); }

void TPopupDataGridBoxEh::StopFollowingPointer()
{
  if (FPointerTimer)
    KillTimer(nullptr, FPointerTimer);
  // Zero means no timer is running, which lets the function be called again without harm.
  FPointerTimer = 0;
}

void TPopupDataGridBoxEh::WndProc(TMessage& Message)
{
  if (Message.Msg == CM_VISIBLECHANGED) {
    inherited::WndProc(Message);
    // The window system need not send the pointer's moves over a window
    // that never takes the activation: the open list watches the pointer.
    StopFollowingPointer();
    if (Visible()) {
      // Records the pointer's position at opening, so a list that drops down under a resting
      // pointer does not select the row beneath it.
      FInnerDataGrid->FollowPointer(true);
      FPointerTimer = SetTimer(nullptr, 0, 40, [this](HWND, UINT, UINT_PTR, DWORD) {
        FInnerDataGrid->FollowPointer(false);
      });
    }
    return;
  }
  if (Message.Msg == WM_USER + 100) {
    FInnerDataGrid->Perform(Message.Msg, Message.WParam, Message.LParam);
    return;
  }
  if (Message.Msg == CM_MOUSEWHEEL) {
    inherited::WndProc(Message);
    // The grid gets the wheel only when the box's own handling left the message unanswered, so one
    // turn is not applied twice.
    if (Message.Result == 0)
      Message.Result = FInnerDataGrid->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return;
  }
  inherited::WndProc(Message);
}

// ---------------------------------------------------------------------------
// Registration

void RegisterDBLookupGridsEhClasses()
{
  static bool Done = false;
  // Later calls do nothing, so it does not matter how many units ask for the registration.
  if (Done)
    return;
  Done = true;
  TDBLookupGridEh::RegisterClass();
  // Code that needs a popup list can create one through this factory as a plain form, without
  // depending on the box's class.
  SetPopupDataGridBoxFactoryEh([](TComponent* Owner) -> TCustomForm* { return new TPopupDataGridBoxEh(Owner); });
}
