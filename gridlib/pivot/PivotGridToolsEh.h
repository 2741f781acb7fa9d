// PivotGridToolsEh.h: the pivot field tool box: the list of a pivot data
// source's fields and its three area lists (rows, columns, values), between
// which the user drags field names to lay out the cross table.
#pragma once

#include "gridlib/dbgrid/DBGridEh.h"
#include "gridlib/memtable/MemTableEh.h"
#include "gridlib/pivot/PivotGridsEh.h"
#include "platform/data/DB.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ExtCtrlsSplitter.h"
#include "platform/gui/StdCtrls.h"

#include <memory>

class TCustomPivotGridEh;
class TCustomPivotGridToolBoxEh;

enum TPivotGridFieldsTypeEh { sgftFieldsListEh, sgftColFieldsEh, sgftRowFieldsEh, sgftValueFieldsEh };

// One list of the tool box: a read-only one-column grid over a private
// memory table of (text shown, field or value definition).
class TCustomPivotGridFieldsEh : public TCustomDBGridEh {
  VELMORA_CLASS(TCustomPivotGridFieldsEh)
  using inherited = TCustomDBGridEh;
public:
  explicit TCustomPivotGridFieldsEh(TComponent* AOwner);
  ~TCustomPivotGridFieldsEh() override;

  TPivotGridFieldsTypeEh ListType() const { return FListType; }
  void SetListType(TPivotGridFieldsTypeEh Value) { FListType = Value; }
  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  void SetPivotDataSource(TPivotDataSourceEh* Value) { FPivotDataSource = Value; }
  TCustomPivotGridToolBoxEh* ToolBox() const { return FToolBox; }
  void SetToolBox(TCustomPivotGridToolBoxEh* Value) { FToolBox = Value; }
  TMemTableEh* DataTable() const { return FDataTable.get(); }

  bool IsAutoFitColWidthsActive() override;
  // Refills the list from the data source.
  void PivotFieldGridDefinitionChanged();
  // The text an entry shows: a value definition adds its summary function.
  void GetColCellParamsEvent(TObject* Sender, bool EditMode, TAxisColCellParamsEh* Params);
  // Where a drop at the client point lands: the entry index it goes before
  // and the horizontal line that marks it; false beside the column.
  bool CalcFieldListDropPos(Integer X, Integer Y, Integer& Index, Integer& LineLength, TPoint& Point);

  // The entries: their texts and objects, in list order.
  Integer EntryCount() const;
  String EntryText(Integer Index) const;
  TObject* EntryObject(Integer Index) const;

  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;

protected:
  void CreateHandle() override;
  void CellMouseDown(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos, TRect CellRect,
                     TShiftState Shift) override;
  void CellMouseClick(TGridCoord Cell, TMouseButton Button, TPoint InCellPos, TPoint MousePos, TRect CellRect,
                      TShiftState Shift) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override;

private:
  TObject* LiveObject(TObject* Object) const;
  TObject* CurrentEntryObject() const;
  String CurrentEntryText() const;
  void AppendEntry(const String& Text, TObject* Object);
  void DropFromPivotGrid(TPivotGridDrabObj* Obj);
  void DropFromFieldList(TCustomPivotGridFieldsEh* From, TPivotGridDrabObj* Obj, Integer X, Integer Y);
  void DropOnAxisList(TStringList* Own, TStringList* Other, TCustomPivotGridFieldsEh* From, TPivotFieldEh* Field,
                      const String& Name, Integer Pos);
  void ShowMoveLine(Integer X, Integer Y, bool& Accept);
  void HideMoveLine();

  std::unique_ptr<TDataSource> FDataSource;
  std::unique_ptr<TMemTableEh> FDataTable;
  TPivotFieldEh* FDragPivotField = nullptr;
  String FDragPivotFieldName;
  TPivotGridFieldsTypeEh FListType = sgftFieldsListEh;
  TPivotFieldValueInfoEh* FPivotFieldValueInfo = nullptr;
  TPivotDataSourceEh* FPivotDataSource = nullptr;
  TCustomPivotGridToolBoxEh* FToolBox = nullptr;
  bool FMoveLineShown = false;
  bool FDoubleClicked = false;   // the press was the second of a double click
};

