// PivotGridsEh.h: the pivot engine: aggregate calculators, working memory
// tables with key value states, pivot fields with date slicing and value
// filters, the pivot data source that builds the cross table, and the axis
// grouping trees that the pivot grid shows.
#pragma once

#include "gridlib/foundation/GridsEh.h"
#include "gridlib/foundation/MemTreeEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/tools/STFilterSyntaxEh.h"
#include "platform/data/DB.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <functional>
#include <memory>
#include <vector>

class TPivotDataSourceEh;
class TPivotFieldEh;
class TPivotFieldsEh;
class TCustomPivotGridEh;

enum TFieldDateTimeSliceLevelEh { dtslNonEh, dtslYearEh, dtslQuarterEh, dtslMonthEh, dtslWeekEh, dtslDayEh,
                                  dtslHourEh, dtslMinEh, dtslSecEh, dtslMSecEh };
using TDateTimeSliceLevelsEh = TSet<TFieldDateTimeSliceLevelEh>;
enum TPivotValueTypeEh { svtSumEh, svtCountEh, svtAvgEh, svtMaxEh, svtMinEh, svtCountDistinctEh, svtProductEh,
                         svtStDevEh, svtStDevpEh, svtVarEh, svtVarpEh, svtCustomEh };
using TPivotValueTypesEh = TSet<TPivotValueTypeEh>;


// The one order of key values everywhere in the engine: Null first, then the
// values by the variant comparison, Unassigned (a key aggregated away) last.
// Values the variant comparison cannot order (a text against a number) order
// by their kind, so every list of keys has a total order. -1, 0 or 1.
int ComparePivotKeyValuesEh(const Variant& A, const Variant& B);

// The display name of an aggregate kind (library texts).
String PivotValueTypeDisplayNameEh(TPivotValueTypeEh Value);

// ---------------------------------------------------------------------------
// Aggregate calculators.

class TPivotGridAggregateFunctionCalculatorEh : public TPersistent {
  VELMORA_CLASS(TPivotGridAggregateFunctionCalculatorEh)
public:
  TPivotGridAggregateFunctionCalculatorEh() = default;
  static String DisplayName() { return QStringLiteral("<AggregateFunction>"); }

  virtual void ResetAggrHolder();
  virtual void AggrValue(const Variant& AValue);
  virtual Variant FinalizeAggregation();
  // Adds what Other (of the same class, not yet finalized) gathered, as if
  // its values had been fed here: a group's total is made from its members'
  // without feeding every row to every level.
  virtual void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other);

  Variant Value = Null;
  std::vector<Variant> SrvVars;
  std::unique_ptr<TObject> SrvObj;
};

class TPivotGridSumFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridSumFunctionCalculatorEh)
public:
  void AggrValue(const Variant& AValue) override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override;
};

class TPivotGridCountFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridCountFunctionCalculatorEh)
public:
  void AggrValue(const Variant& AValue) override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override;
};

class TPivotGridAverageFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridAverageFunctionCalculatorEh)
public:
  TPivotGridAverageFunctionCalculatorEh() { ResetAggrHolder(); }
  void ResetAggrHolder() override;
  void AggrValue(const Variant& AValue) override;
  Variant FinalizeAggregation() override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override;
};

class TPivotGridMaxFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridMaxFunctionCalculatorEh)
public:
  void AggrValue(const Variant& AValue) override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override { AggrValue(Other.Value); }
};

class TPivotGridMinFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridMinFunctionCalculatorEh)
public:
  void AggrValue(const Variant& AValue) override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override { AggrValue(Other.Value); }
};

class TPivotGridCountDistinctFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridCountDistinctFunctionCalculatorEh)
public:
  TPivotGridCountDistinctFunctionCalculatorEh() { ResetAggrHolder(); }
  void ResetAggrHolder() override;
  void AggrValue(const Variant& AValue) override;
  Variant FinalizeAggregation() override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override;
};

class TPivotGridProductFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridProductFunctionCalculatorEh)
public:
  void AggrValue(const Variant& AValue) override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override { AggrValue(Other.Value); }
};

class TPivotGridStDevFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridStDevFunctionCalculatorEh)
public:
  TPivotGridStDevFunctionCalculatorEh() = default;
  void ResetAggrHolder() override;
  void AggrValue(const Variant& AValue) override;
  Variant FinalizeAggregation() override;
  void MergeAggregation(const TPivotGridAggregateFunctionCalculatorEh& Other) override;

  Integer Deduction = 1;
  bool DoSqrt = true;
};

