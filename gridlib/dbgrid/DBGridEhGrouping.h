// DBGridEhGrouping.h: data grouping of a grid's records: the levels that
// group by column values, group footers with their aggregates, and the
// group tree built from a memory table's view and kept current by its
// view events. Grid-independent: the grid binds to it through the virtual
// services of TGridDataGroupsEh.
#pragma once

#include "gridlib/foundation/GridPlatformEh.h"
#include "gridlib/foundation/MemTreeEh.h"
#include "gridlib/foundation/ToolCtrlsEh.h"
#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variants.h"

#include <functional>
#include <memory>
#include <vector>

class IMemTableEh;
class TAxisBarEh;
class TDataSet;
class TField;
class TGridDataGroupsEh;
class TGridDataGroupLevelEh;
class TGridDataGroupFooterEh;
class TGridDataGroupFootersEh;
class TGridDataGroupFooterColumnItemEh;
class TGridGroupDataTreeEh;
class TGroupDataTreeNodeEh;

enum TGroupDataTreeNodeTypeEh { dntDataSetRecordEh, dntDataGroupEh, dntDataGroupFooterEh };
enum TGroupFooterValueTypeEh {
  gfvNonEh, gfvSumEh, gfvAvgEh, gfvCountEh, gfvMaxEh, gfvMinEh, gfvStaticTextEh, gfvCustomEh
};
enum TCheckBoxStateEh { cbUncheckedEh, cbCheckedEh, cbGrayedEh };

// An own font read in place (Font.Color = ...) makes it the object's own:
// ParentFont goes false, so the font is stored and read back.
inline void FollowOwnFont(TFont* Font, bool& ParentFont, std::function<void()> Changed)
{
  Font->OnChange = [&ParentFont, Changed = std::move(Changed)](TObject*) {
    ParentFont = false;
    Changed();
  };
}

// The prefix a footer value shows with ShowFunctionName ("Sum = " ...).
String GroupFooterFunctionPrefixEh(TGroupFooterValueTypeEh ValueType);

// ---------------------------------------------------------------------------
// Footers.

class TGridDataGroupFooterColumnItemEh : public TCollectionItem {
  VELMORA_CLASS(TGridDataGroupFooterColumnItemEh)
  using inherited = TCollectionItem;
public:
  explicit TGridDataGroupFooterColumnItemEh(TCollection* Collection);
  void Assign(TPersistent* Source) override;

  TGridDataGroupFooterEh* Footer() const;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  String DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  TGroupFooterValueTypeEh ValueType() const { return FValueType; }
  void SetValueType(TGroupFooterValueTypeEh Value);
  String Text() const { return FText; }
  void SetText(const String& Value);
  bool ShowFunctionName() const;
  void SetShowFunctionName(bool Value);
  bool ShowFunctionNameStored() const { return FShowFunctionNameStored; }
  void SetShowFunctionNameStored(bool Value);
  bool IsShowFunctionNameStored() const { return FShowFunctionNameStored; }
  bool RunTimeCustomizable() const;
  void SetRunTimeCustomizable(bool Value);
  bool RunTimeCustomizableStored() const { return FRunTimeCustomizableStored; }
  void SetRunTimeCustomizableStored(bool Value);
  // The item's own colour and font, written when they are not the footer's.
  TColor OwnColor() const { return FColor; }
  TFont* OwnFont() const { return FFont.get(); }
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }
  // The footer's caption and the column's field name, for the designer.
  String DisplayName() const override;
  TAxisBarEh* Column() const { return FColumn; }
  void SetColumn(TAxisBarEh* Value) { FColumn = Value; }
  String FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value) { FFieldName = Value; }
  // The column's field, nil without one.
  TField* Field() const;

  // This item's value in a footer node.
  Variant AggrValue(TGroupDataTreeNodeEh* FooterNode) const;
  String ConvertToDisplayText(const Variant& AValue);
  virtual void AggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node);
  // The same with the field's value V of the record already read.
  // AskHandlers False: the caller knows no handler is assigned.
  void AggregateFieldValue(Variant& AValue, const Variant& V, TGroupDataTreeNodeEh* Node, bool AskHandlers = true);
  virtual void FinalizeValue(Variant& AValue);
  bool CheckCustomAggregateValue(Variant& AValue, TGroupDataTreeNodeEh* Node);
  bool CheckCustomFinalizeValue(Variant& AValue);
  bool CheckCustomConvertToDisplayText(Variant& AValue, String& DisplayValue);