// The panel with the field list above a splitter and the three area lists
// below it; it mirrors its data source's layout and writes the user's
// changes back into it.
class TCustomPivotGridToolBoxEh : public TCustomPanel, public IPivotDataSourceNotificationEh {
  VELMORA_CLASS(TCustomPivotGridToolBoxEh)
  using inherited = TCustomPanel;
public:
  explicit TCustomPivotGridToolBoxEh(TComponent* AOwner);
  ~TCustomPivotGridToolBoxEh() override;

  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  void SetPivotDataSource(TPivotDataSourceEh* Value);
  TStringList* ColumnFields() const { return FPivotDataSource ? FPivotDataSource->ColumnFields() : nullptr; }
  TStringList* RowFields() const { return FPivotDataSource ? FPivotDataSource->RowFields() : nullptr; }
  TValueFieldsCollectionEh* ValueFieldsInfo() const
  {
    return FPivotDataSource ? FPivotDataSource->ValueFieldDefs() : nullptr;
  }
  TPivotValueTypesEh VisibleAggregateFunctions() const { return FVisibleAggregateFunctions; }
  void SetVisibleAggregateFunctions(TPivotValueTypesEh Value) { FVisibleAggregateFunctions = Value; }

  TCustomPivotGridFieldsEh* FieldListGrid() const { return FFieldListGrid; }
  TCustomPivotGridFieldsEh* RowsListGrid() const { return FRowsListGrid; }
  TCustomPivotGridFieldsEh* ColsListGrid() const { return FColsListGrid; }
  TCustomPivotGridFieldsEh* ValsListGrid() const { return FValsListGrid; }
  TLabel* RowsLabel() const { return FRowsLabel; }
  TLabel* ColsLabel() const { return FColsLabel; }
  TLabel* ValsLabel() const { return FValsLabel; }
  TPanel* PivotDataPanel() const { return FPivotDataPanel; }
  bool FieldStructChanging() const { return FFieldStructChanging; }

  void RefreshFieldLists();
  void LayoutDataPanel(TObject* Sender);

  bool BuildDataProgress(TObject* Sender, LongWord ElapsedTicks, Integer Percent) override;
  void PivotFieldsChanged(TObject* Sender) override;
  void PivotDefinitionChanged(TObject* Sender) override;
  void PivotDataChanged(TObject* Sender) override;
  void PivotDataStartChanging(TObject* Sender) override;
  void PivotDataChangeCanceled(TObject* Sender) override;
  void PivotDataFinishChanging(TObject* Sender) override;

protected:
  friend class TCustomPivotGridFieldsEh;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The data panel is laid out once its window exists, not only on resize.
  void CreateHandle() override;

private:
  TCustomPivotGridFieldsEh* MakeList(TWinControl* AParent, TPivotGridFieldsTypeEh AType);

  bool FFieldStructChanging = false;
  bool FInternalPivotGridAssigning = false;
  TPivotDataSourceEh* FPivotDataSource = nullptr;
  TPivotValueTypesEh FVisibleAggregateFunctions;
  TLabel* FColsLabel = nullptr;
  TCustomPivotGridFieldsEh* FColsListGrid = nullptr;
  TCustomPivotGridFieldsEh* FFieldListGrid = nullptr;
  TPanel* FFieldListPanel = nullptr;
  TPanel* FPivotDataPanel = nullptr;
  TCustomPivotGridEh* FPivotGrid = nullptr;
  TLabel* FRowsLabel = nullptr;
  TCustomPivotGridFieldsEh* FRowsListGrid = nullptr;
  TSplitter* FSplitter = nullptr;
  TLabel* FValsLabel = nullptr;
  TCustomPivotGridFieldsEh* FValsListGrid = nullptr;
};

class TPivotGridToolBoxEh : public TCustomPivotGridToolBoxEh {
  VELMORA_CLASS(TPivotGridToolBoxEh)
public:
  using TCustomPivotGridToolBoxEh::TCustomPivotGridToolBoxEh;
};

// Every aggregate kind.
TPivotValueTypesEh AllPivotValueTypesEh();