class TPivotGridStDevpFunctionCalculatorEh : public TPivotGridStDevFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridStDevpFunctionCalculatorEh)
public:
  TPivotGridStDevpFunctionCalculatorEh() { Deduction = 0; }
};

class TPivotGridVarFunctionCalculatorEh : public TPivotGridStDevFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridVarFunctionCalculatorEh)
public:
  TPivotGridVarFunctionCalculatorEh() { DoSqrt = false; }
};

class TPivotGridVarpFunctionCalculatorEh : public TPivotGridStDevFunctionCalculatorEh {
  VELMORA_CLASS(TPivotGridVarpFunctionCalculatorEh)
public:
  TPivotGridVarpFunctionCalculatorEh() { Deduction = 0; DoSqrt = false; }
};

// The calculator of a kind, reset. A custom kind has none: it raises
// EPivotDefinitionErrorEh naming the value field.
std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh> CreatePivotCalculatorEh(TPivotValueTypeEh Kind,
                                                                                  const String& ValueFieldName);

// A pivot layout that cannot be built (a custom aggregate without a
// calculator).
class EPivotDefinitionErrorEh : public Exception {
public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------
// Working memory tables.

// The records list of the working tables: its sort reports progress, so a
// long sort can be cancelled from the call-back (by raising).
class TPivotRecordsListEh : public TRecordsListEh {
  VELMORA_CLASS(TPivotRecordsListEh)
  using inherited = TRecordsListEh;
public:
  explicit TPivotRecordsListEh(TComponent* AOwner) : TRecordsListEh(AOwner) {}
  void QuickSort(Integer L, Integer R, TObject* ParamSort, const TCompareRecords& Compare,
                 TObject* MemTable) override;
  void CallBackProgress();
};

class TPivotMemTableDataEh : public TMemTableDataEh {
  VELMORA_CLASS(TPivotMemTableDataEh)
  using inherited = TMemTableDataEh;
public:
  explicit TPivotMemTableDataEh(TComponent* AOwner) : TMemTableDataEh(AOwner) {}
  TNotifyEvent FCallBackProgress;

protected:
  TRecordsListEh* CreateRecordsList() override;
};

class TPivotMemTableEh : public TMemTableEh {
  VELMORA_CLASS(TPivotMemTableEh)
  using inherited = TMemTableEh;
public:
  explicit TPivotMemTableEh(TComponent* AOwner) : TMemTableEh(AOwner) {}
  TNotifyEvent FOnCallBackProgress;
  void MTCallBackProgress(TObject* Sender);

  // Fast structure and row writing for the engine's own tables: the columns
  // as (name, type, size), the table opened empty.
  struct TColumnDefEh {
    String Name;
    TFieldType DataType = ftInteger;
    Integer Size = 0;
    String DisplayLabel;
  };
  void CreateStruct(const std::vector<TColumnDefEh>& Columns);
  // Appends a record with the values in column order, no dataset events.
  void AppendValues(const std::vector<Variant>& Values);

protected:
  std::unique_ptr<TMemTableDataEh> CreateMemTableData() override;
};

// ---------------------------------------------------------------------------
// Key value states.

class TPivotKeyValueStatesEh;

class TPivotKeyValueStateEh : public TCollectionItem {
  VELMORA_CLASS(TPivotKeyValueStateEh)
  using inherited = TCollectionItem;
public:
  explicit TPivotKeyValueStateEh(TCollection* Collection);
  ~TPivotKeyValueStateEh() override;
  static std::unique_ptr<TPivotKeyValueStateEh> CreateApart(const Variant& KeyValue);

  TPivotKeyValueStatesEh* List() const;
  const Variant& KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value) { FKeyValue = Value; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value) { FExpanded = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

private:
  bool FExpanded = true;
  bool FVisible = true;
  Variant FKeyValue;
};

class TPivotKeyValueStatesEh : public TCollection {
  VELMORA_CLASS(TPivotKeyValueStatesEh)
  using inherited = TCollection;
public:
  explicit TPivotKeyValueStatesEh(TPivotFieldEh* APivotField);
  ~TPivotKeyValueStatesEh() override;

  TPivotKeyValueStateEh* Add() { return static_cast<TPivotKeyValueStateEh*>(inherited::Add()); }
  TPivotKeyValueStateEh* Add(const Variant& KeyValue);
  TPivotKeyValueStateEh* GetItem(Integer Index) const { return static_cast<TPivotKeyValueStateEh*>(Items(Index)); }
  TPivotFieldEh* PivotField() const { return FPivotField; }
  bool HaveHiddenKeys() const { return FHaveHiddenKeys; }