protected:
  virtual void DrawParamsChanged();
  void ValuesChanged();

private:
  TAlignment FAlignment = taRightJustify;
  std::unique_ptr<TFont> FFont;
  TColor FColor = clWindow;
  bool FParentColor = true;
  bool FParentFont = true;
  TGroupFooterValueTypeEh FValueType = gfvNonEh;
  TAxisBarEh* FColumn = nullptr;   // the grid's column, not owned
  String FFieldName;
  String FDisplayFormat;
  bool FShowFunctionName = false;
  bool FShowFunctionNameStored = false;
  bool FRunTimeCustomizable = false;
  bool FRunTimeCustomizableStored = false;
  String FText;
};

class TGridDataGroupFooterColumnItemsEh : public TCollection {
  VELMORA_CLASS(TGridDataGroupFooterColumnItemsEh)
  using inherited = TCollection;
public:
  TGridDataGroupFooterColumnItemsEh(TGridDataGroupFooterEh* Owner, TClass ItemClass);
  TGridDataGroupFooterColumnItemEh* GetItem(Integer Index) const
  {
    return static_cast<TGridDataGroupFooterColumnItemEh*>(Items(Index));
  }
  TGridDataGroupFooterColumnItemEh* operator[](Integer Index) const { return GetItem(Index); }
  TGridDataGroupFooterEh* Footer() const { return FOwner; }
  Integer ItemIndexByColumn(TAxisBarEh* Column) const;
  // Each source item into the item at the same index; the counts match.
  void Assign(TPersistent* Source) override;
  virtual void ValuesChanged();

protected:
  TPersistent* GetOwner() const override;

private:
  TGridDataGroupFooterEh* FOwner;
};

class TGridDataGroupFooterEh : public TCollectionItem {
  VELMORA_CLASS(TGridDataGroupFooterEh)
  using inherited = TCollectionItem;
public:
  explicit TGridDataGroupFooterEh(TCollection* Collection);
  ~TGridDataGroupFooterEh() override;
  void Assign(TPersistent* Source) override;

  TGridDataGroupFootersEh* FootersCollection() const;
  // "Grid.DataGrouping.Footers[n]" in the grouping's own footers, the
  // grouping's path alone in a level's.
  String DisplayName() const override;
  TGridDataGroupFooterColumnItemsEh* ColumnItems() const { return FColumnItems.get(); }
  TGridDataGroupFooterColumnItemEh* ColumnItem(Integer Index) const { return FColumnItems->GetItem(Index); }
  TColor Color() const;
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  // The footer's own colour and font whatever ParentColor and ParentFont
  // say: what a form description writes and reads into.
  TColor OwnColor() const { return FColor; }
  TFont* OwnFont() const { return FFont.get(); }
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool ShowFunctionName() const { return FShowFunctionNameStored ? FShowFunctionName : DefaultShowFunctionName(); }
  void SetShowFunctionName(bool Value);
  bool ShowFunctionNameStored() const { return FShowFunctionNameStored; }
  void SetShowFunctionNameStored(bool Value);
  bool RunTimeCustomizable() const
  {
    return FRunTimeCustomizableStored ? FRunTimeCustomizable : DefaultRunTimeCustomizable();
  }
  void SetRunTimeCustomizable(bool Value);
  bool RunTimeCustomizableStored() const { return FRunTimeCustomizableStored; }
  bool DefaultShowFunctionName() const;
  virtual bool DefaultRunTimeCustomizable() const;
  Integer RowHeight() const { return 0; }
  // The computed height of its rows, kept by the grid.
  Integer FAutoCalcHeight = 0;

  // Items re-bound to the grid's columns by position: answers whether any
  // item was deleted, added, moved or took a new field name.
  virtual bool UpdateColumnItems(const std::vector<TAxisBarEh*>& Columns);
  virtual void DrawParamsChanged();
  virtual void ValuesChanged();
  // The settings of an item whose column goes, kept until the columns'
  // change is over: a column made again for its field (the columns
  // rebuilt) takes them, with its total.
  void KeepLeftItem(TGridDataGroupFooterColumnItemEh* Item);

private:
  std::unique_ptr<TGridDataGroupFooterColumnItemsEh> FColumnItems;
  std::vector<std::unique_ptr<TGridDataGroupFooterColumnItemEh>> FLeftItems;
  std::unique_ptr<TFont> FFont;
  TColor FColor = clWindow;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FVisible = false;
  bool FShowFunctionName = false;
  bool FRunTimeCustomizable = false;
  bool FRunTimeCustomizableStored = false;
  bool FShowFunctionNameStored = false;
};

