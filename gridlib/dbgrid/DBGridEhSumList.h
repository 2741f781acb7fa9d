// DBGridEhSumList.h: the footer sum list of the data grid: the totals
// footers show (sum, average, count), kept current through the watched
// dataset's own events without rescans (DBGridEhSumList.cpp).
#pragma once

#include "gridlib/axisgrid/DBAxisGridsEh.h"
#include "gridlib/foundation/ExactSumEh.h"

class TCustomDBGridEh;

class TDBSumListProducer;
class IMemTableEh;
class TDBSumCollection;

enum TGroupOperation { goSum, goAvg, goCount };

// One total, kept exact: see TExactSumEh.
class TDBSum : public TCollectionItem {
  VELMORA_CLASS(TDBSum)
  using inherited = TCollectionItem;
public:
  explicit TDBSum(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  String FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TGroupOperation GroupOperation() const { return FGroupOperation; }
  void SetGroupOperation(TGroupOperation Value);
  // Only a count of all records or an entry with a field takes part, and
  // no entry whose field the dataset lacks.
  bool Participates() const { return (FGroupOperation == goCount || !FFieldName.isEmpty()) && !FFieldMissing; }
  bool FieldMissing() const { return FFieldMissing; }
  // The total has more digits than a decimal holds (Overflow), or met a
  // value that is no number, which makes it none, as the server's sum; it
  // is known again after a full scan.
  bool Overflow() const { return FOverflow; }

  Variant Value;                     // the current record's old value (a count: 0 or 1)
  Integer FNotNullRecordCount = 0;   // averages: records with a value
  TExactSumEh FSumValueAsSum;        // the values' sum (a count: of ones)
  Variant VarValue;                  // the old value, Null on insert
  Variant SumValue;                  // what footers read

private:
  friend class TDBSumListProducer;
  String FFieldName;
  TGroupOperation FGroupOperation = goSum;
  bool FFieldMissing = false;
  bool FOverflow = false;
  // The taken part of a delete, applied once the dataset has deleted.
  Variant FDeleteSum;
};

class TDBSumCollection : public TCollection {
  VELMORA_CLASS(TDBSumCollection)
public:
  explicit TDBSumCollection(TDBSumListProducer* AOwner);
  TDBSum* Items(Integer Index) const { return static_cast<TDBSum*>(TCollection::Items(Index)); }
  void SetItems(Integer Index, TDBSum* Value) { Items(Index)->Assign(Value); }
  TDBSum* Add() { return static_cast<TDBSum*>(TCollection::Add()); }
  // The first entry of this operation on this field (case ignored).
  TDBSum* GetSumByOpAndFName(TGroupOperation AGroupOperation, const String& AFieldName) const;

protected:
  TPersistent* GetOwner() const override;
  TCollectionItem* CreateItem() override;
  void Update(TCollectionItem* Item) override;

private:
  TDBSumListProducer* FOwner;
};

// Watches a dataset's AfterOpen, AfterClose, AfterEdit, AfterInsert,
// AfterPost, BeforeDelete, AfterDelete, AfterCancel, AfterRefresh and
// AfterScroll (and its master's AfterScroll) beside the program's handlers,
// which it leaves alone, and a memory table's view besides.
class TDBSumListProducer : public TPersistent {
  VELMORA_CLASS(TDBSumListProducer)
public:
  explicit TDBSumListProducer(TComponent* AOwner);
  ~TDBSumListProducer() override;
  void Assign(TPersistent* Source) override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool ExternalRecalc() const { return FExternalRecalc; }
  void SetExternalRecalc(bool Value);
  bool VirtualRecords() const { return FVirtualRecords; }
  void SetVirtualRecords(bool Value);
  TDBSumCollection* SumCollection() const { return FSumCollection.get(); }
  void SetSumCollection(TDBSumCollection* Value) { FSumCollection->Assign(Value); }
  bool EventsOverloaded() const { return FEventsOverloaded; }

  TNotifyEvent SumListChanged;
  TNotifyEvent OnRecalcAll;
  TNotifyEvent OnAfterRecalcAll;
  // The owner's own hooks, run before the handlers above: a handler that a
  // layout sets does not cut the owner's footer refresh or relays.
  TNotifyEvent OwnerSumListChanged;
  TNotifyEvent OwnerRecalcAll;
  TNotifyEvent OwnerAfterRecalcAll;