  // The index of the state with that key, -1 when none.
  Integer BinarySearch(const Variant& KeyValue) const;
  TPivotKeyValueStateEh* GetItemByKeyValue(const Variant& KeyValue) const;
  TPivotKeyValueStateEh* ItemByKeyValue(const Variant& KeyValue) const { return GetItemByKeyValue(KeyValue); }
  void CheckHaveHiddenKeys();
  // Rebuilds the states from the column FieldName of the table's records,
  // keeping the flags of keys that remain; also notes each record's state.
  void UpdateData(TCustomMemTableEh* SourceTable, const String& FieldName);
  void UpdateStateFromSortedList(const std::vector<std::unique_ptr<TPivotKeyValueStateEh>>& AList);
  // The state index of every record of the table UpdateData read, in list
  // order: the engine groups and filters rows by these numbers.
  const std::vector<Integer>& RecordKeyIndexes() const { return FRecordKeyIndexes; }
  // Whether every state is visible (the field does not filter).
  bool AllVisible() const { return !FHaveHiddenKeys; }

  void EndUpdate() override;

private:
  TPivotFieldEh* FPivotField;
  bool FHaveHiddenKeys = false;
  std::vector<Integer> FRecordKeyIndexes;
};

// ---------------------------------------------------------------------------
// Pivot fields.

class TPivotFieldDataTypeDefEh : public TPersistent {
  VELMORA_CLASS(TPivotFieldDataTypeDefEh)
public:
  TPivotFieldDataTypeDefEh() = default;
  void Assign(TPersistent* Source) override;
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }

private:
  Integer FPrecision = 0;
  TFieldType FDataType = ftUnknown;
  Integer FSize = 0;
};

using TPivotFieldFetchValueEventEh = std::function<void(TPivotDataSourceEh* DataSource, TPivotFieldEh* PivotField,
                                                        Variant& Value, bool& Processed)>;

class TPivotFieldEh : public TCollectionItem {
  VELMORA_CLASS(TPivotFieldEh)
  using inherited = TCollectionItem;
public:
  explicit TPivotFieldEh(TCollection* Collection);
  ~TPivotFieldEh() override;

  String DisplayName() const override;
  void SetDisplayName(const String& Value) override;
  bool DisplayNameStored() const { return !FDisplayName.isEmpty() && FDisplayName != FFieldName; }
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  Integer DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(Integer Value) { FDisplayWidth = Value; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TFieldDateTimeSliceLevelEh SliceLevel() const { return FSliceLevel; }
  void SetSliceLevel(TFieldDateTimeSliceLevelEh Value) { FSliceLevel = Value; }
  const String& SourceFieldName() const { return FSourceFieldName; }
  void SetSourceFieldName(const String& Value) { FSourceFieldName = Value; }
  TPivotValueTypeEh SumFunction() const;
  void SetSumFunction(TPivotValueTypeEh Value);
  bool SumFunctionStored() const { return FSumFunctionStored; }
  void SetSumFunctionStored(bool Value);
  TPivotFieldDataTypeDefEh* TypeDef() const { return FTypeDef.get(); }
  void SetTypeDef(TPivotFieldDataTypeDefEh* Value) { FTypeDef->Assign(Value); }
  TPivotFieldFetchValueEventEh OnFetchValue;

  const TSTFilterExpressionEh& Expression() const { return FExpression; }
  void SetExpression(const TSTFilterExpressionEh& Value) { FExpression = Value; }
  const String& ExpressionStr() const { return FExpressionStr; }
  TPivotFieldsEh* PivotFields() const;
  TPivotDataSourceEh* DataSource() const;
  TSortOrderEh SortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrderEh Value) { FSortOrder = Value; }
  void SetNextSortOrder() { FSortOrder = FSortOrder == soAscEh ? soDescEh : soAscEh; }
  TPivotKeyValueStatesEh* KeyValueStates() const { return FKeyValueStates.get(); }
  std::vector<bool>& ListValuesCheckingState() { return FListValuesCheckingState; }
  Integer PopupListboxDownIndex() const { return FPopupListboxDownIndex; }
  void SetPopupListboxDownIndex(Integer Value) { FPopupListboxDownIndex = Value; }

  virtual TPivotValueTypeEh DefaultSumFunction() const;
  TPivotValueTypeEh ProposedSumFunction() const { return SumFunction(); }
  TFieldType GetDataFieldType() const;
  Variant StringToDataValue(const String& StringValue) const;
  Variant SysStringToDataValue(const String& StringValue) const;
  Variant GetValueForSource(TDataSet* SourceDataSet, TField* Field) const;
  // The key value cut to the field's slice level (date-time values only).
  Variant SliceValue(const Variant& Value) const;
  String ValueAsDispayText(const Variant& Value) const;
  void UpdateKeyValueStates();