class TGridDataGroupFootersEh : public TCollection {
  VELMORA_CLASS(TGridDataGroupFootersEh)
  using inherited = TCollection;
public:
  TGridDataGroupFootersEh(TPersistent* Owner, TClass FooterClass);
  ~TGridDataGroupFootersEh() override;
  TGridDataGroupFooterEh* Add() { return static_cast<TGridDataGroupFooterEh*>(TCollection::Add()); }
  TGridDataGroupFooterEh* GetFooter(Integer Index) const
  {
    return static_cast<TGridDataGroupFooterEh*>(Items(Index));
  }
  void SetFooter(Integer Index, TGridDataGroupFooterEh* Value) { GetFooter(Index)->Assign(Value); }
  TGridDataGroupFooterEh* operator[](Integer Index) const { return GetFooter(Index); }
  TGridDataGroupsEh* GetMasterGroups() const;
  TGridDataGroupsEh* Groups() const;
  TGridDataGroupLevelEh* GroupLevel() const;
  TGridDataGroupFooterEh* GetVisibleFooter(Integer Index) const { return FVisibleFooters.at(std::size_t(Index)); }
  Integer VisibleItemsCount() const { return Integer(FVisibleFooters.size()); }

  virtual void DrawParamsChanged();
  virtual void FooterValuesChanged();
  virtual void VisibleFootersChanged();

protected:
  TPersistent* GetOwner() const override { return FOwner; }

private:
  TPersistent* FOwner;   // the grouping or a level, not owned
  std::vector<TGridDataGroupFooterEh*> FVisibleFooters;
  bool FDestroying = false;
};

class TGridDataGroupFootersDefValuesEh : public TPersistent {
  VELMORA_CLASS(TGridDataGroupFootersDefValuesEh)
public:
  explicit TGridDataGroupFootersDefValuesEh(TGridDataGroupsEh* DataGroups) : FDataGroups(DataGroups) {}
  void Assign(TPersistent* Source) override;
  bool ShowFunctionName() const { return FShowFunctionName; }
  void SetShowFunctionName(bool Value);
  bool RunTimeCustomizable() const { return FRunTimeCustomizable; }
  void SetRunTimeCustomizable(bool Value) { FRunTimeCustomizable = Value; }

private:
  TGridDataGroupsEh* FDataGroups;
  bool FShowFunctionName = false;
  bool FRunTimeCustomizable = false;
};

// ---------------------------------------------------------------------------
// Levels and their defaults.

class TGridDataGroupRowDefValuesEh;

class TGridGroupLinePenEh : public TPersistent {
  VELMORA_CLASS(TGridGroupLinePenEh)
public:
  explicit TGridGroupLinePenEh(TGridDataGroupRowDefValuesEh* Owner) : FOwner(Owner) {}
  void Assign(TPersistent* Source) override;
  virtual TColor GetColor() const { return FColor; }
  virtual Integer GetWidth() const { return FWidth; }
  virtual void SetColor(TColor Value);
  virtual void SetWidth(Integer Value);
  TColor Color() const { return GetColor(); }
  Integer Width() const { return GetWidth(); }

private:
  TGridDataGroupRowDefValuesEh* FOwner;
  TColor FColor = clDefault;
  Integer FWidth = 1;
};

class TGridDataGroupRowDefValuesEh : public TPersistent {
  VELMORA_CLASS(TGridDataGroupRowDefValuesEh)
public:
  explicit TGridDataGroupRowDefValuesEh(TGridDataGroupsEh* DataGroups);
  TGridDataGroupsEh* DataGroups() const { return FDataGroups; }
  TGridGroupLinePenEh* BottomLine() const { return FBottomLine.get(); }
  void SetBottomLine(TGridGroupLinePenEh* Value) { FBottomLine->Assign(Value); }
  bool FooterInGroupRow() const { return FFooterInGroupRow; }
  void SetFooterInGroupRow(bool Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);

private:
  std::unique_ptr<TGridGroupLinePenEh> FBottomLine;
  bool FFooterInGroupRow = false;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  TGridDataGroupsEh* FDataGroups;
};

class TGridDataGroupLevelsEh;