  void Activate(bool ARecalcAll);
  void Deactivate(bool AClearSumValues);
  void ActivateIfReady();
  virtual void ClearSumValues();
  virtual void RecalcAll();
  void RecalcAllSilently();
  // Record numbers from the record list of a dataset that has none.
  virtual Integer CurrentRecNo();
  virtual void GotoRecNo(Integer Value);
  virtual Integer RecordCount();
  virtual bool IsSequenced();
  virtual Integer FindBookmarkIndex(const TBookmark& Bookmark);
  bool BookmarkInVisibleView(const TBookmark& Bookmark);
  // Whether a full scan is walking the dataset.
  bool Changing() const { return FChanging; }
  // A watched master that goes is left alone from then on.
  void DataSetGone(TComponent* AComponent);

protected:
  TPersistent* GetOwner() const override { return FOwner; }
  TComponent* OwnerComponent() const { return FOwner; }
  bool OwnerLoading() const;
  virtual void SetDataSetEvents();
  virtual void RestoreDataSetEvents();
  virtual void RecalcAllForIntMemTable();
  void RecountKeepingValues();
  void RememberCountedValues();
  bool PostedRecordMayBeHidden(TDataSet* DataSet) const;
  void DoSumListChanged();
  void DoRecalcAll();
  void DoAfterRecalcAll();

private:
  friend class TDBSumCollection;
  void RecalcAllUnlessLoading();
  // Whether a full scan may return to the current record by its bookmark.
  bool CanKeepBookmark();
  bool HasCalculatedSumFields() const;
  // Marks the entries whose field the dataset lacks; answers their names.
  QStringList CheckSumFields();
  // One error naming the fields not reported before.
  void RaiseMissingFields(const QStringList& Names);
  void DataSetAfterOpen(TDataSet* DataSet);
  void DataSetAfterClose(TDataSet* DataSet);
  void DataSetAfterEdit(TDataSet* DataSet);
  void DataSetAfterInsert(TDataSet* DataSet);
  void DataSetAfterPost(TDataSet* DataSet);
  void DataSetBeforeDelete(TDataSet* DataSet);
  void DataSetAfterDelete(TDataSet* DataSet);
  void DataSetAfterCancel(TDataSet* DataSet);
  void DataSetRowsChosenAnew(TDataSet* DataSet);
  void MasterDataSetAfterScroll(TDataSet* DataSet);
  void RememberOldValues(bool Inserting);

  bool FVirtualRecords = false;
  bool FChanging = false;
  bool FActive = true;
  TDataSet* FDataSet = nullptr;
  bool FDesignTimeWork = false;
  bool FEventsOverloaded = false;
  bool FExternalRecalc = false;
  TDataSet* FMasterDataSet = nullptr;
  Integer FOldRecNo = -1;
  TComponent* FOwner;
  bool FRecalcAllSilently = false;
  std::unique_ptr<TDBSumCollection> FSumCollection;
  bool FTryedInsert = false;
  std::vector<TBookmark> FVirtualRecList;
  bool FDataSetChanging = false;
  bool FDestroying = false;
  bool FDeletePending = false;
  // A count asked while a record is edited waits for the edit to end.
  bool FRecountAfterEdit = false;
  bool RecountIfAskedDuringEdit();
  TBookmark FDeleteBookmark;
  // The memory table whose view changes this list hears, and its receiver.
  IMemTableEh* FWatchedView = nullptr;
  std::unique_ptr<TComponent> FViewReceiver;
  void UnwatchView();
  // A watched memory table made its view anew.
  void ViewDataChanged();
  void DataSetEvent(TDataSet* DataSet, TDataSet::TWatchedEvent Event);

protected:
  friend class TCustomDBGridEh;
  void SetDesignTimeWork(bool Value) { FDesignTimeWork = Value; }
};

// The producer every data grid owns (its SumList).
class TDBGridEhSumList : public TDBSumListProducer {
  VELMORA_CLASS(TDBGridEhSumList)
public:
  explicit TDBGridEhSumList(TComponent* AOwner);
  void RecalcAll() override;

protected:
  void SetDataSetEvents() override;
  void RestoreDataSetEvents() override;

private:
  bool OwnerDesigning() const;
};

class TColumnFooterEh;
class TColumnEh;

// A footer total kept as the sum list keeps it, marked when it has more
// digits than a decimal holds.
struct TFooterTotalEh {
  TExactSumEh Sum;
  bool Overflow = false;
  // One record's value of F added as the sum list adds it.
  void Add(TField* F);
};

// The text a footer shows for Total of field F under Column (Average: the
// total is an average): the grid's footer and every export of it write this
// one text.
String FooterTotalTextEh(TColumnFooterEh* Footer, TColumnEh* Column, TField* F, const Variant& Total, bool Overflow,
                         bool Average);