  // The filter model: the list shows one entry per key value state, in the
  // states' order (the axis order), Null included.
  void FillFilterValues(TStrings* Items);
  void UpdateFilterFromValuesCheckingState(TStrings* ss, const std::vector<bool>& CheckStates);
  void UpdateKeyValueStatesFromFilterCheckedState(TStrings* AStrList, const std::vector<bool>& CheckStates);
  void UpdateValuesCheckingStateFromFilter(TStrings* ss, std::vector<bool>& CheckStates);
  String GetFilterExpressionAsStr() const;
  virtual void SetExpressionStr(const String& Text);
  void ClearExpression();
  // Shows exactly the keys that the parsed Expression accepts (all keys when
  // it is not in force).
  void UpdateKeyValueStatesFromExpression();
  virtual void NotifyDefinitionChanged();

private:
  TSTOperandTypeEh FilterOperandType() const;

  String FDisplayFormat;
  String FDisplayName;
  TSTFilterExpressionEh FExpression;
  String FExpressionStr;
  String FFieldName;
  TFieldDateTimeSliceLevelEh FSliceLevel = dtslNonEh;
  TSortOrderEh FSortOrder = soAscEh;
  String FSourceFieldName;
  TPivotValueTypeEh FSumFunction = svtCountEh;
  bool FSumFunctionStored = false;
  std::unique_ptr<TPivotFieldDataTypeDefEh> FTypeDef;
  Integer FDisplayWidth = 0;
  std::unique_ptr<TPivotKeyValueStatesEh> FKeyValueStates;
  std::vector<bool> FListValuesCheckingState;
  Integer FPopupListboxDownIndex = -1;
};

class TPivotFieldsEh : public TCollection {
  VELMORA_CLASS(TPivotFieldsEh)
  using inherited = TCollection;
public:
  explicit TPivotFieldsEh(TPivotDataSourceEh* APDSource);
  TPivotFieldEh* Add() { return static_cast<TPivotFieldEh*>(inherited::Add()); }
  TPivotFieldEh* Items(Integer Index) const { return static_cast<TPivotFieldEh*>(inherited::Items(Index)); }
  TPivotFieldEh* GetPivotField(Integer Index) const { return Items(Index); }
  void SetPivotField(Integer Index, TPivotFieldEh* Value) { Items(Index)->Assign(Value); }
  TPivotDataSourceEh* PDSource() const { return FPDSource; }
  TPivotFieldEh* FindFieldByName(const String& PivotFieldName) const;
  Integer IndexOf(TPivotFieldEh* APivotField) const;
  void AddAllPivotFields(bool DeleteExistend);
  void RebuildPivotFields() { AddAllPivotFields(true); }

protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* Item) override;
  TCollectionItem* CreateItem() override;

private:
  TPivotDataSourceEh* FPDSource;
};

class TPivotFieldValueInfoEh : public TCollectionItem {
  VELMORA_CLASS(TPivotFieldValueInfoEh)
  using inherited = TCollectionItem;
public:
  explicit TPivotFieldValueInfoEh(TCollection* Collection);
  ~TPivotFieldValueInfoEh() override;
  void Assign(TPersistent* Source) override;
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }
  TPivotFieldEh* PivotField() const { return FPivotField; }
  void SetPivotField(TPivotFieldEh* Value);
  const String& PivotFieldName() const { return FPivotFieldName; }
  void SetPivotFieldName(const String& Value);
  TPivotValueTypeEh SumFunction() const { return FSumFunction; }
  void SetSumFunction(TPivotValueTypeEh Value);
  void ResolvePivotField();
  String DisplayDescription() const;

private:
  String FDisplayFormat;
  TPivotFieldEh* FPivotField = nullptr;
  String FPivotFieldName;
  TPivotValueTypeEh FSumFunction = svtSumEh;
};

using TCollectionChangeEventEh = std::function<void(TCollection* Sender, TCollectionItem* Item,
                                                    TCollectionNotification Action)>;

class TValueFieldsCollectionEh : public TCollection {
  VELMORA_CLASS(TValueFieldsCollectionEh)
  using inherited = TCollection;
public:
  explicit TValueFieldsCollectionEh(TPivotDataSourceEh* APivotDataSource);
  TPivotFieldValueInfoEh* Add() { return static_cast<TPivotFieldValueInfoEh*>(inherited::Add()); }
  TPivotFieldValueInfoEh* GetPivotFieldValueInfo(Integer Index) const
  {
    return static_cast<TPivotFieldValueInfoEh*>(inherited::Items(Index));
  }
  // The value at Index takes the field, format and function of Value.
  void SetPivotFieldValueInfo(Integer Index, TPivotFieldValueInfoEh* Value) { GetPivotFieldValueInfo(Index)->Assign(Value); }
  TPivotFieldValueInfoEh* Items(Integer Index) const { return GetPivotFieldValueInfo(Index); }
  void SetItems(Integer Index, TPivotFieldValueInfoEh* Value) { SetPivotFieldValueInfo(Index, Value); }
  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  TCollectionChangeEventEh OnChangeNotification;