class TGridDataGroupLevelEh : public TCollectionItem {
  VELMORA_CLASS(TGridDataGroupLevelEh)
  using inherited = TCollectionItem;
public:
  explicit TGridDataGroupLevelEh(TCollection* Collection);
  ~TGridDataGroupLevelEh() override;
  void Assign(TPersistent* Source) override;
  String DisplayName() const override;

  TGridDataGroupLevelsEh* GridDataGroupLevels() const;
  TGridDataGroupsEh* DataGroups() const;
  TColor Color() const;
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TAxisBarEh* Column() const { return FColumn; }
  void SetColumn(TAxisBarEh* Value);
  bool FooterInGroupRow() const;
  void SetFooterInGroupRow(bool Value);
  bool FooterInGroupRowStored() const { return FFooterInGroupRowStored; }
  void SetFooterInGroupRowStored(bool Value);
  Integer RowHeight() const;
  void SetRowHeight(Integer Value);
  bool RowHeightStored() const { return FRowHeightStored; }
  void SetRowHeightStored(bool Value);
  Integer RowLines() const;
  void SetRowLines(Integer Value);
  bool RowLinesStored() const { return FRowLinesStored; }
  void SetRowLinesStored(bool Value);
  TSortOrderEh SortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrderEh Value);
  TGridDataGroupFootersEh* Footers() const { return FFooters.get(); }
  bool ParentFooters() const { return FParentFooters; }
  void SetParentFooters(bool Value);
  TGridDataGroupFootersEh* UsedFooters() const;
  Integer VisibleFootersCount() const;
  TGridDataGroupFooterEh* GetVisibleFooter(Integer Index) const;
  // The index among the active levels, -1 when not active.
  Integer ActiveIndex() const;
  void CollapseNodes();
  void ExpandNodes();
  void ExtractNodes() { ExpandNodes(); }
  TRect FGroupPanelRect;   // this level's box on the grouping panel, kept by the grid
  TNotifyEvent OnGetKeyValue;
  TNotifyEvent OnGetTitleText;

  virtual TColor DefaultFooterColor() const;
  virtual TFont* DefaultFooterFont() const;
  virtual void DrawParamsChanged();
  virtual String GetGroupRowText(TGroupDataTreeNodeEh* GroupDataTreeNode);
  // The level's key of the record being read.
  virtual Variant GetKeyValue();
  // The field whose value GetKeyValue gives as it stands; nullptr when a
  // handler gives the key or there is no such field.
  virtual TField* KeyField();
  virtual String GetKeyValueAsText(TGroupDataTreeNodeEh* GroupDataTreeNode);

private:
  TColor FColor = clWindow;
  TAxisBarEh* FColumn = nullptr;   // not owned
  std::unique_ptr<TFont> FFont;
  bool FFooterInGroupRow = false;
  bool FFooterInGroupRowStored = false;
  std::unique_ptr<TGridDataGroupFootersEh> FFooters;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FParentFooters = true;
  Integer FRowHeight = 0;
  bool FRowHeightStored = false;
  Integer FRowLines = 0;
  bool FRowLinesStored = false;
  TSortOrderEh FSortOrder = soAscEh;
};

class TGridDataGroupLevelsEh : public TCollection {
  VELMORA_CLASS(TGridDataGroupLevelsEh)
  using inherited = TCollection;
public:
  TGridDataGroupLevelsEh(TGridDataGroupsEh* DataGroups, TClass ItemClass);
  TGridDataGroupLevelEh* Add() { return static_cast<TGridDataGroupLevelEh*>(TCollection::Add()); }
  TGridDataGroupLevelEh* GetItem(Integer Index) const { return static_cast<TGridDataGroupLevelEh*>(Items(Index)); }
  void SetItem(Integer Index, TGridDataGroupLevelEh* Value) { GetItem(Index)->Assign(Value); }
  TGridDataGroupLevelEh* operator[](Integer Index) const { return GetItem(Index); }
  TGridDataGroupsEh* DataGroup() const { return FDataGroups; }
  virtual void LevelSortOrderChanged(TGridDataGroupLevelEh* Level);

protected:
  void Update(TCollectionItem* Item) override;
  TCollectionItem* CreateItem() override;
  TPersistent* GetOwner() const override;

private:
  TGridDataGroupsEh* FDataGroups;
  // An item being made has no column yet and must not be read.
  bool FCreatingItem = false;
};

// ---------------------------------------------------------------------------
// The group tree.

