// DBLookupUtilsEh.cpp: a column's lookup description and its sorted cache.
#include "gridlib/axisgrid/DBLookupUtilsEh.h"

#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "platform/rtl/HeldObjects.h"
#include "platform/rtl/ScopeExit.h"

namespace {

const char* const SPropDefByLookupText = "Property already defined by lookup field";
const char* const SDataSourceFixedText = "Operation not allowed: data source is fixed";
const char* const SValuesNotComparableText = "TMTIndexEh.FindKeyValueIndex: values is not comparable.";

// A dataset's master source is protected; only the chain test needs it.
struct TDataSetMasterAccessEh : TDataSet {
  // Naming the method through the derived struct satisfies the protected access rule, while the
  // resulting member pointer belongs to TDataSet and so applies to a dataset of whatever class,
  // without a cast.
  static TDataSource* MasterOf(const TDataSet* DataSet)
  {
    return (DataSet->*(&TDataSetMasterAccessEh::GetDataSource))();
  }
};

// Whether DataSet, or one of its masters, takes its master data from Source.
bool DataSetIsLinkedToSource(TDataSet* DataSet, TDataSource* Source)
{
  // The bound of 64 steps ends the walk when the masters form a ring that does not pass through
  // Source; such a ring counts as not linked.
  for (Integer Depth = 0; DataSet && Depth < 64; ++Depth) {
    TDataSource* Master = TDataSetMasterAccessEh::MasterOf(DataSet);
    if (!Master)
      return false;
    if (Master == Source)
      return true;
    DataSet = Master->DataSet();
  }
  return false;
}

// Hears of the own lookup dataset's end. Not the data source: a dying dataset
// detaches its data sources first, which takes their notifications back.
class TLookupDataSetWatcherEh : public TComponent {
public:
  TLookupDataSetWatcherEh() : TComponent(nullptr) {}
  std::function<void(TComponent*)> OnRemoved;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override
  {
    TComponent::Notification(AComponent, Operation);
    // Removals of other components arrive here too, so the handler has to compare AComponent with
    // the dataset it holds.
    if (Operation == opRemove && OnRemoved)
      RaiseEvent(this, OnRemoved, AComponent);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// TLookupListEh

TLookupListEh::TLookupListEh() : FList(true) {}

TLookupListEh::~TLookupListEh()
{
  Clear();
}

// Appends without keeping the order. After the last Add, SortData must run before FindKeyIndex or
// ValueOfKey is used, since both rely on sorted keys.
void TLookupListEh::Add(const Variant& KeyValue, const Variant& DisplayValue)
{
  FList.Add(new TLookupPairEh(KeyValue, DisplayValue));
}

void TLookupListEh::Clear()
{
  FList.Clear();
}

Variant TLookupListEh::ValueOfKey(const Variant& KeyValue)
{
  Integer Index;
  if (FindKeyIndex(KeyValue, Index))
    return Pair(Index)->DisplayValue;
  // Unassigned marks a key that is not in the list, which keeps it apart from a key whose display
  // value is Null.
  return Unassigned;
}

void TLookupListEh::SortData()
{
  // An empty list would give the range 0 to -1, so it is not handed to the sort.
  if (Count() > 0)
    QuickSort(0, Count() - 1);
}

// Binary search over sorted keys. Found gives the index of a match, otherwise Index is where the
// key would be inserted: for 25 in 10, 20, 30 the probe at 1 sets L to 2, the probe at 2 sets H to
// 1, and Index is 2. Among duplicates the first one probed wins, not the leftmost: 20 in 10, 20,
// 20, 20, 20 gives 2.
bool TLookupListEh::FindKeyIndex(const Variant& KeyValue, Integer& Index)
{
  Integer L = 0;
  Integer H = Count() - 1;
  bool Found = false;
  while (H >= L) {
    const Integer I = (L + H) / 2;
    const TVariantRelationship R = CompareVarValuesEh(Pair(I)->KeyValue, KeyValue);
    // Without an order between the two keys the search cannot choose a half, so it raises instead
    // of reporting the key as missing.
    if (R == vrNotEqual)
      throw Exception(QString::fromLatin1(SValuesNotComparableText));
    if (R == vrLessThan) {
      L = I + 1;
      continue;
    }
    H = I - 1;
    if (R == vrEqual) {
      // With H already at I - 1 this ends the loop and leaves L on the match.
      L = I;
      Found = true;
    }
  }
  Index = L;
  return Found;
}

void TLookupListEh::QuickSort(Integer L, Integer R)
{
  // Keys that cannot be compared count as neither less nor greater.
  QuickSortEh(
    this, L, R, [](void* Data, Integer I, Integer J) { static_cast<TLookupListEh*>(Data)->FList.Exchange(I, J); },
    [](void* Data, Integer I, Integer J) {
      auto* List = static_cast<TLookupListEh*>(Data);
      switch (CompareVarValuesEh(List->Pair(I)->KeyValue, List->Pair(J)->KeyValue)) {
      case vrLessThan: return -1;
      case vrGreaterThan: return 1;
      default: return 0;
      }
    });
}

// ---------------------------------------------------------------------------
// Links

void TDataSourceLinkEh::ActiveChanged()
{
  inherited::ActiveChanged();
  if (FLookupData)
    FLookupData->UpdateDataFields();
}

void TDataSourceLinkEh::LayoutChanged()
{
  if (FLookupData)
    FLookupData->UpdateDataFields();
}

void TDataSourceLinkEh::RecordChanged(TField* Field)
{
  inherited::RecordChanged(Field);
}

void TListSourceLinkEh::ActiveChanged()
{
  if (FLookupData)
    FLookupData->UpdateListFields();
}

void TListSourceLinkEh::LayoutChanged()
{
  if (FLookupData)
    FLookupData->UpdateListFields();
}

void TListSourceLinkEh::DataSetChanged()
{
  // Here the rows may have changed but not the fields, so the field lists are not resolved again
  // as they are in the two handlers above.
  if (FLookupData)
    FLookupData->ListDataSetChanged();
}

// ---------------------------------------------------------------------------
// TDBLookupDataEh

TDBLookupDataEh::TDBLookupDataEh(TAxisBarEh* AColumn)
  : FAxisBar(AColumn),
    FDataLink(std::make_unique<TDataSourceLinkEh>()),
    FInternalLookupSource(std::make_unique<TDataSource>(nullptr)),
    FLookupDataSetWatcher(std::make_unique<TLookupDataSetWatcherEh>()),
    FLookupLink(std::make_unique<TListSourceLinkEh>()),
    FLookupListCache(std::make_unique<TLookupListEh>())
{
  FDataLink->FLookupData = this;
  FInternalLookupSource->SetName(QStringLiteral("FInternalLookupSource"));
  static_cast<TLookupDataSetWatcherEh*>(FLookupDataSetWatcher.get())->OnRemoved = [this](TComponent* AComponent) {
    // The watcher may report other components; only the end of the own dataset clears the pointer
    // and resolves the list side again.
    if (AComponent == FLookupDataSet) {
      FLookupDataSet = nullptr;
      UpdateListFields();
    }
  };
  FLookupLink->FLookupData = this;
  FLookupLink->SetDataSource(FInternalLookupSource.get());
}

TDBLookupDataEh::~TDBLookupDataEh()
{
  // The links must stop calling back before the rest goes.
  FDataLink->FLookupData = nullptr;
  FLookupLink->FLookupData = nullptr;
  // The links go before FInternalLookupSource because FLookupLink is attached to it.
  FDataLink.reset();
  FLookupLink.reset();
  FLookupDataSetWatcher.reset();
  FInternalLookupSource.reset();
}

TPersistent* TDBLookupDataEh::GetOwner() const
{
  return FAxisBar;
}

TField* TDBLookupDataEh::ColumnField() const
{
  return FAxisBar ? FAxisBar->Field() : nullptr;
}

TDataSource* TDBLookupDataEh::DataSource() const
{
  TCustomDBAxisGridEh* Grid = FAxisBar ? FAxisBar->Grid() : nullptr;
  return Grid ? Grid->DataSource() : nullptr;
}

// Not the same as DataSource()->DataSet(): UpdateDataFields gives FDataLink no source while there
// are no key field names, and then no grid dataset is reported here.
TDataSet* TDBLookupDataEh::GridDataSet() const
{
  return FDataLink->DataSet();
}

// Settings that come from the column's lookup field, or the own ones.
String TDBLookupDataEh::KeyFieldNames() const
{
  TField* F = ColumnField();
  // Both the flag and a field are needed. If the column has lost its field, the own setting
  // answers even while the flag is still set. The three getters below follow the same rule.
  return FLookupInDataField && F ? F->KeyFields() : FKeyFieldNames;
}

String TDBLookupDataEh::LookupKeyFieldNames() const
{
  TField* F = ColumnField();
  return FLookupInDataField && F ? F->LookupKeyFields() : FLookupKeyFieldNames;
}

String TDBLookupDataEh::LookupDisplayFieldName() const
{
  TField* F = ColumnField();
  return FLookupInDataField && F ? F->LookupResultField() : FLookupDisplayFieldName;
}

TDataSet* TDBLookupDataEh::LookupDataSet() const
{
  TField* F = ColumnField();
  return FLookupInDataField && F ? F->LookupDataSet() : FLookupDataSet;
}

// The setters call this before comparing values, so even assigning the present value raises while
// a lookup field defines the settings or the data source is fixed. SetLookupCache does not call
// it, as the cache is the column's own choice in either case.
void TDBLookupDataEh::CheckCanSetLookupProperty()
{
  if (FLookupInDataField)
    DatabaseError(QString::fromLatin1(SPropDefByLookupText));
  if (FDataLink->DataSourceFixed())
    DatabaseError(QString::fromLatin1(SDataSourceFixedText));
}

void TDBLookupDataEh::SetKeyFieldNames(const String& Value)
{
  CheckCanSetLookupProperty();
  if (Value == FKeyFieldNames)
    return;
  FKeyFieldNames = Value;
  // Key field names belong to the grid's dataset, so the data side is resolved again; the setters
  // for the lookup names touch the list side alone.
  UpdateDataFields();
}

void TDBLookupDataEh::SetLookupKeyFieldNames(const String& Value)
{
  CheckCanSetLookupProperty();
  if (Value == FLookupKeyFieldNames)
    return;
  FLookupKeyFieldNames = Value;
  UpdateListFields();
}

void TDBLookupDataEh::SetLookupDisplayFieldName(const String& Value)
{
  CheckCanSetLookupProperty();
  if (Value == FLookupDisplayFieldName)
    return;
  FLookupDisplayFieldName = Value;
  UpdateListFields();
}

void TDBLookupDataEh::SetLookupDataSet(TDataSet* Value)
{
  CheckCanSetLookupProperty();
  if (Value == FLookupDataSet)
    return;
  // The old dataset must stop notifying the watcher before the pointer to it is overwritten.
  if (FLookupDataSet)
    FLookupDataSet->RemoveFreeNotification(FLookupDataSetWatcher.get());
  FLookupDataSet = Value;
  if (Value)
    Value->FreeNotification(FLookupDataSetWatcher.get());
  // Must follow the assignment of FLookupDataSet, because the new dataset is read back through
  // LookupDataSet().
  LookupDataSetChanged();
  TCustomDBAxisGridEh* Grid = FAxisBar ? FAxisBar->Grid() : nullptr;
  if (Value && Grid)
    Value->FreeNotification(Grid);
}

void TDBLookupDataEh::SetLookupCache(bool Value)
{
  if (Value == FLookupCache)
    return;
  FLookupCache = Value;
  // Serves both directions: the refresh empties the cache first and fills it only when caching is
  // on and the list is active.
  RefreshLookupListCache();
}

void TDBLookupDataEh::LookupDataSetChanged()
{
  FInternalLookupSource->SetDataSet(LookupDataSet());
}

void TDBLookupDataEh::Assign(TPersistent* Source)
{
  auto* Src = dynamic_cast<TDBLookupDataEh*>(Source);
  if (!Src) {
    inherited::Assign(Source);
    return;
  }
  // The source's getters are used, so settings it takes from a lookup field arrive here as own
  // settings. The setters raise if this object's settings are themselves defined by a lookup
  // field.
  SetKeyFieldNames(Src->KeyFieldNames());
  SetLookupCache(Src->LookupCache());
  SetLookupDataSet(Src->LookupDataSet());
  SetLookupDisplayFieldName(Src->LookupDisplayFieldName());
  SetLookupKeyFieldNames(Src->LookupKeyFieldNames());
}

// True only when every key field is null: a compound key with one part filled in is not null. An
// inactive lookup answers false.
bool TDBLookupDataEh::GetKeyFieldsIsNull() const
{
  if (!FLookupActive)
    return false;
  for (TField* F : FKeyFields)
    if (!F->IsNull())
      return false;
  return true;
}

// Raises when the lookup dataset, directly or through its masters, takes its master data from the
// grid's own source: moving in the grid would then change the very list being looked up.
void TDBLookupDataEh::CheckDataSourceCircularLinks()
{
  if (FLookupLink->Active() && DataSetIsLinkedToSource(FLookupLink->DataSet(), DataSource()))
    DatabaseError(QString::fromLatin1(dbconsts::SCircularDataLink));
}

// Resolves the grid side, then the list side, and last tells the bar. While the guard is set,
// calls that come back through the links return at once, and UpdateListFields leaves the state
// updates to the end of this method.
void TDBLookupDataEh::UpdateDataFields()
{
  if (FDataFieldsUpdating)
    return;
  {
    // A failing step must not leave the guard set: the lookup would never
    // refresh again.
    FDataFieldsUpdating = true;
    ScopeExit ClearGuard([this] { FDataFieldsUpdating = false; });
    FKeyFields.clear();
    CheckDataSourceCircularLinks();
    TField* F = ColumnField();
    // A field being destroyed counts as no lookup field, so its lookup settings are not taken
    // over.
    const bool FieldIsLookup =
      F && !F->ComponentState().Contains(csDestroying) && F->FieldKind() == fkLookup;
    // Decided by the local FieldIsLookup and not by KeyFieldNames(), since FLookupInDataField
    // still holds the previous state until the call further down.
    const String Names = FieldIsLookup ? F->KeyFields() : FKeyFieldNames;
    FDataLink->SetDataSource(Names.isEmpty() ? nullptr : DataSource());
    // A closed dataset may have no fields yet: closing the grid's data must
    // not raise "field not found".
    TDataSet* DS = FDataLink->DataSet();
    if (DS && DS->Active())
      GetFieldsArrayByNamesEh(DS, nullptr, Names, FKeyFields);
    SetLookupInDataField(FieldIsLookup);
    // SetLookupInDataField returns early when nothing changed for it, so the list side is resolved
    // here in any case.
    UpdateListFields();
  }
  // Runs after the guard is cleared, once both sides are resolved, so the flags are computed from
  // the final fields.
  UpdateLookupIsSetUp();
  UpdateLookupActive();
}

void TDBLookupDataEh::SetLookupInDataField(bool Value)
{
  TField* F = ColumnField();
  TDataSet* Internal = FInternalLookupSource->DataSet();
  // An unchanged flag is not enough to return: the column may have moved to another lookup field
  // with another dataset.
  const bool SameDataSet = F ? Internal == F->LookupDataSet() : Internal == nullptr;
  if (Value == FLookupInDataField && SameDataSet)
    return;
  // Set before the dataset is chosen, because LookupDataSet() reads this flag.
  FLookupInDataField = Value;
  FInternalLookupSource->SetDataSet(Value && F ? F->LookupDataSet() : LookupDataSet());
  FLookupLink->SetDataSource(FInternalLookupSource.get());
  UpdateListFields();
}

void TDBLookupDataEh::UpdateListFields()
{
  // A dataset being freed detaches its data sources before the watcher hears
  // of its end: forget it already.
  if (FLookupDataSet && FLookupDataSet->ComponentState().Contains(csDestroying))
    FLookupDataSet = nullptr;
  // Field pointers are dropped before anything can raise or return, so none of the former
  // dataset's fields outlive it here.
  FLookupDisplayField = nullptr;
  FLookupKeyFields.clear();
  FLookupLink->SetDataSource(FInternalLookupSource.get());
  bool ListActive = false;
  const String KeyNames = LookupKeyFieldNames();
  if (FLookupLink->Active() && !KeyNames.isEmpty()) {
    CheckDataSourceCircularLinks();
    TDataSet* DS = FLookupLink->DataSet();
    GetFieldsArrayByNamesEh(DS, nullptr, KeyNames, FLookupKeyFields);
    TField* F = ColumnField();
    if (FLookupInDataField && F)
      FLookupDisplayField = DS->FieldByName(F->LookupResultField());
    else if (!FLookupDisplayFieldName.isEmpty())
      FLookupDisplayField = DS->FieldByName(FLookupDisplayFieldName);
    // Key fields without a display field do not make the list active, as there would be nothing to
    // show.
    ListActive = !FLookupKeyFields.empty() && FLookupDisplayField;
  }
  // A changed state refreshes the cache in any case. With the state unchanged, an active list is
  // read again only outside UpdateDataFields, so a change on the grid's side alone does not reread
  // the whole list.
  if (ListActive != FLookupListActive) {
    FLookupListActive = ListActive;
    RefreshLookupListCache();
  } else if (!FDataFieldsUpdating && ListActive) {
    RefreshLookupListCache();
  }
  if (FDataFieldsUpdating)
    return;
  UpdateLookupIsSetUp();
  UpdateLookupActive();
}

bool TDBLookupDataEh::CalcLookupActive() const
{
  return !FKeyFields.empty() && !FLookupKeyFields.empty() && FLookupDisplayField && FDataLink->Active() &&
         FLookupLink->Active();
}

// Set up means that the names and the dataset are given, even if the datasets are closed;
// CalcLookupActive asks in addition for open links and resolved fields.
bool TDBLookupDataEh::CalcLookupIsSetUp() const
{
  return !KeyFieldNames().isEmpty() && !LookupKeyFieldNames().isEmpty() && !LookupDisplayFieldName().isEmpty() &&
         LookupDataSet();
}

void TDBLookupDataEh::UpdateLookupIsSetUp()
{
  // Both flags are brought up to date before the bar is told, so it does not meet a stale
  // FLookupActive.
  FLookupActive = CalcLookupActive();
  const bool SetUp = CalcLookupIsSetUp();
  const bool Changed = SetUp != FLookupIsSetUp;
  FLookupIsSetUp = SetUp;
  // The bar is told even when SetUp stays true, because replacing one name by another does not
  // change the flag.
  if ((SetUp || Changed) && FAxisBar)
    FAxisBar->LookupStateChanged();
}

void TDBLookupDataEh::UpdateLookupActive()
{
  const bool Active = CalcLookupActive();
  const bool Changed = Active != FLookupActive;
  FLookupActive = Active;
  if ((Active || Changed) && FAxisBar)
    FAxisBar->LookupStateChanged();
}

// Looks up the key of the grid's current record. Null is returned while either side is inactive; a
// key absent from the cache gives Unassigned.
Variant TDBLookupDataEh::GetLookupValue()
{
  if (!FDataLink->Active() || !FLookupListActive)
    return Null;
  // The cache builds its keys with this same function, so keys of one or several fields have the
  // same form on both sides.
  const Variant Key = GetFieldsValueEh(FKeyFields);
  if (FLookupCache)
    return FLookupListCache->ValueOfKey(Key);
  TDataSet* DS = LookupDataSet();
  if (!DS || !DS->Active())
    return Null;
  return DS->Lookup(LookupKeyFieldNames(), Key, LookupDisplayFieldName());
}

// Reads the lookup value for row RecNo. Only a grid dataset that implements IMemTableEh can do
// this; for others Value stays Null.
void TDBLookupDataEh::GetLookupValueOfRecord(Integer RecNo, Variant& Value)
{
  // A caller must never see the value of the previous row.
  Value = Null;
  auto* MemTable = dynamic_cast<IMemTableEh*>(GridDataSet());
  if (!MemTable)
    return;
  MemTable->InstantReadEnter(RecNo);
  // Leaves the instant read also when GetLookupValue raises, so that Enter and Leave stay paired.
  ScopeExit Leave([MemTable] { MemTable->InstantReadLeave(); });
  Value = GetLookupValue();
}

void TDBLookupDataEh::RefreshLookupListCache()
{
  // Cleared before the checks, so switching the cache off or losing the list leaves no old pairs
  // behind.
  FLookupListCache->Clear();
  if (!FLookupListActive || !FLookupCache)
    return;
  TDataSet* DS = FLookupLink->DataSet();
  if (!DS)
    return;
  const bool WasActive = DS->Active();
  {
    // Scope exits run in reverse order: first the position is restored, then the controls are
    // enabled, and last the active state is put back.
    ScopeExit RestoreActive([DS, WasActive] { DS->SetActive(WasActive); });
    {
      DS->DisableControls();
      ScopeExit Enable([DS] { DS->EnableControls(); });
      const TBookmark Position = DS->GetBookmark();
      ScopeExit Back([DS, &Position] {
        // The bookmark is empty or no longer valid if the dataset had no current row or the row
        // has gone; the cursor then stays where the scan ended.
        if (!Position.isEmpty() && DS->BookmarkValid(Position))
          DS->GotoBookmark(Position);
      });
      // Fields are resolved once, before the loop, instead of by name for each row.
      TField* Display = DS->FieldByName(LookupDisplayFieldName());
      const std::vector<TField*> Keys = DS->GetFieldList(LookupKeyFieldNames());
      DS->First();
      while (!DS->Eof()) {
        FLookupListCache->Add(GetFieldsValueEh(Keys), Display->Value());
        DS->Next();
      }
    }
    // The rows came in the dataset's order; the binary search in FindKeyIndex needs them sorted by
    // key.
    FLookupListCache->SortData();
  }
}

// Moves List to the row whose ListField equals Text. An exact match wins; failing that, a single
// match ignoring case is taken. With only "Oak" in the list, "oak" finds it; with "Oak" and "OAK"
// it raises, while "OAK" itself is found at once.
bool LocateLookupTextEh(TDataSet* List, const String& ListField, const String& Text)
{
  if (List->Locate(ListField, Variant(Text), TLocateOptions()))
    return true;
  TField* Field = List->FieldByName(ListField);
  const String Folded = AnsiUpperCase(Text);
  std::vector<TBookmark> Rows;
  QStringList Texts;
  {
    List->DisableControls();
    ScopeExit Enable([List] { List->EnableControls(); });
    const TBookmark Position = List->GetBookmark();
    for (List->First(); !List->Eof(); List->Next()) {
      const String Shown = Field->AsString();
      if (AnsiUpperCase(Shown) != Folded)
        continue;
      // The scan goes on after a match, since only the full count shows whether the choice is
      // unique.
      Rows.push_back(List->GetBookmark());
      Texts << u'"' + Shown + u'"';
    }
    // One match leaves the cursor on it; with none or several the cursor returns to where it was.
    if (Rows.size() == 1)
      List->GotoBookmark(Rows.front());
    else if (!Position.isEmpty() && List->BookmarkValid(Position))
      List->GotoBookmark(Position);
  }
  // Raised after the block above, so the position is restored and the controls are enabled before
  // the caller gets the exception.
  if (Rows.size() > 1)
    throw Exception(QStringLiteral("Значения \"%1\" в списке нет, а без учёта регистра ему равны строки %2: какую из "
                                   "них взять, не ясно. Укажите значение точно.")
                      .arg(Text, Texts.join(QStringLiteral(", "))));
  return Rows.size() == 1;
}