  void UpdatePivotFieldsFromPivotFieldNames();
  Integer IndexByPivotFieldName(const String& PivotFieldName) const;
  Integer IndexOf(TPivotFieldValueInfoEh* PivotFieldValueInfo) const;
  void Move(Integer CurIndex, Integer NewIndex);
  TPivotFieldValueInfoEh* AddForPivotField(TPivotFieldEh* APivotField, Integer Position);
  Integer DataLines() const;

protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;
  TCollectionItem* CreateItem() override;

private:
  TPivotDataSourceEh* FPivotDataSource;
};

// ---------------------------------------------------------------------------
// The items of a pivot field's filter list (in the pivot grid's title).

enum TPopupListboxItemEhSpecType { ptFilterSpecSelectAll, ptFilterApply, ptFilterRowLine };

// The owner of a filter list box (the pivot grid) names the field whose
// list is open.
class IPivotFilterListOwnerEh {
public:
  virtual ~IPivotFilterListOwnerEh() = default;
  virtual TPivotFieldEh* InTitleFilterPivotField() const = 0;
};

class TPivotGridFilterPopupListboxItemEh : public TPopupListboxItemEh {
  VELMORA_CLASS(TPivotGridFilterPopupListboxItemEh)
public:
  // The field of the list's owner; nullptr when the owner names none.
  static TPivotFieldEh* PivotFieldOf(TCustomListboxEh* Listbox);
  void MouseDown(TCustomListboxEh* Listbox, Integer Index, TMouseButton Button, TShiftState Shift,
                 TPoint InItemPos) override;

protected:
  static TRect CheckBoxRect(TCustomListboxEh* Listbox, const TRect& Rect);
  static void DrawShiftedText(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State);
};

// An entry that stands for one key value of the field: a check box and the
// key's text; a click toggles its check, the list stays open.
class TPopupListboxItemEhData : public TPivotGridFilterPopupListboxItemEh {
  VELMORA_CLASS(TPopupListboxItemEhData)
public:
  bool CloseOnExecute(TCustomListboxEh* Sender, Integer ItemIndex) override;
  void DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State) override;
  void MouseMove(TCustomListboxEh* Listbox, Integer Index, TShiftState Shift, TPoint InItemPos) override;
  void MouseUpInPopup(TCustomListboxEh* Listbox, Integer Index, bool& IsCloseListbox, TShiftState Shift,
                      TMouseButton Button, TPoint Pos) override;
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos, TShiftState Shift) override;
};

// Select all, apply, or a separating line.
class TPopupListboxItemEhSpec : public TPivotGridFilterPopupListboxItemEh {
  VELMORA_CLASS(TPopupListboxItemEhSpec)
public:
  explicit TPopupListboxItemEhSpec(TPopupListboxItemEhSpecType AType) : FType(AType) {}
  TPopupListboxItemEhSpecType Type() const { return FType; }
  bool IsDataItem() override { return FType != ptFilterRowLine; }
  void DrawItem(TCustomListboxEh* Listbox, Integer Index, TRect Rect, TGridDrawState State) override;
  void MouseUpInPopup(TCustomListboxEh* Listbox, Integer Index, bool& IsCloseListbox, TShiftState Shift,
                      TMouseButton Button, TPoint Pos) override;
  // The checks of the data entries become the field's shown keys, and the
  // data source filters by them.
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, TPoint InItemPos, TShiftState Shift) override;

private:
  TPopupListboxItemEhSpecType FType;
};

// The one item of each kind that every filter list shares.
TPopupListboxItemEhData* PivotFilterDataItemEh();
TPopupListboxItemEhSpec* PivotFilterSpecItemEh(TPopupListboxItemEhSpecType Type);

// ---------------------------------------------------------------------------
// The pivot data source.

class IPivotDataSourceNotificationEh {
public:
  virtual ~IPivotDataSourceNotificationEh() = default;
  virtual bool BuildDataProgress(TObject* Sender, LongWord ElapsedTicks, Integer Percent) = 0;
  virtual void PivotFieldsChanged(TObject* Sender) = 0;
  virtual void PivotDefinitionChanged(TObject* Sender) = 0;
  virtual void PivotDataChanged(TObject* Sender) = 0;
  virtual void PivotDataStartChanging(TObject* Sender) = 0;
  virtual void PivotDataChangeCanceled(TObject* Sender) = 0;
  virtual void PivotDataFinishChanging(TObject* Sender) = 0;
};