class TGroupDataTreeNodeEh : public TBaseTreeNodeEh {
  VELMORA_CLASS(TGroupDataTreeNodeEh)
  using inherited = TBaseTreeNodeEh;
public:
  TGroupDataTreeNodeEh() = default;
  // A tree holds one node a record: nodes come from a pool of the thread
  // (the grid's), kept while any node lives, so a whole-view rebuild reuses
  // the memory of the nodes it deleted instead of asking the heap a million
  // times.
  static void* operator new(std::size_t Bytes);
  static void operator delete(void* P, std::size_t Bytes) noexcept;

  // Data children first, then the footer children.
  Integer Count() const { return std::max(GetCount() - FFooterItemCount, 0); }
  Integer FullItemCount() const { return GetCount(); }
  TGroupDataTreeNodeEh* GetDataItem(Integer Index) const
  {
    return static_cast<TGroupDataTreeNodeEh*>(GetItem(Index));
  }
  TGroupDataTreeNodeEh* Items(Integer Index) const { return GetDataItem(Index); }
  TGroupDataTreeNodeEh* GetFooterItem(Integer Index) const { return GetDataItem(Count() + Index); }
  TGroupDataTreeNodeEh* FooterItems(Integer Index) const { return GetFooterItem(Index); }
  Variant GetFooterValues(Integer Index) const { return FFooterValue.at(std::size_t(Index)); }
  Integer FooterValueCount() const { return Integer(FFooterValue.size()) - 1; }
  std::vector<Variant>& FooterValueArray() { return FFooterValue; }
  Integer FooterItemCount() const { return FFooterItemCount; }
  void SetFooterItemCount(Integer Value);
  TGridDataGroupFooterEh* DataGroupFooter() const { return FDataGroupFooter; }
  TGridDataGroupLevelEh* DataGroupLevel() const { return FDataGroupLevel; }
  Integer DataSetRecordViewNo() const { return FDataSetRecordViewNo; }
  String DisplayValue() const { return FDisplayValue; }
  // A record's key array. A record placed by a whole-view pass keeps none
  // of its own: its groups' keys are equal to its values.
  Variant FullKey() const;
  const Variant& KeyValue() const { return FKeyValue; }
  TGroupDataTreeNodeTypeEh NodeType() const { return FGroupDataTreeNodeType; }
  TGroupDataTreeNodeEh* Parent() const { return static_cast<TGroupDataTreeNodeEh*>(TBaseTreeNodeEh::Parent()); }
  TGridGroupDataTreeEh* Owner() const;
  Integer RowHeight();
  void SetRowHeight(Integer Value)
  {
    FRowHeight = Value;
    FRowHeightNeedUpdate = false;
  }
  bool RowHeightNeedUpdate() const { return FRowHeightNeedUpdate; }

  // Inserting a record into this group: a group of the deepest active
  // level, or the first footer of one.
  bool CanAppendDataRec();
  void AppendDataRec(IMemTableEh* AIntMemTable, TDataSet* ADataSet);
  bool RecordNodeLastInGroup();
  void ResetFooters();
  void RowDataChanged() { FRowHeightNeedUpdate = true; }
  void UpdateRowHeight();
  TCheckBoxStateEh ChildSelectionState();
  // Sorts the data children only; footers stay last.
  void SortData(TObject* ParamSort, bool ARecurse, const TCompareNodesEh& CompareProg) override;

private:
  friend class TGridGroupDataTreeEh;
  TGroupDataTreeNodeEh* GroupOfFooter();
  TGridDataGroupFooterEh* FDataGroupFooter = nullptr;
  TGridDataGroupLevelEh* FDataGroupLevel = nullptr;
  Integer FDataSetRecordViewNo = -1;
  String FDisplayValue;
  Integer FFooterItemCount = 0;
  std::vector<Variant> FFooterValue;
  Variant FFullKey;
  TGroupDataTreeNodeTypeEh FGroupDataTreeNodeType = dntDataSetRecordEh;
  Variant FKeyValue;
  Integer FRowHeight = 0;
  bool FRowHeightNeedUpdate = true;
};

class TGridGroupDataTreeEh : public TTreeListEh {
  VELMORA_CLASS(TGridGroupDataTreeEh)
  using inherited = TTreeListEh;
public:
  explicit TGridGroupDataTreeEh(TGridDataGroupsEh* GridDataGroups);
  ~TGridGroupDataTreeEh() override;

  TGridDataGroupsEh* GridDataGroups() const { return FGridDataGroups; }
  TGroupDataTreeNodeEh* Root() const { return static_cast<TGroupDataTreeNodeEh*>(TTreeListEh::Root()); }
  Integer FlatVisibleCount() const { return Integer(FlatVisibleList().size()); }
  TGroupDataTreeNodeEh* FlatVisibleItem(Integer Index) const { return FlatVisibleList().at(std::size_t(Index)); }
  // A deleted node leaves the flat list as well: the list is made again
  // before it is next read.
  void DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex)
  {
    inherited::DeleteNode(Node, ReIndex);
    FFlatListStale = true;
  }
  TGroupDataTreeNodeEh* GetFlatVisibleItem(Integer Index) const { return FlatVisibleItem(Index); }

  // Every node goes, the root's footers too; the flat list empties.
  void Clear();
  void RebuildDataTree(IMemTableEh* AIntMemTable);
  void RebuildDataTreeEx(IMemTableEh* AIntMemTable);
  void RecordInserted(Integer RecNum);
  void RecordChanged(Integer RecNum);
  void RecordDeleted(Integer RecNum);
  // A view row moved (a sorted view re-placed an edited record).
  void RecordMoved(Integer OldRecNum, Integer RecNum);
  TGroupDataTreeNodeEh* AddRecordNodeForKey(const Variant& AKey, Integer RecViewNo);
  TGroupDataTreeNodeEh* GetNodeToInsertForKey1(TGroupDataTreeNodeEh* ParentNode, const Variant& Key1,
                                               TSortOrderEh SortOrder, TNodeAttachModeEh& InsertMode);
  void AddDataNode(TGroupDataTreeNodeEh* Node, TGroupDataTreeNodeEh* Destination, TNodeAttachModeEh Mode,
                   bool ReIndex);
  TGroupDataTreeNodeEh* AddChildDataNode(const String& Text, TGroupDataTreeNodeEh* Parent, TObject* Data);
  void DeleteRecordNode(TGroupDataTreeNodeEh* RecNode);
  void DeleteRecordNodes();
  void DeleteEmptyNodes();
  void DeleteRecordNodesUpToLevel(Integer Level);
  void UpdateRecordNodePosInTree(TGroupDataTreeNodeEh* RecNode);
  void ResortLevel(Integer LevelIndex, TSortOrderEh SortOrder);
  Integer CompareNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort);
  void RebuildFlatVisibleList();
  void RebuildFooters();
  void RecalculateFootersValues();
  void UpdateAllDataRowHeights();
  void ExpandNodePathToView(TGroupDataTreeNodeEh* Node);
  void CollapseLevel(Integer Level);
  void ExpandLevel(Integer Level);
  void SetDataSetkeyValue();

  TGroupDataTreeNodeEh* GetNodeByRecordViewNo(Integer RecordViewNo);
  Integer IndexOfVisibleNode(TGroupDataTreeNodeEh* Node) const;
  Integer IndexOfVisibleRecordViewNo(Integer RecordViewNo) const;
  TGroupDataTreeNodeEh* GetFirstNodeAtLevel(Integer Level);
  TGroupDataTreeNodeEh* GetNextNodeAtLevel(TGroupDataTreeNodeEh* Node, Integer Level);

  TGroupDataTreeNodeEh* GetFirst() const { return static_cast<TGroupDataTreeNodeEh*>(TTreeListEh::GetFirst()); }
  TGroupDataTreeNodeEh* GetFirstVisible() const
  {
    return static_cast<TGroupDataTreeNodeEh*>(TTreeListEh::GetFirstVisible());
  }
  TGroupDataTreeNodeEh* GetNext(TGroupDataTreeNodeEh* Node) const
  {
    return static_cast<TGroupDataTreeNodeEh*>(TTreeListEh::GetNext(Node));
  }
  TGroupDataTreeNodeEh* GetNextVisible(TGroupDataTreeNodeEh* Node, bool ConsiderCollapsed) const
  {
    return static_cast<TGroupDataTreeNodeEh*>(TTreeListEh::GetNextVisible(Node, ConsiderCollapsed));
  }
  TGroupDataTreeNodeEh* GetPrevious(TGroupDataTreeNodeEh* Node) const
  {
    return static_cast<TGroupDataTreeNodeEh*>(TTreeListEh::GetPrevious(Node));
  }
  void BeginUpdate() { ++FUpateCount; }
  void EndUpdate() { --FUpateCount; }
  Integer UpdateCount() const { return FUpateCount; }
  void ExpandedChanged(TBaseTreeNodeEh* Node) override;