using TLogTimeMetricEventEh = std::function<void(TObject* Sender, const String& MetricName, LongWord Ticks)>;

class TPivotDataSourceEh : public TComponent {
  VELMORA_CLASS(TPivotDataSourceEh)
  using inherited = TComponent;
public:
  explicit TPivotDataSourceEh(TComponent* AOwner);
  ~TPivotDataSourceEh() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  TPivotFieldsEh* PivotFields() const { return FPivotFields.get(); }
  TDateTimeSliceLevelsEh DefaultDateTimeSliceLevels() const { return FDefaultDateTimeSliceLevels; }
  void SetDefaultDateTimeSliceLevels(TDateTimeSliceLevelsEh Value) { FDefaultDateTimeSliceLevels = Value; }
  TStringList* ColumnFields() const { return FColumnFields.get(); }
  TStringList* RowFields() const { return FRowFields.get(); }
  TValueFieldsCollectionEh* ValueFieldDefs() const { return FValueFieldsInfo.get(); }
  TLogTimeMetricEventEh OnLogTimeMetric;

  TPivotMemTableEh* SourceTable() const { return FSourceTable.get(); }
  TPivotMemTableEh* ColsTable() const { return FColsTable.get(); }
  TPivotMemTableEh* RowsTable() const { return FRowsTable.get(); }
  TPivotMemTableEh* BaseColsTable() const { return FBaseColsTable.get(); }
  TPivotMemTableEh* OldBaseColsTable() const { return FOldBaseColsTable.get(); }
  TPivotMemTableEh* ResultAggrTable() const { return FResultAggrTable.get(); }
  TPivotMemTableEh* TransResultAggrTable() const { return FTransResultAggrTable.get(); }
  TStringList* ActualRowFlds() const { return FActualRowFlds.get(); }
  TStringList* ActualColFlds() const { return FActualColFlds.get(); }
  TValueFieldsCollectionEh* ActualValueFields() const { return FActualValueFields.get(); }
  const String& RowsFieldNames() const { return FRowsFieldNames; }
  const String& ColsFieldNames() const { return FColsFieldNames; }
  // The number of source rows the last build or filter kept.
  Integer FilteredRowCount() const { return Integer(FFilteredRows.size()); }

  void RegisterChanges(IPivotDataSourceNotificationEh* Value);
  void UnRegisterChanges(IPivotDataSourceNotificationEh* Value);
  void PivotDataStructBeginUpdate();
  void PivotDataStructEndUpdate();

  void CreateAndFillSourceTable();
  void BuildPivotData();
  void LoadAndBuildPivotData();
  void BuildGridData();
  virtual void SetDataFilter();
  bool DataIsEmpty() const;

  virtual void ResetPivotTables();
  virtual void PivotDataChanged();
  virtual void PivotDataStartChanging();
  virtual void PivotDataFinishChanging();
  virtual void PivotDataChangeCanceled();
  virtual void PivotFieldsChanged();
  virtual void PivotFieldPropsChanged();
  void PivotDefinitionChanged();
  void ResolvePivotFieldRefs();
  void ClearUnusedFieldFilters();
  void LogTimeMetric(const String& Name, LongWord Ticks);
  // The value column name of a value field: field name + "-" + kind suffix.
  static String ValueColumnName(const String& FieldName, TPivotValueTypeEh Kind);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  struct TAxisKeyEh;
  void NotifyProgress(Integer Percent);
  void CreateSourceTableStruct();
  void FillSourceTable();
  void UpdateKeyValueStates();
  void RunBuildStages(bool OnlyFilter);
  void EmptyResultTables();
  void CreateAndFillBaseTable();
  void CreateBaseTableStruct();
  void FillBaseTable();
  void ApplyDataFilter();
  void MakeAggregateTables();
  void MakeColsRowsTables();
  void MakeBaseColsTable();
  void MakeColsTable(const std::vector<Integer>& ColPos);
  void MakeRowsTable(const std::vector<Integer>& RowPos);
  void FillBaseColsTableDataState();
  void MakeResultAggrTable();
  void MakeTransResultAggrTable();
  void SortRows(std::vector<Integer>& Rows, const std::vector<Integer>& KeyPositions) const;
  void FillAxisTable(TPivotMemTableEh* Table, const std::vector<Integer>& Rows,
                     const std::vector<Integer>& KeyPositions, bool WithWidth);
  Variant KeyValueAt(Integer KeyPos, Integer Row) const;
  std::vector<Integer> EqualLeadingKeys(const std::vector<Integer>& Rows,
                                        const std::vector<Integer>& KeyPositions) const;
  void CreateAggregateStruct(TPivotMemTableEh* Table, bool ColsFirst);
  std::vector<TPivotMemTableEh::TColumnDefEh> AxisColumnDefs(Integer First, Integer Count) const;
  std::vector<TPivotMemTableEh::TColumnDefEh> BaseColumnDefs(bool ColsFirst) const;
  template <class F>
  void ForEachConsumer(F&& Call);