private:
  struct TViewPass;
  TGroupDataTreeNodeEh* NewRecordNode(const Variant& Key, Integer RecViewNo);
  // One step of placing a record: the group of level LevelIndex for key K
  // under Parent, found or made; Search is False below a group made anew.
  TGroupDataTreeNodeEh* PlaceInGroup(TGroupDataTreeNodeEh* Parent, Integer LevelIndex, const Variant& K,
                                     Integer RecViewNo, bool& Search);
  // A new record node for view row RecViewNo among Group's records.
  TGroupDataTreeNodeEh* PlaceRecord(TGroupDataTreeNodeEh* Group, Integer RecViewNo);
  void ShiftViewNumbers(Integer From, Integer Delta);
  void AddViewRecords(IMemTableEh* AIntMemTable, bool FeedFooters);
  bool HasFooters() const;
  void ResetFooterValues();
  // The record being read added to the footers of every group above it.
  void FeedFooters(TGroupDataTreeNodeEh* Record, TViewPass& Pass);
  // The values fed since recount Pass began finalised; false once a handler
  // changed the tree or began another recount.
  bool FinalizeFooterValues(Integer Pass);
  template <class F>
  void ForEachNode(TGroupDataTreeNodeEh* From, F&& Fn);
  // Every node but records, in depth-first order.
  template <class F>
  void ForEachGroupNode(TGroupDataTreeNodeEh* From, F&& Fn);
  static bool HoldsRecords(const TGroupDataTreeNodeEh* Node);
  TGridDataGroupsEh* FGridDataGroups;   // the owner, not owned
  const std::vector<TGroupDataTreeNodeEh*>& FlatVisibleList() const;
  // The flat list made from the tree, without telling the grid.
  void CollectFlatVisibleList() const;
  mutable std::vector<TGroupDataTreeNodeEh*> FFlatVisibleList;
  mutable bool FFlatListStale = false;
  Integer FUpateCount = 0;
  // Counts the footer recounts begun: a handler a recount calls may start
  // another, which the first then leaves the values to.
  Integer FFooterPasses = 0;
};

// ---------------------------------------------------------------------------
// The grouping.

class TGridDataGroupsEh : public TPersistent {
  VELMORA_CLASS(TGridDataGroupsEh)
  using inherited = TPersistent;
public:
  // LevelClass: the class of the level items (a grid binds its own).
  explicit TGridDataGroupsEh(TComponent* AGrid, TClass LevelClass = nullptr);
  ~TGridDataGroupsEh() override;
  void Assign(TPersistent* Source) override;

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  TColor Color() const { return FParentColor ? DefaultColor() : FColor; }
  void SetColor(TColor Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool IsColorStored() const { return !FParentColor; }
  bool IsFontStored() const { return !FParentFont; }
  bool DefaultStateExpanded() const { return FDefaultStateExpanded; }
  void SetDefaultStateExpanded(bool Value) { FDefaultStateExpanded = Value; }
  TGridDataGroupFootersEh* Footers() const { return FFooters.get(); }
  TGridDataGroupFootersDefValuesEh* FootersDefValues() const { return FFootersDefValues.get(); }
  TGridDataGroupLevelsEh* GroupLevels() const { return FGroupLevels.get(); }
  bool GroupPanelVisible() const { return FGroupPanelVisible; }
  void SetGroupPanelVisible(bool Value);
  TGridDataGroupRowDefValuesEh* GroupRowDefValues() const { return FGroupRowDefValues.get(); }
  bool ShiftFolldataGroupRow() const { return FShiftFolldataGroupRow; }
  void SetShiftFolldataGroupRow(bool Value);
  TComponent* Grid() const { return FGrid; }

  TGridDataGroupLevelEh* GetActiveGroupLevels(Integer Index) const { return FActiveGroupLevels.at(std::size_t(Index)); }
  TGridDataGroupLevelEh* ActiveGroupLevels(Integer Index) const { return GetActiveGroupLevels(Index); }
  TAxisBarEh* ActiveGroupColumns(Integer Index) const { return FActiveGroupColumns.at(std::size_t(Index)); }
  Integer ActiveGroupLevelsCount() const { return Integer(FActiveGroupLevels.size()); }
  Integer IndexOfActiveLevel(const TGridDataGroupLevelEh* Level) const;
  TGridGroupDataTreeEh* GroupDataTree() const { return FGroupDataTree.get(); }
  const Variant& InsertingKeyValue() const { return FInsertingKeyValue; }
  void SetInsertingKeyValue(const Variant& KeyValue) { FInsertingKeyValue = KeyValue; }
  Variant GetKeyValueForViewRecNo(Integer ViewRecNo);
  void UpdateActiveGroupLevels();

  virtual TGridDataGroupLevelsEh* CreateGroupLevels(TClass LevelClass);
  virtual TColor DefaultColor() const;
  virtual TFont* DefaultFont() const;
  virtual TColor DefaultFooterColor() const { return DefaultColor(); }
  virtual TFont* DefaultFooterFont() const { return DefaultFont(); }
  virtual void ActiveChanged() {}
  virtual void ActiveGroupingStructChanged() {}
  virtual void DrawParamsChanged();
  virtual void RebuildActiveGroupLevels();
  virtual void ResortActiveLevel(Integer LevelIndex, TSortOrderEh SortOrder);
  virtual bool IsGroupingWorks() { return FActive; }
  virtual void ColumnsChanged(const std::vector<TAxisBarEh*>& Columns);
  virtual void ColumnsLoaded(const std::vector<TAxisBarEh*>& Columns);
  // The grouping's footers and every level's own.
  std::vector<TGridDataGroupFootersEh*> AllFooterCollections() const;
  virtual void FooterStructureChanged();
  virtual void FooterValuesChanged();

  // What the tree needs of its grid; without a grid, nothing.
  virtual IMemTableEh* MemTable() { return nullptr; }
  // The grid's columns in order; a footer's items mirror them.
  virtual std::vector<TAxisBarEh*> GridColumns() { return {}; }
  virtual bool GridLoading() const { return false; }
  virtual TDataSet* DataSet() { return nullptr; }
  // The grid lays its rows out again after the flat list changed.
  virtual void GroupDataTreeChanged() {}
  // A group or footer node's row height, and a record's while it is read.
  virtual Integer GroupNodeRowHeight(TGroupDataTreeNodeEh* Node) { (void)Node; return 0; }
  virtual Integer RecordRowHeight() { return 0; }
  // The flat-list row Index changed height.
  virtual void DataRowHeightChanged(Integer Index) { (void)Index; }
  // Whether the record being read is among the grid's selected rows.
  virtual bool RecordSelected() { return false; }
  // A record was added to a group: the grid's current node follows.
  virtual void BeginAppendDataRec(bool& OwnsFlag) { OwnsFlag = false; }
  virtual void EndAppendDataRec(bool OwnsFlag) { (void)OwnsFlag; }
  // Whether CustomAggregateValue may take over an item's value.
  virtual bool HasCustomAggregateValue(TGridDataGroupFooterColumnItemEh* Item)
  {
    (void)Item;
    return false;
  }
  // The application's handlers of an item's value; answer Processed.
  virtual bool CustomAggregateValue(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue,
                                    TGroupDataTreeNodeEh* Node)
  {
    (void)Item; (void)AValue; (void)Node;
    return false;
  }
  virtual bool CustomFinalizeValue(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue)
  {
    (void)Item; (void)AValue;
    return false;
  }
  virtual bool CustomConvertToDisplayText(TGridDataGroupFooterColumnItemEh* Item, Variant& AValue,
                                          String& DisplayValue)
  {
    (void)Item; (void)AValue; (void)DisplayValue;
    return false;
  }
  virtual void InvalidateGrid() {}
  virtual String GridName() const;

protected:
  TPersistent* GetOwner() const override { return FGrid; }

private:
  bool FActive = false;
  std::vector<TAxisBarEh*> FActiveGroupColumns;
  std::vector<TGridDataGroupLevelEh*> FActiveGroupLevels;
  TColor FColor = clWindow;
  bool FColumsLoaded = false;
  bool FDefaultStateExpanded = false;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TGridDataGroupFootersEh> FFooters;
  std::unique_ptr<TGridDataGroupFootersDefValuesEh> FFootersDefValues;
  TComponent* FGrid;   // not owned
  std::unique_ptr<TGridGroupDataTreeEh> FGroupDataTree;
  std::unique_ptr<TGridDataGroupLevelsEh> FGroupLevels;
  bool FGroupPanelVisible = false;
  std::unique_ptr<TGridDataGroupRowDefValuesEh> FGroupRowDefValues;
  Variant FInsertingKeyValue;
  bool FParentColor = true;
  bool FParentFont = true;
  bool FShiftFolldataGroupRow = true;
  bool FDestroying = false;
};

// The classes of this unit that form descriptions name.
void RegisterDBGridEhGroupingClasses();