  TDataSet* FDataSet = nullptr;
  TDateTimeSliceLevelsEh FDefaultDateTimeSliceLevels;
  bool FInternalDefinitionUpdating = false;
  bool FResolving = false;
  std::vector<IPivotDataSourceNotificationEh*> FNotificationConsumers;
  std::unique_ptr<TPivotFieldsEh> FPivotFields;
  Integer FUpdateCount = 0;
  std::unique_ptr<TPivotMemTableEh> FBaseColsTable;
  std::unique_ptr<TPivotMemTableEh> FColsTable;
  String FColsFieldNames;
  std::unique_ptr<TStringList> FActualColFlds;
  std::unique_ptr<TStringList> FActualRowFlds;
  std::unique_ptr<TValueFieldsCollectionEh> FActualValueFields;
  Int64 FBuildDataProgressTicks = 0;
  Int64 FCheckCancelRequestTime = 0;
  std::unique_ptr<TStringList> FColumnFields;
  Integer FPercent = 0;
  std::unique_ptr<TStringList> FRowFields;
  std::unique_ptr<TPivotMemTableEh> FSourceTable;
  std::unique_ptr<TValueFieldsCollectionEh> FValueFieldsInfo;
  std::unique_ptr<TPivotMemTableEh> FOldBaseColsTable;
  std::unique_ptr<TPivotMemTableEh> FResultAggrTable;
  String FRowsFieldNames;
  std::unique_ptr<TPivotMemTableEh> FRowsTable;
  std::unique_ptr<TPivotMemTableEh> FTransResultAggrTable;

  // The base data of the build, held in flat arrays in place of a table of
  // its own: per axis key position the state index of every source row
  // (nullptr: a placeholder, always 0), per value field its source values.
  struct TBaseKeyEh {
    TPivotFieldEh* Field = nullptr;
    const std::vector<Integer>* Codes = nullptr;
    Integer StateCount = 1;
  };
  std::vector<TBaseKeyEh> FBaseKeys;                 // R row keys, then C column keys
  std::vector<std::vector<Variant>> FBaseValues;     // per actual value field
  std::vector<Integer> FAllRows;                     // every source row
  std::vector<Integer> FFilteredRows;                // the rows the filters keep
  Integer FBaseRowCount = 0;
  // Notes any change of the source table's rows (an edited cell too): the
  // key states and their row indexes are then made again before a build.
  std::unique_ptr<TRecordsListNotificatorEh> FSourceWatch;
  bool FSourceChanged = true;
};

// ---------------------------------------------------------------------------
// The pivot grid control.

#include "gridlib/pivot/PivotGridsEhGrid.h"

// ---------------------------------------------------------------------------
// Axis grouping trees.

enum TPivotAxisDirectionEh { padVerticalEh, padHorizontalEh };

class TPivotAxisTreeNodeEh : public TBaseTreeNodeEh {
  VELMORA_CLASS(TPivotAxisTreeNodeEh)
  using inherited = TBaseTreeNodeEh;
public:
  TPivotAxisTreeNodeEh();
  Integer AxisPos() const { return FAxisPos; }
  const std::vector<Variant>& KeyValue() const { return FKeyValue; }
  TPivotKeyValueStateEh* PivotKeyValueState() const { return FPivotKeyValueState; }
  TPivotAxisTreeNodeEh* Items(Integer Index) const { return static_cast<TPivotAxisTreeNodeEh*>(GetItem(Index)); }
  TPivotAxisTreeNodeEh* Parent() const { return static_cast<TPivotAxisTreeNodeEh*>(inherited::Parent()); }
  // The column node's record of the data source's base columns table (its
  // stored width), set by the pivot grid.
  TMemoryRecordEh* RefBaseAxisTableRec() const { return FRefBaseAxisTableRec; }

private:
  friend class TPivotAxisGroupingTreeEh;
  friend class TCustomPivotGridEh;
  Integer FAxisPos = -1;
  std::vector<Variant> FKeyValue;
  TPivotKeyValueStateEh* FPivotKeyValueState = nullptr;
  TMemoryRecordEh* FRefBaseAxisTableRec = nullptr;
};

using TPivotAxisNodeProcEh = std::function<void(TPivotAxisTreeNodeEh* Node, TObject* Param)>;
using TPivotAxisNodeValueEh = std::function<Variant(TPivotAxisTreeNodeEh* Node)>;

// The tree of one axis of a pivot data source's cross table. The pivot grid
// owns one per axis; here the tree reads the data source directly.
class TPivotAxisGroupingTreeEh : public TTreeListEh {
  VELMORA_CLASS(TPivotAxisGroupingTreeEh)
  using inherited = TTreeListEh;
public:
  TPivotAxisGroupingTreeEh(TPivotDataSourceEh* ADataSource, TPivotAxisDirectionEh AAxisDir,
                           bool AAxisAggrBeforeData = false);
  ~TPivotAxisGroupingTreeEh() override;

  TPivotAxisDirectionEh AxisDir() const { return FAxisDir; }
  TStringList* ActualAxisFlds() const;
  TPivotMemTableEh* AxisTable() const;
  bool AxisAggrBeforeData() const { return FAxisAggrBeforeData; }
  TPivotAxisTreeNodeEh* Root() const { return static_cast<TPivotAxisTreeNodeEh*>(inherited::Root()); }
  // Called after an expand or collapse outside an update (the grid rebuilds
  // its visible lines).
  std::function<void(TPivotAxisGroupingTreeEh* Tree)> OnAxisExpandedChanged;

  void BuildTree();
  void ForAllNode(TObject* Param, bool AAxisAggrBeforeData, bool ConsiderCollapsed, const TPivotAxisNodeProcEh& Proc);
  // Numbers every node in axis order (FAxisPos), collapsed ones included.
  void SetGridArrayAxisNums(Integer ValueFieldCount = 1);
  void BuildFlatList();
  TPivotAxisTreeNodeEh* GetFlatList(Integer Index) const { return FFlatList.at(size_t(Index)); }
  Integer FlatListCount() const { return Integer(FFlatList.size()); }
  void SortData(Integer Level, const TPivotAxisNodeValueEh& ValueOf, TSortOrderEh ASortOrder);
  void SetLevelExpanded(Integer ALevel, bool IsExpanded);
  Integer GetExpandedCounts(Integer ALevel);
  // Gives every node below Node (nullptr: the root) its key value state.
  void BindTreeToPivotKeyValueStates(TPivotAxisTreeNodeEh* Node = nullptr);
  void BindNodesListToPivotKeyValueState(TPivotAxisTreeNodeEh* Parent, TPivotFieldEh* Field);
  void RestoreExpandedFromKeyStates();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  bool Updating() const { return FUpdateCount > 0; }
  void WriteTree(TStrings* sl, bool AAxisAggrBeforeData);
  void ExpandedChanged(TBaseTreeNodeEh* Node) override;

private:
  void WalkNode(TPivotAxisTreeNodeEh* Node, TObject* Param, bool BeforeData, bool ConsiderCollapsed,
                const TPivotAxisNodeProcEh& Proc);
  TPivotDataSourceEh* FDataSource;
  TPivotAxisDirectionEh FAxisDir;
  bool FAxisAggrBeforeData;
  Integer FCurIncAxisNum = 0;
  std::vector<TPivotAxisTreeNodeEh*> FFlatList;
  TSortOrderEh FSortOrder = soAscEh;
  Integer FUpdateCount = 0;
};

// ---------------------------------------------------------------------------
// The drag object of pivot field names: from a field name of the pivot grid
// (FDragCell) or from an entry of a tool box list (the field, its text and,
// from the values list, its value definition).

class TPivotCellEh;

class TPivotGridDrabObj : public TDragControlObjectEx {
  VELMORA_CLASS(TPivotGridDrabObj)
public:
  using TDragControlObjectEx::TDragControlObjectEx;
  // Over the list of all fields a drop takes the field off the layout: the
  // drop-to-garbage cursor says so.
  TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;

  TPivotCellEh* FDragCell = nullptr;
  TPivotFieldEh* FPivotField = nullptr;
  String FPivotFieldName;
  TPivotFieldValueInfoEh* FPivotFieldValueInfo = nullptr;
};

// The screen cursor number of the drop-to-garbage cursor, registered in the
// first free slot on first use (crDrag when the image is missing).
TCursor PivotDropToGarbageCursorEh();

// The published properties and events of the pivot data source and its fields.
void RegisterPivotDataSourceEhClasses();
